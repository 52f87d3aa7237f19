#pragma once
// Base of concrete systems: a System that is also a Dependency child of its world, found through
// the service tree by its class.

#include "engine/ecs/Dependency.h"
#include "engine/ecs/System.h"
#include "engine/ecs/World.h"

namespace Kesto {

template <class T>
class SystemT : public System, public Dependency {
public:
    SystemT(World* world, uint32_t typeHash)
        : System(world, typeHash), Dependency(Private::DependencyTypeIdGenerator<T>::GetId(), world) {
        world->registerChild(Private::DependencyTypeIdGenerator<T>::GetId(), static_cast<Dependency*>(this));
    }
    ~SystemT() override = default;
};

} // namespace Kesto
