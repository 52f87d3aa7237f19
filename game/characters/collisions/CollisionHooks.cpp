/*
 * Answers the collision code's questions about entities by reading their components, and passes
 * its events on to the character system, missile callback or achievement hooks of the running
 * game. Queries return a neutral value when the entity or component is absent, and character and
 * missile events are dropped when nothing is linked to take them. The active hooks object is
 * looked up in the current game services on each call; no pointer to it is kept here.
 */
#include "game/characters/collisions/CollisionHooks.h"
#include "game/world/GameServices.h"

#include "engine/ecs/Entity.h"
#include "game/characters/AchievementHooks.h"
#include "game/characters/CharacterLinks.h"
#include "game/characters/CharacterComponents.h"
#include "game/characters/CharacterSystem.h"
#include "game/characters/PlayerServices.h"
#include "game/characters/ghosts/GhostComponents.h"
#include "game/characters/gulper/GulperCpt.h"
#include "game/world/PowerDownPelletCpt.h"
#include "game/world/PowerUpPelletCpt.h"
#include "game/characters/CharacterEngine.h"

CollisionHooks& CollisionHooks::get() { return GameServices::current().serviceOf<CollisionHooks>(); }

void CollisionHooks::install(CollisionHooks* hooks) { GameServices::current().install(hooks); }

void CollisionHooks::setContactFlag() { AchievementHooks::get().setCollided(); }

namespace {
CharacterSystem* runningCharacterSystem() { return runningCharacterLinks().characters; }
} // namespace

bool CollisionHooks::getTeleportOffset(Kesto::Entity* character, Kesto::Vector2& offset) {
    const TeleportColliderCpt* collider = character ? character->getComponent<TeleportColliderCpt>() : nullptr;
    // On false the offset is left untouched, so a caller must test the result before using it.
    if (!collider || !collider->active) return false;
    offset = collider->offset;
    return true;
}

bool CollisionHooks::isPlayerHuman(int32_t controllerNum) {
    // Relies on the order of the device constants: just the values above the bot's count as a
    // person.
    return PlayerServices::get().getPlayerDevice(controllerNum) > PlayerServices::kBotDevice;
}

void CollisionHooks::onGulpersMeet(const CollisionContact& contact, Kesto::Entity* a, Kesto::Entity* b, const Kesto::Vector2& posA,
                                   const Kesto::Vector2& posB) {
    if (CharacterSystem* characters = runningCharacterSystem()) characters->onGulpersMeet(contact, a, b, posA, posB);
}

void CollisionHooks::killCharacter(Kesto::Entity* victim, ActorGUID killer, DeathCause cause) {
    if (CharacterSystem* characters = runningCharacterSystem()) characters->killCharacter(victim, killer, cause);
}

int32_t CollisionHooks::getPowerUpType(Kesto::Entity* gulper) {
    const GulperCpt* g = gulper ? gulper->getComponent<GulperCpt>() : nullptr;
    // The fallback is -1 and not 0, because 0 is itself a power-up type.
    return g ? g->powerUpType : -1;
}

float CollisionHooks::getInvincibility(Kesto::Entity* gulper) {
    const GulperCpt* g = gulper ? gulper->getComponent<GulperCpt>() : nullptr;
    return g ? g->invincibility : 0.0f;
}

bool CollisionHooks::isGhostSpawning(Kesto::Entity* ghost) {
    const GhostCpt* g = ghost ? ghost->getComponent<GhostCpt>() : nullptr;
    return g && g->isSpawning;
}

int32_t CollisionHooks::getPelletPower(Kesto::Entity* pellet) {
    if (!pellet) return -1;
    // The power-up component is asked first, so it decides for an entity that carries both.
    if (const PowerUpPelletCpt* up = pellet->getComponent<PowerUpPelletCpt>()) return up->getPowerType();
    if (const PowerDownPelletCpt* down = pellet->getComponent<PowerDownPelletCpt>()) return down->getPowerType();
    return -1;
}

void CollisionHooks::postMissileExplosion(Kesto::Entity* missile, const Kesto::Vector2& position, int32_t cause) {
    const CharacterLinks& links = runningCharacterLinks();
    if (links.missileExploded) links.missileExploded(missile, position, cause);
}
