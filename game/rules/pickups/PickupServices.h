#pragma once
// What the pick-up and fruit rules ask of the game around them: whether the current game mode
// brings dots back, whether the tutorial's current get-dots goal is reached, the game statistics'
// count of places reached, and whether the online game is ready for a fruit. The defaults: dots
// come back, no goal is reached, the count is kept here, the game is ready. The tutorial and the
// online layer replace them.

#include <cstdint>

class PickupServices {
public:
    virtual ~PickupServices() = default;

    // The installed services (the defaults when none is installed).
    static PickupServices& get();
    // Installs services (not owned); null restores the defaults.
    static void install(PickupServices* services);

    // Always in a battle; per lesson in the tutorial.
    virtual bool areDotsRespawning() { return true; }
    // The tutorial's current goal is a get-dots goal whose count has reached its target.
    virtual bool isDotGoalReached() { return false; }
    // The game statistics' positionsReached counter grows by one.
    virtual void addPositionReached() { ++positionsReached; }
    virtual bool isOnlineReady() { return true; }

    int32_t positionsReached = 0;
};
