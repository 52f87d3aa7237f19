#pragma once
// The maze's wormholes: their orientation and decoration at level start, the nearest-wormhole
// query and their closing by the glitch zone. The teleport itself belongs to the movement rules.

#include "engine/core/math/Vector2.h"
#include "game/world/WormholeCpt.h"
#include "game/world/GameComponent.h"

namespace Kesto {
class Entity;
class EntityFilter;
} // namespace Kesto

class WormholeSystem : public GameSystem<WormholeSystem> {
public:
    explicit WormholeSystem(Kesto::World* world) : GameSystem<WormholeSystem>(world, "WormholeSystem") {}

    // "Wormhole filter": TransformCpt and WormholeCpt.
    bool userActivate() override;
    bool userDeactivate() override;
    // Each wormhole faces its entry direction (orientation = direction angle + 90 degrees) and gets
    // the cube skin's wormhole decoration as a child.
    void onLevelStart() override;

    // The wormhole nearest to the position strictly within range (the first of equals in filter
    // order), or null.
    Kesto::Entity* findNearestWormhole(const Kesto::Vector2& position, float range) const;
    // Closes an open wormhole: every child but the decoration is destroyed. A closed one stays so.
    void disableWormhole(Kesto::Entity* wormhole);
    bool hasWormholes() const;
    // The orientation of a wormhole of the entry direction, in degrees.
    static float orientationOf(int32_t direction);

    Kesto::EntityFilter* getFilter() const { return m_filter; }

private:
    Kesto::EntityFilter* m_filter = nullptr;
};
