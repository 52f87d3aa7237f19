// Two meta states in one process, a host and a client joined by the loopback transport, with fixed
// 16 ms frames: both apply the host's one start of the match, then walk the ready steps together
// until the countdown starts on both, only once every player has reached the fourth step.
//
// Each device is made current before its frame, as if it ran in a process of its own. The game
// world's own receive step (its online systems) is played by the test after each frame of play.

#include "game/meta/MetaStateMgr.h"

#include "engine/services/PlayersDataMgr.h"
#include "game/characters/PlayerServices.h"
#include "game/hud/GameUI.h"
#include "game/meta/MetaEditor.h"
#include "game/meta/MetaMenu.h"
#include "game/online/LoopbackComMgr.h"
#include "game/online/OnlineMgr.h"
#include "game/playerdata/SaveGame.h"
#include "game/playerdata/UserData.h"
#include "game/rules/BattleMode.h"
#include "game/rules/MatchEventServices.h"
#include "game/rules/battle/BattleRules.h"
#include "game/rules/PlayerSlots.h"
#include "game/rules/events/EventMgr.h"
#include "game/world/EventPayloads.h"
#include "game/rules/events/EventTypes.h"
#include "game/world/ActorFactory.h"
#include "game/root/GameEngine.h"
#include "game/world/GameParams.h"
#include "support/SignedInPlayers.h"
#include "OnlinePartyProfile.h"
#include "support/FakeManagers.h"
#include "support/MemorySaveStores.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Players = KestoTest::SignedInPlayers;

class QuietEngine : public GameEngine {
public:
    void stop() override {}
    int32_t execute(int64_t) override { return -1; }
};

// A device's match services, counting the next games it applied.
class DeviceEvents : public MatchEventServices {
public:
    void onNextGameParamsEvent(EventMgr& mgr, const NextGameParamsEvent& e) override {
        ++nextGames;
        MatchEventServices::onNextGameParamsEvent(mgr, e);
    }
    int nextGames = 0;
};

struct Device {
    int16_t slot = -1;
    QuietEngine* engine = nullptr;
    LoopbackComMgr* transport = nullptr;
    DeviceEvents services;
    MetaEditor editor;
    std::unique_ptr<MetaStateMgr> meta;
    std::unique_ptr<EventMgr> events;
    std::vector<uint32_t> road;
    // The frame on which it posted its fourth ready step, and the one on which its countdown began.
    int readyFrame = -1;
    int countdownFrame = -1;

    OnlineMgr& online() { return engine->getOnlineMgr(); }
    GameUI* ui() { return engine->getGameUI(); }
};

class TwoMetaStates : public testing::Test {
protected:
    static constexpr int16_t kHost = 0, kClient = 1;

    TwoMetaStates() {
        MetaTest::startOnlinePartyProfile();
        BattleMode::install(&BattleRules::instance());
        make(host, kHost);
        make(client, kClient);
        hub.setHostSlot(kHost);
        // Each knows the other player (the transport announces the players of a room).
        host.online().addOrUpdatePlayer(PlayerConnection::make(kClient, "client", 0));
        client.online().addOrUpdatePlayer(PlayerConnection::make(kHost, "host", 0));
    }
    ~TwoMetaStates() override {
        for (Device* d : {&client, &host}) {
            activate(*d);
            d->events.reset();
            d->meta.reset();
        }
        EventMgr::setInstance(nullptr);
        OnlineMgr::setInstance(nullptr);
        GameEngine::setInstance(nullptr);
        BattleMode::install(nullptr);
        UserData::get().reset();
        for (int32_t n = 1; n <= PlayerServices::kPlayerCount; ++n) PlayerServices::get().setPlayerDevice(n, PlayerServices::kNoDevice);
    }

