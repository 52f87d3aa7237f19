/*
 * Supplies the pool's memory and finds the record behind an address. Growing carves a chunk from
 * the newest slab, clears its bitmap row and threads its records onto the front of the free list.
 * Each new slab is entered in a sorted list and in a hashed directory, which lookups use to get
 * from an address to a slab and then to chunk and slot. Chunk numbers, bitmap rows and slab
 * positions must therefore advance together.
 */
#include "engine/ecs/PoolBase.h"

#include "engine/core/log/Log.h"
#include "engine/core/memory/Memory.h"

#include <algorithm>

namespace Kesto {

PoolBase::PoolBase(uint64_t itemsPerChunk, uint64_t itemSize)
    : m_perChunk(itemsPerChunk), m_chunkBytes(itemsPerChunk * itemSize), m_itemSize(itemSize) {
    KESTO_ASSERT(itemSize >= sizeof(void*), "pool records must hold a free-list link (%llu bytes)",
                 static_cast<unsigned long long>(itemSize));
    KESTO_ASSERT(itemsPerChunk > 0, "pool without records per chunk");
    m_byItem.set(itemSize);
    m_byChunk.set(itemsPerChunk);
    // With 64 records per chunk the shift is 6, so flat index 130 splits into chunk 2, slot 2.
    if ((itemsPerChunk & (itemsPerChunk - 1)) == 0) m_chunkShift = __builtin_ctzll(itemsPerChunk);
    // Granules no larger than a full slab: a full slab then shares each granule it overlaps with
    // at most one other full slab.
    const uint64_t fullSlab = kMaxSlabChunks * m_chunkBytes;
    m_granuleShift = static_cast<uint32_t>(std::clamp(63 - __builtin_clzll(fullSlab), 12, 40));
}

// For d = 1 the factor would be 2^64, which does not fit, so magic stays 0 and divide falls back
// to a plain division.
void PoolBase::Divisor::set(uint64_t d) {
    divisor = d;
    // Exact for n < 2^32 and 1 < d < 2^32: n x ceil(2^64 / d) / 2^64 = n / d + e with 0 <= e < 2^-32
    // < 1 / d, which never reaches the next integer.
    magic = d > 1 && d < (uint64_t(1) << 32) ? static_cast<uint64_t>(~uint64_t(0) / d + 1) : 0;
}

PoolBase::~PoolBase() { release(); }

char* PoolBase::carveChunk() {
    if (m_slabs.empty() || m_slabs.back().carved == m_slabs.back().capacity) {
        // Slabs get room for 1, 1, 2, 4, 8 and so on chunks, up to the limit, so small pools stay
        // small and large ones need few slabs.
        const uint64_t capacity = std::min<uint64_t>(std::max<uint64_t>(m_chunks.size(), 1), kMaxSlabChunks);
        // Cache-line aligned, so that records of 64 bytes or a multiple of it never straddle lines.
        void* block = memAlignedAlloc(capacity * m_chunkBytes, 64, "PoolBase.h", 249);
        if (!block) return nullptr;
        // The chunk being carved is not in m_chunks yet, so the size is its future number. A slab
        // is filled before the next begins, which keeps its chunk numbers consecutive, as locateIn
        // requires.
        m_slabs.push_back(Slab{static_cast<char*>(block), m_chunks.size(), 0, capacity});
        const uint32_t number = static_cast<uint32_t>(m_slabs.size() - 1);
        // The heap may return blocks in any address order, so the number is inserted at its sorted
        // place.
        const auto at = std::lower_bound(m_slabsByAddress.begin(), m_slabsByAddress.end(), block,
                                         [this](uint32_t s, const void* b) { return m_slabs[s].start < b; });
        m_slabsByAddress.insert(at, number);
        addToDirectory(number);
    }
    Slab& slab = m_slabs.back();
    return slab.start + slab.carved++ * m_chunkBytes;
}

bool PoolBase::grow() {
    // Carving comes first, so a failed allocation leaves the counts, bitmap and free list as they
    // were.
    char* base = carveChunk();
    if (!base) return false;
    m_freeCount += m_perChunk;
    const uint64_t row = rowBytes();
    if (m_used.size() + row > m_used.capacity()) {
        m_used.reserve(std::max<uint64_t>(std::max<uint64_t>(2 * m_used.size(), m_used.size() + row), 1));
    }
    // Zero bits mark the new records free. With 64 records per chunk a row is 9 bytes.
    m_used.resize(m_used.size() + row, 0);
    if (m_chunks.size() == m_chunks.capacity()) m_chunks.reserve(m_chunks.empty() ? 1 : 2 * m_chunks.size());
    // With two chunks of 64 present, first is 128 and record 0 stores 130: index 129 plus one.
    const uint64_t first = m_chunks.size() * m_perChunk;
    m_chunks.push_back(base);
    // Record i links to record i + 1 (flat index first + i + 1, stored plus one), the last one to
    // the former head.
    for (uint64_t i = 0; i + 1 < m_perChunk; ++i) {
        *reinterpret_cast<uint64_t*>(base + i * m_itemSize) = first + i + 2;
    }
    *reinterpret_cast<uint64_t*>(base + (m_perChunk - 1) * m_itemSize) = m_freeHead ? m_freeHeadIndex + 1 : 0;
    // The head moves only after the last record has stored the old one; otherwise records still
    // free before this growth would be lost.
    m_freeHead = base;
    m_freeHeadIndex = first;
    return true;
}

PoolBase::Granule& PoolBase::granuleEntry(uint64_t key) {
    if (2 * (m_granuleCount + 1) > m_granules.size()) {
        // Doubled (16 entries at first) and filled again, so that at most half the entries are used.
        std::vector<Granule> old;
        old.swap(m_granules);
        // granuleHome uses this bit count, so it must change before the old entries are placed
        // again.
        m_granuleBits = old.empty() ? 4 : m_granuleBits + 1;
        m_granules.assign(size_t(1) << m_granuleBits, Granule{});
        const uint64_t mask = m_granules.size() - 1;
        for (const Granule& g : old) {
            if (g.key == 0) continue;
            uint64_t h = granuleHome(g.key);
            while (m_granules[h].key != 0) h = (h + 1) & mask;
            m_granules[h] = g;
        }
    }
    const uint64_t mask = m_granules.size() - 1;
    uint64_t h = granuleHome(key);
    while (m_granules[h].key != 0 && m_granules[h].key != key) h = (h + 1) & mask;
    // A new entry lists no slab yet; the caller fills it before asking for another, since growing
    // the table would invalidate the reference.
    if (m_granules[h].key == 0) {
        m_granules[h].key = key;
        ++m_granuleCount;
    }
    return m_granules[h];
}

void PoolBase::addToDirectory(uint32_t slab) {
    const uintptr_t start = reinterpret_cast<uintptr_t>(m_slabs[slab].start);
    const uintptr_t last = start + m_slabs[slab].capacity * m_chunkBytes - 1;
    // The slab's whole capacity is listed, so chunks carved later need no new entry. With granules
    // of 4096 bytes, a slab of 8192 bytes at 0x5000 gets keys 6 and 7.
    for (uint64_t key = (start >> m_granuleShift) + 1; key <= (last >> m_granuleShift) + 1; ++key) {
        Granule& g = granuleEntry(key);
        // A fifth slab is counted but not stored; the count of 5 then sends locate to the binary
        // search.
        if (g.count++ >= kGranuleSlabs) continue;
        uint32_t at = g.count - 1;
        for (; at > 0 && g.start[at - 1] > start; --at) {
            g.start[at] = g.start[at - 1];
            g.slab[at] = g.slab[at - 1];
        }
        g.start[at] = start;
        g.slab[at] = slab;
    }
}

bool PoolBase::locateBySearch(const char* p, uint64_t& chunk, uint64_t& index) const {
    // The last slab that begins at or below the address.
    size_t lo = 0, hi = m_slabsByAddress.size();
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        if (m_slabs[m_slabsByAddress[mid]].start <= p) lo = mid + 1;
        else hi = mid;
    }
    if (lo == 0) return false;
    // lo counts the slabs starting at or below the address, so lo - 1 is the nearest one; locateIn
    // still rejects an address past its carved chunks.
    return locateIn(m_slabs[m_slabsByAddress[lo - 1]], p, chunk, index);
}

bool PoolBase::give(void* record) {
    uint64_t c = 0, i = 0;
    // The live bit stops a second give from linking the record twice, which would hand it out to
    // two owners.
    if (!locate(record, c, i) || !bit(c, i)) return false;
    pushFree(c, i);
    return true;
}

PoolBase::SlotState PoolBase::stateOf(const void* record) const {
    uint64_t c = 0, i = 0;
    return stateOf(record, c, i);
}

void PoolBase::release() {
    // Chunks lie inside slabs, so freeing the slabs frees them all. A second release finds no
    // slabs and frees nothing.
    for (const Slab& slab : m_slabs) memFreeChecked(slab.start, "PoolBase.h", 217);
    m_slabs.clear();
    m_slabs.shrink_to_fit();
    m_slabsByAddress.clear();
    m_slabsByAddress.shrink_to_fit();
    m_granules.clear();
    m_granules.shrink_to_fit();
    m_granuleCount = 0;
    m_granuleBits = 0;
    m_chunks.clear();
    m_chunks.shrink_to_fit();
    m_used.clear();
    m_used.shrink_to_fit();
    m_freeHead = nullptr;
    m_freeHeadIndex = 0;
    m_freeCount = 0;
}

} // namespace Kesto
