/*
 * Counts a player's victories over a league season: reaching the current ranking's threshold
 * promotes the ranking and spends the victories. Daily bonus games feed addVictory(), and a new
 * season may turn the previous ranking into a head start through addVictories(). mergeWith() joins
 * two copies of a league, and reflect() stores one, replacing malformed dates on reading. The
 * current date and the report of a promotion go through the installed LeagueServices.
 */
#include "game/playerdata/League.h"

#include "engine/core/log/Log.h"

#include <algorithm>
#include <array>
#include <limits>
#include <tuple>
#include <utility>

using Kesto::Date;
using Kesto::reflectField;

KESTO_DEFINE_CLASS_DESC(League, "League", nullptr)

namespace {

using R = LeagueRanking;

// Both tables are constant and sorted by key: a look-up bisects them and never changes them, so
// screens built on the loading job read them as freely as the main thread.
constexpr std::array<std::pair<int32_t, uint32_t>, League::kPromotionBaseCount> kPromotionBase{{
    {R::NONE, 0},
    {R::BRONZE, 3},
    {R::SILVER, 7},
    {R::GOLD, 14},
    {R::CRYSTAL, 24},
    {R::DIAMOND, 37},
    {R::LEGENDARY, 53},
}};

// The victories a new season starts with, by the material and rank reached in the previous one:
// GOLD 2 gives 9. LEGENDARY has a single row, which getStartingVictories() uses for its higher
// ranks too.
struct StartingVictories {
    int32_t material;
    uint32_t rank;
    uint32_t victories;
};

constexpr std::array<StartingVictories, League::kStartingVictoriesCount> kStartingVictories{{
    {R::NONE, 0, 0},
    {R::BRONZE, 1, 0},
    {R::BRONZE, 2, 1},
    {R::BRONZE, 3, 2},
    {R::SILVER, 1, 3},
    {R::SILVER, 2, 4},
    {R::SILVER, 3, 5},
    {R::GOLD, 1, 7},
    {R::GOLD, 2, 9},
    {R::GOLD, 3, 11},
    {R::CRYSTAL, 1, 14},
    {R::CRYSTAL, 2, 17},
    {R::CRYSTAL, 3, 20},
    {R::DIAMOND, 1, 24},
    {R::DIAMOND, 2, 28},
    {R::DIAMOND, 3, 33},
    {R::LEGENDARY, 1, 39},
}};

LeagueServices g_defaultServices;
LeagueServices* g_services = nullptr; // process-wide by nature: the device player's league

// Adds in 64 bits and stops at the largest 32-bit value, so a full counter stays full instead of
// wrapping to a small number.
uint32_t addSaturated(uint32_t a, uint64_t b) {
    const uint64_t sum = uint64_t(a) + b;
    return sum > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max() : static_cast<uint32_t>(sum);
}

// Compares the calendar day only: 23:59 and 00:01 two minutes later are different days.
bool isSameDay(const Date& a, const Date& b) { return a.year == b.year && a.month == b.month && a.day == b.day; }

// A date read from a file that is no date is taken as unset, so that nothing waits for it.
void checkDate(Date& date, const char* key) {
    // An unset date is a legal value and passes without a log line.
    if (League::isUnset(date) || League::isDate(date)) return;
    Kesto::printText("[league] %s: %d-%d-%d %d:%d:%d is not a date; it is taken as unset\n", key, date.year, date.month,
                     date.day, date.hour, date.minutes, date.seconds);
    date = Date();
}

} // namespace

LeagueServices& LeagueServices::get() { return g_services ? *g_services : g_defaultServices; }

// Keeps only the pointer, so the services must live as long as they are installed. After null,
// get() answers with the defaults.
void LeagueServices::install(LeagueServices* services) { g_services = services; }

uint32_t League::getPromotionBase(int32_t material) {
    const auto at = std::lower_bound(kPromotionBase.begin(), kPromotionBase.end(), material,
                                     [](const std::pair<int32_t, uint32_t>& entry, int32_t m) { return entry.first < m; });
    // The bisection stops at the first key not below the material, so the key must be compared
    // again; a material without an entry gives 0.
    return at != kPromotionBase.end() && at->first == material ? at->second : 0;
}

// The base holds for rank 1, and each further rank adds the material's numeric value: BRONZE 1
// needs 3 victories and GOLD 1 needs 14. Signed 64-bit arithmetic lets rank 0 give a negative
// step, which is cut off at 0 instead of wrapping.
uint64_t League::getThreshold(const LeagueRanking& ranking) {
    const int64_t steps = int64_t(ranking.m_material) * (int64_t(ranking.m_rank) - 1);
    const int64_t threshold = int64_t(getPromotionBase(ranking.m_material)) + steps;
    return threshold > 0 ? static_cast<uint64_t>(threshold) : 0;
}