    void make(Device& d, int16_t slot) {
        d.slot = slot;
        auto engine = std::make_unique<QuietEngine>();
        d.engine = engine.get();
        d.meta = std::make_unique<MetaStateMgr>(std::move(engine));
        d.meta->load();
        d.meta->createMenus();
        d.meta->setEditor(&d.editor);
        d.events = std::make_unique<EventMgr>(&d.online());
        d.events->setServices(&d.services);
        d.meta->bindEventServices(d.services);
        auto transport = std::make_unique<LoopbackComMgr>(hub, slot);
        d.transport = transport.get();
        d.meta->setComMgr(std::move(transport));
        d.online().setComMgr(d.transport);
        d.online().setLocalIndex(static_cast<uint16_t>(slot));
        d.meta->setGameClock(slot == kHost ? 90000 : 0);
    }
    // The device's managers become the process's.
    void activate(Device& d) {
        d.meta->makeCurrent();
        GameEngine::setInstance(d.engine);
        ActorFactory::setInstance(&d.engine->getActorFactory());
        EventMgr::setInstance(d.events.get());
        OnlineMgr::setInstance(&d.online());
    }
    // One frame of the device: the meta update; during play the painted interface and the game
    // world's receive step.
    void frame(Device& d, int number) {
        activate(d);
        d.meta->update(16);
        const uint32_t state = d.meta->getCurrentState();
        if (d.road.empty() || d.road.back() != state) d.road.push_back(state);
        if (state == MetaStateMgr::READING_RULES) d.meta->getMenu(MetaStateMgr::kTutorialMenu)->m_readyRequested = true;
        if (!d.meta->isPlaying()) return;
        if (d.readyFrame < 0 && d.meta->isCountdownStarted()) d.readyFrame = number;
        if (d.countdownFrame < 0 && d.ui() && d.ui()->m_countdownStarted) d.countdownFrame = number;
        if (d.ui()) d.ui()->m_painted = true;
        d.online().manageReceivedData();
        d.events->dispatchEvents();
    }
    void enter(Device& d, uint32_t state) {
        d.meta->setMetaState(0);
        d.meta->setNextState(state);
    }
    // The host starts the match from the online setup; the client takes it from the transport.
    void startMatch() {
        // Two players take part.
        PlayerServices::get().setPlayerDevice(1, 3);
        PlayerServices::get().setPlayerDevice(2, 3);
        for (Device* d : {&host, &client}) d->meta->setMetaState(MetaStateMgr::GAME_SETUP_ONLINE);
        activate(host);
        host.meta->sendGameStart(true);
        host.events->dispatchEvents();
        activate(client);
        client.online().manageReceivedData();
        client.events->dispatchEvents();
    }
    // Both from 48 until the countdown runs on both (or the frame limit).
    void playToCountdown() {
        for (Device* d : {&host, &client}) enter(*d, 48);
        for (int number = 0; number < 600; ++number) {
            frame(host, number);
            frame(client, number);
            if (host.countdownFrame >= 0 && client.countdownFrame >= 0) break;
        }
    }

    KestoTest::MemoryPersistentMgr store;
    KestoTest::FakeTimeMgr time;
    Players players;
    LoopbackHub hub;
    Device host, client;
};

TEST_F(TwoMetaStates, BothApplyTheHostsStartWithTheSameSeedAndLevel) {
    startMatch();
    EXPECT_EQ(host.services.nextGames, 1);
    EXPECT_EQ(client.services.nextGames, 1);
    EXPECT_FALSE(host.meta->getLevelName().empty());
    EXPECT_EQ(client.meta->getLevelName(), host.meta->getLevelName());
    EXPECT_EQ(client.meta->getMatchSeed(), host.meta->getMatchSeed());
    EXPECT_TRUE(client.online().isMatchStarted());
    EXPECT_EQ(UserData::get().playerIndexPool.getCount(), 2);
}

TEST_F(TwoMetaStates, WithTheRulesReadBothWalkTheReadyStepsIntoPlay) {
    SaveGame::get().getProgression().m_hasRedRules = true;
    startMatch();
    playToCountdown();
    const std::vector<uint32_t> road{48, 45, 49, 50, 53};
    EXPECT_EQ(host.road, road);
    EXPECT_EQ(client.road, road);
    ASSERT_GE(host.countdownFrame, 0);
    ASSERT_GE(client.countdownFrame, 0);
    // A countdown starts only once the other device has posted its fourth step.
    EXPECT_GT(host.countdownFrame, client.readyFrame);
    EXPECT_GE(client.countdownFrame, host.readyFrame);
    for (Device* d : {&host, &client}) {
        for (const OnlineMgr::PlayerRecord& player : d->online().getPlayers())
            EXPECT_EQ(d->online().findPlayer(player.key)->state, 0) << "the steps are 0 again";
    }
}

TEST_F(TwoMetaStates, WithTheRulesUnreadBothReadThemFirst) {
    SaveGame::get().getProgression().m_hasRedRules = false;
    startMatch();
    playToCountdown();
    const std::vector<uint32_t> road{48, 45, 49, 51, 52, 50, 53};
    EXPECT_EQ(host.road, road);
    EXPECT_EQ(client.road, road);
    EXPECT_GE(host.countdownFrame, 0);
    EXPECT_GE(client.countdownFrame, 0);
}

// The countdown waits on a device whose peer never reaches the fourth step.
TEST_F(TwoMetaStates, TheCountdownWaitsForThePeersFourthStep) {
    SaveGame::get().getProgression().m_hasRedRules = true;
    startMatch();
    for (Device* d : {&host, &client}) enter(*d, 48);
    for (int number = 0; number < 300; ++number) frame(host, number);
    EXPECT_EQ(host.road.back(), 53u);
    EXPECT_GE(host.readyFrame, 0);
    EXPECT_LT(host.countdownFrame, 0);
    const OnlinePlayerInfo* peer = host.online().findPlayer(kClient);
    ASSERT_NE(peer, nullptr);
    EXPECT_LT(peer->state, 4);
}

} // namespace
