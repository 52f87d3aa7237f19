#include "game/world/GameStatistics.h"

#include "engine/ecs/Entity.h"
#include "game/world/GameTags.h"

GameStatistics& GameStatistics::get() {
    static GameStatistics statistics;
    return statistics;
}

void GameStatistics::countPickup(const Kesto::Entity* pickup) {
    if (pickup && pickup->hasTag(kTagPosToReach)) ++positionsReached;
}
