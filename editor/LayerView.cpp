/*
 * Paints a level through the editor's camera and tracks which cell the pointer is over. paintView
 * sets up projection and camera, fills the background and the grid, works out which cells are on
 * screen and then goes through the layers, handing that range to paintCells, which sorts the
 * contents and passes them to paintCell. The painting methods take their data from the LevelView,
 * while the cell stored by updateHoveredCell is read back in paintView for the highlight. World y
 * grows downwards with the rows and is negated for drawing.
 */
#include "editor/LayerView.h"

#include "editor/Editor.h"
#include "editor/EditorPreferences.h"
#include "editor/LevelView.h"
#include "engine/graphics/GameElement.h"
#include "engine/core/math/Matrix44.h"
#include "engine/ecs/Entity.h"
#include "engine/graphics/Graphic.h"
#include "game/level/Grid.h"
#include "game/level/Level.h"
#include "game/level/LevelCells.h"
#include "game/presentation/ViewLayerCpt.h"
#include "game/presentation/ViewOffsetCpt.h"
#include "game/world/Camera.h"
#include "game/world/WorldComponents.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace Kesto;

namespace {

// Without an owning editor the defaults are returned; they are static, so the reference stays
// valid after the call.
const EditorPreferences& preferencesOf(const LevelView& levelView) {
    static const EditorPreferences defaults;
    const Editor* editor = levelView.getOwner();
    return editor ? editor->getPreferences() : defaults;
}

void setColour(Graphic* graphic, const EditorColour& colour) {
    graphic->setColor(colour.r, colour.g, colour.b);
    graphic->setAlpha(colour.a);
}

// The first cell of a visible range along one axis, and the one past its last, within [0, count).
void visibleRange(float centre, float halfScreen, float zoom, float cellSize, int32_t count, int32_t& first, int32_t& end) {
    // A zoom or cell size of zero would divide by zero and a NaN centre would reach the integer
    // cast, so such input falls back to the whole axis.
    if (zoom <= 0.0f || cellSize <= 0.0f || !std::isfinite(centre)) {
        first = 0;
        end = count;
        return;
    }
    // With centre 10, half screen 8, zoom 2, cell size 1 and count 12, low is 6 and high is 14, so
    // first becomes 6 and end is 15 cut to 12.
    const float low = (centre - halfScreen / zoom) / cellSize;
    const float high = (centre + halfScreen / zoom) / cellSize;
    // Clamped while still a float, because casting a float beyond the int32_t range is undefined.
    first = static_cast<int32_t>(std::clamp(std::floor(low), 0.0f, static_cast<float>(count)));
    end = static_cast<int32_t>(std::clamp(std::floor(high) + 1.0f, 0.0f, static_cast<float>(count)));
}

// Carries the cell's position along with its entity, since sorting by view layer gives up the grid
// order.
struct PlacedCell {
    const Entity* entity;
    int32_t column;
    int32_t row;
};

} // namespace

