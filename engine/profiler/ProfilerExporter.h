#pragma once
// A long recording of profiler markers, far longer than the few frames the profiler keeps, and
// its export as a trace file in the trace-event JSON format ("traceEvents" with complete events),
// which trace viewers open.

#include "engine/core/profiler/ThreadInfoBase.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace Kesto {

struct ProfilerTraceEvent {
    const char* name = nullptr;
    uint64_t ts = 0;  // microseconds on the thread's trace timeline
    uint64_t dur = 0; // microseconds
    uint64_t tid = 0; // 0 for the GPU
};

struct ProfilerTraceThread {
    uint64_t timeline = 0; // microseconds: the durations of the thread's recorded frames
    std::string name;
};

class ProfilerExporter {
public:
    static constexpr uint64_t kRingSize = 0x80000;

    ProfilerExporter();
    virtual ~ProfilerExporter();
    ProfilerExporter(const ProfilerExporter&) = delete;
    ProfilerExporter& operator=(const ProfilerExporter&) = delete;

    // The file goes to the documents folder under this relative name.
    void requestExport(const char* fileName);
    bool isExportRequested() const { return m_exportRequested; }
    // One recording pass, and the file when one was requested.
    void start();
    void recordFrames();
    // Writes the whole recording; false (logged) when the file cannot be written.
    bool writeFile();

    // The recording, oldest event first.
    uint64_t getEventCount() const { return (m_head + kRingSize - m_tail) % kRingSize; }
    const ProfilerTraceEvent& getEvent(uint64_t index) const { return m_ring.get()[(m_tail + index) % kRingSize]; }
    const std::deque<uint64_t>& getFrameSizes() const { return m_frameSizes; }
    const std::vector<uint32_t>& getThreadIds() const { return m_threadIds; }
    const std::vector<ProfilerTraceThread>& getThreads() const { return m_threads; }
    const std::string& getFileName() const { return m_fileName; }
    // Where the last written file went.
    const std::string& getWrittenPath() const { return m_writtenPath; }

private:
    uint64_t recordThreadFrame(Profiling::ThreadInfoBase& buffer, ProfilerTraceThread& entry, uint32_t id,
                               uint32_t frame, uint64_t budget);
    ProfilerTraceThread& threadEntry(uint32_t id, const char* name);
    void push(const ProfilerTraceEvent& event);

    bool m_exportRequested = false;
    struct RingFree {
        void operator()(ProfilerTraceEvent* ring) const;
    };
    // Allocated at the first recorded event, as pages the system zero-fills when first written:
    // an exporter that records nothing costs nothing, and one that records pays for what it keeps.
    std::unique_ptr<ProfilerTraceEvent, RingFree> m_ring;
    std::deque<uint64_t> m_frameSizes;
    std::vector<uint32_t> m_threadIds;
    std::vector<ProfilerTraceThread> m_threads;
    uint64_t m_head = 0;
    uint64_t m_tail = 0;
    std::string m_fileName;
    std::string m_writtenPath;
};

} // namespace Kesto
