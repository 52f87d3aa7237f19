/*
 * Checks the two systems that move objects by the clock: followers of a level path, and movers
 * with a constant velocity. A looping follower and a living mover get their position from the game
 * time instead of adding up frame steps, so a test can jump to any time and compare with a fixed
 * number. The first tests use bare follower states and binding alone, the next ones run entities
 * in a game world, and the last loads a level to see binding happen there.
 */
#include "game/characters/CharacterSystems.h"
#include "game/characters/paths/LinearMoveSystem.h"
#include "game/characters/paths/PathFollowerSystem.h"
#include "game/world/LifeCycleComponents.h"
#include "support/GameTestWorld.h"
#include "game/root/GameWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Kesto;
using KestoTest::GameTestWorld;

namespace {

PathFollowerNode node(int32_t x, int32_t y, uint32_t stop, int32_t travel) {
    PathFollowerNode n(Vector2i{x, y});
    n.stopDuration = stop;
    n.travelTime = travel;
    return n;
}

LevelPath makePath(int32_t type, std::vector<PathFollowerNode> nodes) {
    LevelPath path;
    path.type = type;
    path.nodes = std::move(nodes);
    // Counted from path.nodes, since the parameter was moved from on the line before.
    path.count = static_cast<int32_t>(path.nodes.size());
    return path;
}

// A at (1, 1): stop 1000, travel 2000; B at (5, 1): stop 500, travel 1500. Cycle 5000 ms.
LevelPath twoNodes(int32_t type) { return makePath(type, {node(1, 1, 1000, 2000), node(5, 1, 500, 1500)}); }

// Nodes are given as tiles, but followers stand on tile centres, hence the added 0.5.
const Vector2 kA{1.5f, 1.5f}, kB{5.5f, 1.5f}, kMid{3.5f, 1.5f};

// Interpolated positions can carry float rounding, so they are compared within 1e-4 instead of
// exactly.
void expectNear(const Vector2& got, const Vector2& expected, const std::string& what) {
    EXPECT_NEAR(got.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(got.y, expected.y, 1e-4f) << what;
}

TEST(PathFollowerTimetableTest, AFollowerIsAFunctionOfTheGameTime) {
    LevelPath loop = twoNodes(kPathLoop);
    LevelPath oneWay = twoNodes(kPathOneWay);
    LevelPath single = makePath(kPathLoop, {node(4, 2, 300, 0)});
    // A one-node path that still holds a travel time travels from its node to itself.
    LevelPath singleTravelling = makePath(kPathLoop, {node(4, 2, 300, 2000)});
    LevelPath zero = makePath(kPathLoop, {node(1, 1, 0, 0), node(5, 1, 0, 0)});
    const struct {
        const char* what;
        LevelPath* path;
        // Added to the game time before the cycle is applied: 3000 + 1250 = 4250, which is 750
        // into the 1500 ms trip back to A.
        int32_t offset;
        int64_t t;
        // State 0 is a move and 1 a stop; nodeIndex is the node stopped at or departed from. A
        // boundary belongs to the segment that ends there: 1000 is still the stop on A and 3000
        // still the move. The end of the cycle is the exception, as 5000 wraps to 0 and is the
        // next stop on A.
        int32_t state, nodeIndex;
        Vector2 position;
    } rows[] = {
        {"on A at the start", &loop, 0, 0, 1, 0, kA},
        {"on A up to its departure", &loop, 0, 1000, 1, 0, kA},
        {"halfway to B", &loop, 0, 2000, 0, 0, kMid},
        {"the arrival belongs to the move", &loop, 0, 3000, 0, 0, kB},
        {"on B", &loop, 0, 3200, 1, 1, kB},
        {"on B up to its departure", &loop, 0, 3500, 1, 1, kB},
        {"halfway back to A", &loop, 0, 4250, 0, 1, kMid},
        {"a new cycle starts on A", &loop, 0, 5000, 1, 0, kA},
        {"the next cycle repeats", &loop, 0, 7000, 0, 0, kMid},
        {"bound at B: on B at 0", &loop, 3000, 0, 0, 0, kB},
        {"bound at B: on B up to 500", &loop, 3000, 500, 1, 1, kB},
        {"bound at B: leaving toward A", &loop, 3000, 1250, 0, 1, kMid},
        {"one node at 0", &single, 0, 0, 1, 0, {4.5f, 2.5f}},
        {"one node later on", &single, 0, 123456, 1, 0, {4.5f, 2.5f}},
        {"one node travelling to itself", &singleTravelling, 0, 123456, 0, 0, {4.5f, 2.5f}},
        {"a cycle of no time keeps node 0", &zero, 0, 777, 1, 0, kA},
        {"one way, on its first leg", &oneWay, 0, 2000, 0, 0, kMid},
    };
    for (const auto& row : rows) {
        PathFollowerState f;
        f.path = row.path;
        f.timeOffset = row.offset;
        PathFollowerSystem::advance(f, row.t);
        EXPECT_EQ(f.state, row.state) << row.what;
        EXPECT_EQ(f.nodeIndex, row.nodeIndex) << row.what;
        // No row expects (-9, -9), so a result that merely echoed the third argument would fail.
        expectNear(PathFollowerSystem::positionAt(f, row.t, {-9, -9}), row.position, row.what);
    }
}

TEST(PathFollowerTimetableTest, TheStopAndMoveRecordTheirSegment) {
    LevelPath loop = twoNodes(kPathLoop);
    PathFollowerState f;
    f.path = &loop;
    PathFollowerSystem::advance(f, 14250); // 4250 into the third cycle
    // Segments are kept in absolute game time: two full cycles make 10000, and the move back to A
    // begins 1000 + 2000 + 500 = 3500 after that.
    EXPECT_EQ(f.segmentStart, 13500);
    EXPECT_EQ(f.segmentDuration, 1500);
    expectNear(f.from, kB, "from");
    expectNear(f.to, kA, "to");
    // Time may also go backwards: 13200 falls in the stop on B, from 13000 to 13500, and nothing
    // of the later move may remain.
    PathFollowerSystem::advance(f, 13200);
    EXPECT_EQ(f.segmentStart, 13000);
    EXPECT_EQ(f.segmentDuration, 500);
}

TEST(PathFollowerTimetableTest, BindingTakesTheFirstPathThroughTheCellAndItsOffset) {
    GameTestWorld game;
    std::vector<LevelPath> paths;
    // A path without nodes has to be passed over without ending the search.
    paths.push_back(makePath(kPathLoop, {}));
    paths.push_back(twoNodes(kPathLoop));
    paths.push_back(makePath(kPathLoop, {node(5, 1, 0, 100)}));
    // Nodes past count (a back-and-forth's return nodes) are not candidates.
    paths.push_back(makePath(kPathBackAndForth, {node(2, 2, 10, 10), node(7, 7, 0, 0)}));
    paths.back().count = 1;
    const struct {
        const char* what;
        Vector2i cell;
        bool bound;
        size_t path;
        // The point in the cycle at which the bound node is reached: for B that is A's stop plus
        // its travel, 1000 + 2000 = 3000.
        int32_t offset;
    } rows[] = {
        {"node 0", {1, 1}, true, 1, 0},
        {"node 1, before the later path", {5, 1}, true, 1, 3000},
        {"a node of the first count", {2, 2}, true, 3, 0},
        {"a return node", {7, 7}, false, 0, 0},
        {"no path", {9, 9}, false, 0, 0},
    };
    for (const auto& row : rows) {
        Entity* e = game.world().getEntityMgr().createEmptyEntity(false, true);
        e->addComponent<PathFollowerCpt>();
        // The follower keeps a pointer to an element of paths, so the vector must be complete
        // before the first binding: a later push_back could move its elements.
        PathFollowerSystem::bindPath(e, paths, row.cell);
        const PathFollowerCpt* f = e->getComponent<PathFollowerCpt>();
        // When no path goes through the cell the component itself is removed, so null here means
        // unbound.
        ASSERT_EQ(f != nullptr, row.bound) << row.what;
        if (f) {
            EXPECT_EQ(f->path, &paths[row.path]) << row.what;
            EXPECT_EQ(f->timeOffset, row.offset) << row.what;
        }
        game.world().getEntityMgr().destroyEntity(e, true);
    }
}

class PathWorldTest : public testing::Test {
protected:
    PathWorldTest() { game.world().activateAll(); }
    Entity* actor(float x, float y) {
        Entity* e = game.world().getEntityMgr().createEmptyEntity(false, true);
        e->addComponent<TransformCpt>()->setPosition({x, y});
        e->addTag(kTagActive, true);
        e->addTag(kTagCulled, true);
        return e;
    }
    // Sets the path directly instead of through bindPath, and stores only its address, so path
    // must outlive the updates. The entity starts at (0, 0), off the sample path, so a position on
    // that path can only come from the system.
    Entity* follower(LevelPath& path) {
        Entity* e = actor(0, 0);
        e->addComponent<PathFollowerCpt>()->path = &path;
        return e;
    }
    static Vector2 position(const Entity* e) { return e->getComponent<TransformCpt>()->position; }

    GameTestWorld game;
};

TEST_F(PathWorldTest, AOneWayFollowerFinishesOnItsLastNodeAndStays) {
    LevelPath path = twoNodes(kPathOneWay);
    Entity* e = follower(path);
    PathFollowerSystem& system = *game.world().m_pathFollowerSystem;
    // B is reached at 3000 and its stop lasts until 3500, so at 3400 the follower is still
    // waiting. By 3600 the stop is over and a one-way path leads nowhere further.
    for (int64_t t = 0; t <= 3400; t += 100) system.update(t);
    EXPECT_EQ(e->getComponent<PathFollowerCpt>()->state().state, PathFollowerState::kStopped);
    expectNear(position(e), kB, "waiting on the last node");
    for (int64_t t = 3500; t <= 3600; t += 100) system.update(t);
    EXPECT_EQ(e->getComponent<PathFollowerCpt>()->state().state, PathFollowerState::kFinished);
    // Far past any cycle, it rests where it finished.
    for (int64_t t : {5000, 5100, 6000, 1000000}) {
        // A looping follower would stand on A at each of these times (1000000 is a multiple of the
        // 5000 ms cycle), so resting on B shows that the finish is kept, not worked out anew.
        system.update(t);
        EXPECT_EQ(e->getComponent<PathFollowerCpt>()->state().state, PathFollowerState::kFinished) << t;
        expectNear(position(e), kB, "finished");
    }
}

TEST_F(PathWorldTest, TheFrameMovesFollowersAndLevelStartDropsUnboundOnes) {
    LevelPath path = twoNodes(kPathLoop);
    Entity* bound = follower(path);
    Entity* unbound = actor(2, 2);
    unbound->addComponent<PathFollowerCpt>();
    game.world().m_pathFollowerSystem->onLevelStart();
    EXPECT_EQ(unbound->getComponent<PathFollowerCpt>(), nullptr);
    ASSERT_NE(bound->getComponent<PathFollowerCpt>(), nullptr);
    game.startPlay();
    game.engine->setGameTime(1984);
    game.frame(16); // game time 2000
    expectNear(position(bound), kMid, "halfway at 2000");
}

TEST_F(PathWorldTest, LinearMoversDriftFromTheirStartAndStopWhenDead) {
    Entity* right = actor(2, 3);
    // Velocity is in tiles per millisecond and applies to the time since startTime, so one update
    // at 1000 covers 0.01 * 1000 = 10 tiles.
    right->addComponent<LinearMoveCpt>()->velocity = {0.01f, 0.0f};
    Entity* left = actor(8, 3);
    LinearMoveCpt* leftMover = left->addComponent<LinearMoveCpt>();
    leftMover->velocity = {-0.002f, 0.001f};
    leftMover->startTime = 1000;
    LinearMoveSystem& system = *game.world().m_linearMoveSystem;
    system.update(1000);
    // The flip follows the sign of the horizontal velocity: set when moving right, clear when
    // moving left.
    EXPECT_TRUE(right->getComponent<TransformCpt>()->horizontalFlipped);
    EXPECT_FALSE(left->getComponent<TransformCpt>()->horizontalFlipped);
    expectNear(position(right), {12.0f, 3.0f}, "10 tiles after 1000 ms");
    expectNear(position(left), {8.0f, 3.0f}, "at its start time");
    system.update(2000);
    expectNear(position(left), {6.0f, 4.0f}, "1000 ms later");
    EXPECT_EQ(leftMover->previousTime, 1000);
    EXPECT_EQ(leftMover->lastTime, 2000);

    left->addComponent<DeadCpt>();
    // If the position still followed the clock, these two updates would carry the mover to (4, 5)
    // and then (2, 6).
    system.update(3000);
    system.update(4000);
    expectNear(position(left), {6.0f, 4.0f}, "dead: stays");
    EXPECT_EQ(leftMover->velocity.x, 0.0f);
    EXPECT_EQ(leftMover->velocity.y, 0.0f);
    expectNear(position(right), {42.0f, 3.0f}, "the living one goes on");
}

} // namespace

namespace {

TEST(PathFollowerLevelTest, LoadingALevelBindsFollowersOnPathCells) {
    GameTestWorld game;
    game.makeLayout("CameraModifier");
    game.makeLayout("bg");
    KestoTest::TestLevel level(8, 4);
    level.runtimePaths.push_back(twoNodes(kPathLoop));
    Entity* platform = game.makePrototype("platform");
    platform->addComponent<TransformCpt>();
    platform->addComponent<PathFollowerCpt>();
    const size_t layer = level.addLayer(LevelLayout::kLayerLD);
    // The same prototype is placed twice, so only the cell decides the outcome: (5, 1) binds with
    // offset 3000, while the copy at (2, 3) loses its follower component and is skipped by the
    // count below.
    level.set(layer, 5, 1, platform); // node B
    level.set(layer, 2, 3, platform); // on no path
    game.engine->setLevel(&level);
    game.engine->loadLevel(0, nullptr, 1.0f);
    int bound = 0, followers = 0;
    for (Entity* e : game.engine->getActiveActors()) {
        const PathFollowerCpt* f = e->getComponent<PathFollowerCpt>();
        if (!f) continue;
        ++followers;
        // Comparing addresses shows that the follower uses the level's own path and not a copy of
        // it.
        if (f->path == &level.runtimePaths[0] && f->timeOffset == 3000) ++bound;
    }
    EXPECT_EQ(followers, 1);
    EXPECT_EQ(bound, 1);
    // Unloads while level still exists: it is declared after game and is therefore destroyed
    // first.
    game.engine->unloadLevel();
}

} // namespace
