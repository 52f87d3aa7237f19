#pragma once
// Counts, each frame, the players' characters standing in every usable entity's activation and
// deactivation circles.

#include "game/world/GameComponent.h"

#include <cstdint>
#include <vector>

namespace Kesto {
class Entity;
class EntityFilter;
} // namespace Kesto
class UsableCpt;

class UsableSystem : public GameSystem<UsableSystem> {
public:
    explicit UsableSystem(Kesto::World* world) : GameSystem<UsableSystem>(world, "UsableSystem") {}

    // "Usable filter": TransformCpt and UsableCpt on active, culled entities.
    bool userActivate() override;
    bool userDeactivate() override;

    // The counts of every usable entity, against the game engine's player characters.
    void update(int64_t gameTime);
    // Both counts of the component from 0 against the characters (those without a transform are
    // left out); nothing for a component whose entity has no transform.
    static void countCharactersInZones(UsableCpt& usable, const std::vector<Kesto::Entity*>& characters);

    Kesto::EntityFilter* getFilter() const { return m_filter; }

private:
    Kesto::EntityFilter* m_filter = nullptr;
};
