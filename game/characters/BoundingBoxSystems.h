#pragma once
// The systems that compute bounding boxes lazily and copy culling boxes from them.

#include "engine/ecs/EntityFilter.h"
#include "game/world/BoundingBoxComponents.h"

namespace Kesto {
class Graphic;
}

class BoundingBoxSystem : public GameSystem<BoundingBoxSystem> {
public:
    explicit BoundingBoxSystem(Kesto::World* world) : GameSystem(world, "BoundingBoxSystem") {}

    // The box from the entity's definition and its transform (angle 0 and no flip without one);
    // an entity without a BoundingBoxCpt is left alone.
    static void computeBox(Kesto::Entity* entity);
    // computeBox when forced or when the box is not computed yet.
    static void ensureBox(Kesto::Entity* entity, bool force);

    bool userActivate() override;
    bool userDeactivate() override;
    void onLevelStart() override;
    // Computes the unset boxes of the entities that joined "bounding box Filter" since last time.
    void update();

    Kesto::EntityFilter* getFilter() const { return m_filter; }
    // The entities whose boxes the debug overlay draws.
    Kesto::EntityFilter* getActiveFilter() const { return m_activeFilter; }

    // The entity's box in world space: its computed box moved to its position. Empty at the origin
    // for an entity without a transform or a bounding box, or whose box is not computed yet.
    static Kesto::AARectangle getWorldBox(Kesto::Entity* entity);
    // Debug overlay: the entity's world box filled in red (green for a tile) at alpha 0.8, then,
    // with a transform, a 0.2 x 0.2 square centred on its position. World y is drawn negated.
    static void drawDebugBox(Kesto::Graphic& graphic, Kesto::Entity* entity);

private:
    Kesto::EntityFilter* m_filter = nullptr;
    Kesto::EntityFilter* m_activeFilter = nullptr;
};

class CullingSystem : public GameSystem<CullingSystem> {
public:
    explicit CullingSystem(Kesto::World* world) : GameSystem(world, "CullingSystem") {}

    // The entity's culling box := its bounding box.
    static void copyBox(Kesto::Entity* entity);

    bool userActivate() override;
    bool userDeactivate() override;
    void onLevelStart() override;
    // Copies the boxes of the entities that joined "Culling Filter" since last time.
    void update();

    Kesto::EntityFilter* getFilter() const { return m_filter; }

private:
    Kesto::EntityFilter* m_filter = nullptr;
};
