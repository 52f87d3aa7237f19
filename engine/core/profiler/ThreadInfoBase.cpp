/*
 * Records markers in a ring of slots that stored start positions divide into frames. pushEvent
 * fills the slot at the write position and stacks it as open, popEvent finds it again by hash, and
 * beginFrame notes where the new frame starts and moves the limit that stops the writer. init has
 * to run before recording; after free the zeroed sizes make beginFrame and pushEvent do nothing.
 */
#include "engine/core/profiler/ThreadInfoBase.h"

#include "engine/core/hash/HashedName.h"

#include <cstdio>
#include <cstring>

namespace Kesto::Profiling {

uint32_t markerHash(const char* name) { return djb2Hash(name); }

ThreadInfoBase::ThreadInfoBase() = default;

ThreadInfoBase::~ThreadInfoBase() = default;

void ThreadInfoBase::init(uint32_t frameCount, uint32_t eventsPerFrame) {
    m_frameCount = frameCount;
    m_capacity = frameCount * eventsPerFrame;
    m_frameStarts.reset(new std::atomic<uint32_t>[frameCount > 0 ? frameCount : 1]);
    // Equal starts make frames read as empty until beginFrame sets real ones. With 4 frames of 8
    // events the starts and the limit are 31, so 31 events fit before the first frame begin.
    for (uint32_t i = 0; i < frameCount; ++i) m_frameStarts[i].store(m_capacity - 1, std::memory_order_relaxed);
    m_names.reset(new const char*[m_capacity > 0 ? m_capacity : 1]());
    m_hashes.reset(new uint32_t[m_capacity > 0 ? m_capacity : 1]());
    m_depths.reset(new uint8_t[m_capacity > 0 ? m_capacity : 1]());
    m_limit.store(m_capacity - 1, std::memory_order_relaxed);
    m_depth = 0;
    m_writePosition.store(0, std::memory_order_relaxed);
    m_currentFrame.store(0, std::memory_order_relaxed);
    for (OpenMarker& entry : m_stack) entry = OpenMarker{};
}

void ThreadInfoBase::free() {
    m_frameStarts.reset();
    m_names.reset();
    m_hashes.reset();
    m_depths.reset();
    m_capacity = 0;
    m_frameCount = 0;
    m_depth = 0;
}

// m_frameCount must not be zero here, because of the modulo.
uint32_t ThreadInfoBase::getFrameStart(uint32_t frame) const {
    return m_frameStarts[frame % m_frameCount].load(std::memory_order_relaxed);
}

uint32_t ThreadInfoBase::oldestKeptFrame() const {
    const uint32_t current = getCurrentFrame();
    // With 4 frames kept and frame 10 current, the oldest is 10 - 4 + 1 = 7. The test keeps early
    // frames from wrapping below zero.
    return current < m_frameCount ? 0 : current - m_frameCount + 1;
}

void ThreadInfoBase::beginFrame(uint32_t frame) {
    if (m_frameCount == 0) return;
    m_currentFrame.store(frame, std::memory_order_relaxed);
    // Takes over the entry of the frame that drops out: with 4 frames, frame 10 overwrites entry
    // 2, last used by frame 6.
    m_frameStarts[frame % m_frameCount].store(getWritePosition(), std::memory_order_relaxed);
    const uint32_t oldest = frame < m_frameCount ? 0 : frame - m_frameCount + 1;
    const uint32_t oldestStart = getFrameStart(oldest);
    // An empty oldest frame leaves nothing to protect: no limit.
    m_limit.store(oldestStart == getFrameStart(oldest + 1) ? kNoEvent : oldestStart, std::memory_order_relaxed);
}

uint32_t ThreadInfoBase::firstEventOfFrame(uint32_t frame) const {
    if (m_frameCount == 0) return kNoEvent;
    const uint32_t first = getFrameStart(frame);
    // A frame ends where the next one starts, so frame + 1 must have begun. Before that, its entry
    // still holds the start of a frame m_frameCount earlier.
    return first == getFrameStart(frame + 1) ? kNoEvent : first;
}

uint32_t ThreadInfoBase::nextEvent(uint32_t frame, uint32_t event) const {
    const uint32_t next = (event + 1) % m_capacity;
    return next == getFrameStart(frame + 1) ? kNoEvent : next;
}

uint32_t ThreadInfoBase::pushEvent(const char* name, uint32_t hash) {
    const uint32_t e = getWritePosition();
    if (m_capacity == 0 || e == getLimit()) return kNoEvent;
    // The stack holds 32 open markers: a 33rd is refused like a full ring.
    if (m_depth >= kMaxDepth) return kNoEvent;
    m_depths[e] = static_cast<uint8_t>(m_depth);
    m_names[e] = name;
    // popEvent derives a missing hash the same way; if the two differed, the marker would not be
    // found.
    m_hashes[e] = hash != 0 ? hash : markerHash(name);
    m_stack[m_depth] = OpenMarker{e, getCurrentFrame()};
    ++m_depth;
    m_writePosition.store((e + 1) % m_capacity, std::memory_order_relaxed);
    return e;
}

uint32_t ThreadInfoBase::popEvent(const char* name, uint32_t hash) {
    if (hash == 0) hash = markerHash(name);
    const uint32_t oldest = oldestKeptFrame();
    // Searches from the innermost marker outwards. With A, B and C open, closing B drops B and C,
    // leaves a depth of 1 and returns B's slot.
    for (uint32_t i = m_depth; i-- > 0;) {
        const uint32_t s = m_stack[i].event;
        if (s != kNoEvent && m_hashes[s] == hash) {
            for (uint32_t k = i; k < m_depth; ++k) m_stack[k] = OpenMarker{};
            m_depth = i;
            return s;
        }
        if (m_stack[i].frame < oldest) {
            // A marker of a frame the ring no longer keeps: drop the top entry.
            m_stack[m_depth - 1] = OpenMarker{};
            --m_depth;
            return kNoEvent;
        }
    }
    return kNoEvent;
}

void ThreadInfoBase::setName(const char* name) {
    if (!name || !*name) {
        std::snprintf(m_name, sizeof m_name, "0x%x", m_threadId);
        return;
    }
    std::strncpy(m_name, name, kNameSize);
    // strncpy writes no terminator when the name has 32 characters or more.
    m_name[kNameSize - 1] = '\0';
}

} // namespace Kesto::Profiling
