/*
 * Turns gameplay events into achievement unlocks. The installed hooks set flags or raise counts
 * during a round; the end of the round tests the flags, raises the saved counts and compares them
 * with the thresholds, a match win adds the streaks, and the last step saves the progression and
 * clears the round's flags. The flags must therefore be written before onRoundWon or onRoundLost
 * is called. Names, thresholds and the header's enums are tied together by position alone.
 */
#include "game/online/AchievementManager.h"

#include "engine/time/TimeMgr.h"
#include "game/characters/AchievementHooks.h"
#include "game/playerdata/LeagueMgr.h"
#include "game/playerdata/LeagueRanking.h"
#include "game/playerdata/SaveGame.h"
#include "game/playerdata/UserData.h"
#include "game/rules/RulesQueries.h"
#include "game/world/GameParams.h"
#include "game/world/MatchServices.h"
#include "platform/GameCenterPlayersDataMgr.h"

namespace {

// The position is the achievement index, so the order must match the header's enum: "Comeback"
// stands at 16 as kComeback and "Bronze2" at 42 as kFirstLeagueRanking. The name is also part of
// the registered identifier, so renaming an entry registers a different achievement.
constexpr const char* kNames[AchievementManager::kAchievementCount] = {
    "Librarian",
    "GlitchDiscoverer",
    "GlitchEnjoyer",
    "GlitchWhisperer",
    "FructoseFree",
    "GlucoseFree",
    "SugarFree",
    "Rooted",
    "Stranded",
    "Grounded",
    "RookieBumper",
    "ChiefBumper",
    "MasterBumper",
    "Shy",
    "Loner",
    "Hermit",
    "Comeback",
    "GhostBuster",
    "HatTrickHero",
    "Unstoppable",
    "ForceOfNature",
    "Tinkerer",
    "Meddler",
    "TurboTime",
    "FedUp",
    "SimplyTheBest",
    "Hungry",
    "Famished",
    "Starving",
    "RookieGourmet",
    "ChiefGourmet",
    "MasterGourmet",
    "RookieEater",
    "ChiefEater",
    "MasterEater",
    "RookieChomper",
    "ChiefChomper",
    "MasterChomper",
    "Marathonian",
    "UltraMarathonian",
    "IronGulper",
    "Devastator",
    "Bronze2",
    "Bronze3",
    "Silver1",
    "Silver2",
    "Silver3",
    "Gold1",
    "Gold2",
    "Gold3",
    "Crystal1",
    "Crystal2",
    "Crystal3",
    "Diamond1",
    "Diamond2",
    "Diamond3",
    "Legendary",
    "Win3InARow",
    "Win6InARow",
    "Win10InARow",
    "SeasonWithGulper",
    "SemesterWithGulper",
    "YearWithGulper",
    "RookieChallenger",
    "ChiefChallenger",
    "MasterChallenger",
};

// In the order of AchievementManager::Threshold.
constexpr std::array<int32_t, AchievementManager::kThresholdCount> kThresholds = {
    5, 20, 100,       // glitch wins
    3, 5, 7,          // match round wins without a power-up pellet
    5, 20, 100,       // round wins without a wormhole
    5, 30, 300,       // kills by bump
    5, 10, 25,        // round wins without a contact
    5,                // ghosts eaten in one round
    3, 5, 10,         // quick-play match streak
    121,              // the longest round duration (seconds) of a turbo win
    7,                // round wins of a hard match
    100, 1000, 10000, // dots eaten
    10, 50, 500,      // ghosts eaten
    20, 100, 500,     // power-up pellets eaten
    10, 100, 500,     // opponents eaten
    3, 8, 12,         // weekly streak
    10,               // opponents eaten in one round
    3, 6, 10,         // battle-arena match streak
    3, 6, 12,         // consecutive monthly leagues
    1, 5, 10,         // weekly gifts claimed
    5,                // match wins that make a week count
};

// A reference into the save itself: counts raised through it change the save's data at once, but
// still need saveProgression to be written.
SaveProgressionData& progression() { return SaveGame::get().getProgression(); }

void saveProgression() { SaveGame::get().saveProgressionData(true); }

const NetworkableBattleGameSetupInfo& setupRules() { return UserData::get().currentSetup.rules; }

bool isOnlineGame() { return MatchServices::get().isOnlineGame(); }

bool isArenaGame() { return MatchServices::get().getGameKind() == MatchServices::kGameKindBattleArena; }

int32_t durationPresetCount() { return static_cast<int32_t>(getBattleConfig().gameDurationTimes.size()); }

// The round duration (ms) of the current setup's preset; -1 without one.
int64_t roundDurationMs() {
    const std::vector<int32_t>& presets = getBattleConfig().gameDurationTimes;
    const int32_t index = MatchServices::get().getGameDurationTimer();
    // The -1 matters to onRoundWon, which accepts durations from 0 up; a missing preset returned
    // as 0 would pass there for a very short round.
    return index >= 0 && static_cast<size_t>(index) < presets.size() ? presets[static_cast<size_t>(index)] : -1;
}

} // namespace

