// The four maze skins: their slots, the wall heights by the floor above, the retro ground pieces
// and turns, the christmas colours, the template remapping, the colour presets, the next match's
// setting and the match start's skin.

#include "support/GameTestWorld.h"

#include "engine/core/hash/HashedName.h"
#include "game/playerdata/NetworkableBattleGameSetupInfo.h"
#include "game/playerdata/UserData.h"
#include "game/presentation/CubeRetroSkin.h"
#include "game/presentation/CubeSkin.h"
#include "game/presentation/CubeSkinPresets.h"
#include "game/presentation/Display.h"
#include "game/presentation/Display3DSystem.h"
#include "game/presentation/EntityViewServices.h"
#include "game/presentation/SceneSkinPresets.h"
#include "game/rules/GameModeServices.h"
#include "game/rules/LearnMode.h"
#include "game/rules/learn/LearnRules.h"
#include "game/world/CubeSkinSetting.h"
#include "game/world/MatchServices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using Kesto::djb2Hash;

namespace {

// An 8-bit colour step is 1/255, about 0.0039, so this tolerance absorbs float rounding but still
// fails a colour that is off by a single step.
constexpr float kTolerance = 1e-5f;

// ---- Slots ----------------------------------------------------------------------------------------

struct SlotRow {
    // Becomes the suffix of the generated test's name, so it has to be unique among the rows and
    // made of letters, digits or underscores, as gtest requires.
    const char* name;
    int32_t kind;
    const char* small;
    const char* large;
    const char* ground;
    // The answer for a cell that is not full, at (5, 5), with the teleporter at (1, 1) and
    // direction (1, 0).
    const char* underTeleport;
    const char* teleporter;
};

class SkinSlots : public testing::TestWithParam<SlotRow> {};

TEST_P(SkinSlots, NamesHeightsAndProbability) {
    const SlotRow& row = GetParam();
    // A kind without a skin gives null, so the assertion after this has to stop the test before
    // the pointer is used.
    CubeSkin* skin = getCubeSkin(row.kind);
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(skin->getSmallCubeName(), djb2Hash(row.small));
    EXPECT_EQ(skin->getLargeCubeName(), djb2Hash(row.large));
    // A plain cell (not full): the retro skin's full piece, the others their one ground.
    EXPECT_EQ(skin->getGroundName(false, 0), djb2Hash(row.ground));
    // Passed by reference and possibly cleared by the skin. It starts true so that a skin clearing
    // it for this cell would show up in the check after the call.
    bool keep = true;
    // A cell away from the teleporter's line (rule 3 of the retro skin, not full).
    EXPECT_EQ(skin->getUnderTeleportGroundName(false, 0, keep, 5, 5, 1, 1, 1, 0), djb2Hash(row.underTeleport));
    EXPECT_TRUE(keep);
    EXPECT_EQ(skin->getTeleporterGroundName(), djb2Hash(row.teleporter));
    EXPECT_FLOAT_EQ(skin->getInitialHeight(), 0.2f);
    EXPECT_FLOAT_EQ(skin->getLargeCubeProbability(), 0.1f);
    float white[4];
    skin->getCubeColor(1000, white);
    // Key 1000 gives plain white for kinds 0 to 2. The christmas skin has its own colour for that
    // key, which ChristmasColours checks.
    if (row.kind != 3) {
        EXPECT_EQ(std::vector<float>(white, white + 4), (std::vector<float>{1, 1, 1, 1}));
    }
    // Holds for the retro skin too: its turns depend on the mask and are tested with full set to
    // true.
    EXPECT_EQ(skin->getGroundRotation(false, 0), 0);
}

// The retro row gives the same name for small and large cubes, and its teleporter ground is the
// piece that the other three kinds use under a teleporter.
INSTANTIATE_TEST_SUITE_P(
    Kinds, SkinSlots,
    testing::Values(
        SlotRow{"jelly", 0, "CubeJelly", "cubejelly_large", "InGameBG", "InGameUnderTeleportBG", "teleporterjellyground"},
        SlotRow{"totem", 1, "cube_totem_small", "cube_totem_large", "InGameBG-Totem", "InGameUnderTeleportBG",
                "teleportertotemground"},
        SlotRow{"retro", 2, "cube_retro", "cube_retro", "InGameBG-Retro-full", "InGameBG-Retro-tp-center",
                "InGameUnderTeleportBG"},
        SlotRow{"christmas", 3, "cube_christmas_small", "cube_christmas_large", "InGameBG", "InGameUnderTeleportBG",
                "teleporterjellyground"}),
    [](const testing::TestParamInfo<SlotRow>& info) { return std::string(info.param.name); });

TEST(CubeSkinKinds, OnlyKindsZeroToThreeHaveASkin) {
    for (int32_t kind : {-1, 4, 1000}) EXPECT_EQ(getCubeSkin(kind), nullptr) << kind;
    EXPECT_TRUE(isRetroSkin(CubeSkinSetting{2, 0}));
    // The first value is the kind and the second the colour variant, so variant 2 of the jelly
    // skin must not pass for retro.
    EXPECT_FALSE(isRetroSkin(CubeSkinSetting{0, 2}));
}

// ---- Remapping ------------------------------------------------------------------------------------

TEST(CubeSkinRemap, TheBackgroundBecomesTheSkinsOwnAndOtherTemplatesStay) {
    // Runs before the first lookup, so that the results below do not depend on what an earlier
    // test has set up.
    CubeSkin::initRemapTables();
    const char* backgrounds[] = {"bg_jelly", "bg_totem", "bg_retro", "bg_christmas"};
    for (int32_t kind = 0; kind < 4; ++kind) {
        EXPECT_EQ(CubeSkin::remapName(CubeSkinSetting{kind, 0}, djb2Hash("bg")), djb2Hash(backgrounds[kind])) << kind;
        EXPECT_EQ(CubeSkin::remapName(CubeSkinSetting{kind, 0}, djb2Hash("Wall")), djb2Hash("Wall")) << kind;
        EXPECT_EQ(getSkinBackgroundName(kind), djb2Hash(backgrounds[kind])) << kind;
    }
    // Not a kind: nothing is remapped; the background name falls back on the jelly one.
    EXPECT_EQ(CubeSkin::remapName(CubeSkinSetting{9, 0}, djb2Hash("bg")), djb2Hash("bg"));
    // The two lookups treat a bad kind differently: remapName hands back the name it was given,
    // while this one has to name some background and gives the jelly one on both sides of the
    // range.
    EXPECT_EQ(getSkinBackgroundName(7), djb2Hash("bg_jelly"));
    EXPECT_EQ(getSkinBackgroundName(-1), djb2Hash("bg_jelly"));
}

class CubeSkinWorldTest : public testing::Test {
protected:
    // The current setting is global and outlives the test, so it is put back here, where a failed
    // ASSERT in the test body cannot skip it. This runs while the game member still exists.
    ~CubeSkinWorldTest() override { currentCubeSkinSetting() = CubeSkinSetting(); }
    Kesto::EntityMgr& entities() { return game.world().getEntityMgr(); }
    KestoTest::GameTestWorld game;
};

TEST_F(CubeSkinWorldTest, CreatingTheBackgroundUnderTotemMakesTheTotemOne) {
    // Of the two names asked for below, Wall is created under its own name but bg as bg_totem, so
    // the bg request exercises the remap and the Wall request the pass-through.
    entities().createLD("bg_totem");
    entities().createLD("Wall");
    const CubeSkinSetting totem{1, 0};
    EXPECT_NE(createSkinEntity(totem, djb2Hash("bg"), entities(), false, false), nullptr);
    EXPECT_NE(createSkinEntity(totem, djb2Hash("Wall"), entities(), false, false), nullptr);
    // The presentation's remapping follows the current setting.
    currentCubeSkinSetting() = CubeSkinSetting{2, 4};
    // remapSkinName takes no setting. The answer bg_retro shows that it reads the global one, kind
    // 2, and not the totem setting passed explicitly above.
    EntityViewServices views;
    EXPECT_EQ(views.remapSkinName(djb2Hash("bg")), djb2Hash("bg_retro"));
    EXPECT_EQ(views.remapSkinName(djb2Hash("Wall")), djb2Hash("Wall"));
}

// A remapped template that no layout holds: no entity, one line naming it, and nothing else breaks.
TEST_F(CubeSkinWorldTest, AMissingSkinTemplateGivesNoEntityAndALogLine) {
    testing::internal::CaptureStdout();
    // EXPECT and not ASSERT: an early return here would leave the stdout capture running into the
    // next test.
    EXPECT_EQ(createSkinEntity(CubeSkinSetting{3, 0}, djb2Hash("bg"), entities(), false, false), nullptr);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("bg_christmas"), std::string::npos) << log;
}

