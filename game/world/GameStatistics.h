#pragma once
// The counters of the current level that the tutorial's goals read; every level load of either
// mode sets them to 0.

#include <cstdint>

namespace Kesto {
class Entity;
}

struct GameStatistics {
    int32_t powerPelletsEaten = 0;
    int32_t gulpDotsEaten = 0;
    int32_t ghostsEaten = 0;
    int32_t unusedCounter = 0;
    int32_t positionsReached = 0;

    static GameStatistics& get();
    void clear() { *this = GameStatistics(); }
    // A pick-up was eaten: one more position reached when it carries the PosToReach tag.
    void countPickup(const Kesto::Entity* pickup);
};
