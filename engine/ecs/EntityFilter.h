#pragma once
// Entity filters: live queries over a world's entities (required and excluded component types and
// tags), kept current by the notices of the entity code, with entry and exit tracking, callbacks
// and a lock that defers changes while a system walks the filter.

#include "engine/ecs/Component.h"
#include "engine/ecs/Entity.h"
#include "engine/ecs/PoolBase.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

namespace Kesto {

class Entity;
class World;

class ComponentBase;

// Set of pooled entities ordered by entity index (chunk number x 64 + slot, Entity::getIndex),
// which within a chunk is the address order. Membership is a paged bit per index, so inserting,
// erasing and testing cost O(1); the ordered vector is brought up to date when it is read:
// insertions in ascending index order simply append, others and erasures (tombstones) are folded
// in by sorting the k new entries by their keys and merging them with the rest, O(n + k log k),
// without reading the entities.
// Heap ("OutOfContext") entities have no index and are refused.
class EntitySet {
public:
    EntitySet() = default;
    EntitySet(const EntitySet& other) { *this = other; }
    EntitySet& operator=(const EntitySet& other);
    EntitySet(EntitySet&& other) noexcept { swap(other); }
    EntitySet& operator=(EntitySet&& other) noexcept {
        swap(other);
        return *this;
    }
    void swap(EntitySet& other) noexcept;

    // True when the entity was not there. Inline, like erase and contains: each created entity
    // goes through a few of these.
    __attribute__((always_inline)) bool insert(Entity* entity) {
        const uint32_t index = entity->getIndex();
        if (index == kNoEntityIndex) return refuse(entity);
        uint64_t* word = wordOf(index);
        const uint64_t bit = uint64_t(1) << (index & 63);
        if (word && (*word & bit)) return false;
        // A set nobody reads is never normalised by a reader: once the entries of entities that
        // left outnumber the members, the vector is compacted here, so that its size follows the
        // members and not every entity that ever entered. Done before the newcomer counts, so that
        // a set whose members all left is simply emptied.
        if (m_items.size() >= 2 * m_count + 66) normalize();
        if (word) *word |= bit;
        else setBit(index);
        ++m_count;
        ++m_version;
        const bool inOrder = m_sortedEnd == m_items.size() && (m_keys.empty() || m_keys.back() < index);
        m_items.push_back(entity);
        m_keys.push_back(index);
        if (inOrder) ++m_sortedEnd;
        // Taken now, while the entity is at hand; normalisation carries them along.
        if (!m_columnTypes.empty()) appendColumns(entity);
        return true;
    }
    // True when the entity was there.
    bool erase(Entity* entity) { return m_count != 0 && eraseIndex(entity->getIndex()); }
    // The same by entity index (Entity::getIndex), without reading the entity.
    bool eraseIndex(uint32_t index) {
        if (m_count == 0 || index == kNoEntityIndex) return false;
        uint64_t* word = wordOf(index);
        const uint64_t bit = uint64_t(1) << (index & 63);
        if (!word || !(*word & bit)) return false;
        *word &= ~bit;
        --m_count;
        ++m_tombstones;
        ++m_version;
        return true;
    }
    bool contains(const Entity* entity) const { return m_count != 0 && containsIndex(entity->getIndex()); }
    bool containsIndex(uint32_t index) const { return index != kNoEntityIndex && testBit(index); }
    void clear();
    bool empty() const { return m_count == 0; }
    size_t size() const { return m_count; }
    Entity* operator[](size_t i) const { return items()[i]; }
    std::vector<Entity*>::const_iterator begin() const { return items().begin(); }
    std::vector<Entity*>::const_iterator end() const { return items().end(); }
    const std::vector<Entity*>& items() const {
        if (isDirty()) normalize();
        return m_items;
    }
    // Changes each time a member enters or leaves, or a column entry changes.
    uint64_t version() const { return m_version; }

private:
    friend class EntityFilter;
    static constexpr uint32_t kPageShift = 12; // 4096 entities per page of bits
    static constexpr uint32_t kPageWords = (1u << kPageShift) / 64;

