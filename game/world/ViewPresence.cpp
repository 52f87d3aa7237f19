#include "game/world/ViewPresence.h"

#include "engine/ecs/Component.h"
#include "engine/ecs/Entity.h"

// Declared only: a component's type id does not depend on its contents.
class DrawableCpt;
class ViewLayerCpt;

namespace {
template <class C>
bool hasComponent(const Kesto::Entity* entity) {
    return entity && entity->getComponent(Kesto::Component<C>::GetTypeId()) != nullptr;
}
} // namespace

bool hasDrawable(const Kesto::Entity* entity) { return hasComponent<DrawableCpt>(entity); }

bool hasViewLayer(const Kesto::Entity* entity) { return hasComponent<ViewLayerCpt>(entity); }
