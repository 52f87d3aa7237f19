/*
 * Moves entities along timed node paths by finding, for each update, which stop or move of the
 * cycle the clock falls in. Binding comes first and gives a follower its path and time offset; the
 * level start then strips the followers still unbound. Each update first refreshes the follower's
 * segment and then derives the position from it, so the two steps must stay in that order.
 */
#include "game/characters/paths/PathFollowerSystem.h"

#include "engine/ecs/Entity.h"
#include "engine/ecs/EntityFilter.h"
#include "engine/ecs/World.h"
#include "game/world/GameTags.h"
#include "game/world/WorldComponents.h"

using namespace Kesto;

namespace {

int64_t stopOf(const PathFollowerNode& node) { return static_cast<int64_t>(node.stopDuration); }
int64_t travelOf(const PathFollowerNode& node) { return static_cast<int64_t>(node.travelTime); }

// The from and to points keep their old values, since a stopped follower is placed by its node
// index alone.
void setStopped(PathFollowerState& f, int32_t node, int64_t start, int64_t duration) {
    f.state = PathFollowerState::kStopped;
    f.nodeIndex = node;
    f.segmentStart = start;
    f.segmentDuration = duration;
}

void setMoving(PathFollowerState& f, int32_t node, int64_t start, int64_t duration, const PathFollowerNode& a,
               const PathFollowerNode& b) {
    f.state = PathFollowerState::kMoving;
    f.nodeIndex = node;
    f.segmentStart = start;
    f.segmentDuration = duration;
    f.from = PathFollowerSystem::nodeCentre(a);
    f.to = PathFollowerSystem::nodeCentre(b);
}

} // namespace

bool PathFollowerSystem::userActivate() {
    m_filter = getWorld()->getFilterMgr().createFilter("PathFollower system", 0);
    m_filter->addRequiredComponent(Component<TransformCpt>::GetTypeId());
    m_filter->addRequiredComponent(Component<PathFollowerCpt>::GetTypeId());
    m_filter->addRequiredTag(kTagActive);
    m_filter->addRequiredTag(kTagCulled);
    return true;
}

bool PathFollowerSystem::userDeactivate() {
    if (m_filter) getWorld()->getFilterMgr().destroyFilter(m_filter);
    m_filter = nullptr;
    return true;
}

void PathFollowerSystem::onLevelStart() {
    if (!m_filter) return;
    // Removing the component makes the entity fail the filter's requirements while its list is
    // being walked, hence the lock around the loop.
    EntityFilterLock lock(m_filter);
    for (Entity* entity : m_filter->getEntities()) {
        const PathFollowerCpt* follower = entity->getComponent<PathFollowerCpt>();
        if (follower && !follower->path) entity->removeComponent<PathFollowerCpt>(true);
    }
}

void PathFollowerSystem::update(int64_t t) {
    if (!m_filter) return;
    for (Entity* entity : m_filter->getEntities()) {
        PathFollowerCpt* follower = entity->getComponent<PathFollowerCpt>();
        TransformCpt* transform = entity->getComponent<TransformCpt>();
        if (!follower || !transform || follower->state().state == PathFollowerState::kFinished) continue;
        advance(follower->state(), t);
        // The current position is the fallback, so a follower that has just finished or has no
        // path stays where it is.
        transform->position = positionAt(follower->state(), t, transform->position);
    }
}

void PathFollowerSystem::bindPath(Entity* entity, std::vector<LevelPath>& paths, const Vector2i& cell) {
    PathFollowerCpt* follower = entity ? entity->getComponent<PathFollowerCpt>() : nullptr;
    if (!follower) return;
    for (LevelPath& path : paths) {
        if (path.count <= 0) continue;
        const size_t candidates = std::min(static_cast<size_t>(path.count), path.nodes.size());
        int64_t offset = 0;
        for (size_t i = 0; i < candidates; ++i) {
            const PathFollowerNode& node = path.nodes[i];
            if (node.position == cell) {
                // Points into the caller's vector, so that vector must not reallocate or be
                // destroyed while the follower is in use.
                follower->path = &path;
                follower->timeOffset = static_cast<int32_t>(offset);
                return;
            }
            // With stops of 1000 ms and travels of 500 ms, node 2 gets an offset of 3000. At time
            // 0 that is the last instant of the move from node 1, which places the follower
            // exactly on node 2.
            offset += stopOf(node) + travelOf(node);
        }
    }
    entity->removeComponent<PathFollowerCpt>(true);
}

