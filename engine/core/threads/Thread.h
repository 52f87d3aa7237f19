#pragma once
// Threads started from a description, thread ids, thread-local keys and the per-thread seed.

#include <cstdint>
#include <pthread.h>
#include <sched.h>

namespace Kesto {

struct ThreadDesc {
    uint32_t stackSize = 65536;
    const char* name = "";
    int32_t priority = 3;  // level 0 (lowest) to 6 (highest); 3 is the middle
    int32_t affinity = -1; // carried, not read
    uint8_t flag = 0;      // stored in the thread object
    // SCHED_FIFO asks for the real-time policy at the level's place in its range; where the
    // system refuses it (no privilege), the thread runs under the normal policy instead.
    int32_t policy = SCHED_OTHER;
};

class Thread {
public:
    using Entry = int64_t (*)(void* data);

    Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Creates the platform thread running entry(data). Returns false (and prints why) when the
    // system refuses to create it. Under the normal scheduling policy the level of the
    // description becomes a relative priority (a nice value around the process's own), applied
    // only where the system allows it. A real-time request that is refused falls back to the
    // normal policy, with one line saying so.
    bool start(Entry entry, void* data, const ThreadDesc& desc);
    // Waits for the thread to end; nothing when it was never started.
    void join();
    bool isStarted() const { return m_started; }
    uint8_t getFlag() const { return m_flag; }

    static void sleepMs(uint32_t ms);
    // Nice value that a priority level asks for (level 3 = 0; higher levels are lower values).
    static int32_t niceForLevel(int32_t level);
    // Real-time priority of a level in [minimum, maximum] of the FIFO range (level 3 is the middle).
    static int32_t fifoPriorityForLevel(int32_t level, int32_t minimum, int32_t maximum);
    // The policy the thread runs under (SCHED_OTHER until started).
    int32_t getPolicy() const { return m_policy; }

private:
    static void* threadMain(void* self);

    pthread_t m_handle{};
    Entry m_entry = nullptr;
    void* m_data = nullptr;
    uint8_t m_flag = 0;
    int32_t m_level = 3;
    int32_t m_policy = SCHED_OTHER;
    bool m_started = false;
    char m_name[16] = {};
};

// 32-bit FNV-1a over the 8 bytes of the calling thread's handle, lowest byte first.
uint32_t getCurrentThreadId();
uint32_t getMainThreadId();

using ThreadLocalKey = pthread_key_t;
void createThreadLocalKey(ThreadLocalKey* key, void* initial);
void setThreadLocal(ThreadLocalKey key, void* value);
void* getThreadLocal(ThreadLocalKey key);

// The calling thread's random seed (0 on a new thread); callers seed and advance it.
uint32_t* getRandomSeed();

} // namespace Kesto
