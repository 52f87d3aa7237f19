// How a match applies its setup and game-flow events: pause, the rules screen, readiness, the game
// setup, the end of battle-arena matchmaking, the next game's parameters and the end of a game (their
// checks are in game/rules/events/SetupFlowEvents.cpp).

#include "engine/core/log/Log.h"
#include "game/online/OnlineMgr.h"
#include "game/rules/GameMode.h"
#include "game/rules/GameModeServices.h"
#include "game/rules/MatchEventServices.h"
#include "game/rules/PlayerSlots.h"
#include "game/rules/battle/BattleRules.h"
#include "game/rules/battle/NetworkableBattleGameSetupInfo.h"
#include "game/rules/events/EventHandlers.h"
#include "game/world/GameEngine.h"
#include "game/world/GameParams.h"

#include <cstring>
#include <vector>

using Kesto::printText;

namespace {

constexpr int32_t kGameKindOnline = 1;
constexpr int32_t kGameKindCouch = 2;
constexpr int32_t kGameKindArena = 3;

} // namespace

void MatchEventServices::onPauseEvent(EventMgr&, const PauseEvent& e) {
    GameEngine* engine = GameEngine::getInstance();
    if (!engine || getGameKind() == kGameKindArena) return;
    // The in-game interface may refuse the state; then nothing changes.
    engine->setUIStateWith(e.uiState, e.argument);
}

void MatchEventServices::onReadingRulesEvent(EventMgr& mgr, const ReadingRulesEvent& e) {
    PlayerSlots& slots = PlayerSlots::get();
    if (!slots.slotAt(static_cast<int16_t>(e.slot), "reading rules")) return;
    if (GameEngine* engine = GameEngine::getInstance()) {
        if (e.reading == 1) {
            const uint16_t local = static_cast<uint16_t>(localEventSender());
            mgr.postEvent(PauseEvent::make(local, engine->getGameTime(), 1, local));
        } else if (e.reading == 0 && slots[1].kind == PlayerSlot::kBot && slots[2].kind == PlayerSlot::kBot &&
                   slots[3].kind == PlayerSlot::kBot) {
            engine->setUIState(GameEngine::kUIRunning);
        }
    }
    slots.setSlotValue(static_cast<int16_t>(e.slot), e.reading != 0);
}

void MatchEventServices::onPlayerReadyEvent(EventMgr& mgr, const PlayerReadyEvent& e) {
    OnlineMgr* online = mgr.getOnlineMgr();
    if (!online || static_cast<int16_t>(e.slot) == online->getLocalPlayerIndex()) return;
    if (OnlineMgr::PlayerRecord* player = online->findPlayer(static_cast<int16_t>(e.slot))) player->ready = e.ready;
}

void MatchEventServices::onGameSetupEvent(EventMgr& mgr, const GameSetupEvent& e) {
    if (!checkEvent(mgr, e)) return;
    NetworkableBattleGameSetupInfo& info = NetworkableBattleGameSetupInfo::get();
    info.apply(e);
    // The session's copy that the setup events are built from, and the game mode's view of it.
    m_state.gameMode = e.gameMode;
    m_state.playerCount = e.playerCount;
    m_state.battle = e.battle;
    for (int32_t id = 0; id < NetworkableBattleGameSetupInfo::kPowerCount; ++id) {
        m_state.powerUps[id] = info.isPowerUpActivated(id) ? 1 : 0;
        m_state.powerDowns[id] = info.isPowerDownActivated(id) ? 1 : 0;
    }
    GameModeServices::BattleSetup& setup = GameModeServices::get().setup;
    setup.powerUpsActivated = info.hasPowerUpsActivated();
    setup.powerDownsActivated = info.hasPowerDownsActivated();
    setup.enableGhost = e.battle.enableGhost != 0;
    setup.completeWithBots = e.battle.completeWithBots != 0;
    const int32_t kind = getGameKind();
    if (kind == kGameKindOnline || kind == kGameKindCouch || kind == kGameKindArena) onSetupChanged(kind);
}

void MatchEventServices::onArenaMatchmakingOverEvent(EventMgr& mgr, const ArenaMatchmakingOverEvent& e) {
    if (!isArenaSetupMenuActive()) return;
    showMatchReady();
    onGameSetupEvent(mgr, e.setup);
}

void MatchEventServices::onNextGameParamsEvent(EventMgr& mgr, const NextGameParamsEvent& e) {
    if (!checkEventFields(e)) return;
    GameModeServices& mode = GameModeServices::get();
    mode.playPlayStart();
    mode.stopMusic();
    if (e.newSetup == 1) GameMode::reset();

    PlayerSlots& slots = PlayerSlots::get();
    slots.levelIndex = e.levelIndex;
    slots.nextGame = true;
    session.skinVariant[0] = e.skinVariant[0];
    session.skinVariant[1] = e.skinVariant[1];
    int16_t order[4];
    for (size_t i = 0; i < 4; ++i) {
        session.playerOrder[i] = e.playerOrder[i];
        order[i] = static_cast<int16_t>(e.playerOrder[i]);
    }
    GameEngine::setSpawnOrder(order);
    session.matchSeed = e.seed;
    GameEngine::setMatchSeed(static_cast<uint32_t>(e.seed));

    const std::string path = GameMode::getLevelPath(e.playerCount, e.levelIndex);
    GameEngine* engine = GameEngine::getInstance();
    if (engine && engine->isGameStarted()) {
        engine->setNextLevelPending();
        session.nextLevelName = path;
        ++session.endOfGameShown;
    } else {
        session.nextLevelName = path;
        const int32_t kind = getGameKind();
        if (kind == kGameKindArena) ++session.matchStarts, ++session.rulesReveals;
        if (kind == kGameKindOnline) ++session.matchStarts, ++session.gameStartsReceived;
    }

    if (OnlineMgr* online = mgr.getOnlineMgr()) {
        const std::vector<OnlineMgr::PlayerRecord> players = online->getPlayers();
        for (const OnlineMgr::PlayerRecord& player : players) {
            if (OnlineMgr::PlayerRecord* record = online->findPlayer(player.slot)) record->ready = 0;
        }
    }
}

void MatchEventServices::onEndGameEvent(EventMgr&, const EndGameEvent& e) {
    if (!checkEventFields(e)) return;
    // The end of a game waits for the level's start.
    GameEngine* engine = GameEngine::getInstance();
    if (!engine || !engine->isGameStarted()) return;
    const uint16_t winner = e.endKind == GameMode::kResultRestart || e.slot < 0 ? GameMode::kNoWinner : static_cast<uint16_t>(e.slot);
    GameMode::onEndGame(e.endKind, e.timeLeft, winner);
}
