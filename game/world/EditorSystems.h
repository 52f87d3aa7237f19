#pragma once
// Systems of the level editor and the debug tools.

#include "game/world/EditorComponents.h"

GULPER_SYSTEM(EditorCellSystem)
GULPER_SYSTEM(DebugOnlineSystem)

class DebugHeroSystem : public GameSystem<DebugHeroSystem> {
public:
    explicit DebugHeroSystem(Kesto::World* world) : GameSystem<DebugHeroSystem>(world, "DebugHeroSystem") {}
    void update(float ms) { (void)ms; }
};

class DebugGraphicSystem : public GameSystem<DebugGraphicSystem> {
public:
    explicit DebugGraphicSystem(Kesto::World* world) : GameSystem<DebugGraphicSystem>(world, "DebugGraphicSystem") {}
    void update(float ms) { (void)ms; }
};

// The debug windows of the selected entities.
class EntityGizmoSystem : public GameSystem<EntityGizmoSystem> {
public:
    explicit EntityGizmoSystem(Kesto::World* world) : GameSystem<EntityGizmoSystem>(world, "EntityGizmoSystem") {}
    void update() {}
};
