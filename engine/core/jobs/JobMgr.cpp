/*
 * Runs a job with its completion count, and sends counter waits to the job manager or to
 * SyncCounter.
 */
#include "engine/core/jobs/JobMgr.h"

namespace Kesto {

void JobDecl::run() {
    if (entry) entry(data);
    // Comes after the entry, so whoever waits on the count finds the work finished.
    if (counter != -1) SyncCounter::decrement(static_cast<SyncCounterId>(counter), 1);
}

void* JobMgr::getCurrentJobData(void* fallback) { return fallback; }

void waitForCounter(SyncCounterId counter, int32_t target) {
    if (JobMgr* jobs = JobMgr::getInstance()) jobs->waitForCounter(counter, target);
    else SyncCounter::Wait(counter, target);
}

} // namespace Kesto
