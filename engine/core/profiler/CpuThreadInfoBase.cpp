/*
 * Records the timing of one thread as nested markers, frame start times and tasks. Markers are
 * pushed and popped through the base class, and the event index it returns selects the slot in the
 * parallel arrays here. Finished tasks go into a ring guarded by m_taskLock, from which
 * popTaskRecord takes them. An open marker stack and task can be saved, closed and later reopened,
 * with a link back to the source. init() must come before markers or frame queries.
 */
#include "engine/core/profiler/CpuThreadInfoBase.h"

#include "engine/core/log/Log.h"

namespace Kesto::Profiling {

uint64_t timeMarkerNow() {
    const TimeMarkerClock clock = getTimeMarkerClock();
    if (!clock) {
        printText("Warning : calling getTimeMarker before initializing TimeMgr::singleton\n");
        return 0;
    }
    return static_cast<uint64_t>(clock());
}

CpuThreadInfoBase::CpuThreadInfoBase() = default;

CpuThreadInfoBase::~CpuThreadInfoBase() = default;

// The base init comes first because m_capacity is read right after it. Ends start as kOpen, so an
// unused slot reads as unfinished.
void CpuThreadInfoBase::init(uint32_t frameCount, uint32_t eventsPerFrame) {
    ThreadInfoBase::init(frameCount, eventsPerFrame);
    const uint32_t n = m_capacity > 0 ? m_capacity : 1;
    m_frameTimes.reset(new std::atomic<uint64_t>[frameCount > 0 ? frameCount : 1]);
    for (uint32_t i = 0; i < frameCount; ++i) m_frameTimes[i].store(0, std::memory_order_relaxed);
    m_start.reset(new uint64_t[n]());
    m_end.reset(new uint64_t[n]());
    m_parentMarker.reset(new uint32_t[n]);
    m_parentThread.reset(new uint32_t[n]);
    for (uint32_t i = 0; i < n; ++i) m_end[i] = kOpen, m_parentMarker[i] = kNoEvent, m_parentThread[i] = kNoEvent;
}

void CpuThreadInfoBase::free() {
    ThreadInfoBase::free();
    m_frameTimes.reset();
    m_start.reset();
    m_end.reset();
    m_parentMarker.reset();
    m_parentThread.reset();
}

// Start times form a ring: with 4 frames, frame 5 overwrites slot 1. The early return also avoids
// a modulo by zero.
void CpuThreadInfoBase::beginFrame(uint32_t frame) {
    if (m_frameCount == 0) return;
    ThreadInfoBase::beginFrame(frame);
    m_frameTimes[frame % m_frameCount].store(timeMarkerNow(), std::memory_order_relaxed);
}

uint64_t CpuThreadInfoBase::getFrameTime(uint32_t frame) const {
    return m_frameTimes[frame % m_frameCount].load(std::memory_order_relaxed);
}

uint32_t CpuThreadInfoBase::beginMarker(const char* name, uint32_t hash) {
    const uint32_t e = pushEvent(name, hash);
    // Without a slot nothing is timed, and the caller receives kNoEvent.
    if (e == kNoEvent) return e;
    m_start[e] = timeMarkerNow();
    m_parentMarker[e] = kNoEvent;
    m_parentThread[e] = kNoEvent;
    m_end[e] = kOpen;
    return e;
}

uint32_t CpuThreadInfoBase::endMarker(const char* name, uint32_t hash) {
    const uint32_t e = popEvent(name, hash);
    if (e != kNoEvent) m_end[e] = timeMarkerNow();
    return e;
}

// Gives -1 while the marker is open; otherwise clock units times 1000, so start 200 and end 250
// give 50000.
int64_t CpuThreadInfoBase::getMarkerDuration(uint32_t event) const {
    if (m_end[event] == kOpen) return -1;
    return static_cast<int64_t>(m_end[event] - m_start[event]) * 1000;
}

// Relative to the frame's start; the unsigned difference turns negative after the cast, so a
// marker at 90 in a frame begun at 100 gives -10000.
int64_t CpuThreadInfoBase::getMarkerTime(uint32_t frame, uint32_t event) const {
    return static_cast<int64_t>(m_start[event] - getFrameTime(frame)) * 1000;
}

// Needs both frames to be still in the ring and frame + 1 to have begun; otherwise its slot holds
// an older time or zero.
int64_t CpuThreadInfoBase::getFrameDuration(uint32_t frame) const {
    return static_cast<int64_t>(getFrameTime(frame + 1) - getFrameTime(frame)) * 1000;
}

// Replaces a task still in progress without recording it; call endTask first to keep it.
void CpuThreadInfoBase::beginTask(const char* category) {
    m_currentTask.category = category;
    m_currentTask.start = timeMarkerNow();
    m_currentTask.end = 0;
    m_currentTask.detail.clear();
}

void CpuThreadInfoBase::setTaskName(const char* text) {
    if (text) m_currentTask.detail.assign(text);
    else m_currentTask.detail.clear();
}

void CpuThreadInfoBase::appendTask(const TaskRecord& record) {
    m_taskLock.lock();
    const uint32_t written = m_taskWrite;
    m_tasks[written] = record;
    m_taskWrite = (written + 1) % kTaskRingSize;
    // The newest record wins: a full ring drops its oldest.
    if (m_taskWrite == m_taskRead) m_taskRead = (written + 2) % kTaskRingSize;
    m_taskLock.unlock();
}

// The category doubles as the running flag, so a second call does nothing.
void CpuThreadInfoBase::endTask() {
    if (!m_currentTask.category) return;
    m_currentTask.end = timeMarkerNow();
    appendTask(m_currentTask);
    m_currentTask.category = nullptr;
}

bool CpuThreadInfoBase::popTaskRecord(TaskRecord& out) {
    m_taskLock.lock();
    const bool any = m_taskRead != m_taskWrite;
    if (any) {
        out = m_tasks[m_taskRead];
        m_taskRead = (m_taskRead + 1) % kTaskRingSize;
    }
    m_taskLock.unlock();
    return any;
}

// Names are copied outermost first before the markers are closed from the innermost outwards,
// since closing them shrinks the stack.
void CpuThreadInfoBase::saveMarkerContext(MarkerContext& out) {
    out.sourceThread = m_threadId;
    out.rootMarker = kNoEvent;
    out.count = 0;
    if (m_depth > 0) {
        out.rootMarker = m_stack[0].event;
        out.count = m_depth;
        for (uint32_t i = 0; i < m_depth; ++i) out.names[i] = m_names[m_stack[i].event];
        while (m_depth > 0) {
            const uint32_t top = m_stack[m_depth - 1].event;
            const uint32_t depthBefore = m_depth;
            endMarker(m_names[top], m_hashes[top]);
            if (m_depth >= depthBefore) break; // nothing closed: stop rather than loop
        }
    }
    out.taskCategory = m_currentTask.category;
    out.taskDetail.clear();
    // The detail is copied before endTask records this part, so a task resumed elsewhere yields
    // separate records.
    if (m_currentTask.category) {
        if (m_currentTask.detail.c_str()) out.taskDetail.assign(m_currentTask.detail.c_str());
        endTask();
    }
}

// Discards the current stack, then reopens the saved markers with new start times. Only the
// outermost is linked to the source marker and thread; if it gets no slot, no markers are
// reopened, while a later failure skips just that one.
void CpuThreadInfoBase::restoreMarkerContext(const MarkerContext& context) {
    m_depth = 0;
    bool first = true;
    for (uint32_t i = 0; i < context.count && i < kMaxDepth; ++i) {
        const uint32_t e = beginMarker(context.names[i], 0);
        if (e == kNoEvent) {
            if (first) break;
            continue;
        }
        if (first) {
            m_parentMarker[e] = context.rootMarker;
            m_parentThread[e] = context.sourceThread;
            first = false;
        }
    }
    if (context.taskCategory) {
        beginTask(context.taskCategory);
        setTaskName(context.taskDetail.c_str());
    }
}

} // namespace Kesto::Profiling
