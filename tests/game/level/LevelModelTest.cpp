/*
 * Checks the level model from single path nodes up to a level loaded from disk. The path tests
 * build paths in memory and follow one chain: a wished time and a leg length give a speed, the
 * speed gives a travel time, and buildRuntimePaths turns the stored paths into the ones used at
 * run time. The fixture tests start with a fresh world and level, and those that work on grid
 * cells load small level texts first, because the grid comes from there. Use counts link the
 * parts: placing, clearing and resizing cells change them, and the preload set is collected from
 * them. The last test runs the whole chain through real files.
 */
#include "engine/ecs/Entity.h"
#include "game/level/LevelCells.h"
#include "game/level/LevelDocument.h"
#include "tests/game/level/LevelTestWorld.h"

#include <cmath>

using namespace Kesto;
using LevelTest::LevelWorldTest;

namespace {

PathFollowerNode node(int32_t x, int32_t y, int32_t travelTime = -1) {
    PathFollowerNode n;
    n.position = {x, y};
    n.travelTime = travelTime;
    return n;
}

// Nodes go in through addNode, not straight into the vector, so that count stays in step with
// nodes.
LevelPath pathOf(int32_t type, std::initializer_list<PathFollowerNode> nodes) {
    LevelPath path;
    path.type = type;
    for (const PathFollowerNode& n : nodes) path.addNode(n);
    return path;
}

TEST(LevelPathTest, WrittenToJsonReadsBackEqual) {
    LevelPath path = pathOf(kPathLoop, {node(1, 2), node(3, 2), node(3, -4)});
    path.nodes[0].stopDuration = 250;
    path.nodes[1].timeToNextNode = 900;
    // 0.125 is a power of two, so it survives the trip through decimal text exactly and the paths
    // can be compared for equality.
    path.nodes[2].speed = 0.125f;
    path.globalStopDuration = true;
    path.delay = 77;
    JWriter writer;
    path.reflect(writer);
    std::string text;
    JReflect::writeDocumentToString(writer, text, false);
    JReader reader(text.c_str(), text.size());
    LevelPath back;
    ASSERT_TRUE(back.reflect(reader));
    EXPECT_EQ(back, path);

    // A node without "timeToNextNode" reads -1, even over a node that had a time.
    JReader missing(R"({"nodes": [{"position": {"x": 5, "y": 6}, "speed": 0.5}]})");
    // back still holds the three nodes of the first read, so a size of 1 below shows that reading
    // replaces the list instead of appending to it.
    ASSERT_TRUE(back.reflect(missing));
    ASSERT_EQ(back.nodes.size(), 1u);
    EXPECT_EQ(back.count, 1);
    EXPECT_EQ(back.nodes[0].timeToNextNode, -1);
    EXPECT_EQ(back.nodes[0].position, (Vector2i{5, 6}));
}

TEST(LevelPathTest, NodeOperations) {
    LevelPath path = pathOf(kPathOneWay, {node(0, 0), node(1, 0), node(2, 0)});
    // An index past the end inserts at the front, not at the back: the list becomes (9,9), (0,0),
    // (1,0), (2,0).
    path.insertNode(5, node(9, 9));
    ASSERT_EQ(path.count, 4);
    EXPECT_EQ(path.nodes[0].position, (Vector2i{9, 9}));
    path.insertNode(2, node(8, 8));
    EXPECT_EQ(path.nodes[2].position, (Vector2i{8, 8}));
    // Indices outside the list, on either side, fall back to the first node; only a path without
    // nodes gives null.
    EXPECT_EQ(path.getNode(7), &path.nodes[0]);
    EXPECT_EQ(path.getNode(-1), &path.nodes[0]);
    EXPECT_EQ(path.getNode(1), &path.nodes[1]);
    // A second node at (1,0) goes to the end, so the removal below can show which of the two it
    // takes.
    path.addNode(node(1, 0));
    EXPECT_FALSE(path.removeNodeAt({4, 4}));
    EXPECT_EQ(path.count, 6);
    EXPECT_TRUE(path.removeNodeAt({1, 0}));
    EXPECT_EQ(path.count, 5);
    // Only the first match was removed. Had the added one gone instead, the last node would be
    // (2,0).
    EXPECT_EQ(path.nodes.back().position, (Vector2i{1, 0}));
    EXPECT_EQ(LevelPath().getNode(0), nullptr);
    const LevelPath made(Vector2i{3, 4});
    EXPECT_EQ(made.count, 1);
    EXPECT_EQ(made.nodes[0].travelTime, 2000);
    EXPECT_EQ(made.nodes[0].timeToNextNode, -1);
    EXPECT_FLOAT_EQ(made.nodes[0].speed, 0.2f);
}

TEST(LevelPathTest, TravelTimesFromSpeedsAndWishedTimes) {
    LevelPath first = pathOf(kPathOneWay, {node(0, 0), node(2, 0)});
    // The leg is 2 cells long, so the speed is 2 / 1024 = 0.001953125 cells per ms, which a float
    // holds exactly. The last node of a one-way path has no leg after it and gets time 0.
    first.nodes[0].timeToNextNode = 1024;
    first.computeSpeedsFromTimes();
    EXPECT_FLOAT_EQ(first.nodes[0].speed, 0.001953125f);
    EXPECT_EQ(first.nodes[0].travelTime, 1024);
    EXPECT_EQ(first.nodes[1].travelTime, 0);

    // At speed 0.01 a leg of one cell takes 100. The last node's leg depends on the type: one cell
    // back to its neighbour, two cells back to the start, or none. The cycle adds the stored
    // travel times and the three stops of 100, so a loop gives 100 + 100 + 200 + 300 = 700. A
    // back-and-forth path counts its stored nodes once, not the way back.
    const struct {
        int32_t type;
        int32_t last;
        int64_t cycle;
    } rows[] = {{kPathBackAndForth, 100, 600}, {kPathLoop, 200, 700}, {kPathOneWay, 0, 500}};
    for (const auto& row : rows) {
        LevelPath path = pathOf(row.type, {node(0, 0), node(1, 0), node(2, 0)});
        for (PathFollowerNode& n : path.nodes) {
            n.speed = 0.01f;
            n.stopDuration = 100;
        }
        path.computeTravelTimes();
        EXPECT_EQ(path.nodes[0].travelTime, 100) << row.type;
        EXPECT_EQ(path.nodes[1].travelTime, 100) << row.type;
        EXPECT_EQ(path.nodes[2].travelTime, row.last) << row.type;
        EXPECT_EQ(path.cycleLength(), row.cycle) << row.type;
    }
}

TEST(LevelPathTest, BadSpeedsAndEmptyCyclesNeverDivideByZero) {
    // The legs of this loop are 3, 0 and 3 cells long; the last one leads back to the first node.
    LevelPath path = pathOf(kPathLoop, {node(0, 0), node(0, 3), node(0, 3)});
    path.nodes[0].speed = 0.0f;
    path.nodes[1].speed = -1.0f;
    path.nodes[2].speed = std::nanf("");
    path.nodes[1].timeToNextNode = 500; // on a leg of length 0: no speed is derived from it
    path.computeSpeedsFromTimes();
    // Even a negative speed stays as it is on a leg of length 0, since no division needs it there.
    EXPECT_FLOAT_EQ(path.nodes[1].speed, -1.0f);
    EXPECT_FLOAT_EQ(path.nodes[0].speed, LevelPath::kDefaultSpeed);
    // 0.2f lies slightly above 0.2, so the quotient is just under 15. A division rounded to float
    // would give 15, so the precision of the calculation matters here.
    EXPECT_EQ(path.nodes[0].travelTime, 14); // 3 / 0.2f, truncated
    EXPECT_EQ(path.nodes[1].travelTime, 0);  // a leg of length 0
    EXPECT_FLOAT_EQ(path.nodes[2].speed, LevelPath::kDefaultSpeed);
    // 3 / 1e-30 is far beyond the range of int32_t, so the time is capped instead of converted.
    path.nodes[0].speed = 1e-30f;
    path.computeTravelTimes();
    EXPECT_EQ(path.nodes[0].travelTime, INT32_MAX);

    // Every node on one cell: no time at all per cycle, so each leg gets 1 ms at run time.
    Level level(nullptr);
    level.paths.push_back(pathOf(kPathLoop, {node(4, 4), node(4, 4)}));
    level.paths[0].computeTravelTimes();
    // The negative time becomes 0, not 1: the other leg and the stop already make the cycle longer
    // than zero. The 300 on the last node stays, so buildRuntimePaths takes stored times and
    // doesn't compute them from speeds.
    level.paths.push_back(pathOf(kPathOneWay, {node(1, 1, -5), node(2, 1, 300)}));
    level.paths[1].nodes[0].stopDuration = 50;
    level.buildRuntimePaths();
    EXPECT_EQ(level.runtimePaths[0].nodes[0].travelTime, 1);
    EXPECT_EQ(level.runtimePaths[0].nodes[1].travelTime, 1);
    EXPECT_GT(level.runtimePaths[0].cycleLength(), 0);
    EXPECT_EQ(level.runtimePaths[1].nodes[0].travelTime, 0);
    EXPECT_EQ(level.runtimePaths[1].nodes[1].travelTime, 300);
}

TEST(LevelPathTest, BackAndForthPathsUnrollIntoALoop) {
    Level level(nullptr);
    level.paths.push_back(pathOf(kPathBackAndForth, {node(0, 0, 100), node(1, 0, 200), node(2, 0, 300), node(3, 0, 400)}));
    level.paths.push_back(pathOf(kPathBackAndForth, {node(0, 0, 70), node(0, 5, 80)}));
    level.paths.push_back(pathOf(kPathBackAndForth, {node(6, 6, 50)}));
    level.paths.push_back(pathOf(kPathOneWay, {node(0, 0, 10), node(1, 0, 20), node(2, 0, 30)}));
    level.paths.push_back(pathOf(kPathLoop, {node(0, 0, 10), node(1, 0, 20), node(2, 0, 30)}));
    level.buildRuntimePaths();
    ASSERT_EQ(level.runtimePaths.size(), 5u);

    const LevelPath& abcd = level.runtimePaths[0];
    // count keeps the number of stored nodes while the vector grows to six, so code that walks an
    // unrolled path must use nodes.size().
    EXPECT_EQ(abcd.count, 4);
    const int32_t xs[] = {0, 1, 2, 3, 2, 1};
    // A time belongs to the leg that leaves its node. The way back reuses the times of the way out
    // in reverse: 300 from x = 3 to 2, then 200, then 100. The stored 400 of the turning node is
    // dropped.
    const int32_t times[] = {100, 200, 300, 300, 200, 100};
    ASSERT_EQ(abcd.nodes.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(abcd.nodes[i].position.x, xs[i]) << i;
        EXPECT_EQ(abcd.nodes[i].travelTime, times[i]) << i;
    }
    ASSERT_EQ(level.runtimePaths[1].nodes.size(), 2u);
    // With two nodes there is nothing to add, but the way back still takes the 70 of the way out
    // instead of its own 80.
    EXPECT_EQ(level.runtimePaths[1].nodes[1].travelTime, 70);
    // A single back-and-forth node, a one-way path and a loop are copied unchanged.
    for (size_t p = 2; p < 5; ++p) EXPECT_EQ(level.runtimePaths[p], level.paths[p]) << p;
    EXPECT_EQ(level.paths[0].nodes.size(), 4u);

    // A second build must start again from paths; unrolling its own result would lengthen the path
    // each time.
    const std::vector<LevelPath> once = level.runtimePaths;
    level.buildRuntimePaths();
    EXPECT_EQ(level.runtimePaths, once);
}

TEST(LevelPathTest, PathsWithAbsurdLengthsAreRefused) {
    std::string nodes;
    // The loop includes kMaxNodes itself, so it writes one node more than allowed: 4097 against a
    // limit of 4096.
    for (uint32_t i = 0; i <= LevelPath::kMaxNodes; ++i) nodes += std::string(i ? "," : "") + "{}";
    const std::string text =
        "{\"level\": {\"levelVersion\": 1, \"cellCountX\": 1, \"cellCountY\": 1}, "
        "\"pathList\": {\"paths\": [{\"nodes\": [" +
        nodes + "]}]}}";
    LevelDocument doc;
    std::string error;
    EXPECT_FALSE(doc.parseLevel(text.data(), text.size(), error));
    EXPECT_NE(error.find("4097 nodes"), std::string::npos) << error;
    JReader reader(("{\"nodes\": [" + nodes + "]}").c_str());
    LevelPath path;
    EXPECT_FALSE(path.reflect(reader));
    // A refused list leaves no partly read nodes behind.
    EXPECT_TRUE(path.nodes.empty());
}

TEST_F(LevelWorldTest, GridCellsOutsideTheLevelAreNull) {
    ASSERT_TRUE(loadTexts(LevelTest::paletteOf(1), LevelTest::rowLevelOf(1, "0")));
    LevelCells::clearCell(*level->grids[0]->getCell(0, 0), level->palette, world, true);
    level->cellCountX = 3;
    level->cellCountY = 2;
    Grid& grid = *level->grids[0];
    grid.allocate();
    EXPECT_EQ(grid.getCell(-1, 0), nullptr);
    EXPECT_EQ(grid.getCell(level->cellCountX, 0), nullptr);
    EXPECT_EQ(grid.getCell(0, level->cellCountY), nullptr);
    EXPECT_EQ(grid.getCell(0, 0), &grid.cells()[0]);
    // Cells are stored row by row: column 2 of row 1 is 1 * 3 + 2 = 5.
    EXPECT_EQ(grid.getCellSlot(2, 1), &grid.cells()[5]);
    // A position outside the grid counts as empty, so callers can't take a false result from
    // isEmpty as the sign of an outside cell.
    EXPECT_TRUE(grid.isEmpty(-5, 7));
    EXPECT_FALSE(grid.isInside(3, 0));
    EXPECT_TRUE(grid.isLDLayer());
    EXPECT_EQ(cellIndex(2, 1, 3, 2), 5);
    EXPECT_EQ(cellIndex(3, 1, 3, 2), -1);
    EXPECT_EQ(cellIndex(0, -1, 3, 2), -1);
    // The level's counts beyond the allocated cells never reach past them.
    level->cellCountX = 30;
    // Column 10 lies within the claimed 30 columns, but the grid still has only six slots.
    EXPECT_EQ(grid.getCell(10, 1), nullptr);
}

// 10 x 10 to 5 x 20: columns 0 to 4 keep their cells in their rows, columns 5 to 9 are cleared
// (their uses go to element 0) and the new rows are empty. Sizes the level files refuse change nothing.
TEST_F(LevelWorldTest, ResizingALayerKeepsTheCellsThatFitAndClearsTheOthers) {
    ASSERT_TRUE(loadTexts(LevelTest::paletteOf(1),
                          "{\"level\": {\"levelVersion\": 1, \"cellCountX\": 10, \"cellCountY\": 10, \"grids\": [{}]}}"));
    Grid& grid = *level->grids[0];
    for (int r = 0; r < 10; ++r) {
        for (int c = 0; c < 10; ++c) LevelCells::setCellFromPalette(*grid.getCell(c, r), 1, level->palette, world, true);
    }
    // The old pointers are kept to show that the fitting cells hold the same entities after the
    // resize, not new copies.
    const std::vector<Entity*> before = grid.cells();
    const int32_t emptyUses = level->palette[0]->useCount;
    ASSERT_TRUE(grid.resize(5, 20, world));
    EXPECT_EQ(grid.getWidth(), 5);
    EXPECT_EQ(grid.getHeight(), 20);
    ASSERT_EQ(grid.getSlotCount(), 100u);
    for (int r = 0; r < 20; ++r) {
        for (int c = 0; c < 5; ++c) {
            // The old index uses the old width of 10. Rows 10 to 19 hold null and add nothing to
            // the use count of element 0, which grows only by the 50 cleared cells.
            EXPECT_EQ(grid.getEntity(c, r), r < 10 ? before[static_cast<size_t>(r * 10 + c)] : nullptr) << c << "," << r;
        }
    }
    EXPECT_EQ(grid.getEntity(5, 0), nullptr);
    EXPECT_EQ(level->palette[1]->useCount, 50);
    EXPECT_EQ(level->palette[0]->useCount, emptyUses + 50);

    const struct {
        const char* name;
        int32_t x, y;
    } refused[] = {{"no columns", 0, 5}, {"no rows", 5, 0}, {"negative", -3, 4}, {"a side over 1024", 1025, 1}, {"one layer over its cap", 1024, 300}, {"all layers over their cap", 300, 300}};
    // The grid isn't reset between cases, so each refusal must leave the size and every slot
    // untouched for the next one.
    const std::vector<Entity*> kept = grid.cells();
    for (const auto& row : refused) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(grid.resize(row.x, row.y, world));
        EXPECT_EQ(grid.getWidth(), 5);
        EXPECT_EQ(grid.getHeight(), 20);
        EXPECT_EQ(grid.cells(), kept);
    }
}

