#include "game/rules/pickups/PickupServices.h"

namespace {
PickupServices* g_installed = nullptr;
}

PickupServices& PickupServices::get() {
    static PickupServices defaults;
    return g_installed ? *g_installed : defaults;
}

void PickupServices::install(PickupServices* services) { g_installed = services; }