// The rules' hooks, passed on to the manager.
class AchievementManager::Hooks : public AchievementHooks {
public:
    explicit Hooks(AchievementManager& owner) : m(owner) {}
    void onRoundWon(int32_t roundsWon) override { m.onRoundWon(roundsWon); }
    void onRoundLost(int32_t winnerRoundsWon) override { m.onRoundLost(winnerRoundsWon); }
    void onLeaveGame() override { m.onLeaveGame(); }
    void countGhostBusterSeries() override { m.countGhostBusterSeries(); }
    void countChomperSeries() override { m.countChomperSeries(); }
    void countBumperSeries() override { m.countBumperSeries(); }
    void countHungerSeries() override { m.countHungerSeries(); }
    void reportFedUp() override { m.reportFedUp(); }
    void countEaterSeries() override { m.countEaterSeries(); }
    void setWormholeUsed() override { m.m_wormholeUsed = true; }
    void setCollided() override { m.m_collided = true; }
    void setDiedThisRound() override { m.m_diedThisRound = true; }
    // Takes the value as given, so a later call can clear the flag again; the flags above are just
    // raised here and stay set until resetObservations.
    void setGlitchKill(bool glitchKill) override { m.m_glitchKill = glitchKill; }
    void clearBeforeGlitchWave() override { m.m_beforeGlitchWave = false; }
    float getBumpKillWindowMs() override { return m.m_bumpKillWindowMs; }

private:
    AchievementManager& m;
};

AchievementManager* AchievementManager::s_instance = nullptr;

AchievementManager::AchievementManager() : m_thresholds(kThresholds), m_hooks(std::make_unique<Hooks>(*this)) {
    s_instance = this;
    AchievementHooks::install(m_hooks.get());
}

AchievementManager::~AchievementManager() {
    // Removes the hooks only if they are still this manager's own, so destroying an older manager
    // leaves a newer one's hooks in place. It has to happen before m_hooks is released, or the
    // installed pointer would dangle.
    if (&AchievementHooks::get() == m_hooks.get()) AchievementHooks::install(nullptr);
    // Undoes the registration made in init; otherwise the players-data manager would keep a
    // pointer to a destroyed listener.
    if (Kesto::PlayersDataMgr* players = Kesto::PlayersDataMgr::getSingleton()) players->removeConnectionListener(this);
    if (s_instance == this) s_instance = nullptr;
}

const char* AchievementManager::getAchievementName(int32_t index) {
    return index >= 0 && index < kAchievementCount ? kNames[index] : nullptr;
}

void AchievementManager::init() {
    resetObservations();
    m_atePowerPellet = false;
    for (int32_t i = 0; i < kAchievementCount; ++i) addAchievement(i, kNames[i]);
    if (Kesto::PlayersDataMgr* players = Kesto::PlayersDataMgr::getSingleton()) players->addConnectionListener(this);
}

bool AchievementManager::registerAchievement(int32_t index, const std::string& name) {
    return GameCenterAchievementsMgr::registerAchievement(index, kIdentifierPrefix + name);
}

void AchievementManager::reloadAchievements() {
    // Without a players-data manager the completion states stay as they are.
    if (Kesto::GameCenterPlayersDataMgr* players = Kesto::GameCenterPlayersDataMgr::getInstance())
        players->loadAchievements(m_completion);
}

void AchievementManager::onPlayerConnected(Kesto::Player*) { reloadAchievements(); }