TEST_F(CubeSkinWorldTest, ACopiedTemplateEntityTakesTheReplacementAndKeepsItsComponentValues) {
    entities().createLD("bg");
    entities().createLD("bg_retro");
    // Kept in a variable because createEntityFromLD takes the hash by address.
    const uint32_t bg = djb2Hash("bg");
    Kesto::Entity* source = entities().createEntityFromLD(&bg, false, false);
    ASSERT_NE(source, nullptr);
    // The template copy below receives an entity and no name, so the source carries the hash of
    // the template it stands for.
    source->setGDHash(bg);
    Kesto::Entity* jelly = createSkinEntityFromTemplate(CubeSkinSetting{9, 0}, *source, entities(), false, false);
    ASSERT_NE(jelly, nullptr);
    EXPECT_EQ(jelly->getGDHash(), bg); // not a kind: a plain copy
    // Same source, but kind 2 is a real skin with bg_retro created above, so the call has to
    // deliver a separate entity and not hand back the source.
    Kesto::Entity* retro = createSkinEntityFromTemplate(CubeSkinSetting{2, 0}, *source, entities(), false, false);
    ASSERT_NE(retro, nullptr);
    EXPECT_NE(retro, source);
}

// ---- Wall heights ---------------------------------------------------------------------------------

// A grid of walls (code 2) with floor cells (code 1) at the listed (column, row).
struct Grid {
    // The two sizes must multiply to the length of codes: 8 * 10 = 80.
    int32_t width = 8, height = 10;
    std::vector<int32_t> codes = std::vector<int32_t>(80, 2);
    // Cells are stored row by row, so (1, 3) is index 3 * 8 + 1 = 25. The position is not
    // range-checked. Returning the grid lets calls be chained.
    Grid& floor(int32_t column, int32_t row) {
        codes[size_t(row * width + column)] = 1;
        return *this;
    }
};

// One skin, one cube size and one floor layout, with the range that the drawn heights must keep
// to.
struct HeightRow {
    const char* name;
    int32_t kind;
    bool small;
    // Cells turned into floor as (column, row). The rest of the grid stays wall, so an empty list
    // means no floor at all.
    std::vector<std::pair<int32_t, int32_t>> floors;
    float low, high; // the heights drawn cover (low, high]
};

class WallHeights : public testing::TestWithParam<HeightRow> {};