TEST_F(LevelWorldTest, ANewLevelHoldsOneEmptyPaletteElement) {
    Level fresh(&world);
    // Element 0 stands for the empty cell and has no layout. It exists before anything is loaded,
    // so cleared cells have an element to count towards.
    ASSERT_EQ(fresh.palette.size(), 1u);
    EXPECT_EQ(fresh.palette[0]->tag, 0xFFFF);
    EXPECT_EQ(fresh.palette[0]->layout, nullptr);
    EXPECT_EQ(fresh.markedCell, (Vector2i{-1, -1}));
    EXPECT_TRUE(fresh.grids.empty());
    EXPECT_EQ(fresh.preloadSet.getLoadingMode(), 2);
}

TEST_F(LevelWorldTest, PreloadSetSkipsUnusedElementsAndTakesSkinRemaps) {
    // Code 0 in the row means palette element 1, because element 0 is the empty one; the blank
    // places nothing.
    ASSERT_TRUE(loadTexts(LevelTest::paletteOf(3), LevelTest::rowLevelOf(3, "00 ")));
    const uint32_t templates[] = {0, djb2Hash("WallGD"), djb2Hash("DotGD"), djb2Hash("GhostGD")};
    for (size_t i = 1; i < 4; ++i) level->palette[i]->getPrototype()->setGDHash(templates[i]);
    // Element 1 placed twice, element 2 and 3 never.
    EXPECT_EQ(level->palette[1]->useCount, 2);
    EXPECT_EQ(level->palette[3]->useCount, 0);
    // Set by hand, so that element 2 counts as used without being placed and its hash reaches the
    // remap.
    level->palette[2]->useCount = 1;
    const uint32_t iceDot = djb2Hash("IceDotGD");
    level->collectPreloadHashes([&](uint32_t hash) { return hash == templates[2] ? iceDot : hash; });
    // The set holds remapped hashes in ascending order, hence the sort. GhostGD is left out
    // because element 3 has no uses.
    std::vector<uint32_t> expected = {templates[1], djb2Hash("IceDotGD")};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(level->preloadSet.getHashes(), expected);
    level->clearPreloadSet();
    EXPECT_TRUE(level->preloadSet.getHashes().empty());
}

