#include "game/world/MatchServices.h"
#include "game/world/GameServices.h"

#include "engine/core/hash/HashedName.h"
#include "game/characters/PlayerServices.h"
#include "game/presentation/CubeSkin.h"
#include "game/rules/GameMode.h"
#include "game/rules/PlayerSlots.h"
#include "game/playerdata/UserData.h"
#include "game/world/GameParams.h"
#include "game/root/GameEngine.h"
#include "game/world/GameEventHooks.h"

#include <cstring>

MatchServices& MatchServices::get() { return GameServices::current().serviceOf<MatchServices>(); }

void MatchServices::install(MatchServices* services) { GameServices::current().install(services); }

namespace {
InGameUI* engineUI() { return GameEngine::getRunningUI(); }
} // namespace

int32_t MatchServices::getUIState() {
    InGameUI* ui = engineUI();
    return !ui || ui->isGameRunning() ? 1 : 0;
}

bool MatchServices::acceptsUIState(int32_t state) {
    InGameUI* ui = engineUI();
    return !ui || ui->acceptsUIState(state);
}

void MatchServices::enterUIState(int32_t state, int32_t argument) {
    (void)state;
    if (InGameUI* ui = engineUI()) ui->enterUIState(argument);
}

void MatchServices::leaveUIState(int32_t state, int32_t argument) {
    (void)state, (void)argument;
    if (InGameUI* ui = engineUI()) ui->leaveUIState();
}

bool MatchServices::isOutroOver() {
    InGameUI* ui = engineUI();
    return !ui || ui->isOutroOver();
}

void MatchServices::showPauseButton() {
    if (InGameUI* ui = engineUI()) ui->showPauseButton();
}

void MatchServices::hidePauseButton() {
    if (InGameUI* ui = engineUI()) ui->hidePauseButton();
}

void MatchServices::onRoundStart() {
    if (InGameUI* ui = engineUI()) ui->onRoundStart();
}

int32_t MatchServices::getGameMode() { return UserData::get().playerIndexPool.mode; }
int32_t MatchServices::getGameKind() { return UserData::get().gameKind; }

int32_t MatchServices::getGameDurationTimer() {
    const size_t presets = getBattleConfig().gameDurationTimes.size();
    return UserData::get().currentSetup.getGameDurationIndex(static_cast<int32_t>(presets));
}

bool MatchServices::areGhostsAllowed() { return GameMode::areGhostsAllowed(); }
bool MatchServices::isHurryUp() { return GameMode::isHurryUp(); }

void MatchServices::onLevelLoad(WorldEngine& engine, int32_t restart) {
    GameMode::onLevelLoad(static_cast<GameEngine&>(engine), restart);
}

void MatchServices::afterInstantiation(WorldEngine& engine) {
    GameMode::createLevelEntity(static_cast<GameEngine&>(engine), true);
}

void MatchServices::createPlayers(WorldEngine& engine) { static_cast<GameEngine&>(engine).createPlayers(); }

int32_t MatchServices::findWaitingSlot() { return PlayerSlots::get().findWaitingSlot(); }

// The character code counts the players by its own constant.
static_assert(PlayerSlots::kSlotCount == PlayerServices::kPlayerCount);

bool MatchServices::isLocalHumanSlot(int32_t slot) {
    return PlayerSlots::isSlot(slot) && PlayerSlots::get()[slot].kind == PlayerSlot::kLocalHuman;
}

int32_t MatchServices::getRoundWinner() { return PlayerSlots::get().getRoundWinner(); }

int32_t MatchServices::getRoundsWon(int32_t slot) { return PlayerSlots::isSlot(slot) ? PlayerSlots::get()[slot].roundsWon : 0; }

bool MatchServices::areAssignedPadsConnected() { return PlayerServices::get().areAssignedPadsConnected(); }

void MatchServices::postPauseEvent(int64_t gameClock, int32_t localPlayerIndex, int32_t slot) {
    // Sender and target slots, the waiting slot, the game clock, the UI state and its argument.
    uint8_t record[kPauseEventSize] = {};
    const uint16_t sender = static_cast<uint16_t>(localPlayerIndex);
    const uint16_t target = 0xFFFF;
    const uint16_t waiting = static_cast<uint16_t>(slot);
    const uint8_t state = 1;
    const int32_t argument = -1;
    std::memcpy(record + 0, &sender, 2);
    std::memcpy(record + 2, &target, 2);
    std::memcpy(record + 4, &waiting, 2);
    std::memcpy(record + 8, &gameClock, 8);
    std::memcpy(record + 16, &state, 1);
    std::memcpy(record + 20, &argument, 4);
    GameEventHooks::get().postEvent(kPauseEventType, record, kPauseEventSize);
}

uint32_t MatchServices::teleporterGroundActor() {
    const CubeSkin* skin = getCurrentCubeSkin();
    return skin ? skin->getTeleporterGroundName() : getCubeSkin(0)->getTeleporterGroundName();
}

uint32_t MatchServices::chooseGroundActor(bool isWall, uint8_t mask, bool& nearTeleporter, int32_t column, int32_t row,
                                          int32_t teleporterColumn, int32_t teleporterRow, int32_t dx, int32_t dy) {
    const CubeSkin* skin = getCurrentCubeSkin();
    if (!skin) skin = getCubeSkin(0);
    if (!nearTeleporter) return skin->getGroundName(isWall, mask);
    return skin->getUnderTeleportGroundName(isWall, mask, nearTeleporter, column, row, teleporterColumn, teleporterRow, dx, dy);
}

int32_t MatchServices::groundRotation(bool isWall, uint8_t mask) {
    const CubeSkin* skin = getCurrentCubeSkin();
    return skin ? skin->getGroundRotation(isWall, mask) : 0;
}