TEST_P(WallHeights, StayUnderTheirCapAndReachIt) {
    const HeightRow& row = GetParam();
    Grid grid;
    for (const auto& [c, r] : row.floors) grid.floor(c, r);
    CubeSkin* skin = getCubeSkin(row.kind);
    // The grid size is stored on the skin and not passed with the call. getWallHeight receives a
    // bare pointer to the codes, so both sizes must match the grid before the first draw.
    skin->gridWidth = grid.width;
    skin->gridHeight = grid.height;
    // The heights are drawn at random. A fixed seed makes the 2000 draws repeatable with the same
    // C library.
    std::srand(83);
    // Both start outside the expected heights, 100 above the largest cap of 3.2 and 0 below the
    // lowest bound of 0.2, so the first draw replaces them.
    float lowest = 100.0f, highest = 0.0f;
    for (int i = 0; i < 2000; ++i) {
        // The cube stays at (1, 1) for the whole loop, so the spread of heights comes from the
        // random draw alone.
        const float h = skin->getWallHeight(grid.codes.data(), 0, 1, 1, row.small);
        lowest = std::min(lowest, h);
        highest = std::max(highest, h);
    }
    EXPECT_LE(highest, row.high + kTolerance);
    // Guards against a cap that is too low: with a cap of 1.45 some draw has to exceed 1.40. A
    // floor read one row too near would pass the upper bound but fail here.
    EXPECT_GT(highest, row.high - 0.05f);
    // The lower end is a bound and need not be reached. For retro and christmas both ends are 1.0,
    // so together the checks pin a constant height.
    EXPECT_GE(lowest, row.low - kTolerance);
    // The skin object is used by other tests as well, so the sizes go back to zero. The checks
    // above are EXPECTs, so a failed one does not skip this.
    skin->gridWidth = skin->gridHeight = 0;
}

// The cap rises with the distance to the floor. For a small cube, floor two rows above gives 1.45,
// three rows above 2.7, and none in reach 3.2. A large cube has the same steps one row further up.
// The rows with 3.2 put floor just outside the cells that count, such as column 3 or row 5 for the
// small cube, to fix the edges of the search.
INSTANTIATE_TEST_SUITE_P(
    Caps, WallHeights,
    testing::Values(
        // Small cube at vertex (1, 1): rows 3 and 4 are two and three rows above.
        HeightRow{"jellySmallFloorTwoAbove", 0, true, {{1, 3}}, 0.2f, 1.45f},
        HeightRow{"jellySmallFloorTwoAboveRight", 0, true, {{2, 3}}, 0.2f, 1.45f},
        HeightRow{"totemSmallFloorThreeAbove", 1, true, {{2, 4}}, 0.2f, 2.7f},
        HeightRow{"jellySmallNoFloorNear", 0, true, {{3, 3}, {1, 5}}, 0.2f, 3.2f},
        HeightRow{"jellySmallFloorBelowOnly", 0, true, {{1, 0}}, 0.2f, 3.2f},
        // Large cube at (1, 1): rows 4 and 5 over columns 1..3.
        HeightRow{"jellyLargeRowPlusThreeFirstColumn", 0, false, {{1, 4}}, 0.2f, 1.45f},
        HeightRow{"totemLargeRowPlusThreeThirdColumn", 1, false, {{3, 4}}, 0.2f, 1.45f},
        HeightRow{"jellyLargeRowPlusFour", 0, false, {{2, 5}}, 0.2f, 2.7f},
        HeightRow{"jellyLargeRowPlusTwoIsNotRead", 0, false, {{1, 3}, {4, 4}}, 0.2f, 3.2f},
        HeightRow{"retro", 2, true, {{1, 3}}, 1.0f, 1.0f}, HeightRow{"christmas", 3, false, {}, 1.0f, 1.0f}),
    [](const testing::TestParamInfo<HeightRow>& info) { return std::string(info.param.name); });

// ---- Retro ground ---------------------------------------------------------------------------------

struct GroundRow {
    const char* name;
    bool full;
    // The bits 1, 2, 4 and 8 stand for the orthogonal neighbours, and 16, 32, 64 and 128 for the
    // diagonal ones.
    uint32_t mask;
    const char* piece;
};

class RetroGround : public testing::TestWithParam<GroundRow> {};

TEST_P(RetroGround, PieceByOrthogonalNeighbours) {
    EXPECT_EQ(getCubeSkin(2)->getGroundName(GetParam().full, GetParam().mask), djb2Hash(GetParam().piece));
}

// Diagonal bits do not count as neighbours: 2 + 16 has one orthogonal bit and keeps the full
// piece. With four orthogonal bits the diagonals decide: the row with 16 and 128 gives the double
// corner, while none, one or three give the inner corner.
INSTANTIATE_TEST_SUITE_P(
    Names, RetroGround,
    testing::Values(GroundRow{"notFull", false, 15, "InGameBG-Retro-full"},
                    GroundRow{"none", true, 0, "InGameBG-Retro-full"},
                    GroundRow{"one", true, 2 + 16, "InGameBG-Retro-full"},
                    GroundRow{"two", true, 2 + 4, "InGameBG-Retro-cornerOut"},
                    GroundRow{"three", true, 1 + 2 + 8, "InGameBG-Retro-border"},
                    GroundRow{"fourNoDiagonal", true, 15, "InGameBG-Retro-cornerIn"},
                    GroundRow{"fourOneDiagonal", true, 15 + 16, "InGameBG-Retro-cornerIn"},
                    GroundRow{"fourTwoDiagonals", true, 15 + 16 + 128, "InGameBG-Retro-doubleCorner"},
                    GroundRow{"fourThreeDiagonals", true, 15 + 16 + 32 + 64, "InGameBG-Retro-cornerIn"}),
    [](const testing::TestParamInfo<GroundRow>& info) { return std::string(info.param.name); });