TEST_F(LevelWorldTest, PaletteElementsFromATakenBaseNameGetUnderscores) {
    // Takes the plain name, so the first element already needs one underscore and each later one
    // needs one more.
    world.getEntityMgr().createLD("Wall");
    Entity* source = world.getEntityMgr().createEmptyEntity(true, false);
    source->addComponent<TransformCpt>(nullptr, false)->position = Vector2(4.0f, 5.0f);
    const char* expected[] = {"Wall_", "Wall__", "Wall___"};
    std::vector<std::unique_ptr<PaletteElement>> elements;
    for (int i = 0; i < 3; ++i) {
        auto& element = elements.emplace_back(std::make_unique<PaletteElement>());
        if (i == 1) {
            element->setFromEntity(source, world, "Wall");
        } else {
            ASSERT_TRUE(element->setFromLD("Wall", world, "Wall"));
        }
        EXPECT_EQ(element->name, expected[i]);
        EXPECT_EQ(element->layoutHash, djb2Hash(expected[i]));
        ASSERT_NE(element->getPrototype(), nullptr);
        EXPECT_FALSE(element->snapshot.isEmpty());
    }
    // setFromEntity moves the source entity itself to the origin, so a caller that still needs the
    // old position must save it first.
    EXPECT_EQ(source->getComponent<TransformCpt>()->position, Vector2(0.0f, 0.0f));
    EXPECT_NE(elements[1]->getPrototype()->getComponent<TransformCpt>(), nullptr);
    // A layout that is not loaded leaves the element empty.
    PaletteElement missing;
    EXPECT_FALSE(missing.setFromLD("NoSuchLayout", world, "Other"));
    EXPECT_EQ(missing.layout, nullptr);
    // A null source empties an element that was in use, dropping both its layout and its snapshot.
    elements[2]->setFromEntity(nullptr, world, "Wall");
    EXPECT_EQ(elements[2]->layout, nullptr);
    EXPECT_TRUE(elements[2]->snapshot.isEmpty());
    for (auto& element : elements) element->releaseLD(world);
    world.getEntityMgr().destroyEntity(source, false);
    // Only the layout created by hand at the start is left; those made for the elements are gone
    // from the library.
    EXPECT_EQ(loadedLayouts(), 1u);
}

