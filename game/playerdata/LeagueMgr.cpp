/*
 * Runs the monthly league cycle: an ended league is archived, a league for the network date's
 * month takes its place, the stored copies are merged in and both are written back. The running
 * league, the displayed league and the history are read, reset and merged together, so they stay
 * in step. The history grows only through archiveLeague, and the date look-ups and mergeWith rely
 * on the oldest-first order it keeps. Loading and saving go through the same mergeWith, with the
 * stored data held in a second manager.
 */
#include "game/playerdata/LeagueMgr.h"

#include "game/playerdata/SaveCopies.h"

#include "engine/core/log/Log.h"

using Kesto::Date;
using Kesto::reflectField;

KESTO_DEFINE_CLASS_DESC(LeagueMgr, "LeagueMgr", nullptr)

namespace {

// The leagues' record kinds, registered with the default class set at start-up.
[[maybe_unused]] const bool s_classesRegistered = [] {
    Kesto::ClassesSet& set = Kesto::ClassesSet::staticDefault();
    set.registerClass(&LeagueRanking::classDesc());
    set.registerClass(&League::classDesc());
    set.registerClass(&LeagueMgr::classDesc());
    return true;
}();

Date now() { return LeagueServices::get().getNetworkDate(); }

// Two unset dates count as the same day, so callers rule out an unknown network date first.
bool isSameDay(const Date& a, const Date& b) { return a.year == b.year && a.month == b.month && a.day == b.day; }

// The first moment of the date's month, and of the month after it.
Date monthStart(const Date& date) { return Date(date.year, date.month, 1, 0, 0, 0); }
// December rolls into the next year: 2024-12-15 gives 2025-01-01 00:00:00. The result is also the
// start of the following league, so leagues of neighbouring months touch without a gap.
Date nextMonthStart(const Date& date) {
    return date.month >= 12 ? Date(date.year + 1, 1, 1, 0, 0, 0) : Date(date.year, date.month + 1, 1, 0, 0, 0);
}

} // namespace

// --- Season and counting ---------------------------------------------------------------------------

bool LeagueMgr::isNewLeagueDue() const { return hasCurrentLeagueEnded(now()); }

bool LeagueMgr::hasCurrentLeagueEnded(const Date& date) const {
    if (League::isUnset(date)) return false;
    // No league ever started: the first one is due.
    if (League::isUnset(m_currentLeague.m_startDate)) return true;
    // Without this test a clock that went back would be judged by the end date alone.
    if (date < m_currentLeague.m_startDate) return false;
    // The end belongs to the next league: a March league is over at 1 April 00:00:00 exactly.
    return date >= m_currentLeague.m_endDate;
}

void LeagueMgr::startNewLeagueIfEnded() {
    const Date date = now();
    if (!hasCurrentLeagueEnded(date)) {
        // An unknown date also ends up here, so it is excluded to log just the clock that went
        // back.
        if (!League::isUnset(date) && date < m_currentLeague.m_startDate)
            Kesto::printText(
                "[league] the network date %d-%02d-%02d is before the running league's start %d-%02d-%02d; "
                "the league goes on\n",
                date.year, date.month, date.day, m_currentLeague.m_startDate.year,
                m_currentLeague.m_startDate.month, m_currentLeague.m_startDate.day);
        return;
    }
    // A copy is needed because m_currentLeague is overwritten before startFromPrevious reads the
    // old season.
    const League previous = m_currentLeague;
    archiveLeague(previous);
    m_currentLeague = League();
    // Both dates must be set before startFromPrevious, which checks whether this season starts
    // where the previous one ended.
    m_currentLeague.m_startDate = monthStart(date);
    m_currentLeague.m_endDate = nextMonthStart(date);
    m_currentLeague.startFromPrevious(previous);
    refreshDailyCount();
    // Starting victories may bring promotions of their own; the new league still begins
    // unpromoted, and the displayed state copied next has no step to show.
    m_currentLeague.m_wasJustPromoted = false;
    m_lastDisplayedLeagueState = m_currentLeague;
    // Merging comes before writing so that progress stored by another device survives. If the
    // stored copies still run the old month, that league merges into the history entry archived
    // above.
    mergeStoredCopies();
    writeBothCopies();
    LeagueServices::get().reportLeagueLoyalty();
}

