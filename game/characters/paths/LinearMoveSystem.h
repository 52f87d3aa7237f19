#pragma once
// Drives the entities that drift in a straight line from their start position: position = start
// + velocity x (game time - start time). A dead mover stops where it is.

#include "game/characters/paths/PathComponents.h"
#include "game/world/GameComponent.h"

#include <cstdint>

namespace Kesto {
class Entity;
class EntityFilter;
} // namespace Kesto

class LinearMoveSystem : public GameSystem<LinearMoveSystem> {
public:
    explicit LinearMoveSystem(Kesto::World* world) : GameSystem<LinearMoveSystem>(world, "LinearMoveSystem") {}

    bool userActivate() override;
    bool userDeactivate() override;

    // New movers face their velocity and get their bounding box; then every active, culled mover is
    // placed for the game time t (ms).
    void update(int64_t t);
    // Flipped when moving right, and its bounding box made.
    static void initMover(Kesto::Entity* entity);

private:
    Kesto::EntityFilter* m_filter = nullptr;
};
