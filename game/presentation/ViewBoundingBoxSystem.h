#pragma once
// Gives every entity with a view layer its view box: a view box of its own is turned and mirrored
// with the entity's transform (right angles only) once each time the entity joins; an entity
// without one gets a copy of its collision box.

#include "game/world/GameComponent.h"

namespace Kesto {
class Entity;
class EntityFilter;
} // namespace Kesto

class ViewBoundingBoxSystem : public GameSystem<ViewBoundingBoxSystem> {
public:
    explicit ViewBoundingBoxSystem(Kesto::World* world) : GameSystem<ViewBoundingBoxSystem>(world, "ViewBoundingBoxSystem") {}

    // "ViewBoundingBox Filter": entities with a ViewLayerCpt, tracked.
    bool userActivate() override;
    bool userDeactivate() override;
    // Every entity of the filter, then both tracking lists emptied.
    void onLevelStart() override;
    // The entities that joined since the last update, then both tracking lists emptied.
    void update();

    static void orientViewBox(Kesto::Entity* entity);
    Kesto::EntityFilter* getFilter() const { return m_filter; }

private:
    Kesto::EntityFilter* m_filter = nullptr;
};
