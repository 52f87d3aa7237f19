#pragma once
// The platform time manager: a steady clock for frames and the wall clock for dates.

#include "engine/core/time/TimeMgr.h"

#include <chrono>

namespace Kesto {

class DateSynchronizer;

class AppleTimeMgr : public TimeMgr {
public:
    AppleTimeMgr();
    AppleTimeMgr(DateSynchronizer* synchronizer, bool owns);
    ~AppleTimeMgr() override;

    void init() override {}
    void close() override {}
    int64_t getTimeMs() override;
    int64_t getSystemTimeUs() override;
    int64_t getUnixTime() override;

private:
    std::chrono::steady_clock::time_point m_start;
    DateSynchronizer* m_synchronizer = nullptr;
    bool m_ownsSynchronizer = false;
};

} // namespace Kesto
