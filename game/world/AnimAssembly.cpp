/*
 * Reaches through an entity's Skinned3DObjectCpt to its animation objects, passing a missing
 * entity or component on as null so that callers check only the result.
 */
#include "game/world/AnimAssembly.h"

#include "engine/ecs/Entity.h"
#include "game/world/Skinned3DObjectCpt.h"

Kesto::BrimCpu::Brim3DA* getEntityAssembly(Kesto::Entity* entity) {
    Skinned3DObjectCpt* object = entity ? entity->getComponent<Skinned3DObjectCpt>() : nullptr;
    return object ? object->getAssembly() : nullptr;
}

Kesto::BrimCpu::AnimPlayer* getEntityAnimPlayer(Kesto::Entity* entity) {
    Skinned3DObjectCpt* object = entity ? entity->getComponent<Skinned3DObjectCpt>() : nullptr;
    return object ? object->getAnimPlayer() : nullptr;
}
