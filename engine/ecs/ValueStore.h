#pragma once
// Values of one component type kept apart from the components (ValueComponent): plain records,
// side by side in the order they were taken, in chunks that never move. A walk over the members
// of a filter then reads arrays of the values it uses instead of the whole components
// (EntityFilter::forEachRun). Freed slots are reused last freed first, except while a walk runs:
// slots freed during a walk are only reused once the last walk has ended, so that a walk still
// writing a member destroyed under it never writes into a newcomer's values.

#include "engine/ecs/PoolBase.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Kesto {

class ValueStore {
public:
    static constexpr uint32_t kChunkShift = 12; // 4096 values per chunk
    static constexpr uint32_t kPerChunk = 1u << kChunkShift;

    ValueStore(uint32_t valueSize, uint32_t valueAlign);
    ~ValueStore();
    ValueStore(const ValueStore&) = delete;
    ValueStore& operator=(const ValueStore&) = delete;

    // A free slot and its index; null when the heap cannot supply a chunk. The bytes are left as
    // they are: the owner constructs its value there.
    void* take(uint32_t& index) {
        if (!m_free.empty()) {
            index = m_free.back();
            m_free.pop_back();
        } else {
            if (m_fresh == m_chunks.size() * kPerChunk && !grow()) return nullptr;
            index = m_fresh++;
        }
        ++m_live;
        return at(index);
    }
    // Gives a slot back (its value needs no destruction).
    void give(uint32_t index) {
        --m_live;
        if (m_walks != 0) m_deferred.push_back(index);
        else m_free.push_back(index);
    }
    void* at(uint32_t index) const { return m_chunks[index >> kChunkShift] + (index & (kPerChunk - 1)) * m_size; }

    // A walk over the values begins or ends; walks nest.
    void beginWalk() { ++m_walks; }
    void endWalk();

    uint32_t valueSize() const { return m_size; }
    uint32_t liveCount() const { return m_live; }
    // Slots freed during the walks still running.
    size_t deferredCount() const { return m_deferred.size(); }

private:
    bool grow();

    std::vector<char*> m_chunks;
    std::vector<uint32_t> m_free;
    std::vector<uint32_t> m_deferred;
    uint32_t m_fresh = 0; // slots below were taken at least once
    uint32_t m_live = 0;
    uint32_t m_walks = 0;
    uint32_t m_size;
    uint32_t m_align;
};

// The pool of a ValueComponent type: its components' records, and their values.
class ValuePool : public PoolBase {
public:
    ValuePool(uint64_t itemsPerChunk, uint64_t itemSize, uint32_t valueSize, uint32_t valueAlign)
        : PoolBase(itemsPerChunk, itemSize), values(valueSize, valueAlign) {}
    ValueStore values;
};

} // namespace Kesto
