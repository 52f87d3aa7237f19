/*
 * Moves an entity template between its stored form and memory, and stamps it onto entities.
 * Reading fills the tag mask from names and rebuilds the list of component definitions; applyTo
 * then gives an entity those definitions, the tags and the hash of the template's name. The
 * resource and loaded calls go on to each definition in list order. The template owns its
 * definitions, so the destructor deletes them, and reading deletes the old ones before it builds
 * new ones.
 */
#include "engine/ecs/EntityGD.h"

#include "engine/core/log/Log.h"
#include "engine/ecs/Dependency.h"
#include "engine/ecs/Entity.h"
#include "engine/ecs/World.h"
#include "engine/reflection/ReadLua.h"

#include <algorithm>

namespace Kesto {

KESTO_DEFINE_CLASS_DESC(EntityGD, "EntityGD", nullptr)

EntityGD::~EntityGD() {
    for (ComponentGDBase* d : m_definitions) delete d;
    m_definitions.clear();
}

uint32_t EntityGD::reflect(ReflectiveFunctor& f) {
    const TagsManager* tags = m_library ? m_library->find<TagsManager>() : nullptr;
    std::vector<std::string> names;
    // When not reading, the mask becomes names before the field is visited; when reading, the
    // conversion has to wait until the visitor has filled the list.
    if (!f.isReading() && tags) tags->maskToNames(names, m_tags);
    reflectField(f, names, "Tags");
    if (f.isReading()) {
        if (tags) {
            tags->namesToMask(names, m_tags, true);
        } else if (!names.empty()) {
            printText("[ecs] template \"%s\": no TagsManager; its %zu tag names are ignored\n", m_name.c_str(),
                      names.size());
        }
        m_tags &= ~uint64_t(3); // bits 0 and 1 belong to the entity record
    }
    return reflectComponents(f, m_definitions, "components");
}

uint32_t EntityGD::reflectComponents(ReflectiveFunctor& f, std::vector<ComponentGDBase*>& list, const char* key) {
    const bool fresh = f.isReading() || f.isClearing();
    const int32_t n = f.beginVector(&list, static_cast<int32_t>(list.size()), key, nullptr);
    uint32_t skipped = 0;
    if (n >= 0) {
        if (fresh) {
            // A fresh list starts as null places, so the old definitions are deleted first; a
            // place stays null when its element is refused.
            for (ComponentGDBase* d : list) delete d;
            list.assign(static_cast<size_t>(n), nullptr);
        } else {
            list.resize(static_cast<size_t>(n), nullptr);
        }
        for (int32_t i = 0; i < n; ++i) {
            ComponentGDBase*& place = list[static_cast<size_t>(i)];
            f.setIndex(i, key, &place);
            Reflective* object;
            if (fresh) {
                object = f.reflectPointer(nullptr, &ComponentGDBase::classDesc(), nullptr, nullptr);
            } else {
                object = f.reflectPointer(place, place ? place->getClassDesc() : nullptr, nullptr, nullptr);
            }
            if (object) {
                place = static_cast<ComponentGDBase*>(static_cast<VirtualReflective*>(object));
                place->reflect(f);
            } else if (fresh) {
                ++skipped;
                const ReadLua* lua = dynamic_cast<const ReadLua*>(&f);
                printText("[ecs] definition %d of \"%s\" skipped: %s%s%s\n", i + 1, key ? key : "",
                          lua && !lua->errorText.empty() ? lua->errorText.c_str() : "not a table",
                          lua && !lua->errorLocation.empty() ? " at " : "",
                          lua ? lua->errorLocation.c_str() : "");
            }
            f.endObject(object, nullptr);
            f.endElement();
        }
        // Done after the loop, because erasing earlier would shift the places still to be visited.
        // With three elements and the second refused, two definitions remain and the answer is 1.
        if (skipped) list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
        if (f.isClearing()) {
            for (ComponentGDBase* d : list) delete d;
            list.clear();
        }
    }
    f.endVector(key);
    return skipped;
}

void EntityGD::applyTo(Entity* entity) const {
    if (!entity) return;
    for (const ComponentGDBase* definition : m_definitions) {
        const uint32_t typeId = definition->getComponentTypeId();
        // A component the entity already has is kept and only handed the definition.
        if (ComponentBase* component = entity->getComponent(typeId)) {
            component->setGD(definition);
        } else {
            entity->addComponent(typeId, definition, true);
        }
    }
    // Tags are only added, none is taken away. A mask of 0x14 adds bits 2 and 4.
    for (uint32_t bit = 2; bit < kTagCount; ++bit) {
        if ((m_tags >> bit) & 1u) entity->addTag(bit, true);
    }
    // Registering the name lets lookupHashedName turn the hash back into text for messages.
    const uint32_t hash = djb2Hash(m_name.c_str());
    registerHashedName(hash, m_name.c_str());
    entity->setGDHash(hash);
}

void EntityGD::loadResources(const int32_t* options) {
    for (ComponentGDBase* d : m_definitions) d->loadResources(options);
}

void EntityGD::unloadResources(const int32_t* options) {
    for (ComponentGDBase* d : m_definitions) d->unloadResources(options);
}

void EntityGD::onLoaded(Dependency* library, const uint32_t* gdHash) {
    for (ComponentGDBase* d : m_definitions) d->onLoaded(library, gdHash);
}

} // namespace Kesto