bool AchievementManager::isTutorial() const { return MatchServices::get().getGameMode() == MatchServices::kModeLearn; }

// Tests all three steps on each call, not just the newest, so a count that is already past several
// thresholds still gets each of them. Repeated unlocks are expected, since an achievement is
// reported once. With thresholds 5, 20 and 100, a count of 20 unlocks first and first + 1.
void AchievementManager::unlockSeries(int32_t count, Threshold thresholds, int32_t first) {
    for (int32_t k = 0; k < 3; ++k)
        if (count >= m_thresholds[static_cast<size_t>(thresholds + k)]) unlock(first + k);
}

// Leaves m_atePowerPellet alone because it spans a match; init, onRoundEnded and onLeaveGame clear
// it themselves.
void AchievementManager::resetObservations() {
    m_wormholeUsed = false;
    m_collided = false;
    m_diedThisRound = false;
    m_ghostsEatenThisRound = 0;
    m_opponentsEatenThisRound = 0;
    m_glitchKill = false;
    m_beforeGlitchWave = true;
}

void AchievementManager::onRoundWon(int32_t w) {
    if (isTutorial()) return;
    SaveProgressionData& p = progression();
    // Avoiding wormholes counts only on a level that has them; otherwise a win on a level without
    // any would raise the count too.
    if (!m_wormholeUsed && runningLevelHasWormholes()) {
        ++p.m_numberWinWithoutWormhole;
        unlockSeries(p.m_numberWinWithoutWormhole, kWinsWithoutWormhole, kRootedSeries);
    }
    if (!m_collided) {
        ++p.m_numberWinWithoutColliding;
        unlockSeries(p.m_numberWinWithoutColliding, kWinsWithoutColliding, kShySeries);
    }
    if (m_glitchKill) {
        ++p.m_numberWinUsingGlitch;
        unlockSeries(p.m_numberWinUsingGlitch, kGlitchWins, kGlitchSeries);
    }
    if (m_diedThisRound) unlock(kComeback);
    const int64_t duration = roundDurationMs();
    // Compares the chosen preset's full length, not the time actually played. The threshold of 121
    // seconds becomes 121000 ms, so a 120000 ms preset qualifies and a 180000 ms one does not.
    if (m_beforeGlitchWave && duration >= 0 && duration <= int64_t(getThreshold(kTurboTimeSeconds)) * 1000) unlock(kTurboTime);
    // The match step must come before onRoundEnded: it reads m_atePowerPellet, which that call
    // clears once the match is decided, and it raises counts which that call then saves.
    if (w >= setupRules().firstTo) onMatchWon(w);
    onRoundEnded(w);
}

void AchievementManager::onMatchWon(int32_t w) {
    if (isTutorial()) return;
    SaveProgressionData& p = progression();
    if (!isOnlineGame()) {
        ++p.m_numberWinStreakQuickplay;
        unlockSeries(p.m_numberWinStreakQuickplay, kQuickplayStreak, kQuickplayStreakSeries);
        // w is the number of rounds won in this match, so the match has to run to at least 7 round
        // wins for this to be reachable.
        if (w >= getThreshold(kSimplyTheBestWins) && setupRules().difficulty == 2) unlock(kSimplyTheBest);
    }
    // The count here is the match's own round wins, not a saved total: winning with 5 and no
    // pellet eaten unlocks the steps for 3 and 5.
    if (!m_atePowerPellet) unlockSeries(w, kSugarWins, kSugarSeries);
    // Runs before the test below, so that a week completed by this very win is already in the
    // streak.
    updateWeeklyStreak();
    unlockSeries(p.m_currentWeeklyStreak, kWeeklyStreak, kWeeklyStreakSeries);
    if (isArenaGame()) {
        ++p.m_currentArenaWinStreak;
        unlockSeries(p.m_currentArenaWinStreak, kArenaStreak, kArenaStreakSeries);
    }
}

void AchievementManager::breakQuickplayStreak() {
    SaveProgressionData& p = progression();
    p.m_quickplayStreakReset = true;
    p.m_numberWinStreakQuickplay = 0;
    saveProgression();
}