void LeagueMgr::refreshDailyCount() {
    const Date date = now();
    if (League::isUnset(date) || isSameDay(m_currentLeague.m_currentDailyBonusGamesDate, date)) return;
    m_currentLeague.m_currentDailyBonusGamesDate = date;
    // A day whose bonus was already completed gets the full count back, 3 with the default target,
    // so the bonus does not look open again.
    m_currentLeague.m_currentDailyBonusGamesNumber =
        isSameDay(m_currentLeague.m_lastCompletedDailyBonus, date) ? m_currentLeague.m_dailyBonusGamesTarget : 0;
}

void LeagueMgr::snapshotDisplayedState() {
    // The count moves to today before the copy; otherwise the change of day alone would later look
    // like a change since display.
    refreshDailyCount();
    m_currentLeague.m_wasJustPromoted = false;
    m_lastDisplayedLeagueState = m_currentLeague;
    m_lastDisplayedLeagueState.m_wasJustPromoted = false;
}

// --- Getters ----------------------------------------------------------------------------------------

uint32_t LeagueMgr::getDailyBonusGamesNumber() {
    refreshDailyCount();
    return m_currentLeague.m_currentDailyBonusGamesNumber;
}

bool LeagueMgr::hasDailyBonusChangedSinceDisplay() {
    refreshDailyCount();
    return m_currentLeague.m_currentDailyBonusGamesNumber != m_lastDisplayedLeagueState.m_currentDailyBonusGamesNumber ||
           m_currentLeague.m_currentDailyBonusGamesDate != m_lastDisplayedLeagueState.m_currentDailyBonusGamesDate;
}

League LeagueMgr::getHistoryEntry(size_t index) const { return index < m_history.size() ? m_history[index] : League(); }

League LeagueMgr::findLeagueForDate(const Date& date) const {
    // The end is included here, unlike in the past leagues below, so a date exactly at the running
    // league's end still finds it.
    if (date > m_currentLeague.m_endDate) return League();
    if (date >= m_currentLeague.m_startDate) return m_currentLeague;
    for (auto entry = m_history.rbegin(); entry != m_history.rend(); ++entry) {
        // Going from newest to oldest, the first entry that does not start after the date is the
        // only candidate. With leagues for January and March, a February date skips March, finds
        // January already ended and gets a default league.
        if (entry->m_startDate > date) continue;
        return date < entry->m_endDate ? *entry : League();
    }
    return League();
}

League LeagueMgr::findLeagueOfPreviousMonth(const Date& date) const {
    Date earlier = date;
    if (earlier.month == 1) {
        // January needs the year step as well: 2025-01-01 becomes 2024-12-01.
        earlier.month = 12;
        earlier.year -= 1;
    } else {
        earlier.month -= 1;
    }
    return findLeagueForDate(earlier);
}

int32_t LeagueMgr::countConsecutivePastLeagues(const League& league) const {
    // Each step lands in a league that starts earlier than the one before, so the walk ends.
    int32_t count = 0;
    League at = league;
    while (!League::isUnset(at.m_startDate)) {
        // The unset start of a default league ends the count. For an April league with March and
        // February behind it but no January, the result is 2.
        at = findLeagueOfPreviousMonth(at.m_startDate);
        if (League::isUnset(at.m_startDate)) break;
        ++count;
    }
    return count;
}

// --- Notification queries -------------------------------------------------------------------------

bool LeagueMgr::isNowInCurrentLeague(const Date& date) const {
    return !League::isUnset(date) && m_currentLeague.m_startDate <= date && date < m_currentLeague.m_endDate;
}

bool LeagueMgr::isDailyBonusInProgress() const {
    const Date date = now();
    if (!isNowInCurrentLeague(date)) return false;
    // This query does not refresh the count, so the day is compared too; otherwise yesterday's
    // games would pass as today's.
    return isSameDay(m_currentLeague.m_currentDailyBonusGamesDate, date) && date.hour <= 22 &&
           m_currentLeague.m_currentDailyBonusGamesNumber != 0;
}

int64_t LeagueMgr::getDailyBonusReminderDelay() const {
    if (!isDailyBonusInProgress()) return -1;
    const Date date = now();
    if (date.hour > 10) return kLateReminderDelay;
    // Both moments are of the same day: the difference is that of the times of day.
    const int64_t secondOfDay = int64_t(date.hour) * 3600 + int64_t(date.minutes) * 60 + date.seconds;
    // At 10:30:00 the second of the day is 37800, so the delay is 43200 - 37800 = 5400. The last
    // moment of this branch, 10:59:59, gives 3601.
    return int64_t(kReminderHour) * 3600 - secondOfDay;
}

