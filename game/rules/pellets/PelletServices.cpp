#include "game/rules/pellets/PelletServices.h"

#include "engine/core/hash/HashedName.h"
#include "engine/ecs/Entity.h"
#include "engine/ecs/EntityMgr.h"
#include "game/characters/CharacterComponents.h"
#include "game/rules/powers/PowerServices.h"
#include "game/world/GameEngine.h"

namespace {
PelletServices* g_installed = nullptr;

template <class Op>
void forEachTitleCharacter(Op&& op) {
    GameEngine* engine = GameEngine::getInstance();
    if (!engine) return;
    engine->getWorld().getEntityMgr().forEachEntity([&](Kesto::Entity* entity) {
        if (entity->getComponent<GulperCpt>()) op(entity);
    });
}

void startPower(GulperCpt& gulper, PowerCptBase* power) {
    gulper.power = power;
    gulper.powerPhase = 0;
    gulper.phaseElapsed = 0;
}
} // namespace

PelletServices& PelletServices::get() {
    static PelletServices defaults;
    return g_installed ? *g_installed : defaults;
}

void PelletServices::install(PelletServices* services) { g_installed = services; }

void PelletServices::applyPowerUp(Kesto::Entity* gulper, int32_t type) {
    GulperCpt* g = gulper ? gulper->getComponent<GulperCpt>() : nullptr;
    if (!g) return;
    g->powerUpType = type;
    startPower(*g, PowerServices::get().applyPowerUp(type, gulper));
}

void PelletServices::applyPowerDown(Kesto::Entity* gulper, int32_t type) {
    GulperCpt* g = gulper ? gulper->getComponent<GulperCpt>() : nullptr;
    if (!g) return;
    g->powerDownType = type;
    startPower(*g, PowerServices::get().applyPowerDown(type, gulper));
}

void PelletServices::endPowerUp(Kesto::Entity* gulper) {
    GulperCpt* g = gulper ? gulper->getComponent<GulperCpt>() : nullptr;
    if (!g || g->powerUpType < 0) return;
    g->powerUpType = -1;
    if (g->powerDownType < 0) g->power = nullptr;
}

void PelletServices::endPowerDown(Kesto::Entity* gulper) {
    GulperCpt* g = gulper ? gulper->getComponent<GulperCpt>() : nullptr;
    if (!g || g->powerDownType < 0) return;
    g->powerDownType = -1;
    if (g->powerUpType < 0) g->power = nullptr;
}

void PelletServices::endAllPowerUps() {
    forEachTitleCharacter([this](Kesto::Entity* gulper) { endPowerUp(gulper); });
}

void PelletServices::endAllPowerDowns() {
    forEachTitleCharacter([this](Kesto::Entity* gulper) { endPowerDown(gulper); });
}

bool PelletServices::isPelletActor(bool powerUp, uint32_t layoutHash) {
    if (layoutHash == 0) return true;
    static const char* const kPowerUps[] = {"battle_powerup_energizer", "battle_powerup_electroshock", "battle_powerup_laser",
                                            "battle_powerup_airstrike"};
    static const char* const kPowerDowns[] = {"battle_powerdown_oppositeControls", "battle_powerdown_slowDown",
                                              "battle_powerdown_bait", "battle_powerdown_muzzle"};
    for (const char* name : powerUp ? kPowerUps : kPowerDowns) {
        if (Kesto::HashedName(name).value == layoutHash) return true;
    }
    return false;
}
