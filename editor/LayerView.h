#pragma once
// What the editor shows of one layer of an open level: the layer, whether it is shown and the cell
// under the pointer, and the painting of a level's layers through the editor camera.
//
// A level is painted in world units, one cell per cell size, with y negated (rows grow downwards
// on screen). Its layers are painted from the last to the first, so that layer 0 is on top; the
// layers that are not current are painted at half alpha. Cell contents are painted in view-layer
// order, through the drawable views of the level view's cache, authored at 51 units per cell.

#include "engine/core/math/Vector2.h"
#include "game/level/LevelPath.h"

#include <cstdint>

namespace Kesto {
class Entity;
class Graphic;
} // namespace Kesto
namespace Game {
class Camera;
}
class Grid;
class LevelView;
struct EditorColour;

class LayerView {
public:
    LayerView(LevelView* levelView, Grid* grid) : m_levelView(levelView), m_grid(grid) {}
    virtual ~LayerView() = default;
    LayerView(const LayerView&) = delete;
    LayerView& operator=(const LayerView&) = delete;

    // The grid bars' and the selection outline's thickness, in cells.
    static constexpr float kGridThickness = 0.05f;
    static constexpr float kOutlineThickness = 0.06f;
    // Sprite units per cell of the cells' drawables.
    static constexpr float kUnitsPerCell = 51.0f;
    static constexpr float kHiddenLayerAlpha = 0.5f;

    // Paints the level of levelView over a screen of width × height units, through its editor's
    // camera: the level's background and grid, then its visible layers from the last to the first
    // (the visible cells, the cells holding what the hovered cell holds, the selection outline on the
    // current layer). The graphic's state and projection are as they were afterwards.
    static void paintView(Kesto::Graphic* graphic, LevelView& levelView, float width, float height);
    // Paints the non-empty cells of columns [x0, x1) and rows [y0, y1) of the layer, by their content's
    // view layer type, then its delta; contents without a view layer come last.
    static void paintCells(Kesto::Graphic* graphic, LevelView& levelView, Grid& grid, int32_t x0, int32_t y0, int32_t x1,
                           int32_t y1);
    // Paints one cell's content at its cell: turned by its transform's orientation, mirrored by its
    // flip, moved by its view offset, scaled to the cell. Nothing for an empty cell or a content
    // whose palette element is missing.
    static void paintCell(Kesto::Graphic* graphic, LevelView& levelView, int32_t column, int32_t row,
                          const Kesto::Entity* cell, bool wantCursor);
    // Four bars of kOutlineThickness of a cell around the inclusive rectangle of cells.
    static void drawCellRect(Kesto::Graphic* graphic, const LevelView& levelView, const Vector2i& from,
                             const Vector2i& to, const EditorColour& colour);
    // The cell under a screen point (top-left origin, the units paintView was given), through the
    // editor camera, becomes the hovered cell; a point with a negative coordinate is ignored.
    void updateHoveredCell(const Kesto::Vector2& screenPoint);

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
