#pragma once
// Chunked pool of fixed-size records with an occupancy bitmap and a free list. Records never
// move while the pool lives, so pointers to them stay valid; a freed record's first word links
// it into the free list (last freed, first reused): it holds the flat index of the next free
// record plus one (0 ends the list), so that taking a record finds its chunk and slot without
// searching for its address. Used by the component pools, the entity manager and the filter
// manager.

#include <cstdint>
#include <utility>
#include <vector>

namespace Kesto {

class PoolBase {
public:
    // State of an address with regard to the pool.
    enum class SlotState : uint8_t { Outside,
                                     Free,
                                     Live };

    PoolBase(uint64_t itemsPerChunk, uint64_t itemSize);
    ~PoolBase();
    PoolBase(const PoolBase&) = delete;
    PoolBase& operator=(const PoolBase&) = delete;

    // Takes a free record (growing by one chunk when none is left) and marks it live.
    // Null only when the heap cannot supply a chunk. Inline: every created entity and component
    // comes through here.
    void* take() { return take(nullptr); }
    // The same, also giving the record's flat index (chunk x items per chunk + slot).
    __attribute__((always_inline)) void* take(uint64_t* index) {
        if (!m_freeHead && !grow()) return nullptr;
        void* record = m_freeHead;
        const uint64_t flat = m_freeHeadIndex;
        const uint64_t link = *static_cast<const uint64_t*>(record);
        if (link != 0) {
            m_freeHeadIndex = link - 1;
            m_freeHead = recordAtFlat(m_freeHeadIndex);
            // Records freed in a random order link to random places: the next one starts coming now.
            __builtin_prefetch(m_freeHead, 1);
        } else {
            m_freeHead = nullptr;
        }
        --m_freeCount;
        uint64_t c = 0, i = 0;
        split(flat, c, i);
        m_used[c * rowBytes() + i / 8] |= static_cast<uint8_t>(1u << (i % 8));
        if (index) *index = flat;
        return record;
    }
    // Gives a live record back (its destructor already ran). False, with nothing changed, when the
    // address lies in no chunk or the record is already free.
    bool give(void* record);
    // Adds one chunk; false when the heap cannot supply it.
    bool grow();
    // Frees the chunks, the bitmap and the chunk array; runs no destructors.
    void release();

    SlotState stateOf(const void* record) const;
    // The same, also giving the record's chunk and index when it lies in a chunk.
    SlotState stateOf(const void* record, uint64_t& chunk, uint64_t& index) const;
    bool isLive(const void* record) const { return stateOf(record) == SlotState::Live; }

    // Visits the live records chunk by chunk, record 0 upward within a chunk.
    template <class F>
    void forEachLive(F&& f) const {
        for (uint64_t c = 0; c < m_chunks.size(); ++c) {
            for (uint64_t i = 0; i < m_perChunk; ++i) {
                if (bit(c, i)) f(recordAt(c, i));
            }
        }
    }

    uint64_t itemsPerChunk() const { return m_perChunk; }
    uint64_t itemSize() const { return m_itemSize; }
    uint64_t freeCount() const { return m_freeCount; }
    uint64_t chunkCount() const { return m_chunks.size(); }
    uint64_t liveCount() const { return m_chunks.size() * m_perChunk - m_freeCount; }
    void* freeHead() const { return m_freeHead; }
    void* chunk(uint64_t c) const { return m_chunks[c]; }
    const std::vector<uint8_t>& bitmap() const { return m_used; }
    uint64_t rowBytes() const { return m_perChunk / 8 + 1; }

    bool liveAt(uint64_t chunk, uint64_t index) const { return bit(chunk, index); }
    void* recordAt(uint64_t c, uint64_t i) const { return static_cast<char*>(m_chunks[c]) + i * m_itemSize; }
    // The record of a flat index (chunk x items per chunk + slot) below chunkCount() x itemsPerChunk().
    void* recordAtFlat(uint64_t flat) const {
        uint64_t c = 0, i = 0;
        split(flat, c, i);
        return recordAt(c, i);
    }
    // Marks a live record free and pushes it on the free list (the caller found it live).
    void pushFree(uint64_t chunk, uint64_t index);

private:
    bool bit(uint64_t c, uint64_t i) const { return (m_used[c * rowBytes() + i / 8] >> (i % 8)) & 1u; }
    // Chunk and slot of a flat index.
    void split(uint64_t flat, uint64_t& c, uint64_t& i) const {
        if (m_chunkShift >= 0) {
            c = flat >> m_chunkShift;
            i = flat & (m_perChunk - 1);
        } else {
            c = m_byChunk.divide(flat);
            i = flat - c * m_perChunk;
        }
    }
    // Chunk and index of an address inside the pool; false when it lies in no chunk.
    bool locate(const void* record, uint64_t& chunk, uint64_t& index) const;
    // A chunk's room: from the last slab, or from a new one.
    char* carveChunk();