    bool isDirty() const { return m_sortedEnd != m_items.size() || m_tombstones != 0; }
    bool testBit(uint32_t index) const {
        const size_t page = index >> kPageShift;
        if (page >= m_pages.size() || !m_pages[page]) return false;
        const uint32_t bit = index & ((1u << kPageShift) - 1);
        return (m_pages[page][bit >> 6] >> (bit & 63)) & 1u;
    }
    // The word of the bit of an index, or null when its page was never made.
    uint64_t* wordOf(uint32_t index) const {
        const size_t page = index >> kPageShift;
        if (page >= m_pages.size() || !m_pages[page]) return nullptr;
        return &m_pages[page][(index & ((1u << kPageShift) - 1)) >> 6];
    }
    void setBit(uint32_t index);
    void clearBit(uint32_t index);
    // Reports a heap entity offered to the set; false.
    static bool refuse(Entity* entity);
    void appendColumns(Entity* entity);
    // Sorts the entries appended out of order, merges them with the ordered part and drops the
    // tombstones and doubles; the columns (when kept) follow the same order.
    void normalize() const;
    // Position of a member in the up-to-date vector, or -1.
    int64_t positionOf(const Entity* entity) const;
    // Keeps, for each type, the member's component at the member's position.
    void keepColumns(const std::vector<uint32_t>& types);
    void refreshColumns(size_t position, Entity* entity);
    void nullColumns(size_t position);

    mutable std::vector<Entity*> m_items;
    // The entity index of each entry of m_items, so that ordering, clearing and searching the set
    // never read the entities.
    mutable std::vector<uint32_t> m_keys;
    // m_items[0, m_sortedEnd) is strictly ascending by index; the rest was appended out of order.
    mutable size_t m_sortedEnd = 0;
    // Entries of m_items whose bit was cleared since the last normalisation.
    mutable size_t m_tombstones = 0;
    size_t m_count = 0;
    uint64_t m_version = 0;
    std::vector<std::unique_ptr<uint64_t[]>> m_pages;
    // Component columns: per type in m_columnTypes, the component of each entry of m_items (kept
    // only in a filter's member set once a system asked for them).
    std::vector<uint32_t> m_columnTypes;
    mutable std::vector<std::vector<ComponentBase*>> m_columns;
    // Room reused by normalize.
    mutable std::vector<Entity*> m_scratch;
    mutable std::vector<uint32_t> m_scratchKeys;
    mutable std::vector<std::vector<ComponentBase*>> m_scratchColumns;
    mutable std::vector<uint64_t> m_order;
};

class EntityFilter {
public:
    struct CallbackInfos {
        enum Kind : int32_t { kComponent = 0,
                              kTag = 1,
                              kCreatedOrDestroyed = 2,
                              kUnlock = 3 };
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
    // The same for a caller that knows the entity's index (Entity::getIndex).
    void onEntityDestroyed(Entity* entity, uint32_t index);
    void onTagChanged(Entity* entity, uint64_t tag);
    // Empties the members and both just lists (the pending sets stay).
    void reset();

    // Component columns: the components of a required type at the positions of getEntities(), so
    // that a walk reads arrays instead of looking each component up. The first request makes the
    // filter keep the columns of all its required types from then on. During a locked walk an
    // entry reads the entity's current component of the type: null once the component was removed
    // or the entity destroyed (as Entity::getComponent answers). Like the members, the columns do
    // not see changes made without notices. A type the filter does not require has no column
    // (an empty vector).
    const std::vector<ComponentBase*>& getColumn(uint32_t typeId);
    // Typed view of a column (the entries converted to T, whatever T's base layout).
    template <class T>
    class Column {
    public:
        explicit Column(const std::vector<ComponentBase*>* entries) : m_entries(entries) {}
        T* operator[](size_t i) const { return static_cast<T*>((*m_entries)[i]); }
        size_t size() const { return m_entries->size(); }

