/*
 * Tells callers whether an entity carries a drawable or a view layer, answering false for a null
 * entity instead of dereferencing it.
 */
#include "game/world/ViewPresence.h"

#include "engine/ecs/Entity.h"
#include "game/presentation/DrawableCpt.h"
#include "game/presentation/ViewLayerCpt.h"

bool hasDrawable(const Kesto::Entity* entity) { return entity && entity->getComponent<DrawableCpt>() != nullptr; }

bool hasViewLayer(const Kesto::Entity* entity) { return entity && entity->getComponent<ViewLayerCpt>() != nullptr; }
