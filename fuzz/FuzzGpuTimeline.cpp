// The fuzz targets run without a graphics device: the profiler's GPU timeline keeps its ring and
// records nothing.
#include "engine/vulkan/VKGpuThreadInfo.h"

namespace Kesto {

VKGpuThreadInfo::VKGpuThreadInfo() {}
VKGpuThreadInfo::~VKGpuThreadInfo() {}
int64_t VKGpuThreadInfo::getMarkerDuration(uint32_t) const { return 0; }
int64_t VKGpuThreadInfo::getMarkerTime(uint32_t, uint32_t) const { return 0; }
int64_t VKGpuThreadInfo::getFrameDuration(uint32_t) const { return 0; }
void VKGpuThreadInfo::init(uint32_t frameCount, uint32_t eventsPerFrame) { ThreadInfoBase::init(frameCount, eventsPerFrame); }
void VKGpuThreadInfo::release() {}
void VKGpuThreadInfo::beginFrame(uint32_t) {}
uint32_t VKGpuThreadInfo::beginMarker(const char*, uint32_t, GraphicContext*) { return Profiling::kNoEvent; }
uint32_t VKGpuThreadInfo::endMarker(const char*, uint32_t, GraphicContext*) { return Profiling::kNoEvent; }

} // namespace Kesto
