#pragma once
// A background task as the profiler logs it, and what a job carries of its submitter's markers.

#include "engine/core/profiler/ThreadInfoBase.h"
#include "engine/core/strings/ShortString.h"

#include <cstdint>

namespace Kesto::Profiling {

struct TaskRecord {
    uint64_t start = 0;             // microseconds
    uint64_t end = 0;               // microseconds
    const char* category = nullptr; // static text; null while no task is open
    ShortStringN<256> detail;

    TaskRecord() = default;
    TaskRecord(const TaskRecord& other) { *this = other; }
    TaskRecord& operator=(const TaskRecord& other) {
        if (this == &other) return *this;
        start = other.start;
        end = other.end;
        category = other.category;
        if (other.detail.c_str()) detail.assign(other.detail.c_str());
        else detail.clear();
        return *this;
    }
};

struct MarkerContext {
    uint32_t sourceThread = 0;
    uint32_t rootMarker = kNoEvent;
    uint32_t count = 0;
    const char* names[kMaxDepth] = {};
    const char* taskCategory = nullptr;
    ShortStringN<256> taskDetail;
};

} // namespace Kesto::Profiling
