/*
 * Gives pass and material-variant names small stable indices, handed out in order of first use.
 * Each kind of name has its own append-only hash table: a lookup scans it without a lock, and only
 * a miss takes the mutex, searches again and appends. Writers store an entry before they publish
 * the fill count that covers it, and readers rely on that order. The first BrimManager publishes
 * the registry through an atomic pointer and withdraws it when destroyed.
 */
#include "engine/renderer/NameRegistry.h"

#include "engine/core/debug/DebugStats.h"
#include "engine/core/hash/HashedName.h"
#include "engine/core/log/Log.h"

namespace Kesto::BrimCpu {

std::atomic<NameRegistry*> NameRegistry::s_instance{nullptr};

// ---- hash index table ----

HashIndexTable::~HashIndexTable() {
    for (std::atomic<uint32_t*>& chunk : m_chunks) delete[] chunk.load();
}

// Chunks before the last are full, so fill bounds the last one only. An empty table has no chunks,
// and its starting fill of 64 is not used here.
int32_t HashIndexTable::find(uint32_t chunks, uint32_t fill, uint32_t hash) const {
    for (uint32_t c = 0; c < chunks; ++c) {
        const uint32_t* chunk = m_chunks[c].load(std::memory_order_acquire);
        const uint32_t n = c + 1 < chunks ? kChunkSize : fill;
        for (uint32_t i = 0; i < n; ++i)
            if (chunk[i] == hash) return int32_t(c * kChunkSize + i);
    }
    return -1;
}

int32_t HashIndexTable::findOrAdd(uint32_t hash) {
    {
        const uint32_t chunks = m_chunkCount.load(std::memory_order_acquire);
        const uint32_t fill = m_fill.load(std::memory_order_acquire);
        if (const int32_t i = find(chunks, fill, hash); i >= 0) return i;
    }
    std::lock_guard<std::mutex> lock(m_lock);
    const uint32_t chunks = m_chunkCount.load(std::memory_order_relaxed);
    const uint32_t fill = m_fill.load(std::memory_order_relaxed);
    // Another thread may have added the same hash between the first search and the lock; without
    // this second search it would get two indices.
    if (const int32_t i = find(chunks, fill, hash); i >= 0) return i;
    // The fill starts at kChunkSize with no chunks, so the very first name also comes this way and
    // allocates chunk 0. With one chunk allowed, the 65th distinct name gets -1.
    if (fill == kChunkSize) {
        if (chunks == kChunkLimit) return -1;
        uint32_t* chunk = new uint32_t[kChunkSize]();
        chunk[0] = hash;
        m_chunks[chunks].store(chunk, std::memory_order_release);
        // Readers see the new chunk count with a fill of 1 only together: the fill goes to 0
        // first, so a reader between the two stores searches no entry of the new chunk.
        m_fill.store(0, std::memory_order_release);
        m_chunkCount.store(chunks + 1, std::memory_order_release);
        m_fill.store(1, std::memory_order_release);
        return int32_t(chunks * kChunkSize);
    }
    m_chunks[chunks - 1].load(std::memory_order_relaxed)[fill] = hash;
    // Published after the entry is written, so a reader that sees the new fill also sees the hash.
    // With one chunk and a fill of 10, the name gets index 10 and the fill becomes 11.
    m_fill.store(fill + 1, std::memory_order_release);
    return int32_t((chunks - 1) * kChunkSize + fill);
}

uint32_t HashIndexTable::size() const {
    const uint32_t chunks = m_chunkCount.load(std::memory_order_acquire);
    // Zero chunks need their own case: the initial fill of 64 would otherwise enter the sum and
    // chunks - 1 would wrap.
    return chunks == 0 ? 0 : (chunks - 1) * kChunkSize + m_fill.load(std::memory_order_acquire);
}

uint32_t HashIndexTable::at(uint32_t index) const {
    if (index >= size()) return 0;
    return m_chunks[index / kChunkSize].load(std::memory_order_acquire)[index % kChunkSize];
}

// ---- registry ----

uint8_t NameRegistry::indexOf(HashIndexTable& table, uint32_t nameHash, std::atomic<bool>& reported,
                              const char* kind) {
    const int32_t index = table.findOrAdd(nameHash);
    // Indices run from 0 to 63, so the cast loses nothing and none equals kNoIndex.
    if (index >= 0) return uint8_t(index);
    // The exchange returns the old flag, so just one of several threads meeting a full table logs
    // it.
    if (!reported.exchange(true))
        logMessage("NameRegistry: the %s name table is full (%u names); \"%s\" (0x%08x) gets no index\n", kind,
                   HashIndexTable::kCapacity, lookupHashedName(nameHash), nameHash);
    return kNoIndex;
}

uint8_t NameRegistry::getPassIndex(uint32_t nameHash) {
    return indexOf(m_passes, nameHash, m_passesFullReported, "pass");
}

uint8_t NameRegistry::getVariantIndex(uint32_t nameHash) {
    return indexOf(m_variants, nameHash, m_variantsFullReported, "material-variant");
}

// ---- manager ----

namespace {
struct CounterRange {
    const char* name;
    int32_t low, high;
};
constexpr CounterRange kCounterRanges[] = {
    {"Draw calls", 0, 1500},
    {"StaticObj", 3, 30000},
    {"StaticObj instances", 3, 50000},
    {"StaticGrp", 3, 500},
    {"StaticGrp instances", 3, 30000},
    {"DynObj", 3, 400},
    {"DynObj instances", 3, 400},
};
} // namespace

BrimManager::BrimManager() {
    // The first manager owns the registry. Other threads read it without a lock, so a second
    // manager neither replaces it nor, when it goes, deletes it.
    NameRegistry* registry = new NameRegistry();
    NameRegistry* expected = nullptr;
    // Succeeds only while the pointer is null, so of two managers made at once exactly one becomes
    // the owner. The other still holds an unpublished registry and can delete it directly.
    if (NameRegistry::s_instance.compare_exchange_strong(expected, registry, std::memory_order_acq_rel)) {
        m_ownsRegistry = true;
    } else {
        delete registry;
        logMessage("BrimManager: a renderer manager already owns the name registry; this one is refused it\n");
    }
    // Runs for a refused manager too, setting the same ranges again.
    for (const CounterRange& range : kCounterRanges)
        DebugStats::setCounterRange(kCounterCategory, range.name, range.low, range.high);
}

BrimManager::~BrimManager() {
    // The pointer is nulled before the delete, so getInstance stops returning the registry first.
    // Threads that fetched it earlier must have finished with it by then.
    if (m_ownsRegistry) delete NameRegistry::s_instance.exchange(nullptr, std::memory_order_acq_rel);
}

} // namespace Kesto::BrimCpu
