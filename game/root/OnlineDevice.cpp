#include "game/world/OnlineDevice.h"

#include "game/online/OnlineMgr.h"
#include "game/world/GameEngine.h"

bool isOnlineHost(GameEngine& engine) { return engine.getOnlineMgr().isHost(); }

int16_t getLocalOnlineIndex(GameEngine& engine) { return engine.getOnlineMgr().getLocalPlayerIndex(); }

const char* getOnlinePlayerName(GameEngine& engine, uint16_t index) {
    const OnlinePlayerInfo* player = engine.getOnlineMgr().findPlayer(index);
    return player ? player->name : nullptr;
}

int16_t currentLocalOnlineIndex(int16_t none) {
    const OnlineMgr* online = OnlineMgr::getInstance();
    return online ? online->getLocalPlayerIndex() : none;
}
