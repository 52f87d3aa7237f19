/*
 * Keeps one record per component type id, in vectors indexed by that id, and sends creation and
 * destruction through the function pointers that registerComponent stored there. A type counts as
 * registered while its record has a pool and a create function. clearAll and the destructor both
 * empty a pool before deleting it, and clearAll nulls the pointer so that the destructor passes it
 * over.
 */
#include "engine/ecs/ComponentRegistry.h"

#include "engine/core/log/Log.h"

namespace Kesto {

ComponentRegistry::~ComponentRegistry() {
    for (Record& r : m_records) {
        if (!r.pool) continue;
        if (r.clear) r.clear(r.pool);
        r.deletePool(r.pool);
        r.pool = nullptr;
    }
}

// Ids may be registered in any order: registering id 5 first makes all four vectors six long, and
// positions 0 to 4 stay without a pool, with a null name and hash 0.
void ComponentRegistry::grow(size_t count) {
    if (m_records.size() >= count) return;
    m_records.resize(count);
    m_names.resize(count, nullptr);
    m_typeIds.resize(count, 0);
    m_hashes.resize(count, 0);
}

ComponentBase* ComponentRegistry::refuseCreate(uint32_t typeId) {
    printText("[ecs] error: component type %u is not registered; no component created\n", typeId);
    return nullptr;
}

void ComponentRegistry::destroy(ComponentBase* component) {
    if (component) destroy(component->getTypeId(), component);
}

void ComponentRegistry::destroy(uint32_t typeId, ComponentBase* component) {
    if (!component) return;
    if (typeId >= m_records.size() || !m_records[typeId].pool || !m_records[typeId].destroy) {
        printText("[ecs] error: component type %u is not registered; component %p not destroyed\n", typeId,
                  static_cast<void*>(component));
        return;
    }
    const Record& r = m_records[typeId];
    r.destroy(r.pool, component);
}

uint32_t ComponentRegistry::findTypeIdByHash(uint32_t hash) const {
    if (hash == 0) return kNoComponentType; // positions no type was registered for hold hash 0
    for (size_t i = 0; i < m_hashes.size(); ++i) {
        if (m_hashes[i] == hash) return m_typeIds[i];
    }
    return kNoComponentType;
}

const char* ComponentRegistry::findNameByTypeId(uint32_t typeId) const {
    // clearAll empties the names but keeps the type ids, so the index has to stay below both
    // sizes.
    for (size_t i = 0; i < m_typeIds.size() && i < m_names.size(); ++i) {
        if (m_typeIds[i] == typeId) return m_names[i];
    }
    return nullptr;
}

void ComponentRegistry::clearAll() {
    for (Record& r : m_records) {
        if (r.pool) {
            if (r.clear) r.clear(r.pool);
            static_cast<PoolBase*>(r.pool)->release();
            r.deletePool(r.pool);
            r.pool = nullptr;
        }
        r.create = nullptr;
        r.destroy = nullptr;
    }
    m_names.clear();
}

} // namespace Kesto
