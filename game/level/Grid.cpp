#include "game/level/Grid.h"

#include "game/level/Level.h"

int32_t cellIndex(int32_t col, int32_t row, int32_t width, int32_t height) {
    if (col < 0 || row < 0 || col >= width || row >= height) return -1;
    const int64_t index = static_cast<int64_t>(col) + static_cast<int64_t>(width) * row;
    return index <= INT32_MAX ? static_cast<int32_t>(index) : -1;
}

void Grid::allocate() {
    const int64_t x = m_level->cellCountX > 0 ? m_level->cellCountX : 0;
    const int64_t y = m_level->cellCountY > 0 ? m_level->cellCountY : 0;
    m_cells.assign(static_cast<size_t>(x * y), nullptr);
}

bool Grid::isInside(int32_t col, int32_t row) const {
    const int32_t index = cellIndex(col, row, m_level->cellCountX, m_level->cellCountY);
    return index >= 0 && static_cast<size_t>(index) < m_cells.size();
}

Kesto::Entity** Grid::getCell(int32_t col, int32_t row) {
    if (!isInside(col, row)) return nullptr;
    return &m_cells[static_cast<size_t>(cellIndex(col, row, m_level->cellCountX, m_level->cellCountY))];
}

Kesto::Entity* Grid::getEntity(int32_t col, int32_t row) const {
    if (!isInside(col, row)) return nullptr;
    return m_cells[static_cast<size_t>(cellIndex(col, row, m_level->cellCountX, m_level->cellCountY))];
}
