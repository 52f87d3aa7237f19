#pragma once
// Root of the GPU side of the profiler: the event ring whose times the graphics backend measures.
// Without a backend the ring records the markers and measures nothing; a backend installs the
// factory of its own timeline (see Profiler::setGpuTimelineFactory).

#include "engine/core/profiler/ThreadInfoBase.h"

namespace Kesto {
class GraphicContext;
} // namespace Kesto

namespace Kesto::Profiling {

class GpuThreadInfoBase : public ThreadInfoBase {
public:
    GpuThreadInfoBase() { setName("GPU"); }

    virtual void init(uint32_t frameCount, uint32_t eventsPerFrame) { ThreadInfoBase::init(frameCount, eventsPerFrame); }
    virtual void release() {}
    virtual void beginFrame(uint32_t frameNumber) { ThreadInfoBase::beginFrame(frameNumber); }
    // The event slot, or kNoEvent (nothing recorded).
    virtual uint32_t beginMarker(const char* name, uint32_t hashedName, GraphicContext* frame) {
        (void)frame;
        return pushEvent(name, hashedName);
    }
    virtual uint32_t endMarker(const char* name, uint32_t hashedName, GraphicContext* frame) {
        (void)frame;
        return popEvent(name, hashedName);
    }
};

} // namespace Kesto::Profiling
