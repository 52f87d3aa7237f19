// The maze's wall cubes: where the builder puts small and large cubes, what it does to the wall
// tiles, how a cube starts, the retro skin's patterns and turns, and the builder's bad input.

#include "support/GameTestWorld.h"

#include "engine/core/hash/HashedName.h"
#include "game/presentation/CubeCodeGrid.h"
#include "game/presentation/CubeJellySystem.h"
#include "game/presentation/CubeSkin.h"
#include "game/presentation/DrawableCpt.h"
#include "game/presentation/PresentationComponents.h"
#include "game/world/Skinned3DObjectCpt.h"
#include "game/presentation/TilesetCpt.h"
#include "game/presentation/ViewLayerCpt.h"
#include "game/rules/powers/PowerServices.h"
#include "game/world/CubeSkinSetting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace Kesto;
using namespace KestoTest;

namespace {

// Lays out small mazes from text, runs the cube builder over them and reads back the cubes and
// tiles it leaves. WallWorld does the setup: it makes the cube layouts and wall prototypes, fills
// a level from the rows and loads it; its build() then chooses skin and seed and calls the
// builder, and cubes(), cubeAt() and tile() report the result. The chosen skin is shared state
// outside WallWorld, so its destructor puts the default back. The pattern and grid edge tests need
// no engine and work on a bare CubeCodeGrid made by gridOf().
const char* const kRetroPatterns[] = {"00000000", "01000000", "01000010", "01101000", "01001000",
                                      "01101011", "01001011", "01101010", "01001010", "01011010",
                                      "01011110", "11011011", "11011110", "11011111", "11111111"};

// The occurrences of needle in the text.
int countIn(const std::string& text, const std::string& needle) {
    int found = 0;
    // The search resumes one character after each hit, so overlapping hits count too: "aa" occurs
    // twice in "aaa".
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++found;
    return found;
}

struct Cube {
    float x, y;
    bool large;
    // Exact float comparison is sound here, because cubes stand on multiples of 0.5, which a float
    // holds exactly.
    bool operator==(const Cube& o) const { return x == o.x && y == o.y && large == o.large; }
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Cube.
// It makes a failed comparison of cube lists readable.
void PrintTo(const Cube& c, std::ostream* os) { *os << (c.large ? "large" : "small") << " (" << c.x << ", " << c.y << ")"; }

// A level laid out from text rows (top row first, y up): '#' a wall tile, 'W' a wall tile that is
// an editor-only decoration, 'e' an editor-only decoration that is no wall, anything else empty.
// Every template the skins name for cubes is a layout unless listed in missing.
class WallWorld {
public:
    // The width comes from the first row, so all rows need the same length. With no rows the level
    // is 0 x 0 and rows[0] is not touched.
    explicit WallWorld(const std::vector<std::string>& rows, const std::vector<std::string>& missing = {})
        : level(rows.empty() ? 0 : static_cast<int32_t>(rows[0].size()), static_cast<int32_t>(rows.size())) {
        game.world().activateAll();
        game.makeLayout("CameraModifier");
        game.makeLayout("bg");
        std::vector<std::string> templates = {"CubeJelly", "cubejelly_large", "cube_totem_small", "cube_totem_large",
                                              "cube_christmas_small", "cube_christmas_large"};
        for (const char* pattern : kRetroPatterns) templates.push_back(std::string("cuberetro") + pattern);
        for (const std::string& name : templates) {
            // A template listed in missing gets no layout at all, which is how the bad input tests
            // make the builder's lookup fail.
            if (std::find(missing.begin(), missing.end(), name) != missing.end()) continue;
            Entity* cube = game.makeLayout(name.c_str());
            cube->addComponent<TransformCpt>(nullptr, false);
            cube->addComponent<CubeJellyCpt>(nullptr, false);
            // Put on the layout so that a test can tell that the builder takes it off: a built
            // cube must not have it.
            cube->addComponent<JellyBounceCpt>(nullptr, false);
            cube->addComponent<Skinned3DObjectCpt>(nullptr, false);
        }
        const size_t layer = level.addLayer(LevelLayout::kLayerLD);
        Entity* wall = wallPrototype("wall", false);
        Entity* editorWall = wallPrototype("editorWall", true);
        Entity* editorMark = game.makePrototype("editorMark");
        editorMark->addTag(kTagTile, false);
        editorMark->addTag(kTagDecoration, false);
        editorMark->addTag(kTagEditorOnly, false);
        const int32_t height = level.getHeight();
        for (int32_t r = 0; r < height; ++r) {
            const std::string& line = rows[static_cast<size_t>(r)];
            for (int32_t column = 0; column < static_cast<int32_t>(line.size()); ++column) {
                const char c = line[static_cast<size_t>(column)];
                Entity* prototype = c == '#' ? wall : c == 'W' ? editorWall
                                                  : c == 'e'   ? editorMark
                                                               : nullptr;
                if (prototype) level.set(layer, column, height - 1 - r, prototype);
            }
        }
        // The level is filled completely before the engine loads it, since the tiles that the
        // builder works on come from that load.
        game.engine->setLevel(&level);
        game.engine->loadLevel(0, nullptr, 1.0f);
    }
    // Unload first, while level still exists: as a later member than game it is destroyed earlier.
    // Resetting the skin keeps one test's choice from reaching the next.
    ~WallWorld() {
        game.engine->unloadLevel();
        currentCubeSkinSetting() = CubeSkinSetting();
    }

