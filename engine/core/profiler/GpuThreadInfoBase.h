#pragma once
// Root of the GPU side of the profiler: the event ring whose times the graphics backend measures.

#include "engine/core/profiler/ThreadInfoBase.h"

namespace Kesto::Profiling {

class GpuThreadInfoBase : public ThreadInfoBase {
public:
    GpuThreadInfoBase() { setName("GPU"); }
};

} // namespace Kesto::Profiling
