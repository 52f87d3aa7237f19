#pragma once
// The engine's instrumenting profiler: named, nested time spans per thread and per frame, GPU
// spans through the graphics backend and a per-thread log of background tasks, kept for the
// last few frames in rings allocated once per thread.
//
// Instrumented code tests the global pointer first and never creates the profiler:
//     if (Profiler* p = Profiler::get()) p->beginMarker("Name", hash);
// or, in one line, KESTO_PROFILE_SCOPE("Name"), which closes the marker on every way out.

#include "engine/core/hash/HashedName.h"
#include "engine/core/profiler/CpuThreadInfo.h"
#include "engine/core/profiler/GpuThreadInfoBase.h"
#include "engine/core/threads/Sync.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace Kesto {

class GraphicContext;

class Profiler {
public:
    Profiler();
    ~Profiler();
    Profiler(const Profiler&) = delete;
    Profiler& operator=(const Profiler&) = delete;

    // The profiler, or null while none exists.
    static Profiler* get() { return s_instance; } // process-wide by nature: one profile of the whole program

    void start(uint32_t frameCount, uint32_t cpuEventsPerFrame, uint32_t gpuEventsPerFrame);
    void stop();
    bool isStarted() const { return getFrameCount() != 0; }
    // Keeps the sizes of a start and leaves the profiler idle: no ring is allocated and markers
    // and tasks are refused (at the cost of one test) until startDeferred runs. A game that
    // starts its profiler at start-up with its window hidden pays nothing for it until then.
    void deferStart(uint32_t frameCount, uint32_t cpuEventsPerFrame, uint32_t gpuEventsPerFrame);
    bool isStartDeferred() const { return m_deferred; }
    // Starts a deferred profiler with the kept sizes, the calling thread as "MainThread"; does
    // nothing otherwise. Called where the recording is first wanted (the window's first showing,
    // the first capture asked for), on the main thread.
    void startDeferred();

    Profiling::CpuThreadInfo* registerThread(const char* name);
    void unregisterThread();
    void flushReleasedThreads();

    void beginFrame();
    uint32_t beginMarker(const char* name, uint32_t hash);
    uint32_t endMarker(const char* name, uint32_t hash);
    uint32_t beginGpuMarker(const char* name, GraphicContext* frameContext, uint32_t hash);
    uint32_t endGpuMarker(const char* name, GraphicContext* frameContext, uint32_t hash);

    void beginTask(const char* category);
    void setTaskName(const char* text);
    void endTask();

    uint32_t getThreadId(uint32_t index);
    Profiling::CpuThreadInfo* getThreadInfo(uint32_t index);
    void saveMarkerContext(Profiling::MarkerContext& out);
    void restoreMarkerContext(const Profiling::MarkerContext& context);

    uint32_t getFrameCounter() const { return m_frameCounter; }
    uint32_t getFrameCount() const { return m_frameCount.load(std::memory_order_acquire); }
    uint32_t getEventsPerFrame() const { return m_eventsPerFrame; }
    // Registered threads as of the last frame begin; readers iterate indices below it.
    uint32_t getThreadCount() const { return m_threadCount; }
    Profiling::GpuThreadInfoBase* getGpuThreadInfo() { return m_gpu.get(); }
    // Makes the GPU timeline of the profilers created from now on (null: markers without times).
    using GpuTimelineFactory = std::unique_ptr<Profiling::GpuThreadInfoBase> (*)();
    static void setGpuTimelineFactory(GpuTimelineFactory factory);
    // The calling thread's buffer, or null when it is not registered.
    Profiling::CpuThreadInfo* getCurrentThreadInfo() const;

private:
    Profiling::CpuThreadInfo* currentOrRegister();
    static void destroyInfo(Profiling::CpuThreadInfo* info);

    static Profiler* s_instance;

    uint32_t m_frameCounter = 0;
    // Written last by start (after the sizes it publishes): threads that find it non-zero may
    // register and read the sizes.
    std::atomic<uint32_t> m_frameCount{0};
    uint32_t m_eventsPerFrame = 0;
    bool m_deferred = false;
    bool m_gpuWaitsForFrame = false; // a deferred start's GPU markers wait for the next frame
    uint32_t m_deferredSizes[3] = {};
    uint32_t m_threadCount = 0;
    std::unique_ptr<Profiling::GpuThreadInfoBase> m_gpu;
    std::mutex m_threadsMutex;
    std::vector<uint32_t> m_threadIds;
    std::vector<Profiling::CpuThreadInfo*> m_threadInfos;
    std::mutex m_releaseMutex;
    std::vector<Profiling::CpuThreadInfo*> m_released;
    uint64_t m_generation = 0; // tells this profiler's thread-local slots from an earlier one's
};

// Opens a marker for the rest of the scope, when a profiler exists.
class ProfilerScope {
public:
    ProfilerScope(const char* name, uint32_t hash) : m_name(name), m_hash(hash) {
        if (Profiler* profiler = Profiler::get()) profiler->beginMarker(m_name, m_hash);
    }
    ~ProfilerScope() {
        if (Profiler* profiler = Profiler::get()) profiler->endMarker(m_name, m_hash);
    }
    ProfilerScope(const ProfilerScope&) = delete;
    ProfilerScope& operator=(const ProfilerScope&) = delete;

private:
    const char* m_name;
    uint32_t m_hash;
};

} // namespace Kesto

#define KESTO_PROFILE_CAT2(a, b) a##b
#define KESTO_PROFILE_CAT(a, b) KESTO_PROFILE_CAT2(a, b)
// A marker named by a literal, its hash computed at compile time.
#define KESTO_PROFILE_SCOPE(literal)                                                                       \
    static constexpr uint32_t KESTO_PROFILE_CAT(kestoProfileHash_, __LINE__) = ::Kesto::djb2Hash(literal); \
    ::Kesto::ProfilerScope KESTO_PROFILE_CAT(kestoProfileScope_, __LINE__)(literal, KESTO_PROFILE_CAT(kestoProfileHash_, __LINE__))
