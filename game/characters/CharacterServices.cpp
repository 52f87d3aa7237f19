#include "game/characters/CharacterServices.h"

#include "game/characters/collisions/CollisionHooks.h"
#include "game/rules/learn/GameStatistics.h"

namespace {
CharacterServices* g_installed = nullptr;
}

CharacterServices& CharacterServices::get() {
    static CharacterServices defaults;
    return g_installed ? *g_installed : defaults;
}

void CharacterServices::install(CharacterServices* services) { g_installed = services; }

int32_t CharacterServices::getPowerUpType(Kesto::Entity* gulper) { return CollisionHooks::get().getPowerUpType(gulper); }
float CharacterServices::getInvincibility(Kesto::Entity* gulper) { return CollisionHooks::get().getInvincibility(gulper); }

void CharacterServices::countTutorialGhostKill() { ++GameStatistics::get().ghostsEaten; }
void CharacterServices::countTutorialDot() { ++GameStatistics::get().gulpDotsEaten; }