uint32_t League::getStartingVictories(const LeagueRanking& ranking) {
    StartingVictories key{ranking.m_material, ranking.m_rank, 0};
    // Every LEGENDARY rank but 0, and any material above it, is looked up as LEGENDARY 1:
    // LEGENDARY 5 gives 39.
    if (key.material > R::LEGENDARY || (key.material == R::LEGENDARY && key.rank != 0)) key = {R::LEGENDARY, 1, 0};
    const auto less = [](const StartingVictories& a, const StartingVictories& b) {
        return std::tie(a.material, a.rank) < std::tie(b.material, b.rank);
    };
    const auto at = std::lower_bound(kStartingVictories.begin(), kStartingVictories.end(), key, less);
    // The found row counts only when it equals the key. BRONZE 4 lands on the row of SILVER 1 and
    // gives 0.
    return at != kStartingVictories.end() && !less(key, *at) ? at->victories : 0;
}

// Checks the fields one by one, without regard to the length of the month.
bool League::isDate(const Date& d) {
    return d.year >= 1 && d.month >= 1 && d.month <= 12 && d.day >= 1 && d.day <= 31 && d.hour >= 0 && d.hour <= 23 &&
           d.minutes >= 0 && d.minutes <= 59 && d.seconds >= 0 && d.seconds <= 59;
}

// Runs before victories are counted, because the threshold is computed from the ranking; a valid
// ranking is left alone.
void League::checkRanking() {
    if (!m_ranking.isValid()) m_ranking = LeagueRanking::checked(m_ranking.m_material, m_ranking.m_rank, "the league's ranking");
}

void League::addVictory() {
    checkRanking();
    m_totalVictories = addSaturated(m_totalVictories, 1);
    m_victoriesForThisRanking = addSaturated(m_victoriesForThisRanking, 1);
    // Reaching the threshold is enough: at BRONZE 1 the third victory promotes, and the count
    // starts again at 0.
    if (m_victoriesForThisRanking < getThreshold(m_ranking)) return;
    m_ranking = m_ranking.next();
    m_wasJustPromoted = true;
    m_victoriesForThisRanking = 0;
    // Sent after the ranking has changed, so the report carries the new one. addVictories() makes
    // no such report.
    LeagueServices::get().reportLeagueRankings(m_ranking);
}

void League::addVictories(uint32_t n) {
    checkRanking();
    m_totalVictories = addSaturated(m_totalVictories, n);
    // Counted wide: the victories in hand never wrap. Each step either leaves NONE for BRONZE 1 or
    // spends a threshold of at least 3, so the loop ends.
    uint64_t left = uint64_t(m_victoriesForThisRanking) + n;
    // The threshold is taken anew after each promotion, as it depends on the ranking. From BRONZE
    // 1 with none in hand, 5 victories spend 3 on the promotion, and the other 2 are weighed
    // against the next threshold.
    for (uint64_t threshold = getThreshold(m_ranking); left >= threshold; threshold = getThreshold(m_ranking)) {
        const LeagueRanking next = m_ranking.next();
        // The last LEGENDARY rank keeps the victories beyond it.
        if (next == m_ranking) break;
        left -= threshold;
        m_ranking = next;
        m_victoriesForThisRanking = 0;
        m_wasJustPromoted = true;
    }
    // Brings the wide count back to 32 bits, held at the maximum if it does not fit.
    m_victoriesForThisRanking = addSaturated(0, left);
}

void League::countDailyBonusGame() {
    const Date now = LeagueServices::get().getNetworkDate();
    const bool known = !isUnset(now);
    // Today's bonus is already won: the count is held at the target, so more games today win
    // nothing further.
    if (known && isSameDay(m_lastCompletedDailyBonus, now)) {
        m_currentDailyBonusGamesNumber = m_dailyBonusGamesTarget;
    } else if (known && isSameDay(m_currentDailyBonusGamesDate, now)) {
        // Taken before the count goes up, so the victory is granted only on crossing the target.
        // With a target of 3, going from 2 to 3 grants it and going from 3 to 4 does not.
        const bool below = m_currentDailyBonusGamesNumber < m_dailyBonusGamesTarget;
        m_currentDailyBonusGamesNumber = addSaturated(m_currentDailyBonusGamesNumber, 1);
        if (below && m_currentDailyBonusGamesNumber >= m_dailyBonusGamesTarget) {
            addVictory();
            m_lastCompletedDailyBonus = now;
        }
    } else if (known) {
        // The first game of another day drops the old count and starts at 1.
        m_currentDailyBonusGamesDate = now;
        m_currentDailyBonusGamesNumber = 1;
    } else if (m_currentDailyBonusGamesNumber < m_dailyBonusGamesTarget) {
        // Without a network date the games are still counted, but no day is recorded. Once the
        // target is reached the count stands still, so the bonus is not granted again until a
        // known date starts a new count.
        ++m_currentDailyBonusGamesNumber;
        if (m_currentDailyBonusGamesNumber >= m_dailyBonusGamesTarget) addVictory();
    }
}

