// How a match applies its setup and game-flow events: pause, the rules screen, readiness, the game
// setup, the end of battle-arena matchmaking, the next game's parameters and the end of a game (their
// checks are in game/rules/events/SetupFlowEvents.cpp).

#include "engine/core/log/Log.h"
#include "game/playerdata/UserData.h"
#include "game/rules/events/EventLink.h"
#include "game/rules/GameMode.h"
#include "game/rules/GameModeServices.h"
#include "game/rules/MatchEventServices.h"
#include "game/rules/PlayerSlots.h"
#include "game/rules/battle/BattleRules.h"
#include "game/rules/events/EventHandlers.h"
#include "game/world/CubeSkinSetting.h"
#include "game/rules/RulesEngine.h"
#include "game/world/GameParams.h"

#include <array>
#include <cstring>
#include <string>
#include <vector>

using Kesto::printText;

namespace {

// The values of getGameKind told apart below; a game of any other kind skips the steps tied to a
// kind.
constexpr int32_t kGameKindOnline = 1;
constexpr int32_t kGameKindCouch = 2;
constexpr int32_t kGameKindArena = 3;

} // namespace

void MatchEventServices::onPauseEvent(EventMgr&, const PauseEvent& e) {
    RulesEngine* engine = RulesEngine::getInstance();
    // A battle-arena match ignores pause events, so it cannot be halted this way.
    if (!engine || getGameKind() == kGameKindArena) return;
    // The in-game interface may refuse the state; then nothing changes.
    engine->setUIStateWith(e.uiState, e.argument);
}

void MatchEventServices::onReadingRulesEvent(EventMgr& mgr, const ReadingRulesEvent& e) {
    PlayerSlots& slots = PlayerSlots::get();
    // The slot is tested before anything else, so an unknown one neither pauses the game nor
    // stores a flag. The cast reads 0xFFFF as -1.
    if (!slots.slotAt(static_cast<int16_t>(e.slot), "reading rules")) return;
    if (RulesEngine* engine = RulesEngine::getInstance()) {
        // Starting to read posts a pause event in the local player's name instead of setting the
        // state here, so it takes the same path as any other pause, including the arena exception
        // in onPauseEvent.
        if (e.reading == 1) {
            const uint16_t local = static_cast<uint16_t>(localEventSender());
            // The game resumes by itself only when slots 1 to 3 are all bots. Anything else in one
            // of them leaves the interface state alone, since another player may still need the
            // pause.
            mgr.postEvent(PauseEvent::make(local, engine->getGameTime(), 1, local));
        } else if (e.reading == 0 && slots[1].kind == PlayerSlot::kBot && slots[2].kind == PlayerSlot::kBot &&
                   slots[3].kind == PlayerSlot::kBot) {
            engine->setUIState(RulesEngine::kUIRunning);
        }
    }
    // The flag is stored with or without an engine. A reading value of 2 counts as reading here,
    // though it triggers neither branch above.
    slots.setSlotValue(static_cast<int16_t>(e.slot), e.reading != 0);
}

void MatchEventServices::onPlayerReadyEvent(EventMgr& mgr, const PlayerReadyEvent& e) {
    EventLink* online = mgr.getLink();
    // This device's own readiness is skipped, so an event that comes back to its sender does not
    // overwrite the local state.
    if (!online || static_cast<int16_t>(e.slot) == online->getLocalPlayerIndex()) return;
    online->setPlayerState(e.slot, static_cast<int16_t>(e.ready));
}

