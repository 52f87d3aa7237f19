#pragma once
// Entity template: the component definitions and tags an entity made from it receives. Templates
// are read from Lua files ("GD" table) by the template library (EntityDataManager<EntityGD>).

#include "engine/ecs/ComponentGD.h"
#include "engine/reflection/Reflective.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Kesto {

class Dependency;
class Entity;

class EntityGD : public Reflective {
    KESTO_REFLECTIVE_CLASS();

public:
    explicit EntityGD(Dependency* library = nullptr) : m_library(library) {}
    // Deletes every definition.
    ~EntityGD();
    EntityGD(const EntityGD&) = delete;
    EntityGD& operator=(const EntityGD&) = delete;

    // "Tags" through the TagsManager found from the library, then "components". Answers the
    // number of definitions skipped while reading (no table, "__type__" missing or unknown).
    uint32_t reflect(ReflectiveFunctor& functor);
    // A list of polymorphic definitions under key. Reading creates each definition from its
    // "__type__" through the visitor's class set; an element that cannot be created is reported
    // and left out of the list. Answers the number left out.
    static uint32_t reflectComponents(ReflectiveFunctor& functor, std::vector<ComponentGDBase*>& list,
                                      const char* key);

    // Gives the entity the template's components (existing ones get the definition) and tags, and
    // names the template in the entity.
    void applyTo(Entity* entity) const;

    // The first definition for the component type, or null.
    const ComponentGDBase* findComponentGD(uint32_t typeId) const {
        for (const ComponentGDBase* d : m_definitions) {
            if (d && d->getComponentTypeId() == typeId) return d;
        }
        return nullptr;
    }

    void loadResources(const int32_t* options);
    void unloadResources(const int32_t* options);
    void onLoaded(Dependency* library, const uint32_t* gdHash);
    // Debug text: "GD : <name>", then each definition's tree.
    void drawDebug();

    std::string m_name;
    uint64_t m_tags = 0;
    std::vector<ComponentGDBase*> m_definitions;
    Dependency* m_library;
};

} // namespace Kesto
