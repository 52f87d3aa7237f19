#pragma once
// The monthly leagues as the achievements see them until the league records are kept: how many
// months in a row before the current league have a league record. Nothing is recorded yet, so
// the count stays 0 unless it is set.

#include <cstdint>

class LeagueMgr {
public:
    static LeagueMgr& get(); // process-wide by nature: the leagues of the device's player

    // The consecutive previous months, counted back from the current league, with a league record.
    int32_t countConsecutivePastLeagues() const { return m_consecutivePastLeagues; }
    void setConsecutivePastLeagues(int32_t months) { m_consecutivePastLeagues = months < 0 ? 0 : months; }

private:
    int32_t m_consecutivePastLeagues = 0;
};
