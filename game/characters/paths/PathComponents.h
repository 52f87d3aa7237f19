#pragma once
// Components of the level's moving pieces: path followers, which stand on and travel between the
// nodes of a level path on a timetable, and linear movers, which drift in a straight line.

#include "engine/core/math/Vector2.h"
#include "game/level/LevelPath.h"
#include "game/world/GameComponent.h"

#include <cstdint>

struct PathFollowerState {
    // Follower states.
    static constexpr int32_t kMoving = 0;
    static constexpr int32_t kStopped = 1;
    static constexpr int32_t kFinished = 2; // the end of a one-way path; final

    // The runtime path the follower is bound to; the level's runtime paths outlive their followers.
    LevelPath* path = nullptr;
    // Node the follower stands at, or is leaving.
    int32_t nodeIndex = 0;
    // Added to the game time so that the follower's cycle starts at its own node (ms).
    int32_t timeOffset = 0;
    int32_t state = kStopped;
    // Game time at which the current stop or move began, and its length (ms).
    int64_t segmentStart = 0;
    int64_t segmentDuration = 0;
    // Centres of the node being left and of the node being approached.
    Kesto::Vector2 from;
    Kesto::Vector2 to;
};

class PathFollowerCpt : public GameComponent<PathFollowerCpt, PathFollowerState> {
public:
    using GameComponent::GameComponent;
    static const char* GetName() { return "PathFollowerCpt"; }
    void reset() override { state() = PathFollowerState(); }
};
GULPER_COMPONENT_GD(PathFollowerCpt, ::Kesto::ComponentGD<PathFollowerCpt>)

struct LinearMoveState {
    // Game times in ms.
    int64_t startTime = 0;
    int64_t previousTime = 0;
    int64_t lastTime = 0;
    // Tiles per ms.
    Kesto::Vector2 velocity;
};

class LinearMoveCpt : public GameComponent<LinearMoveCpt, LinearMoveState> {
public:
    using GameComponent::GameComponent;
    static const char* GetName() { return "LinearMoveCpt"; }
    void pushTime(int64_t t) {
        previousTime = lastTime;
        lastTime = t;
    }
};
GULPER_COMPONENT_GD(LinearMoveCpt, ::Kesto::ComponentGD<LinearMoveCpt>)
