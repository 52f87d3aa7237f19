#include "platform/AppleTimeMgr.h"

namespace Kesto {

AppleTimeMgr::AppleTimeMgr() : m_start(std::chrono::steady_clock::now()) {}

AppleTimeMgr::AppleTimeMgr(DateSynchronizer* synchronizer, bool owns)
    : m_start(std::chrono::steady_clock::now()), m_synchronizer(synchronizer), m_ownsSynchronizer(owns) {}

AppleTimeMgr::~AppleTimeMgr() = default;

int64_t AppleTimeMgr::getTimeMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_start).count();
}

int64_t AppleTimeMgr::getSystemTimeUs() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

int64_t AppleTimeMgr::getUnixTime() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace Kesto
