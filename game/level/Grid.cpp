/*
 * Keeps one layer's cells in a row-major array and checks the coordinates of its lookups.
 * cellIndex does the mapping for lookups and resize alike, from the layer's own size. allocate
 * starts an empty layer, while resize fills a second array and swaps it in at the end.
 */
#include "game/level/Grid.h"

#include "engine/core/log/Log.h"
#include "game/level/Level.h"
#include "game/level/LevelCells.h"
#include "game/level/LevelDocument.h"

int32_t cellIndex(int32_t col, int32_t row, int32_t width, int32_t height) {
    if (col < 0 || row < 0 || col >= width || row >= height) return -1;
    // Widened to 64 bits before multiplying, so an index too large for int32_t gives -1 instead of
    // overflowing. At width 10, column 3 of row 2 is 23.
    const int64_t index = static_cast<int64_t>(col) + static_cast<int64_t>(width) * row;
    return index <= INT32_MAX ? static_cast<int32_t>(index) : -1;
}

void Grid::allocate() {
    // A negative count becomes 0, as the cast to size_t below would turn it into a huge size.
    m_width = m_level->cellCountX > 0 ? m_level->cellCountX : 0;
    m_height = m_level->cellCountY > 0 ? m_level->cellCountY : 0;
    m_cells.assign(static_cast<size_t>(m_width) * static_cast<size_t>(m_height), nullptr);
}

bool Grid::resize(int32_t x, int32_t y, Kesto::World& world) {
    // The total cap counts this size on each layer: 100 x 50 cells on 3 layers make 15000.
    const int64_t layers = m_level && m_level->grids.size() > 1 ? static_cast<int64_t>(m_level->grids.size()) : 1;
    const int64_t cells = static_cast<int64_t>(x) * y;
    if (x <= 0 || y <= 0 || x > LevelDocument::kMaxCellsPerSide || y > LevelDocument::kMaxCellsPerSide ||
        cells > LevelDocument::kMaxCellsPerLayer || cells * layers > LevelDocument::kMaxTotalCells) {
        Kesto::printText(
            "[level] a layer cannot be resized to %d x %d cells: each side must be 1 to %d and the level's "
            "%lld layers together hold at most %lld cells\n",
            x, y, LevelDocument::kMaxCellsPerSide, static_cast<long long>(layers),
            static_cast<long long>(LevelDocument::kMaxTotalCells));
        return false;
    }
    std::vector<Kesto::Entity*> resized(static_cast<size_t>(cells), nullptr);
    for (int32_t row = 0; row < m_height; ++row) {
        for (int32_t col = 0; col < m_width; ++col) {
            Kesto::Entity*& slot = m_cells[static_cast<size_t>(cellIndex(col, row, m_width, m_height))];
            if (col < x && row < y) {
                // The index moves even though column and row stay: going from width 10 to 20,
                // column 3 of row 2 moves from 23 to 43.
                resized[static_cast<size_t>(cellIndex(col, row, x, y))] = LevelCells::takeCell(slot);
            } else if (slot) {
                LevelCells::clearCell(slot, m_level->palette, world, true);
            }
        }
    }
    // Array and size change together, and only after the loops, which still need the old size to
    // find the old slots.
    m_cells = std::move(resized);
    m_width = x;
    m_height = y;
    return true;
}

bool Grid::isInside(int32_t col, int32_t row) const { return cellIndex(col, row, m_width, m_height) >= 0; }

// The result points into m_cells, so it is valid only until the next allocate or resize.
Kesto::Entity** Grid::getCell(int32_t col, int32_t row) {
    if (!isInside(col, row)) return nullptr;
    return &m_cells[static_cast<size_t>(cellIndex(col, row, m_width, m_height))];
}

Kesto::Entity* Grid::getEntity(int32_t col, int32_t row) const {
    if (!isInside(col, row)) return nullptr;
    return m_cells[static_cast<size_t>(cellIndex(col, row, m_width, m_height))];
}