void MatchEventServices::onGameSetupEvent(EventMgr& mgr, const GameSetupEvent& e) {
    // The check comes before the first write, so a refused setup leaves the previous one whole.
    if (!checkEvent(mgr, e)) return;
    const std::string sender = "game setup from slot " + std::to_string(e.senderSlot);
    UserData& user = UserData::get();
    BattleGameSetup& current = user.currentSetup;
    // The rules record, its damaged fields brought into range (each logged with the sender).
    NetworkableBattleGameSetupInfo& rules = current.rules;
    rules.version = e.battle.version;
    rules.firstTo = static_cast<uint16_t>(e.battle.firstTo);
    rules.completeWithBots = e.battle.completeWithBots != 0;
    rules.gameDurationTimer = e.battle.gameDurationTimer;
    rules.enableGhost = e.battle.enableGhost != 0;
    rules.difficulty = e.battle.difficulty;
    rules.skinType = e.battle.skinType;
    rules.skinTypeRandomPool = e.battle.skinTypeRandomPool;
    // The fields above are copied raw and corrected here in place. Code after this point must read
    // rules and not e.battle, or it would see values before correction.
    rules.checkFields(sender.c_str());
    user.playerIndexPool.setCount(e.playerCount, sender.c_str());
    user.playerIndexPool.mode = e.gameMode;
    current.clearPowerUps();
    current.clearPowerDowns();
    // Only exactly 1 switches a power on: a 2 leaves it off, whereas the flags above take any
    // non-zero value as true.
    for (int32_t id = 0; id < BattleGameSetup::kPowerCount; ++id) current.setPowerUp(id, e.powerUps[id] == 1);
    for (int32_t id = 0; id < BattleGameSetup::kPowerCount; ++id) current.setPowerDown(id, e.powerDowns[id] == 1);
    // The game mode's view of it.
    GameModeServices::BattleSetup& setup = GameModeServices::get().setup;
    // Taken from the stored setup, not the event. The default services answer from this copy, so
    // without the update they would go on reporting the previous setup's powers.
    setup.powerUpsActivated = current.hasPowerUpsActivated();
    setup.powerDownsActivated = current.hasPowerDownsActivated();
    setup.enableGhost = rules.enableGhost;
    setup.completeWithBots = rules.completeWithBots;
    const int32_t kind = getGameKind();
    // Runs last, so a menu that refreshes itself reads the finished setup.
    if (kind == kGameKindOnline || kind == kGameKindCouch || kind == kGameKindArena) onSetupChanged(kind);
}

void MatchEventServices::fillCurrentSetup(GameSetupEvent& setup) {
    const UserData& user = UserData::get();
    const BattleGameSetup& current = user.currentSetup;
    const NetworkableBattleGameSetupInfo& rules = current.rules;
    // getGameClock is virtual and asks metaHost when one is set, so the setup carries the clock
    // the match really runs on.
    setup.gameClock = static_cast<uint64_t>(getGameClock());
    setup.gameMode = user.playerIndexPool.mode;
    setup.playerCount = static_cast<int16_t>(user.playerIndexPool.getCount());
    // Starts from a fresh record, so a field not assigned below holds its default and not
    // something left by the caller.
    setup.battle = BattleGameSetupRecord();
    setup.battle.version = rules.version;
    setup.battle.firstTo = static_cast<int16_t>(rules.firstTo);
    setup.battle.completeWithBots = rules.completeWithBots ? 1 : 0;
    setup.battle.gameDurationTimer = rules.gameDurationTimer;
    setup.battle.enableGhost = rules.enableGhost ? 1 : 0;
    setup.battle.difficulty = rules.difficulty;
    setup.battle.skinType = rules.skinType;
    setup.battle.skinTypeRandomPool = rules.skinTypeRandomPool;
    for (int32_t id = 0; id < BattleGameSetup::kPowerCount; ++id) {
        // Written as 1 or 0 because onGameSetupEvent takes only 1 as on; the two loops must stay
        // in step.
        setup.powerUps[id] = current.isPowerUpActivated(id) ? 1 : 0;
        setup.powerDowns[id] = current.isPowerDownActivated(id) ? 1 : 0;
    }
}

void MatchEventServices::onArenaMatchmakingOverEvent(EventMgr& mgr, const ArenaMatchmakingOverEvent& e) {
    // With the menu closed the whole event is dropped, including the setup it carries.
    if (!isArenaSetupMenuActive()) return;
    showMatchReady();
    // The carried setup goes through the same check and correction as one sent on its own.
    onGameSetupEvent(mgr, e.setup);
}