    private:
        const std::vector<ComponentBase*>* m_entries;
    };
    template <class T>
    Column<T> getColumn() {
        return Column<T>(&getColumn(Component<T>::GetTypeId()));
    }

    // Value runs: f(count, T::Values*...) for each run of consecutive members (in the order of
    // getEntities()) whose values of every listed type lie side by side, so that a walk reads
    // arrays of the values it uses. Each T derives from ValueComponent and is required by the
    // filter (a type it does not require is reported, and nothing is walked). Walk under an
    // EntityFilterLock, as for columns. The runs are those of the members at the call: members
    // that enter during the walk are not visited, and the values of members that leave or are
    // destroyed during it may still be written, but are handed to no new component before the walk
    // ends. The runs of the last walked list of types are kept from walk to walk while the members
    // and their components stay.
    template <class... T, class F>
    void forEachRun(F&& f) {
        static_assert(sizeof...(T) >= 1 && sizeof...(T) <= kMaxRunTypes, "one to eight value types");
        const ValueRunType* types = runTypes<T...>();
        ValueRuns spare;
        const ValueRuns& runs = valueRuns(types, sizeof...(T), spare);
        RunWalk walk(this, types, sizeof...(T));
        walkRuns(runs, f, static_cast<std::tuple<T...>*>(nullptr), std::index_sequence_for<T...>{});
    }

    const std::vector<uint32_t>& getRequiredComponents() const { return m_required; }
    const std::vector<uint32_t>& getExcludedComponents() const { return m_excluded; }

    const char* getName() const { return m_name; }
    // Ordered by entity index (chunk number, then slot).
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
    static constexpr size_t kMaxRunTypes = 8;
    // What a value run needs of a type.
    struct ValueRunType {
        uint32_t typeId;
        uint32_t valueSize;
        void* (*valuesOf)(ComponentBase*);
    };
    // Runs of members: the count of each, and where each type's values begin (typeCount per run).
    struct ValueRuns {
        const ValueRunType* types = nullptr;
        size_t typeCount = 0;
        uint64_t version = 0;
        std::vector<uint32_t> counts;
        std::vector<void*> starts;
    };
    // One list per list of types, whatever the walk, so that walks of the same types share the
    // kept runs.
    template <class... T>
    static const ValueRunType* runTypes() {
        static const ValueRunType types[] = {
            {Component<T>::GetTypeId(), static_cast<uint32_t>(sizeof(typename T::Values)), &T::ValuesOf}...};
        return types;
    }
    // The runs of the types, kept in m_runs; built into `spare` when m_runs is being walked and
    // does not fit.
    const ValueRuns& valueRuns(const ValueRunType* types, size_t count, ValueRuns& spare);
    // Keeps the value stores of the types from reusing freed values while a walk runs.
    class RunWalk {
    public:
        RunWalk(EntityFilter* filter, const ValueRunType* types, size_t count);
        ~RunWalk();
        RunWalk(const RunWalk&) = delete;
        RunWalk& operator=(const RunWalk&) = delete;

    private:
        EntityFilter* m_filter;
        ValueStore* m_stores[kMaxRunTypes] = {};
        size_t m_count;
    };
    template <class... T, class F, size_t... I>
    static void walkRuns(const ValueRuns& runs, F& f, std::tuple<T...>*, std::index_sequence<I...>) {
        constexpr size_t n = sizeof...(T);
        for (size_t r = 0; r < runs.counts.size(); ++r) {
            void* const* starts = runs.starts.data() + r * n;
            f(static_cast<size_t>(runs.counts[r]), static_cast<typename T::Values*>(starts[I])...);
        }
    }
    // Keeps the columns of the required types from now on, and brings them up to date.
    void keepColumnsCurrent();
    // Position of a required type in m_required (its column), or -1.
    int64_t requiredPosition(uint32_t typeId) const;

