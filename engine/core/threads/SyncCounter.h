#pragma once
// Sync counters: countdowns that threads wait on. Whoever starts n pieces of work allocates a
// counter of value n; each piece decrements it; waiters sleep until the value falls to their
// target. Counters come from a pool of 512 and are named by handles carrying a generation, so a
// handle of a finished (and possibly reused) counter reads as finished.

#include <cstdint>

namespace Kesto {

using SyncCounterId = uint32_t;
inline constexpr SyncCounterId kNullSyncCounter = 0xFFFFFFFFu;

class SyncCounter {
public:
    static constexpr uint32_t kPoolSize = 512;
    static constexpr uint32_t kMaxThresholds = 16;
    static constexpr uint32_t kMaxCallbacks = 64;
    using Callback = void (*)(void** userData, int32_t count);

    // Builds the pool (also done on first use).
    static void initPool();
    // A counter holding value; kNullSyncCounter when value <= 0. Blocks while all 512 are in use.
    static SyncCounterId alloc(int32_t value);
    // Returns the value before the decrement, 0 for the null or a stale handle. The decrement
    // that brings the value below 1 finishes the counter (its handle goes stale).
    static int32_t decrement(SyncCounterId handle, int32_t amount = 1);
    // Blocks until the value is at or below target; returns at once when it already is, and for
    // the null or a stale handle. Any number of threads may wait on one counter.
    static void Wait(SyncCounterId handle, int32_t target = 0);
    static int32_t getValue(SyncCounterId handle);
    // Calls function(&userData, 1) at once when the handle is stale/null or threshold is not
    // below the current value; otherwise when a decrement first brings the value to threshold
    // or below. Callbacks sharing a function on one decrement are called once, batched.
    static void addCallback(SyncCounterId handle, int32_t threshold, void* userData, Callback function);
    // Counters currently taken from the pool (for tests and statistics).
    static uint32_t getInUseCount();
};

} // namespace Kesto
