/*
 * Answers what lower code asks about online play by forwarding each question to an online manager
 * or, for a received character state, to the running game's replication system. Nothing is stored
 * here, so an answer is as current as the object behind it.
 */
#include "game/online/OnlineDeviceAnswers.h"

#include "game/online/OnlineCharacterSystem.h"
#include "game/online/OnlineEngine.h"
#include "game/online/OnlineMgr.h"
#include "game/world/RunningWorld.h"

namespace {

// The cast is unchecked, so the engine passed in must really be an OnlineEngine.
OnlineMgr& onlineMgrOf(WorldEngine& engine) { return static_cast<OnlineEngine&>(engine).getOnlineMgr(); }

// The online manager a match uses: the running engine's, else the process's.
OnlineMgr* matchOnlineMgr() {
    if (OnlineEngine* engine = OnlineEngine::getInstance()) return &engine->getOnlineMgr();
    return OnlineMgr::getInstance();
}

class OnlineMgrDevice final : public OnlineDevice {
public:
    bool isOnlineHost(WorldEngine& engine) override { return onlineMgrOf(engine).isHost(); }

    int16_t getLocalOnlineIndex(WorldEngine& engine) override { return onlineMgrOf(engine).getLocalPlayerIndex(); }

    const char* getOnlinePlayerName(WorldEngine& engine, uint16_t index) override {
        const OnlinePlayerInfo* player = onlineMgrOf(engine).findPlayer(index);
        // The name lies inside the manager's player table and must not be kept across adding or
        // removing players.
        return player ? player->name : nullptr;
    }

    int16_t processLocalOnlineIndex(int16_t none) override {
        const OnlineMgr* online = OnlineMgr::getInstance();
        // A manager whose index is not set answers -1; none is returned just when there is no
        // manager.
        return online ? online->getLocalPlayerIndex() : none;
    }

    bool hasMatchOnlineManager() override { return matchOnlineMgr() != nullptr; }

    int16_t matchLocalOnlineIndex(int16_t none) override {
        const OnlineMgr* online = matchOnlineMgr();
        return online ? online->getLocalPlayerIndex() : none;
    }

    void removeMatchOnlinePlayer(uint16_t index) override {
        if (OnlineMgr* online = matchOnlineMgr()) online->removePlayer(index);
    }

    void applyReceivedCharacterState(const CharacterStateEvent& e) override {
        // Without a replication system the state is dropped.
        if (OnlineCharacterSystem* replication = runningWorldSystem<OnlineCharacterSystem>()) replication->applyStateEvent(e);
    }
};

} // namespace

OnlineDevice& onlineDeviceAnswers() {
    static OnlineMgrDevice answers;
    return answers;
}