void MatchEventServices::onNextGameParamsEvent(EventMgr& mgr, const NextGameParamsEvent& e) {
    // Nothing has been touched yet, so a refused event leaves sounds, slots and session as they
    // were.
    if (!checkEventFields(e)) return;
    GameModeServices& mode = GameModeServices::get();
    mode.playPlayStart();
    mode.stopMusic();
    // The reset comes before the new parameters are stored, so it cannot wipe them. Values other
    // than 1 keep the current match record.
    if (e.newSetup == 1) GameMode::reset();

    PlayerSlots& slots = PlayerSlots::get();
    slots.levelIndex = e.levelIndex;
    slots.nextGame = true;
    session.skinVariant[0] = e.skinVariant[0];
    session.skinVariant[1] = e.skinVariant[1];
    // The same pair is kept twice: in the session for the meta state, and here as the setting that
    // pickNextSkinVariant later advances.
    currentCubeSkinSetting() = CubeSkinSetting{e.skinVariant[0], e.skinVariant[1]};
    int16_t order[4];
    // The order is needed in three forms: unsigned for the session, a plain signed array for the
    // engine's spawn order and a std::array for the player index pool. One loop fills them all so
    // that they cannot differ.
    std::array<int16_t, PlayerIndexPool::kSlotCount> indices{};
    for (size_t i = 0; i < 4; ++i) {
        session.playerOrder[i] = e.playerOrder[i];
        order[i] = static_cast<int16_t>(e.playerOrder[i]);
        indices[i] = order[i];
    }
    RulesEngine::setSpawnOrder(order);
    UserData::get().playerIndexPool.setSlotIndices(indices);
    session.matchSeed = e.seed;
    // The session keeps the seed signed while the engine and the target take it unsigned: a seed
    // of -1 reaches both as 4294967295.
    RulesEngine::setMatchSeed(static_cast<uint32_t>(e.seed));
    if (matchSeedTarget) matchSeedTarget(static_cast<uint32_t>(e.seed));

    const std::string path = GameMode::getLevelPath(e.playerCount, e.levelIndex);
    if (levelNameTarget) levelNameTarget(path);
    RulesEngine* engine = RulesEngine::getInstance();
    // While a game is still running the next level is only marked as pending and the interface
    // told; no match is started over it. Without a started game the event itself starts the match.
    if (engine && engine->isGameStarted()) {
        engine->setNextLevelPending();
        session.nextLevelName = path;
        ++session.endOfGameShown;
        if (InGameUI* ui = engine->getInGameUI()) ui->onNextGameParams();
    } else {
        session.nextLevelName = path;
        const int32_t kind = getGameKind();
        // The counts rise whether or not a link or metaHost exists. A couch game adds to neither
        // and gets only the level path.
        if (kind == kGameKindArena) ++session.matchStarts, ++session.rulesReveals;
        if (kind == kGameKindOnline) ++session.matchStarts, ++session.gameStartsReceived;
        // No level runs yet: the lobby's match starts.
        if (EventLink* online = mgr.getLink(); online && (kind == kGameKindArena || kind == kGameKindOnline))
            online->startMatch();
        // The host is told after the link has started its match, and by kind: one call for online,
        // the other for the arena.
        if (metaHost && kind == kGameKindOnline) metaHost->onGameStartReceived();
        if (metaHost && kind == kGameKindArena) metaHost->revealBattleArenaRules();
    }

    // Done on both paths and after startMatch, so readiness set by onPlayerReadyEvent for the last
    // game does not carry over to the next.
    if (EventLink* online = mgr.getLink()) online->resetPlayerStates();
}

void MatchEventServices::onEndGameEvent(EventMgr&, const EndGameEvent& e) {
    if (!checkEventFields(e)) return;
    // The end of a game waits for the level's start.
    RulesEngine* engine = RulesEngine::getInstance();
    if (!engine || !engine->isGameStarted()) return;
    // A restart has no winner even if a slot is given: slot 2 wins with another end kind but not
    // with a restart. Negative slots are caught before the cast, which would turn -1 into 65535.
    const uint16_t winner = e.endKind == GameMode::kResultRestart || e.slot < 0 ? GameMode::kNoWinner : static_cast<uint16_t>(e.slot);
    Kesto::logMessage("[game] end of game: kind %d, slot %d\n", static_cast<int>(e.endKind), static_cast<int>(e.slot));
    GameMode::onEndGame(e.endKind, e.timeLeft, winner);
}
