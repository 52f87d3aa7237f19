/*
 * Provides the default answers of the match services. Mode, kind and duration come from the user
 * data, pause events go out through GameEventHooks, and the remaining queries and notices are
 * passed to one root object shared by every game. The current game's GameServices decides which
 * instance get returns, and setRootAnswers has to run before any call that is passed on.
 */
#include "game/world/MatchServices.h"

#include "engine/core/log/Log.h"
#include "game/playerdata/UserData.h"
#include "game/world/GameEventHooks.h"
#include "game/world/GameParams.h"
#include "game/world/GameServices.h"

#include <cstring>

namespace {
// The composition root's answers, which the defaults below pass on. Process-wide by nature: they
// keep no state of their own and ask the running game, so every game shares them.
MatchServices* s_rootAnswers = nullptr;

MatchServices& rootAnswers() {
    KESTO_ASSERT(s_rootAnswers != nullptr, "the match services' default answers were never set");
    return *s_rootAnswers;
}
} // namespace

// Looked up on each call, so the result follows whichever game is current.
MatchServices& MatchServices::get() { return GameServices::current().serviceOf<MatchServices>(); }

void MatchServices::install(MatchServices* services) { GameServices::current().install(services); }

// Only the pointer is kept and nothing here deletes it, so the object must outlive the calls
// passed to it. It must also answer those calls itself: one left to the default would come back
// here and recurse without end.
void MatchServices::setRootAnswers(MatchServices* answers) { s_rootAnswers = answers; }

int32_t MatchServices::getGameMode() { return UserData::get().playerIndexPool.mode; }
int32_t MatchServices::getGameKind() { return UserData::get().gameKind; }

int32_t MatchServices::getGameDurationTimer() {
    const size_t presets = getBattleConfig().gameDurationTimes.size();
    return UserData::get().currentSetup.getGameDurationIndex(static_cast<int32_t>(presets));
}

// Packs the event into a byte record at fixed offsets, so its layout does not depend on struct
// padding. The last field ends at byte 24, so kPauseEventSize must be at least that.
void MatchServices::postPauseEvent(int64_t gameClock, int32_t localPlayerIndex, int32_t slot) {
    // Sender and target slots, the waiting slot, the game clock, the UI state and its argument.
    uint8_t record[kPauseEventSize] = {};
    // Slots narrow to 16 bits: slot 3 stays 3, while -1 becomes 0xFFFF, the same value the target
    // holds.
    const uint16_t sender = static_cast<uint16_t>(localPlayerIndex);
    const uint16_t target = 0xFFFF;
    const uint16_t waiting = static_cast<uint16_t>(slot);
    const uint8_t state = 1;
    const int32_t argument = -1;
    std::memcpy(record + 0, &sender, 2);
    std::memcpy(record + 2, &target, 2);
    std::memcpy(record + 4, &waiting, 2);
    // The clock starts at 8, leaving bytes 6 and 7 unused. The one-byte state at 16 likewise
    // leaves 17 to 19 free before the argument at 20; the zeroed array keeps these gaps at 0.
    std::memcpy(record + 8, &gameClock, 8);
    std::memcpy(record + 16, &state, 1);
    std::memcpy(record + 20, &argument, 4);
    // The record lives on this stack frame, so the pointer is good only for the length of the
    // call.
    GameEventHooks::get().postEvent(kPauseEventType, record, kPauseEventSize);
}

// The answers of the layers above: the game mode's rules, the player slots, the running engine's
// interface and the cube skin.
bool MatchServices::areGhostsAllowed() { return rootAnswers().areGhostsAllowed(); }
bool MatchServices::isHurryUp() { return rootAnswers().isHurryUp(); }
void MatchServices::onLevelLoad(WorldEngine& engine, int32_t restart) { rootAnswers().onLevelLoad(engine, restart); }
void MatchServices::afterInstantiation(WorldEngine& engine) { rootAnswers().afterInstantiation(engine); }
void MatchServices::createPlayers(WorldEngine& engine) { rootAnswers().createPlayers(engine); }
int32_t MatchServices::findWaitingSlot() { return rootAnswers().findWaitingSlot(); }
bool MatchServices::isLocalHumanSlot(int32_t slot) { return rootAnswers().isLocalHumanSlot(slot); }
int32_t MatchServices::getRoundWinner() { return rootAnswers().getRoundWinner(); }
int32_t MatchServices::getRoundsWon(int32_t slot) { return rootAnswers().getRoundsWon(slot); }
bool MatchServices::areAssignedPadsConnected() { return rootAnswers().areAssignedPadsConnected(); }
int32_t MatchServices::getUIState() { return rootAnswers().getUIState(); }
bool MatchServices::acceptsUIState(int32_t state) { return rootAnswers().acceptsUIState(state); }
void MatchServices::enterUIState(int32_t state, int32_t argument) { rootAnswers().enterUIState(state, argument); }
void MatchServices::leaveUIState(int32_t state, int32_t argument) { rootAnswers().leaveUIState(state, argument); }
bool MatchServices::isOutroOver() { return rootAnswers().isOutroOver(); }
void MatchServices::showPauseButton() { rootAnswers().showPauseButton(); }
void MatchServices::hidePauseButton() { rootAnswers().hidePauseButton(); }
void MatchServices::onRoundStart() { rootAnswers().onRoundStart(); }

// nearTeleporter is passed on by reference, so a change made by the root answers reaches the
// caller.
uint32_t MatchServices::chooseGroundActor(bool isWall, uint8_t mask, bool& nearTeleporter, int32_t column, int32_t row,
                                          int32_t teleporterColumn, int32_t teleporterRow, int32_t dx, int32_t dy) {
    return rootAnswers().chooseGroundActor(isWall, mask, nearTeleporter, column, row, teleporterColumn, teleporterRow,
                                           dx, dy);
}
uint32_t MatchServices::teleporterGroundActor() { return rootAnswers().teleporterGroundActor(); }
int32_t MatchServices::groundRotation(bool isWall, uint8_t mask) { return rootAnswers().groundRotation(isWall, mask); }
