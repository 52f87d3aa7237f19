#pragma once
// Debugging aids of the runtime: named counters grouped by category, a recorder of per-file load
// statistics (active only when a queue is installed) and a break on loading a watched file.

#include <atomic>
#include <cstdint>
#include <string>

namespace Kesto {

struct DebugCounter {
    std::atomic<int32_t> value{0};
    std::atomic<int32_t> maximum{0};
    int32_t rangeFirst = 3;
    int32_t rangeSecond = 0;
    const char* category = nullptr;
    const char* name = nullptr;
    uint32_t reserved = 0;
};

// One file load: path, size in KiB, start in seconds since the statistics epoch, duration in ms.
struct QueuedStat {
    std::string path;
    float sizeKiB = 0.0f;
    float startSeconds = 0.0f;
    float durationMs = 0.0f;
};

class DebugStats {
public:
    // The counter of the (category, name) pair, created with value and maximum = initial.
    static DebugCounter* getCounter(const char* category, const char* name, int32_t initial = 0);
    static void setCounter(const char* category, const char* name, int32_t value);
    static void addToCounter(const char* category, const char* name, int32_t amount);
    static void setCounterRange(const char* category, const char* name, int32_t first, int32_t second);
    // Visits every counter in (category, name) order.
    template <typename F>
    static void forEachCounter(F visit) {
        const size_t n = counterCount();
        for (size_t i = 0; i < n; ++i) visit(*counterAt(i));
    }
    static size_t counterCount();
    static DebugCounter* counterAt(size_t index);

    // Load statistics: recorded only while a queue is installed.
    static void installStatsQueue(bool on);
    static bool hasStatsQueue();
    static void recordFileLoad(const char* path, uint64_t sizeBytes, int64_t startMarker, int64_t endMarker);
    static bool popFileLoad(QueuedStat& out);

    // The watch filter (the debug UI's text-filter syntax); empty by default.
    static void setWatchFilter(const char* filter);
    static const char* getWatchFilter();
    static void setWatchListPath(const char* path);
    // Whether loading this path stops in the debugger (the filter has a term and the path passes).
    static bool isWatched(const char* path);
};

// Stops in the debugger when a watched file is loaded, then stops watching and saves the filter.
// Without a debugger attached it prints a line instead of ending the program.
void debugBreakOnWatchedFile(const char* path);

} // namespace Kesto