// With two orthogonal neighbours a diagonal bit changes nothing: 6 and 6 + 16 both turn by 90, 3
// and 3 + 64 both by 180. With four, the diagonals select the turn: 15 alone gives 0, but 15 + 32
// + 128 gives 90.
TEST(RetroGroundRotation, ByTheMaskTable) {
    const struct {
        uint32_t mask;
        int32_t degrees;
    } rows[] = {{6, 90}, {7, 90}, {15 + 32 + 128, 90}, {15 + 16 + 32 + 64, 90}, {3, 180}, {11, 180}, {15 + 16 + 32 + 128, 180}, {9, 270}, {13, 270}, {15 + 16 + 64 + 128, 270}, {15 + 16 + 128, 0}, {15, 0}, {0, 0}, {6 + 16, 90}, {3 + 64, 180}};
    for (const auto& row : rows) EXPECT_EQ(getCubeSkin(2)->getGroundRotation(true, row.mask), row.degrees) << row.mask;
}

TEST(RetroGroundUnderTeleport, TheThreeRules) {
    const CubeSkin& retro = *getCubeSkin(2);
    // A teleporter at (5, 5) facing right (dx 1).
    const struct {
        const char* name;
        bool full;
        uint32_t mask;
        int32_t cx, cy;
        const char* piece;
        // Whether the flag is still true after the call. In these rows rule 1 clears it and gives
        // the piece an ordinary cell would get, while rules 2 and 3 leave it set.
        bool keep;
    } rows[] = {
        {"rule 1: the cell before the mouth", true, 2 + 4, 4, 5, "InGameBG-Retro-cornerOut", false},
        {"rule 1 not full", false, 0, 4, 4, "InGameBG-Retro-full", false},
        {"rule 2: the cell behind", true, 2 + 4, 6, 6, "InGameUnderTeleportBG", true},
        {"rule 3 not full", false, 15, 5, 4, "InGameBG-Retro-tp-center", true},
        {"rule 3 corner R at (tx - dy, ty + dx)", true, 1 + 2, 5, 6, "InGameBG-Retro-tp-cornerR", true},
        {"rule 3 corner L", true, 1 + 2, 5, 4, "InGameBG-Retro-tp-cornerL", true},
        {"rule 3 straight R", true, 1 + 2 + 8, 5, 6, "InGameBG-Retro-tp-straightR", true},
        {"rule 3 straight L", true, 1 + 2 + 8, 5, 4, "InGameBG-Retro-tp-straightL", true},
        {"rule 3 other count", true, 15, 5, 6, "InGameBG-Retro-tp-center", true},
    };
    // The rules split by the cell's offset from the teleporter along its direction. Here that is
    // cx - 5: column 4 gives -1 and rule 1, column 6 gives 1 and rule 2, and column 5 gives 0 and
    // rule 3. Within rule 3, mask 3 has two neighbours and gives a corner, mask 11 has three and
    // gives a straight piece.
    for (const auto& row : rows) {
        // Set anew for each row, because a rule 1 row clears it and would otherwise spoil the rows
        // after it.
        bool keep = true;
        EXPECT_EQ(retro.getUnderTeleportGroundName(row.full, row.mask, keep, row.cx, row.cy, 5, 5, 1, 0), djb2Hash(row.piece))
            << row.name;
        EXPECT_EQ(keep, row.keep) << row.name;
    }
    // Facing up (dy 1): the R piece is at (tx - 1, ty).
    bool keep = true;
    // With (dx, dy) = (0, 1) the R position (tx - dy, ty + dx) is (5 - 1, 5 + 0) = (4, 5), and L
    // lies on the other side at (6, 5). Mask 3 has two neighbours, hence the corner pieces.
    EXPECT_EQ(retro.getUnderTeleportGroundName(true, 3, keep, 4, 5, 5, 5, 0, 1), djb2Hash("InGameBG-Retro-tp-cornerR"));
    EXPECT_EQ(retro.getUnderTeleportGroundName(true, 3, keep, 6, 5, 5, 5, 0, 1), djb2Hash("InGameBG-Retro-tp-cornerL"));
    // One step against the direction, (5, 4), is rule 1: the ordinary piece for two neighbours,
    // with the flag cleared.
    EXPECT_EQ(retro.getUnderTeleportGroundName(true, 3, keep, 5, 4, 5, 5, 0, 1), djb2Hash("InGameBG-Retro-cornerOut"));
    EXPECT_FALSE(keep);
}

