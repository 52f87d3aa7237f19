#pragma once
// The draw database: the home of the renderer's pools and of the per-thread dynamic draw-call
// pools. Each thread that builds draw calls writes into a pool of its own, emptied lazily on its
// first allocation after markDynamicPoolsForReset.

#include <cstdint>

#include "engine/core/threads/ThreadIDMap.h"

namespace Kesto::BrimCpu {

class DrawDatabase {
public:
    class DrawCallPool;
    class DynamicDrawCallPool;
    class StaticDrawCallPool;
    class CBufferPool;
    class StaticCBufferPool;
    class DynamicCBufferPool;

    static constexpr uint32_t kThreadSlots = 33;
    using ThreadPools = ThreadIDMap<DynamicDrawCallPool, kThreadSlots>;

    DrawDatabase();
    ~DrawDatabase();
    DrawDatabase(const DrawDatabase&) = delete;
    DrawDatabase& operator=(const DrawDatabase&) = delete;

    // Marks the dynamic pool of every thread slot in use for reset (once per frame, before the
    // frame's jobs).
    void markDynamicPoolsForReset();
    // The calling thread's dynamic pool; null for a thread beyond the 33 slots (reported once).
    DynamicDrawCallPool* getThreadPool();
    ThreadPools& threadPools() { return *m_threadPools; }

private:
    ThreadPools* m_threadPools;
};

} // namespace Kesto::BrimCpu
