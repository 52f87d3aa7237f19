/*
 * Checks the helpers for an eight-bit mask of neighbouring cells and for arrays of entity
 * pointers. The mask tests run tables of inputs through the offset and counting functions, and the
 * grid part follows one array from allocation to a repeated free.
 */
#include "game/world/NeighbourMask.h"

#include <gtest/gtest.h>

namespace {

TEST(NeighbourMaskTest, OffsetsOfTheEightBits) {
    const struct {
        uint32_t bit;
        // 3 has two bits set and 256 lies above the eighth bit, so like 0 they give no offset.
        NeighbourOffset offset;
    } rows[] = {{1, {0, 1}}, {2, {1, 0}}, {4, {0, -1}}, {8, {-1, 0}}, {16, {1, 1}}, {32, {1, -1}}, {64, {-1, -1}}, {128, {-1, 1}}, {3, {0, 0}}, {0, {0, 0}}, {256, {0, 0}}};
    for (const auto& row : rows) EXPECT_EQ(neighbourOffset(row.bit), row.offset) << row.bit;
}

TEST(NeighbourMaskTest, CountsCombinationsAndGrids) {
    const struct {
        uint32_t mask, first, end, count;
    } rows[] = {{0xFF, 0, 8, 8}, {0x0F, 4, 8, 0}, {0xAB, 5, 5, 0}, {0xAB, 6, 2, 0}, {0x81, 0, 8, 2}, {0xF0, 4, 8, 4}};
    for (const auto& row : rows) {
        EXPECT_EQ(countMatchingNeighbours(row.mask, row.first, row.end), row.count) << row.mask << " " << row.first;
    }
    EXPECT_EQ(countOrthogonalNeighbours(0xF0), 0u);
    EXPECT_EQ(countDiagonalNeighbours(0xF0), 4u);
    // 0x1B sets bits 0, 1, 3 and 4; bit 4 is a diagonal, which leaves three.
    EXPECT_EQ(countOrthogonalNeighbours(0x1B), 3u);
    EXPECT_EQ(neighbourMaskOr(0x11, 0x06), 0x17u);
    EXPECT_EQ(neighbourMaskAnd(0x13, 0x06), 0x02u);

    Kesto::Entity** grid = allocEntityGrid(12);
    ASSERT_NE(grid, nullptr);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(grid[i], nullptr);
    Kesto::Entity** alias = grid;
    // Clearing resets only the alias, and grid still has to be freed.
    clearEntityGridPtr(alias);
    EXPECT_EQ(alias, nullptr);
    freeEntityGrid(grid);
    EXPECT_EQ(grid, nullptr);
    freeEntityGrid(grid);
    EXPECT_EQ(grid, nullptr);
    EXPECT_EQ(allocEntityGrid(0), nullptr);
}

} // namespace
