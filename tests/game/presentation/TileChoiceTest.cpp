// The tile choice: rule patterns turned and mirrored, the neighbourhood test on level layers and
// on plain cell arrays, connections by template and affinity, the picture drawn from a rule, and
// the refresh operations the level editor runs.

#include "support/FakeManagers.h"

#include "engine/core/hash/HashedName.h"
#include "engine/ecs/Entity.h"
#include "engine/ecs/EntityJson.h"
#include "engine/ecs/EntityMgr.h"
#include "engine/reflection/JReflect.h"
#include "game/level/Grid.h"
#include "game/level/Level.h"
#include "game/presentation/TileEditorHooks.h"
#include "game/presentation/TilesetCpt.h"
#include "game/presentation/TilesetSystem.h"
#include "game/root/GameWorld.h"
#include "game/world/EditorComponents.h"
#include "game/world/Tilesets.h"
#include "game/world/WorldComponents.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace Kesto;

namespace {

Tileset::Rule makeRule(const char* top, const char* middle, const char* bottom, int32_t angle = 0, bool flip = false,
                       int32_t first = 5, int32_t count = 1) {
    Tileset::Rule rule;
    rule.top = top;
    rule.middle = middle;
    rule.bottom = bottom;
    rule.firstDrawableState = first;
    rule.nbDrawableVariations = count;
    Tileset::Rule::Variation variation;
    variation.rotationAngle = angle;
    variation.horizontalFlip = flip;
    rule.variations.push_back(variation);
    return rule;
}

struct PatternCase {
    const char* name;
    int32_t angle;
    bool flip;
    const char* rows[3];
};

class RulePattern : public testing::TestWithParam<PatternCase> {};

// The pattern "abc" / "def" / "ghi" mirrored, then turned clockwise.
TEST_P(RulePattern, IsMirroredThenTurnedClockwise) {
    const PatternCase& c = GetParam();
    const Tileset::Rule rule = makeRule("abc", "def", "ghi", c.angle, c.flip);
    char rows[3][3];
    for (auto& row : rows) row[0] = row[1] = row[2] = '#';
    TilesetSystem::buildRulePattern(rule, 0, rows[0], rows[1], rows[2]);
    for (int r = 0; r < 3; ++r) EXPECT_EQ(std::string(rows[r], 3), c.rows[r]) << "row " << r;
}

INSTANTIATE_TEST_SUITE_P(Orientations, RulePattern,
                         testing::Values(PatternCase{"Turn0", 0, false, {"abc", "def", "ghi"}},
                                         PatternCase{"Turn0Flipped", 0, true, {"cba", "fed", "ihg"}},
                                         PatternCase{"Turn90", 90, false, {"gda", "heb", "ifc"}},
                                         PatternCase{"Turn90Flipped", 90, true, {"ifc", "heb", "gda"}},
                                         PatternCase{"Turn180", 180, false, {"ihg", "fed", "cba"}},
                                         PatternCase{"Turn180Flipped", 180, true, {"ghi", "def", "abc"}},
                                         PatternCase{"Turn270", 270, false, {"cfi", "beh", "adg"}},
                                         PatternCase{"Turn270Flipped", 270, true, {"adg", "beh", "cfi"}},
                                         PatternCase{"Turn45WritesNothing", 45, false, {"###", "###", "###"}},
                                         PatternCase{"Turn45FlippedWritesNothing", 45, true, {"###", "###", "###"}}),
                         [](const testing::TestParamInfo<PatternCase>& info) { return std::string(info.param.name); });

// A rule whose rows are short reads no character past them (missing ones are 0).
TEST(RulePatternFaults, ShortRowsAreNotReadPast) {
    const Tileset::Rule rule = makeRule("a", "", "gh");
    char rows[3][3];
    TilesetSystem::buildRulePattern(rule, 0, rows[0], rows[1], rows[2]);
    EXPECT_EQ(std::string(rows[0], 3), std::string("a\0\0", 3));
    EXPECT_EQ(std::string(rows[1], 3), std::string(3, '\0'));
    EXPECT_EQ(std::string(rows[2], 3), std::string("gh\0", 3));
}

// A level layer and a plain array of tiles over the same tileset.
class TileChoice : public testing::Test {
protected:
    void SetUp() override { resize(5, 5); }
    void TearDown() override {
        Global_GD::get().getAffinities(HashedName("wall").value).clear();
        Global_GD::get().getAffinities(HashedName("rock").value).clear();
    }
    void resize(int32_t width, int32_t height) {
        level.clear();
        level.cellCountX = width;
        level.cellCountY = height;
        level.grids.push_back(new Grid(&level, kLayerLD));
        level.grids.back()->allocate();
        buffer.assign(static_cast<size_t>(width * height), nullptr);
    }
    Grid& grid() { return *level.grids.front(); }
    // An entity of the template at the cell of both the layer and the array; a tile of the
    // tileset unless plain.
    Entity* place(int32_t x, int32_t y, const char* templateName = "wall", bool plain = false) {
        const uint32_t hash = HashedName(templateName).value;
        Entity* e = world.getEntityMgr().createEntity(true, nullptr, false);
        e->setGDHash(hash);
        TransformCpt* transform = e->addComponent<TransformCpt>(nullptr, false);
        transform->orientation = 33.0f;
        if (!plain) {
            TilesetCpt* tile = e->addComponent<TilesetCpt>(nullptr, false);
            tile->tileset = &tileset;
            tile->atlasState = -1;
        }
        *grid().getCell(x, y) = e;
        buffer[static_cast<size_t>(y * level.cellCountX + x)] = e;
        return e;
    }
    static int32_t stateOf(const Entity* e) { return e->getComponent<TilesetCpt>()->atlasState; }
    static float turnOf(const Entity* e) { return e->getComponent<TransformCpt>()->orientation; }