TEST_F(LevelWorldTest, LoadingDerivesPathTimesAndThePreloadSet) {
    write("Levels/T.pal", LevelTest::paletteOf(1));
    write("Levels/T.lvl",
          "{\"level\": {\"levelVersion\": 1, \"cellCountX\": 4, \"cellCountY\": 1, "
          "\"entities\": [{\"LDs\": [\"palette.E0\"]}], \"grids\": [{\"line000\": \"0   \"}]}, "
          "\"pathList\": {\"paths\": [{\"nodes\": [{\"position\": {\"x\": 0, \"y\": 0}, \"timeToNextNode\": 1024}, "
          "{\"position\": {\"x\": 2, \"y\": 0}}], \"type\": 1}]}}");
    std::string error;
    // Only the level path is passed in; the palette written above shares its stem.
    ASSERT_TRUE(LevelFile::load(*level, world, "Levels/T.lvl", &error)) << error;
    ASSERT_EQ(level->paths.size(), 1u);
    // Loading has derived the speed from the wished time: 2 cells in 1024 ms.
    EXPECT_FLOAT_EQ(level->paths[0].nodes[0].speed, 0.001953125f);
    EXPECT_EQ(level->paths[0].nodes[0].travelTime, 1024);
    // The one placed element was given no template hash, and its 0 is collected like any other
    // value.
    EXPECT_EQ(level->preloadSet.getHashes(), std::vector<uint32_t>{0u});
}

} // namespace
