#pragma once
// One monthly league season of the local player: its dates, the ranking reached, the victories,
// the promotion flag and the daily bonus. Won league games count as victories and enough victories
// within a ranking promote the player to the next one; three league games on one day earn one more
// victory; a season that directly follows another starts with victories earned by the ranking that
// season reached. Two copies of one season (the local file and the cloud copy) merge into one.

#include "game/playerdata/LeagueRanking.h"

#include "engine/reflection/Reflective.h"
#include "engine/time/Date.h"

#include <cstddef>
#include <cstdint>

// What the leagues ask of the rest of the game: the network date, the network clock's countdown to
// the running league's end and the achievements' reports of the league rankings reached and of the
// league loyalty. The online layer installs the real ones; without them the date is unknown, the
// countdown -1 and nothing is reported.
class LeagueServices {
public:
    virtual ~LeagueServices() = default;

    // The installed services (the defaults when none is installed).
    static LeagueServices& get();
    // Installs services (not owned); null restores the defaults.
    static void install(LeagueServices* services);

    // The network date and time; the unset date while it is not known.
    virtual Kesto::Date getNetworkDate() { return Kesto::Date(); }
    // A promotion reached the ranking: the league-ranking achievements up to it.
    virtual void reportLeagueRankings(const LeagueRanking& ranking) { (void)ranking; }
    // Seconds from the network clock's time to the running league's end; -1 while unknown.
    virtual int64_t getSecondsUntilLeagueEnd() { return -1; }
    // A new monthly league started: the achievements of the months played in a row.
    virtual void reportLeagueLoyalty() {}
};

class League : public Kesto::Reflective {
    KESTO_REFLECTIVE_CLASS();

public:
    static constexpr uint32_t kDailyBonusGamesTarget = 3;
    static constexpr size_t kPromotionBaseCount = 7;
    static constexpr size_t kStartingVictoriesCount = 17;

    League() = default;

    // One victory: at most one promotion, which is reported to the achievements.
    void addVictory();
    // n victories at once, with as many promotions as they make; nothing is reported.
    void addVictories(uint32_t n);
    // One league game for the daily bonus of the day of the network date.
    void countDailyBonusGame();
    // On a freshly reset league whose dates are set: BRONZE 1, and when this season starts where
    // the previous one ended, the previous season's ranking reward as victories.
    void startFromPrevious(const League& previous);
    // The victories that this league's ranking brings to the season that follows it.
    uint32_t getRankingReward() const;
    // Merges another copy of this season into this one.
    void mergeWith(const League& other);

    // The saved fields, in the order of the file; dates read out of range are taken as unset and a
    // ranking read is checked (both logged).
    void reflect(Kesto::ReflectiveFunctor& f);

    // The promotion base of a material (0 for a material outside the table).
    static uint32_t getPromotionBase(int32_t material);
    // The victories in a ranking that leave it: base + material x (rank - 1).
    static uint64_t getThreshold(const LeagueRanking& ranking);
    // The starting victories of a final ranking: a material above LEGENDARY and any LEGENDARY rank
    // from 1 count as LEGENDARY 1; 0 for a ranking outside the table.
    static uint32_t getStartingVictories(const LeagueRanking& ranking);
    // Whether a date read from a file is a date: month 1 to 12, day 1 to 31, hour 0 to 23, minutes
    // and seconds 0 to 59 and a year from 1. The unset date is not.
    static bool isDate(const Kesto::Date& date);
    static bool isUnset(const Kesto::Date& date) { return date == Kesto::Date(); }

    bool operator==(const League& o) const;

    Kesto::Date m_startDate;
    Kesto::Date m_endDate;
    LeagueRanking m_ranking{LeagueRanking::BRONZE, 1};
    uint32_t m_totalVictories = 0;
    uint32_t m_victoriesForThisRanking = 0;
    bool m_wasJustPromoted = false;
    Kesto::Date m_lastCompletedDailyBonus;
    Kesto::Date m_currentDailyBonusGamesDate;
    uint32_t m_currentDailyBonusGamesNumber = 0;
    // Never saved.
    uint32_t m_dailyBonusGamesTarget = kDailyBonusGamesTarget;

private:
    // The ranking brought into the badges before victories are counted in it.
    void checkRanking();
};
