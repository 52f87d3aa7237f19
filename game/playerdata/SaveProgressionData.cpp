/*
 * Reads, merges and writes the progression record. A reload and a save both go through
 * reloadAndMerge, which reads each stored copy into a scratch record and lets mergeWith carry its
 * values into the live one; save then writes the merged result over both copies. A new stored
 * field therefore needs a line in reflect and a rule in mergeWith: without the rule, its stored
 * value would not reach the live record and the next save would overwrite it.
 */
#include "game/playerdata/SaveProgressionData.h"

#include "game/playerdata/BattleGameSetup.h"

#include "engine/core/log/Log.h"
#include "engine/time/TimeMgr.h"

#include <algorithm>
#include <vector>

using Kesto::reflectField;

KESTO_DEFINE_CLASS_DESC(SaveProgressionData, "SaveProgressionData", nullptr)

namespace {

// A fixed array of flags: all written; on reading, the elements the copy holds (at most the
// array's size) replace the array's, the others keep their values.
template <size_t N>
void reflectFlags(Kesto::ReflectiveFunctor& f, std::array<bool, N>& flags, const char* key) {
    // The vector starts as a copy of the array, so the same call serves writing and reading. A
    // stored list of 3 read into 5 flags replaces the first three and keeps the last two; a stored
    // list of 7 loses its last two.
    std::vector<bool> elements(flags.begin(), flags.end());
    reflectField(f, elements, key);
    if (f.isReading()) {
        for (size_t i = 0; i < std::min(N, elements.size()); ++i) flags[i] = elements[i];
    }
}

template <size_t N>
void orFlags(std::array<bool, N>& flags, const std::array<bool, N>& other) {
    for (size_t i = 0; i < N; ++i) flags[i] = flags[i] || other[i];
}

// An index outside the array is dropped: with 12 flags, 11 is the last one accepted and 12 or -1
// changes nothing.
template <size_t N>
void setFlag(std::array<bool, N>& flags, int32_t index) {
    if (index >= 0 && static_cast<size_t>(index) < N) flags[static_cast<size_t>(index)] = true;
}

// Looks at the first count flags, at most N of them. A count of 0 gives true, as there is no flag
// left to fail.
template <size_t N>
bool allSet(const std::array<bool, N>& flags, size_t count) {
    for (size_t i = 0; i < std::min(count, N); ++i)
        if (!flags[i]) return false;
    return true;
}

// A counter of one week: equal weeks keep the larger count, a later week replaces the pair.
void mergeWeekly(int32_t& count, int32_t& week, int32_t& year, int32_t otherCount, int32_t otherWeek, int32_t otherYear) {
    // The three values belong together, as the count means nothing without its week. An earlier
    // week in the other record is ignored, however large its count.
    if (week == otherWeek && year == otherYear) {
        // The larger count, not the sum: the two records may have counted the same wins.
        count = std::max(count, otherCount);
    } else if (otherYear > year || (otherYear == year && otherWeek > week)) {
        // The year is compared before the week, so week 1 of 2021 replaces week 52 of 2020. The
        // default pair -1, -1 loses to any real week in the same way.
        count = otherCount;
        week = otherWeek;
        year = otherYear;
    }
}

} // namespace