int64_t LeagueMgr::getSecondsUntilLeagueEnd() const { return LeagueServices::get().getSecondsUntilLeagueEnd(); }

bool LeagueMgr::isMoreThanLeft(int64_t span) const {
    if (!isNowInCurrentLeague(now())) return false;
    // The comparison is strict, and an unknown countdown of -1 fails it for each of the three
    // spans in use.
    return getSecondsUntilLeagueEnd() > span;
}

int64_t LeagueMgr::getSecondsUntilLeft(int64_t span) const {
    // With 100000 seconds left and a span of one day, the result is 100000 - 86400 = 13600.
    return isMoreThanLeft(span) ? getSecondsUntilLeagueEnd() - span : -1;
}

// --- History and merge ------------------------------------------------------------------------------

void LeagueMgr::archiveLeague(const League& league) {
    // This is the case of the very first league, when startNewLeagueIfEnded passes the default
    // league it replaces.
    if (League::isUnset(league.m_startDate)) return;
    // Only the newest entry is checked, so leagues must arrive oldest first. Touching is no
    // overlap: a league starting on 1 April follows one that ends at that moment.
    if (!m_history.empty() && m_history.back().m_endDate > league.m_startDate) {
        if (m_history.back().m_startDate == league.m_startDate) m_history.back().mergeWith(league);
        return; // it overlaps the newest entry: dropped
    }
    m_history.push_back(league);
}

void LeagueMgr::mergeWith(const LeagueMgr& other) {
    LeagueMgr built; // its history is the merged one, built through the archive rules
    const std::vector<League>& mine = m_history;
    const std::vector<League>& theirs = other.m_history;
    size_t i = 0, j = 0;
    // Both histories are walked in step by start date, as in a merge sort. Entries with the same
    // start become one, and the loop stops when either side runs out.
    while (i < mine.size() && j < theirs.size()) {
        if (mine[i].m_startDate == theirs[j].m_startDate) {
            League merged = mine[i++];
            merged.mergeWith(theirs[j++]);
            built.archiveLeague(merged);
        } else if (mine[i].m_startDate < theirs[j].m_startDate) {
            built.archiveLeague(mine[i++]);
        } else {
            built.archiveLeague(theirs[j++]);
        }
    }
    // The rest of one side, with the other side's running league placed where it falls among them.
    const auto archiveRest = [&built](const std::vector<League>& side, size_t from, const League& running) {
        // Tells the caller whether the running league already went into the history, so that it is
        // not archived a second time.
        bool placed = false;
        for (size_t k = from; k < side.size(); ++k) {
            if (!placed && side[k].m_startDate >= running.m_startDate) {
                placed = true;
                // One device may still run a month that the other has finished. If mine has
                // February and March left and theirs still runs February, the two February leagues
                // are merged here.
                if (side[k].m_startDate == running.m_startDate) {
                    League merged = side[k];
                    merged.mergeWith(running);
                    built.archiveLeague(merged);
                    continue;
                }
                built.archiveLeague(running);
            }
            built.archiveLeague(side[k]);
        }
        return placed;
    };
    // At most one side has entries left after the loop, so at most one of these two calls archives
    // something.
    const bool theirsPlaced = archiveRest(mine, i, other.m_currentLeague);
    const bool minePlaced = archiveRest(theirs, j, m_currentLeague);

    const Date& myStart = m_currentLeague.m_startDate;
    const Date& theirStart = other.m_currentLeague.m_startDate;
    League current;
    League displayed;
    if (myStart == theirStart) {
        current = m_currentLeague;
        current.mergeWith(other.m_currentLeague);
        const League& a = m_lastDisplayedLeagueState;
        const League& b = other.m_lastDisplayedLeagueState;
        // Displayed states merge only when they show the same season; otherwise the later one is
        // kept.
        if (a.m_startDate == b.m_startDate) {
            displayed = a;
            displayed.mergeWith(b);
        } else {
            displayed = a.m_startDate > b.m_startDate ? a : b;
        }
    } else if (myStart > theirStart) {
        current = m_currentLeague;
        // Not placed means that no remaining entry starts at or after it, so it goes to the end of
        // the history.
        if (!theirsPlaced) built.archiveLeague(other.m_currentLeague);
        displayed = m_lastDisplayedLeagueState;
    } else {
        current = other.m_currentLeague;
        if (!minePlaced) built.archiveLeague(m_currentLeague);
        displayed = other.m_lastDisplayedLeagueState;
    }
    // The history is replaced only now because mine refers to m_history throughout the merge.
    m_history = std::move(built.m_history);
    m_currentLeague = current;
    // A displayed state ahead of the running league would animate a step back.
    if (displayed.m_startDate > current.m_startDate || displayed.m_ranking.isAbove(current.m_ranking)) displayed = current;
    m_lastDisplayedLeagueState = displayed;
}