    // A change of a component type or tag that the filter's rules mention.
    bool concernsType(uint32_t typeId) const;
    // A component of the type came or went: re-test the entity when the rules mention the type.
    void onComponentChanged(Entity* entity, uint32_t typeId);
    void enter(Entity* entity, const CallbackInfos& info);
    void leave(Entity* entity, const CallbackInfos& info);
    // Re-test after a change: enter or leave, or defer while locked.
    void recheck(Entity* entity, const CallbackInfos& info);
    bool tracksAdded() const { return (m_tracking & kTrackAddedMask) != 0; }
    bool tracksRemoved() const { return (m_tracking & kTrackRemovedMask) != 0; }
    void deferAddition(Entity* entity);
    void deferRemoval(Entity* entity);
    // Tells the filter manager that the rules changed (its notice lists are rebuilt).
    void rulesChanged();
    // While locked, a member's column entries follow its components (see getColumn).
    void refreshColumnsOf(Entity* entity);

    const char* m_name;
    std::vector<uint32_t> m_required;
    std::vector<uint32_t> m_excluded;
    // Bit t set for each type id t below 64 that is required or excluded (the common ids are
    // answered without a search).
    uint64_t m_typeBits = 0;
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
    bool m_columnsKept = false;
    uint32_t m_tracking;
    ValueRuns m_runs;
    uint32_t m_runWalks = 0;
};

// Notices about created and destroyed entities and added components come for every entity a game
// makes: their paths are inline, down to the member sets.
inline constexpr EntityFilter::CallbackInfos kFilterLifeInfo{EntityFilter::CallbackInfos::kCreatedOrDestroyed, -1};

__attribute__((always_inline)) inline bool EntityFilter::matches(const Entity* entity) const {
    const uint64_t tags = entity->getTags();
    if (m_requiredTags & ~tags) return false;
    if (m_excludedTags & tags) return false;
    // At most one component per type: fewer components than required types cannot all be there
    // (an entity being built fails here until its last required component comes).
    if (entity->getComponents().size() < m_required.size()) return false;
    for (uint32_t t : m_required) {
        if (!entity->getComponent(t)) return false;
    }
    for (uint32_t t : m_excluded) {
        if (entity->getComponent(t)) return false;
    }
    return true;
}

__attribute__((always_inline)) inline bool EntityFilter::concernsType(uint32_t typeId) const {
    if (typeId < 64) return (m_typeBits >> typeId) & 1u;
    return typeId == kNoComponentType || std::binary_search(m_required.begin(), m_required.end(), typeId) ||
           std::binary_search(m_excluded.begin(), m_excluded.end(), typeId);
}

__attribute__((always_inline)) inline void EntityFilter::enter(Entity* entity, const CallbackInfos& info) {
    if (!m_entities.insert(entity)) return;
    if (!m_justRemoved.erase(entity) && tracksAdded()) m_justAdded.insert(entity);
    if (onAdded) onAdded(entity, info);
}

__attribute__((always_inline)) inline void EntityFilter::leave(Entity* entity, const CallbackInfos& info) {
    if (!m_entities.erase(entity)) return;
    if (!m_justAdded.erase(entity) && tracksRemoved()) m_justRemoved.insert(entity);
    if (onRemoved) onRemoved(entity, info);
}

__attribute__((always_inline)) inline void EntityFilter::recheck(Entity* entity, const CallbackInfos& info) {
    const bool pass = matches(entity);
    if (m_locked) {
        if (pass) deferAddition(entity);
        else deferRemoval(entity);
        return;
    }
    if (pass) enter(entity, info);
    else leave(entity, info);
}

// Component and tag changes re-test the entity when the type or tag is one the filter requires
// or excludes, so that gaining an excluded component or tag takes the entity out at once and
// losing it lets the entity back in.
__attribute__((always_inline)) inline void EntityFilter::onComponentChanged(Entity* entity, uint32_t typeId) {
    if (entity->isOutOfContext() || !concernsType(typeId)) return;
    if (m_locked) refreshColumnsOf(entity);
    recheck(entity, CallbackInfos{CallbackInfos::kComponent, static_cast<int64_t>(typeId)});
}

__attribute__((always_inline)) inline void EntityFilter::onComponentAdded(Entity* entity, uint32_t typeId) {
    onComponentChanged(entity, typeId);
}

__attribute__((always_inline)) inline void EntityFilter::onEntityCreated(Entity* entity) {
    if (entity->isOutOfContext()) return;
    if (!m_required.empty() || m_requiredTags != 0) return;
    if (m_locked) {
        deferAddition(entity);
        return;
    }
    enter(entity, kFilterLifeInfo);
}

// The sets are searched by the index the caller gives, so that they need not wait for the entity's
// record: only the tag test reads it, and the work goes on past that branch while the record comes.
__attribute__((always_inline)) inline void EntityFilter::onEntityDestroyed(Entity* entity, uint32_t index) {
    if (entity->isOutOfContext()) return;
    // A destroyed entity is reported in neither list, and must not be added back by a pending
    // change made before its destruction.
    m_justAdded.eraseIndex(index);
    m_justRemoved.eraseIndex(index);
    m_pendingRechecks.eraseIndex(index);
    if (m_locked) {
        // Its components go next: the walk reads null for them from now on.
        if (m_columnsKept) {
            const int64_t position = m_entities.positionOf(entity);
            if (position >= 0) m_entities.nullColumns(static_cast<size_t>(position));
        }
        deferRemoval(entity);
        return;
    }
    m_pendingAdditions.eraseIndex(index);
    if (!m_entities.eraseIndex(index)) return;
    if (onRemoved) onRemoved(entity, kFilterLifeInfo);
}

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
    // The same for a caller that knows the entity's index (Entity::getIndex), which then need not
    // be read from the entity.
    void onEntityDestroyed(Entity* entity, uint32_t index);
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

