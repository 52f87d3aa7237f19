#pragma once
// Drives the entities that follow a level path. A follower's place is a function of the game time
// and of its own time offset: every frame the stop or move it is in is worked out again from the
// clock, and only the end of a one-way run is carried from frame to frame.
//
// Over a path of n nodes a cycle runs: stop at node 0, travel to node 1, stop at node 1, ... stop
// at the last node, travel back to node 0 (a one-way path leaves that last travel out and ends
// after its last stop). A time exactly on a boundary belongs to the earlier segment.

#include "engine/core/math/Vector2.h"
#include "game/characters/paths/PathComponents.h"
#include "game/world/GameComponent.h"

#include <cstdint>
#include <vector>

namespace Kesto {
class Entity;
class EntityFilter;
} // namespace Kesto

class PathFollowerSystem : public GameSystem<PathFollowerSystem> {
public:
    explicit PathFollowerSystem(Kesto::World* world) : GameSystem<PathFollowerSystem>(world, "PathFollowerSystem") {}

    bool userActivate() override;
    bool userDeactivate() override;
    // Followers that no path passes lose their PathFollowerCpt.
    void onLevelStart() override;

    // Places every active, culled follower for the game time t (ms).
    void update(int64_t t);

    // Binds the entity's follower (if it has one) to the first path, among paths, with a node on
    // the cell (only the first `count` nodes of a path are looked at); the time offset makes its
    // cycle start at that node. Without such a path the entity loses its PathFollowerCpt.
    static void bindPath(Kesto::Entity* entity, std::vector<LevelPath>& paths, const Vector2i& cell);

    // Works out the follower's stop or move at game time t. A follower without a path or on a path
    // without nodes is left alone; a path whose cycle takes no time keeps it stopped at node 0.
    static void advance(PathFollowerState& follower, int64_t t);
    // The follower in the part of the cycle after node 0's stop, l ms into it: a stop at a middle
    // node or a move from node i to node i + 1. False past the arrival at the last node, and for a
    // path of one node.
    static bool locateOnPath(PathFollowerState& follower, int64_t l, int64_t t);
    // Where the follower stands at game time t: on its node when stopped, between from and to when
    // moving (clamped to the segment). Null path or finished: the fallback.
    static Kesto::Vector2 positionAt(const PathFollowerState& follower, int64_t t, const Kesto::Vector2& fallback);
    // The centre of a node's cell.
    static Kesto::Vector2 nodeCentre(const PathFollowerNode& node);

private:
    Kesto::EntityFilter* m_filter = nullptr;
};