// --- Storage ----------------------------------------------------------------------------------------

std::string LeagueMgr::fileNameOfSlot(int32_t slot) {
    switch (slot) {
    case 1: return "LeagueMgr.xml";
    case 2: return "LeagueMgr2.xml";
    case 3: return "LeagueMgr3.xml";
    default: return std::string();
    }
}

void LeagueMgr::setSaveSlot(int32_t slot) {
    const std::string name = fileNameOfSlot(slot);
    // The empty name of an unknown slot must not reach m_fileName, which names the file for each
    // load and save.
    if (!name.empty()) m_fileName = name;
}

void LeagueMgr::reflect(Kesto::ReflectiveFunctor& f) {
    reflectField(f, m_currentLeague, "m_currentLeague");
    reflectField(f, m_lastDisplayedLeagueState, "m_lastDisplayedLeagueState");
    if (!f.isReading()) {
        if (m_history.size() <= kMaxStoredHistory) {
            reflectField(f, m_history, "leagueHistory");
        } else {
            // Takes the tail, since the oldest leagues come first: of 130 leagues the first 10 are
            // left out. The history in memory keeps them all.
            std::vector<League> newest(m_history.end() - static_cast<std::ptrdiff_t>(kMaxStoredHistory), m_history.end());
            reflectField(f, newest, "leagueHistory");
        }
        return;
    }
    std::vector<League> stored;
    reflectField(f, stored, "leagueHistory");
    if (stored.size() > kMaxStoredHistory) {
        Kesto::printText("[league] %s: %zu past leagues are stored; the first %zu are read\n", m_fileName.c_str(),
                         stored.size(), kMaxStoredHistory);
        stored.resize(kMaxStoredHistory);
    }
    // Old entries must go first, or archiveLeague would compare the stored leagues with them and
    // drop or merge those that overlap.
    m_history.clear();
    for (const League& league : stored) archiveLeague(league);
}

// The boolean passed by these four methods selects the copy: false for the local file, true for
// the players-data copy.
bool LeagueMgr::readLocal(const char* name) { return SaveCopies::readRecord(*this, name, false, nullptr); }

bool LeagueMgr::readFromPlayersData(const char* name) { return SaveCopies::readRecord(*this, name, true, nullptr); }

bool LeagueMgr::writeLocal(const char* name) { return SaveCopies::writeRecord(*this, name, false); }

bool LeagueMgr::writeToPlayersData(const char* name) { return SaveCopies::writeRecord(*this, name, true); }

bool LeagueMgr::load() {
    const char* name = m_fileName.c_str();
    LeagueMgr cloud;
    // The file name is not a reflected field, so it is handed over by hand; reflect uses it in its
    // log message.
    cloud.m_fileName = m_fileName;
    const bool local = readLocal(name);
    const bool fromCloud = cloud.readFromPlayersData(name);
    // The cloud copy is read into its own manager and merged, because reading it into this one
    // would replace what the local file gave.
    if (fromCloud) mergeWith(cloud);
    return local || fromCloud;
}

bool LeagueMgr::mergeStoredCopies() {
    // A separate manager is loaded because load reads straight into its object and would overwrite
    // the progress not yet saved.
    LeagueMgr stored;
    stored.m_fileName = m_fileName;
    if (!stored.load()) return false;
    mergeWith(stored);
    return true;
}

bool LeagueMgr::writeBothCopies() { return SaveCopies::writeBothCopies(*this, m_fileName.c_str()); }

bool LeagueMgr::saveMerged() {
    // The result is ignored on purpose: with nothing stored yet, as at a first save, the write
    // must still go ahead.
    mergeStoredCopies();
    return writeBothCopies();
}

void LeagueMgr::reset() {
    // The file name stays, so the manager remains on its save slot.
    m_history.clear();
    m_currentLeague = League();
    m_lastDisplayedLeagueState = League();
}

bool LeagueMgr::resetAndSave() {
    reset();
    // Written without merging, since saveMerged would bring the erased leagues back from the
    // stored copies.
    return writeBothCopies();
}
