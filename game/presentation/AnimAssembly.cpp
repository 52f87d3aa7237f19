/*
 * Finds the 3D assembly of an entity's skinned object, creating it on the first request; asking
 * for the animation player can therefore create it too.
 */
#include "game/presentation/AnimAssembly.h"

#include "engine/ecs/Entity.h"
#include "game/presentation/PresentationComponents.h"

Kesto::BrimCpu::Brim3DA* getEntityAssembly(Kesto::Entity* entity) {
    Skinned3DObjectCpt* object = entity ? entity->getComponent<Skinned3DObjectCpt>() : nullptr;
    if (!object) return nullptr;
    if (!object->assembly) object->assembly = std::make_shared<Kesto::BrimCpu::Brim3DA>(nullptr, "");
    // The component keeps ownership; the caller merely borrows the pointer.
    return object->assembly.get();
}

Kesto::BrimCpu::AnimPlayer* getEntityAnimPlayer(Kesto::Entity* entity) {
    Kesto::BrimCpu::Brim3DA* assembly = getEntityAssembly(entity);
    return assembly ? assembly->getAnimPlayer() : nullptr;
}