// The ground builder's default choice goes through the current skin.
TEST(GroundChoice, TheDefaultMatchServicesAskTheCurrentSkin) {
    // Used directly and not installed, so the calls below reach the base class's own answers.
    MatchServices defaults;
    currentCubeSkinSetting() = CubeSkinSetting{2, 0};
    bool near = false;
    // The flag is false, so the ordinary piece is chosen and the teleporter's position and
    // direction can be zeros. Mask 11 has three orthogonal neighbours, which gives the border.
    EXPECT_EQ(defaults.chooseGroundActor(true, 1 + 2 + 8, near, 3, 3, 0, 0, 0, 0), djb2Hash("InGameBG-Retro-border"));
    near = true;
    // Rule 1 reached through the services: cell (4, 5) lies one step before a teleporter at (5, 5)
    // facing right, so the caller's flag must come back false.
    EXPECT_EQ(defaults.chooseGroundActor(true, 2 + 4, near, 4, 5, 5, 5, 1, 0), djb2Hash("InGameBG-Retro-cornerOut"));
    EXPECT_FALSE(near);
    EXPECT_EQ(defaults.groundRotation(true, 6), 90);
    EXPECT_EQ(defaults.teleporterGroundActor(), djb2Hash("InGameUnderTeleportBG"));
    currentCubeSkinSetting() = CubeSkinSetting{1, 0};
    EXPECT_EQ(defaults.teleporterGroundActor(), djb2Hash("teleportertotemground"));
    near = true;
    // The same cell that retro treats as ordinary ground. The totem skin keeps the teleporter
    // piece and leaves the flag set.
    EXPECT_EQ(defaults.chooseGroundActor(true, 6, near, 4, 5, 5, 5, 1, 0), djb2Hash("InGameUnderTeleportBG"));
    EXPECT_TRUE(near);
    // Teleporter values of zero give the same piece, so for totem the flag decides and not the
    // geometry.
    EXPECT_EQ(defaults.chooseGroundActor(true, 6, near, 4, 5, 0, 0, 0, 0), djb2Hash("InGameUnderTeleportBG"));
    near = false;
    EXPECT_EQ(defaults.chooseGroundActor(true, 6, near, 4, 5, 0, 0, 0, 0), djb2Hash("InGameBG-Totem"));
    // A setting whose kind is not a skin builds the jelly ground rather than nothing.
    currentCubeSkinSetting() = CubeSkinSetting{6, 0};
    near = false;
    EXPECT_EQ(defaults.chooseGroundActor(false, 0, near, 0, 0, 0, 0, 0, 0), djb2Hash("InGameBG"));
    // Mask 6 turns by 90 under retro. The jelly fallback does not turn its ground.
    EXPECT_EQ(defaults.groundRotation(true, 6), 0);
    // This test has no fixture to restore the global setting, so it does so itself.
    currentCubeSkinSetting() = CubeSkinSetting();
}

// ---- Christmas colours ----------------------------------------------------------------------------

TEST(ChristmasColours, KeyThousandIsTheFixedGreen) {
    float c[4];
    getCubeSkin(3)->getCubeColor(1000, c);
    EXPECT_NEAR(c[0], 64.0f / 255.0f, kTolerance);
    EXPECT_NEAR(c[1], 141.0f / 255.0f, kTolerance);
    EXPECT_NEAR(c[2], 8.0f / 255.0f, kTolerance);
    EXPECT_EQ(c[3], 1.0f);
    // A negative key gives the same green as 1000, so keys outside the palette do not index it.
    getCubeSkin(3)->getCubeColor(-1, c);
    EXPECT_NEAR(c[1], 141.0f / 255.0f, kTolerance);
}

TEST(ChristmasColours, EachKeysAlternativeComesAboutOnceInEight) {
    // Indexed by key: the usual colour here and the rarer alternative in the next table. The two
    // differ for each key, so a draw cannot count as both.
    const int main[6][3] = {{10, 114, 255}, {245, 144, 0}, {253, 94, 8}, {239, 74, 173}, {37, 73, 254}, {64, 170, 0}};
    const int other[6][3] = {{152, 56, 242}, {0, 133, 245}, {191, 99, 81}, {73, 69, 255}, {85, 52, 255}, {0, 170, 44}};
    std::srand(2026);
    for (int key = 0; key < 6; ++key) {
        int alternatives = 0;
        for (int i = 0; i < 10000; ++i) {
            float c[4];
            getCubeSkin(3)->getCubeColor(key, c);
            // Rounding brings the floats back to whole 8-bit values. A plain cast could turn
            // 9.9999 into 9 and miss the table entry.
            const int r = int(std::lround(c[0] * 255.0f)), g = int(std::lround(c[1] * 255.0f)), b = int(std::lround(c[2] * 255.0f));
            const bool isMain = r == main[key][0] && g == main[key][1] && b == main[key][2];
            const bool isOther = r == other[key][0] && g == other[key][1] && b == other[key][2];
            ASSERT_TRUE(isMain || isOther) << key << ": " << r << ", " << g << ", " << b;
            alternatives += isOther ? 1 : 0;
        }
        // round(u^5) = 1 for u >= 0.5^(1/5): 12.9 % of the draws.
        EXPECT_GT(alternatives, 1150) << key;
        // 12.9 % of 10000 draws is about 1294, with a standard deviation near 34. The limits lie
        // more than four deviations away on either side, so they leave room for chance but reject
        // a rate of one in six or one in ten.
        EXPECT_LT(alternatives, 1450) << key;
    }
}

// ---- Presets --------------------------------------------------------------------------------------

Float4 rgba(float r, float g, float b, float a = 255.0f) { return Float4{r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }

// Compares channel by channel, so that a failure shows which one is off, with the label telling
// which preset or field it came from.
void expectColour(const Float4& got, const Float4& want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, kTolerance) << what;
    EXPECT_NEAR(got.y, want.y, kTolerance) << what;
    EXPECT_NEAR(got.z, want.z, kTolerance) << what;
    EXPECT_NEAR(got.w, want.w, kTolerance) << what;
}

// One colour of the kind's block (the first of the table) and the common ground colour, by
// variant; variant 5 and any other take the default column.
struct PresetRow {
    int32_t kind, variant;
    // The first colour is the one applyPreset hands out: the base cube colour for totem, the
    // background colour for the other kinds.
    Float4 first, ground;
};

std::string presetName(const PresetRow& row) { return std::to_string(row.kind) + "/" + std::to_string(row.variant); }

