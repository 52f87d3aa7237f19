#pragma once
// The per-thread event ring shared by the CPU and GPU sides of the profiler: a ring of events
// (name, hash, depth) cut into frames, the stack of open markers and the thread's name.
//
// The owning thread opens and closes markers; the frame begin runs on the main thread and
// writes the frame fields, which are atomic words so that both may touch them at once.

#include <atomic>
#include <cstdint>
#include <memory>

namespace Kesto::Profiling {

// "No event": refused openings, unmatched closings, empty frames, the end of an iteration.
constexpr uint32_t kNoEvent = 0xFFFFFFFFu;
// Markers open at once on one buffer.
constexpr uint32_t kMaxDepth = 32;
// Characters of a thread name, terminator included.
constexpr uint32_t kNameSize = 32;

// djb2 over a marker name (0 for an empty name), the hash markers are matched by.
uint32_t markerHash(const char* name);

class ThreadInfoBase {
public:
    ThreadInfoBase();
    virtual ~ThreadInfoBase();
    ThreadInfoBase(const ThreadInfoBase&) = delete;
    ThreadInfoBase& operator=(const ThreadInfoBase&) = delete;

    // Nanoseconds; the root answers 0.
    virtual int64_t getMarkerDuration(uint32_t event) const {
        (void)event;
        return 0;
    }
    virtual int64_t getMarkerTime(uint32_t frame, uint32_t event) const {
        (void)frame, (void)event;
        return 0;
    }
    virtual int64_t getFrameDuration(uint32_t frame) const {
        (void)frame;
        return 0;
    }
    // The frame's data is complete and may be read.
    virtual bool hasMarker(uint32_t frame) const {
        (void)frame;
        return true;
    }

    // Capacity = frameCount x eventsPerFrame events; every frame start and the limit at capacity - 1.
    void init(uint32_t frameCount, uint32_t eventsPerFrame);
    void free();

    void beginFrame(uint32_t frame);
    // The frame's first event, or kNoEvent when it has none.
    uint32_t firstEventOfFrame(uint32_t frame) const;
    // The event after `event` in the frame, or kNoEvent at the frame's end.
    uint32_t nextEvent(uint32_t frame, uint32_t event) const;
    static bool isValidEvent(uint32_t event) { return event != kNoEvent; }

    // Opens a marker: its event slot, or kNoEvent when the ring is full or 32 markers are open.
    uint32_t pushEvent(const char* name, uint32_t hash);
    // Closes the innermost open marker with this hash (and every marker opened inside it).
    uint32_t popEvent(const char* name, uint32_t hash);

    // Copies at most 31 characters; null or empty names the thread by "0x%x" of its id.
    void setName(const char* name);
    const char* getName() const { return m_name; }

    uint32_t getDepth() const { return m_depth; }
    uint32_t getWritePosition() const { return m_writePosition.load(std::memory_order_relaxed); }
    uint32_t getLimit() const { return m_limit.load(std::memory_order_relaxed); }
    uint32_t getCapacity() const { return m_capacity; }
    uint32_t getFrameCount() const { return m_frameCount; }
    uint32_t getEventsPerFrame() const { return m_frameCount ? m_capacity / m_frameCount : 0; }
    uint32_t getCurrentFrame() const { return m_currentFrame.load(std::memory_order_relaxed); }
    uint32_t getThreadId() const { return m_threadId; }
    void setThreadId(uint32_t id) { m_threadId = id; }
    uint32_t getFrameStart(uint32_t frame) const;
    const char* getEventName(uint32_t event) const { return m_names[event]; }
    uint32_t getEventHash(uint32_t event) const { return m_hashes[event]; }
    uint8_t getEventDepth(uint32_t event) const { return m_depths[event]; }
    // The oldest frame the ring still keeps, given its current frame.
    uint32_t oldestKeptFrame() const;
    // The event slot of open marker `index` (0 = outermost).
    uint32_t getOpenEvent(uint32_t index) const { return index < m_depth ? m_stack[index].event : kNoEvent; }

protected:
    struct OpenMarker {
        uint32_t event = kNoEvent;
        uint32_t frame = 0;
    };

    uint32_t m_depth = 0;
    std::atomic<uint32_t> m_writePosition{0};
    std::atomic<uint32_t> m_limit{kNoEvent};
    uint32_t m_capacity = 0;
    uint32_t m_frameCount = 0;
    std::atomic<uint32_t> m_currentFrame{0};
    uint32_t m_threadId = 0;
    std::unique_ptr<std::atomic<uint32_t>[]> m_frameStarts;
    std::unique_ptr<const char*[]> m_names;
    std::unique_ptr<uint32_t[]> m_hashes;
    std::unique_ptr<uint8_t[]> m_depths;
    OpenMarker m_stack[kMaxDepth];
    char m_name[kNameSize] = {};
};

} // namespace Kesto::Profiling
