#pragma once
// The component of the one battle level entity: the match clock that brings the glitch zone and
// the clock of the last one standing.

#include "game/world/GameComponent.h"

#include <cstdint>

struct BattleLevelState {
    // The glitch start has been posted for this level (the battle's hurry-up).
    bool m_glitchSpawned = false;
    // Match clock in ms; runs only while the glitch can still start.
    int64_t m_elapsed = 0;
    // Ms for which exactly one player has been left in the game.
    int64_t m_lastStandingTime = 0;
};

class BattleLevelCpt : public GameComponent<BattleLevelCpt, BattleLevelState> {
public:
    using GameComponent::GameComponent;
    static const char* GetName() { return "BattleLevelCpt"; }
    void reset() override { state() = BattleLevelState(); }
};
GULPER_COMPONENT_GD(BattleLevelCpt, ::Kesto::ComponentGD<BattleLevelCpt>)
