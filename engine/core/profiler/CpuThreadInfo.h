/*
 * Closes the class hierarchy for CPU threads without adding state: the timing queries forward to
 * the implementations in CpuThreadInfoBase, which reads them from its marker and frame arrays.
 */
#pragma once
// The buffer of one registered CPU thread.

#include "engine/core/profiler/CpuThreadInfoBase.h"

namespace Kesto::Profiling {

class CpuThreadInfo final : public CpuThreadInfoBase {
public:
    int64_t getMarkerDuration(uint32_t event) const override { return CpuThreadInfoBase::getMarkerDuration(event); }
    int64_t getMarkerTime(uint32_t frame, uint32_t event) const override {
        return CpuThreadInfoBase::getMarkerTime(frame, event);
    }
    int64_t getFrameDuration(uint32_t frame) const override { return CpuThreadInfoBase::getFrameDuration(frame); }
};

} // namespace Kesto::Profiling
