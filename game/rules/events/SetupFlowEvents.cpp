// The checks of the setup and game-flow events a peer sends: a game mode, player count, negative
// duration, skin type or kind, level index, end kind or slot out of range is refused before anything is built from it, and the
// host's decisions (the next game, the end of a game, the pause) are taken from the host alone.

#include "engine/core/log/Log.h"
#include "game/rules/GameMode.h"
#include "game/rules/PlayerSlots.h"
#include "game/rules/battle/BattleRules.h"
#include "game/rules/events/EventHandlers.h"
#include "game/playerdata/NetworkableBattleGameSetupInfo.h"
#include "game/world/CubeSkinSetting.h"
#include "game/world/GameParams.h"

using Kesto::printText;

namespace {

bool isPlayerCount(int32_t count) { return count >= BattleRules::kMinPlayers && count <= BattleRules::kMaxPlayers; }

} // namespace

bool checkEvent(EventMgr& mgr, const PauseEvent& e) {
    // A UI state is 0 (play) or 1 (paused); the argument names a player slot or none (-1).
    if (e.uiState > 1 || e.argument < -1 || e.argument >= PlayerSlots::kSlotCount) {
        printText("[events] warning: pause to state %u with argument %d from slot %d refused\n",
                  static_cast<unsigned>(e.uiState), e.argument, e.senderSlot);
        return false;
    }
    return mgr.acceptHostDecision(e.senderSlot, "pause");
}

bool checkEvent(EventMgr&, const PlayerReadyEvent& e) {
    if (e.ready >= 1 && e.ready <= 4) return true;
    Kesto::logMessage("[events] warning: ready step %u from slot %d refused\n", static_cast<unsigned>(e.ready), e.senderSlot);
    return false;
}

bool checkEvent(EventMgr&, const GameSetupEvent& e) {
    const size_t durations = getBattleConfig().gameDurationTimes.size();
    const int32_t duration = e.battle.gameDurationTimer;
    if (e.gameMode != GameMode::kBattle && e.gameMode != GameMode::kLearn) {
        printText("[game] warning: game setup: game mode %d is refused\n", e.gameMode);
        return false;
    }
    if (!isPlayerCount(e.playerCount)) {
        printText("[game] warning: game setup: player count %d is refused\n", e.playerCount);
        return false;
    }
    if (duration < 0) {
        printText("[game] warning: game setup from slot %d: duration %d is refused\n", e.senderSlot, duration);
        return false;
    }
    if (e.battle.skinType < 0 || e.battle.skinType > NetworkableBattleGameSetupInfo::kSkinTypeRotating) {
        printText("[game] warning: game setup from slot %d: skin type %d is refused\n", e.senderSlot, e.battle.skinType);
        return false;
    }
    // A device configured with fewer durations than the sender plays the last one it has (the
    // setup brings the index to it at every use), so the match still starts.
    if (static_cast<size_t>(duration) >= durations) {
        printText("[game] game setup from slot %d: duration %d is not one of the %zu durations here; the last one is played\n",
                  e.senderSlot, duration, durations);
    }
    return true;
}

bool checkEvent(EventMgr& mgr, const ArenaMatchmakingOverEvent& e) { return checkEvent(mgr, e.setup); }

bool checkEvent(EventMgr& mgr, const NextGameParamsEvent& e) {
    return mgr.acceptHostDecision(e.senderSlot, "next game parameters") && checkEventFields(e);
}

bool checkEventFields(const NextGameParamsEvent& e) {
    if (!isPlayerCount(e.playerCount) || e.levelIndex < 0 || e.levelIndex >= BattleRules::kLevelCount) {
        printText("[game] warning: next game from slot %d: %d players and level %d are refused\n", e.senderSlot, e.playerCount,
                  e.levelIndex);
        return false;
    }
    // The variant may be any value (the presets take their default column for others); the kind
    // chooses the wall builder's skin and must be one.
    if (!CubeSkinSetting::isKind(e.skinVariant[0])) {
        printText("[game] warning: next game from slot %d: skin kind %u is refused\n", e.senderSlot,
                  static_cast<unsigned>(e.skinVariant[0]));
        return false;
    }
    return true;
}

bool checkEvent(EventMgr& mgr, const EndGameEvent& e) {
    return mgr.acceptHostDecision(e.senderSlot, "end of game") && checkEventFields(e);
}

bool checkEventFields(const EndGameEvent& e) {
    if (e.endKind < GameMode::kResultWinner || e.endKind > GameMode::kResultRestart ||
        (e.endKind != GameMode::kResultRestart && (e.slot < -1 || e.slot >= PlayerSlots::kSlotCount))) {
        printText("[game] warning: end of game: kind %d with slot %d is refused\n", e.endKind, e.slot);
        return false;
    }
    return true;
}