void SaveProgressionData::reflect(Kesto::ReflectiveFunctor& f) {
    reflectField(f, m_version, "m_version");
    // The date is a nested object with fields of its own, so it is opened and closed around its
    // own reflect. endObject is called whatever beginObject returned.
    if (f.beginObject(&m_timeStamp, &Kesto::Date::classDesc(), "m_timeStamp", nullptr)) m_timeStamp.reflect(f);
    f.endObject("m_timeStamp");
    reflectField(f, m_timePlayedInMilliSeconds, "m_timePlayedInMilliSeconds");
    reflectField(f, m_hasSeenLogosOnce, "m_hasSeenLogosOnce");
    reflectField(f, m_hasSeenWeeklyGiftMenuOnce, "m_hasSeenWeeklyGiftMenuOnce");
    reflectField(f, m_hasAcceptedTerms, "m_hasAcceptedTerms");
    reflectField(f, m_hasTriedOutTutorial, "m_hasTriedOutTutorial");
    reflectField(f, m_hasCompletedTutorial, "m_hasCompletedTutorial");
    reflectField(f, m_hasRedRules, "m_hasRedRules");
    reflectField(f, m_hasTriedQuickplay, "m_hasTriedQuickplay");
    reflectField(f, m_hasTriedOnline, "m_hasTriedOnline");
    reflectField(f, m_hasTriedLeague, "m_hasTriedLeague");
    reflectField(f, m_hadOneMeaningfulGame, "m_hadOneMeaningfulGame");
    reflectField(f, m_numberWinUsingGlitch, "m_numberWinUsingGlitch");
    reflectField(f, m_numberWinWithoutWormhole, "m_numberWinWithoutWormhole");
    reflectField(f, m_numberKillingBumps, "m_numberKillingBumps");
    reflectField(f, m_numberWinWithoutColliding, "m_numberWinWithoutColliding");
    reflectField(f, m_numberRedGhostEaten, "m_numberRedGhostEaten");
    reflectField(f, m_numberOpponentsEaten, "m_numberOpponentsEaten");
    reflectField(f, m_numberPowerPelletEaten, "m_numberPowerPelletEaten");
    reflectField(f, m_numberWinStreakQuickplay, "m_numberWinStreakQuickplay");
    reflectField(f, m_currentWeeklyStreak, "m_currentWeeklyStreak");
    reflectField(f, m_numberWinsThisWeek, "m_numberWinsThisWeek");
    reflectField(f, m_lastWeeklyWinWeekID, "m_lastWeeklyWinWeekID");
    reflectField(f, m_lastWeeklyWinYear, "m_lastWeeklyWinYear");
    reflectField(f, m_lastWeeklyWinSerieWeekID, "m_lastWeeklyWinSerieWeekID");
    reflectField(f, m_lastWeeklyWinSerieYear, "m_lastWeeklyWinSerieYear");
    reflectField(f, m_numberGulpdotsEaten, "m_numberGulpdotsEaten");
    reflectField(f, m_currentArenaWinStreak, "m_currentArenaWinStreak");
    reflectField(f, m_weeklyChallengesClaimed, "m_weeklyChallengesClaimed");
    // The flag arrays are stored under keys without the "m_" prefix, matching their member names.
    reflectFlags(f, multiGameDurationSettingHasBeenUsed, "multiGameDurationSettingHasBeenUsed");
    reflectFlags(f, multiGhostSettingHasBeenUsed, "multiGhostSettingHasBeenUsed");
    reflectFlags(f, multiDifficultySettingHasBeenUsed, "multiDifficultySettingHasBeenUsed");
    reflectFlags(f, soloGameDurationSettingHasBeenUsed, "soloGameDurationSettingHasBeenUsed");
    reflectFlags(f, soloDifficultySettingHasBeenUsed, "soloDifficultySettingHasBeenUsed");
    reflectFlags(f, soloGhostSettingHasBeenUsed, "soloGhostSettingHasBeenUsed");
    reflectFlags(f, skinHasBeenUsed, "skinHasBeenUsed");
    reflectField(f, m_hasDeactivatedAtLeastOnePowerForARound, "m_hasDeactivatedAtLeastOnePowerForARound");
}