// Sets the ranking but does not clear the counters, so it expects a league that has not been
// played yet. After a season that ended at GOLD 2, 9 victories are added, which count in the total
// as well.
void League::startFromPrevious(const League& previous) {
    m_ranking = LeagueRanking(LeagueRanking::BRONZE, 1);
    // Seasons follow on when this one starts where the previous one ended; an unset date follows nothing.
    if (!isUnset(m_startDate) && m_startDate == previous.m_endDate) addVictories(previous.getRankingReward());
}

uint32_t League::getRankingReward() const { return getStartingVictories(m_ranking); }

// The league with the later start date wins outright: an older other is ignored and a newer one
// replaces the season's data. Only for equal start dates are the two combined field by field.
void League::mergeWith(const League& other) {
    if (other.m_startDate != m_startDate) {
        if (other.m_startDate < m_startDate) return;
        m_startDate = other.m_startDate;
        m_endDate = other.m_endDate;
        m_ranking = other.m_ranking;
        m_totalVictories = other.m_totalVictories;
        m_victoriesForThisRanking = other.m_victoriesForThisRanking;
        m_lastCompletedDailyBonus = other.m_lastCompletedDailyBonus;
        m_currentDailyBonusGamesDate = other.m_currentDailyBonusGamesDate;
        m_currentDailyBonusGamesNumber = other.m_currentDailyBonusGamesNumber;
        m_wasJustPromoted = other.m_wasJustPromoted;
        return;
    }
    // The victories in hand belong to their ranking and move with it; they can be compared only
    // when the rankings are equal. Merging SILVER 1 with 2 in hand into BRONZE 3 with 4 gives
    // SILVER 1 with 2.
    if (other.m_ranking.isAbove(m_ranking)) {
        m_ranking = other.m_ranking;
        m_victoriesForThisRanking = other.m_victoriesForThisRanking;
    } else if (other.m_ranking == m_ranking) {
        m_victoriesForThisRanking = std::max(m_victoriesForThisRanking, other.m_victoriesForThisRanking);
    }
    // The larger total is kept, not the sum, because both copies may have counted the same
    // victories. Merging the same league twice therefore changes nothing more.
    m_totalVictories = std::max(m_totalVictories, other.m_totalVictories);
    m_lastCompletedDailyBonus = std::max(m_lastCompletedDailyBonus, other.m_lastCompletedDailyBonus);
    // The number of games goes with its day: a later day brings its own count, even a smaller one.
    if (other.m_currentDailyBonusGamesDate > m_currentDailyBonusGamesDate) {
        m_currentDailyBonusGamesDate = other.m_currentDailyBonusGamesDate;
        m_currentDailyBonusGamesNumber = other.m_currentDailyBonusGamesNumber;
    } else if (other.m_currentDailyBonusGamesDate == m_currentDailyBonusGamesDate) {
        m_currentDailyBonusGamesNumber = std::max(m_currentDailyBonusGamesNumber, other.m_currentDailyBonusGamesNumber);
    }
}

// The keys are what stored leagues are read by, so renaming one loses that field in existing data.
// The daily target is not stored.
void League::reflect(Kesto::ReflectiveFunctor& f) {
    reflectField(f, m_startDate, "m_startDate");
    reflectField(f, m_endDate, "m_endDate");
    reflectField(f, m_ranking, "m_ranking");
    reflectField(f, m_totalVictories, "m_totalVictories");
    reflectField(f, m_victoriesForThisRanking, "m_victoriesForThisRanking");
    reflectField(f, m_lastCompletedDailyBonus, "m_lastCompletedDailyBonus");
    reflectField(f, m_currentDailyBonusGamesDate, "m_currentDailyBonusGamesDate");
    reflectField(f, m_currentDailyBonusGamesNumber, "m_currentDailyBonusGamesNumber");
    reflectField(f, m_wasJustPromoted, "m_wasJustPromoted");
    // The date checks belong to reading only; writing must not change the league.
    if (!f.isReading()) return;
    checkDate(m_startDate, "m_startDate");
    checkDate(m_endDate, "m_endDate");
    checkDate(m_lastCompletedDailyBonus, "m_lastCompletedDailyBonus");
    checkDate(m_currentDailyBonusGamesDate, "m_currentDailyBonusGamesDate");
}

// Includes the daily target, which reflect() leaves out, so a league read back compares equal only
// if its target is the same too.
bool League::operator==(const League& o) const {
    return m_startDate == o.m_startDate && m_endDate == o.m_endDate && m_ranking == o.m_ranking &&
           m_totalVictories == o.m_totalVictories && m_victoriesForThisRanking == o.m_victoriesForThisRanking &&
           m_wasJustPromoted == o.m_wasJustPromoted && m_lastCompletedDailyBonus == o.m_lastCompletedDailyBonus &&
           m_currentDailyBonusGamesDate == o.m_currentDailyBonusGamesDate &&
           m_currentDailyBonusGamesNumber == o.m_currentDailyBonusGamesNumber &&
           m_dailyBonusGamesTarget == o.m_dailyBonusGamesTarget;
}
