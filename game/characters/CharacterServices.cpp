#include "game/characters/CharacterServices.h"

#include "game/characters/collisions/CollisionHooks.h"
#include "game/characters/ghosts/GhostSystem.h"
#include "game/world/GameEngine.h"
#include "game/world/GameWorld.h"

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

namespace {
GhostSystem* runningGhostSystem() {
    GameEngine* engine = GameEngine::getInstance();
    return engine ? engine->getWorld().m_ghostSystem : nullptr;
}
} // namespace

void CharacterServices::onGhostCharacterDeath(Kesto::Entity* victim, Kesto::Entity* killer, DeathCause cause) {
    if (GhostSystem* ghosts = runningGhostSystem()) ghosts->onCharacterDeath(victim, killer, cause);
}

Kesto::Entity* CharacterServices::spawnSuccessorGhost(Kesto::Entity* ghost, const Kesto::Vector2& position) {
    GhostSystem* ghosts = runningGhostSystem();
    return ghosts ? ghosts->spawnSuccessorGhost(ghost, position) : nullptr;
}
