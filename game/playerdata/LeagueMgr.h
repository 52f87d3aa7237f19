#pragma once
// The leagues' storage as the save game drives it: the save slot whose files it uses, loading,
// resetting, merging the stored copies and saving, and how many months in a row before the current
// league have a league record. Until the league history and its files come, it keeps the slot and
// counts the calls; nothing is stored, and the month count stays 0 unless it is set.

#include <cstdint>

class LeagueMgr {
public:
    // What the save game asked of it.
    struct Calls {
        int32_t loads = 0;
        int32_t resets = 0;
        int32_t resetAndSaves = 0;
        int32_t savesMerged = 0;
        int32_t mergesOfStoredCopies = 0;
    };

    void setSaveSlot(int32_t slot) { m_saveSlot = slot; }
    int32_t getSaveSlot() const { return m_saveSlot; }
    void load() { ++m_calls.loads; }
    void reset() { ++m_calls.resets; }
    void resetAndSave() { ++m_calls.resetAndSaves; }
    void saveMerged() { ++m_calls.savesMerged; }
    void mergeStoredCopies() { ++m_calls.mergesOfStoredCopies; }
    const Calls& getCalls() const { return m_calls; }

    // The consecutive previous months, counted back from the current league, with a league record.
    int32_t countConsecutivePastLeagues() const { return m_consecutivePastLeagues; }
    void setConsecutivePastLeagues(int32_t months) { m_consecutivePastLeagues = months < 0 ? 0 : months; }

private:
    int32_t m_saveSlot = 1;
    Calls m_calls;
    int32_t m_consecutivePastLeagues = 0;
};