// Runs the preset of the setting's kind on a fresh default block. The block is dropped at the end
// of its case, so the caller gets one colour from it, plus the changes made to common.
void applyPreset(const CubeSkinSetting& setting, SkinCommonBlock& common, Float4& first) {
    switch (setting.kind) {
    // The braces give each block variable its own scope. Without them the later case labels would
    // jump past its initialisation, which C++ rejects.
    case 0: {
        SkinPlaymoBlock b = makeDefaultSkinPlaymo();
        applyJellySkinPreset(setting, b, common);
        first = b.backgroundColor;
        break;
    }
    case 1: {
        SkinTotemBlock b = makeDefaultSkinTotem();
        applyTotemSkinPreset(setting, b, common);
        first = b.baseCubeColor;
        break;
    }
    case 2: {
        SkinRetroBlock b = makeDefaultSkinRetro();
        applyRetroSkinPreset(setting, b, common);
        first = b.backgroundColor;
        break;
    }
    default: {
        SkinChristmasBlock b = makeDefaultSkinChristmas();
        applyChristmasSkinPreset(setting, b, common);
        first = b.backgroundColor;
        break;
    }
    }
}

TEST(SkinPresets, FirstColourAndGroundOfEverySkinAndVariant) {
    // The last four rows use variants outside 0 to 5 and repeat the colours of variant 5 of their
    // kind: {0, 1000} expects the same as {0, 5}.
    const std::vector<PresetRow> rows = {
        {0, 0, rgba(251, 105, 231), rgba(0, 69, 95, 220)},
        {0, 1, rgba(179, 60, 255), rgba(32, 86, 0, 220)},
        {0, 2, rgba(255, 234, 0), rgba(0, 28, 113, 229)},
        {0, 3, rgba(24, 163, 243), rgba(94, 0, 73, 220)},
        {0, 4, rgba(121, 229, 0), rgba(54, 0, 81, 220)},
        {0, 5, rgba(0, 138, 255), rgba(97, 37, 0, 220)},
        {1, 0, rgba(204, 244, 255), rgba(58, 0, 97, 184)},
        {1, 1, rgba(255, 226, 181), rgba(78, 0, 10, 193)},
        {1, 2, rgba(255, 243, 146), rgba(70, 33, 9, 198)},
        {1, 3, rgba(205, 255, 241), rgba(2, 59, 77, 205)},
        {1, 4, rgba(255, 238, 134), rgba(1, 59, 0, 213)},
        {1, 5, rgba(208, 245, 255), rgba(1, 13, 69, 210)},
        {2, 0, rgba(251, 105, 231), rgba(0, 56, 86, 180)},
        {2, 1, rgba(179, 60, 255), rgba(7, 75, 0, 180)},
        {2, 2, rgba(24, 163, 243), rgba(75, 0, 58, 180)},
        {2, 3, rgba(121, 229, 0), rgba(54, 0, 81, 180)},
        {2, 4, rgba(0, 138, 255), rgba(62, 53, 0, 180)},
        {2, 5, rgba(245, 234, 56), rgba(7, 7, 86, 180)},
        {3, 0, rgba(21, 214, 196), rgba(22, 55, 118, 220)},
        {3, 1, rgba(6, 189, 226), rgba(118, 72, 22, 220)},
        {3, 2, rgba(226, 88, 6), rgba(118, 53, 22, 220)},
        {3, 3, rgba(16, 180, 195), rgba(88, 4, 95, 220)},
        {3, 4, rgba(39, 43, 214), rgba(11, 15, 108, 220)},
        {3, 5, rgba(168, 47, 225), rgba(20, 81, 56, 220)},
        {0, 1000, rgba(0, 138, 255), rgba(97, 37, 0, 220)},
        {1, -1, rgba(208, 245, 255), rgba(1, 13, 69, 210)},
        {2, 6, rgba(245, 234, 56), rgba(7, 7, 86, 180)},
        {3, 1000, rgba(168, 47, 225), rgba(20, 81, 56, 220)},
    };
    for (const PresetRow& row : rows) {
        SkinCommonBlock common = makeSkinCommonPreset(row.kind);
        // Taken before the preset runs, as the reference for the byte comparison at the end of the
        // loop.
        const SkinCommonBlock before = common;
        Float4 first;
        applyPreset(CubeSkinSetting{row.kind, row.variant}, common, first);
        expectColour(first, row.first, presetName(row));
        expectColour(common.groundColor, row.ground, presetName(row));
        // Nothing else of the common preset moves.
        common.groundColor = before.groundColor;
        // The ground colour has been put back by now, so a difference means the preset wrote
        // something else. Comparing bytes also covers fields that are added to the block later.
        EXPECT_EQ(std::memcmp(&common, &before, sizeof common), 0) << presetName(row);
    }
}

TEST(SkinPresets, JellyVariantTwoWritesEveryListedField) {
    SkinPlaymoBlock b = makeDefaultSkinPlaymo();
    // A marker value that the preset does not list. If the preset wrote the whole block and not
    // just its own fields, this would be lost.
    b.dangerColor = rgba(1, 2, 3, 4);
    SkinCommonBlock common = makeSkinCommonPreset(0);
    applyJellySkinPreset(CubeSkinSetting{0, 2}, b, common);
    expectColour(b.backgroundColor, rgba(255, 234, 0), "background");
    expectColour(b.backgroundColorDark, rgba(255, 114, 0), "dark");
    expectColour(b.cubeColor, rgba(0, 126, 255), "cube");
    // The fourth argument is alpha on the same 0 to 255 scale: 154 becomes about 0.604. Where it
    // is left out, alpha is 1.
    expectColour(b.specularColor, rgba(191, 192, 255, 154), "specular");
    expectColour(b.backlightColor, rgba(160, 213, 255), "backlight");
    EXPECT_FLOAT_EQ(b.lightFactor, 1.0f);
    EXPECT_FLOAT_EQ(b.lightWhiteness, 0.1f);
    expectColour(common.groundColor, rgba(0, 28, 113, 229), "ground");
    expectColour(b.dangerColor, rgba(1, 2, 3, 4), "danger colour kept");
}

