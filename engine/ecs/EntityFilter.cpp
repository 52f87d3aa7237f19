#include "engine/ecs/EntityFilter.h"

#include "engine/core/log/Log.h"
#include "engine/ecs/Entity.h"

#include <algorithm>
#include <new>

namespace Kesto {

// ---------------------------------------------------------------------------------------------
// EntitySet

bool EntitySet::insert(Entity* entity) {
    auto it = std::lower_bound(m_items.begin(), m_items.end(), entity);
    if (it != m_items.end() && *it == entity) return false;
    m_items.insert(it, entity);
    return true;
}

bool EntitySet::erase(Entity* entity) {
    auto it = std::lower_bound(m_items.begin(), m_items.end(), entity);
    if (it == m_items.end() || *it != entity) return false;
    m_items.erase(it);
    return true;
}

bool EntitySet::contains(Entity* entity) const { return std::binary_search(m_items.begin(), m_items.end(), entity); }

// ---------------------------------------------------------------------------------------------
// EntityFilter

namespace {
void insertType(std::vector<uint32_t>& types, uint32_t typeId) {
    auto it = std::lower_bound(types.begin(), types.end(), typeId);
    if (it == types.end() || *it != typeId) types.insert(it, typeId);
}

bool checkFilterTag(uint64_t tag) {
    if (tag < kTagCount) return true;
    printText("[ecs] error: filter tag %llu is out of range (0 to 63); ignored\n", static_cast<unsigned long long>(tag));
    return false;
}

constexpr EntityFilter::CallbackInfos kUnlockInfo{EntityFilter::CallbackInfos::kUnlock, -1};
constexpr EntityFilter::CallbackInfos kLifeInfo{EntityFilter::CallbackInfos::kCreatedOrDestroyed, -1};
} // namespace

EntityFilter::EntityFilter(const char* name, uint32_t trackingFlags, World* world)
    : m_name(name), m_world(world), m_tracking(trackingFlags) {}

void EntityFilter::addRequiredComponent(uint32_t typeId) { insertType(m_required, typeId); }
void EntityFilter::addExcludedComponent(uint32_t typeId) { insertType(m_excluded, typeId); }

void EntityFilter::addRequiredTag(uint64_t tag) {
    if (checkFilterTag(tag)) m_requiredTags |= uint64_t(1) << tag;
}

void EntityFilter::addExcludedTag(uint64_t tag) {
    if (checkFilterTag(tag)) m_excludedTags |= uint64_t(1) << tag;
}

bool EntityFilter::matches(const Entity* entity) const {
    const uint64_t tags = entity->getTags();
    if (m_requiredTags & ~tags) return false;
    if (m_excludedTags & tags) return false;
    for (uint32_t t : m_required) {
        if (!entity->getComponent(t)) return false;
    }
    for (uint32_t t : m_excluded) {
        if (entity->getComponent(t)) return false;
    }
    return true;
}

bool EntityFilter::concernsType(uint32_t typeId) const {
    return typeId == kNoComponentType || std::binary_search(m_required.begin(), m_required.end(), typeId) ||
           std::binary_search(m_excluded.begin(), m_excluded.end(), typeId);
}

void EntityFilter::enter(Entity* entity, const CallbackInfos& info) {
    if (!m_entities.insert(entity)) return;
    if (!m_justRemoved.erase(entity) && tracksAdded()) m_justAdded.insert(entity);
    if (onAdded) onAdded(entity, info);
}

void EntityFilter::leave(Entity* entity, const CallbackInfos& info) {
    if (!m_entities.erase(entity)) return;
    if (!m_justAdded.erase(entity) && tracksRemoved()) m_justRemoved.insert(entity);
    if (onRemoved) onRemoved(entity, info);
}

// A removal cancels an earlier pending addition (an entity added and then destroyed during the
// walk is never added). An addition never cancels a pending removal: the record of an entity
// destroyed during the walk may come back at once as a new entity, and at the unlock the old one
// must leave (removals first) before the new one enters.
void EntityFilter::deferAddition(Entity* entity) { m_pendingAdditions.insert(entity); }

void EntityFilter::deferRemoval(Entity* entity) {
    m_pendingAdditions.erase(entity);
    m_pendingRemovals.insert(entity);
}

void EntityFilter::recheck(Entity* entity, const CallbackInfos& info) {
    const bool pass = matches(entity);
    if (m_locked) {
        if (pass) deferAddition(entity);
        else deferRemoval(entity);
        return;
    }
    if (pass) enter(entity, info);
    else leave(entity, info);
}

void EntityFilter::offer(Entity* entity) {
    if (!matches(entity)) return;
    if (m_locked) {
        deferAddition(entity);
        return;
    }
    if (!m_entities.insert(entity)) return;
    if (tracksAdded()) m_justAdded.insert(entity);
    if (tracksRemoved()) m_justRemoved.erase(entity);
    if (!onAdded) return;
    for (const auto& pair : entity->getComponents()) {
        onAdded(entity, CallbackInfos{CallbackInfos::kComponent, static_cast<int64_t>(pair.first)});
    }
}

// Component and tag changes re-test the entity when the type or tag is one the filter requires
// or excludes, so that gaining an excluded component or tag takes the entity out at once and
// losing it lets the entity back in.
void EntityFilter::onComponentAdded(Entity* entity, uint32_t typeId) {
    if (entity->isOutOfContext() || !concernsType(typeId)) return;
    recheck(entity, CallbackInfos{CallbackInfos::kComponent, static_cast<int64_t>(typeId)});
}

void EntityFilter::onComponentRemoved(Entity* entity, uint32_t typeId) {
    if (entity->isOutOfContext() || !concernsType(typeId)) return;
    recheck(entity, CallbackInfos{CallbackInfos::kComponent, static_cast<int64_t>(typeId)});
}

void EntityFilter::onEntityCreated(Entity* entity) {
    if (entity->isOutOfContext()) return;
    if (!m_required.empty() || m_requiredTags != 0) return;
    if (m_locked) {
        deferAddition(entity);
        return;
    }
    enter(entity, kLifeInfo);
}

void EntityFilter::onEntityDestroyed(Entity* entity) {
    if (entity->isOutOfContext()) return;
    // A destroyed entity is reported in neither list, and must not be added back by a pending
    // change made before its destruction.
    m_justAdded.erase(entity);
    m_justRemoved.erase(entity);
    m_pendingRechecks.erase(entity);
    if (m_locked) {
        deferRemoval(entity);
        return;
    }
    m_pendingAdditions.erase(entity);
    if (!m_entities.erase(entity)) return;
    if (onRemoved) onRemoved(entity, kLifeInfo);
}

void EntityFilter::onTagChanged(Entity* entity, uint64_t tag) {
    if (tag >= kTagCount || entity->isOutOfContext()) return;
    const uint64_t bit = uint64_t(1) << tag;
    if (!((m_requiredTags | m_excludedTags) & bit)) return;
    if (m_locked) {
        m_pendingRechecks.insert(entity);
        return;
    }
    recheck(entity, CallbackInfos{CallbackInfos::kTag, static_cast<int64_t>(tag)});
}

void EntityFilter::lock() { m_locked = true; }

void EntityFilter::unlock() {
    if (!m_locked) return;
    m_locked = false;
    // Callbacks may send new notices; they act directly now that the filter is unlocked.
    EntitySet removals, additions, rechecks;
    std::swap(removals, m_pendingRemovals);
    std::swap(additions, m_pendingAdditions);
    std::swap(rechecks, m_pendingRechecks);
    for (Entity* e : removals) {
        if (m_entities.erase(e) && onRemoved) onRemoved(e, kUnlockInfo);
    }
    for (Entity* e : additions) {
        if (e->isDangling()) continue;
        if (m_entities.insert(e) && onAdded) onAdded(e, kUnlockInfo);
    }
    for (Entity* e : rechecks) {
        if (e->isDangling()) continue;
        if (matches(e)) {
            if (m_entities.insert(e) && onAdded) onAdded(e, kUnlockInfo);
        } else if (m_entities.erase(e) && onRemoved) {
            onRemoved(e, kUnlockInfo);
        }
    }
}

void EntityFilter::reset() {
    m_entities.clear();
    m_justAdded.clear();
    m_justRemoved.clear();
}

// ---------------------------------------------------------------------------------------------
// EntityFilterMgr

EntityFilterMgr::EntityFilterMgr(World* world) : m_pool(kFiltersPerChunk, sizeof(EntityFilter)), m_world(world) {}

EntityFilterMgr::~EntityFilterMgr() {
    destroyAllFilters();
    freePool();
}

EntityFilter* EntityFilterMgr::createFilter(const char* name, uint32_t trackingFlags) {
    void* record = m_pool.take();
    if (!record) return nullptr;
    return new (record) EntityFilter(name, trackingFlags, m_world);
}

void EntityFilterMgr::destroyFilter(EntityFilter* filter) {
    if (!filter) return;
    if (!m_pool.isLive(filter)) {
        printText("[ecs] error: filter %p destroyed twice or not made by this world; ignored\n",
                  static_cast<void*>(filter));
        return;
    }
    filter->~EntityFilter();
    m_pool.give(filter);
}

void EntityFilterMgr::destroyAllFilters() {
    for (uint64_t c = 0; c < m_pool.chunkCount(); ++c) {
        for (uint64_t i = 0; i < m_pool.itemsPerChunk(); ++i) {
            if (m_pool.liveAt(c, i)) destroyFilter(static_cast<EntityFilter*>(m_pool.recordAt(c, i)));
        }
    }
}

void EntityFilterMgr::resetAll() {
    forEachFilter([](EntityFilter* f) { f->reset(); });
}

void EntityFilterMgr::announceEntity(Entity* entity) {
    if (entity->isOutOfContext()) return;
    forEachFilter([entity](EntityFilter* f) { f->offer(entity); });
}

void EntityFilterMgr::onEntityCreated(Entity* entity) {
    forEachFilter([entity](EntityFilter* f) { f->onEntityCreated(entity); });
}

void EntityFilterMgr::onEntityDestroyed(Entity* entity) {
    forEachFilter([entity](EntityFilter* f) { f->onEntityDestroyed(entity); });
}

void EntityFilterMgr::onComponentAdded(Entity* entity, uint32_t typeId) {
    forEachFilter([entity, typeId](EntityFilter* f) { f->onComponentAdded(entity, typeId); });
}

void EntityFilterMgr::onComponentRemoved(Entity* entity, uint32_t typeId) {
    forEachFilter([entity, typeId](EntityFilter* f) { f->onComponentRemoved(entity, typeId); });
}

void EntityFilterMgr::onTagChanged(Entity* entity, uint64_t tag) {
    if (entity->isOutOfContext()) return;
    forEachFilter([entity, tag](EntityFilter* f) { f->onTagChanged(entity, tag); });
}

void EntityFilterMgr::drawDebugWindow(bool* open) {
    // Debug UI hook: the entity debugger draws the "Filters debug" window over forEachFilter.
    (void)open;
}

} // namespace Kesto
