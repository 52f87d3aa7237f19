#pragma once
// The loading thread: one background thread, fed by a lock-free queue, on which resource
// managers whose flags ask for it create and load their resources. The entry points that send
// work there (ResourceMgr::use / useAndLoad, Resource::requestLoad) wait for it: the effect is to
// run creation and loading on one fixed thread, not to return early. Requests for the same work
// share one ticket (a sync counter); a request made on the loading thread itself runs inline.

#include "engine/core/threads/Sync.h"
#include "engine/core/threads/SyncCounter.h"
#include "engine/core/threads/Thread.h"

#include <atomic>
#include <condition_variable>
#include <concurrentqueue/concurrentqueue.h>
#include <cstdint>
#include <mutex>

namespace Kesto {

class Resource;
class ThreadSafeResourceMgr;

class LoadingThread {
public:
    struct Task {
        SyncCounterId ticket = kNullSyncCounter;
        uint32_t kind = 0; // 1 use, 2 load, 3 both; 0 a function task
        Resource* resource = nullptr;
        const void* key = nullptr;
        ThreadSafeResourceMgr* manager = nullptr;
        void (*function)(const void* key) = nullptr;
    };

    // The game builds it with (-1, 0, 3, true): 64 KiB stack, priority level 3, started.
    LoadingThread(int32_t value = -1, int32_t stackSize = 0, int32_t level = 3, bool start = true);
    virtual ~LoadingThread();

    static LoadingThread* getInstance() { return s_instance.load(); } // process-wide by nature: the one loading thread
    // The loading thread's id (0 when it is not running).
    static uint32_t getThreadId() { return s_threadId.load(); }
    static bool isLoadingThread();

    bool start();
    void pushResourceTask(uint32_t kind, ThreadSafeResourceMgr* manager, SyncCounterId ticket, Resource* r,
                          const void* key);
    void pushFunction(void (*function)(const void*), const void* argument);
    virtual Task popTask();
    // Returns once every task queued before the call has run (the queue is then empty of them and
    // the thread waits for work or runs later tasks). Everything those tasks did happens before the
    // return: the caller may then read their results or destroy what they used.
    void waitUntilIdle();
    // Runs every queued task, then ends the thread.
    void stop();
    bool isRunning() const { return m_running.load(); }
    SyncCounterId getPauseCounter() const { return m_pauseCounter.load(); }
    void setPauseCounter(SyncCounterId counter) { m_pauseCounter.store(counter); }

private:
    static int64_t threadEntry(void* self);
    int64_t run();
    void runTask(const Task& task);
    void countQueued();
    void countDone();

    moodycamel::ConcurrentQueue<Task> m_queue{192};
    SpinSemaphore m_wake{0, 10000};
    Thread m_thread;
    int32_t m_value;
    int32_t m_stackSize;
    int32_t m_level;
    std::atomic<bool> m_running{false};
    // Tasks queued and tasks run (the stop task is not counted); m_done moves under m_idleMutex.
    std::atomic<uint64_t> m_queued{0};
    uint64_t m_done = 0;
    std::mutex m_idleMutex;
    std::condition_variable m_idle;
    std::atomic<SyncCounterId> m_pauseCounter{kNullSyncCounter};

    static inline std::atomic<LoadingThread*> s_instance{nullptr};
    static inline std::atomic<uint32_t> s_threadId{0};
};

} // namespace Kesto
