#pragma once
// Keeps the 3D scene camera's target on the level camera, shaken by the camera modifier's shake,
// which fades by the second; stands still while the in-game camera glides. Owns the level camera
// through the modifier component: set at level start, deleted at level end.

#include "game/world/GameComponent.h"

#include <cstdint>

namespace Kesto {
class EntityFilter;
}

class CameraModifierSystem : public GameSystem<CameraModifierSystem> {
public:
    explicit CameraModifierSystem(Kesto::World* world) : GameSystem<CameraModifierSystem>(world, "CameraModifierSystem") {}

    // "CameraModifier filter": TransformCpt and CameraModifierCpt, tags Active and Culled.
    bool userActivate() override;
    bool userDeactivate() override;
    // Every modifier follows the game engine's current camera.
    void onLevelStart() override;
    // The level camera is deleted once, and no modifier points at it any more.
    void onLevelEnd() override;

    void addShakeToAll(float amount);
    // Unless the in-game camera glides: for each modifier with a camera, this frame's shake offset,
    // then the decay over dt ms, then the scene's target = the camera's position + the offset.
    void update(int64_t dt);

    Kesto::EntityFilter* getFilter() const { return m_filter; }

private:
    Kesto::EntityFilter* m_filter = nullptr;
};
