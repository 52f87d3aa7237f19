#pragma once
// The GPU side of the profiler: GPU markers measured with timestamp queries written into the
// frame's command buffer, read back once the GPU has finished the frame.
//
// Queries are reset in the frame's command buffer before their slots are written again, and a
// query whose write was never recorded (a marker still open, a frame without a command buffer)
// is never waited on.

#include <vulkan/vulkan.h>

#include <cstdint>
#include <memory>

#include "engine/core/profiler/GpuThreadInfoBase.h"

namespace Kesto {

class GraphicContext;

class VKGpuThreadInfo : public Profiling::GpuThreadInfoBase {
public:
    VKGpuThreadInfo();
    ~VKGpuThreadInfo() override;

    // Nanoseconds; -1 while the marker's end is not known.
    int64_t getMarkerDuration(uint32_t event) const override;
    int64_t getMarkerTime(uint32_t frame, uint32_t event) const override;
    int64_t getFrameDuration(uint32_t frame) const override;
    // The frame and the next one have been read back.
    bool hasMarker(uint32_t frame) const override { return frame + 1 < m_resolvedFrame; }

    void init(uint32_t frameCount, uint32_t eventsPerFrame) override;
    void release() override;
    void beginFrame(uint32_t frameNumber) override;
    // The event slot, or kNoEvent (nothing recorded).
    uint32_t beginMarker(const char* name, uint32_t hashedName, GraphicContext* frame) override;
    uint32_t endMarker(const char* name, uint32_t hashedName, GraphicContext* frame) override;

    uint32_t getResolvedFrame() const { return m_resolvedFrame; }
    // Frames whose markers were read back so far (each is read once).
    uint64_t getFramesRead() const { return m_framesRead; }
    bool hasQueryPools() const { return m_frameStartPool != VK_NULL_HANDLE; }
    int64_t getClockOffset() const { return m_clockOffset; }

private:
    enum : uint8_t { kStartWritten = 1,
                     kEndWritten = 2,
                     kEndKnown = 4,
                     kLabelOpen = 8 };

    void resetFreeSlots(VkCommandBuffer commandBuffer);
    void readBack(uint32_t frameNumber);
    uint64_t toNanoseconds(uint64_t ticks) const;

    uint32_t m_currentFrame = 0;
    uint32_t m_resolvedFrame = 0;
    std::unique_ptr<uint64_t[]> m_frameCpuStart;
    std::unique_ptr<uint64_t[]> m_frameGpuStart;
    std::unique_ptr<uint64_t[]> m_markerGpuStart;
    std::unique_ptr<uint64_t[]> m_markerGpuEnd;
    VkQueryPool m_frameStartPool = VK_NULL_HANDLE;
    VkQueryPool m_markerStartPool = VK_NULL_HANDLE;
    VkQueryPool m_markerEndPool = VK_NULL_HANDLE;
    int64_t m_clockOffset = 0;

    // Bookkeeping of what was recorded, so that nothing unwritten is waited on.
    std::unique_ptr<uint8_t[]> m_frameStartWritten; // per frame slot
    std::unique_ptr<uint8_t[]> m_markerState;       // per event slot
    std::unique_ptr<uint32_t[]> m_markerEndFrame;   // frame whose commands wrote the last timestamp
    uint32_t m_writable = 0;                        // slots reset and free in the current frame
    double m_timestampPeriod = 1.0;
    uint64_t m_framesRead = 0;
};

} // namespace Kesto
