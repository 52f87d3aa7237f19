/*
 * Keeps the counters as a record of the running game, so two games count apart.
 */
#include "game/world/GameStatistics.h"
#include "game/world/GameServices.h"

#include "engine/ecs/Entity.h"
#include "game/world/GameTags.h"

GameStatistics& GameStatistics::get() { return GameServices::current().record<GameStatistics>(); }

// A null pickup counts nothing.
void GameStatistics::countPickup(const Kesto::Entity* pickup) {
    if (pickup && pickup->hasTag(kTagPosToReach)) ++positionsReached;
}