void LayerView::paintView(Graphic* graphic, LevelView& levelView, float width, float height) {
    Level* level = levelView.getLevel();
    if (!graphic || !level) return;
    const EditorPreferences& preferences = preferencesOf(levelView);
    Editor* editor = levelView.getOwner();
    Game::Camera ownCamera;
    Game::Camera& camera = editor ? editor->getCamera() : ownCamera;
    // The editor's camera is held by reference, so the viewport size set here stays with it after
    // the painting.
    camera.setViewportSize(static_cast<int>(width), static_cast<int>(height));

    // The projection is saved apart from pushState and set again by hand after the last popState.
    const Matrix44 projection = graphic->getProjection();
    graphic->pushState();
    graphic->setProjection(Matrix44::makeOrtho(0.0f, width, 0.0f, height, -1000.0f, 1000.0f));
    graphic->loadMatrix(Matrix44::identity());
    camera.apply(graphic);

    // The level's rectangle and its grid: a bar on every row and column boundary.
    const Vector2& origin = levelView.getOrigin();
    const Vector2& cell = levelView.getCellSize();
    const int32_t columns = std::max(level->cellCountX, 0);
    const int32_t rows = std::max(level->cellCountY, 0);
    const float levelWidth = cell.x * static_cast<float>(columns);
    const float levelHeight = cell.y * static_cast<float>(rows);
    setColour(graphic, preferences.bgColor);
    // The lower edge is the negated far side: with origin 0 and 10 rows of height 1 the rectangle
    // runs from y -10 up to 0.
    graphic->fillRect(origin.x, -origin.y - levelHeight, levelWidth, levelHeight);
    setColour(graphic, preferences.gridColor);
    const float barHeight = kGridThickness * cell.y;
    const float barWidth = kGridThickness * cell.x;
    // The bound is inclusive so that the closing edge gets its bar too: 3 rows give 4 bars, each
    // centred on its boundary by half its thickness.
    for (int32_t row = 0; row <= rows; ++row) {
        graphic->fillRect(origin.x, -(origin.y + cell.y * static_cast<float>(row)) - barHeight * 0.5f, levelWidth, barHeight);
    }
    for (int32_t column = 0; column <= columns; ++column) {
        graphic->fillRect(origin.x + cell.x * static_cast<float>(column) - barWidth * 0.5f, -origin.y - levelHeight, barWidth,
                          levelHeight);
    }

    int32_t x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    // Taking the origin off makes the camera position relative to cell (0, 0), so the results are
    // column and row indices.
    visibleRange(camera.getPosition().x - origin.x, width * 0.5f, camera.getZoom(), cell.x, columns, x0, x1);
    visibleRange(camera.getPosition().y - origin.y, height * 0.5f, camera.getZoom(), cell.y, rows, y0, y1);

    const std::vector<LayerView*>& layerViews = levelView.getLayerViews();
    const int32_t current = levelView.getCurrentLayerIndex();
    // The test compares before it decrements, so the body sees size - 1 down to 0 and the unsigned
    // index never wraps inside it; with no grids the body does not run.
    for (size_t i = level->grids.size(); i-- > 0;) {
        Grid* grid = level->grids[i];
        LayerView* layerView = i < layerViews.size() ? layerViews[i] : nullptr;
        // A grid that has no layer view yet counts as visible; it just gets no hover highlight.
        if (!grid || (layerView && !layerView->isVisible())) continue;
        graphic->pushState();
        // Set inside the pushed state, so the popState at the end of the pass keeps the half alpha
        // from reaching the next layer.
        if (static_cast<int32_t>(i) != current) graphic->setAlpha(kHiddenLayerAlpha);
        paintCells(graphic, levelView, *grid, x0, y0, x1, y1);

        // The cells that hold what the hovered cell holds.
        if (layerView) {
            const Vector2i hovered = layerView->getHoveredCell();
            const uint64_t key = LevelCells::contentKey(grid->getEntity(hovered.x, hovered.y));
            // A key of 0 means there is nothing to match. The search covers just the visible range
            // of this one layer, because each layer view has its own hovered cell.
            if (key != 0) {
                for (int32_t row = y0; row < y1; ++row) {
                    for (int32_t column = x0; column < x1; ++column) {
                        if (LevelCells::contentKey(grid->getEntity(column, row)) == key) {
                            drawCellRect(graphic, levelView, {column, row}, {column, row}, preferences.highlightColor);
                        }
                    }
                }
            }
        }
        const CellSelection& selection = levelView.getSelection();
        // The outline belongs to the current layer's pass, so layers with a lower index are
        // painted over it.
        if (static_cast<int32_t>(i) == current && selection.active) {
            drawCellRect(graphic, levelView, selection.start, selection.end, preferences.selectionBorderColor);
        }
        graphic->popState();
    }
    graphic->popState();
    graphic->setProjection(projection);
}

void LayerView::paintCells(Graphic* graphic, LevelView& levelView, Grid& grid, int32_t x0, int32_t y0, int32_t x1,
                           int32_t y1) {
    std::vector<PlacedCell> cells;
    // Negative starts are raised to 0 here, but the upper bounds are the caller's to keep within
    // the grid.
    for (int32_t row = std::max(y0, 0); row < y1; ++row) {
        for (int32_t column = std::max(x0, 0); column < x1; ++column) {
            if (const Entity* entity = grid.getEntity(column, row)) cells.push_back({entity, column, row});
        }
    }
    // By view layer type, then delta; the contents without a view layer last.
    std::stable_sort(cells.begin(), cells.end(), [](const PlacedCell& a, const PlacedCell& b) {
        const auto* la = a.entity->getComponent<ViewLayerCpt>();
        const auto* lb = b.entity->getComponent<ViewLayerCpt>();
        // Two contents without a view layer give false both ways and so count as equal, as a
        // strict weak ordering requires; the stable sort then leaves them in row and column order.
        if (!la || !lb) return la != nullptr && lb == nullptr;
        if (la->layerType != lb->layerType) return la->layerType < lb->layerType;
        return la->delta < lb->delta;
    });
    for (const PlacedCell& placed : cells) paintCell(graphic, levelView, placed.column, placed.row, placed.entity, false);
}

