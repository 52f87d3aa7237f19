#pragma once
// The animation side of an entity's skinned 3D object.

#include "engine/brimhigh/Brim3DA.h"

namespace Kesto {
class Entity;
}

// The 3D assembly of the entity's skinned object, made on first use; null when the entity is null
// or has no Skinned3DObjectCpt.
Kesto::BrimCpu::Brim3DA* getEntityAssembly(Kesto::Entity* entity);
// The animation player of that assembly, or null.
Kesto::BrimCpu::AnimPlayer* getEntityAnimPlayer(Kesto::Entity* entity);
