#include "support/GameTestWorld.h"
#include "support/ScriptedPlayer.h"
#include "support/TestMaze.h"

#include <gtest/gtest.h>

using namespace Kesto;
using namespace KestoTest;

namespace {

// The scripted player's plans over a one-row corridor whose left end is a wormhole to its right end.
TEST(ScriptedPlayerPlan, ShortestMovesTakeTheWormholeWhenItIsShorter) {
    GameTestWorld game;
    TestMaze maze(game, {"#########", "#<......#", "#########"}, {{1, 1, 7, 1}});
    const MazePlan plan = ScriptedPlayer::plan({2, 1});
    EXPECT_EQ(plan.distanceTo({2, 1}), 0);
    EXPECT_EQ(plan.firstMove({2, 1}), NONE);
    EXPECT_EQ(plan.distanceTo({4, 1}), 2);
    EXPECT_EQ(plan.firstMove({4, 1}), RIGHT);
    // Two moves left through the wormhole rather than five to the right.
    EXPECT_EQ(plan.distanceTo({7, 1}), 2);
    EXPECT_EQ(plan.firstMove({7, 1}), LEFT);
    EXPECT_EQ(plan.distanceTo({4, 2}), -1); // a wall
    EXPECT_EQ(plan.firstMove({4, 2}), NONE);
    EXPECT_EQ(plan.distanceTo({20, 1}), -1); // outside
    EXPECT_EQ(plan.nearestReachableTo(Vector2(4.5f, 2.9f)), (Vector2i{4, 1}));

    // A character decides at the next tile centre it crosses: its own tile before the centre, the
    // next one past it, its own tile at rest.
    maze.defineCharacter("runner");
    Entity* runner = maze.spawn("runner", 2.3f, 1.5f, RIGHT);
    runner->getComponent<DirectionCpt>()->motion = directionToVector(RIGHT);
    EXPECT_EQ(ScriptedPlayer::decisionTile(*runner), (Vector2i{2, 1}));
    runner->getComponent<TransformCpt>()->position = Vector2(2.7f, 1.5f);
    EXPECT_EQ(ScriptedPlayer::decisionTile(*runner), (Vector2i{3, 1}));
    runner->getComponent<DirectionCpt>()->motion = Vector2(0.0f, 0.0f);
    EXPECT_EQ(ScriptedPlayer::decisionTile(*runner), (Vector2i{2, 1}));
}

} // namespace