    CubeJellySystem& system() { return *game.world().find<CubeJellySystem>(); }
    // Returns the number of cubes built. The seed is set right before the build, so random draws
    // made during the level load cannot shift the ones that choose between large and small cubes.
    int32_t build(int32_t kind, uint32_t seed, int32_t variant = CubeSkinSetting::kNoColorVariant) {
        currentCubeSkinSetting() = CubeSkinSetting{kind, variant};
        *game.engine->getRandomState() = seed;
        return system().buildWalls(true);
    }
    std::vector<Cube> cubes() {
        std::vector<Cube> out;
        // Only the jelly skin's large template counts as large. With another skin a large cube
        // would be reported as small, so compare whole lists only for builds that use jelly.
        static const uint32_t largeJelly = HashedName("cubejelly_large").value;
        for (Entity* e : system().getCubes()) {
            const TransformCpt* t = e->getComponent<TransformCpt>();
            out.push_back({t->position.x, t->position.y, e->getGDHash() == largeJelly});
        }
        // Sorting by x, then y makes the result independent of the order of building. Expected
        // lists must be written in the same order.
        std::sort(out.begin(), out.end(), [](const Cube& a, const Cube& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
        return out;
    }
    // Matches the position exactly and returns null if no cube stands there, so callers check the
    // result before using it.
    Entity* cubeAt(float x, float y) {
        for (Entity* e : system().getCubes()) {
            const TransformCpt* t = e->getComponent<TransformCpt>();
            if (t->position.x == x && t->position.y == y) return e;
        }
        return nullptr;
    }
    // Takes cell coordinates with row 0 at the bottom, unlike the text rows. The result is null
    // for a cell whose tile was destroyed.
    Entity* tile(int32_t column, int32_t row) { return game.engine->getTiledWorld()->getTile(column, row); }

    GameTestWorld game;
    TestLevel level;

private:
    // The three view components are there for the builder to remove; without them the test for
    // stripped wall tiles would pass without proving anything. The editor-only form adds two tags
    // and is otherwise the same wall.
    Entity* wallPrototype(const char* name, bool editorOnly) {
        Entity* wall = game.makePrototype(name);
        wall->addTag(kTagTile, false);
        wall->addTag(kTagBlock2D, false);
        if (editorOnly) {
            wall->addTag(kTagDecoration, false);
            wall->addTag(kTagEditorOnly, false);
        }
        wall->addComponent<DrawableCpt>(nullptr, false);
        wall->addComponent<ViewLayerCpt>(nullptr, false);
        wall->addComponent<TilesetCpt>(nullptr, false);
        return wall;
    }
};

// ---- Where the cubes go -----------------------------------------------------------------------------

struct BuildRow {
    const char* name;
    std::vector<std::string> rows;
    // Picks the outcome where a 3 x 3 block allows a large cube, so the same maze can appear twice
    // with different cubes.
    uint32_t seed;
    // World positions, not vertex indices. The vertex (1, 1) is the corner shared by cells 1 and 2
    // on both axes, and its cube stands at (2, 2). A large cube on cells 1 to 3 is centred at (1 +
    // 4) / 2 = 2.5.
    std::vector<Cube> cubes;
};

class WallCubePlacement : public testing::TestWithParam<BuildRow> {};

TEST_P(WallCubePlacement, CubesStandOnTheVerticesBetweenWalls) {
    const BuildRow& row = GetParam();
    WallWorld w(row.rows);
    // The returned count is checked apart from the list, so a cube that is counted but not kept,
    // or kept but not counted, is caught.
    EXPECT_EQ(w.build(0, row.seed), static_cast<int32_t>(row.cubes.size()));
    EXPECT_EQ(w.cubes(), row.cubes);
}

// Seed 1 draws 48271 / 2^31 < 0.1 (a large cube); seed 12345 draws about 0.277 (small ones).
INSTANTIATE_TEST_SUITE_P(
    Mazes, WallCubePlacement,
    testing::Values(BuildRow{"TwoByTwoBlock", {"....", ".##.", ".##.", "...."}, 1, {{2.0f, 2.0f, false}}},
                    BuildRow{"OneWideLine", {".....", "#####", "....."}, 1, {}},
                    BuildRow{"OneWideColumn", {".#.", ".#.", ".#."}, 1, {}},
                    BuildRow{"ThreeByThreeLarge", {".....", ".###.", ".###.", ".###.", "....."}, 1, {{2.5f, 2.5f, true}}},
                    BuildRow{"ThreeByThreeSmall",
                             {".....", ".###.", ".###.", ".###.", "....."},
                             12345,
                             {{2.0f, 2.0f, false}, {2.0f, 3.0f, false}, {3.0f, 2.0f, false}, {3.0f, 3.0f, false}}},
                    BuildRow{"WallsAlongTheLastRowAndColumn", {"###", "###"}, 12345, {{1.0f, 1.0f, false}, {2.0f, 1.0f, false}}},
                    BuildRow{"NoWalls", {"....", "...."}, 1, {}},
                    BuildRow{"OneCell", {"#"}, 1, {}},
                    BuildRow{"NoCells", {}, 1, {}}),
    [](const testing::TestParamInfo<BuildRow>& info) { return std::string(info.param.name); });

TEST(WallCubes, NoSmallCubeAroundALargeCubesCentre) {
    // A 4 x 3 block: the large cube on the first 3 x 3 takes its four inner vertices; the last
    // column's vertices (3, 1) and (3, 2) keep their small cubes.
    WallWorld w({"......", ".####.", ".####.", ".####.", "......"});
    w.build(0, 1);
    // In world positions the vertices (3, 1) and (3, 2) are (4, 2) and (4, 3), one more on each
    // axis.
    EXPECT_EQ(w.cubes(), (std::vector<Cube>{{2.5f, 2.5f, true}, {4.0f, 2.0f, false}, {4.0f, 3.0f, false}}));
    for (const Cube& c : w.cubes()) {
        if (c.large) continue;
        // These four positions are the inner vertices of the first 3 x 3 block, each half a unit
        // from the large cube's centre on both axes.
        for (float x : {2.0f, 3.0f})
            for (float y : {2.0f, 3.0f}) EXPECT_FALSE(c.x == x && c.y == y) << "small cube at (" << x << ", " << y << ")";
    }
    EXPECT_NE(w.cubeAt(2.5f, 2.5f), nullptr);
}

// ---- What the builder does to tiles and cubes -------------------------------------------------------

TEST(WallCubes, WallTilesLoseTheir2DViewsAndEditorDecorationsGo) {
    // Counted from the bottom, the second line is row 2 and the third is row 1. So 'e' is the tile
    // (3, 2), 'W' is (2, 1), and the plain wall checked first is (1, 2).
    WallWorld w({"....", ".##e", ".#W.", "...."});
    w.build(0, 1);
    Entity* wall = w.tile(1, 2);
    ASSERT_NE(wall, nullptr);
    EXPECT_EQ(wall->getComponent<DrawableCpt>(), nullptr);
    EXPECT_EQ(wall->getComponent<ViewLayerCpt>(), nullptr);
    EXPECT_EQ(wall->getComponent<TilesetCpt>(), nullptr);
    EXPECT_EQ(w.tile(3, 2), nullptr) << "an editor-only decoration is destroyed with its cell";
    EXPECT_EQ(w.tile(2, 1), nullptr) << "an editor-only wall is destroyed too";
    // The destroyed wall still counted as a wall: the block has its cube.
    EXPECT_NE(w.cubeAt(2.0f, 2.0f), nullptr);
}

TEST(WallCubes, ACubeStartsLowInTheStartColourWithItsRestHeightAndVariantColour) {
    WallWorld w({"....", ".##.", ".##.", "...."});
    // The christmas skin colours its variants apart from the start colour.
    w.build(3, 1, 2);
    Entity* cube = w.cubeAt(2.0f, 2.0f);
    ASSERT_NE(cube, nullptr);
    const CubeJellyCpt* jelly = cube->getComponent<CubeJellyCpt>();
    ASSERT_NE(jelly, nullptr);
    // The cube begins at the lowest height its rest height may have; the rest height itself is
    // random, so only its range of 0.2 to 3.2 is checked.
    EXPECT_FLOAT_EQ(jelly->height, 0.2f);
    EXPECT_GE(jelly->restHeight, 0.2f);
    EXPECT_LE(jelly->restHeight, 3.2f);
    float start[4];
    // Asks the skin for the start colour instead of repeating its numbers, so this check holds if
    // the skin is recoloured. The red values further down are fixed and would need an update.
    getCubeSkin(3)->getCubeColor(1000, start);
    EXPECT_EQ(std::vector<float>(jelly->colour, jelly->colour + 4), std::vector<float>(start, start + 4));
    // Variant 2's main or (now and then) alternative colour.
    const float red = jelly->baseColour[0] * 255.0f;
    // Which of the two colours comes up depends on a random draw, so both are accepted. The
    // tolerance absorbs the rounding of scaling a 0 to 1 float by 255.
    EXPECT_TRUE(std::abs(red - 253.0f) < 0.01f || std::abs(red - 191.0f) < 0.01f) << red;
    EXPECT_EQ(cube->getComponent<JellyBounceCpt>(), nullptr);
    EXPECT_TRUE(cube->hasTag(kTagActive));
    // The previous position has to match the current one, or a new cube would seem to have moved
    // there from somewhere else.
    EXPECT_EQ(cube->getComponent<TransformCpt>()->previousPosition, (Vector2{2.0f, 2.0f}));
}

TEST(WallCubes, TheAirStrikeSeesTheBuiltCubes) {
    WallWorld w({"....", ".##.", ".##.", "...."});
    w.build(0, 1);
    PowerServices powers;
    PowerServices::install(&powers);
    const std::vector<Entity*>& cubes = PowerServices::get().getMazeCubes();
    // Uninstall before the assertions: a failing ASSERT returns at once and would leave the
    // installed pointer aimed at a dead local. The list can still be read, since powers and w live
    // until the end of the test.
    PowerServices::install(nullptr);
    ASSERT_EQ(cubes.size(), 1u);
    EXPECT_EQ(cubes[0], w.cubeAt(2.0f, 2.0f));
}

TEST(WallCubes, TheRetroSkinBuildsPatternedCubesTurnedByTheirNeighbours) {
    // A 2-high band of walls 4 long: vertices (1, 1), (2, 1), (3, 1) in a row.
    WallWorld w({"......", ".####.", ".####.", "......"});
    // Skin kind 2 is the retro one. The cubes for the three vertices stand at (2, 2), (3, 2) and
    // (4, 2).
    w.build(2, 1);
    Entity* left = w.cubeAt(2.0f, 2.0f);
    Entity* middle = w.cubeAt(3.0f, 2.0f);
    ASSERT_NE(left, nullptr);
    ASSERT_NE(middle, nullptr);
    // The left end has one neighbour to its right (m = 2): one side, turned 270 degrees.
    EXPECT_EQ(left->getGDHash(), getRetroCubeName("01000000"));
    EXPECT_FLOAT_EQ(left->getComponent<Skinned3DObjectCpt>()->angles[2], 270.0f);
    // The middle has both sides (m = 10): the straight piece, turned 90 degrees.
    EXPECT_EQ(middle->getGDHash(), getRetroCubeName("01000010"));
    EXPECT_FLOAT_EQ(middle->getComponent<Skinned3DObjectCpt>()->angles[2], 90.0f);
}

// ---- Retro patterns ---------------------------------------------------------------------------------

struct RetroRow {
    const char* name;
    // Cells, top row first; the vertex studied is (column, row) below.
    std::vector<std::string> rows;
    // Column and row count from the bottom left and name the lower left of the four cells around
    // the vertex.
    int32_t column, row;
    // One bit for each neighbouring cube vertex: 1 above, 2 right, 4 below, 8 left. Above and
    // right together give 3, all four give 15.
    uint32_t mask;
    const char* pattern;
    // In degrees, as a multiple of 90.
    int32_t rotation;
};

// Uses the same upward flip as WallWorld, so a maze drawn in text means the same cells in both.
// Only '#' is a wall here, and an empty list gives a 0 x 0 grid without reading rows[0].
CubeCodeGrid gridOf(const std::vector<std::string>& rows) {
    const int32_t height = static_cast<int32_t>(rows.size());
    CubeCodeGrid grid(height ? static_cast<int32_t>(rows[0].size()) : 0, height);
    for (int32_t r = 0; r < height; ++r)
        for (int32_t c = 0; c < grid.getWidth(); ++c)
            if (rows[static_cast<size_t>(r)][static_cast<size_t>(c)] == '#') grid.set(c, height - 1 - r, CubeCodeGrid::kWall);
    return grid;
}

class RetroPatterns : public testing::TestWithParam<RetroRow> {};

TEST_P(RetroPatterns, PatternAndTurnFollowTheNeighbours) {
    const RetroRow& row = GetParam();
    const CubeCodeGrid grid = gridOf(row.rows);
    // The mask and pattern describe a vertex that has a cube, so a row that studies some other
    // vertex stops here.
    ASSERT_TRUE(grid.isCubeVertex(row.column, row.row));
    const uint32_t mask = retroNeighbourMask(grid, row.column, row.row);
    EXPECT_EQ(mask, row.mask);
    // Starts at a value that no row expects, so a pattern lookup that leaves the turn unwritten
    // fails the check below.
    int32_t rotation = -1;
    EXPECT_STREQ(retroCubePattern(grid, mask, row.column, row.row, rotation), row.pattern);
    EXPECT_EQ(rotation, row.rotation);
}

// The vertex studied is (1, 1) everywhere: between the cells (1..2, 1..2).
INSTANTIATE_TEST_SUITE_P(
    Vertices, RetroPatterns,
    testing::Values(RetroRow{"Isolated", {"....", ".##.", ".##.", "...."}, 1, 1, 0, "00000000", 0},
                    // Above (1, 2) and right (2, 1) are cube vertices, and so is above right (2, 2).
                    RetroRow{"UpRightWithDiagonal", {".....", ".###.", ".###.", ".###.", "....."}, 1, 1, 3, "01101000", 0},
                    RetroRow{"UpRightWithoutDiagonal",
                             {"......", ".##...", ".####.", ".####.", "......"},
                             1,
                             1,
                             3,
                             "01001000",
                             0},
                    // m = 11 (up, right, left) with the diagonals up-right and up-left.
                    RetroRow{"ThreeSidesBothDiagonals",
                             {"......", "#####.", "#####.", "#####.", "......"},
                             1,
                             1,
                             11,
                             "01101011",
                             90},
                    // Four sides; of the diagonals only up-left (128) and down-right (32): d = 160.
                    RetroRow{"FourSidesCrossedDiagonals",
                             {".....", "###..", "####.", "#####", ".####", "..###"},
                             1,
                             2,
                             15,
                             "11011011",
                             0}),
    [](const testing::TestParamInfo<RetroRow>& info) { return std::string(info.param.name); });

// Values below 16 are side masks: a single neighbour on the left, below or on the right turns the
// cube by 90, 180 or 270 degrees. Values from 16 up are made of diagonal bits. Both 3 and 160 stay
// unturned.
TEST(RetroCubeRotation, ListedMasksTurn) {
    EXPECT_EQ(retroCubeRotation(8), 90);
    EXPECT_EQ(retroCubeRotation(112), 90);
    EXPECT_EQ(retroCubeRotation(4), 180);
    EXPECT_EQ(retroCubeRotation(192), 180);
    EXPECT_EQ(retroCubeRotation(2), 270);
    EXPECT_EQ(retroCubeRotation(208), 270);
    EXPECT_EQ(retroCubeRotation(3), 0);
    EXPECT_EQ(retroCubeRotation(160), 0);
}

TEST(RetroCubeName, PrefixesThePattern) {
    EXPECT_EQ(getRetroCubeName("01000000"), djb2Hash("cuberetro01000000"));
    // Reading the text back from the hash shows that the complete name is known to the lookup, not
    // merely hashed.
    EXPECT_STREQ(lookupHashedName(getRetroCubeName("11111111")), "cuberetro11111111");
}

// ---- Bad input --------------------------------------------------------------------------------------

TEST(WallCubesBadInput, AMissingTemplateLeavesItsCubesOutWithOneLogLine) {
    // Two separate 2 x 2 blocks of the small cube, and a 3 x 3 block whose large cube (seed 1) is
    // missing too: one line for each template however many cubes it misses.
    WallWorld w({"...........", ".##.##.###.", ".##.##.###.", ".......###.", "..........."},
                {"CubeJelly", "cubejelly_large"});
    // Capturing starts after the world is set up, so only the build's own output is counted.
    // Fetching the text ends the capture, which has to happen before another one can start.
    testing::internal::CaptureStdout();
    const int32_t built = w.build(0, 1);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(built, 0);
    EXPECT_TRUE(w.cubes().empty());
    // Both 2 x 2 blocks miss this template, so a line for each missed cube would make the count at
    // least 2.
    EXPECT_EQ(countIn(log, "(CubeJelly) names no loaded layout"), 1);
    EXPECT_EQ(countIn(log, "(cubejelly_large) names no loaded layout"), 1);
}

TEST(WallCubesBadInput, TheBuildGoesOnPastAMissingRetroPattern) {
    // Three vertices in a row: the ends use "01000000", missing; the middle "01000010" is built.
    WallWorld w({"......", ".####.", ".####.", "......"}, {"cuberetro01000000"});
    testing::internal::CaptureStdout();
    const int32_t built = w.build(2, 1);
    const std::string log = testing::internal::GetCapturedStdout();
    // The ends have masks 2 and 8, which differ only in their turn, so both need the one missing
    // name. That leaves one cube built and one line logged.
    EXPECT_EQ(built, 1);
    EXPECT_NE(w.cubeAt(3.0f, 2.0f), nullptr);
    EXPECT_EQ(countIn(log, "(cuberetro01000000) names no loaded layout"), 1);
}

TEST(WallCubesBadInput, AKindThatIsNoSkinBuildsWithJelly) {
    WallWorld w({"....", ".##.", ".##.", "...."});
    testing::internal::CaptureStdout();
    // Kind 7 must neither stop the build nor leave the block empty: the cube comes from the jelly
    // template, and the log names the rejected kind.
    const int32_t built = w.build(7, 1);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(built, 1);
    Entity* cube = w.cubeAt(2.0f, 2.0f);
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->getGDHash(), djb2Hash("CubeJelly"));
    EXPECT_EQ(countIn(log, "cube skin kind 7 is not a skin"), 1);
}

// No level is loaded here, so the builder has no tiles to read. The systems are still activated,
// as in WallWorld, and the call must return 0 instead of failing.
TEST(WallCubesBadInput, NoTiledWorldBuildsNothing) {
    GameTestWorld game;
    game.world().activateAll();
    EXPECT_EQ(game.world().find<CubeJellySystem>()->buildWalls(true), 0);
}

TEST(CubeCodeGridEdges, VerticesOnTheLastRowOrColumnAreNoCubes) {
    // The grid is 3 wide and 2 high. A vertex needs its own cell and those to the right, above and
    // diagonally above right: (1, 0) has all four, (2, 0) would need column 3 and (0, 1) row 2.
    const CubeCodeGrid grid = gridOf({"###", "###"});
    EXPECT_TRUE(grid.isCubeVertex(1, 0));
    EXPECT_FALSE(grid.isCubeVertex(2, 0));
    EXPECT_FALSE(grid.isCubeVertex(0, 1));
    EXPECT_FALSE(grid.isCubeVertex(-1, 0));
    // Reading outside the grid gives -1, here at column 3 of a grid whose last column is 2.
    EXPECT_EQ(grid.get(3, 0), -1);
    // With no cells at all, even (0, 0) lies outside, and both queries must answer false.
    const CubeCodeGrid empty(0, 0);
    EXPECT_FALSE(empty.isCubeVertex(0, 0));
    EXPECT_FALSE(empty.isWallBlock3x3(0, 0));
}

} // namespace
