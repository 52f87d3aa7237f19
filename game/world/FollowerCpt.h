#pragma once
// An actor that trails another entity along its path at a fixed path distance, or sits on it.

#include "game/world/GameComponent.h"

#include <vector>

namespace Kesto {
class Entity;
}

// A point of the target's path: stamp is the path length at that point.
struct FollowerSample {
    float stamp = 0.0f;
    float x = 0.0f;
    float y = 0.0f;
};

struct FollowerState {
    // The entity followed.
    Kesto::Entity* m_target = nullptr;
    // Path length in tiles by which the follower trails the target; 0 to sit on the target.
    float m_followDistance = 0.0f;
    // Path length the target has covered since the follower started.
    float m_pathLength = 0.0f;
    // The target's recent path, oldest first.
    std::vector<FollowerSample> m_samples;
    // The follower belongs to something that ends it (a power and its actors): when the target
    // dies or goes, the follower stays where it is until its owner destroys it.
    bool m_ownerEnds = false;
    // A copy follows nothing until it is given a target.
    void dropEntityLinks() { m_target = nullptr; }
};

class FollowerCpt : public GameComponent<FollowerCpt, FollowerState> {
public:
    using GameComponent::GameComponent;
    static const char* GetName() { return "FollowerCpt"; }

    // No target, no owner, no path covered, no samples (the follow distance stays).
    void reset() override {
        m_target = nullptr;
        m_ownerEnds = false;
        m_pathLength = 0.0f;
        m_samples.clear();
    }
};
GULPER_COMPONENT_GD(FollowerCpt, ::Kesto::ComponentGD<FollowerCpt>)
