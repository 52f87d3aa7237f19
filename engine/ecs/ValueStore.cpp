#include "engine/ecs/ValueStore.h"

#include "engine/core/log/Log.h"
#include "engine/core/memory/Memory.h"

#include <algorithm>

namespace Kesto {

ValueStore::ValueStore(uint32_t valueSize, uint32_t valueAlign)
    : m_size(valueSize), m_align(std::max<uint32_t>(valueAlign, 64)) {
    KESTO_ASSERT(valueSize > 0 && valueSize % valueAlign == 0, "value records of %u bytes aligned to %u", valueSize,
                 valueAlign);
}

ValueStore::~ValueStore() {
    for (char* chunk : m_chunks) memFreeChecked(chunk, "ValueStore.h", 20);
}

bool ValueStore::grow() {
    // Indices are 32 bits: fewer than 2^20 chunks of 4096 values.
    if (m_chunks.size() + 1 >= (size_t(1) << (32 - kChunkShift))) {
        printText("[ecs] error: a value store is full (%zu chunks); no value taken\n", m_chunks.size());
        return false;
    }
    void* chunk = memAlignedAlloc(uint64_t(kPerChunk) * m_size, m_align, "ValueStore.h", 27);
    if (!chunk) return false;
    m_chunks.push_back(static_cast<char*>(chunk));
    return true;
}

void ValueStore::endWalk() {
    if (m_walks == 0 || --m_walks != 0) return;
    // Given back in the order they were freed, so the last freed is the first reused as usual.
    m_free.insert(m_free.end(), m_deferred.begin(), m_deferred.end());
    m_deferred.clear();
}

} // namespace Kesto
