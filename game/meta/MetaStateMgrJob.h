#pragma once
// One loading job of the meta state: a member function run on the meta state from the job thread,
// and the flag that says it is done (0 running, 1 done; stored with release order after the work,
// so whatever the job built is visible to a thread that reads 1 with acquire order).

#include <atomic>
#include <cstdint>

class MetaStateMgr;

struct MetaStateMgrJob {
    using Function = void (MetaStateMgr::*)();

    // Runs the record's function on the meta state, then marks it done. Always 0.
    static int64_t threadFunc(void* record);

    Function function = nullptr;
    std::atomic<int32_t> done{0};
};
