#pragma once
// Systems of the in-game heads-up display.

#include "game/hud/HudComponents.h"

#include <cstdint>

// The power-down icons above the players.
class PowerDownOverPlayerSystem : public GameSystem<PowerDownOverPlayerSystem> {
public:
    explicit PowerDownOverPlayerSystem(Kesto::World* world)
        : GameSystem<PowerDownOverPlayerSystem>(world, "PowerDownOverPlayerSystem") {}
    void update(int64_t ms) { (void)ms; }
};
