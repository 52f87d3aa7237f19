#pragma once
// The profiler's GPU buffer: the graphics backend's timestamp timeline, named "GPU".

#include "engine/vulkan/VKGpuThreadInfo.h"

namespace Kesto::Profiling {

class GpuThreadInfo final : public VKGpuThreadInfo {
public:
    int64_t getMarkerDuration(uint32_t event) const override { return VKGpuThreadInfo::getMarkerDuration(event); }
    int64_t getMarkerTime(uint32_t frame, uint32_t event) const override {
        return VKGpuThreadInfo::getMarkerTime(frame, event);
    }
    int64_t getFrameDuration(uint32_t frame) const override { return VKGpuThreadInfo::getFrameDuration(frame); }
    bool hasMarker(uint32_t frame) const override { return VKGpuThreadInfo::hasMarker(frame); }
};

} // namespace Kesto::Profiling
