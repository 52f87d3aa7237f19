#pragma once
// Keeps the filter of the camera-zone components with a wanted zoom; nothing happens per frame.

#include "game/world/GameComponent.h"

#include <cstdint>

namespace Kesto {
class EntityFilter;
}

class CameraScaleModifierSystem : public GameSystem<CameraScaleModifierSystem> {
public:
    explicit CameraScaleModifierSystem(Kesto::World* world) : GameSystem<CameraScaleModifierSystem>(world, "CameraScaleModifierSystem") {}

    // "CameraScaleModifier filter": TransformCpt and CameraScaleModifierCpt, tags Active and Culled.
    bool userActivate() override;
    bool userDeactivate() override;
    void update(int64_t gameTime) { (void)gameTime; }

    Kesto::EntityFilter* getFilter() const { return m_filter; }

private:
    Kesto::EntityFilter* m_filter = nullptr;
};
