#include "game/rules/powers/PowerServices.h"

namespace {
PowerServices* g_installed = nullptr;
}

PowerServices& PowerServices::get() {
    static PowerServices defaults;
    return g_installed ? *g_installed : defaults;
}

void PowerServices::install(PowerServices* services) { g_installed = services; }

PowerCptBase* PowerServices::applyDefault(size_t slot, int32_t type, Kesto::Entity* holder) {
    if (!holder || type < 0 || type > 3) return nullptr;
    DefaultPower& power = defaultPowers[slot + static_cast<size_t>(type)];
    power.holder = holder;
    power.type = type;
    return &power;
}

PowerCptBase* PowerServices::applyPowerUp(int32_t type, Kesto::Entity* holder) { return applyDefault(0, type, holder); }
PowerCptBase* PowerServices::applyPowerDown(int32_t type, Kesto::Entity* holder) { return applyDefault(4, type, holder); }
