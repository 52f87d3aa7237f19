/*
 * Hands out event type ids from one counter and keeps the records those ids index. A type's first
 * id request runs the registration function set beforehand, then takes the next number if the type
 * still has none. Records start in the table's inline array and move to the global heap when a
 * larger count is requested; nothing here takes a lock.
 */
#include "game/world/EventDescriptor.h"

#include "engine/core/log/Log.h"
#include "engine/core/memory/Memory.h"

#include <algorithm>
#include <cstring>

uint16_t& EventDescriptor::getCpt() {
    static uint16_t counter = 0;
    return counter;
}

uint16_t EventDescriptor::takeTypeId() { return getCpt()++; }

namespace {
// Process-wide like the table it fills: every game has the same event kinds.
void (*s_registration)() = nullptr;
} // namespace

void EventDescriptor::setRegistration(void (*registration)()) { s_registration = registration; }

void EventDescriptor::ensureRegistered() {
    KESTO_ASSERT(s_registration != nullptr, "the game's event types have no registration");
    s_registration();
}

EventDescriptorTable& EventDescriptorTable::get() {
    // Never destroyed: the records outlive every game.
    static EventDescriptorTable* table = new EventDescriptorTable();
    return *table;
}

EventDescriptorTable::EventDescriptorTable() = default;

// Growing from 37 to 38 records allocates max(74, 38) = 74 slots. After such a move, pointers and
// references obtained earlier through find or operator[] still refer to the old storage, so they
// must be fetched again.
void EventDescriptorTable::grow(uint32_t count) {
    if (count <= m_count) return;
    if (count > m_capacity) {
        uint32_t capacity = std::max(m_count == 0 ? 1u : m_count * 2u, count);
        auto* heap = Kesto::MemoryMgr::getGlobalHeap();
        auto* records = static_cast<EventDescriptor*>(
            heap->alloc(sizeof(EventDescriptor) * capacity, alignof(EventDescriptor), __FILE__, __LINE__));
        for (uint32_t i = 0; i < capacity; ++i) new (&records[i]) EventDescriptor();
        std::copy(m_records, m_records + m_count, records);
        // The inline array is part of the table object, so it must not be handed to the heap.
        if (m_records != m_inline) heap->free(m_records, __FILE__, __LINE__);
        m_records = records;
        m_capacity = capacity;
    }
    for (uint32_t i = m_count; i < count; ++i) m_records[i] = EventDescriptor();
    m_count = count;
}