void AchievementManager::breakArenaStreak() {
    SaveProgressionData& p = progression();
    p.m_arenaStreakReset = true;
    p.m_currentArenaWinStreak = 0;
    saveProgression();
}

void AchievementManager::onRoundLost(int32_t w) {
    if (isTutorial()) return;
    // w is the winner's score, so reaching firstTo means the match is lost, not just the round.
    // With firstTo at 3, a w of 2 keeps the quick-play streak and a w of 3 breaks it.
    if (w >= setupRules().firstTo && !isOnlineGame()) breakQuickplayStreak();
    // Every round the local player does not win breaks the arena streak, even in a match it wins.
    if (isArenaGame()) breakArenaStreak();
    onRoundEnded(w);
}

void AchievementManager::onRoundEnded(int32_t w) {
    if (isTutorial()) return;
    const bool online = isOnlineGame();
    // Marked before the tests below, so the setup just played counts towards having used all
    // settings.
    SaveGame::get().markBattleSetupUsed(UserData::get().currentSetup, online);
    const SaveProgressionData& p = progression();
    if (online) {
        if (p.haveAllMultiSettingsBeenUsed(durationPresetCount())) unlock(kMeddler);
    } else if (p.haveAllSoloSettingsBeenUsed(durationPresetCount())) {
        unlock(kTinkerer);
    }
    // Saves what the count methods raised during the round, as they do not save themselves.
    saveProgression();
    resetObservations();
    // Cleared only when the match is decided, so a pellet eaten in the first round still rules out
    // the sugar series at the end.
    if (w >= setupRules().firstTo) m_atePowerPellet = false;
}

void AchievementManager::onLeaveGame() {
    if (isTutorial()) return;
    if (!isOnlineGame()) breakQuickplayStreak();
    if (isArenaGame()) breakArenaStreak();
    // Needed for an online game outside the arena, where neither branch above has saved the
    // round's counts.
    saveProgression();
    resetObservations();
    m_atePowerPellet = false;
}

void AchievementManager::onRulesRead() {
    progression().m_hasRedRules = true;
    saveProgression();
    unlock(kLibrarian);
}

void AchievementManager::countGhostBusterSeries() {
    if (isTutorial()) return;
    // Two counts rise for each ghost: this one, cleared with the round, and the saved lifetime one
    // below, which feeds the series.
    if (++m_ghostsEatenThisRound >= getThreshold(kGhostsInARound)) unlock(kGhostBuster);
    SaveProgressionData& p = progression();
    unlockSeries(++p.m_numberRedGhostEaten, kGhostsEaten, kGourmetSeries);
}

void AchievementManager::countChomperSeries() {
    if (isTutorial()) return;
    if (++m_opponentsEatenThisRound >= getThreshold(kOpponentsInARound)) unlock(kDevastator);
    SaveProgressionData& p = progression();
    unlockSeries(++p.m_numberOpponentsEaten, kOpponentsEaten, kChomperSeries);
}

void AchievementManager::countBumperSeries() {
    if (isTutorial()) return;
    SaveProgressionData& p = progression();
    unlockSeries(++p.m_numberKillingBumps, kKillingBumps, kBumperSeries);
}

void AchievementManager::countHungerSeries() {
    if (isTutorial()) return;
    SaveProgressionData& p = progression();
    unlockSeries(++p.m_numberGulpdotsEaten, kDotsEaten, kHungrySeries);
}

void AchievementManager::reportFedUp() {
    if (isTutorial()) return;
    unlock(kFedUp);
}

void AchievementManager::countEaterSeries() {
    if (isTutorial()) return;
    // Rules out the sugar series until the match is decided or left.
    m_atePowerPellet = true;
    SaveProgressionData& p = progression();
    unlockSeries(++p.m_numberPowerPelletEaten, kPowerPelletsEaten, kEaterSeries);
}

void AchievementManager::onWeeklyChallengeClaimed() {
    SaveProgressionData& p = progression();
    ++p.m_weeklyChallengesClaimed;
    // Saved here because a claim is not followed by onRoundEnded, which saves the other counts.
    saveProgression();
    unlockSeries(p.m_weeklyChallengesClaimed, kWeeklyChallenges, kChallengerSeries);
}

