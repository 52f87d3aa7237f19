#pragma once
// Moves every bone-hooked entity to its bone once a frame: the bone's world x and y become the
// entity's position and its z the entity's view depth; with "applyRotation" the entity takes its
// parent's orientation. Without a bone name, or while the body shows nothing, the entity follows
// its parent's position; a parent without a 3D body leaves it where it is.

#include "game/world/GameComponent.h"

#include <cstdint>

namespace Kesto {
class Entity;
class EntityFilter;
} // namespace Kesto

class HookToBoneSystem : public GameSystem<HookToBoneSystem> {
public:
    explicit HookToBoneSystem(Kesto::World* world) : GameSystem<HookToBoneSystem>(world, "HookToBoneSystem") {}

    // "HookToBones Filter": HookToBoneCpt and TransformCpt on active, culled entities.
    bool userActivate() override;
    bool userDeactivate() override;

    // Every hooked entity of the filter (ms unused: the bones are where the bodies left them).
    void update(int64_t ms);
    void updateHook(Kesto::Entity* hooked);
    Kesto::EntityFilter* getFilter() const { return m_filter; }

private:
    Kesto::EntityFilter* m_filter = nullptr;
};
