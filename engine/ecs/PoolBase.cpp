#include "engine/ecs/PoolBase.h"

#include "engine/core/log/Log.h"
#include "engine/core/memory/Memory.h"

#include <algorithm>

namespace Kesto {

PoolBase::PoolBase(uint64_t itemsPerChunk, uint64_t itemSize) : m_perChunk(itemsPerChunk), m_itemSize(itemSize) {
    KESTO_ASSERT(itemSize >= sizeof(void*), "pool records must hold a free-list link (%llu bytes)",
                 static_cast<unsigned long long>(itemSize));
    KESTO_ASSERT(itemsPerChunk > 0, "pool without records per chunk");
}

PoolBase::~PoolBase() { release(); }

bool PoolBase::grow() {
    void* block = memAlignedAlloc(m_perChunk * m_itemSize, 8, "PoolBase.h", 249);
    if (!block) return false;
    m_freeCount += m_perChunk;
    const uint64_t row = rowBytes();
    if (m_used.size() + row > m_used.capacity()) {
        m_used.reserve(std::max<uint64_t>(std::max<uint64_t>(2 * m_used.size(), m_used.size() + row), 1));
    }
    m_used.resize(m_used.size() + row, 0);
    if (m_chunks.size() == m_chunks.capacity()) m_chunks.reserve(m_chunks.empty() ? 1 : 2 * m_chunks.size());
    m_chunks.push_back(block);
    const std::pair<uintptr_t, uint64_t> key(reinterpret_cast<uintptr_t>(block), m_chunks.size() - 1);
    m_byAddress.insert(std::lower_bound(m_byAddress.begin(), m_byAddress.end(), key), key);
    char* base = static_cast<char*>(block);
    for (uint64_t i = 0; i + 1 < m_perChunk; ++i) {
        *reinterpret_cast<void**>(base + i * m_itemSize) = base + (i + 1) * m_itemSize;
    }
    *reinterpret_cast<void**>(base + (m_perChunk - 1) * m_itemSize) = m_freeHead;
    m_freeHead = base;
    return true;
}

bool PoolBase::locate(const void* record, uint64_t& chunk, uint64_t& index) const {
    const uintptr_t p = reinterpret_cast<uintptr_t>(record);
    // The last chunk starting at or below the address.
    auto it = std::upper_bound(m_byAddress.begin(), m_byAddress.end(), p,
                               [](uintptr_t a, const std::pair<uintptr_t, uint64_t>& e) { return a < e.first; });
    if (it == m_byAddress.begin()) return false;
    --it;
    const uint64_t offset = p - it->first;
    if (offset >= m_perChunk * m_itemSize) return false;
    chunk = it->second;
    index = offset / m_itemSize;
    return true;
}

void* PoolBase::take() { return take(nullptr); }

void* PoolBase::take(uint64_t* index) {
    if (!m_freeHead && !grow()) return nullptr;
    void* record = m_freeHead;
    m_freeHead = *static_cast<void**>(record);
    --m_freeCount;
    uint64_t c = 0, i = 0;
    locate(record, c, i);
    m_used[c * rowBytes() + i / 8] |= static_cast<uint8_t>(1u << (i % 8));
    if (index) *index = c * m_perChunk + i;
    return record;
}

void PoolBase::pushFree(uint64_t c, uint64_t i) {
    void* record = recordAt(c, i);
    ++m_freeCount;
    m_used[c * rowBytes() + i / 8] &= static_cast<uint8_t>(~(1u << (i % 8)));
    *static_cast<void**>(record) = m_freeHead;
    m_freeHead = record;
}

bool PoolBase::give(void* record) {
    uint64_t c = 0, i = 0;
    if (!locate(record, c, i) || !bit(c, i)) return false;
    pushFree(c, i);
    return true;
}

PoolBase::SlotState PoolBase::stateOf(const void* record) const {
    uint64_t c = 0, i = 0;
    if (!locate(record, c, i)) return SlotState::Outside;
    return bit(c, i) ? SlotState::Live : SlotState::Free;
}

void PoolBase::release() {
    for (void* block : m_chunks) memFreeChecked(block, "PoolBase.h", 217);
    m_chunks.clear();
    m_chunks.shrink_to_fit();
    m_byAddress.clear();
    m_byAddress.shrink_to_fit();
    m_used.clear();
    m_used.shrink_to_fit();
    m_freeHead = nullptr;
    m_freeCount = 0;
}

} // namespace Kesto
