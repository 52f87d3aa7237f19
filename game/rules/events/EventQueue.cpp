/*
 * Keeps entries back to back in one buffer, which starts as the inline array and moves to the heap
 * once that is too small. A push makes room before it writes, and reading walks by byte offset,
 * each entry's stored size leading to the next.
 */
#include "game/rules/events/EventQueue.h"

#include "engine/core/log/Log.h"
#include "engine/core/memory/Memory.h"

#include <algorithm>
#include <cstring>

EventQueue::EventQueue() : m_begin(m_inline) {}

EventQueue::~EventQueue() {
    if (m_begin != m_inline) Kesto::MemoryMgr::getGlobalHeap()->free(m_begin, __FILE__, __LINE__);
}

void EventQueue::reserve(uint64_t needed) {
    if (needed <= m_capacity) return;
    // With 36960 bytes in use, an 80-byte entry needs 37040, more than the 37000 inline bytes, so
    // the buffer grows to 73920.
    uint64_t capacity = std::max<uint64_t>(uint64_t(m_size) * 2u, needed);
    capacity = (capacity + 15u) & ~uint64_t(15u);
    KESTO_ASSERT(capacity <= UINT32_MAX, "event queue of %llu bytes", static_cast<unsigned long long>(capacity));
    auto* heap = Kesto::MemoryMgr::getGlobalHeap();
    auto* buffer = static_cast<uint8_t*>(heap->alloc(capacity, 16, __FILE__, __LINE__));
    std::memcpy(buffer, m_begin, m_size);
    std::memset(buffer + m_size, 0, capacity - m_size);
    if (m_begin != m_inline) heap->free(m_begin, __FILE__, __LINE__);
    m_begin = buffer;
    m_capacity = static_cast<uint32_t>(capacity);
}

void EventQueue::push(uint16_t typeId, const void* payload, uint32_t length, uint64_t extra) {
    // For 5 bytes this gives 24: the 16-byte header, the payload and 3 zero bytes.
    const uint32_t size = entrySize(length);
    // Growing frees an old heap buffer, so the payload must not point into this queue, and the
    // entry's address is taken only afterwards.
    reserve(uint64_t(m_size) + size);
    uint8_t* entry = m_begin + m_size;
    const uint16_t zero = 0;
    std::memcpy(entry, &typeId, 2);
    std::memcpy(entry + 2, &zero, 2);
    std::memcpy(entry + 4, &size, 4);
    std::memcpy(entry + 8, &extra, 8);
    if (length) std::memcpy(entry + kEntryHeader, payload, length);
    std::memset(entry + kEntryHeader + length, 0, size - kEntryHeader - length);
    m_size += size;
}

bool EventQueue::next(uint32_t& cursor, Entry& entry) const {
    // The cursor must be 0 or a value left by an earlier call, so that it sits on the start of an
    // entry.
    if (cursor + kEntryHeader > m_size) return false;
    const uint8_t* at = m_begin + cursor;
    uint32_t size = 0;
    std::memcpy(&entry.typeId, at, 2);
    std::memcpy(&size, at + 4, 4);
    std::memcpy(&entry.extra, at + 8, 8);
    entry.payload = at + kEntryHeader;
    entry.length = size - kEntryHeader;
    cursor += size;
    return true;
}