TEST(SkinPresets, RetroGlowAndUnlistedFieldsKeepTheirValues) {
    SkinRetroBlock retro = makeDefaultSkinRetro();
    retro.dangerColor = rgba(9, 9, 9, 9);
    SkinCommonBlock common = makeSkinCommonPreset(2);
    applyRetroSkinPreset(CubeSkinSetting{2, 0}, retro, common);
    // The expected green can be written in two ways: 5/11 is 0.454545 and 115.91/255 is 0.454549.
    // They differ by about 0.000004, and this first form gets the wider tolerance.
    EXPECT_NEAR(retro.glowColor.y, 5.0f / 11.0f, 1e-4f);
    EXPECT_NEAR(retro.glowColor.y, 115.91f / 255.0f, kTolerance);
    EXPECT_FLOAT_EQ(retro.glowWallFactor, 0.73f);
    EXPECT_FLOAT_EQ(retro.lightFactor, 0.24f);
    expectColour(retro.dangerColor, rgba(9, 9, 9, 9), "retro danger kept");

    SkinTotemBlock totem = makeDefaultSkinTotem();
    totem.glowRadius = 3.0f;
    totem.glowFactor = 4.0f;
    totem.dangerColor = rgba(5, 6, 7, 8);
    // The common block made for retro is reused here and for christmas below. That does no harm,
    // as the checks from here on read the kind's own block.
    applyTotemSkinPreset(CubeSkinSetting{1, 3}, totem, common);
    expectColour(totem.secondCubeColor, rgba(0, 132, 156), "second");
    // An exact comparison is right for a value that must not be touched. The markers 3 and 4 were
    // set before the call.
    EXPECT_EQ(totem.glowRadius, 3.0f);
    EXPECT_EQ(totem.glowFactor, 4.0f);
    expectColour(totem.dangerColor, rgba(5, 6, 7, 8), "totem danger kept");

    SkinChristmasBlock christmas = makeDefaultSkinChristmas();
    christmas.dangerColor = rgba(1, 1, 1, 1);
    applyChristmasSkinPreset(CubeSkinSetting{3, 4}, christmas, common);
    expectColour(christmas.specularColor, rgba(130, 66, 209, 171), "specular");
    expectColour(christmas.backlightColor, rgba(30, 0, 143), "backlight");
    EXPECT_FLOAT_EQ(christmas.lightFactor, 0.94f);
    EXPECT_FLOAT_EQ(christmas.lightWhiteness, 0.24f);
    expectColour(christmas.dangerColor, rgba(1, 1, 1, 1), "christmas danger kept");
}

// The 3D scene applies the current kind's preset to the global block and the kind's working preset.
TEST_F(CubeSkinWorldTest, TheSceneAppliesTheCurrentKindsPreset) {
    // The presets are static and shared between tests, so they are reset both before and after
    // this one.
    ScenePresets::resetAll();
    currentCubeSkinSetting() = CubeSkinSetting{0, 2};
    game.world().m_display3DSystem->applyCurrentSkinPreset();
    expectColour(ScenePresets::skinPlaymo().backgroundColor, rgba(255, 234, 0), "jelly block");
    // The preset writes to the working copy of the common block. The pristine copy stays as the
    // reference for the totem check and for the restore.
    expectColour(ScenePresets::workingSkinCommon(0)->groundColor, rgba(0, 28, 113, 229), "jelly ground");
    expectColour(ScenePresets::workingSkinCommon(1)->groundColor, ScenePresets::pristineSkinCommon(1)->groundColor, "totem kept");
    // A kind that is no skin changes nothing.
    currentCubeSkinSetting() = CubeSkinSetting{5, 0};
    // A copy and not a reference: the comparison below needs the values from before the second
    // call.
    const SkinTotemBlock totem = ScenePresets::skinTotem();
    game.world().m_display3DSystem->applyCurrentSkinPreset();
    EXPECT_EQ(std::memcmp(&totem, &ScenePresets::skinTotem(), sizeof totem), 0);
    // The level's end restores the working presets.
    game.world().m_display3DSystem->restoreSkinPresets();
    // The current kind is still 5 at this point, yet the jelly block is back to its pristine
    // ground, so the restore does not depend on the current setting.
    expectColour(ScenePresets::workingSkinCommon(0)->groundColor, ScenePresets::pristineSkinCommon(0)->groundColor, "restored");
    ScenePresets::resetAll();
}

// ---- The next match's setting ---------------------------------------------------------------------

TEST(NextSkinVariant, NeverTheSameSettingTwiceInARow) {
    std::srand(1);
    for (int32_t type = 0; type <= 4; ++type) {
        // Declared outside the pick loop because the rotating type stores its position in the
        // setup between picks.
        NetworkableBattleGameSetupInfo setup;
        setup.skinType = type;
        CubeSkinSetting setting;
        for (int i = 0; i < 1000; ++i) {
            const CubeSkinSetting next = pickNextSkinVariant(setting, setup);
            // Kind and variant are compared together. For a fixed type the kind cannot change, so
            // the variant has to. The first pick must also differ from the default setting.
            ASSERT_NE(next, setting) << "type " << type << " pick " << i;
            ASSERT_TRUE(CubeSkinSetting::isKind(next.kind));
            ASSERT_GE(next.colorVariant, 0);
            ASSERT_LT(next.colorVariant, 6);
            // Types 0 to 3 name the kind directly. Type 4 rotates through the kinds, so there it
            // is enough that the kind is a valid one.
            if (type < 4) {
                ASSERT_EQ(next.kind, type);
            }
            setting = next;
        }
    }
}