    KestoTest::FakeTimeMgr time;
    GameWorld world;
    Level level{&world};
    Tileset tileset;
    std::vector<Entity*> buffer;
};

struct MatchCase {
    const char* name;
    int32_t angle;
    bool buffer;
    std::vector<std::pair<int32_t, int32_t>> neighbours; // offsets (dx, dy) from the tile
    bool matches;
};

class RuleMatch : public TileChoice, public testing::WithParamInterface<MatchCase> {};

// Top "x?x", middle "?x?", bottom "ooo". On a level layer the top row looks at y + 1; on an
// array at y - 1.
TEST_P(RuleMatch, TheNeighbourhoodMatchesThePatternAsTurned) {
    const MatchCase& c = GetParam();
    tileset.rules.push_back(makeRule("x?x", "?x?", "ooo", c.angle));
    Entity* tile = place(2, 2);
    for (const auto& [dx, dy] : c.neighbours) place(2 + dx, 2 + (c.buffer ? -dy : dy));
    if (c.buffer) TilesetSystem::chooseBufferTile(2, 2, buffer.data(), 5, 5);
    else TilesetSystem::chooseTile(2, 2, grid(), level);
    EXPECT_EQ(stateOf(tile), c.matches ? 5 : -1);
    EXPECT_FLOAT_EQ(turnOf(tile), c.matches ? static_cast<float>(c.angle) : 33.0f);
}

std::vector<MatchCase> matchCases() {
    const std::vector<MatchCase> layer = {
        {"Turn0UpperCorners", 0, false, {{-1, 1}, {1, 1}}, true},
        {"Turn0UpperCornersAndFreeCells", 0, false, {{-1, 1}, {1, 1}, {0, 1}, {-1, 0}, {1, 0}}, true},
        {"Turn0OneUpperCorner", 0, false, {{-1, 1}}, false},
        {"Turn0LowerRowTaken", 0, false, {{-1, 1}, {1, 1}, {0, -1}}, false},
        {"Turn90RightCorners", 90, false, {{1, 1}, {1, -1}}, true},
        {"Turn90RightCornersAndFreeCells", 90, false, {{1, 1}, {1, -1}, {1, 0}, {0, 1}, {0, -1}}, true},
        {"Turn90LeftColumnTaken", 90, false, {{1, 1}, {1, -1}, {-1, 0}}, false},
        {"Turn90OneRightCorner", 90, false, {{1, 1}}, false},
    };
    std::vector<MatchCase> all = layer;
    for (MatchCase c : layer) {
        c.buffer = true;
        all.push_back(c);
    }
    return all;
}

INSTANTIATE_TEST_SUITE_P(Cases, RuleMatch, testing::ValuesIn(matchCases()), [](const testing::TestParamInfo<MatchCase>& info) {
    return std::string(info.param.name) + (info.param.buffer ? "OnArray" : "OnLayer");
});

// On the first row the missing row below counts as connected on a level layer, and a missing row
// counts as not connected on an array.
TEST_F(TileChoice, MissingRowsConnectOnLayersOnly) {
    tileset.rules.push_back(makeRule("???", "?x?", "xxx"));
    Entity* tile = place(2, 0);
    TilesetSystem::chooseTile(2, 0, grid(), level);
    EXPECT_EQ(stateOf(tile), 5);

    tileset.rules.clear();
    tileset.rules.push_back(makeRule("xxx", "?x?", "???"));
    tileset.rules.push_back(makeRule("???", "?x?", "xxx"));
    tile->getComponent<TilesetCpt>()->atlasState = -1;
    TilesetSystem::chooseBufferTile(2, 0, buffer.data(), 5, 5);
    EXPECT_EQ(stateOf(tile), -1);
    Entity* last = place(2, 4);
    TilesetSystem::chooseBufferTile(2, 4, buffer.data(), 5, 5);
    EXPECT_EQ(stateOf(last), -1);
}

// Empty cells inside the grid never connect, next to its border included.
TEST_F(TileChoice, EmptyCellsInsideTheGridNeverConnect) {
    resize(3, 3);
    tileset.rules.push_back(makeRule("ooo", "oxo", "ooo"));
    Entity* tile = place(1, 1);
    TilesetSystem::chooseTile(1, 1, grid(), level);
    EXPECT_EQ(stateOf(tile), 5);
}

// The tile's own template lists the templates that count as connected; a neighbour whose
// template lists the tile's does not count.
TEST_F(TileChoice, AffinitiesCountOneWayOnly) {
    tileset.rules.push_back(makeRule("?x?", "?x?", "???"));
    const struct {
        const char* name;
        bool wallListsRock, rockListsWall;
        int32_t expected;
    } cases[] = {{"TileListsNeighbour", true, false, 5}, {"NeighbourListsTile", false, true, -1}, {"Neither", false, false, -1}};
    for (const auto& c : cases) {
        resize(5, 5);
        Global_GD::get().getAffinities(HashedName("wall").value) =
            c.wallListsRock ? std::vector<uint32_t>{HashedName("rock").value} : std::vector<uint32_t>{};
        Global_GD::get().getAffinities(HashedName("rock").value) =
            c.rockListsWall ? std::vector<uint32_t>{HashedName("wall").value} : std::vector<uint32_t>{};
        Entity* tile = place(2, 2);
        place(2, 3, "rock", true);
        TilesetSystem::chooseTile(2, 2, grid(), level);
        EXPECT_EQ(stateOf(tile), c.expected) << c.name;
    }
}

// The picture: firstDrawableState with one variation; one of the four from 8 with four.
TEST_F(TileChoice, PictureIsDrawnFromTheRulesRange) {
    const struct {
        const char* name;
        int32_t first, count;
        std::set<int32_t> allowed;
    } cases[] = {{"One", 5, 1, {5}}, {"FourFrom8", 8, 4, {8, 9, 10, 11}}};
    for (const auto& c : cases) {
        tileset.rules.assign(1, makeRule("???", "?x?", "???", 0, false, c.first, c.count));
        Entity* tile = place(2, 2);
        std::set<int32_t> seen;
        for (int i = 0; i < 200; ++i) {
            TilesetSystem::chooseTile(2, 2, grid(), level);
            seen.insert(stateOf(tile));
        }
        for (int32_t state : seen) EXPECT_TRUE(c.allowed.count(state)) << c.name << " gave " << state;
        if (c.count > 1) {
            EXPECT_GT(seen.size(), 1u) << c.name;
        }
    }
}

// A rule without variations is never tried; the first matching variation wins, turn and mirror
// included; a tile without a tileset is never chosen.
TEST_F(TileChoice, VariationsAreTriedInOrder) {
    Tileset::Rule bare = makeRule("???", "?x?", "???", 0, false, 1);
    bare.variations.clear();
    Tileset::Rule turned = makeRule("?x?", "?x?", "???", 0, false, 2);
    turned.variations[0].rotationAngle = 180;
    Tileset::Rule::Variation mirrored;
    mirrored.rotationAngle = 270;
    mirrored.horizontalFlip = true;
    turned.variations.push_back(mirrored);
    tileset.rules = {bare, turned};
    Entity* tile = place(2, 2);
    place(1, 2); // left: the mirrored 270 puts the top's x on the left
    TilesetSystem::chooseTile(2, 2, grid(), level);
    EXPECT_EQ(stateOf(tile), 2);
    EXPECT_FLOAT_EQ(turnOf(tile), 270.0f);
    EXPECT_TRUE(tile->getComponent<TransformCpt>()->horizontalFlipped);

    Entity* loose = place(3, 3);
    loose->getComponent<TilesetCpt>()->tileset = nullptr;
    TilesetSystem::chooseTile(3, 3, grid(), level);
    EXPECT_EQ(stateOf(loose), -1);
}

// Records the entities stored in the undo snapshot.
class RecordingEditor : public TileEditorHooks {
public:
    void saveEntityToEditorSnapshot(Entity* entity) override { saved.push_back(entity); }
    std::vector<Entity*> saved;
};

// Refreshing around a cell re-chooses the cells of its 3 x 3 block inside the level, rows then
// columns, and stores each; cells outside the block are left as they were.
TEST_F(TileChoice, RefreshAroundACellChoosesAndStoresTheBlockInsideTheLevel) {
    resize(4, 3);
    tileset.rules.push_back(makeRule("???", "?x?", "???"));
    std::vector<Entity*> cells;
    for (int32_t y = 0; y < 3; ++y) {
        for (int32_t x = 0; x < 4; ++x) cells.push_back(place(x, y));
    }
    const auto at = [&](int32_t x, int32_t y) { return cells[static_cast<size_t>(y * 4 + x)]; };
    const struct {
        const char* name;
        int32_t x, y;
        bool packed;
        std::vector<std::pair<int32_t, int32_t>> block;
    } cases[] = {
        {"Corner", 0, 0, false, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
        {"Inside", 2, 1, false, {{1, 0}, {2, 0}, {3, 0}, {1, 1}, {2, 1}, {3, 1}, {1, 2}, {2, 2}, {3, 2}}},
        {"PackedFarCorner", 3, 2, true, {{2, 1}, {3, 1}, {2, 2}, {3, 2}}},
        {"OutsideNextToTheLevel", 4, 3, false, {{3, 2}}},
    };
    for (const auto& c : cases) {
        for (Entity* e : cells) e->getComponent<TilesetCpt>()->atlasState = -1;
        RecordingEditor editor;
        if (c.packed) {
            const uint64_t cell = static_cast<uint64_t>(static_cast<uint32_t>(c.x)) | (static_cast<uint64_t>(static_cast<uint32_t>(c.y)) << 32);
            TilesetSystem::refreshTileAt(cell, grid(), level, &editor);
        } else {
            TilesetSystem::refreshTileAndNeighbours(c.x, c.y, grid(), level, &editor);
        }
        std::vector<Entity*> expected;
        for (const auto& [x, y] : c.block) expected.push_back(at(x, y));
        EXPECT_EQ(editor.saved, expected) << c.name;
        int chosen = 0;
        for (Entity* e : cells) chosen += stateOf(e) == 5;
        EXPECT_EQ(chosen, static_cast<int>(c.block.size())) << c.name;
    }
}

// Without editor hooks the cell's own snapshot is written; a whole-level refresh reaches every
// cell of every layer.
TEST_F(TileChoice, LayerRefreshReachesEveryCellAndWritesTheCellSnapshots) {
    resize(3, 2);
    level.grids.push_back(new Grid(&level, kLayerBG));
    level.grids.back()->allocate();
    tileset.rules.push_back(makeRule("???", "?x?", "???"));
    Entity* a = place(0, 0);
    Entity* b = place(2, 1);
    a->addComponent<EditorCellCpt>(nullptr, false);
    Entity* c = world.getEntityMgr().createEntity(true, nullptr, false);
    c->setGDHash(HashedName("wall").value);
    c->addComponent<TilesetCpt>(nullptr, false)->tileset = &tileset;
    c->getComponent<TilesetCpt>()->atlasState = -1;
    *level.grids[1]->getCell(1, 1) = c;
    TilesetSystem::refreshLayer(level, nullptr);
    EXPECT_EQ(stateOf(a), 5);
    EXPECT_EQ(stateOf(b), 5);
    EXPECT_EQ(stateOf(c), 5);
    EXPECT_FALSE(a->getComponent<EditorCellCpt>()->snapshot.isEmpty());
}

// The array refresh chooses every cell; an array with a side below 1 is left alone.
TEST_F(TileChoice, ArrayRefreshChoosesEveryCellAndNothingWithoutCells) {
    tileset.rules.push_back(makeRule("???", "?x?", "???"));
    Entity* first = place(0, 0);
    Entity* last = place(4, 4);
    const struct {
        const char* name;
        int32_t width, height;
        int32_t expected;
    } cases[] = {{"WidthZero", 0, 5, -1}, {"HeightZero", 5, 0, -1}, {"Negative", -1, 5, -1}, {"Whole", 5, 5, 5}};
    for (const auto& c : cases) {
        TilesetSystem::refreshAllTiles(buffer.data(), c.width, c.height);
        EXPECT_EQ(stateOf(first), c.expected) << c.name;
        EXPECT_EQ(stateOf(last), c.expected) << c.name;
    }
    TilesetSystem::refreshAllTiles(nullptr, 5, 5);
}

} // namespace

namespace {

// The tile component finds its definition's tileset among the loaded ones (none for an empty or
// unknown ID), keeps its atlas state through JSON and copies, and reads its definition's atlas size.
TEST(TilesetComponent, FindsItsTilesetAndKeepsItsAtlasState) {
    KestoTest::FakeTimeMgr time;
    GameWorld world;
    const Tileset& loaded = Global_GD::get().getTilesets().getTileset(HashedName("TileChoiceTest").value);
    const struct {
        const char* name;
        const char* id;
        const Tileset* expected;
    } cases[] = {{"Loaded", "TileChoiceTest", &loaded}, {"Unknown", "NoSuchTileset", nullptr}, {"Empty", "", nullptr}};
    for (const auto& c : cases) {
        TilesetCptGD gd;
        gd.setTilesetID(c.id);
        gd.atlasSize = 6;
        Entity* source = world.createEntity(false);
        TilesetCpt* tile = source->addComponent<TilesetCpt>(&gd, false);
        EXPECT_EQ(tile->tileset, c.expected) << c.name;
        EXPECT_EQ(tile->atlasState, 0) << c.name;
        EXPECT_EQ(tile->getAtlasSize(), 6) << c.name;
        tile->atlasState = 4;

        JWriter writer;
        serializeEntity(*source, writer, false);
        std::string text;
        JReflect::writeDocumentToString(writer, text, false);
        EXPECT_NE(text.find("\"atlasState\":4"), std::string::npos) << text;
        Entity* read = world.createEntity(false);
        JReader reader(text.c_str(), text.size());
        ASSERT_TRUE(reader.parsed());
        serializeEntity(*read, reader, false);
        ASSERT_NE(read->getComponent<TilesetCpt>(), nullptr) << text;
        EXPECT_EQ(read->getComponent<TilesetCpt>()->atlasState, 4) << c.name;

        Entity* copy = world.createEntity(false);
        copy->addComponent<TilesetCpt>(&gd, false)->copyFrom(*tile);
        EXPECT_EQ(copy->getComponent<TilesetCpt>()->atlasState, 4) << c.name;
        EXPECT_EQ(copy->getComponent<TilesetCpt>()->tileset, c.expected) << c.name;
    }
}

} // namespace
