#pragma once
// The animation side of an entity's skinned 3D object.

#include "engine/brimhigh/Brim3DA.h"

namespace Kesto {
class Entity;
}

// The 3D assembly of the entity's skinned object; null when the entity is null, has no
// Skinned3DObjectCpt or its body is not an assembly.
Kesto::BrimCpu::Brim3DA* getEntityAssembly(Kesto::Entity* entity);
// The animation player of that assembly, else of the body's single object; null without one.
Kesto::BrimCpu::AnimPlayer* getEntityAnimPlayer(Kesto::Entity* entity);
