#pragma once
// The monthly leagues of the device's player: the running league, the league as the league menus
// last showed it, and the past leagues, oldest first. A new league starts when the month has turned
// (by the network date: while it is unknown no league starts or ends); games and victories of the
// battle arena count into the running league; the league menus and the notification rules read it.
//
// It is stored as its own file next to the save game ("LeagueMgr.xml", "LeagueMgr2.xml" or
// "LeagueMgr3.xml" by save slot), as a local file and as the players-data (cloud) copy under the
// same name. Every save first merges what both copies hold, so a device never writes over the
// progress another one stored.
//
// Main thread only.

#include "game/playerdata/League.h"

#include "engine/reflection/Reflective.h"
#include "engine/time/Date.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class LeagueMgr : public Kesto::Reflective {
    KESTO_REFLECTIVE_CLASS();

public:
    // The past leagues a file keeps: the newest ones.
    static constexpr size_t kMaxStoredHistory = 120;
    static constexpr int64_t kOneDay = 86400;
    static constexpr int64_t kTwoDays = 172800;
    static constexpr int64_t kSevenDays = 604800;
    // The daily bonus reminder: before 11:00 it waits until noon, later an hour.
    static constexpr int32_t kReminderHour = 12;
    static constexpr int64_t kLateReminderDelay = 3600;

    LeagueMgr() = default;

    // --- Season and counting ---
    // One victory in the running league (promotions are reported to the achievements).
    void addVictory() { m_currentLeague.addVictory(); }
    // One battle-arena game for the running league's daily bonus.
    void countDailyBonusGame() { m_currentLeague.countDailyBonusGame(); }
    // The network date is known and the running league is over (hasCurrentLeagueEnded).
    bool isNewLeagueDue() const;
    // The date is set and the running league is over at it: the date lies at or after the league's
    // end, or no league ever started. A date before the running league's start is a clock that
    // went back: the league goes on.
    bool hasCurrentLeagueEnded(const Kesto::Date& date) const;
    // When a new league is due: the running league goes to the history and the league of the
    // network date's month starts (with the starting victories of the previous one when it
    // directly follows it), shown as it is; both copies are saved and the league loyalty reported.
    void startNewLeagueIfEnded();
    // The league menus showed the running league: it becomes the displayed state, unpromoted.
    void snapshotDisplayedState();

    // --- Getters ---
    LeagueRanking getCurrentRanking() const { return m_currentLeague.m_ranking; }
    LeagueRanking getLastDisplayedRanking() const { return m_lastDisplayedLeagueState.m_ranking; }
    uint32_t getCurrentVictoriesForRanking() const { return m_currentLeague.m_victoriesForThisRanking; }
    uint32_t getLastDisplayedVictoriesForRanking() const { return m_lastDisplayedLeagueState.m_victoriesForThisRanking; }
    uint64_t getVictoriesNeededForCurrentRanking() const { return League::getThreshold(m_currentLeague.m_ranking); }
    uint64_t getVictoriesNeededForLastDisplayedRanking() const {
        return League::getThreshold(m_lastDisplayedLeagueState.m_ranking);
    }
    Kesto::Date getCurrentLeagueStartDate() const { return m_currentLeague.m_startDate; }
    Kesto::Date getCurrentLeagueEndDate() const { return m_currentLeague.m_endDate; }
    bool wasJustPromoted() const { return m_currentLeague.m_wasJustPromoted; }
    // Today's games of the daily bonus (the count moves to today first).
    uint32_t getDailyBonusGamesNumber();
    // The count moves to today, then: the games number or date differ from the displayed state's.
    bool hasDailyBonusChangedSinceDisplay();
    size_t getHistoryCount() const { return m_history.size(); }
    // A copy of the past league at index (oldest first); a default league out of range.
    League getHistoryEntry(size_t index) const;
    // The league that holds the date: the running league from its start to its end (included), or
    // a past one; a default league when none does.
    League findLeagueForDate(const Kesto::Date& date) const;
    // The league of the date one month earlier (January goes to December of the year before).
    League findLeagueOfPreviousMonth(const Kesto::Date& date) const;
    // The months in a row before the league, counted back to the first month without a league.
    int32_t countConsecutivePastLeagues(const League& league) const;

    const League& getCurrentLeague() const { return m_currentLeague; }
    const League& getLastDisplayedLeagueState() const { return m_lastDisplayedLeagueState; }
    const std::vector<League>& getHistory() const { return m_history; }
    void setCurrentLeague(const League& league) { m_currentLeague = league; }
    void setLastDisplayedLeagueState(const League& league) { m_lastDisplayedLeagueState = league; }

    // --- Notification queries (seconds; -1 for none) ---
    // False while the network date is unknown or outside the running league; else true when the
    // games of today's daily bonus began (at least one) and it is 22:59:59 or earlier.
    bool isDailyBonusInProgress() const;
    // While the daily bonus is in progress: until noon before 11:00, else an hour.
    int64_t getDailyBonusReminderDelay() const;
    // While the network date is known and inside the running league: more than one, two or seven
    // days left until its end; the delays are the seconds until that many days are left.
    bool isMoreThanOneDayLeft() const { return isMoreThanLeft(kOneDay); }
    bool isMoreThanTwoDaysLeft() const { return isMoreThanLeft(kTwoDays); }
    bool isMoreThanSevenDaysLeft() const { return isMoreThanLeft(kSevenDays); }
    int64_t getSecondsUntilOneDayLeft() const { return getSecondsUntilLeft(kOneDay); }
    int64_t getSecondsUntilTwoDaysLeft() const { return getSecondsUntilLeft(kTwoDays); }
    int64_t getSecondsUntilSevenDaysLeft() const { return getSecondsUntilLeft(kSevenDays); }
    // The network clock's seconds until the running league's end (-1 without a clock time).
    int64_t getSecondsUntilLeagueEnd() const;

    // --- Storage, driven by the save game ---
    // "LeagueMgr.xml" for slot 1, "LeagueMgr2.xml" and "LeagueMgr3.xml" for 2 and 3; empty otherwise.
    static std::string fileNameOfSlot(int32_t slot);
    // Slots 1 to 3 choose the file; another slot leaves it.
    void setSaveSlot(int32_t slot);
    const std::string& getFileName() const { return m_fileName; }
    // Reads the local file, then merges the cloud copy into it; true when either was read.
    bool load();
    // Merges both stored copies into this one; true when either was read.
    bool mergeStoredCopies();
    // Merges both stored copies in, then writes both; true when every copy there is was written.
    bool saveMerged();
    // Empty history and two default leagues; nothing is written.
    void reset();
    // Reset, then both copies written; true when every copy there is was written.
    bool resetAndSave();

    // One copy, read into this manager / written from it. Damaged copies follow the save files'
    // rules: logged and set aside before any write can replace them.
    bool readLocal(const char* name);
    bool readFromPlayersData(const char* name);
    bool writeLocal(const char* name);
    bool writeToPlayersData(const char* name);

    // Merges another copy into this one: the histories month by month, the running league of the
    // later month (or both merged when they are of one month), the displayed state that goes with it.
    void mergeWith(const LeagueMgr& other);
    // Appends a finished league to the history: a league without a start is ignored; one that
    // overlaps the newest entry is merged into it when they start together, else dropped.
    void archiveLeague(const League& league);

    // "m_currentLeague", "m_lastDisplayedLeagueState", then "leagueHistory" (the newest 120 are
    // written; at most 120 are read, each archived in turn, so a stored history is cleaned).
    void reflect(Kesto::ReflectiveFunctor& f);

private:
    // When the network date is known and the running league's games day is not today, it becomes
    // today with no game (or the whole bonus when it was completed today).
    void refreshDailyCount();
    // The network date is known and lies in the running league.
    bool isNowInCurrentLeague(const Kesto::Date& now) const;
    bool isMoreThanLeft(int64_t span) const;
    int64_t getSecondsUntilLeft(int64_t span) const;
    // The manager to the cloud copy, then the local file, under the current name.
    bool writeBothCopies();

    std::vector<League> m_history;
    League m_currentLeague;
    League m_lastDisplayedLeagueState;
    std::string m_fileName = "LeagueMgr.xml";
};
