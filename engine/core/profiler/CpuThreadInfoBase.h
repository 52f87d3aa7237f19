#pragma once
// A CPU thread's profiler buffer: the event ring with start and end times, the links of events
// that continue another thread's marker, and the ring of finished background tasks.

#include "engine/core/profiler/TaskRecord.h"
#include "engine/core/profiler/ThreadInfoBase.h"
#include "engine/core/threads/Sync.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace Kesto::Profiling {

// The time marker in microseconds; 0 (with a warning) without a time manager.
uint64_t timeMarkerNow();

class alignas(64) CpuThreadInfoBase : public ThreadInfoBase {
public:
    static constexpr uint32_t kTaskRingSize = 512;
    static constexpr uint64_t kOpen = ~0ull;

    CpuThreadInfoBase();
    ~CpuThreadInfoBase() override;

    int64_t getMarkerDuration(uint32_t event) const override;
    int64_t getMarkerTime(uint32_t frame, uint32_t event) const override;
    int64_t getFrameDuration(uint32_t frame) const override;

    void init(uint32_t frameCount, uint32_t eventsPerFrame);
    void free();
    void beginFrame(uint32_t frame);
    uint32_t beginMarker(const char* name, uint32_t hash);
    uint32_t endMarker(const char* name, uint32_t hash);
    // Microseconds.
    uint64_t getFrameTime(uint32_t frame) const;
    uint64_t getEventStart(uint32_t event) const { return m_start[event]; }
    uint64_t getEventEnd(uint32_t event) const { return m_end[event]; }
    uint32_t getParentMarker(uint32_t event) const { return m_parentMarker[event]; }
    uint32_t getParentThread(uint32_t event) const { return m_parentThread[event]; }

    void beginTask(const char* category);
    void setTaskName(const char* text);
    void endTask();
    bool popTaskRecord(TaskRecord& out);
    const TaskRecord& getCurrentTask() const { return m_currentTask; }

    void saveMarkerContext(MarkerContext& out);
    void restoreMarkerContext(const MarkerContext& context);

private:
    void appendTask(const TaskRecord& record);

    std::unique_ptr<std::atomic<uint64_t>[]> m_frameTimes;
    std::unique_ptr<uint64_t[]> m_start;
    std::unique_ptr<uint64_t[]> m_end;
    std::unique_ptr<uint32_t[]> m_parentMarker;
    std::unique_ptr<uint32_t[]> m_parentThread;
    TaskRecord m_tasks[kTaskRingSize];
    uint32_t m_taskRead = 0;
    uint32_t m_taskWrite = 0;
    CountingLock m_taskLock;
    TaskRecord m_currentTask;
};

} // namespace Kesto::Profiling
