#pragma once
// Decides every frame which 2D view entities are on screen and in which order they are drawn.
// The off-screen view entities sit in an entity grid under their view bounds; the on-screen ones
// carry the tag DisplayCulled (the tag means "passed culling": visible). Each frame the grid takes
// in newcomers and movers and lets leavers go, culling swaps entities between the grid and the
// visible set against the camera's view rectangle, and sort lists the visible ones in draw order:
// foreground decoration, gameplay elements from the highest y down, background decoration.
//
// Every entity of the layer-view filter is, from the first grid update after it joined, either in
// the grid or tagged DisplayCulled, never both. Each entity's grid index is kept beside it, so a
// leaver or a mover is found without scanning the grid's element table.

#include "engine/core/math/AARectangle.h"
#include "engine/core/math/Vector2.h"
#include "game/presentation/EntityGrid.h"
#include "game/world/GameComponent.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace Kesto {
class Entity;
class Graphic;
class EntityFilter;
} // namespace Kesto
class TransformCpt;
class ViewLayerCpt;

class ViewSystem : public GameSystem<ViewSystem> {
public:
    struct DrawEntry {
        ViewLayerCpt* layer;
        TransformCpt* transform;
    };

    explicit ViewSystem(Kesto::World* world) : GameSystem<ViewSystem>(world, "ViewSystem") {}

    // "Layerview filter" (ViewLayerCpt, ViewBoundingBoxCpt, tags Active and Culled, no
    // DestroyEntityCpt; tracked) and "DisplayCulled filter" (tags Active and DisplayCulled, no
    // DestroyEntityCpt).
    bool userActivate() override;
    bool userDeactivate() override;
    // Sizes the grid to the loaded level (one cell per tile; a level without cells on an axis
    // counts as one cell) and empties it and the draw list.
    void onLevelStart() override;
    // Empties the grid and the draw list.
    void onLevelEnd() override;

    // Lets the leavers of the layer-view filter go from the grid or the visible set.
    void cleanup();
    // Newcomers into the grid, leavers out, the view rectangle from the camera, and the off-screen
    // entities that moved (tiles excepted) filed again under their new bounds.
    void updateQuadTree();
    // Its first half alone, for a world nobody looks at (no culling reads the grid): newcomers
    // into the grid, leavers out, nothing moved.
    void updateGridMembers();
    // Visible entities whose bounds left the view rectangle back into the grid; grid entities whose
    // bounds meet it (edges included) out of the grid and tagged DisplayCulled.
    void culling();
    // The draw list rebuilt from the visible set, in draw order.
    void sort();
    // Runs every layer-view entity's views (on screen or not), tiles excepted.
    void executeViews(int64_t ms);

    // Paints the draw list's entries of one layer type, in draw-list order.
    void render(Kesto::Graphic* graphic, int32_t layerType);
    // Paints one entity inside the current display pass: its position and depth bias, its view
    // transform, its orientation, its flip, its view offset, then sprite units; then its drawable,
    // text label and filled rectangle, in that order. The graphic's state and the draw-transform
    // stack come back as they were.
    static void paintEntityView(Kesto::Entity* entity, Kesto::Graphic* graphic);

    // The view box moved to the entity's position plus its view offset turned by its orientation.
    static Kesto::AARectangle computeViewBounds(const Kesto::Entity* entity);
    // The draw order: layer type ascending; among gameplay elements the higher y first; otherwise
    // the template hash ascending.
    static bool drawsBefore(const DrawEntry& a, const DrawEntry& b);

    const std::vector<DrawEntry>& getDrawList() const { return m_drawList; }
    const Kesto::AARectangle& getViewRectangle() const { return m_viewRectangle; }
    const Kesto::Vector2& getWorldSize() const { return m_worldSize; }
    const EntityGrid& getGrid() const { return m_grid; }
    bool isInGrid(const Kesto::Entity* entity) const;
    size_t getGridCount() const { return m_gridIndex.size(); }
    Kesto::EntityFilter* getLayerViewFilter() const { return m_layerViewFilter; }
    Kesto::EntityFilter* getVisibleFilter() const { return m_visibleFilter; }

private:
    void removeLeavers();
    void addNewEntities();
    void updateViewRectangle();
    void addToGrid(Kesto::Entity* entity, const Kesto::AARectangle& bounds);
    // False when the entity was not in the grid.
    bool removeFromGrid(Kesto::Entity* entity);
    void emptyGrid();

    EntityGrid m_grid;
    Kesto::AARectangle m_viewRectangle{0.0f, 0.0f, 0.0f, 0.0f};
    Kesto::Vector2 m_worldSize{1.0f, 1.0f};
    Kesto::EntityFilter* m_layerViewFilter = nullptr;
    Kesto::EntityFilter* m_visibleFilter = nullptr;
    std::vector<DrawEntry> m_drawList;
    // The grid index of each entity in the grid.
    std::unordered_map<const Kesto::Entity*, uint16_t> m_gridIndex;
};
