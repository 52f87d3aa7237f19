/*
 * Measures GPU markers with timestamp queries and turns them into nanoseconds that can be placed
 * on the CPU clock. Each event slot of the base class's ring is also the index of its start and
 * end queries, and a state byte per slot records which of them were written. At the start of a
 * frame, the free slots are reset in the command buffer, the frame's start is stamped, and older
 * frames are read back. Markers then write their timestamps between those frame starts. A frame is
 * read only once the following frame's start timestamp has arrived, since that shows the GPU has
 * passed its commands.
 */
#include "engine/vulkan/VKGpuThreadInfo.h"
// Vulkan structures are written as {sType} with every other member zero.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include "engine/core/profiler/CpuThreadInfoBase.h"
#include "engine/graphics/GraphicContext.h"
#include "engine/vulkan/VKCommandContext.h"
#include "engine/vulkan/VKGraphicContext.h"

#include <algorithm>

namespace Kesto {

using Profiling::kNoEvent;

namespace {

// Callers take null to mean there is no GPU side, and then keep only the CPU bookkeeping.
VKGraphicContext* liveContext() {
    VKGraphicContext* vk = VKGraphicContext::get();
    return vk && vk->isInitialised() ? vk : nullptr;
}

// The command buffer of a graphic context that is recording, else null.
VKCommandContext* recordingCommands(GraphicContext* context) {
    if (!context) return nullptr;
    VKCommandContext* commands = vkCommands(context);
    return commands && commands->isRecording() ? commands : nullptr;
}

// Returns null on failure. New queries must be reset before their first use, which happens later
// in beginFrame and resetFreeSlots.
VkQueryPool createTimestampPool(VKGraphicContext* vk, uint32_t count, const char* name) {
    VkQueryPoolCreateInfo info{VK_STRUCTURE_TYPE_QUERY_POOL_CREATE_INFO};
    info.queryType = VK_QUERY_TYPE_TIMESTAMP;
    info.queryCount = count;
    VkQueryPool pool = VK_NULL_HANDLE;
    if (vkCreateQueryPool(vk->getDevice(), &info, nullptr, &pool) != VK_SUCCESS) return VK_NULL_HANDLE;
    vk->setObjectName(uint64_t(pool), VK_OBJECT_TYPE_QUERY_POOL, name);
    return pool;
}

// Runs later, from the deferred destruction list, so it looks up the context again instead of
// relying on the one that queued it.
void destroyQueryPool(void* pool) {
    if (VKGraphicContext* vk = liveContext()) vkDestroyQueryPool(vk->getDevice(), reinterpret_cast<VkQueryPool>(pool), nullptr);
}

} // namespace

VKGpuThreadInfo::VKGpuThreadInfo() = default;

VKGpuThreadInfo::~VKGpuThreadInfo() { release(); }

// A period of 1 skips the conversion to double, which holds only 53 bits exactly and could round
// large tick counts. Otherwise the fraction is dropped: 1001 ticks at 2.5 give 2502.
uint64_t VKGpuThreadInfo::toNanoseconds(uint64_t ticks) const {
    return m_timestampPeriod == 1.0 ? ticks : static_cast<uint64_t>(static_cast<double>(ticks) * m_timestampPeriod);
}

// Releasing comes first because release also frees the base class's storage, which would undo the
// base init. The arrays hold at least one zeroed element even when a count is 0.
void VKGpuThreadInfo::init(uint32_t frameCount, uint32_t eventsPerFrame) {
    release();
    ThreadInfoBase::init(frameCount, eventsPerFrame);
    const uint32_t n = m_capacity > 0 ? m_capacity : 1;
    const uint32_t f = frameCount > 0 ? frameCount : 1;
    m_frameCpuStart.reset(new uint64_t[f]());
    m_frameGpuStart.reset(new uint64_t[f]());
    m_markerGpuStart.reset(new uint64_t[n]());
    m_markerGpuEnd.reset(new uint64_t[n]());
    m_frameStartWritten.reset(new uint8_t[f]());
    m_markerState.reset(new uint8_t[n]());
    m_markerEndFrame.reset(new uint32_t[n]());
    m_currentFrame = 0;
    m_resolvedFrame = 0;
    m_framesRead = 0;
    m_writable = m_capacity > 0 ? m_capacity - 1 : 0;
    VKGraphicContext* vk = liveContext();
    if (!vk || m_capacity == 0) return;
    m_frameStartPool = createTimestampPool(vk, frameCount, "Frame Start Timsetamp Query Pool");
    m_markerStartPool = createTimestampPool(vk, m_capacity, "Marker Start Timsetamp Query Pool");
    m_markerEndPool = createTimestampPool(vk, m_capacity, "Marker End Timsetamp Query Pool");
    if (!m_frameStartPool || !m_markerStartPool || !m_markerEndPool) {
        release();
        ThreadInfoBase::init(frameCount, eventsPerFrame);
        return;
    }
    const float period = vk->getLimits().timestampPeriod;
    m_timestampPeriod = period > 0.0f ? static_cast<double>(period) : 1.0;
    const uint64_t cpu = Profiling::timeMarkerNow() * 1000;
    // Needs m_timestampPeriod to be set already, as toNanoseconds uses it. The two clocks are read
    // one right after the other so that their difference is a usable offset.
    const uint64_t gpu = toNanoseconds(vk->readGpuTimestamp(vk->getCurrentContext()));
    // The unsigned difference wraps when the GPU clock is ahead, and the cast makes it negative:
    // CPU 5000 and GPU 8000 give -3000.
    m_clockOffset = static_cast<int64_t>(cpu - gpu);
}

void VKGpuThreadInfo::release() {
    VkQueryPool pools[3] = {m_frameStartPool, m_markerStartPool, m_markerEndPool};
    m_frameStartPool = m_markerStartPool = m_markerEndPool = VK_NULL_HANDLE;
    if (VKGraphicContext* vk = liveContext()) {
        // Frames in flight may still write them: they go with the frame slot's deferred objects.
        for (VkQueryPool pool : pools) {
            if (pool) vk->deferDestroy(DeferredDestructionBlock::kSamplers, reinterpret_cast<void*>(pool), destroyQueryPool);
        }
    }
    m_frameCpuStart.reset();
    m_frameGpuStart.reset();
    m_markerGpuStart.reset();
    m_markerGpuEnd.reset();
    m_frameStartWritten.reset();
    m_markerState.reset();
    m_markerEndFrame.reset();
    m_writable = 0;
    ThreadInfoBase::free();
}

// Sets how many markers the frame may open and resets exactly those queries, leaving the slots of
// kept frames untouched. With a null command buffer only the count is updated.
void VKGpuThreadInfo::resetFreeSlots(VkCommandBuffer commandBuffer) {
    // The slots this frame may write: from the write position up to the first event of the
    // oldest kept frame that holds any (the whole ring when none does).
    const uint32_t n = m_capacity;
    const uint32_t w = getWritePosition();
    const uint32_t limit = getLimit();
    uint32_t count = 0;
    if (limit != kNoEvent) {
        count = (limit + n - w) % n;
    } else {
        count = n;
        for (uint32_t f = oldestKeptFrame(); f < m_currentFrame; ++f) {
            const uint32_t first = firstEventOfFrame(f);
            if (first != kNoEvent) {
                // Distance around the ring. With 8 slots, writing at 6 and the oldest kept event
                // at 3, (3 + 8 - 6) % 8 leaves 5 slots.
                count = (first + n - w) % n;
                break;
            }
        }
    }
    m_writable = count;
    if (!commandBuffer || count == 0) return;
    // A reset range cannot wrap, so it is split at the end of the ring. In the same example slots
    // 6 and 7 are reset first, then 0 to 2.
    const uint32_t firstRun = std::min(count, n - w);
    vkCmdResetQueryPool(commandBuffer, m_markerStartPool, w, firstRun);
    vkCmdResetQueryPool(commandBuffer, m_markerEndPool, w, firstRun);
    if (count > firstRun) {
        vkCmdResetQueryPool(commandBuffer, m_markerStartPool, 0, count - firstRun);
        vkCmdResetQueryPool(commandBuffer, m_markerEndPool, 0, count - firstRun);
    }
}

void VKGpuThreadInfo::beginFrame(uint32_t frameNumber) {
    if (m_frameCount == 0) return;
    ThreadInfoBase::beginFrame(frameNumber);
    m_currentFrame = frameNumber;
    const uint32_t slot = frameNumber % m_frameCount;
    VKGraphicContext* vk = liveContext();
    VKCommandContext* commands = vk && hasQueryPools() ? recordingCommands(vk->getCurrentContext()) : nullptr;
    // Cleared first, so that a frame without a recording command buffer is not mistaken for the
    // one that last used this slot.
    m_frameStartWritten[slot] = 0;
    if (commands) {
        // Query resets are not allowed inside a render pass; the next draw opens it again.
        commands->endRenderPass();
        VkCommandBuffer commandBuffer = commands->getMainCommandBuffer();
        vkCmdResetQueryPool(commandBuffer, m_frameStartPool, slot, 1);
        // The all-commands stage makes the GPU write this only after the commands before it have
        // finished, which is what lets readBack treat it as proof that the previous frame is done.
        vkCmdWriteTimestamp(commandBuffer, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, m_frameStartPool, slot);
        m_frameStartWritten[slot] = 1;
        resetFreeSlots(commandBuffer);
    } else {
        resetFreeSlots(VK_NULL_HANDLE);
    }
    m_frameCpuStart[slot] = Profiling::timeMarkerNow() * 1000;
    if (frameNumber > m_frameCount) readBack(frameNumber);
}

// Resumes at the first unresolved frame, skipping any whose slots have already been reused, and
// stops short of the frames that may still be in flight. With n at 10 and two frames in flight,
// frame 7 is the last one considered.
void VKGpuThreadInfo::readBack(uint32_t n) {
    VKGraphicContext* vk = liveContext();
    const uint32_t inFlight = vk ? vk->getFrameCount() : 2;
    const uint32_t oldest = m_currentFrame > m_frameCount ? m_currentFrame - m_frameCount + 1 : 0;
    uint32_t i = std::max(m_resolvedFrame, oldest);
    while (i + inFlight < n) {
        const uint32_t first = firstEventOfFrame(i);
        if (first == kNoEvent) {
            ++i;
            continue;
        }
        const uint32_t nextSlot = (i + 1) % m_frameCount;
        if (!vk || !hasQueryPools() || !m_frameStartWritten[nextSlot]) {
            // Nothing was written for it: its events keep unknown times.
            for (uint32_t e = first; e != kNoEvent; e = nextEvent(i, e)) m_markerState[e] &= ~kEndKnown;
            ++i;
            continue;
        }
        uint64_t value = 0;
        // Asks without waiting, so the CPU never stalls here. If the result is not ready, the loop
        // stops and the same frame is tried again at the next beginFrame.
        const VkResult ready = vkGetQueryPoolResults(vk->getDevice(), m_frameStartPool, nextSlot, 1, sizeof value,
                                                     &value, sizeof value, VK_QUERY_RESULT_64_BIT);
        if (ready != VK_SUCCESS) break; // the GPU has not reached the next frame yet
        m_frameGpuStart[nextSlot] = toNanoseconds(value);
        for (uint32_t e = first; e != kNoEvent; e = nextEvent(i, e)) {
            uint8_t& state = m_markerState[e];
            state &= ~kEndKnown;
            if (!(state & kStartWritten)) continue;
            // Waiting is short here: the start was written in this frame's commands, which precede
            // the next frame's timestamp that has just been read.
            vkGetQueryPoolResults(vk->getDevice(), m_markerStartPool, e, 1, sizeof value, &value, sizeof value,
                                  VK_QUERY_RESULT_64_BIT | VK_QUERY_RESULT_WAIT_BIT);
            m_markerGpuStart[e] = toNanoseconds(value);
            if (!(state & kEndWritten)) continue; // still open: never waited on
            // An end written in this frame's commands is complete; one written later may not be.
            const VkQueryResultFlags flags =
                VK_QUERY_RESULT_64_BIT | (m_markerEndFrame[e] == i ? VK_QUERY_RESULT_WAIT_BIT : 0);
            // A marker closed in a later frame is polled only once. If its end is not available
            // yet, its duration stays unknown, because this frame is not visited again.
            if (vkGetQueryPoolResults(vk->getDevice(), m_markerEndPool, e, 1, sizeof value, &value, sizeof value, flags) ==
                VK_SUCCESS) {
                m_markerGpuEnd[e] = toNanoseconds(value);
                state |= kEndKnown;
            }
        }
        ++m_framesRead;
        ++i;
    }
    m_resolvedFrame = i;
}

// Opens an event, and also stamps it when commands are being recorded. When the slots reset for
// this frame are used up the marker is dropped, since writing to a query that was not reset is
// invalid.
uint32_t VKGpuThreadInfo::beginMarker(const char* name, uint32_t hashedName, GraphicContext* frame) {
    if (m_writable == 0) return kNoEvent;
    const uint32_t e = pushEvent(name, hashedName);
    if (e == kNoEvent) return e;
    --m_writable;
    // Clears what the slot's previous event left behind. Without a command buffer the state stays
    // 0, so readBack skips the queries and the duration reads -1.
    m_markerState[e] = 0;
    m_markerEndFrame[e] = 0;
    VKGraphicContext* vk = liveContext();
    VKCommandContext* commands = vk && hasQueryPools() ? recordingCommands(frame) : nullptr;
    if (commands) {
        vk->beginDebugLabel(frame, name);
        vkCmdWriteTimestamp(commands->getMainCommandBuffer(), VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, m_markerStartPool, e);
        m_markerState[e] = kStartWritten | kLabelOpen;
        m_markerEndFrame[e] = m_currentFrame; // the frame that opened it, until it closes
    }
    return e;
}

uint32_t VKGpuThreadInfo::endMarker(const char* name, uint32_t hashedName, GraphicContext* frame) {
    uint32_t open[Profiling::kMaxDepth];
    const uint32_t depthBefore = getDepth();
    // The open events are copied before popEvent, which can close several levels at once and would
    // lose their slots.
    for (uint32_t i = 0; i < depthBefore; ++i) open[i] = getOpenEvent(i);
    const uint32_t e = popEvent(name, hashedName);
    if (e == kNoEvent) return e;
    VKGraphicContext* vk = liveContext();
    VKCommandContext* commands = vk && hasQueryPools() ? recordingCommands(frame) : nullptr;
    // Every marker this closes ends its debug label, innermost first, when it opened one in this
    // frame's commands; only the matched marker gets an end time.
    for (uint32_t i = depthBefore; i-- > getDepth();) {
        const uint32_t closed = open[i];
        uint8_t& state = m_markerState[closed];
        // Must be read before the end frame is overwritten below. Otherwise a marker opened in an
        // earlier frame would seem to belong to this one, and a label would be ended that these
        // commands never began.
        const bool sameCommands = m_markerEndFrame[closed] == m_currentFrame;
        if (commands && closed == e && (state & kStartWritten)) {
            vkCmdWriteTimestamp(commands->getMainCommandBuffer(), VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, m_markerEndPool, e);
            state |= kEndWritten;
            m_markerEndFrame[e] = m_currentFrame;
        }
        if (commands && (state & kLabelOpen) && sameCommands) vk->endDebugLabel(frame);
        state &= ~kLabelOpen;
    }
    return e;
}

// Also gives -1 after release, when the state array is gone.
int64_t VKGpuThreadInfo::getMarkerDuration(uint32_t event) const {
    if (!m_markerState || !(m_markerState[event] & kEndKnown)) return -1;
    return static_cast<int64_t>(m_markerGpuEnd[event] - m_markerGpuStart[event]);
}

// Moves the GPU start onto the CPU clock and makes it relative to the frame's CPU start. With an
// offset of -3000, a GPU start of 9000 and a frame start of 5500, the result is 500. It has
// meaning only once the marker's start has been read back.
int64_t VKGpuThreadInfo::getMarkerTime(uint32_t frame, uint32_t event) const {
    return static_cast<int64_t>(m_markerGpuStart[event]) + m_clockOffset -
           static_cast<int64_t>(m_frameCpuStart[frame % m_frameCount]);
}

// The time between two frame starts on the CPU clock, not GPU time. The next frame must have
// begun; until then its slot still holds an older start.
int64_t VKGpuThreadInfo::getFrameDuration(uint32_t frame) const {
    return static_cast<int64_t>(m_frameCpuStart[(frame + 1) % m_frameCount] - m_frameCpuStart[frame % m_frameCount]);
}

} // namespace Kesto
