/*
 * Routes markers and tasks to a buffer kept for the calling thread, and manages the life of those
 * buffers. A thread finds its buffer through a thread-local slot; its first marker or task on a
 * started profiler registers it. Buffers that are given up or replaced go to a release list, which
 * flushReleasedThreads empties at frame begin, in stop and in the destructor. The id and buffer
 * lists run in parallel under one mutex, and the release list has its own. beginFrame moves the
 * registered rings and the GPU timeline to the new frame number.
 */
#include "engine/core/profiler/Profiler.h"

#include "engine/core/threads/Thread.h"

#include <algorithm>
#include <atomic>

namespace Kesto {

Profiler* Profiler::s_instance = nullptr;

namespace {

// The constructor increments before use, so generations start at 1 and the 0 of a fresh ThreadSlot
// matches no profiler.
std::atomic<uint64_t> s_generations{0};

// The calling thread's buffer and the profiler it belongs to.
struct ThreadSlot {
    Profiling::CpuThreadInfo* info = nullptr;
    uint64_t generation = 0;
};
thread_local ThreadSlot t_slot;

} // namespace

namespace {
Profiler::GpuTimelineFactory s_gpuTimelineFactory = nullptr;
} // namespace

void Profiler::setGpuTimelineFactory(GpuTimelineFactory factory) { s_gpuTimelineFactory = factory; }

Profiler::Profiler()
    : m_gpu(s_gpuTimelineFactory ? s_gpuTimelineFactory() : std::make_unique<Profiling::GpuThreadInfoBase>()),
      m_generation(++s_generations) {
    s_instance = this;
}

Profiler::~Profiler() {
    if (getFrameCount() != 0) stop();
    // A profiler created later may already own the pointer; then it has to stay.
    if (s_instance == this) s_instance = nullptr;
    // Threads that never unregistered: their buffers go with the profiler.
    flushReleasedThreads();
    std::lock_guard<std::mutex> lock(m_threadsMutex);
    // The flush has taken released buffers out of this list, so none is deleted twice. Replaced
    // buffers were no longer in it and went with the flush.
    for (Profiling::CpuThreadInfo* info : m_threadInfos) destroyInfo(info);
    m_threadInfos.clear();
    m_threadIds.clear();
}

void Profiler::destroyInfo(Profiling::CpuThreadInfo* info) {
    info->free();
    delete info;
}

void Profiler::start(uint32_t frameCount, uint32_t cpuEventsPerFrame, uint32_t gpuEventsPerFrame) {
    m_deferred = false;
    m_frameCounter = 0;
    m_eventsPerFrame = cpuEventsPerFrame;
    m_gpu->init(frameCount, gpuEventsPerFrame);
    // Publishes the sizes: a thread that sees the profiler started may register with them.
    m_frameCount.store(frameCount, std::memory_order_release);
    // Has to follow the store: registerThread sizes the ring from m_frameCount and would otherwise
    // allocate it for zero frames.
    registerThread("MainThread");
}

void Profiler::deferStart(uint32_t frameCount, uint32_t cpuEventsPerFrame, uint32_t gpuEventsPerFrame) {
    if (isStarted()) return;
    m_deferred = true;
    m_deferredSizes[0] = frameCount;
    m_deferredSizes[1] = cpuEventsPerFrame;
    m_deferredSizes[2] = gpuEventsPerFrame;
}

void Profiler::startDeferred() {
    // start clears m_deferred, so a second call ends here.
    if (!m_deferred) return;
    start(m_deferredSizes[0], m_deferredSizes[1], m_deferredSizes[2]);
    // Started inside a frame: the GPU side has prepared no query of this frame, so its markers
    // wait for the next frame begin.
    m_gpuWaitsForFrame = true;
}

// Gives up the calling thread's buffer only; buffers of threads that have not unregistered stay
// listed.
void Profiler::stop() {
    m_deferred = false;
    m_gpu->release();
    unregisterThread();
    flushReleasedThreads();
    m_frameCount.store(0, std::memory_order_release);
}

// A slot filled under an earlier profiler may point to a deleted buffer. With slot generation 1
// and m_generation 2 it reads as null, so the old pointer is not followed.
Profiling::CpuThreadInfo* Profiler::getCurrentThreadInfo() const {
    return t_slot.generation == m_generation ? t_slot.info : nullptr;
}

Profiling::CpuThreadInfo* Profiler::currentOrRegister() {
    if (t_slot.generation == m_generation && t_slot.info) return t_slot.info;
    if (getFrameCount() == 0) return nullptr;
    return registerThread(nullptr);
}

Profiling::CpuThreadInfo* Profiler::registerThread(const char* name) {
    auto* info = new Profiling::CpuThreadInfo();
    info->init(m_frameCount.load(std::memory_order_acquire), m_eventsPerFrame);
    const uint32_t id = getCurrentThreadId();
    info->setThreadId(id);
    // Needs the id set just before: a null name is replaced by the id in hex, so thread 4660
    // becomes "0x1234".
    info->setName(name);
    Profiling::CpuThreadInfo* replaced = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_threadsMutex);
        auto it = std::find(m_threadIds.begin(), m_threadIds.end(), id);
        if (it != m_threadIds.end()) {
            const size_t index = size_t(it - m_threadIds.begin());
            replaced = m_threadInfos[index];
            m_threadInfos[index] = info;
        } else {
            m_threadIds.push_back(id);
            m_threadInfos.push_back(info);
        }
    }
    if (replaced) {
        std::lock_guard<std::mutex> lock(m_releaseMutex);
        // The buffer may be listed already: a thread that unregisters and registers again before
        // the next flush put it there itself. A second entry would delete it twice.
        if (std::find(m_released.begin(), m_released.end(), replaced) == m_released.end()) m_released.push_back(replaced);
    }
    t_slot = ThreadSlot{info, m_generation};
    return info;
}