    // The filters' rules changed, or a filter came or went: the notice lists are rebuilt before
    // the next notice.
    void markRulesChanged() {
        m_listsValid = false;
        ++m_generation;
    }

private:
    using FilterList = std::vector<EntityFilter*>;
    // Per component type and per tag bit, the filters that require or exclude it; the filters
    // without requirements (they take new entities); all filters. Each in visiting order.
    void rebuildLists();
    void ensureLists() {
        if (!m_listsValid) rebuildLists();
    }
    // Calls f on each filter of the list; a filter destroyed meanwhile by a callback is skipped.
    template <class F>
    void visit(const FilterList& list, F&& f);

    PoolBase m_pool;
    World* m_world;
    bool m_listsValid = true;
    uint64_t m_generation = 0;
    std::vector<FilterList> m_byType;
    FilterList m_byTag[kTagCount];
    FilterList m_open;
    FilterList m_all;
};

template <class F>
__attribute__((always_inline)) inline void EntityFilterMgr::visit(const FilterList& list, F&& f) {
    const uint64_t generation = m_generation;
    for (size_t i = 0; i < list.size(); ++i) {
        EntityFilter* filter = list[i];
        // A callback created or destroyed filters: visit only records that still hold one.
        if (m_generation != generation && !m_pool.isLive(filter)) continue;
        f(filter);
    }
}

inline void EntityFilterMgr::onEntityCreated(Entity* entity) {
    ensureLists();
    visit(m_open, [entity](EntityFilter* f) { f->onEntityCreated(entity); });
}

inline void EntityFilterMgr::onComponentAdded(Entity* entity, uint32_t typeId) {
    ensureLists();
    if (typeId == kNoComponentType) {
        visit(m_all, [entity, typeId](EntityFilter* f) { f->onComponentAdded(entity, typeId); });
    } else if (typeId < m_byType.size()) {
        visit(m_byType[typeId], [entity, typeId](EntityFilter* f) { f->onComponentAdded(entity, typeId); });
    }
}

inline void EntityFilterMgr::onEntityDestroyed(Entity* entity, uint32_t index) {
    ensureLists();
    visit(m_all, [entity, index](EntityFilter* f) { f->onEntityDestroyed(entity, index); });
}

} // namespace Kesto
