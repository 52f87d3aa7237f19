/*
 * Answers the game-mode rules' requests by passing each on to its owner: the save game, the
 * achievements, the view services, the running world's systems or the running engine's interface.
 * Requests with a tally raise it before forwarding, so onLessonOver counts even when no interface
 * is there to be told. Systems and interfaces are looked up anew for each call and may be absent.
 */
#include "game/rules/GameModeServices.h"

#include "game/characters/AchievementHooks.h"
#include "game/characters/CharacterServices.h"
#include "game/playerdata/SaveGame.h"
#include "game/playerdata/UserData.h"
#include "game/rules/RulesQueries.h"
#include "game/world/CubeSkinSetting.h"
#include "game/rules/glitch/GlitchwaveSystem.h"
#include "game/rules/outro/IngameOutroSystem.h"
#include "game/rules/RulesEngine.h"
#include "game/world/GameViewServices.h"
#include "game/world/RunningWorld.h"

void GameModeServices::onRoundWon(int32_t roundsWon) { AchievementHooks::get().onRoundWon(roundsWon); }

void GameModeServices::onRoundNotWon(int32_t roundsWon) { AchievementHooks::get().onRoundLost(roundsWon); }

void GameModeServices::startOutro(int32_t winnerSlot) {
    if (IngameOutroSystem* outro = runningWorldSystem<IngameOutroSystem>()) outro->startOutro(winnerSlot);
}

int32_t GameModeServices::countPlayersInGame() {
    // A player whose ghost will come back still counts, so this can exceed the number alive: one
    // title character in the game and two such ghosts give 3.
    return countTitleCharactersInGame() + CharacterServices::get().countComeBackGhosts();
}

int32_t GameModeServices::countAliveGulpers() { return countAliveTitleCharacters(); }

void GameModeServices::setGlitchClock(int64_t clock) {
    // The clock is stored first, so it is kept even when no glitch system runs to receive it.
    glitchClock = clock;
    if (GlitchwaveSystem* glitch = runningWorldSystem<GlitchwaveSystem>()) glitch->setClock(clock);
}

void GameModeServices::countDailyBonusGame() {
    ++counts.dailyBonusGames;
    SaveGame::get().getLeagueMgr().countDailyBonusGame();
}

void GameModeServices::addVictory() {
    ++counts.victories;
    SaveGame::get().getLeagueMgr().addVictory();
}

void GameModeServices::addGamePlayed() {
    ++counts.gamesPlayed;
    SaveGame::get().getSkinMgr().addGamePlayed();
}

void GameModeServices::saveSkins() {
    ++counts.skinSaves;
    SaveGame::get().saveSkins();
}

void GameModeServices::saveLeagues() {
    ++counts.leagueSaves;
    SaveGame::get().saveLeagues();
}

void GameModeServices::saveProgressionData() {
    ++counts.progressionSaves;
    SaveGame::get().saveProgressionData(true);
}

void GameModeServices::markMeaningfulGame() { SaveGame::get().getProgression().m_hadOneMeaningfulGame = true; }

void GameModeServices::spawnHeartBeatFX(float x, float y) {
    ++counts.heartBeats;
    GameViewServices::get().spawnHeartBeatFX(x, y);
}

SaveProgressionData& GameModeServices::progression() { return SaveGame::get().getProgression(); }

void GameModeServices::pickNextSkinVariant() {
    CubeSkinSetting& setting = currentCubeSkinSetting();
    // The leading :: picks the free function; the bare name would find this method, which takes no
    // arguments. The reference makes the assignment change the current setting itself.
    setting = ::pickNextSkinVariant(setting, UserData::get().currentSetup.rules);
}

bool GameModeServices::isWinScreenStopped() {
    InGameUI* ui = RulesEngine::getRunningUI();
    // Without an interface no win screen can be showing, so the answer is true and a caller
    // waiting on it can go on.
    return !ui || ui->isWinScreenStopped();
}

void GameModeServices::onLessonOver() {
    ++counts.lessonOvers;
    if (InGameUI* ui = RulesEngine::getRunningUI()) ui->onLessonOver();
}