    std::vector<void*> m_chunks;
    std::vector<uint8_t> m_used;
    // Chunks are carved one after the other from slabs, so that records made one after the other
    // lie one after the other in memory (a walk over them reads sequentially) and a record is
    // located through its slab (see the directory below), whatever the number of chunks. A new
    // slab holds as many chunks as the pool already has (at least one, at most kMaxSlabChunks).
    struct Slab {
        char* start;
        uint64_t firstChunk;
        uint64_t carved;   // chunks handed out so far
        uint64_t capacity; // chunks it has room for
    };
    static constexpr uint64_t kMaxSlabChunks = 512;
    std::vector<Slab> m_slabs;
    // Slab numbers in ascending address order.
    std::vector<uint32_t> m_slabsByAddress;
    // Directory from an address to its slab, so that a record is located without a search. The
    // address space is cut into granules of 2^m_granuleShift bytes, no more than a full slab, and
    // each granule that a slab's room overlaps lists the slabs overlapping it in address order; one
    // probe of a small hash table finds an address's granule, and the last listed slab that begins
    // at or below the address is the only one that can hold it. A granule shared by more than
    // kGranuleSlabs slabs (small first slabs side by side) leaves its addresses to the binary
    // search over m_slabsByAddress.
    static constexpr uint32_t kGranuleSlabs = 4;
    struct alignas(64) Granule {
        uint64_t key = 0; // granule number plus one; 0 marks an empty entry
        uintptr_t start[kGranuleSlabs] = {UINTPTR_MAX, UINTPTR_MAX, UINTPTR_MAX, UINTPTR_MAX};
        uint32_t slab[kGranuleSlabs] = {0, 0, 0, 0};
        uint32_t count = 0; // slabs overlapping the granule; above kGranuleSlabs only counted
    };
    // Lists a new slab in the granules its room overlaps.
    void addToDirectory(uint32_t slab);
    // The entry of a granule key, made (empty) when missing.
    Granule& granuleEntry(uint64_t key);
    uint64_t granuleHome(uint64_t key) const {
        return (key * 0x9E3779B97F4A7C15ull) >> (64 - m_granuleBits);
    }
    bool locateBySearch(const char* record, uint64_t& chunk, uint64_t& index) const;
    // Chunk and index of an address within a slab; false past its carved chunks.
    bool locateIn(const Slab& slab, const char* record, uint64_t& chunk, uint64_t& index) const;
    std::vector<Granule> m_granules; // power-of-two size, linear probing
    uint64_t m_granuleCount = 0;
    uint32_t m_granuleBits = 0;
    uint32_t m_granuleShift = 12;
    // Division by the record size and by the records per chunk as a multiplication (a divide
    // instruction costs tens of cycles, and every take and give locates its record).
    struct Divisor {
        uint64_t divisor = 1;
        uint64_t magic = 0; // ceil(2^64 / divisor), exact for numerators below 2^32
        void set(uint64_t d);
        uint64_t divide(uint64_t n) const {
            if (n >> 32 || magic == 0) return n / divisor;
            return static_cast<uint64_t>((static_cast<unsigned __int128>(n) * magic) >> 64);
        }
    };
    Divisor m_byItem;
    Divisor m_byChunk;
    uint64_t m_perChunk;
    // log2 of the records per chunk when it is a power of two, else -1.
    int32_t m_chunkShift = -1;
    uint64_t m_chunkBytes;
    void* m_freeHead = nullptr;
    uint64_t m_freeHeadIndex = 0; // flat index of m_freeHead

    uint64_t m_freeCount = 0;
    uint64_t m_itemSize;
};

// Every destroyed entity and component asks its pool for the state of its record and gives the
// record back: those paths are inline.

// Inlined into the lookups below (the slab's first flat index plus the record's place in it,
// split into chunk and slot): every take-back and every state query goes through it.
__attribute__((always_inline)) inline bool PoolBase::locateIn(const Slab& slab, const char* p, uint64_t& chunk,
                                                              uint64_t& index) const {
    const uint64_t offset = static_cast<uint64_t>(p - slab.start);
    if (offset >= slab.carved * m_chunkBytes) return false;
    split(slab.firstChunk * m_perChunk + m_byItem.divide(offset), chunk, index);
    return true;
}

__attribute__((always_inline)) inline bool PoolBase::locate(const void* record, uint64_t& chunk, uint64_t& index) const {
    if (m_granules.empty()) return false;
    const uintptr_t p = reinterpret_cast<uintptr_t>(record);
    const uint64_t key = (p >> m_granuleShift) + 1;
    const uint64_t mask = m_granules.size() - 1;
    uint64_t h = granuleHome(key);
    while (m_granules[h].key != key) {
        if (m_granules[h].key == 0) return false; // no slab overlaps the granule
        h = (h + 1) & mask;
    }
    const Granule& g = m_granules[h];
    const char* address = static_cast<const char*>(record);
    if (g.count > kGranuleSlabs) return locateBySearch(address, chunk, index);
    // Unused places hold the largest address, which no record reaches.
    const uint32_t k = uint32_t(p >= g.start[1]) + uint32_t(p >= g.start[2]) + uint32_t(p >= g.start[3]);
    if (p < g.start[k]) return false;
    return locateIn(m_slabs[g.slab[k]], address, chunk, index);
}

inline PoolBase::SlotState PoolBase::stateOf(const void* record, uint64_t& chunk, uint64_t& index) const {
    if (!locate(record, chunk, index)) return SlotState::Outside;
    return bit(chunk, index) ? SlotState::Live : SlotState::Free;
}

inline void PoolBase::pushFree(uint64_t c, uint64_t i) {
    void* record = recordAt(c, i);
    ++m_freeCount;
    m_used[c * rowBytes() + i / 8] &= static_cast<uint8_t>(~(1u << (i % 8)));
    *static_cast<uint64_t*>(record) = m_freeHead ? m_freeHeadIndex + 1 : 0;
    m_freeHead = record;
    m_freeHeadIndex = c * m_perChunk + i;
}

} // namespace Kesto
