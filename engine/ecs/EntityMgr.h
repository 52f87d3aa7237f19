#pragma once
// The entity manager of a world: entity records in chunks of 64 with a bitmap and a free list,
// "OutOfContext" entities on the heap, and the door to the template and layer libraries.

#include "engine/ecs/Entity.h"
#include "engine/ecs/PoolBase.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <unordered_set>
#include <vector>

namespace Kesto {

class EntityFilterMgr;
class EntityGD;
class EntityLD;
template <class T>
class EntityDataManager;

class EntityMgr {
public:
    static constexpr uint64_t kEntitiesPerChunk = 64;

    EntityMgr(EntityFilterMgr* filters, World* world);
    // Destroys the live pool records without notices (their components are the registry's to
    // clear) and frees the chunks; the layer library frees its prototypes first.
    ~EntityMgr();
    EntityMgr(const EntityMgr&) = delete;
    EntityMgr& operator=(const EntityMgr&) = delete;

    Entity* createEntity(bool outOfContext, const uint32_t* gdHash, bool notify);
    Entity* createEmptyEntity(bool outOfContext, bool notify) { return createEntity(outOfContext, nullptr, notify); }
    Entity* createEntityFrom(const Entity& prototype, bool outOfContext, bool notify);
    // Null (and an error line) when the layer is not loaded.
    Entity* createEntityFromLD(const uint32_t* ldHash, bool outOfContext, bool notify);
    // Destroying an entity that is already destroyed (or not this manager's) is reported and ignored.
    void destroyEntity(Entity* entity, bool notify);
    void destroyAllEntities();
    void growPool() { m_pool.grow(); }

    EntityDataManager<EntityGD>* getGDManager();
    EntityGD* findGD(const uint32_t* gdHash);
    EntityLD* findLD(const uint32_t* ldHash);
    // Layer creation and unloading, forwarded to the layer library (null / nothing without one).
    EntityLD* createLD(const char* name);
    // A new layer whose prototype is a copy of the loaded base layer's, deriving from that layer
    // alone; null (and an error line) when the base is not loaded. The caller rebuilds the
    // layer's documents.
    EntityLD* createLDFrom(const char* name, const uint32_t* baseLdHash);
    void unloadLD(const uint32_t* ldHash);
    // Frees a heap entity whose components were already freed by its owner, without touching them.
    void forgetHeapEntity(Entity* entity);
    World* getWorld() const { return m_world; }

    // Whether the entity is one of this manager's live entities (pooled or heap).
    bool isLive(const Entity* entity) const;
    const PoolBase& getPool() const { return m_pool; }
    uint64_t getLiveCount() const { return m_pool.liveCount(); }
    // Visits the live pooled entities chunk by chunk, record 0 upward.
    template <class F>
    void forEachEntity(F&& f) const {
        m_pool.forEachLive([&](void* record) { f(static_cast<Entity*>(record)); });
    }
    // Calls f(entity) for each listed entity in order, for loops that destroy or change many
    // entities in no particular order (the game's deferred destruction). While f works on one
    // entity, memory is asked for the records of the entities kFetchRecords places down the list,
    // and for the components of the live pooled entity kFetchComponents places down (whose record
    // was asked for earlier): such a loop then seldom waits for memory. f may destroy or create any
    // entity; an entity already destroyed when its turn comes is f's to skip.
    template <class F>
    void forEachFetchingAhead(std::span<Entity* const> entities, F&& f) const {
        const size_t n = entities.size();
        for (size_t i = 0; i < n && i < kFetchRecords; ++i) fetchRecord(entities[i]);
        for (size_t i = 0; i < n; ++i) {
            if (i + kFetchRecords < n) fetchRecord(entities[i + kFetchRecords]);
            if (i + kFetchComponents < n) fetchComponents(entities[i + kFetchComponents]);
            f(entities[i]);
        }
    }
    static constexpr size_t kFetchRecords = 16;
    static constexpr size_t kFetchComponents = 8;

private:
    bool isHeapEntity(const Entity* entity) const;
    // Both cache lines of a record (the component list, then the tags and the index). A prefetch
    // never faults, whatever the address.
    static void fetchRecord(const Entity* entity) {
        __builtin_prefetch(entity, 1);
        __builtin_prefetch(reinterpret_cast<const char*>(entity) + 64, 1);
    }
    // The components of a live pooled entity. Only the pool's records are read: a heap entity that
    // an earlier turn destroyed is freed memory.
    void fetchComponents(const Entity* entity) const {
        if (!m_pool.isLive(entity)) return;
        for (const auto& pair : entity->getComponents()) __builtin_prefetch(pair.second, 1);
    }

    PoolBase m_pool;
    EntityFilterMgr* m_filters;
    World* m_world;
    EntityDataManager<EntityGD>* m_gdLibrary = nullptr;
    // The live out-of-context entities: constant-time to add, find and remove.
    std::unordered_set<const Entity*> m_heapEntities;
};

} // namespace Kesto
