/*
 * Counts values down and releases threads and callbacks when a target is reached. alloc takes a
 * Record from a fixed pool and returns a handle built from its generation and index; lockRecord
 * turns that handle back into a locked record, or null once the counter has finished. decrement
 * gathers the waiters and callbacks that are due under the record's spin lock, and wakes and calls
 * them after releasing it. The decrement that brings the value below 1 also returns the record to
 * the pool.
 */
#include "engine/core/threads/SyncCounter.h"

#include "engine/core/log/Log.h"
#include "engine/core/memory/Memory.h"
#include "engine/core/threads/Sync.h"

#include <algorithm>
#include <atomic>
#include <concurrentqueue/blockingconcurrentqueue.h>
#include <new>

namespace Kesto {

namespace {

// Lives on the stack of the thread inside Wait and is linked into the record's list; it is read
// and changed under the record's lock until decrement unlinks it.
struct WaitNode {
    Event* event;
    int32_t target;
    WaitNode* next;
};

struct alignas(64) Record {
    uint16_t state;      // 0 free, 1 in use, 2 finished
    uint16_t generation; // wraps
    int32_t value;       // -100 while free
    WaitNode* waiters;   // threads waiting, each with its target
    SpinLock lock;
    int32_t thresholds[SyncCounter::kMaxThresholds]; // highest first
    uint8_t thresholdCount;
    // Index of the first threshold that has not fired; the entries before it are done.
    uint8_t nextThreshold;
    // For each threshold, the index of its first callback slot; the slots are chained through
    // next, and 255 ends a chain.
    uint8_t listHead[SyncCounter::kMaxThresholds];
    uint8_t callbackCount;
    struct CallbackSlot {
        void* data;
        SyncCounter::Callback function;
        uint8_t next;
    } callbacks[SyncCounter::kMaxCallbacks];

    // Leaves generation alone, since it must carry over to the next use for old handles to be told
    // apart.
    void reset() {
        state = 0;
        value = -100;
        waiters = nullptr;
        thresholdCount = 0;
        nextThreshold = 0;
        callbackCount = 0;
    }
};

struct Pool {
    Record* records;
    moodycamel::BlockingConcurrentQueue<Record*> freeList;
    std::atomic<uint32_t> inUse{0};

