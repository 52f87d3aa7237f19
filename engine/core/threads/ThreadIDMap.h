#pragma once
// A fixed table of per-thread objects: up to Slots threads each get one object of their own, all
// constructed with the table in one 64-byte-aligned block. A thread finds its slot by its id
// without a lock; a thread seen for the first time takes the table's mutex, writes its id into
// the next free slot and then publishes the new slot count. A thread beyond the last slot gets
// none (null), reported once per table.

#include "engine/core/log/Log.h"
#include "engine/core/memory/Memory.h"
#include "engine/core/threads/Sync.h"
#include "engine/core/threads/Thread.h"

#include <atomic>
#include <cstdint>
#include <new>

namespace Kesto {

template <typename T, uint32_t Slots = 33>
class ThreadIDMap {
public:
    ThreadIDMap() {
        m_objects = static_cast<T*>(memAlignedAlloc(sizeof(T) * Slots, 64, "ThreadIDMap", __LINE__));
        for (uint32_t i = 0; i < Slots; ++i) new (&m_objects[i]) T();
    }
    ~ThreadIDMap() {
        for (uint32_t i = 0; i < Slots; ++i) m_objects[i].~T();
        memFreeChecked(m_objects, "ThreadIDMap", __LINE__);
    }
    ThreadIDMap(const ThreadIDMap&) = delete;
    ThreadIDMap& operator=(const ThreadIDMap&) = delete;

    static constexpr uint32_t capacity() { return Slots; }
    // Slots in use.
    uint32_t count() const { return m_count.load(std::memory_order_acquire); }
    // The object of slot i (i below capacity()).
    T& at(uint32_t i) { return m_objects[i]; }

    // The calling thread's object, its slot taken on first use; null when every slot is taken.
    T* get() { return get(getCurrentThreadId()); }

    T* get(uint32_t threadId) {
        const uint32_t used = count();
        for (uint32_t i = 0; i < used; ++i)
            if (m_ids[i] == threadId) return &m_objects[i];
        // Only this thread adds its own id, so the slots read above cannot have gained it; the
        // check for room and the append are made under the mutex.
        MutexLock guard(m_mutex);
        const uint32_t slot = m_count.load(std::memory_order_relaxed);
        if (slot >= Slots) {
            if (!m_fullReported.exchange(true))
                printText("ThreadIDMap: every one of the %u slots is taken, thread %08x gets none\n", Slots,
                          threadId);
            return nullptr;
        }
        m_ids[slot] = threadId;
        m_count.fetch_add(1, std::memory_order_release);
        return &m_objects[slot];
    }

private:
    std::atomic<uint32_t> m_count{0};
    Mutex m_mutex;
    uint32_t m_ids[Slots] = {};
    T* m_objects = nullptr;
    std::atomic<bool> m_fullReported{false};
};

} // namespace Kesto