TEST(NextSkinVariant, RetroTypeKeepsRetroWithAnotherVariant) {
    std::srand(7);
    NetworkableBattleGameSetupInfo setup;
    setup.skinType = 2;
    for (int32_t previous = 0; previous < 6; ++previous)
        for (int i = 0; i < 50; ++i) {
            // The previous variant is given afresh for each draw, so each of the six is excluded
            // in turn. A uniform pick that ignored it would get through 50 draws without a repeat
            // about once in 9000 tries.
            const CubeSkinSetting next = pickNextSkinVariant(CubeSkinSetting{2, previous}, setup);
            ASSERT_EQ(next.kind, 2);
            ASSERT_NE(next.colorVariant, previous);
        }
}

TEST(NextSkinVariant, TheRotatingTypeAdvancesThePoolByOnePerPick) {
    std::srand(11);
    NetworkableBattleGameSetupInfo setup;
    setup.skinType = 4;
    // Starts at 2, so the first pick moves to kind 3 and the second wraps round to 0.
    setup.skinTypeRandomPool = 2;
    CubeSkinSetting setting{2, 3};
    for (int i = 0; i < 40; ++i) {
        // Read before the call, which writes the advanced position back into the setup.
        const int32_t pool = setup.skinTypeRandomPool;
        setting = pickNextSkinVariant(setting, setup);
        ASSERT_EQ(setup.skinTypeRandomPool, (pool + 1) % 4) << i;
        ASSERT_EQ(setting.kind, setup.skinTypeRandomPool) << i;
    }
}

// A skin type outside 0..4 indexes no table: it rotates, with a log line.
TEST(NextSkinVariant, ASkinTypeOutOfRangeRotates) {
    for (int32_t type : {-1, 5, 1000}) {
        NetworkableBattleGameSetupInfo setup;
        setup.skinType = type;
        // The stored position is out of range too. The pick has to bring it back to a valid kind,
        // since the checks below want the kind to be valid and equal to the position.
        setup.skinTypeRandomPool = 77;
        testing::internal::CaptureStdout();
        const CubeSkinSetting next = pickNextSkinVariant(CubeSkinSetting{}, setup);
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_NE(log.find("skin type"), std::string::npos) << type;
        EXPECT_TRUE(CubeSkinSetting::isKind(next.kind)) << type;
        EXPECT_EQ(next.kind, setup.skinTypeRandomPool) << type;
    }
}

// The battle mode's default services draw the next setting from the current setup; the tutorial's
// rules take (0, 0); the match start leaves the variant with the display.
class MatchStartSkinTest : public CubeSkinWorldTest {
protected:
    // Replaces the game mode alone; the other services keep their default behaviour. The mode is a
    // plain field so that a test can switch it before the match starts.
    class Mode : public MatchServices {
    public:
        int32_t getGameMode() override { return mode; }
        int32_t mode = kModeBattle;
    };
    MatchStartSkinTest() {
        // The installed pointers refer to members of this fixture, which are already constructed
        // when this body runs.
        MatchServices::install(&mode);
        GameModeServices::install(&services);
        UserData::get().reset();
    }
    ~MatchStartSkinTest() override {
        // Uninstalled in the destructor body, which runs before the members are destroyed, so no
        // global pointer is left dangling. The base fixture then resets the skin setting, and the
        // game world goes last.
        MatchServices::install(nullptr);
        GameModeServices::install(nullptr);
        // The tutorial test is the one that installs rules here. Clearing them in the fixture
        // covers it even when it stops early.
        LearnMode::install(nullptr);
        UserData::get().reset();
    }
    Mode mode;
    GameModeServices services;
};

TEST_F(MatchStartSkinTest, ABattlePicksANewSettingAndTheDisplayTakesItsVariant) {
    std::srand(5);
    // A fixed type, christmas, so the kind is known in advance and just the variant is left to
    // chance.
    UserData::get().currentSetup.rules.skinType = 3;
    currentCubeSkinSetting() = CubeSkinSetting{3, 1};
    applySkinToDisplay(currentCubeSkinSetting());
    // The call replaces the global setting, so the picked one is read back from there.
    const CubeSkinSetting picked = currentCubeSkinSetting();
    EXPECT_EQ(picked.kind, 3);
    EXPECT_NE(picked.colorVariant, 1);
    EXPECT_EQ(game.engine->getDisplay().getBackgroundVariant(), picked.colorVariant);
}

TEST_F(MatchStartSkinTest, TheTutorialPlaysJellyVariantZero) {
    // Set before the skin is applied, since the mode decides whether a setting is drawn or the
    // tutorial's rules give it.
    mode.mode = MatchServices::kModeLearn;
    LearnMode::install(&LearnRules::instance());
    // This setting and the display's variant 9 both differ from the expected zeros, so the result
    // must have been written by the call and cannot be left over.
    currentCubeSkinSetting() = CubeSkinSetting{2, 4};
    game.engine->getDisplay().setBackgroundVariant(9);
    applySkinToDisplay(currentCubeSkinSetting());
    EXPECT_EQ(currentCubeSkinSetting(), (CubeSkinSetting{0, 0}));
    EXPECT_EQ(game.engine->getDisplay().getBackgroundVariant(), 0);
}

} // namespace
