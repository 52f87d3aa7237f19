#include "engine/ecs/EntityMgr.h"

#include "engine/core/log/Log.h"
#include "engine/ecs/EntityDataManager.h"
#include "engine/ecs/EntityFilter.h"
#include "engine/ecs/EntityGD.h"
#include "engine/ecs/EntityLD.h"
#include "engine/ecs/World.h"

#include <algorithm>
#include <new>

namespace Kesto {

EntityMgr::EntityMgr(EntityFilterMgr* filters, World* world)
    : m_pool(kEntitiesPerChunk, sizeof(Entity)), m_filters(filters), m_world(world) {}

EntityMgr::~EntityMgr() {
    // The world's data managers outlive its members: the layer library frees its prototypes now.
    if (auto* layers = m_world ? m_world->find<EntityDataManager<EntityLD>>() : nullptr) layers->onEntityMgrDestroyed();
    m_pool.forEachLive([](void* record) { static_cast<Entity*>(record)->~Entity(); });
    m_pool.release();
}

Entity* EntityMgr::createEntity(bool outOfContext, const uint32_t* gdHash, bool notify) {
    const uint32_t hash = gdHash ? *gdHash : 0;
    if (outOfContext) {
        Entity* entity = new Entity(m_world, hash);
        entity->setTagsSilently(entity->getTags() | (uint64_t(1) << kTagOutOfContext));
        m_heapEntities.insert(entity);
        return entity;
    }
    uint64_t index = 0;
    void* record = m_pool.take(&index);
    if (!record) return nullptr;
    Entity* entity = new (record) Entity(m_world, hash);
    entity->m_index = static_cast<uint32_t>(index);
    if (notify) m_filters->onEntityCreated(entity);
    return entity;
}

Entity* EntityMgr::createEntityFrom(const Entity& prototype, bool outOfContext, bool notify) {
    Entity* entity = createEntity(outOfContext, nullptr, notify);
    if (!entity) return nullptr;
    entity->copyFrom(prototype, false);
    if (notify && !entity->isOutOfContext()) m_filters->onComponentAdded(entity, kNoComponentType);
    return entity;
}

Entity* EntityMgr::createEntityFromLD(const uint32_t* ldHash, bool outOfContext, bool notify) {
    EntityLD* layer = findLD(ldHash);
    if (!layer || !layer->m_prototype) {
        printText("[ecs] error: layer %08x (%s) is not loaded; no entity created\n", ldHash ? *ldHash : 0u,
                  ldHash ? lookupHashedName(*ldHash) : "");
        return nullptr;
    }
    Entity* entity = createEntity(outOfContext, nullptr, notify);
    if (!entity) return nullptr;
    entity->copyFrom(*layer->m_prototype, false);
    if (notify && !entity->isOutOfContext()) m_filters->onComponentAdded(entity, kNoComponentType);
    entity->getLDs().clear();
    entity->getLDs().push_back(*ldHash);
    return entity;
}

bool EntityMgr::isHeapEntity(const Entity* entity) const {
    return m_heapEntities.count(entity) != 0;
}

bool EntityMgr::isLive(const Entity* entity) const { return m_pool.isLive(entity) || isHeapEntity(entity); }

void EntityMgr::destroyEntity(Entity* entity, bool notify) {
    if (!entity) return;
    // The record is read as soon as it is known to be ours; asking for it now lets the search for
    // its chunk run while it comes.
    fetchRecord(entity);
    uint64_t chunk = 0, slot = 0;
    const bool pooled = m_pool.stateOf(entity, chunk, slot) == PoolBase::SlotState::Live;
    if (!pooled && !isHeapEntity(entity)) {
        printText("[ecs] error: entity %p destroyed twice or not made by this world; ignored\n",
                  static_cast<void*>(entity));
        return;
    }
    // Each component's slot is written below (the free-list link), and read too when its type has
    // an onDestroy: ask for them at once, so that they come from memory together while the
    // filters hear of the destruction.
    for (const auto& pair : entity->getComponents()) __builtin_prefetch(pair.second, 1);
    const bool outOfContext = entity->isOutOfContext();
    // The filters are given the record's index as the pool found it (the same as getIndex), so
    // that their work does not wait for the record: only branches depend on it until the
    // components are removed.
    const uint32_t index = pooled ? static_cast<uint32_t>(chunk * kEntitiesPerChunk + slot) : kNoEntityIndex;
    if (notify && !outOfContext) m_filters->onEntityDestroyed(entity, index);
    while (!entity->getComponents().empty()) entity->removeComponent(entity->getComponents().front().first, false);
    if (!pooled) {
        m_heapEntities.erase(entity);
        delete entity;
        return;
    }
    entity->~Entity();
    if (m_pool.liveAt(chunk, slot)) m_pool.pushFree(chunk, slot);
}

void EntityMgr::destroyAllEntities() {
    // In record order, each entity exactly as destroyEntity (entity, notify set) destroys it; the
    // walk already knows each record's chunk and slot, so the pool is not searched for them. The
    // bitmap is read again before each record (the filters' callbacks may destroy or create
    // entities), and a pass is repeated when they created entities meanwhile.
    const uint64_t perChunk = m_pool.itemsPerChunk();
    while (m_pool.liveCount() > 0) {
        for (uint64_t c = 0; c < m_pool.chunkCount(); ++c) {
            for (uint64_t i = 0; i < perChunk; ++i) {
                if (!m_pool.liveAt(c, i)) continue;
                Entity* entity = static_cast<Entity*>(m_pool.recordAt(c, i));
                // The next records and their components start coming while this one is destroyed.
                if (i + 2 < perChunk) fetchRecord(static_cast<const Entity*>(m_pool.recordAt(c, i + 2)));
                if (i + 1 < perChunk && m_pool.liveAt(c, i + 1)) {
                    for (const auto& pair : static_cast<const Entity*>(m_pool.recordAt(c, i + 1))->getComponents())
                        __builtin_prefetch(pair.second, 1);
                }
                if (!entity->isOutOfContext())
                    m_filters->onEntityDestroyed(entity, static_cast<uint32_t>(c * kEntitiesPerChunk + i));
                while (!entity->getComponents().empty()) entity->removeComponent(entity->getComponents().front().first, false);
                entity->~Entity();
                if (m_pool.liveAt(c, i)) m_pool.pushFree(c, i);
            }
        }
    }
}

EntityDataManager<EntityGD>* EntityMgr::getGDManager() {
    if (!m_gdLibrary) m_gdLibrary = m_world->find<EntityDataManager<EntityGD>>();
    return m_gdLibrary;
}

EntityGD* EntityMgr::findGD(const uint32_t* gdHash) {
    EntityDataManager<EntityGD>* library = getGDManager();
    return library && gdHash ? library->findLoaded(*gdHash) : nullptr;
}

EntityLD* EntityMgr::findLD(const uint32_t* ldHash) {
    auto* library = m_world->find<EntityDataManager<EntityLD>>();
    return library && ldHash ? library->findLoaded(*ldHash) : nullptr;
}

EntityLD* EntityMgr::createLD(const char* name) {
    auto* library = m_world->find<EntityDataManager<EntityLD>>();
    if (!library) {
        printText("[ecs] error: no layer library; layer \"%s\" not created\n", name ? name : "");
        return nullptr;
    }
    return library->createLD(name);
}

EntityLD* EntityMgr::createLDFrom(const char* name, const uint32_t* baseLdHash) {
    EntityLD* base = findLD(baseLdHash);
    if (!base || !base->m_prototype) {
        printText("[ecs] error: base layer %08x (%s) is not loaded; layer \"%s\" not created\n",
                  baseLdHash ? *baseLdHash : 0u, baseLdHash ? lookupHashedName(*baseLdHash) : "", name ? name : "");
        return nullptr;
    }
    EntityLD* layer = createLD(name);
    if (!layer || !layer->m_prototype || layer == base) return layer;
    layer->m_prototype->copyFrom(*base->m_prototype, false);
    layer->m_prototype->getLDs().clear();
    layer->m_prototype->getLDs().push_back(*baseLdHash);
    return layer;
}

void EntityMgr::unloadLD(const uint32_t* ldHash) {
    auto* library = m_world->find<EntityDataManager<EntityLD>>();
    if (library && ldHash) library->unload(*ldHash);
}

void EntityMgr::forgetHeapEntity(Entity* entity) {
    if (m_heapEntities.erase(entity) == 0) {
        printText("[ecs] error: entity %p is not a live heap entity of this world; ignored\n", static_cast<void*>(entity));
        return;
    }
    delete entity;
}

} // namespace Kesto