void LayerView::paintCell(Graphic* graphic, LevelView& levelView, int32_t column, int32_t row, const Entity* cell,
                          bool wantCursor) {
    const std::vector<PaletteElement*>* palette = levelView.getLevelPalette();
    if (!graphic || !cell || !palette || !LevelCells::getPaletteElementOfCell(*palette, cell)) return;
    const Vector2 corner = levelView.cellToWorld(column, row);
    const Vector2& size = levelView.getCellSize();
    graphic->pushState();
    // Moves to the cell's centre so that the turn and the flip pivot there: column 2, row 3 with
    // cell size 1 and origin 0 gives (2.5, -3.5).
    graphic->translate(corner.x + size.x * 0.5f, -(corner.y + size.y * 0.5f), 0.0f);
    if (const auto* transform = cell->getComponent<TransformCpt>()) {
        graphic->rotateZ(transform->orientation);
        if (transform->horizontalFlipped) graphic->scale(-1.0f, 1.0f, 1.0f);
    }
    // Applied before the scale below, so the offset counts in world units and not in sprite units.
    if (const auto* offset = cell->getComponent<ViewOffsetCpt>()) graphic->translate(offset->offset.x, -offset->offset.y, 0.0f);
    graphic->scale(1.0f / kUnitsPerCell, 1.0f / kUnitsPerCell, 1.0f);
    if (GameElement* view = levelView.getCellDrawableCache().getView(cell, wantCursor)) view->paint(graphic);
    graphic->popState();
}

void LayerView::drawCellRect(Graphic* graphic, const LevelView& levelView, const Vector2i& from, const Vector2i& to,
                             const EditorColour& colour) {
    if (!graphic) return;
    const Vector2& cell = levelView.getCellSize();
    const Vector2 low = levelView.cellToWorld(std::min(from.x, to.x), std::min(from.y, to.y));
    // One is added because the far cell is part of the rectangle: corners (3, 1) and (1, 2) run
    // from boundary (1, 1) to boundary (4, 3), in whichever order they are given.
    const Vector2 high = levelView.cellToWorld(std::max(from.x, to.x) + 1, std::max(from.y, to.y) + 1);
    const float thickX = kOutlineThickness * cell.x;
    const float thickY = kOutlineThickness * cell.y;
    const float left = low.x, right = high.x, top = -low.y, bottom = -high.y;
    graphic->pushState();
    setColour(graphic, colour);
    // The horizontal bars are longer by one vertical bar's thickness, which fills the four
    // corners.
    graphic->fillRect(left - thickX * 0.5f, top - thickY * 0.5f, right - left + thickX, thickY);
    graphic->fillRect(left - thickX * 0.5f, bottom - thickY * 0.5f, right - left + thickX, thickY);
    graphic->fillRect(left - thickX * 0.5f, bottom, thickX, top - bottom);
    graphic->fillRect(right - thickX * 0.5f, bottom, thickX, top - bottom);
    graphic->popState();
}

void LayerView::updateHoveredCell(const Vector2& screenPoint) {
    // An ignored point leaves the previous hovered cell in place; it does not reset it to (-1,
    // -1).
    if (!m_levelView || screenPoint.x < 0.0f || screenPoint.y < 0.0f) return;
    const Editor* editor = m_levelView->getOwner();
    const Game::Camera ownCamera;
    const Game::Camera& camera = editor ? editor->getCamera() : ownCamera;
    // The result is not limited to the level, so readers of the hovered cell must expect indices
    // outside the grid.
    m_hoveredCell = m_levelView->worldToCell(camera.screenToWorld(screenPoint));
}
