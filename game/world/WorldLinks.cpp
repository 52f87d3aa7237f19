/*
 * Finds a world's links; for the running game an unwired static set stands in for null.
 */
#include "game/world/WorldLinks.h"

#include "game/world/RunningWorld.h"

const WorldLinks* worldLinksOf(const Kesto::World* world) { return world ? world->find<WorldLinks>() : nullptr; }

const WorldLinks& runningWorldLinks() {
    static const WorldLinks none;
    const WorldLinks* links = worldLinksOf(runningEntityWorld());
    return links ? *links : none;
}
