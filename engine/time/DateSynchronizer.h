#pragma once
// Fetches the server time for a time manager: clears its synchronised flag, and when the fetch
// ends stores the server time and sets the flag again.

namespace Kesto {

class TimeMgr;

class DateSynchronizer {
public:
    virtual ~DateSynchronizer() = default;
    virtual void synchronise() = 0;

    void setTimeMgr(TimeMgr* timeMgr) { m_timeMgr = timeMgr; }
    TimeMgr* getTimeMgr() const { return m_timeMgr; }

protected:
    TimeMgr* m_timeMgr = nullptr;
};

} // namespace Kesto
