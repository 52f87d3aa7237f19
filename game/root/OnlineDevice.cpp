/*
 * Answers questions about the online match and passes on two requests, the removal of a player and
 * a received character state. Functions given an engine ask that engine's manager. The others look
 * for a manager or system themselves, and where none is found they return the caller's fallback or
 * do nothing.
 */
#include "game/world/OnlineDevice.h"

#include "game/online/OnlineCharacterSystem.h"
#include "game/online/OnlineMgr.h"
#include "game/world/GameEngine.h"
#include "game/world/RunningWorld.h"

bool isOnlineHost(GameEngine& engine) { return engine.getOnlineMgr().isHost(); }

int16_t getLocalOnlineIndex(GameEngine& engine) { return engine.getOnlineMgr().getLocalPlayerIndex(); }

const char* getOnlinePlayerName(GameEngine& engine, uint16_t index) {
    const OnlinePlayerInfo* player = engine.getOnlineMgr().findPlayer(index);
    return player ? player->name : nullptr;
}

int16_t processLocalOnlineIndex(int16_t none) {
    const OnlineMgr* online = OnlineMgr::getInstance();
    return online ? online->getLocalPlayerIndex() : none;
}

namespace {
// The current engine's manager comes first; the process-wide one is asked only while there is no
// engine.
OnlineMgr* matchOnlineMgr() {
    if (GameEngine* engine = GameEngine::getInstance()) return &engine->getOnlineMgr();
    return OnlineMgr::getInstance();
}
} // namespace

bool hasMatchOnlineManager() { return matchOnlineMgr() != nullptr; }

int16_t matchLocalOnlineIndex(int16_t none) {
    const OnlineMgr* online = matchOnlineMgr();
    return online ? online->getLocalPlayerIndex() : none;
}

void removeMatchOnlinePlayer(uint16_t index) {
    if (OnlineMgr* online = matchOnlineMgr()) online->removePlayer(index);
}

void applyReceivedCharacterState(const CharacterStateEvent& e) {
    if (OnlineCharacterSystem* replication = runningWorldSystem<OnlineCharacterSystem>()) replication->applyStateEvent(e);
}
