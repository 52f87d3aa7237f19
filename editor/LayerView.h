#pragma once
// What the editor shows of one layer of an open level: the layer, whether it is shown and the cell
// under the pointer.

#include "game/level/LevelPath.h"

#include <cstdint>

class Grid;
class LevelView;

class LayerView {
public:
    LayerView(LevelView* levelView, Grid* grid) : m_levelView(levelView), m_grid(grid) {}
    virtual ~LayerView() = default;
    LayerView(const LayerView&) = delete;
    LayerView& operator=(const LayerView&) = delete;

    LevelView* getLevelView() const { return m_levelView; }
    Grid* getGrid() const { return m_grid; }
    bool isVisible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }
    // The cell under the pointer, (-1, -1) for none.
    const Vector2i& getHoveredCell() const { return m_hoveredCell; }
    void setHoveredCell(const Vector2i& cell) { m_hoveredCell = cell; }
    // Free for the tools that mark one of the layer's items; -1 for none.
    int32_t getToolIndex() const { return m_toolIndex; }
    void setToolIndex(int32_t index) { m_toolIndex = index; }

private:
    LevelView* m_levelView;
    Grid* m_grid;
    bool m_visible = true;
    Vector2i m_hoveredCell{-1, -1};
    int32_t m_toolIndex = -1;
};
