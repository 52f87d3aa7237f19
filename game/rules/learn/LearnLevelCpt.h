#pragma once
// The component of the one tutorial level entity: the lesson's glitch clock.

#include "game/world/GameComponent.h"

#include <cstdint>

struct LearnLevelState {
    // The lesson's glitch start has been handled.
    bool m_glitchSpawned = false;
    // Ms of play since the level's start (keeps running after the glitch start).
    int64_t m_elapsed = 0;
    // The player's character has been seen in this level, and ms of play without it.
    bool m_playerSeen = false;
    int64_t m_playerMissingTime = 0;
};

class LearnLevelCpt : public GameComponent<LearnLevelCpt, LearnLevelState> {
public:
    using GameComponent::GameComponent;
    static const char* GetName() { return "LearnLevelCpt"; }
    void reset() override { state() = LearnLevelState(); }
};
GULPER_COMPONENT_GD(LearnLevelCpt, ::Kesto::ComponentGD<LearnLevelCpt>)
