#include "game/world/ViewPresence.h"

#include "engine/ecs/Component.h"
#include "engine/ecs/Entity.h"

// A component type's id belongs to the engine's component template, not to the class: the base asks
// for the presentation's two view components by their names alone, without their definitions.
class DrawableCpt;
class ViewLayerCpt;

bool hasDrawable(const Kesto::Entity* entity) {
    return entity && entity->getComponent(Kesto::Component<DrawableCpt>::GetTypeId()) != nullptr;
}

bool hasViewLayer(const Kesto::Entity* entity) {
    return entity && entity->getComponent(Kesto::Component<ViewLayerCpt>::GetTypeId()) != nullptr;
}
