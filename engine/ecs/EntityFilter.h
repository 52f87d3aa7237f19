#pragma once
// Entity filters: live queries over a world's entities (required and excluded component types and
// tags), kept current by the notices of the entity code, with entry and exit tracking, callbacks
// and a lock that defers changes while a system walks the filter.

#include "engine/ecs/PoolBase.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace Kesto {

class Entity;
class World;

// Sorted set of entity pointers (ordered by address).
class EntitySet {
public:
    // True when the entity was not there.
    bool insert(Entity* entity);
    // True when the entity was there.
    bool erase(Entity* entity);
    bool contains(Entity* entity) const;
    void clear() { m_items.clear(); }
    bool empty() const { return m_items.empty(); }
    size_t size() const { return m_items.size(); }
    Entity* operator[](size_t i) const { return m_items[i]; }
    std::vector<Entity*>::const_iterator begin() const { return m_items.begin(); }
    std::vector<Entity*>::const_iterator end() const { return m_items.end(); }
    const std::vector<Entity*>& items() const { return m_items; }

private:
    std::vector<Entity*> m_items;
};

class EntityFilter {
public:
    struct CallbackInfos {
        enum Kind : int32_t { kComponent = 0, kTag = 1, kCreatedOrDestroyed = 2, kUnlock = 3 };
        int32_t kind = 0;
        int64_t value = -1;
    };
    using Callback = std::function<void(Entity*, const CallbackInfos&)>;

    // Tracking flags: bit 0 or 2 keeps the just-added list, bit 1 or 3 the just-removed list.
    static constexpr uint32_t kTrackAddedMask = 5;
    static constexpr uint32_t kTrackRemovedMask = 10;

    EntityFilter(const char* name, uint32_t trackingFlags, World* world);
    virtual ~EntityFilter() = default;
    EntityFilter(const EntityFilter&) = delete;
    EntityFilter& operator=(const EntityFilter&) = delete;

    void addRequiredComponent(uint32_t typeId);
    void addExcludedComponent(uint32_t typeId);
    // Tags 0 to 63; a larger number is reported and ignored.
    void addRequiredTag(uint64_t tag);
    void addExcludedTag(uint64_t tag);

    // Entered and left since the consumer last emptied them (the consumer empties them).
    EntitySet& getJustAdded() { return m_justAdded; }
    EntitySet& getJustRemoved() { return m_justRemoved; }

    void lock();
    void unlock();
    bool isLocked() const { return m_locked; }

    // The full test: tags, then required and excluded components.
    bool matches(const Entity* entity) const;

    // Handlers of the filter manager's notices.
    void offer(Entity* entity);
    void onComponentAdded(Entity* entity, uint32_t typeId);
    void onComponentRemoved(Entity* entity, uint32_t typeId);
    void onEntityCreated(Entity* entity);
    void onEntityDestroyed(Entity* entity);
    void onTagChanged(Entity* entity, uint64_t tag);
    // Empties the members and both just lists (the pending sets stay).
    void reset();

    const char* getName() const { return m_name; }
    const std::vector<Entity*>& getEntities() const { return m_entities.items(); }
    size_t size() const { return m_entities.size(); }
    bool contains(Entity* entity) const { return m_entities.contains(entity); }
    World* getWorld() const { return m_world; }
    uint32_t getTrackingFlags() const { return m_tracking; }
    uint64_t getRequiredTags() const { return m_requiredTags; }
    uint64_t getExcludedTags() const { return m_excludedTags; }

    Callback onAdded;
    Callback onRemoved;

private:
    // A change of a component type or tag that the filter's rules mention.
    bool concernsType(uint32_t typeId) const;
    void enter(Entity* entity, const CallbackInfos& info);
    void leave(Entity* entity, const CallbackInfos& info);
    // Re-test after a change: enter or leave, or defer while locked.
    void recheck(Entity* entity, const CallbackInfos& info);
    bool tracksAdded() const { return (m_tracking & kTrackAddedMask) != 0; }
    bool tracksRemoved() const { return (m_tracking & kTrackRemovedMask) != 0; }
    void deferAddition(Entity* entity);
    void deferRemoval(Entity* entity);

    const char* m_name;
    std::vector<uint32_t> m_required;
    std::vector<uint32_t> m_excluded;
    EntitySet m_entities;
    uint64_t m_requiredTags = 0;
    uint64_t m_excludedTags = 0;
    World* m_world;
    EntitySet m_pendingRemovals;
    EntitySet m_pendingAdditions;
    EntitySet m_pendingRechecks;
    EntitySet m_justAdded;
    EntitySet m_justRemoved;
    bool m_locked = false;
    uint32_t m_tracking;
};

// Scope guard that locks a filter for a walk over its entities.
class EntityFilterLock {
public:
    explicit EntityFilterLock(EntityFilter* filter) : m_filter(filter) { m_filter->lock(); }
    ~EntityFilterLock() { m_filter->unlock(); }
    EntityFilterLock(const EntityFilterLock&) = delete;
    EntityFilterLock& operator=(const EntityFilterLock&) = delete;

private:
    EntityFilter* m_filter;
};

class EntityFilterMgr {
public:
    static constexpr uint64_t kFiltersPerChunk = 8;

    explicit EntityFilterMgr(World* world);
    ~EntityFilterMgr();
    EntityFilterMgr(const EntityFilterMgr&) = delete;
    EntityFilterMgr& operator=(const EntityFilterMgr&) = delete;

    EntityFilter* createFilter(const char* name, uint32_t trackingFlags);
    EntityFilter* createTrackingFilter(const char* name) { return createFilter(name, 3); }
    // Destroying a filter twice (or one of another manager) is reported and ignored.
    void destroyFilter(EntityFilter* filter);
    void resetAll();
    void announceEntity(Entity* entity);

    void onEntityCreated(Entity* entity);
    void onEntityDestroyed(Entity* entity);
    void onComponentAdded(Entity* entity, uint32_t typeId);
    void onComponentRemoved(Entity* entity, uint32_t typeId);
    void onTagChanged(Entity* entity, uint64_t tag);

    // "Filters debug" window; the debug UI fills it in.
    void drawDebugWindow(bool* open);

    void destroyAllFilters();
    void freePool() { m_pool.release(); }

    uint64_t getFilterCount() const { return m_pool.liveCount(); }
    const PoolBase& getPool() const { return m_pool; }
    // Visits the live filters in creation-chunk order.
    template <class F>
    void forEachFilter(F&& f) const {
        m_pool.forEachLive([&](void* record) { f(static_cast<EntityFilter*>(record)); });
    }

private:
    PoolBase m_pool;
    World* m_world;
};

} // namespace Kesto
