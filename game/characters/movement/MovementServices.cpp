/*
 * Answers the movement code's questions about the game around it by passing each one to the
 * subsystem that holds the answer. Both the services object and the replication pointer are looked
 * up through the running game's GameServices. Wormholes are gathered ahead of time:
 * collectWormholes scans the tile grid, and findNearestWormhole searches the resulting list, so
 * the list has to be refreshed or emptied when the tiles change.
 */
#include "game/characters/movement/MovementServices.h"
#include "game/world/GameServices.h"

#include "engine/ecs/Entity.h"
#include "game/characters/AchievementHooks.h"
#include "game/characters/CharacterLinks.h"
#include "game/world/WormholeCpt.h"
#include "game/playerdata/UserData.h"
#include "game/world/MatchServices.h"
#include "game/world/TiledWorld.h"
#include "game/world/WorldComponents.h"

namespace {
// The replication installed for a game: a record of the running game's services, so that two games
// in one process follow their own remote characters.
struct InstalledReplication {
    MovementServices::Replication* replication = nullptr;
};

// Handed out by reference so that installReplication writes the same slot that
// installedReplication reads; it is null until something is installed.
MovementServices::Replication*& replicationSlot() {
    return GameServices::current().record<InstalledReplication>().replication;
}
} // namespace

MovementServices& MovementServices::get() { return GameServices::current().serviceOf<MovementServices>(); }

void MovementServices::install(MovementServices* services) { GameServices::current().install(services); }

void MovementServices::onLocalPlayerUsedWormhole() { AchievementHooks::get().setWormholeUsed(); }

void MovementServices::installReplication(Replication* replication) { replicationSlot() = replication; }

MovementServices::Replication* MovementServices::installedReplication() { return replicationSlot(); }

bool MovementServices::getReceivedState(const Kesto::Entity* entity, ReceivedState& state) {
    Replication* replication = installedReplication();
    return replication && entity && replication->getReceivedState(entity, state);
}

void MovementServices::snapIfOutsideSmoothing(Kesto::Entity* entity) {
    Replication* replication = installedReplication();
    if (replication && entity) replication->snapIfOutsideSmoothing(entity);
}

void MovementServices::collectWormholes(const TiledWorld* tiles) {
    // Cleared before the null test, so a null world leaves an empty list instead of pointers to
    // the old level's tiles.
    m_wormholes.clear();
    if (!tiles) return;
    for (int32_t row = 0; row < tiles->getHeight(); ++row) {
        for (int32_t column = 0; column < tiles->getWidth(); ++column) {
            Kesto::Entity* tile = tiles->getTile(column, row);
            // Both components are required because findNearestWormhole reads the transform without
            // testing it; an override of getWormholes has to keep that rule.
            if (tile && tile->getComponent<WormholeCpt>() && tile->getComponent<TransformCpt>()) m_wormholes.push_back(tile);
        }
    }
}

Kesto::Entity* MovementServices::findNearestWormhole(const Kesto::Vector2& position, float radius) {
    Kesto::Entity* nearest = nullptr;
    float best = radius * radius;
    for (Kesto::Entity* wormhole : getWormholes()) {
        const Kesto::Vector2 d = wormhole->getComponent<TransformCpt>()->position - position;
        const float squared = d.dot(d);
        // Squared lengths avoid a square root. With radius 2 the limit starts at 4: a wormhole
        // offset by (1, 1) scores 2 and is taken, and a later one scoring 2.25 is not. One exactly
        // at the radius is not found, and on a tie the first listed stays.
        if (squared < best) {
            best = squared;
            nearest = wormhole;
        }
    }
    return nearest;
}

bool MovementServices::isHurryUp() { return MatchServices::get().isHurryUp(); }

int32_t MovementServices::getBattleDifficulty() { return UserData::get().currentSetup.rules.difficulty; }

void MovementServices::setDead(Kesto::Entity* entity, int64_t time) {
    (void)time;
    if (entity) entity->addComponent<DeadCpt>(nullptr, true);
}

void MovementServices::postMissileExplosion(Kesto::Entity* missile, const Kesto::Vector2& position, int32_t cause) {
    const CharacterLinks& links = runningCharacterLinks();
    if (links.missileExploded) links.missileExploded(missile, position, cause);
}
