#pragma once
// Owns the filter of the active entities whose views carry a ViewTransformCpt; the painter applies
// the components itself, so the per-frame update has nothing to do.

#include "game/world/GameComponent.h"

namespace Kesto {
class EntityFilter;
}

class ViewTransformSystem : public GameSystem<ViewTransformSystem> {
public:
    explicit ViewTransformSystem(Kesto::World* world) : GameSystem<ViewTransformSystem>(world, "ViewTransformSystem") {}

    // "ViewTransform filter": TransformCpt, ViewTransformCpt, tags Active and Culled.
    bool userActivate() override;
    bool userDeactivate() override;
    void update() {}
    Kesto::EntityFilter* getFilter() const { return m_filter; }

private:
    Kesto::EntityFilter* m_filter = nullptr;
};