void Profiler::unregisterThread() {
    Profiling::CpuThreadInfo* info = getCurrentThreadInfo();
    if (!info) return;
    {
        std::lock_guard<std::mutex> lock(m_releaseMutex);
        if (std::find(m_released.begin(), m_released.end(), info) == m_released.end()) m_released.push_back(info);
    }
    // Keeps this thread off a buffer that the next flush deletes. Its next marker registers a new
    // one if the profiler is still started.
    t_slot = ThreadSlot{};
}

void Profiler::flushReleasedThreads() {
    for (;;) {
        Profiling::CpuThreadInfo* info = nullptr;
        {
            // The two mutexes are held one after the other, not nested, here and in
            // registerThread, so there is no lock order to respect.
            std::lock_guard<std::mutex> lock(m_releaseMutex);
            if (m_released.empty()) return;
            info = m_released.back();
            m_released.pop_back();
        }
        {
            std::lock_guard<std::mutex> lock(m_threadsMutex);
            auto it = std::find(m_threadInfos.begin(), m_threadInfos.end(), info);
            if (it != m_threadInfos.end()) {
                const size_t index = size_t(it - m_threadInfos.begin());
                // The last entry fills the gap in both lists, so an index still means the same
                // thread in each. Removing index 1 of 4 moves entry 3 to 1, hence indices do not
                // survive a flush.
                m_threadInfos[index] = m_threadInfos.back();
                m_threadIds[index] = m_threadIds.back();
                m_threadInfos.pop_back();
                m_threadIds.pop_back();
            }
        }
        destroyInfo(info);
    }
}

void Profiler::beginFrame() {
    flushReleasedThreads();
    ++m_frameCounter;
    // An idle profiler (stopped, or its start deferred) has no ring to advance.
    if (getFrameCount() == 0) return;
    m_gpuWaitsForFrame = false;
    {
        std::lock_guard<std::mutex> lock(m_threadsMutex);
        m_threadCount = uint32_t(m_threadIds.size());
    }
    for (uint32_t i = 0; i < m_threadCount; ++i) {
        Profiling::CpuThreadInfo* info = getThreadInfo(i);
        // The list may change after the count was taken; getThreadInfo answers null past its end.
        if (info) info->beginFrame(m_frameCounter);
    }
    m_gpu->beginFrame(m_frameCounter);
}

uint32_t Profiler::beginMarker(const char* name, uint32_t hash) {
    Profiling::CpuThreadInfo* info = currentOrRegister();
    return info ? info->beginMarker(name, hash) : Profiling::kNoEvent;
}

uint32_t Profiler::endMarker(const char* name, uint32_t hash) {
    Profiling::CpuThreadInfo* info = currentOrRegister();
    return info ? info->endMarker(name, hash) : Profiling::kNoEvent;
}

// GPU markers bypass the thread slot: whichever thread calls, they land in the single GPU
// timeline, and no lock is taken here.
uint32_t Profiler::beginGpuMarker(const char* name, GraphicContext* frameContext, uint32_t hash) {
    if (getFrameCount() == 0 || m_gpuWaitsForFrame) return Profiling::kNoEvent;
    return m_gpu->beginMarker(name, hash, frameContext);
}

uint32_t Profiler::endGpuMarker(const char* name, GraphicContext* frameContext, uint32_t hash) {
    if (getFrameCount() == 0 || m_gpuWaitsForFrame) return Profiling::kNoEvent;
    return m_gpu->endMarker(name, hash, frameContext);
}

void Profiler::beginTask(const char* category) {
    if (Profiling::CpuThreadInfo* info = currentOrRegister()) info->beginTask(category);
}

void Profiler::setTaskName(const char* text) {
    if (Profiling::CpuThreadInfo* info = currentOrRegister()) info->setTaskName(text);
}

void Profiler::endTask() {
    if (Profiling::CpuThreadInfo* info = currentOrRegister()) info->endTask();
}

uint32_t Profiler::getThreadId(uint32_t index) {
    std::lock_guard<std::mutex> lock(m_threadsMutex);
    return index < m_threadIds.size() ? m_threadIds[index] : 0;
}

// The lock covers the lookup, not the buffer: the pointer is good until a flush destroys what it
// points to.
Profiling::CpuThreadInfo* Profiler::getThreadInfo(uint32_t index) {
    std::lock_guard<std::mutex> lock(m_threadsMutex);
    return index < m_threadInfos.size() ? m_threadInfos[index] : nullptr;
}

// Without a buffer `out` keeps what the caller put in it.
void Profiler::saveMarkerContext(Profiling::MarkerContext& out) {
    if (Profiling::CpuThreadInfo* info = currentOrRegister()) info->saveMarkerContext(out);
}

void Profiler::restoreMarkerContext(const Profiling::MarkerContext& context) {
    if (Profiling::CpuThreadInfo* info = currentOrRegister()) info->restoreMarkerContext(context);
}

} // namespace Kesto
