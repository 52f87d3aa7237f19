#include "game/world/ViewPresence.h"

#include "engine/core/hash/HashedName.h"
#include "engine/ecs/Component.h"
#include "engine/ecs/Entity.h"

#include <cstdint>

namespace {
constexpr uint32_t kDrawable = Kesto::djb2Hash("DrawableCpt");
constexpr uint32_t kViewLayer = Kesto::djb2Hash("ViewLayerCpt");

// The view components are the presentation's: the base knows them by their component names alone.
bool hasComponentNamed(const Kesto::Entity* entity, uint32_t name) {
    if (!entity) return false;
    for (const Kesto::Entity::ComponentPair& entry : entity->getComponents())
        if (entry.second->getHashedName().value == name) return true;
    return false;
}
} // namespace

bool hasDrawable(const Kesto::Entity* entity) {
    return hasComponentNamed(entity, kDrawable);
}

bool hasViewLayer(const Kesto::Entity* entity) {
    return hasComponentNamed(entity, kViewLayer);
}
