#pragma once
// Moves the followers: a follower with a follow distance stands on the newest point of its
// target's path that lies at least that far behind (the path is sampled every 0.03 tiles); one
// without sits on its target. A follower whose target is no longer active or is dead goes.

#include "game/world/FollowerCpt.h"
#include "game/world/GameComponent.h"

#include <cstdint>

namespace Kesto {
class Entity;
class EntityFilter;
} // namespace Kesto

class FollowerSystem : public GameSystem<FollowerSystem> {
public:
    // Path length between two samples of a moving target, in tiles.
    static constexpr float kSampleStep = 0.03f;

    explicit FollowerSystem(Kesto::World* world) : GameSystem<FollowerSystem>(world, "FollowerSystem") {}

    // "Follower filter": TransformCpt and FollowerCpt.
    bool userActivate() override;
    bool userDeactivate() override;

    // Per frame (ms is not used: the followers move with their targets).
    void update(int64_t ms);

    // A follower of the target from the layout of that name hash, placed on the target and handed
    // to the game engine (given a FollowerCpt when its template has none). Null while the game
    // does not run (not started, or ended), without a target, or when the layout makes nothing.
    FollowerCpt* spawnFollower(uint32_t layoutHash, Kesto::Entity* target);
    // Null-safe: the follower's entity gets the Culled tag and is destroyed (deferred).
    void destroyFollower(FollowerCpt* follower);

    // One trailing step of a follower with a follow distance, target at targetPosition.
    static void trail(FollowerCpt& follower, Kesto::Entity* entity, float targetX, float targetY);

    Kesto::EntityFilter* getFilter() const { return m_filter; }

private:
    Kesto::EntityFilter* m_filter = nullptr;
};