// Merging the same copy twice gives the same result as merging it once. The code relies on this,
// since each save merges in the copies that earlier saves wrote.
void SaveProgressionData::mergeWith(const SaveProgressionData& o) {
    m_version = std::max(m_version, o.m_version);
    if (m_timeStamp < o.m_timeStamp) m_timeStamp = o.m_timeStamp;
    // Takes the larger total instead of adding: a record of 100 merged with its own stored 100
    // must stay 100, or play time would double with each save.
    m_timePlayedInMilliSeconds = std::max(m_timePlayedInMilliSeconds, o.m_timePlayedInMilliSeconds);

    // Member pointers let one rule serve the whole list. A flag left out of it would keep the live
    // value and ignore the stored one.
    for (auto flag : {&SaveProgressionData::m_hasSeenLogosOnce, &SaveProgressionData::m_hasSeenWeeklyGiftMenuOnce,
                      &SaveProgressionData::m_hasAcceptedTerms, &SaveProgressionData::m_hasTriedOutTutorial,
                      &SaveProgressionData::m_hasCompletedTutorial, &SaveProgressionData::m_hasRedRules,
                      &SaveProgressionData::m_hasTriedQuickplay, &SaveProgressionData::m_hasTriedOnline,
                      &SaveProgressionData::m_hasTriedLeague, &SaveProgressionData::m_hadOneMeaningfulGame,
                      &SaveProgressionData::m_hasDeactivatedAtLeastOnePowerForARound})
        this->*flag = this->*flag || o.*flag;

    // These counters only grow through a merge, so a lower value in memory is raised again by the
    // stored copy. The two streaks, which can be reset, are handled apart below.
    for (auto counter : {&SaveProgressionData::m_numberWinUsingGlitch, &SaveProgressionData::m_numberWinWithoutWormhole,
                         &SaveProgressionData::m_numberKillingBumps, &SaveProgressionData::m_numberWinWithoutColliding,
                         &SaveProgressionData::m_numberRedGhostEaten, &SaveProgressionData::m_numberPowerPelletEaten,
                         &SaveProgressionData::m_numberOpponentsEaten, &SaveProgressionData::m_numberGulpdotsEaten,
                         &SaveProgressionData::m_weeklyChallengesClaimed})
        this->*counter = std::max(this->*counter, o.*counter);

    // With a stored streak of 6 and a live one just reset to 0, the larger value would bring the 6
    // back; the reset flag makes the merge keep the 0.
    if (!m_quickplayStreakReset) m_numberWinStreakQuickplay = std::max(m_numberWinStreakQuickplay, o.m_numberWinStreakQuickplay);
    if (!m_arenaStreakReset) m_currentArenaWinStreak = std::max(m_currentArenaWinStreak, o.m_currentArenaWinStreak);

    // Wins and streak each carry their own week and year, so one pair can move to a later week
    // while the other stays.
    mergeWeekly(m_numberWinsThisWeek, m_lastWeeklyWinWeekID, m_lastWeeklyWinYear, o.m_numberWinsThisWeek,
                o.m_lastWeeklyWinWeekID, o.m_lastWeeklyWinYear);
    mergeWeekly(m_currentWeeklyStreak, m_lastWeeklyWinSerieWeekID, m_lastWeeklyWinSerieYear, o.m_currentWeeklyStreak,
                o.m_lastWeeklyWinSerieWeekID, o.m_lastWeeklyWinSerieYear);

    orFlags(multiGameDurationSettingHasBeenUsed, o.multiGameDurationSettingHasBeenUsed);
    orFlags(multiGhostSettingHasBeenUsed, o.multiGhostSettingHasBeenUsed);
    orFlags(multiDifficultySettingHasBeenUsed, o.multiDifficultySettingHasBeenUsed);
    orFlags(soloGameDurationSettingHasBeenUsed, o.soloGameDurationSettingHasBeenUsed);
    orFlags(soloDifficultySettingHasBeenUsed, o.soloDifficultySettingHasBeenUsed);
    orFlags(soloGhostSettingHasBeenUsed, o.soloGhostSettingHasBeenUsed);
    orFlags(skinHasBeenUsed, o.skinHasBeenUsed);
}

bool SaveProgressionData::reloadAndMerge(const char* name) {
    // One scratch record serves both reads. Anything left in it from the local read has already
    // been merged, so merging it again does no harm.
    SaveProgressionData scratch;
    bool read = false;
    if (readLocal(scratch, name)) {
        mergeWith(scratch);
        read = true;
    }
    if (readPlayersDataCopy(scratch, name)) {
        mergeWith(scratch);
        read = true;
    }
    // Set when a read succeeds but not cleared when both fail: a record loaded earlier stays
    // loaded.
    if (read) m_isLoaded = true;
    return read;
}

