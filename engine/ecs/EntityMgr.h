#pragma once
// The entity manager of a world: entity records in chunks of 64 with a bitmap and a free list,
// "OutOfContext" entities on the heap, and the door to the template and layer libraries.

#include "engine/ecs/Entity.h"
#include "engine/ecs/PoolBase.h"

#include <cstdint>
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

private:
    bool isHeapEntity(const Entity* entity) const;

    PoolBase m_pool;
    EntityFilterMgr* m_filters;
    World* m_world;
    EntityDataManager<EntityGD>* m_gdLibrary = nullptr;
    // Live heap entities, sorted by address, so that a second destruction is caught.
    // The live out-of-context entities: constant-time to add, find and remove.
    std::unordered_set<const Entity*> m_heapEntities;
};

} // namespace Kesto
