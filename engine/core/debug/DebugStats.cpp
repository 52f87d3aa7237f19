/*
 * Keeps named debug counters, a queue of file load timings and a filter for files worth stopping
 * at. Counters live in a list sorted by category and name hash behind a read-write lock; the lock
 * guards the list, while values and maxima are atomics changed outside it. File loads are recorded
 * only while a queue is installed and wait there until popped. The watch state has its own mutex
 * and fires once, after which a new filter must arm it again.
 */
#include "engine/core/debug/DebugStats.h"

#include "engine/core/hash/HashedName.h"
#include "engine/core/log/Log.h"
#include "engine/core/profiler/CpuThreadInfoBase.h"
#include "engine/core/threads/Sync.h"

#include <concurrentqueue/concurrentqueue.h>
#include <imgui.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

namespace Kesto {

namespace {

struct CounterEntry {
    uint32_t name;
    uint32_t category;
    DebugCounter* counter;
    // Category in the high half, so counters of one category lie side by side: category 2 and name
    // 5 give 0x0000000200000005.
    uint64_t key() const { return (uint64_t(category) << 32) | name; }
};

struct Registry {
    std::vector<CounterEntry> entries;
    ReadWriteLock lock;
};

Registry& registry() {
    // The registry is never destroyed either, so lookups still work in destructors that run at
    // exit.
    static Registry* r = new Registry(); // counters are never freed
    return *r;
}

struct StatsGlobals {
    // Taken when globals() is first called; start times of file loads count from here.
    uint64_t epoch = Profiling::timeMarkerNow();
    std::unique_ptr<moodycamel::ConcurrentQueue<QueuedStat>> queue;
    std::mutex watchMutex;
    std::string watchFilter;
    bool watching = true;
    std::string watchListPath;
};

StatsGlobals& globals() {
    static StatsGlobals g;
    return g;
}

CounterEntry* find(std::vector<CounterEntry>& entries, uint64_t key) {
    // Relies on the entries being sorted by key. The pointer returned goes into the vector, so it
    // holds only while the caller has the lock.
    auto it = std::lower_bound(entries.begin(), entries.end(), key,
                               [](const CounterEntry& e, uint64_t k) { return e.key() < k; });
    return it != entries.end() && it->key() == key ? &*it : nullptr;
}

void raiseMaximum(DebugCounter& counter, int32_t value) {
    int32_t stored = counter.maximum.load(std::memory_order_relaxed);
    // A failed exchange reloads stored. If the maximum is 10, this value 15 and another thread
    // stores 20 first, the loop sees 20 and ends without lowering it.
    while (stored < value && !counter.maximum.compare_exchange_weak(stored, value, std::memory_order_relaxed)) {
    }
}

} // namespace

DebugCounter* DebugStats::getCounter(const char* category, const char* name, int32_t initial) {
    const uint32_t categoryHash = djb2Hash(category);
    const uint32_t nameHash = djb2Hash(name);
    registerHashedName(categoryHash, category ? category : "");
    registerHashedName(nameHash, name ? name : "");
    const uint64_t key = (uint64_t(categoryHash) << 32) | nameHash;
    Registry& r = registry();
    r.lock.lockRead();
    CounterEntry* found = find(r.entries, key);
    // The counter's address is taken under the lock; it stays valid afterwards because inserting
    // moves entries, not counters.
    DebugCounter* counter = found ? found->counter : nullptr;
    r.lock.unlockRead();
    if (counter) return counter;
    r.lock.lockWrite();
    // Searched again, since another thread may have added the counter between the two locks.
    found = find(r.entries, key);
    if (found) {
        counter = found->counter;
    } else {
        counter = new DebugCounter();
        // The initial value matters only to the call that creates the counter.
        counter->value.store(initial);
        counter->maximum.store(initial);
        counter->category = category;
        counter->name = name;
        CounterEntry entry{nameHash, categoryHash, counter};
        auto at = std::lower_bound(r.entries.begin(), r.entries.end(), key,
                                   [](const CounterEntry& e, uint64_t k) { return e.key() < k; });
        r.entries.insert(at, entry);
    }
    r.lock.unlockWrite();
    return counter;
}

void DebugStats::setCounter(const char* category, const char* name, int32_t value) {
    // Passing the value as the initial one lets a new counter set to -5 start with maximum -5
    // instead of 0.
    DebugCounter* counter = getCounter(category, name, value);
    counter->value.store(value, std::memory_order_relaxed);
    raiseMaximum(*counter, value);
}

void DebugStats::addToCounter(const char* category, const char* name, int32_t amount) {
    DebugCounter* counter = getCounter(category, name, 0);
    // fetch_add returns the value before the addition, so the amount is added again to get this
    // call's own result. A new counter given -3 holds -3 and keeps maximum 0.
    const int32_t now = counter->value.fetch_add(amount, std::memory_order_relaxed) + amount;
    raiseMaximum(*counter, now);
}

void DebugStats::setCounterRange(const char* category, const char* name, int32_t first, int32_t second) {
    DebugCounter* counter = getCounter(category, name, 0);
    counter->rangeFirst = first;
    counter->rangeSecond = second;
}

size_t DebugStats::counterCount() {
    Registry& r = registry();
    r.lock.lockRead();
    const size_t n = r.entries.size();
    r.lock.unlockRead();
    return n;
}

DebugCounter* DebugStats::counterAt(size_t index) {
    Registry& r = registry();
    r.lock.lockRead();
    // Indexes follow key order and shift when a counter is inserted, so an index is no lasting
    // handle; one past the end gives null.
    DebugCounter* counter = index < r.entries.size() ? r.entries[index].counter : nullptr;
    r.lock.unlockRead();
    return counter;
}

void DebugStats::installStatsQueue(bool on) {
    // Switching on twice keeps the queue and its contents; switching off discards what was not
    // popped.
    if (on && !globals().queue) globals().queue = std::make_unique<moodycamel::ConcurrentQueue<QueuedStat>>();
    if (!on) globals().queue.reset();
}

bool DebugStats::hasStatsQueue() { return globals().queue != nullptr; }

void DebugStats::recordFileLoad(const char* path, uint64_t sizeBytes, int64_t startMarker, int64_t endMarker) {
    StatsGlobals& g = globals();
    if (!g.queue) return;
    QueuedStat stat;
    stat.path = path ? path : "";
    stat.sizeKiB = static_cast<float>(sizeBytes) / 1024.0f;
    // Markers count as microseconds and are subtracted as integers before the narrowing to float.
    // A load from 2500000 to 2512000 after the epoch gives 2.5 seconds and 12 ms.
    stat.startSeconds = static_cast<float>(static_cast<double>(startMarker - static_cast<int64_t>(g.epoch)) / 1e6);
    stat.durationMs = static_cast<float>(static_cast<double>(endMarker - startMarker) / 1000.0);
    g.queue->enqueue(std::move(stat));
}

bool DebugStats::popFileLoad(QueuedStat& out) {
    StatsGlobals& g = globals();
    // False means either no queue or nothing waiting.
    return g.queue && g.queue->try_dequeue(out);
}

void DebugStats::setWatchFilter(const char* filter) {
    std::lock_guard<std::mutex> lock(globals().watchMutex);
    globals().watchFilter = filter ? filter : "";
    // Arms the watch again after a hit has switched it off.
    globals().watching = true;
}

const char* DebugStats::getWatchFilter() { return globals().watchFilter.c_str(); }

void DebugStats::setWatchListPath(const char* path) {
    std::lock_guard<std::mutex> lock(globals().watchMutex);
    globals().watchListPath = path ? path : "";
}

bool DebugStats::isWatched(const char* path) {
    StatsGlobals& g = globals();
    std::lock_guard<std::mutex> lock(g.watchMutex);
    if (!g.watching || !path) return false;
    // Terms are separated by commas, a leading minus excludes, and the first matching term
    // decides: "-test,lua" rejects a/test.lua and accepts a/b.lua.
    ImGuiTextFilter filter(g.watchFilter.c_str());
    // At least one term that names files: a filter of blanks, commas or exclusions alone would
    // otherwise match every path.
    return filter.CountGrep > 0 && filter.PassFilter(path);
}

namespace {

// Whether a debugger traces this process: the trap signal would otherwise end it with a core dump.
bool debuggerAttached() {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return false;
    char line[256];
    long tracer = 0;
    while (std::fgets(line, sizeof line, status)) {
        // The kernel reports 0 here when no process is tracing this one.
        if (std::sscanf(line, "TracerPid: %ld", &tracer) == 1) break;
    }
    std::fclose(status);
    return tracer != 0;
}

} // namespace

void debugBreakOnWatchedFile(const char* path) {
    // isWatched takes and releases the watch mutex itself, so it has to run before the lock below;
    // the mutex is not recursive.
    if (!DebugStats::isWatched(path)) return;
    StatsGlobals& g = globals();
    if (debuggerAttached()) std::raise(SIGTRAP);
    else printText("Loading the watched file %s (no debugger attached: not stopping)\n", path);
    // Locked only after the trap, so a process halted in the debugger does not hold the mutex.
    std::lock_guard<std::mutex> lock(g.watchMutex);
    g.watching = false;
    if (!g.watchListPath.empty()) {
        // Opening for writing is enough to empty the list file.
        if (std::FILE* file = std::fopen(g.watchListPath.c_str(), "wb")) std::fclose(file);
    }
}

} // namespace Kesto