    Pool() : freeList(SyncCounter::kPoolSize) {
        void* block = memAlignedAlloc(sizeof(Record) * SyncCounter::kPoolSize, 64, __FILE__, __LINE__);
        KESTO_ASSERT(block, "SyncCounter: the pool of %u counters could not be allocated", SyncCounter::kPoolSize);
        records = static_cast<Record*>(block);
        for (uint32_t i = 0; i < SyncCounter::kPoolSize; ++i) {
            Record* r = new (&records[i]) Record();
            r->generation = 0;
            r->reset();
            freeList.enqueue(r);
        }
    }
};

Pool& pool() {
    // Never destroyed: counters may still be decremented by threads that outlive static teardown.
    static Pool* instance = new Pool();
    return *instance;
}

// Builds the pool during static initialisation; a static initialiser that runs earlier gets it
// built on demand through pool().
struct PoolStaticInit {
    PoolStaticInit() { SyncCounter::initPool(); }
} s_poolStaticInit;

// The record of a handle with its lock held, or null (lock not held) for null/out-of-range/stale.
Record* lockRecord(SyncCounterId handle) {
    if (handle == kNullSyncCounter) return nullptr;
    const uint32_t index = handle & 0xFFFF;
    if (index >= SyncCounter::kPoolSize) return nullptr;
    Record* r = &pool().records[index];
    r->lock.lock();
    if (r->generation != static_cast<uint16_t>(handle >> 16) || r->state != 1) {
        r->lock.unlock();
        return nullptr;
    }
    return r;
}

} // namespace

void SyncCounter::initPool() { pool(); }

uint32_t SyncCounter::getInUseCount() { return pool().inUse.load(); }

// A value of 0 or less needs no record: the null handle behaves like a finished counter in the
// other calls. When no record is free, the call blocks until a decrement returns one.
SyncCounterId SyncCounter::alloc(int32_t value) {
    if (value <= 0) return kNullSyncCounter;
    Pool& p = pool();
    Record* r = nullptr;
    p.freeList.wait_dequeue(r);
    p.inUse.fetch_add(1);
    r->lock.lock();
    r->value = value;
    r->state = 1;
    // The generation fills the upper 16 bits and the index the lower 16: generation 3 at index 5
    // gives 0x00030005.
    const SyncCounterId handle = (static_cast<uint32_t>(r->generation) << 16) | static_cast<uint32_t>(r - p.records);
    r->lock.unlock();
    return handle;
}

int32_t SyncCounter::decrement(SyncCounterId handle, int32_t amount) {
    Record* r = lockRecord(handle);
    if (!r) return 0;
    const int32_t old = r->value;
    r->value -= amount;
    const int32_t now = r->value;
    const bool finished = now < 1;
    if (finished) {
        // From here the handle is stale: other calls treat the counter as finished, although the
        // record is not yet back in the pool.
        r->generation = static_cast<uint16_t>((handle >> 16) + 1);
        r->state = 2;
    }
    // Waiters whose target is reached (all of them once the counter finishes).
    WaitNode* wake = nullptr;
    // link points at the pointer that leads to the current node, so the head and later nodes are
    // unlinked the same way. If 5 drops to 2, a waiter with target 2 wakes and one with target 1
    // stays.
    WaitNode** link = &r->waiters;
    while (*link) {
        WaitNode* node = *link;
        if (finished || node->target >= now) {
            *link = node->next;
            node->next = wake;
            wake = node;
        } else {
            link = &node->next;
        }
    }
    // Thresholds reached, each firing once (all remaining ones when the counter finishes).
    struct Fired {
        Callback function;
        void* data;
    } fired[kMaxCallbacks];
    int32_t firedCount = 0;
    // Thresholds descend, so the first one not reached ends the loop. With 4, 2 and 0 and a value
    // falling from 5 to 2, the first two fire and nextThreshold becomes 2.
    while (r->nextThreshold < r->thresholdCount && (finished || r->thresholds[r->nextThreshold] >= now)) {
        for (uint8_t c = r->listHead[r->nextThreshold]; c != 255; c = r->callbacks[c].next)
            fired[firedCount++] = {r->callbacks[c].function, r->callbacks[c].data};
        ++r->nextThreshold;
    }
    r->lock.unlock();

    // Waiters are woken before the callbacks run, so a waiting thread may go on before they have
    // been called.
    while (wake) {
        WaitNode* next = wake->next; // the node lives on the waiter's stack until its event is set
        wake->event->set();
        wake = next;
    }
    if (firedCount) {
        // Sorting by function address brings equal functions together, so each is called once with
        // all its data pointers; the stable sort keeps their collected order.
        std::stable_sort(fired, fired + firedCount, [](const Fired& a, const Fired& b) {
            return reinterpret_cast<uintptr_t>(a.function) < reinterpret_cast<uintptr_t>(b.function);
        });
        void* batch[kMaxCallbacks];
        for (int32_t i = 0; i < firedCount;) {
            int32_t n = 0;
            const Callback fn = fired[i].function;
            while (i < firedCount && fired[i].function == fn) batch[n++] = fired[i++].data;
            fn(batch, n);
        }
    }
    if (finished) {
        Pool& p = pool();
        // The lock is needed because a stale handle can still make lockRecord look at this record.
        // Enqueueing comes last, so alloc cannot hand the record out before it is reset.
        r->lock.lock();
        r->reset();
        r->lock.unlock();
        p.inUse.fetch_sub(1);
        p.freeList.enqueue(r);
    }
    return old;
}

void SyncCounter::Wait(SyncCounterId handle, int32_t target) {
    Record* r = lockRecord(handle);
    if (!r) return;
    if (r->value <= target) { // already there: a later decrement might never come
        r->lock.unlock();
        return;
    }
    // The event and node stay valid because this function cannot return before decrement has
    // unlinked the node and set the event.
    Event event(true);
    WaitNode node{&event, target, r->waiters};
    r->waiters = &node;
    r->lock.unlock();
    event.wait();
}

int32_t SyncCounter::getValue(SyncCounterId handle) {
    Record* r = lockRecord(handle);
    if (!r) return 0;
    const int32_t value = r->value;
    r->lock.unlock();
    return value;
}

void SyncCounter::addCallback(SyncCounterId handle, int32_t threshold, void* userData, Callback function) {
    Record* r = lockRecord(handle);
    // A threshold the value has already reached, or a stale or null handle, skips registration and
    // runs the function at once on the calling thread.
    if (r && threshold < r->value) {
        KESTO_ASSERT(r->callbackCount < kMaxCallbacks, "SyncCounter: more than %u callbacks on one counter",
                     kMaxCallbacks);
        // Bisection in the descending list of thresholds.
        int32_t lo = 0;
        // Finds the first threshold not above the wanted one. For 4 in 8, 5, 2 the search ends at
        // index 2, and the 2 moves up to make room.
        int32_t hi = r->thresholdCount;
        while (lo < hi) {
            const int32_t mid = (lo + hi) / 2;
            if (r->thresholds[mid] > threshold) lo = mid + 1;
            else hi = mid;
        }
        if (lo >= r->thresholdCount || r->thresholds[lo] != threshold) {
            KESTO_ASSERT(r->thresholdCount < kMaxThresholds, "SyncCounter: more than %u thresholds on one counter",
                         kMaxThresholds);
            for (int32_t i = r->thresholdCount; i > lo; --i) {
                r->thresholds[i] = r->thresholds[i - 1];
                r->listHead[i] = r->listHead[i - 1];
            }
            r->thresholds[lo] = threshold;
            r->listHead[lo] = 255;
            ++r->thresholdCount;
            // Thresholds above the current value have fired already; a new one is below it.
            if (lo < r->nextThreshold) ++r->nextThreshold;
        }
        const uint8_t c = r->callbackCount++;
        // The new slot goes to the front of the chain, so callbacks on one threshold are collected
        // newest first.
        r->callbacks[c] = {userData, function, r->listHead[lo]};
        r->listHead[lo] = c;
        r->lock.unlock();
        return;
    }
    // Unlocked before the call, so the function may itself use this counter without spinning on a
    // lock its own thread holds.
    if (r) r->lock.unlock();
    void* data = userData;
    function(&data, 1);
}

} // namespace Kesto