void AchievementManager::reportLeagueLoyalty() {
    const LeagueMgr& leagues = SaveGame::get().getLeagueMgr();
    // The 1 added stands for the current league: two consecutive past leagues give 3, enough for
    // the first step of 3, 6 and 12.
    unlockSeries(leagues.countConsecutivePastLeagues(leagues.getCurrentLeague()) + 1, kConsecutiveLeagues, kLoyaltySeries);
}

// Walks up from Bronze 2 and unlocks each step the ranking has reached, so steps that were jumped
// over are unlocked as well. Index and step advance together, which relies on next() following the
// order of the names from "Bronze2" to "Legendary". A ranking that reaches just the first three
// steps unlocks 42, 43 and 44.
void AchievementManager::reportLeagueRankings(const LeagueRanking& ranking) {
    LeagueRanking step(LeagueRanking::BRONZE, 2);
    for (int32_t index = kFirstLeagueRanking; index <= kLastLeagueRanking && ranking.isAtLeast(step); ++index) {
        unlock(index);
        step = step.next();
    }
}

// On false, week and year are left untouched, so callers must test the result before using them.
bool AchievementManager::currentWeek(int32_t& week, int32_t& year) const {
    Kesto::TimeMgr* time = Kesto::TimeMgr::getSingleton();
    if (!time) return false;
    const Kesto::Date today = time->getLocalDate();
    if (!today.isValid()) return false;
    week = time->getWeekOfYear(today);
    year = today.year;
    return true;
}

bool AchievementManager::wasLastWeek(int32_t week, int32_t year, int32_t currentWeek, int32_t currentYear) {
    // Week 1 follows the last week of the year before, whose number depends on that year's length
    // in weeks; subtracting 1 would give week 0 here.
    if (currentWeek == 1 && year == currentYear - 1) {
        // The year's weekday of 31 December shifts: 53 weeks when p(year) = 6 or p(year - 1) = 5.
        const auto p = [](int32_t y) { return (y + y / 4 - y / 100 + y / 400) % 7; };
        const int32_t lastWeek = p(year) == 6 || p(year - 1) == 5 ? 53 : 52;
        return week == lastWeek;
    }
    return week == currentWeek - 1 && year == currentYear;
}

bool AchievementManager::wasLastWeek(int32_t week, int32_t year) const {
    int32_t cw = 0, cy = 0;
    return currentWeek(cw, cy) && wasLastWeek(week, year, cw, cy);
}

// Keeps two records: the wins of the current week, and the last week that reached the required
// number of wins, from which the streak is counted. Called from match wins alone, so a streak that
// has lapsed keeps its old value in the save until the next win. Without a date nothing changes.
void AchievementManager::updateWeeklyStreak() {
    int32_t cw = 0, cy = 0;
    if (!currentWeek(cw, cy)) return;
    SaveProgressionData& p = progression();
    if (p.m_lastWeeklyWinWeekID == cw && p.m_lastWeeklyWinYear == cy) {
        ++p.m_numberWinsThisWeek;
    } else {
        p.m_lastWeeklyWinWeekID = cw;
        p.m_lastWeeklyWinYear = cy;
        // A new week starts at 1 because the win being handled belongs to it.
        p.m_numberWinsThisWeek = 1;
    }
    // Read before the fields are rewritten below, since both the reset and the increment depend on
    // the state before this win.
    const bool serieThisWeek = p.m_lastWeeklyWinSerieWeekID == cw && p.m_lastWeeklyWinSerieYear == cy;
    // The streak survives if the last completed week is this one or the one before. With weeks 10
    // and 11 completed, a win in week 12 keeps the streak at 2; if week 12 stays incomplete, the
    // first win in week 13 resets it to 0.
    if (!serieThisWeek && !wasLastWeek(p.m_lastWeeklyWinSerieWeekID, p.m_lastWeeklyWinSerieYear, cw, cy))
        p.m_currentWeeklyStreak = 0;
    // A week adds to the streak once: the fifth win completes it, and a sixth finds serieThisWeek
    // true and adds nothing.
    if (p.m_numberWinsThisWeek >= getThreshold(kWinsPerWeek) && !serieThisWeek) {
        p.m_lastWeeklyWinSerieWeekID = cw;
        p.m_lastWeeklyWinSerieYear = cy;
        ++p.m_currentWeeklyStreak;
    }
}
