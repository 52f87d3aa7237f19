// One battle of four bots on a shipped level, played by a host and a client joined by the loopback
// transport, each with its own game engine: the host simulates the bots and decides the outcome,
// the client follows through the events it receives, and both end with the same winner.

#include "engine/ecs/Entity.h"
#include "engine/files/FileMgr.h"
#include "game/characters/CharacterComponents.h"
#include "game/characters/PlayerServices.h"
#include "game/online/LoopbackMatch.h"
#include "game/online/OnlineComponents.h"
#include "game/rules/MatchEventServices.h"
#include "game/rules/PlayerSlots.h"
#include "game/rules/battle/BotBattle.h"
#include "game/rules/events/EventDescriptor.h"
#include "game/rules/events/EventPayloads.h"
#include "game/world/GameEngine.h"
#include "game/world/GameTags.h"
#include "game/world/GameWorld.h"
#include "game/world/LifeCycleComponents.h"
#include "game/world/WorldComponents.h"
#include "game/world/ActorFactory.h"
#include "game/world/MatchServices.h"
#include "platform/IPFileMgr.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace Kesto;

namespace {

constexpr int16_t kHost = 0;
constexpr int16_t kClient = 1;

// An online battle whose players are all bots: the host drives them, the other devices follow.
class BotsOnlyBattle : public MatchServices {
public:
    bool isOnlineGame() override { return true; }
    int32_t getGameKind() override { return 1; }
    void createPlayers(GameEngine& engine) override {
        PlayerServices& players = PlayerServices::get();
        for (int32_t n = 1; n <= PlayerServices::kPlayerCount; ++n) {
            if (players.getPlayerDevice(n) == PlayerServices::kBotDevice) engine.createBotPlayer(n - 1);
        }
        const bool host = engine.getOnlineMgr().isHost();
        engine.getWorld().getEntityMgr().forEachEntity([&](Entity* e) {
            if (!e->getComponent<GhostControllerCpt>() || !e->hasTag(kTagActive)) return;
            if (host) players.makeCharacterSender(e);
            else players.makeCharacterReceiver(e);
        });
    }
};

// The client's match event services: every end of game it handles is kept.
class ClientEvents : public MatchEventServices {
public:
    void onEndGameEvent(EventMgr& mgr, const EndGameEvent& e) override {
        ends.push_back(e);
        MatchEventServices::onEndGameEvent(mgr, e);
    }
    std::vector<EndGameEvent> ends;
};

// The living bots of a game by network id, with their positions.
std::map<uint32_t, Vector2> livingBots(GameEngine& engine) {
    std::map<uint32_t, Vector2> bots;
    engine.getWorld().getEntityMgr().forEachEntity([&](Entity* e) {
        const GulperAIControllerCpt* ai = e->getComponent<GulperAIControllerCpt>();
        const TransformCpt* transform = e->getComponent<TransformCpt>();
        if (!ai || ai->playerIndex < 1 || !e->getComponent<GulperCpt>() || !transform || e->getComponent<DeadCpt>()) return;
        if (!e->hasTag(kTagActive)) return;
        bots[getEntityGuid(e)] = transform->position;
    });
    return bots;
}

class HostClientBattleTest : public testing::Test {
protected:
    void SetUp() override {
        const char* source = std::getenv("GULPER_SOURCE_ROOT");
        m_savedRoot = FileMgr::getRoot();
        FileMgr::setRoot(((std::filesystem::path(source ? source : ".") / "resIOS").string() + "/").c_str());
    }
    void TearDown() override {
        // Each battle goes while its device is current, before the session.
        for (auto [slot, battle] : {std::pair{kClient, &client}, std::pair{kHost, &host}}) {
            if (!*battle) continue;
            session.activate(slot);
            session.detachGame(slot);
            battle->reset();
        }
        FileMgr::setRoot(m_savedRoot.c_str());
    }

