#pragma once
// The component registry of a world: per type id, the type's pool with its create, destroy and
// clear functions, its class name and hashed name.

#include "engine/ecs/Component.h"
#include "engine/ecs/Entity.h"
#include "engine/core/hash/HashedName.h"

#include <cstdint>
#include <type_traits>
#include <vector>

namespace Kesto {

class ComponentRegistry {
public:
    using CreateFunction = ComponentBase* (*)(void* pool, Entity* entity, const ComponentGDBase* gd);
    using DestroyFunction = void (*)(void* pool, ComponentBase* component);
    using ClearFunction = void (*)(void* pool);
    using DeletePoolFunction = void (*)(void* pool);

    struct Record {
        void* pool = nullptr;
        CreateFunction create = nullptr;
        DestroyFunction destroy = nullptr;
        ClearFunction clear = nullptr;
        DeletePoolFunction deletePool = nullptr;
        // False when the type keeps ComponentBase's empty onDestroy: removing such a component
        // need not call it, nor read the component at all (only its pool slot is written).
        bool callsOnDestroy = true;
        // True when the pool is a ValuePool.
        bool values = false;
    };

    static constexpr uint64_t kComponentsPerChunk = 64;

    ComponentRegistry() = default;
    // Clears and releases the pools that clearAll has not released.
    ~ComponentRegistry();
    ComponentRegistry(const ComponentRegistry&) = delete;
    ComponentRegistry& operator=(const ComponentRegistry&) = delete;

    template <class T>
    void registerComponent() {
        const uint32_t id = Component<T>::GetTypeId();
        grow(id + 1);
        Record& r = m_records[id];
        if (r.pool) {
            r.clear(r.pool);
            r.deletePool(r.pool);
        }
        r.pool = Component<T>::MakePool(kComponentsPerChunk);
        r.create = &Component<T>::Create;
        r.destroy = &Component<T>::Destroy;
        r.clear = &Component<T>::Clear;
        r.deletePool = &Component<T>::DeletePool;
        // A component is always of its pool's type exactly, so the override T sees is the one called.
        r.callsOnDestroy = !Private::KeepsBaseOnDestroy<T>::value;
        r.values = Private::KeepsValuesApart<T>::value;
        m_names[id] = T::GetName();
        m_hashes[id] = Component<T>::GetHashedName();
        m_typeIds[id] = id;
    }

    // A new component of the type for the entity; null (and an error line) when the type is not
    // registered.
    ComponentBase* create(uint32_t typeId, Entity* entity, const ComponentGDBase* gd) {
        if (!isRegistered(typeId)) return refuseCreate(typeId);
        const Record& r = m_records[typeId];
        return r.create(r.pool, entity, gd);
    }
    // Destroys the component through the pool of its type; an unregistered type is reported.
    void destroy(ComponentBase* component);
    // The same for a caller that knows the type id; the component is not read before its pool
    // has confirmed that it is live, so a second destruction is reported safely.
    void destroy(uint32_t typeId, ComponentBase* component);
    bool isRegistered(uint32_t typeId) const {
        return typeId < m_records.size() && m_records[typeId].pool && m_records[typeId].create;
    }
    // Whether removing a component of the type calls its onDestroy (true for an unknown type).
    bool callsOnDestroy(uint32_t typeId) const {
        return typeId >= m_records.size() || m_records[typeId].callsOnDestroy;
    }

    // The type id whose class name hashes to hash, or kNoComponentType.
    uint32_t findTypeIdByHash(uint32_t hash) const;
    // The class name of a registered type id, or null.
    const char* findNameByTypeId(uint32_t typeId) const;

    // Empties, releases and deletes every pool and forgets the types.
    void clearAll();

    const Record* getRecord(uint32_t typeId) const { return typeId < m_records.size() ? &m_records[typeId] : nullptr; }
    PoolBase* getPool(uint32_t typeId) const {
        return typeId < m_records.size() ? static_cast<PoolBase*>(m_records[typeId].pool) : nullptr;
    }
    // The value store of a registered type that keeps its values apart (ValueComponent), or null.
    ValueStore* getValueStore(uint32_t typeId) const {
        if (typeId >= m_records.size() || !m_records[typeId].values) return nullptr;
        return &static_cast<ValuePool*>(m_records[typeId].pool)->values;
    }
    size_t size() const { return m_records.size(); }
    size_t nameCount() const { return m_names.size(); }

private:
    void grow(size_t count);
    // Reports a create of an unregistered type; null.
    static ComponentBase* refuseCreate(uint32_t typeId);

    std::vector<Record> m_records;
    std::vector<const char*> m_names;
    std::vector<uint32_t> m_typeIds;
    std::vector<uint32_t> m_hashes;
};

} // namespace Kesto