void SaveProgressionData::save(bool stamp, const char* name) {
    if (stamp) {
        // Without a clock or a date from it (tools, tests) the stamp is kept.
        Kesto::TimeMgr* time = Kesto::TimeMgr::getSingleton();
        const Kesto::Date now = time ? time->getLocalDate() : Kesto::Date();
        // The merge below can still put a later stored stamp in place of this one.
        if (now.isValid()) m_timeStamp = now;
        // The time is moved, not copied: with 100 in the total and 5 unsaved, the total becomes
        // 105 and the rest 0, so the next stamped save does not add the 5 again.
        m_timePlayedInMilliSeconds += m_unsavedTimePlayedInMilliSeconds;
        m_unsavedTimePlayedInMilliSeconds = 0;
    }
    // Must come before the writes, which replace both copies: progress held only by a copy, such
    // as that of another device, would otherwise be lost.
    reloadAndMerge(name);
    writePlayersDataCopy(*this, name);
    writeLocal(*this, name);
    // Cleared only after the merge, which needs it, and after the reset streak has been handed to
    // both writes.
    m_quickplayStreakReset = false;
}

bool SaveProgressionData::haveAllMultiSettingsBeenUsed(int32_t presetCount) const {
    // A negative count becomes 0 before the cast, which would otherwise turn it into a huge
    // number. With 0 durations, only the difficulties and ghost switches decide.
    const size_t durations = static_cast<size_t>(std::max(presetCount, 0));
    return allSet(multiGameDurationSettingHasBeenUsed, durations) && allSet(multiDifficultySettingHasBeenUsed, kDifficultyFlags) &&
           allSet(multiGhostSettingHasBeenUsed, kGhostFlags);
}

bool SaveProgressionData::haveAllSoloSettingsBeenUsed(int32_t presetCount) const {
    const size_t durations = static_cast<size_t>(std::max(presetCount, 0));
    return allSet(soloGameDurationSettingHasBeenUsed, durations) && allSet(soloDifficultySettingHasBeenUsed, kDifficultyFlags) &&
           allSet(soloGhostSettingHasBeenUsed, kGhostFlags);
}

void SaveProgressionData::recordSettingsUsed(const BattleGameSetup& setup, bool multi) {
    const NetworkableBattleGameSetupInfo& rules = setup.rules;
    setFlag(multi ? multiGameDurationSettingHasBeenUsed : soloGameDurationSettingHasBeenUsed, rules.gameDurationTimer);
    // Index 0 stands for a game without ghosts, index 1 for one with them.
    setFlag(multi ? multiGhostSettingHasBeenUsed : soloGhostSettingHasBeenUsed, rules.enableGhost ? 1 : 0);
    setFlag(multi ? multiDifficultySettingHasBeenUsed : soloDifficultySettingHasBeenUsed, rules.difficulty);
    setFlag(skinHasBeenUsed, rules.skinType);
    // One entry short in either list is enough to make this true.
    m_hasDeactivatedAtLeastOnePowerForARound = setup.getPowerUps().size() < static_cast<size_t>(BattleGameSetup::kPowerCount) ||
                                               setup.getPowerDowns().size() < static_cast<size_t>(BattleGameSetup::kPowerCount);
}

void SaveProgressionData::resetStoredFields() {
    // Run-time values to be kept are copied into a default record, which then replaces this one,
    // so a new stored field is reset without a line here. Calling save afterwards would merge the
    // old stored values back in.
    SaveProgressionData defaults;
    defaults.m_unsavedTimePlayedInMilliSeconds = m_unsavedTimePlayedInMilliSeconds;
    defaults.m_quickplayStreakReset = m_quickplayStreakReset;
    defaults.m_arenaStreakReset = m_arenaStreakReset;
    *this = defaults;
}

// The third argument of readRecord and writeRecord picks the copy: false for the local file, true
// for the players-data one.
bool SaveProgressionData::readLocal(SaveProgressionData& record, const char* name, SaveCopies::Status* status) {
    return SaveCopies::readRecord(record, name, false, status);
}

bool SaveProgressionData::readPlayersDataCopy(SaveProgressionData& record, const char* name, SaveCopies::Status* status) {
    return SaveCopies::readRecord(record, name, true, status);
}

bool SaveProgressionData::writeLocal(SaveProgressionData& record, const char* name) { return SaveCopies::writeRecord(record, name, false); }

bool SaveProgressionData::writePlayersDataCopy(SaveProgressionData& record, const char* name) { return SaveCopies::writeRecord(record, name, true); }