    IPFileMgr files;
    std::string m_savedRoot;
    LoopbackMatch session{{kHost, kClient}, kHost};
    BotsOnlyBattle hostMatch, clientMatch;
    ClientEvents clientEvents;
    std::unique_ptr<BotBattle> host, client;
};

TEST_F(HostClientBattleTest, TheSameBattleEndsWithTheSameWinnerOnHostAndClient) {
    BotBattleOptions options;
    options.seed = 7;
    options.players = 4;
    options.glitchEnabled = true;
    options.durationMs = 120000;
    BotBattleOptions hostOptions = options, clientOptions = options;
    hostOptions.online = &session.online(kHost);
    clientOptions.online = &session.online(kClient);
    clientOptions.postSetupEvents = false;

    testing::internal::CaptureStdout();
    host = std::make_unique<BotBattle>(hostOptions);
    ASSERT_TRUE(host->prepare()) << host->result().error;
    session.attachGame(kHost, host->engine(), &hostMatch, &host->events());
    client = std::make_unique<BotBattle>(clientOptions);
    ASSERT_TRUE(client->prepare()) << client->result().error;
    session.attachGame(kClient, client->engine(), &clientMatch, &client->events());
    client->events().setServices(&clientEvents);

    // The host posts the setup and the next game's parameters; the client receives them.
    session.activate(kHost);
    ASSERT_TRUE(host->postMatchStart());
    session.activate(kClient);
    session.online(kClient).manageReceivedData();
    for (auto [slot, battle] : {std::pair{kHost, host.get()}, std::pair{kClient, client.get()}}) {
        session.activate(slot);
        ASSERT_TRUE(battle->loadLevel()) << battle->result().error;
        ASSERT_TRUE(battle->startMatch()) << battle->result().error;
    }

    // Frames in step until both games are over and the outro has run on both.
    int64_t afterEnd = 0;
    float worstGap = 0.0f;
    // A bot that jumped through a wormhole on either device is compared again once the other
    // device has passed too (the client follows states, it does not predict passages).
    std::map<uint32_t, Vector2> lastHostPlace, lastClientPlace;
    std::map<uint32_t, int64_t> jumpedAt;
    while (afterEnd < options.outroMs && host->matchClock() < options.maxMatchMs) {
        session.activate(kHost);
        host->step();
        const std::map<uint32_t, Vector2> hostBots = livingBots(host->engine());
        const int64_t now = host->matchClock();
        for (const auto& [id, position] : hostBots) {
            auto last = lastHostPlace.find(id);
            if (last != lastHostPlace.end() && (last->second - position).length() > 1.0f) jumpedAt[id] = now;
            lastHostPlace[id] = position;
        }
        session.activate(kClient);
        client->step();
        for (const auto& [id, position] : livingBots(client->engine())) {
            auto last = lastClientPlace.find(id);
            if (last != lastClientPlace.end() && (last->second - position).length() > 1.0f) jumpedAt[id] = now;
            lastClientPlace[id] = position;
            auto it = hostBots.find(id);
            auto jumped = jumpedAt.find(id);
            if (jumped != jumpedAt.end() && now - jumped->second <= 200) continue;
            if (it != hostBots.end()) worstGap = std::max(worstGap, (it->second - position).length());
        }
        if (host->engine().isGameOver() && client->engine().isGameOver()) afterEnd += options.frameMs;
    }
    const std::string log = testing::internal::GetCapturedStdout();
    // States come at least every 100 ms and at every turn: the client is never far behind.
    EXPECT_LT(worstGap, 2.5f);

    const BotBattleResult& result = host->result();
    ASSERT_TRUE(result.ended) << result.error << log;
    EXPECT_EQ(result.endGameEvents, 1);
    EXPECT_EQ(result.endKind, 0) << "a battle of four bots has a winner";
    ASSERT_EQ(clientEvents.ends.size(), 1u);
    EXPECT_EQ(clientEvents.ends[0].endKind, result.endKind);
    EXPECT_EQ(clientEvents.ends[0].slot, result.winnerSlot);
    EXPECT_TRUE(client->engine().isGameOver());
    // Each device counts the round for the same player.
    for (auto [slot, battle] : {std::pair{kHost, host.get()}, std::pair{kClient, client.get()}}) {
        session.activate(slot);
        for (int32_t s = 0; s < 4; ++s) EXPECT_EQ(PlayerSlots::get()[s].roundsWon, s == result.winnerSlot ? 1 : 0) << slot << " " << s;
    }

    // The client decided nothing: no glitch, no end, no character state left it, and it drove no bot.
    std::map<uint16_t, int> fromClient;
    for (const auto& p : session.transport(kClient).getSentPackets()) ++fromClient[p.typeId];
    for (uint16_t type : {BaseEvent<SpawnGlitchEvent>::getTypeId(), BaseEvent<EndGameEvent>::getTypeId(),
                          BaseEvent<CharacterStateEvent>::getTypeId(), BaseEvent<NextGameParamsEvent>::getTypeId()})
        EXPECT_EQ(fromClient.count(type), 0u) << EventDescriptorTable::get().find(type)->name;
    session.activate(kClient);
    int bots = 0;
    client->engine().getWorld().getEntityMgr().forEachEntity([&](Entity* e) {
        const GulperAIControllerCpt* ai = e->getComponent<GulperAIControllerCpt>();
        if (!ai || !e->getComponent<GulperCpt>() || e->getComponent<GulperAIControllerCpt>()->playerIndex < 1) return;
        ++bots;
        EXPECT_EQ(ai->lastDecisionTime, 0);
        EXPECT_NE(e->getComponent<CharacterReceiverCpt>(), nullptr);
    });
    EXPECT_GE(bots, 1);
}

} // namespace
