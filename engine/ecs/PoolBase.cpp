#include "engine/ecs/PoolBase.h"

#include "engine/core/log/Log.h"
#include "engine/core/memory/Memory.h"

#include <algorithm>

namespace Kesto {

PoolBase::PoolBase(uint64_t itemsPerChunk, uint64_t itemSize) : m_perChunk(itemsPerChunk), m_itemSize(itemSize) {
    KESTO_ASSERT(itemSize >= sizeof(void*), "pool records must hold a free-list link (%llu bytes)",
                 static_cast<unsigned long long>(itemSize));
    KESTO_ASSERT(itemsPerChunk > 0, "pool without records per chunk");
    while (m_blockSize < m_perChunk * m_itemSize) {
        m_blockSize *= 2;
        ++m_blockShift;
    }
}

namespace {
uint64_t hashBlock(uintptr_t block) {
    uint64_t h = static_cast<uint64_t>(block) * 0x9E3779B97F4A7C15ull;
    return h ^ (h >> 29) ^ (h >> 47);
}
} // namespace

void PoolBase::indexChunk(uintptr_t start, uint64_t chunk) {
    // At most half full.
    if ((m_chunks.size() + 1) * 2 > m_byBlock.size()) {
        std::vector<std::pair<uintptr_t, uint64_t>> old;
        old.swap(m_byBlock);
        m_byBlock.assign(std::max<size_t>(16, old.size() * 2), {0, 0});
        for (const auto& entry : old) {
            if (entry.first) indexChunk(entry.first << m_blockShift, entry.second);
        }
    }
    const uintptr_t key = start >> m_blockShift;
    const size_t mask = m_byBlock.size() - 1;
    size_t slot = static_cast<size_t>(hashBlock(key)) & mask;
    while (m_byBlock[slot].first != 0) slot = (slot + 1) & mask;
    m_byBlock[slot] = {key, chunk};
}

PoolBase::~PoolBase() { release(); }

bool PoolBase::grow() {
    void* block = memAlignedAlloc(m_perChunk * m_itemSize, m_blockSize, "PoolBase.h", 249);
    if (!block) return false;
    m_freeCount += m_perChunk;
    const uint64_t row = rowBytes();
    if (m_used.size() + row > m_used.capacity()) {
        m_used.reserve(std::max<uint64_t>(std::max<uint64_t>(2 * m_used.size(), m_used.size() + row), 1));
    }
    m_used.resize(m_used.size() + row, 0);
    if (m_chunks.size() == m_chunks.capacity()) m_chunks.reserve(m_chunks.empty() ? 1 : 2 * m_chunks.size());
    indexChunk(reinterpret_cast<uintptr_t>(block), m_chunks.size());
    m_chunks.push_back(block);
    char* base = static_cast<char*>(block);
    for (uint64_t i = 0; i + 1 < m_perChunk; ++i) {
        *reinterpret_cast<void**>(base + i * m_itemSize) = base + (i + 1) * m_itemSize;
    }
    *reinterpret_cast<void**>(base + (m_perChunk - 1) * m_itemSize) = m_freeHead;
    m_freeHead = base;
    return true;
}

bool PoolBase::locate(const void* record, uint64_t& chunk, uint64_t& index) const {
    if (m_byBlock.empty()) return false;
    const uintptr_t p = reinterpret_cast<uintptr_t>(record);
    const uintptr_t key = p >> m_blockShift;
    if (key == 0) return false;
    const size_t mask = m_byBlock.size() - 1;
    for (size_t slot = static_cast<size_t>(hashBlock(key)) & mask;; slot = (slot + 1) & mask) {
        const auto& entry = m_byBlock[slot];
        if (entry.first == 0) return false;
        if (entry.first != key) continue;
        const uint64_t offset = p - (key << m_blockShift);
        if (offset >= m_perChunk * m_itemSize) return false;
        chunk = entry.second;
        index = offset / m_itemSize;
        return true;
    }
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
    return stateOf(record, c, i);
}

PoolBase::SlotState PoolBase::stateOf(const void* record, uint64_t& chunk, uint64_t& index) const {
    if (!locate(record, chunk, index)) return SlotState::Outside;
    return bit(chunk, index) ? SlotState::Live : SlotState::Free;
}

void PoolBase::release() {
    for (void* block : m_chunks) memFreeChecked(block, "PoolBase.h", 217);
    m_chunks.clear();
    m_chunks.shrink_to_fit();
    m_byBlock.clear();
    m_byBlock.shrink_to_fit();
    m_used.clear();
    m_used.shrink_to_fit();
    m_freeHead = nullptr;
    m_freeCount = 0;
}

} // namespace Kesto
