#pragma once
// The job system's entry points. The engine installs no job manager: every entry point tests
// for one and takes its fallback (waits go straight to the sync counter, work runs inline).

#include "engine/core/threads/SyncCounter.h"

#include <cstdint>

namespace Kesto {

struct JobDecl {
    void (*entry)(void* data) = nullptr;
    void* data = nullptr;
    int32_t counter = -1; // decremented by 1 when the job has run
    int32_t tag = 0;

    // Runs the entry, then decrements its counter.
    void run();
};

class JobMgr {
public:
    virtual ~JobMgr() = default;
    // The installed job manager; null in this engine.
    static JobMgr* getInstance() { return s_instance; } // process-wide by nature: the program's worker threads

    virtual SyncCounterId submit(JobDecl* jobs, uint32_t n, int32_t priority) = 0;
    virtual void submitWithCounter(JobDecl* jobs, uint32_t n, SyncCounterId counter, int32_t priority) = 0;
    virtual void waitForCounter(SyncCounterId counter, int32_t target) = 0;
    virtual void waitIdle() = 0;

    // With a job manager, the calling worker's context; without one, the argument itself.
    static void* getCurrentJobData(void* fallback);

protected:
    static inline JobMgr* s_instance = nullptr;
};

// Without a job manager: SyncCounter::Wait; with one, its wait (which may park a fiber).
void waitForCounter(SyncCounterId counter, int32_t target);

} // namespace Kesto
