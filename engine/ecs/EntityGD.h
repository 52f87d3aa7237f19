#pragma once
// Entity template: the component definitions and tags an entity made from it receives.
// Reading templates from their files belongs to the template library.

#include "engine/ecs/ComponentGD.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Kesto {

class Dependency;

class EntityGD {
public:
    explicit EntityGD(Dependency* library = nullptr) : m_library(library) {}
    ~EntityGD() {
        for (ComponentGDBase* d : m_definitions) delete d;
    }
    EntityGD(const EntityGD&) = delete;
    EntityGD& operator=(const EntityGD&) = delete;

    // The first definition for the component type, or null.
    const ComponentGDBase* findComponentGD(uint32_t typeId) const {
        for (const ComponentGDBase* d : m_definitions) {
            if (d && d->getComponentTypeId() == typeId) return d;
        }
        return nullptr;
    }

    std::string m_name;
    uint64_t m_tags = 0;
    std::vector<ComponentGDBase*> m_definitions;
    Dependency* m_library;
};

} // namespace Kesto
