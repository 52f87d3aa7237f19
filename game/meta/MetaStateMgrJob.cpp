/*
 * Runs one job's member function on the meta state, then sets its done flag, even without an
 * instance.
 */
#include "game/meta/MetaStateMgrJob.h"

#include "game/meta/MetaStateMgr.h"

int64_t MetaStateMgrJob::threadFunc(void* record) {
    MetaStateMgrJob* job = static_cast<MetaStateMgrJob*>(record);
    MetaStateMgr* meta = MetaStateMgr::getInstance();
    if (meta && job->function) (meta->*(job->function))();
    job->done.store(1, std::memory_order_release);
    return 0;
}
