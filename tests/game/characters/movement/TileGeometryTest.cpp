/*
 * Checks the direction tables and the tile geometry functions against fixed expected values. The
 * functions take no level argument but depend on the level in use, so they are tried first with no
 * level, then in a small maze with one wormhole, and last on an open 28 by 31 grid. Repetitive
 * cases sit in tables of rows, and a failure prints the row's input. The direction picker also
 * draws from the engine's random state, which its test replays.
 */
#include "game/characters/movement/Direction.h"
#include "game/characters/movement/TileGeometry.h"
#include "support/GameTestWorld.h"
#include "support/TestMaze.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <string>
#include <vector>

using namespace Kesto;
using KestoTest::GameTestWorld;
using KestoTest::TestMaze;

namespace {

// Compares exactly, with no tolerance. That works because the expected values are whole or half
// tiles, which a float holds without rounding. Zeros of either sign count as equal.
bool same(const Vector2& a, const Vector2& b) { return a.x == b.x && a.y == b.y; }

TEST(DirectionTest, TablesAndOutOfRangeValuesActAsNone) {
    const struct {
        int32_t value;
        Vector2 vector;
        float angle;
        const char* name;
        // Turns are seen with y pointing up: clockwise runs LEFT, UP, RIGHT, DOWN and back to
        // LEFT.
        Direction opposite, clockwise, counterClockwise;
    } rows[] = {
        {LEFT, {-1, 0}, 180, "left", RIGHT, UP, DOWN},
        {RIGHT, {1, 0}, 0, "right", LEFT, DOWN, UP},
        {UP, {0, 1}, 90, "up", DOWN, RIGHT, LEFT},
        {DOWN, {0, -1}, 270, "down", UP, LEFT, RIGHT},
        {NONE, {0, 0}, 0, "none", NONE, NONE, NONE},
        {7, {0, 0}, 0, "none", NONE, NONE, NONE},
        {-1, {0, 0}, 0, "none", NONE, NONE, NONE},
    };
    for (const auto& row : rows) {
        const Direction d = static_cast<Direction>(row.value);
        EXPECT_TRUE(same(directionToVector(d), row.vector)) << row.value;
        EXPECT_EQ(directionToAngle(d), row.angle) << row.value;
        EXPECT_STREQ(directionToString(d), row.name) << row.value;
        EXPECT_EQ(oppositeDirection(d), row.opposite) << row.value;
        EXPECT_EQ(rotateDirectionClockwise(d), row.clockwise) << row.value;
        EXPECT_EQ(rotateDirectionCounterClockwise(d), row.counterClockwise) << row.value;
        // The way back is checked for the four axes alone: NONE, 7 and -1 share the zero vector,
        // so it cannot tell which of them it came from.
        if (isAxisDirection(row.value)) {
            EXPECT_EQ(vectorToDirection(row.vector), d);
        }
    }
}

// The larger absolute component wins and a tie goes to x: (-2, 1.9) is LEFT, (0.2, -3) is DOWN and
// (1, 1) is RIGHT. A negative zero must not pass for a direction.
TEST(DirectionTest, VectorsResolveToTheirMainAxisWithDiagonalsHorizontal) {
    const struct {
        Vector2 v;
        Direction d;
    } rows[] = {{{1, 1}, RIGHT}, {{-1, 1}, LEFT}, {{0, -0.0f}, NONE}, {{-0.0f, 0}, NONE}, {{0.2f, -3}, DOWN}, {{-0.2f, 3}, UP}, {{-2, 1.9f}, LEFT}};
    for (const auto& row : rows) EXPECT_EQ(vectorToDirection(row.v), row.d) << row.v.x << "," << row.v.y;
}

// Coordinates are cut toward zero, not rounded down: -0.5 lands in tile 0 and -1.5 in tile -1. A
// position just left of the grid therefore shares column 0 with positions inside it.
TEST(TileGeometryTest, TilesAndCentresWithoutAGrid) {
    const struct {
        Vector2 position;
        Vector2i tile;
    } rows[] = {{{-0.5f, 2.7f}, {0, 2}}, {{3.999f, 0.0f}, {3, 0}}, {{-1.5f, -0.2f}, {-1, 0}}, {{4.0f, 7.0f}, {4, 7}}};
    for (const auto& row : rows) EXPECT_EQ(positionToTile(row.position), row.tile) << row.position.x;
    EXPECT_TRUE(same(tileCenter({4, 7}), {4.5f, 7.5f}));
    EXPECT_TRUE(same(tileCenterOfPosition({4.9f, 7.1f}), {4.5f, 7.5f}));
    // An offset of 0.25 from the centre still counts as near, 0.35 no longer does.
    EXPECT_TRUE(isNearTileCenter({4.75f, 7.5f}));
    EXPECT_FALSE(isNearTileCenter({4.85f, 7.5f}));
    EXPECT_FLOAT_EQ(squaredDistanceToTileCenter({4.0f, 7.0f}, {4, 7}), 0.5f);
    // The tile half a step ahead: 5.5 + 0.5 reaches tile 6, while 5.4 + 0.5 = 5.9 stays in tile 5.
    EXPECT_EQ(leadingTile({5.5f, 3.5f}, {1, 0}), (Vector2i{6, 3}));
    EXPECT_EQ(leadingTile({5.4f, 3.5f}, {1, 0}), (Vector2i{5, 3}));
    EXPECT_EQ(neighbourTile({2, 2}, {0, -1}), (Vector2i{2, 1}));
    EXPECT_EQ(tileOfPositionPlus({2.5f, 2.5f}, {-1, 0}), (Vector2i{1, 2}));
    // No level: every tile lies outside an empty grid.
    EXPECT_TRUE(isTileBlocked({0, 0}));
    EXPECT_TRUE(same(getLevelCenter(), {0, 0}));
}

// A 10 x 6 maze, top row first:
//   row 5  ##########
//   row 4  #....#...#
//   row 3  #.##.#.#.#
//   row 2  #>.....#.#      wormhole at (1, 2) entered to the right, to (8, 4)
//   row 1  #.##....##
//   row 0  ##########
class TileGeometryMazeTest : public testing::Test {
protected:
    TileGeometryMazeTest()
        : maze(game, {"##########", "#....#...#", "#.##.#.#.#", "#>.....#.#", "#.##....##", "##########"}, {{1, 2, 8, 4}}) {
        maze.start();
    }
    // Must stay declared before maze: members are built in declaration order, and maze takes game
    // in its constructor.
    GameTestWorld game;
    TestMaze maze;
};

TEST_F(TileGeometryMazeTest, BlockedTilesAndMargins) {
    // The strings list the top row first but y counts from the bottom, so (5, 4) is the sixth
    // character of the second string, a wall.
    const struct {
        Vector2i tile;
        bool blocked;
    } rows[] = {{{-1, 0}, true}, {{10, 1}, true}, {{1, 6}, true}, {{0, 0}, true}, {{5, 4}, true}, {{1, 1}, false}, {{1, 2}, false}, {{6, 1}, false}, {{8, 4}, false}};
    for (const auto& row : rows) EXPECT_EQ(isTileBlocked(row.tile), row.blocked) << row.tile.x << "," << row.tile.y;
    // A margin of 1 leaves columns 1 to 8 and rows 1 to 4 of the grid, so (0, 1) and (8, 5) fall
    // outside.
    EXPECT_TRUE(isTileWithinMargin({1, 1}, 1));
    EXPECT_FALSE(isTileWithinMargin({0, 1}, 1));
    EXPECT_FALSE(isTileWithinMargin({8, 5}, 1));
    EXPECT_TRUE(same(getLevelCenter(), {5.0f, 3.0f}));
}

TEST_F(TileGeometryMazeTest, FreeDistancesAndStraightSight) {
    const struct {
        Vector2 position;
        Direction d;
        // Measured to the far edge of the first wall tile, not the near one: that tile spans x = 7
        // to 8, so from 4.25 the result is 8 - 4.25 = 3.75. No valid direction gives -1, and a
        // start in a wall or outside the grid gives 0.
        float distance;
    } rows[] = {
        {{4.25f, 2.5f}, RIGHT, 3.75f}, // (7, 2) is the wall
        {{6.25f, 2.5f}, RIGHT, 1.75f}, // the wall right beside: start value + 1
        {{1.5f, 2.5f}, UP, 3.5f},
        {{4.5f, 1.25f}, DOWN, 1.25f},
        {{3.5f, 2.5f}, LEFT, 3.5f}, // a wormhole tile is free
        {{3.5f, 2.5f}, NONE, -1.0f},
        {{3.5f, 2.5f}, static_cast<Direction>(7), -1.0f},
        {{2.5f, 3.5f}, RIGHT, 0.0f},  // inside a wall
        {{-3.0f, 2.5f}, RIGHT, 0.0f}, // outside the grid
    };
    for (const auto& row : rows) {
        EXPECT_FLOAT_EQ(freeDistanceAlong(row.position, row.d), row.distance) << row.position.x << "," << row.position.y << " " << row.d;
    }
    EXPECT_TRUE(isInStraightSight({2.5f, 2.5f}, {6.5f, 2.5f}));
    EXPECT_FALSE(isInStraightSight({2.5f, 2.5f}, {8.5f, 2.5f})); // the wall at (7, 2)
    EXPECT_FALSE(isInStraightSight({2.5f, 2.5f}, {4.5f, 4.5f})); // neither row nor column
    EXPECT_FALSE(isInStraightSight({2.5f, 2.5f}, {2.5f, 2.5f})); // itself
}

TEST_F(TileGeometryMazeTest, AvailableDirectionsInOrderUpLeftDownRight) {
    const Vector2 up{0, 1}, left{-1, 0}, down{0, -1}, right{1, 0};
    const struct {
        Vector2i tile;
        Vector2 current;
        bool allowReverse;
        std::vector<Vector2> expected;
    } rows[] = {
        {{4, 2}, {0, 0}, false, {up, left, down, right}},
        {{4, 2}, {1, 0}, false, {up, down, right}},
        {{8, 2}, {0, -1}, false, {}}, // dead end entered from its only exit
        {{8, 2}, {0, -1}, true, {up}},
        {{1, 1}, {0, 0}, false, {up}},
    };
    // The order is compared as well as the content, because pickDirectionTowardTarget uses a
    // random number as an index into such a list.
    for (const auto& row : rows) {
        const std::vector<Vector2> got = getAvailableDirections(row.tile, row.current, row.allowReverse);
        ASSERT_EQ(got.size(), row.expected.size()) << row.tile.x << "," << row.tile.y;
        for (size_t i = 0; i < got.size(); ++i) EXPECT_TRUE(same(got[i], row.expected[i])) << row.tile.x << "," << row.tile.y << " #" << i;
    }
}

TEST_F(TileGeometryMazeTest, WormholeSearches) {
    EXPECT_TRUE(isWormholeNear({1, 2}));
    // (2, 3) touches the wormhole tile (1, 2) only at a corner, so diagonal neighbours count. (3,
    // 2) is two columns away and does not.
    EXPECT_TRUE(isWormholeNear({2, 3}));
    EXPECT_FALSE(isWormholeNear({3, 2}));
    EXPECT_FALSE(isWormholeNear({-5, 2}));
    // Here the side from which the wormhole is entered does not matter: LEFT finds it, although
    // findWormholeAhead looking left returns null.
    EXPECT_TRUE(isWormholeAhead({4.5f, 2.5f}, LEFT));
    EXPECT_FALSE(isWormholeAhead({4.5f, 2.5f}, RIGHT));
    EXPECT_FALSE(isWormholeAhead({4.5f, 2.5f}, NONE));
    // Entered to the right: found looking right from its own tile, not looking left from beyond it.
    EXPECT_NE(findWormholeAhead({1.5f, 2.5f}, {1, 0}, 0.5f), nullptr);
    EXPECT_EQ(findWormholeAhead({3.5f, 2.5f}, {-1, 0}, 5.0f), nullptr);
    EXPECT_EQ(findWormholeAhead({0.5f, 2.5f}, {1, 0}, 0.5f), nullptr); // its centre lies 1 away
    // The range is inclusive: the centre at x = 1.5 lies exactly 1.0 from 0.5.
    EXPECT_NE(findWormholeAhead({0.5f, 2.5f}, {1, 0}, 1.0f), nullptr);
    EXPECT_EQ(findWormholeAhead({0.5f, 2.5f}, {1, 0}, -3.0f), nullptr);
    // The largest range ends its scan too.
    EXPECT_NE(findWormholeAhead({0.5f, 2.5f}, {1, 0}, FLT_MAX), nullptr);
    EXPECT_EQ(findWormholeAhead({3.5f, 2.5f}, {-1, 0}, FLT_MAX), nullptr);
    EXPECT_EQ(findWormholeAhead({3.5f, 2.5f}, {0, 0}, FLT_MAX), nullptr);
}

TEST_F(TileGeometryMazeTest, DistancesTakeOneWormholeWhenShorter) {
    // From next to the wormhole to the far corner: 0.5 to the wormhole, then from (8.5, 4.5).
    EXPECT_FLOAT_EQ(distanceThroughWormholes({1.0f, 2.5f}, {8.5f, 3.5f}), 1.5f);
    // Reaching the entrance at (1.5, 2.5) alone would cost more than 5, so the direct 2.0 wins.
    EXPECT_FLOAT_EQ(distanceThroughWormholes({6.5f, 1.5f}, {6.5f, 3.5f}), 2.0f);
    EXPECT_FLOAT_EQ(minDistanceToTarget({}, {1, 1}, {1, 1}), FLT_MAX);
    // Each direction is judged from the tile it leads to: right gives (5, 2), 1 from the target,
    // and up gives (4, 3), about 2.24 from it. With no directions the result stays at FLT_MAX.
    EXPECT_FLOAT_EQ(minDistanceToTarget({{0, 1}, {1, 0}}, {4, 2}, {6, 2}), 1.0f);
}

TEST_F(TileGeometryMazeTest, PickTowardTargetDrawsAmongTheNearestAndNothingWhenAllAreErased) {
    std::vector<Vector2> all = getAvailableDirections({4, 2}, {0, 0}, false); // up, left, down, right
    // The picker erases from the list it is given, so each call gets its own copy and all stays
    // complete for later comparison.
    std::vector<Vector2> none = all;
    // Even the best choice, up, ends 1 tile from (4, 4), so a threshold of 0.5 erases all four and
    // the zero vector comes back.
    EXPECT_TRUE(same(pickDirectionTowardTarget(none, {4, 2}, {4, 4}, 0.5f), {0, 0}));
    EXPECT_TRUE(none.empty());
    std::vector<Vector2> empty;
    EXPECT_TRUE(same(pickDirectionTowardTarget(empty, {4, 2}, {4, 4}, FLT_MAX), {0, 0}));

    // The minimum as threshold: only up (distance 1) survives; the state still steps.
    std::vector<Vector2> nearest = all;
    const uint32_t before = *game.engine->getRandomState();
    EXPECT_TRUE(same(pickDirectionTowardTarget(nearest, {4, 2}, {4, 4}, minDistanceToTarget(all, {4, 2}, {4, 4})), {0, 1}));
    EXPECT_EQ(nearest.size(), 1u);
    EXPECT_NE(*game.engine->getRandomState(), before);
    // Everything survives the largest float: the pick is the index the next state gives.
    std::vector<Vector2> any = all;
    uint32_t state = *game.engine->getRandomState();
    // Replays the draw on a local copy. stepRandom changes its argument, so state then holds what
    // the engine must hold after exactly one step.
    const size_t index = GameEngine::stepRandom(state) % 4;
    EXPECT_TRUE(same(pickDirectionTowardTarget(any, {4, 2}, {4, 4}, FLT_MAX), all[index]));
    EXPECT_EQ(*game.engine->getRandomState(), state);
}

TEST(TileGeometryLevelTest, CentreOfATwentyEightByThirtyOneLevel) {
    GameTestWorld game;
    TestMaze maze(game, std::vector<std::string>(31, std::string(28, '.')));
    // The even width puts the centre on a tile border (28 / 2 = 14), the odd height in the middle
    // of a tile (31 / 2 = 15.5).
    EXPECT_TRUE(same(getLevelCenter(), {14.0f, 15.5f}));
    EXPECT_FALSE(isTileBlocked({27, 30}));
    EXPECT_TRUE(isTileBlocked({28, 30}));
}

} // namespace
