#pragma once
// Component types of the game world proper: positions and their parent/child links, death and
// the deferred destruction of entities.

#include "engine/core/math/Vector2.h"
#include "game/world/GameComponent.h"

#include <functional>
#include <map>
#include <vector>

struct TransformState {
    Kesto::Vector2 position;
    Kesto::Vector2 previousPosition;
    Kesto::Vector2 startPosition;
    // Given their values by reset.
    float orientation = 0.0f;
    bool horizontalFlipped = false;
    int32_t flipState = 0;
};

// A child entity to create once its parent exists: layout, name and initialiser.
struct PendingChild {
    uint32_t layoutHash = 0;
    uint32_t nameHash = 0;
    std::function<void(Kesto::Entity*)> initialiser;
};

struct ChildTransformState {
    std::map<uint32_t, Kesto::Entity*> children;
    std::vector<PendingChild> pendingChildren;
    // A copy keeps the entries (ids) and the pending requests, with no child entity yet.
    void dropEntityLinks() {
        for (auto& entry : children) entry.second = nullptr;
    }
};

struct ParentTransformState {
    uint32_t childNameHash = 0;
    Kesto::Entity* parent = nullptr;
    // A copy is nobody's child until a parent attaches it.
    void dropEntityLinks() { parent = nullptr; }
};

GULPER_COMPONENT_WITH(TransformCpt, TransformState)
GULPER_COMPONENT_WITH(ChildTransformCpt, ChildTransformState)
GULPER_COMPONENT_WITH(ParentTransformCpt, ParentTransformState)
GULPER_COMPONENT(KillerCpt)
GULPER_COMPONENT(DeadCpt)
GULPER_COMPONENT(AutoKillCpt)
GULPER_COMPONENT(DestroyEntityCpt)
