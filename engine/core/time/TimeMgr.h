#pragma once
// The engine's single clock: milliseconds since start for the frame loop, a microsecond marker
// for the profiler and the log, the system time for seeding, and the server time.

#include <atomic>
#include <cstdint>

namespace Kesto {

class TimeMgr {
public:
    TimeMgr();
    virtual ~TimeMgr();

    static TimeMgr* getSingleton() { return s_singleton; }

    virtual void init() = 0;
    virtual void close() = 0;
    virtual int64_t getTimeMs() = 0;
    virtual int64_t getTimeMarker() { return getTimeMs() * 1000; }
    virtual int64_t getSystemTimeUs() = 0;
    virtual int64_t getUnixTime() { return -1; }
    virtual void synchronise() {}

    bool isSynchronised() const { return m_synchronised.load(); }
    void setSynchronised(bool value) { m_synchronised.store(value); }
    uint32_t getServerTime() const { return m_serverTime.load(); }
    void setServerTime(uint32_t seconds) { m_serverTime.store(seconds); }

private:
    static TimeMgr* s_singleton;
    std::atomic<bool> m_synchronised{true};
    std::atomic<uint32_t> m_serverTime{0};
};

} // namespace Kesto
