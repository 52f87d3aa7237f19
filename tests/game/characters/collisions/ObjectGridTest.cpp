/*
 * Checks a grid of several levels that files values by their boxes and returns candidates for a
 * query box. A box goes into the finest level where both its corners fall into one cell, and
 * queries walk from the coarsest level to the finest. Each filed value gets a handle, which cells
 * store and which is reused after removal. Levels have to be set up with init or reset before
 * anything can be filed.
 */
#include "game/characters/collisions/ObjectGridT.h"

#include <gtest/gtest.h>

#include <vector>

using Kesto::AARectangle;
using Kesto::Vector2;

namespace {

using Grid = ObjectGridT<unsigned short>;

// Collects the values in the order the query visits them, so the tests can check order as well as
// content. The end is tested before each read, since a query may find nothing.
std::vector<unsigned short> query(const Grid& grid, const AARectangle& box) {
    std::vector<unsigned short> values;
    Grid::Query q(grid);
    for (q.begin(box); !q.isEnd(); q.next()) values.push_back(q.value());
    return values;
}

TEST(ObjectGridTest, LevelsAndCellsOfAWorld) {
    // Cell sizes double from level to level, but the coarsest level need not be a single cell: a
    // world of 10 with cells of 4 stops at size 8 with two cells per axis.
    const struct {
        Vector2 world, cell;
        int32_t levels;
        int32_t coarsestCells; // per axis (x)
        float coarsestSize;
    } rows[] = {
        {{20, 10}, {20, 20}, 1, 1, 20.0f},
        {{10, 10}, {1, 1}, 5, 1, 16.0f}, // cells 1, 2, 4, 8, 16
        {{10, 10}, {4, 4}, 2, 2, 8.0f},
        {{28, 31}, {31, 31}, 1, 1, 31.0f}, // the collision solver's single cell
        {{8, 8}, {1, 1}, 4, 1, 8.0f},      // a power of two needs no extra level
        {{0, 0}, {0, 0}, 1, 1, 1.0f},      // an empty world and no cell size still give one level
    };
    for (const auto& row : rows) {
        Grid grid;
        grid.init(row.world, row.cell);
        // An ASSERT, because the level index below is derived from the expected count.
        ASSERT_EQ(grid.getLevelCount(), row.levels) << row.world.x << " / " << row.cell.x;
        EXPECT_EQ(grid.getLevelDims(row.levels - 1).x, row.coarsestCells);
        EXPECT_EQ(grid.getLevelCellSize(row.levels - 1).x, row.coarsestSize);
    }
}

TEST(ObjectGridTest, ABoxIsFiledInTheFinestLevelWhoseOneCellHoldsIt) {
    Grid grid;
    // Level 0 has 3 cells per axis with borders at 4 and 8, level 1 has 2 cells with a border at
    // 8. Box (5, 9, 6, 9.5) falls into 5 / 4 = 1 and 9 / 4 = 2. A box from x = 7 to 9 fits no cell
    // on either level and is filed in the coarsest one under its lower corner.
    grid.init({10, 10}, {4, 4});
    const struct {
        AARectangle box;
        int16_t level;
        int32_t x, y;
    } rows[] = {
        {{1, 1, 2, 2}, 0, 0, 0},
        {{5, 9, 6, 9.5f}, 0, 1, 2},
        {{3, 1, 5, 2}, 1, 0, 0}, // crosses x = 4, fits the 8-cell
        {{7, 0, 9, 1}, 1, 0, 0}, // crosses x = 8 even at the coarsest level
        {{8.5f, 8.5f, 9, 9}, 0, 2, 2},
        {{-5, -5, -1, -1}, 0, 0, 0}, // outside: clamped into the world
        {{50, 50, 60, 60}, 0, 2, 2},
    };
    for (const auto& row : rows) {
        const auto where = grid.findLevel(row.box);
        EXPECT_EQ(where.level, row.level) << row.box.minX << "," << row.box.minY;
        EXPECT_EQ(where.x, row.x) << row.box.minX << "," << row.box.minY;
        EXPECT_EQ(where.y, row.y) << row.box.minX << "," << row.box.minY;
    }
    const int32_t handle = grid.insert({7, 0, 9, 1}, 42);
    // The handle has to be non-negative before it is cast to uint16_t below.
    ASSERT_GE(handle, 0);
    EXPECT_EQ(grid.getLocation(static_cast<uint16_t>(handle)).level, 1);
    EXPECT_EQ(grid.cellAt(1, 0, 0).size(), 1u);
}

TEST(ObjectGridTest, OneCellWorldReturnsEveryValueInFilingOrder) {
    Grid grid;
    grid.init({20, 10}, {20, 20});
    const AARectangle boxes[] = {{15, 5, 16, 6}, {0, 0, 1, 1}, {30, 30, 31, 31}, {2, 8, 19, 9}};
    unsigned short value = 100;
    for (const AARectangle& box : boxes) grid.insert(box, value++);
    // The grid returns candidates, not hits: this query overlaps only the box of 101, yet the
    // shared cell yields all four values. Callers still have to compare boxes themselves.
    EXPECT_EQ(query(grid, {0, 0, 0.5f, 0.5f}), (std::vector<unsigned short>{100, 101, 102, 103}));
    EXPECT_EQ(query(grid, {19, 9, 19, 9}), (std::vector<unsigned short>{100, 101, 102, 103}));
}

TEST(ObjectGridTest, QueriesVisitCoarseLevelsFirstAndOnlyTouchedCells) {
    Grid grid;
    grid.init({10, 10}, {4, 4});
    grid.insert({1, 1, 2, 2}, 1);       // level 0, cell (0, 0)
    grid.insert({5, 1, 6, 2}, 2);       // level 0, cell (1, 0)
    grid.insert({3, 1, 5, 2}, 3);       // level 1, cell (0, 0)
    grid.insert({8.5f, 8.5f, 9, 9}, 4); // level 0, cell (2, 2)
    grid.insert({1.5f, 1, 1.8f, 2}, 5); // level 0, cell (0, 0), after 1
    EXPECT_EQ(query(grid, {0, 0, 3, 3}), (std::vector<unsigned short>{3, 1, 5}));
    // Value 3 comes from level 1. Level 0 then goes along x before y: cell (0, 0) gives 1 and 5,
    // cell (1, 0) gives 2 and cell (2, 2) gives 4.
    EXPECT_EQ(query(grid, {0, 0, 9, 9}), (std::vector<unsigned short>{3, 1, 5, 2, 4}));
    // On level 1 this box touches cell (1, 1), so value 3 in cell (0, 0) is not met.
    EXPECT_EQ(query(grid, {8.2f, 8.2f, 9, 9}), (std::vector<unsigned short>{4}));
}

TEST(ObjectGridTest, HandlesAreRecycledAndTheCapacityDoubles) {
    Grid grid;
    grid.init({10, 10}, {1, 1});
    for (unsigned short i = 0; i < 10; ++i) EXPECT_EQ(grid.insert({1.2f, 1.2f, 1.8f, 1.8f}, i), i);
    grid.remove(5);
    EXPECT_EQ(query(grid, {1.2f, 1.2f, 1.8f, 1.8f}).size(), 9u);
    // A freed handle is the next one given out, so an old handle kept after remove may refer to
    // another value.
    EXPECT_EQ(grid.insert({3.2f, 3.2f, 3.5f, 3.5f}, 77), 5);
    EXPECT_EQ(query(grid, {3.2f, 3.2f, 3.5f, 3.5f}), (std::vector<unsigned short>{77}));

    Grid full;
    full.init({10, 10}, {10, 10});
    for (uint32_t i = 0; i < 1024; ++i) ASSERT_EQ(full.insert({0, 0, 1, 1}, 1), i);
    EXPECT_EQ(full.getCapacity(), 1024u);
    // After the capacity doubles from 1024 to 2048, the new handles are given out from the top:
    // 2047, then 2046. Handles therefore say nothing about filing order.
    EXPECT_EQ(full.insert({0, 0, 1, 1}, 2), 2047);
    EXPECT_EQ(full.getCapacity(), 2048u);
    EXPECT_EQ(full.insert({0, 0, 1, 1}, 3), 2046);
    // Removing keeps the order of the others in the cell.
    full.remove(3);
    const auto& cell = full.cellAt(0, 0, 0);
    ASSERT_EQ(cell.size(), 1025u);
    // Cells hold handles, not values. With handle 3 gone the later ones move up by one place: 1026
    // inserted less 1 removed leaves 1025, with 2046 last at index 1024.
    EXPECT_EQ(cell[2], 2u);
    EXPECT_EQ(cell[3], 4u);
    EXPECT_EQ(cell[1024], 2046u);
}

TEST(ObjectGridTest, InitEmptiesTheGridAndStrayHandlesAreIgnored) {
    Grid grid;
    grid.init({10, 10}, {1, 1});
    grid.insert({1, 1, 2, 2}, 9);
    grid.insert({1, 1, 2, 2}, 8);
    grid.remove(40000); // never handed out
    grid.remove(7);     // free
    grid.init({10, 10}, {1, 1});
    EXPECT_TRUE(query(grid, {0, 0, 9, 9}).empty());
    // Init also starts the handles over, so the first one is 0 again.
    EXPECT_EQ(grid.insert({1, 1, 2, 2}, 1), 0);
    // Rows are counted with the x cell size: a finer y cell size still files inside the level.
    Grid flat;
    flat.init({10, 10}, {1, 0.5f});
    const int32_t top = flat.insert({2.2f, 9.2f, 2.4f, 9.4f}, 5);
    ASSERT_GE(top, 0);
    // The y cell size alone would give 9.2 / 0.5 = row 18, but the level has only 10 rows, so the
    // value is filed in the last one. The query is limited in the same way and still finds it.
    EXPECT_EQ(flat.getLocation(static_cast<uint16_t>(top)).y, flat.getLevelDims(0).y - 1);
    EXPECT_EQ(query(flat, {2.2f, 9.2f, 2.4f, 9.4f}), (std::vector<unsigned short>{5}));
    Grid bare; // no level yet: nothing can be filed
    EXPECT_EQ(bare.insert({1, 1, 2, 2}, 1), Grid::kRefused);
    EXPECT_TRUE(query(bare, {0, 0, 9, 9}).empty());
}

// The grid the view system keeps over a 28 x 31 level of 1 x 1 tiles.
class LevelGridTest : public testing::Test {
protected:
    void SetUp() override { grid.reset({28, 31}, {1, 1}); }
    // The box covers the whole world, and values from outside are clamped into it, so this returns
    // everything filed.
    std::vector<unsigned short> all() { return query(grid, {0, 0, 28, 31}); }
    Grid grid;
};

TEST_F(LevelGridTest, LevelsHalveDownToOneCell) {
    // Odd counts round up, so the last row or column stays covered: 31 rows become 16 and 7
    // columns become 4.
    const int32_t dims[][2] = {{28, 31}, {14, 16}, {7, 8}, {4, 4}, {2, 2}, {1, 1}};
    ASSERT_EQ(grid.getLevelCount(), 6);
    for (int32_t level = 0; level < 6; ++level) {
        EXPECT_EQ(grid.getLevelDims(level).x, dims[level][0]) << level;
        EXPECT_EQ(grid.getLevelDims(level).y, dims[level][1]) << level;
    }
}

TEST_F(LevelGridTest, LocateTakesTheFinestLevelHoldingBothCorners) {
    // Both corners are divided by the cell size until they agree. For AcrossTwoTiles, x = 2.2 and
    // 3.8 give columns 2 and 3 at size 1, but both give 1 at size 2. In StraddlingYSixteen, y =
    // 15.5 and 16.5 differ up to size 16, so even a box of one tile ends in the single coarsest
    // cell, which every query visits.
    const struct {
        const char* name;
        AARectangle box;
        int16_t level;
        int32_t x, y;
    } rows[] = {
        {"InsideOneTile", {3.2f, 4.1f, 3.8f, 4.9f}, 0, 3, 4},
        {"AcrossTwoTiles", {2.2f, 4.1f, 3.8f, 5.9f}, 1, 1, 2},
        {"AcrossFourTiles", {3.5f, 4.5f, 4.5f, 5.5f}, 3, 0, 0},
        {"StraddlingYSixteen", {13.5f, 15.5f, 14.5f, 16.5f}, 5, 0, 0},
        {"LeftOfTheWorld", {-9, 4.2f, -8, 4.8f}, 0, 0, 4},
        {"BelowTheWorld", {3.2f, -9, 3.8f, -8}, 0, 3, 0},
        {"RightOfTheWorld", {40, 4.2f, 41, 4.8f}, 0, 27, 4},
    };
    for (const auto& row : rows) {
        const auto where = grid.locate(row.box);
        EXPECT_EQ(where.level, row.level) << row.name;
        EXPECT_EQ(where.x, row.x) << row.name;
        EXPECT_EQ(where.y, row.y) << row.name;
    }
}

TEST_F(LevelGridTest, ErasingDuringAQueryVisitsEveryRemainingCandidateOnce) {
    // Two per cell in a few cells and levels; erase every other candidate met.
    const AARectangle boxes[] = {{1.1f, 1.1f, 1.5f, 1.5f}, {1.2f, 1.2f, 1.6f, 1.6f}, {2.5f, 1.5f, 3.5f, 1.8f}, {2.6f, 1.5f, 3.4f, 1.8f}, {5.1f, 5.1f, 5.2f, 5.2f}, {0, 0, 27, 30}};
    unsigned short value = 10;
    for (const AARectangle& box : boxes) grid.add(box, value++);
    const std::vector<unsigned short> before = all();
    ASSERT_EQ(before.size(), 6u);
    std::vector<unsigned short> visited, kept;
    bool eraseThis = true;
    // The header has no step of its own: erase returns an iterator already at the next candidate,
    // and next is called only for kept values. Stepping after an erase would skip one, and the old
    // iterator is replaced instead of being used again.
    for (Grid::Iterator it = grid.query({0, 0, 28, 31}); !it.isEnd();) {
        visited.push_back(it.value());
        if (eraseThis) {
            it = grid.erase(it);
        } else {
            kept.push_back(it.value());
            it.next();
        }
        eraseThis = !eraseThis;
    }
    // Equality with the earlier list shows that no candidate was skipped or met twice, although
    // cells shrank during the walk.
    EXPECT_EQ(visited, before);
    EXPECT_EQ(all(), kept);
    // Erasing everything during one query empties the grid and frees every handle.
    for (Grid::Iterator it = grid.query({0, 0, 28, 31}); !it.isEnd();) it = grid.erase(it);
    EXPECT_TRUE(all().empty());
    // Equal counts mean that no handle is still in use.
    EXPECT_EQ(grid.getFreeCount(), grid.getCapacity());
}

TEST_F(LevelGridTest, ResetAndRemoveAllDropEverything) {
    grid.add({1, 1, 2, 2}, 1);
    grid.add({20, 20, 21, 21}, 2);
    grid.removeAll();
    EXPECT_TRUE(all().empty());
    EXPECT_EQ(grid.getLevelCount(), 6); // the levels stay
    // Works without another reset because the levels are still there, and the handles start again
    // at 0.
    EXPECT_EQ(grid.add({1, 1, 2, 2}, 3), 0);
    EXPECT_EQ(grid.getElement(0), 3);
    grid.reset({28, 31}, {1, 1});
    EXPECT_TRUE(all().empty());
    // Reset clears the stored values too: slot 0 held 3 before.
    EXPECT_EQ(grid.getElement(0), 0);
    EXPECT_EQ(grid.add({1, 1, 2, 2}, 4), 0);
}

TEST(ObjectGridLimitsTest, AWorldWithoutCellsIsOneCell) {
    const Vector2 worlds[] = {{0, 0}, {0, 12}, {12, 0}};
    for (const Vector2& world : worlds) {
        Grid grid;
        grid.reset(world, {1, 1});
        EXPECT_GE(grid.getLevelDims(0).x, 1) << world.x << "x" << world.y;
        EXPECT_GE(grid.getLevelDims(0).y, 1) << world.x << "x" << world.y;
        EXPECT_EQ(grid.add({3, 3, 4, 4}, 7), 0);
        // The query does not overlap box (3, 3, 4, 4), but the value still comes back from the
        // cell both share.
        EXPECT_EQ(query(grid, {0, 0, 1, 1}), (std::vector<unsigned short>{7}));
    }
}

TEST(ObjectGridLimitsTest, TheLastHandleIsValidAndTheNextValueIsRefused) {
    Grid grid;
    grid.reset({4, 4}, {4, 4});
    std::vector<bool> seen(Grid::kMaxHandles, false);
    // The counter is wider than the value type: an unsigned short would wrap after 65535 and never
    // reach the limit.
    for (uint32_t i = 0; i < Grid::kMaxHandles; ++i) {
        const int32_t handle = grid.add({1, 1, 2, 2}, static_cast<unsigned short>(i));
        ASSERT_GE(handle, 0) << i;
        ASSERT_LT(handle, static_cast<int32_t>(Grid::kMaxHandles));
        seen[static_cast<size_t>(handle)] = true;
    }
    EXPECT_TRUE(seen[0xFFFF]);                 // 65535 is a handle like any other
    // Doubling from 32768 to 65536 gives out the new handles from the top, so value 32768, the
    // first after the growth, gets handle 65535.
    EXPECT_EQ(grid.getElement(0xFFFF), 32768); // the first handle of the last doubling
    // The refusal is reported on standard output, so capturing has to start before the add.
    testing::internal::CaptureStdout();
    EXPECT_EQ(grid.add({1, 1, 2, 2}, 9), Grid::kRefused);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("refused"), std::string::npos);
    // Removing the last handle makes room for exactly one more.
    grid.remove(0xFFFF);
    // The result is an int32_t, so the valid handle 65535 stays distinct from kRefused.
    EXPECT_EQ(grid.add({1, 1, 2, 2}, 9), 0xFFFF);
}

} // namespace
