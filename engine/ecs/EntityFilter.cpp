/*
 * Keeps, for each filter, the set of entities that match its required and excluded components and
 * tags, updated by notices instead of by searching the world. EntitySet holds the members: one
 * paged bit per entity index records membership, while vectors of entities, keys and component
 * columns are put in index order later, by normalize. EntityFilter decides who enters or leaves;
 * between lock and unlock it queues changes so that a walk sees a steady vector. EntityFilterMgr
 * pools the filters and passes component and tag notices to those whose rules mention them,
 * through lists rebuilt after a rule change.
 */
#include "engine/ecs/EntityFilter.h"

#include "engine/core/log/Log.h"
#include "engine/ecs/Entity.h"
#include "engine/ecs/World.h"

#include <algorithm>
#include <new>

namespace Kesto {

// ---------------------------------------------------------------------------------------------
// EntitySet

EntitySet& EntitySet::operator=(const EntitySet& other) {
    // Without this test clear would empty the source too. Column types are not copied; the set
    // keeps its own.
    if (this == &other) return *this;
    clear();
    for (Entity* e : other.items()) insert(e);
    return *this;
}

void EntitySet::swap(EntitySet& other) noexcept {
    m_items.swap(other.m_items);
    m_keys.swap(other.m_keys);
    std::swap(m_sortedEnd, other.m_sortedEnd);
    std::swap(m_tombstones, other.m_tombstones);
    std::swap(m_count, other.m_count);
    m_pages.swap(other.m_pages);
    m_columnTypes.swap(other.m_columnTypes);
    m_columns.swap(other.m_columns);
    m_scratch.swap(other.m_scratch);
    m_scratchKeys.swap(other.m_scratchKeys);
    m_scratchColumns.swap(other.m_scratchColumns);
    m_order.swap(other.m_order);
    // Neither is what a reader saw before.
    m_version = other.m_version = std::max(m_version, other.m_version) + 1;
}

// A page is allocated, zeroed by the trailing (), when its first bit is set, so an untouched range
// of indices costs one null pointer. Within a page, offset 70 lies in word 70 >> 6 = 1 at bit 70 &
// 63 = 6.
void EntitySet::setBit(uint32_t index) {
    const size_t page = index >> kPageShift;
    if (page >= m_pages.size()) m_pages.resize(page + 1);
    if (!m_pages[page]) m_pages[page].reset(new uint64_t[kPageWords]());
    const uint32_t bit = index & ((1u << kPageShift) - 1);
    m_pages[page][bit >> 6] |= uint64_t(1) << (bit & 63);
}

// The page must exist already: call this only for an index whose bit has been set.
void EntitySet::clearBit(uint32_t index) {
    const uint32_t bit = index & ((1u << kPageShift) - 1);
    m_pages[index >> kPageShift][bit >> 6] &= ~(uint64_t(1) << (bit & 63));
}

bool EntitySet::refuse(Entity* entity) {
    printText("[ecs] error: entity %p is not a pooled entity; not put in an entity set\n", static_cast<void*>(entity));
    return false;
}

// Columns run parallel to m_items, so each entry appended there needs exactly one entry in each
// column.
void EntitySet::appendColumns(Entity* entity) {
    for (size_t c = 0; c < m_columnTypes.size(); ++c) m_columns[c].push_back(entity->getComponent(m_columnTypes[c]));
}

void EntitySet::clear() {
    // The keys name the bits: the entities themselves are not read.
    if (m_count != 0) {
        // Keys of entities that left, and repeated keys, find their bit clear already. The pages
        // stay allocated for the next members.
        for (uint32_t index : m_keys) {
            if (testBit(index)) clearBit(index);
        }
    }
    m_items.clear();
    m_keys.clear();
    m_sortedEnd = 0;
    m_tombstones = 0;
    m_count = 0;
    ++m_version;
    for (auto& column : m_columns) column.clear();
}

// Works on the keys alone (no entity is read): the appended entries are ordered by (index, age),
// then merged with the ordered part. Entries whose bit is clear are dropped; of several entries of
// one record (it left and came back) the newest is kept, with its column entries.
void EntitySet::normalize() const {
    // Take ordered keys 2, 5, 9 and the tail 7, 5, where 5 left and came back and 9 has left. The
    // tail is turned round to 5, 7; the merge meets both entries of 5 and keeps the one from the
    // tail; 9 fails the bit test. The result is 2, 5, 7.
    const size_t sorted = m_sortedEnd;
    const size_t end = m_items.size();
    const size_t columns = m_columnTypes.size();
    if (m_count == 0) {
        // Everyone left: nothing to order.
        m_items.clear();
        m_keys.clear();
        for (size_t c = 0; c < columns; ++c) m_columns[c].clear();
        m_sortedEnd = 0;
        m_tombstones = 0;
        return;
    }
    if (sorted == end) {
        // Nothing came out of order, only leavers are dropped: the vectors are compacted where they
        // are (an ordered part holds each record once) and keep their room for the next entries.
        size_t kept = 0;
        for (size_t i = 0; i < end; ++i) {
            if (!testBit(m_keys[i])) continue;
            if (kept != i) {
                // kept never runs ahead of i, so moving entries down overwrites only places
                // already dealt with.
                m_items[kept] = m_items[i];
                m_keys[kept] = m_keys[i];
                for (size_t c = 0; c < columns; ++c) m_columns[c][kept] = m_columns[c][i];
            }
            ++kept;
        }
        m_items.resize(kept);
        m_keys.resize(kept);
        for (size_t c = 0; c < columns; ++c) m_columns[c].resize(kept);
        m_sortedEnd = kept;
        m_tombstones = 0;
        return;
    }
    m_order.clear();
    m_order.reserve(end - sorted);
    // The key fills the upper 32 bits and the place in the tail the lower 32, so plain integer
    // order means index first, then age. No two values are equal, even for a repeated key.
    for (size_t j = sorted; j < end; ++j) m_order.push_back((uint64_t(m_keys[j]) << 32) | uint64_t(j - sorted));
    // Records freed in order come back in the reverse order (the free list is last in, first
    // out), so a tail often arrives descending: it is turned round rather than sorted.
    if (std::is_sorted(m_order.rbegin(), m_order.rend())) std::reverse(m_order.begin(), m_order.end());
    else if (!std::is_sorted(m_order.begin(), m_order.end())) std::sort(m_order.begin(), m_order.end());
    m_scratchColumns.resize(columns);
    for (auto& column : m_scratchColumns) {
        column.clear();
        column.reserve(m_count);
    }
    m_scratch.clear();
    m_scratchKeys.clear();
    m_scratch.reserve(m_count); // the buffers keep their room from frame to frame
    m_scratchKeys.reserve(m_count);
    size_t i = 0, t = 0;
    const size_t tail = m_order.size();
    while (i < sorted || t < tail) {
        size_t at;
        uint32_t key;
        // On equal keys <= takes the ordered entry, the older one, first. The entry from the tail
        // then arrives second and replaces it below; with < the stale entry would win.
        if (t == tail || (i < sorted && m_keys[i] <= static_cast<uint32_t>(m_order[t] >> 32))) {
            at = i++;
            key = m_keys[at];
        } else {
            key = static_cast<uint32_t>(m_order[t] >> 32);
            // The cast keeps the lower 32 bits, which are the place in the tail.
            at = sorted + static_cast<uint32_t>(m_order[t]);
            ++t;
        }
        if (!testBit(key)) continue;
        // Equal keys come out of the merge one after another, so a look at the last key written is
        // enough.
        if (!m_scratchKeys.empty() && m_scratchKeys.back() == key) {
            m_scratch.back() = m_items[at];
            for (size_t c = 0; c < columns; ++c) m_scratchColumns[c].back() = m_columns[c][at];
            continue;
        }
        m_scratch.push_back(m_items[at]);
        m_scratchKeys.push_back(key);
        for (size_t c = 0; c < columns; ++c) m_scratchColumns[c].push_back(m_columns[c][at]);
    }
    // Copied back rather than swapped: the vectors keep the room (and the memory pages) they grew
    // to, so that the entries that come next never make a large vector grow again.
    m_items.assign(m_scratch.begin(), m_scratch.end());
    m_keys.assign(m_scratchKeys.begin(), m_scratchKeys.end());
    for (size_t c = 0; c < columns; ++c) m_columns[c].assign(m_scratchColumns[c].begin(), m_scratchColumns[c].end());
    m_sortedEnd = m_items.size();
    m_tombstones = 0;
}

int64_t EntitySet::positionOf(const Entity* entity) const {
    if (!contains(entity)) return -1;
    // Must precede the search, since lower_bound needs the keys in order. The position returned
    // holds only until the set changes.
    const std::vector<Entity*>& list = items();
    const uint32_t index = entity->getIndex();
    auto it = std::lower_bound(m_keys.begin(), m_keys.end(), index);
    if (it == m_keys.end() || *it != index) return -1;
    const size_t position = static_cast<size_t>(it - m_keys.begin());
    return list[position] == entity ? static_cast<int64_t>(position) : -1;
}

void EntitySet::keepColumns(const std::vector<uint32_t>& types) {
    // The members are settled first so that the columns start out parallel to m_items. Column c
    // belongs to types[c].
    items();
    ++m_version;
    m_columnTypes = types;
    m_columns.assign(types.size(), {});
    for (size_t c = 0; c < types.size(); ++c) {
        m_columns[c].reserve(m_items.size());
        for (Entity* e : m_items) m_columns[c].push_back(e->getComponent(types[c]));
    }
}

// position must come from positionOf with no change to the set in between. The higher version
// makes valueRuns give up runs computed from the old component pointers.
void EntitySet::refreshColumns(size_t position, Entity* entity) {
    ++m_version;
    for (size_t c = 0; c < m_columnTypes.size(); ++c) m_columns[c][position] = entity->getComponent(m_columnTypes[c]);
}

// The row is emptied but keeps its place, so the positions of later members do not shift under a
// walk. The entity is not read.
void EntitySet::nullColumns(size_t position) {
    ++m_version;
    for (auto& column : m_columns) column[position] = nullptr;
}

// ---------------------------------------------------------------------------------------------
// EntityFilter

namespace {
// Keeps the list ascending and free of duplicates. requiredPosition relies on that order, and a
// type's place in m_required is also its column number.
void insertType(std::vector<uint32_t>& types, uint32_t typeId) {
    auto it = std::lower_bound(types.begin(), types.end(), typeId);
    if (it == types.end() || *it != typeId) types.insert(it, typeId);
}

bool checkFilterTag(uint64_t tag) {
    if (tag < kTagCount) return true;
    printText("[ecs] error: filter tag %llu is out of range (0 to 63); ignored\n", static_cast<unsigned long long>(tag));
    return false;
}

// Changes applied at the unlock are not tied to one component or tag, so no id is passed along.
constexpr EntityFilter::CallbackInfos kUnlockInfo{EntityFilter::CallbackInfos::kUnlock, -1};
} // namespace

EntityFilter::EntityFilter(const char* name, uint32_t trackingFlags, World* world)
    : m_name(name), m_world(world), m_tracking(trackingFlags) {}

void EntityFilter::rulesChanged() {
    if (m_world) m_world->getFilterMgr().markRulesChanged();
    // A new type can shift the others: with 3 and 8 required, adding 5 moves type 8 from column 1
    // to column 2. All columns are therefore built again.
    if (m_columnsKept) m_entities.keepColumns(m_required);
}

void EntityFilter::addRequiredComponent(uint32_t typeId) {
    insertType(m_required, typeId);
    // The mask has room for ids 0 to 63 and a wider shift would be undefined. Larger ids are found
    // in the sorted list only.
    if (typeId < 64) m_typeBits |= uint64_t(1) << typeId;
    rulesChanged();
}

void EntityFilter::addExcludedComponent(uint32_t typeId) {
    insertType(m_excluded, typeId);
    // Required and excluded types share this mask: it tells that the rules mention a type, not in
    // which way.
    if (typeId < 64) m_typeBits |= uint64_t(1) << typeId;
    rulesChanged();
}

void EntityFilter::addRequiredTag(uint64_t tag) {
    // Has to come before the shift, which is undefined for 64 and more.
    if (!checkFilterTag(tag)) return;
    m_requiredTags |= uint64_t(1) << tag;
    rulesChanged();
}

void EntityFilter::addExcludedTag(uint64_t tag) {
    if (!checkFilterTag(tag)) return;
    m_excludedTags |= uint64_t(1) << tag;
    rulesChanged();
}

void EntityFilter::keepColumnsCurrent() {
    // No columns are kept until somebody asks for one; from then on they stay for the life of the
    // filter.
    if (!m_columnsKept) {
        m_columnsKept = true;
        m_entities.keepColumns(m_required);
    }
    // Puts members and columns in index order, so that row i of each column belongs to member i.
    m_entities.items();
}

int64_t EntityFilter::requiredPosition(uint32_t typeId) const {
    auto it = std::lower_bound(m_required.begin(), m_required.end(), typeId);
    return it == m_required.end() || *it != typeId ? -1 : static_cast<int64_t>(it - m_required.begin());
}

// A type the filter does not require yields the shared empty vector, without a message. Otherwise
// the result refers to the live column, which changes along with the members and the rules.
const std::vector<ComponentBase*>& EntityFilter::getColumn(uint32_t typeId) {
    static const std::vector<ComponentBase*> kNoColumn;
    const int64_t position = requiredPosition(typeId);
    if (position < 0) return kNoColumn;
    keepColumnsCurrent();
    return m_entities.m_columns[static_cast<size_t>(position)];
}

// Describes the members' values as runs lying back to back in memory. starts holds count pointers
// for each run, one per type, so run r begins at starts[r * count]. count must not exceed
// kMaxRunTypes, the size of the local arrays.
const EntityFilter::ValueRuns& EntityFilter::valueRuns(const ValueRunType* types, size_t count, ValueRuns& spare) {
    keepColumnsCurrent();
    // The address of types is compared, not its contents: a caller gets the stored runs by passing
    // the same, unchanged array. The version stands for the state of members and columns.
    if (m_runs.types == types && m_runs.version == m_entities.version()) return m_runs;
    // While a RunWalk is alive it may be reading m_runs, so other runs are built in the caller's
    // spare.
    ValueRuns& runs = m_runWalks != 0 ? spare : m_runs;
    runs.types = types;
    runs.typeCount = count;
    runs.version = m_entities.version();
    runs.counts.clear();
    runs.starts.clear();
    const std::vector<ComponentBase*>* columns[kMaxRunTypes] = {};
    for (size_t k = 0; k < count; ++k) {
        const int64_t position = requiredPosition(types[k].typeId);
        if (position < 0) {
            printText("[ecs] error: filter \"%s\" does not require component type %u; its values are not walked\n",
                      m_name ? m_name : "", types[k].typeId);
            // The runs left here are empty but carry the current version. When they are those of
            // m_runs, asking again returns them without repeating the message until the set
            // changes.
            return runs;
        }
        columns[k] = &m_entities.m_columns[static_cast<size_t>(position)];
    }
    // A member extends the open run when each of its values follows the run's last one.
    char* next[kMaxRunTypes] = {};
    bool open = false;
    const size_t members = m_entities.m_items.size();
    for (size_t i = 0; i < members; ++i) {
        char* at[kMaxRunTypes];
        bool present = true;
        bool follows = open;
        for (size_t k = 0; k < count; ++k) {
            ComponentBase* component = (*columns[k])[i];
            if (!component) {
                present = false; // destroyed during a locked walk
                break;
            }
            at[k] = static_cast<char*>(types[k].valuesOf(component));
            // With one type of 16-byte values at 100, 116 and 140, the second value equals next
            // and extends the run, while the third is not at 132 and opens another: counts is 2, 1
            // and starts is 100, 140. With several types, one that does not follow breaks the run
            // for all.
            follows = follows && at[k] == next[k];
        }
        if (!present) {
            // Closing the run makes the next present member start a new one, even if its address
            // happens to follow.
            open = false;
            continue;
        }
        if (follows) {
            ++runs.counts.back();
        } else {
            runs.counts.push_back(1);
            runs.starts.insert(runs.starts.end(), at, at + count);
            open = true;
        }
        for (size_t k = 0; k < count; ++k) next[k] = at[k] + types[k].valueSize;
    }
    return runs;
}

EntityFilter::RunWalk::RunWalk(EntityFilter* filter, const ValueRunType* types, size_t count)
    : m_filter(filter), m_count(count) {
    // Raised before the early return, so that the decrement in the destructor also matches for a
    // filter without a world.
    ++m_filter->m_runWalks;
    if (!m_filter->m_world) return;
    const ComponentRegistry& registry = m_filter->m_world->getComponentRegistry();
    for (size_t k = 0; k < count; ++k) {
        // The stores are remembered so that endWalk reaches the very ones that got beginWalk,
        // without asking the registry again. A type without a store is passed over.
        m_stores[k] = registry.getValueStore(types[k].typeId);
        if (m_stores[k]) m_stores[k]->beginWalk();
    }
}

EntityFilter::RunWalk::~RunWalk() {
    for (size_t k = 0; k < m_count; ++k) {
        if (m_stores[k]) m_stores[k]->endWalk();
    }
    --m_filter->m_runWalks;
}

void EntityFilter::refreshColumnsOf(Entity* entity) {
    if (!m_columnsKept) return;
    const int64_t position = m_entities.positionOf(entity);
    if (position < 0) return;
    if (entity->isDangling()) m_entities.nullColumns(static_cast<size_t>(position));
    else m_entities.refreshColumns(static_cast<size_t>(position), entity);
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

void EntityFilter::offer(Entity* entity) {
    if (!matches(entity)) return;
    if (m_locked) {
        deferAddition(entity);
        return;
    }
    // False means the entity is a member already; then neither the tracking sets nor the callback
    // hear of it.
    if (!m_entities.insert(entity)) return;
    if (tracksAdded()) m_justAdded.insert(entity);
    // An entity that left and came back counts as added, no longer as removed.
    if (tracksRemoved()) m_justRemoved.erase(entity);
    if (!onAdded) return;
    // One call per component: an entity with three components causes three calls, one without
    // components causes none. An addition applied by unlock comes as a single call.
    for (const auto& pair : entity->getComponents()) {
        onAdded(entity, CallbackInfos{CallbackInfos::kComponent, static_cast<int64_t>(pair.first)});
    }
}

// Losing a required component can end a membership and losing an excluded one can begin it, so a
// removal is judged like any other change.
void EntityFilter::onComponentRemoved(Entity* entity, uint32_t typeId) { onComponentChanged(entity, typeId); }

void EntityFilter::onEntityDestroyed(Entity* entity) { onEntityDestroyed(entity, entity->getIndex()); }

void EntityFilter::onTagChanged(Entity* entity, uint64_t tag) {
    if (tag >= kTagCount || entity->isOutOfContext()) return;
    const uint64_t bit = uint64_t(1) << tag;
    // When the rules do not mention the tag, the answer cannot have changed.
    if (!((m_requiredTags | m_excludedTags) & bit)) return;
    if (m_locked) {
        // Only the entity is noted, not the tag: it may flip again during the walk, and unlock
        // judges the state it finds then.
        m_pendingRechecks.insert(entity);
        return;
    }
    recheck(entity, CallbackInfos{CallbackInfos::kTag, static_cast<int64_t>(tag)});
}

void EntityFilter::lock() {
    // Locks are not counted: after two calls of lock, the first unlock releases the filter.
    if (m_locked) return;
    m_locked = true;
    // The walk reads an up-to-date vector that stays as it is until the unlock.
    m_entities.items();
}

void EntityFilter::unlock() {
    if (!m_locked) return;
    m_locked = false;
    // Most walks change nothing: then there is nothing to apply.
    if (m_pendingRemovals.empty() && m_pendingAdditions.empty() && m_pendingRechecks.empty()) return;
    // Callbacks may send new notices; they act directly now that the filter is unlocked.
    EntitySet removals, additions, rechecks;
    removals.swap(m_pendingRemovals);
    additions.swap(m_pendingAdditions);
    rechecks.swap(m_pendingRechecks);
    // If an entity is destroyed during the walk and its record returns as a new one, the same
    // address is in removals and additions. Erasing first drops the old member and lets the new
    // one in; the other way round, insert would find the address present and the erase would then
    // throw the newcomer out.
    for (Entity* e : removals) {
        if (m_entities.erase(e) && onRemoved) onRemoved(e, kUnlockInfo);
    }
    for (Entity* e : additions) {
        // The entity may have been destroyed after it was queued, by one of the callbacks above
        // for instance.
        if (e->isDangling()) continue;
        if (m_entities.insert(e) && onAdded) onAdded(e, kUnlockInfo);
    }
    for (Entity* e : rechecks) {
        if (e->isDangling()) continue;
        // insert and erase return false when nothing changes, so an entity whose answer is the
        // same as before causes no callback.
        if (matches(e)) {
            if (m_entities.insert(e) && onAdded) onAdded(e, kUnlockInfo);
        } else if (m_entities.erase(e) && onRemoved) {
            onRemoved(e, kUnlockInfo);
        }
    }
    // The emptied sets give their storage back for the next walk.
    removals.clear();
    additions.clear();
    rechecks.clear();
    // A callback may have locked the filter again and queued new changes. A set that is no longer
    // empty is left alone, since a swap would lose its entries with the local one.
    if (m_pendingRemovals.empty()) m_pendingRemovals.swap(removals);
    if (m_pendingAdditions.empty()) m_pendingAdditions.swap(additions);
    if (m_pendingRechecks.empty()) m_pendingRechecks.swap(rechecks);
}

// Members are forgotten without onRemoved calls; the rules stay.
void EntityFilter::reset() {
    m_entities.clear();
    m_justAdded.clear();
    m_justRemoved.clear();
}

// ---------------------------------------------------------------------------------------------
// EntityFilterMgr

EntityFilterMgr::EntityFilterMgr(World* world) : m_pool(kFiltersPerChunk, sizeof(EntityFilter)), m_world(world) {}

EntityFilterMgr::~EntityFilterMgr() {
    // The filters were built in place in pool records, so their destructors have to run before the
    // memory is freed.
    destroyAllFilters();
    freePool();
}

EntityFilter* EntityFilterMgr::createFilter(const char* name, uint32_t trackingFlags) {
    void* record = m_pool.take();
    if (!record) return nullptr;
    // A new filter has no rules yet but already belongs in m_all and m_open. The name is kept as a
    // pointer and must outlive the filter.
    markRulesChanged();
    return new (record) EntityFilter(name, trackingFlags, m_world);
}

void EntityFilterMgr::destroyFilter(EntityFilter* filter) {
    if (!filter) return;
    // Asked before the destructor runs, so a record already given back is not destroyed a second
    // time.
    if (!m_pool.isLive(filter)) {
        printText("[ecs] error: filter %p destroyed twice or not made by this world; ignored\n",
                  static_cast<void*>(filter));
        return;
    }
    filter->~EntityFilter();
    m_pool.give(filter);
    // The lists still hold the old pointer and must be rebuilt before the next notice goes out.
    markRulesChanged();
}

void EntityFilterMgr::destroyAllFilters() {
    // Goes through the pool's slots, because m_all may be out of date.
    for (uint64_t c = 0; c < m_pool.chunkCount(); ++c) {
        for (uint64_t i = 0; i < m_pool.itemsPerChunk(); ++i) {
            if (m_pool.liveAt(c, i)) destroyFilter(static_cast<EntityFilter*>(m_pool.recordAt(c, i)));
        }
    }
}

void EntityFilterMgr::rebuildLists() {
    m_listsValid = true;
    for (FilterList& list : m_byType) list.clear();
    for (FilterList& list : m_byTag) list.clear();
    m_open.clear();
    m_all.clear();
    forEachFilter([this](EntityFilter* f) {
        m_all.push_back(f);
        // Such a filter can match an entity with no components and no tags; exclusions do not
        // prevent that.
        if (f->getRequiredComponents().empty() && f->getRequiredTags() == 0) m_open.push_back(f);
        auto addType = [this, f](uint32_t typeId) {
            if (typeId >= m_byType.size()) m_byType.resize(typeId + 1);
            // A type both required and excluded comes up twice for one filter. Filters are handled
            // one after another, so the repeat can only be at the end of the list.
            if (m_byType[typeId].empty() || m_byType[typeId].back() != f) m_byType[typeId].push_back(f);
        };
        for (uint32_t t : f->getRequiredComponents()) addType(t);
        // Excluded types are listed too, since losing one can bring an entity in.
        for (uint32_t t : f->getExcludedComponents()) addType(t);
        const uint64_t tags = f->getRequiredTags() | f->getExcludedTags();
        for (uint32_t bit = 0; bit < kTagCount; ++bit) {
            if ((tags >> bit) & 1u) m_byTag[bit].push_back(f);
        }
    });
}

void EntityFilterMgr::resetAll() {
    forEachFilter([](EntityFilter* f) { f->reset(); });
}

void EntityFilterMgr::announceEntity(Entity* entity) {
    if (entity->isOutOfContext()) return;
    ensureLists();
    // No single type or tag narrows the choice for a whole entity, so all filters are asked.
    visit(m_all, [entity](EntityFilter* f) { f->offer(entity); });
}

void EntityFilterMgr::onEntityDestroyed(Entity* entity) { onEntityDestroyed(entity, entity->getIndex()); }

// The same dispatch as onComponentAdded, which is inline in the header. It is written out twice on
// purpose: one shared helper choosing the list made every created entity slower.
void EntityFilterMgr::onComponentRemoved(Entity* entity, uint32_t typeId) {
    ensureLists();
    // kNoComponentType singles out no type, so the notice goes to all filters. An id beyond the
    // end of m_byType appears in no filter's rules and needs no dispatch.
    if (typeId == kNoComponentType) {
        visit(m_all, [entity, typeId](EntityFilter* f) { f->onComponentRemoved(entity, typeId); });
    } else if (typeId < m_byType.size()) {
        visit(m_byType[typeId], [entity, typeId](EntityFilter* f) { f->onComponentRemoved(entity, typeId); });
    }
}

void EntityFilterMgr::onTagChanged(Entity* entity, uint64_t tag) {
    // The range test also guards the index into m_byTag.
    if (entity->isOutOfContext() || tag >= kTagCount) return;
    ensureLists();
    visit(m_byTag[tag], [entity, tag](EntityFilter* f) { f->onTagChanged(entity, tag); });
}

} // namespace Kesto