void PathFollowerSystem::advance(PathFollowerState& f, int64_t t) {
    const LevelPath* path = f.path;
    if (!path || path->nodes.empty()) return;
    const std::vector<PathFollowerNode>& nodes = path->nodes;
    const int32_t last = static_cast<int32_t>(nodes.size()) - 1;
    const bool oneWay = path->type == kPathOneWay;

    // These tests use the segment left by the previous call and must run before the modulo below,
    // which would otherwise wrap a completed run back to node 0.
    if (oneWay) {
        const int64_t elapsed = t - f.segmentStart;
        if (f.state == PathFollowerState::kStopped && elapsed >= f.segmentDuration && f.nodeIndex == path->count - 1) {
            f.state = PathFollowerState::kFinished;
            return;
        }
        if (f.state == PathFollowerState::kMoving && elapsed >= f.segmentDuration && f.nodeIndex == path->count - 2 &&
            path->count - 1 <= last && path->count >= 1) {
            // The last stop is entered explicitly, so even one of zero length, or one that a long
            // frame would jump over, is recorded and the next call can finish the run.
            setStopped(f, path->count - 1, t, stopOf(nodes[static_cast<size_t>(path->count - 1)]));
            return;
        }
    }

    int64_t cycle = 0;
    for (int32_t i = 0; i <= last; ++i) {
        cycle += stopOf(nodes[static_cast<size_t>(i)]);
        if (!(oneWay && i == last)) cycle += travelOf(nodes[static_cast<size_t>(i)]);
    }
    // A cycle that takes no time has no move to divide: the follower keeps to node 0.
    int64_t l = 0;
    if (cycle > 0) {
        l = (t + f.timeOffset) % cycle;
        // The remainder takes the sign of the dividend: at -200 in a cycle of 3000 it is -200,
        // which becomes 2800.
        if (l < 0) l += cycle;
    }

    const int64_t stop0 = stopOf(nodes[0]);
    if (stop0 >= l) {
        // Going back l ms from now gives the moment this cycle began. A cycle of zero length has l
        // = 0 and ends here.
        setStopped(f, 0, t - l, stop0);
        return;
    }
    if (locateOnPath(f, l - stop0, t)) return;

    // Beyond the arrival at the last node.
    int64_t arrival = stop0;
    if (last >= 1) {
        arrival += travelOf(nodes[0]);
        for (int32_t i = 1; i < last; ++i) arrival += stopOf(nodes[static_cast<size_t>(i)]) + travelOf(nodes[static_cast<size_t>(i)]);
    }
    const PathFollowerNode& lastNode = nodes[static_cast<size_t>(last)];
    if (arrival + stopOf(lastNode) >= l) {
        setStopped(f, last, t - (l - arrival), stopOf(lastNode));
        return;
    }
    setMoving(f, last, t - (l - arrival - stopOf(lastNode)), travelOf(lastNode), lastNode, oneWay ? lastNode : nodes[0]);
}

bool PathFollowerSystem::locateOnPath(PathFollowerState& f, int64_t l, int64_t t) {
    if (!f.path || f.path->nodes.size() < 2) return false;
    const std::vector<PathFollowerNode>& nodes = f.path->nodes;
    int64_t acc = 0;
    for (size_t i = 0; i + 1 < nodes.size(); ++i) {
        // Node 0's stop was already subtracted by the caller, so counting it here would shift
        // every later segment.
        if (i > 0) {
            const int64_t stop = stopOf(nodes[i]);
            if (acc + stop >= l) {
                // acc is where this segment starts on the scale of l. With stops of 1000 and
                // travels of 500, l = 700 falls in node 1's stop, which starts at 500 and so began
                // 200 ms ago.
                setStopped(f, static_cast<int32_t>(i), t - l + acc, stop);
                return true;
            }
            acc += stop;
        }
        const int64_t travel = travelOf(nodes[i]);
        if (acc + travel >= l) {
            setMoving(f, static_cast<int32_t>(i), t - l + acc, travel, nodes[i], nodes[i + 1]);
            return true;
        }
        acc += travel;
    }
    return false;
}

Vector2 PathFollowerSystem::positionAt(const PathFollowerState& f, int64_t t, const Vector2& fallback) {
    if (!f.path || f.path->nodes.empty()) return fallback;
    if (f.state == PathFollowerState::kStopped) {
        const size_t index = static_cast<size_t>(f.nodeIndex);
        return index < f.path->nodes.size() ? nodeCentre(f.path->nodes[index]) : fallback;
    }
    if (f.state != PathFollowerState::kMoving) return fallback;
    // A move that takes no time is already over, and returning its end avoids dividing by zero.
    if (f.segmentDuration <= 0) return f.to;
    double k = static_cast<double>(t - f.segmentStart) / static_cast<double>(f.segmentDuration);
    // Keeps the follower between the two nodes when the time lies outside the segment.
    k = k < 0.0 ? 0.0 : (k > 1.0 ? 1.0 : k);
    const float s = static_cast<float>(k);
    return f.from + (f.to - f.from) * s;
}

Vector2 PathFollowerSystem::nodeCentre(const PathFollowerNode& node) {
    return {static_cast<float>(node.position.x) + 0.5f, static_cast<float>(node.position.y) + 0.5f};
}
