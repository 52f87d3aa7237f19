/*
 * Puts a bait actor and its marker on a holder; the marker is a child of the holder, and the bait
 * keeps the pointer that ends it.
 */
#include "game/rules/powers/BaitSystem.h"

#include "engine/core/hash/HashedName.h"
#include "game/world/WorldSystems.h"

using namespace Kesto;

BaitCpt* BaitSystem::apply(Entity* holder) {
    BaitCpt* bait = spawnPower(holder, "Bait");
    if (!bait) return nullptr;
    static const HashedName kMarker("targetbait");
    if (Entity* marker = createPowerActor("targetbait")) {
        if (ChildTransformSystem* children = getWorld()->find<ChildTransformSystem>()) children->addChild(holder, kMarker.value, marker);
        addSpawnedActor(marker);
        bait->targetBait = marker;
    }
    return bait;
}

void BaitSystem::destroyPowerEntities(BaitCpt& power) {
    if (power.targetBait) {
        destroyActor(power.targetBait);
        // Cleared so that a second call does not destroy the marker again.
        power.targetBait = nullptr;
    }
    PowerDownSystem::destroyPowerEntities(power);
}
