// One battle of four bots on a shipped level, played by a host and a client joined by the loopback
// transport, each with its own game engine: the host simulates the bots and decides the outcome,
// the client follows through the events it receives, and both end with the same winner.

#include "engine/ecs/Entity.h"
#include "engine/files/FileMgr.h"
#include "game/characters/CharacterComponents.h"
#include "game/characters/PlayerServices.h"
#include "game/online/LoopbackMatch.h"
#include "game/world/OnlineComponents.h"
#include "game/rules/MatchEventServices.h"
#include "game/rules/PlayerSlots.h"
#include "game/root/battle/BotBattle.h"
#include "game/world/EventDescriptor.h"
#include "game/world/EventPayloads.h"
#include "game/root/GameEngine.h"
#include "game/world/GameTags.h"
#include "game/root/GameWorld.h"
#include "game/world/LifeCycleComponents.h"
#include "game/world/WorldComponents.h"
#include "game/world/TiledWorld.h"
#include "game/world/WormholeCpt.h"
#include "game/characters/collisions/CollisionComponents.h"
#include "game/world/ActorFactory.h"
#include "game/world/MatchServices.h"
#include "platform/IPFileMgr.h"
#include "game/online/OnlineMgr.h"
#include "tests/support/HostClientBattle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace Kesto;

namespace {

constexpr int16_t kHost = HostClientBattle::kHost;
constexpr int16_t kClient = HostClientBattle::kClient;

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

// Bots pushed by another title character on a device: the push's strength travels in whole
// units, so a remote copy's push differs from its owner's until the next state.
void markBumped(GameEngine& engine, int64_t now, std::map<uint32_t, int64_t>& disturbedAt) {
    engine.getWorld().getEntityMgr().forEachEntity([&](Entity* e) {
        if (e->getComponent<GulperCpt>() && e->getComponent<BumpStateCpt>()) disturbedAt[getEntityGuid(e)] = now;
    });
}

class HostClientBattleTest : public testing::Test {
protected:
    void SetUp() override {
        const char* source = std::getenv("GULPER_SOURCE_ROOT");
        m_savedRoot = FileMgr::getRoot();
        FileMgr::setRoot(((std::filesystem::path(source ? source : ".") / "resIOS").string() + "/").c_str());
    }
    void TearDown() override {
        battle.stop();
        FileMgr::setRoot(m_savedRoot.c_str());
    }

    // The host and client battles of the options started (the game's prints go to the capture the
    // caller holds).
    void startBoth(const BotBattleOptions& options) {
        std::string error;
        ASSERT_TRUE(battle.start(options, error, &clientEvents)) << error;
    }
    void stepBoth() { battle.stepBoth(); }

    IPFileMgr files;
    std::string m_savedRoot;
    ClientEvents clientEvents;
    HostClientBattle battle;
    LoopbackMatch& session = battle.session;
    std::unique_ptr<BotBattle>& host = battle.host;
    std::unique_ptr<BotBattle>& client = battle.client;
};

TEST_F(HostClientBattleTest, TheSameBattleEndsWithTheSameWinnerOnHostAndClient) {
    BotBattleOptions options;
    options.seed = 7;
    options.players = 4;
    options.glitchEnabled = true;
    options.durationMs = 120000;
    testing::internal::CaptureStdout();
    startBoth(options);
    if (HasFatalFailure()) {
        testing::internal::GetCapturedStdout();
        return;
    }

    // Frames in step until both games are over and the outro has run on both.
    int64_t afterEnd = 0;
    float worstGap = 0.0f;
    // A bot that jumped through a wormhole or was pushed on either device is compared again once
    // the other device has caught up (the client follows states, it does not predict passages).
    std::map<uint32_t, Vector2> lastHostPlace, lastClientPlace;
    std::map<uint32_t, int64_t> jumpedAt;
    while (afterEnd < options.outroMs && host->matchClock() < options.maxMatchMs) {
        host->step();
        const std::map<uint32_t, Vector2> hostBots = livingBots(host->engine());
        const int64_t now = host->matchClock();
        markBumped(host->engine(), now, jumpedAt);
        for (const auto& [id, position] : hostBots) {
            auto last = lastHostPlace.find(id);
            if (last != lastHostPlace.end() && (last->second - position).length() > 1.0f) jumpedAt[id] = now;
            lastHostPlace[id] = position;
        }
        client->step();
        markBumped(client->engine(), now, jumpedAt);
        for (const auto& [id, position] : livingBots(client->engine())) {
            auto last = lastClientPlace.find(id);
            if (last != lastClientPlace.end() && (last->second - position).length() > 1.0f) jumpedAt[id] = now;
            lastClientPlace[id] = position;
            auto it = hostBots.find(id);
            auto jumped = jumpedAt.find(id);
            if (jumped != jumpedAt.end() && now - jumped->second <= 300) continue;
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
        auto running = session.run(slot);
        for (int32_t s = 0; s < 4; ++s) EXPECT_EQ(PlayerSlots::get()[s].roundsWon, s == result.winnerSlot ? 1 : 0) << slot << " " << s;
    }

    // The client decided nothing: no glitch, no end, no character state left it, and it drove no bot.
    std::map<uint16_t, int> fromClient;
    for (const auto& p : session.transport(kClient).getSentPackets()) ++fromClient[p.typeId];
    for (uint16_t type : {BaseEvent<SpawnGlitchEvent>::getTypeId(), BaseEvent<EndGameEvent>::getTypeId(),
                          BaseEvent<CharacterStateEvent>::getTypeId(), BaseEvent<NextGameParamsEvent>::getTypeId()})
        EXPECT_EQ(fromClient.count(type), 0u) << EventDescriptorTable::get().find(type)->name;
    auto running = session.run(kClient);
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

// The first tile of the host's grid that carries the component, with its cell; null when none.
template <class C>
Entity* firstTileWith(GameEngine& engine, int32_t& column, int32_t& row) {
    const TiledWorld* grid = engine.getTiledWorld();
    for (row = 0; grid && row < grid->getHeight(); ++row) {
        for (column = 0; column < grid->getWidth(); ++column) {
            Entity* tile = grid->getTile(column, row);
            if (tile && tile->getComponent<C>()) return tile;
        }
    }
    return nullptr;
}

// A client that lies: it ends the match, sets the next game, pauses, brings the glitch, refills
// the dots from an id next to the largest, quits another player, eats a wormhole, a wall and a
// bot, reports the death of a bot it does not own, pushes and respawns that bot, ends the laser
// and puts a pellet in panic. The host refuses each (nothing is relayed
// to the other peers), and the battle plays on unchanged on both devices.
TEST_F(HostClientBattleTest, AClientsForgedEventsChangeNothing) {
    BotBattleOptions options;
    options.seed = 7;
    options.players = 4;
    options.levelIndex = 11;
    options.glitchEnabled = false;
    testing::internal::CaptureStdout();
    startBoth(options);
    if (HasFatalFailure()) {
        testing::internal::GetCapturedStdout();
        return;
    }
    for (int frame = 0; frame < 60; ++frame) stepBoth();

    int32_t wormholeColumn = 0, wormholeRow = 0, wallColumn = 0, wallRow = 0;
    const Entity* wormhole = firstTileWith<WormholeCpt>(host->engine(), wormholeColumn, wormholeRow);
    const Entity* wall = firstTileWith<CollisionCpt>(host->engine(), wallColumn, wallRow);
    const std::map<uint32_t, Vector2> botsBefore = livingBots(host->engine());
    ASSERT_GE(botsBefore.size(), 2u);
    const auto victim = static_cast<int32_t>(botsBefore.begin()->first);
    const auto killer = static_cast<int32_t>(std::next(botsBefore.begin())->first);
    const uint32_t refusedBefore = session.online(kHost).getRefusedRecords();
    std::map<uint16_t, uint32_t> refusedEventsBefore;
    for (uint16_t t = 0; t < EventDescriptorTable::get().count(); ++t) refusedEventsBefore[t] = session.online(kHost).getRefusedEvents(t);

    {
        // The client lies, as its own game.
        auto liarRunning = session.run(kClient);
        OnlineMgr& liar = session.online(kClient);
        const uint16_t order[4] = {0, 1, 2, 3};
        liar.sendEvent(EndGameEvent::make(0, -1, kClient));
        liar.sendEvent(NextGameParamsEvent::make(order, 99, 4, 3, true, 0, 0));
        liar.sendEvent(PauseEvent::make(kClient, 0, 1, -1));
        liar.sendEvent(SpawnGlitchEvent::make(5000));
        liar.sendEvent(SpawnGulpDotsEvent::make(std::numeric_limits<int32_t>::max() - 5, 100));
        liar.sendEvent(QuitGameEvent::make(2));
        if (wormhole) liar.sendEvent(PickableEvent::make(false, -1, -1, wormholeColumn, wormholeRow));
        if (wall) liar.sendEvent(PickableEvent::make(false, -1, -1, wallColumn, wallRow));
        liar.sendEvent(PickableEvent::make(true, killer, victim, 0, 0));
        liar.sendEvent(PlayerDeathEvent::make(victim, killer, static_cast<int32_t>(DeathCause::EatenByGulper), 0));
        liar.sendEvent(GulperPushedEvent::make(0, victim, killer, 1.0f, 0.0f, 50.0f));
        liar.sendEvent(RespawnGhostEvent::make(1.5f, 1.5f, victim));
        liar.sendEvent(PowerEndEvent<LaserSystem>::make());
        liar.sendEvent(PowerPelletPanicEvent<PowerUpPelletSystem>::make(0, true, victim));
    }
    const size_t sentByHost = session.transport(kHost).getSentPackets().size();
    for (int frame = 0; frame < 120; ++frame) stepBoth();
    const std::string log = testing::internal::GetCapturedStdout();

    ASSERT_NE(wormhole, nullptr) << "the level has a wormhole tile";
    ASSERT_NE(wall, nullptr);
    auto running = session.run(kHost);
    EXPECT_FALSE(host->engine().isGameOver());
    EXPECT_EQ(host->result().endGameEvents, 0) << log;
    EXPECT_EQ(PlayerSlots::get()[2].connectionState, PlayerSlot::kConnected) << "slot 2 did not leave";
    EXPECT_EQ(host->engine().getUIState(), GameEngine::kUIRunning);
    int32_t column = 0, row = 0;
    EXPECT_EQ(firstTileWith<WormholeCpt>(host->engine(), column, row), wormhole);
    EXPECT_EQ(host->engine().getTiledWorld()->getTile(wallColumn, wallRow), wall);
    EXPECT_EQ(host->engine().findEntityByOnlineId(static_cast<uint32_t>(std::numeric_limits<int32_t>::max())), nullptr);
    // The bot named in the lies is alive, unless the host's own rules killed it meanwhile.
    bool hostKilledVictim = false;
    for (const BotBattleEvent& e : host->result().events) {
        if (e.type != BaseEvent<PlayerDeathEvent>::getTypeId()) continue;
        PlayerDeathEvent death;
        std::memcpy(static_cast<void*>(&death), e.payload.data(), std::min(e.payload.size(), sizeof(death)));
        EXPECT_NE(death.senderSlot, kClient) << "a client's report of a bot's death was applied";
        hostKilledVictim = hostKilledVictim || death.victim == victim;
    }
    if (!hostKilledVictim) {
        EXPECT_EQ(livingBots(host->engine()).count(static_cast<uint32_t>(victim)), 1u) << log;
    }
    // The push, respawn, end of a power and pellet panic that the client sent about what is not
    // its own were refused by the host's checks.
    for (uint16_t type : {BaseEvent<GulperPushedEvent>::getTypeId(), BaseEvent<RespawnGhostEvent>::getTypeId(),
                          BaseEvent<PowerEndEvent<LaserSystem>>::getTypeId(),
                          BaseEvent<PowerPelletPanicEvent<PowerUpPelletSystem>>::getTypeId()})
        EXPECT_GE(session.online(kHost).getRefusedEvents(type) - refusedEventsBefore[type], 1u) << EventDescriptorTable::get().find(type)->name;
    EXPECT_EQ(session.online(kHost).getRefusedRecords(), refusedBefore) << "refused as events, not as records";
    // None of the lies went on to the other peers: the host sent only its own events since.
    std::map<uint16_t, int> relayed;
    const auto& packets = session.transport(kHost).getSentPackets();
    for (size_t i = sentByHost; i < packets.size(); ++i) ++relayed[packets[i].typeId];
    for (uint16_t type : {BaseEvent<EndGameEvent>::getTypeId(), BaseEvent<NextGameParamsEvent>::getTypeId(),
                          BaseEvent<PauseEvent>::getTypeId(), BaseEvent<SpawnGlitchEvent>::getTypeId(),
                          BaseEvent<SpawnGulpDotsEvent>::getTypeId(), BaseEvent<QuitGameEvent>::getTypeId(),
                          BaseEvent<PowerEndEvent<LaserSystem>>::getTypeId()})
        EXPECT_EQ(relayed.count(type), 0u) << EventDescriptorTable::get().find(type)->name;
    EXPECT_FALSE(client->engine().isGameOver());
    EXPECT_EQ(firstTileWith<WormholeCpt>(client->engine(), column, row) != nullptr, true);
}

// A client that sends packets of unregistered event types, several every frame: the host's
// transport refuses each as it arrives, so nothing waits in front of the honest events, which
// are all read in the frame they arrive.
TEST_F(HostClientBattleTest, AClientsFloodOfUnknownEventTypesHoldsNothingBack) {
    BotBattleOptions options;
    options.seed = 7;
    options.players = 4;
    options.levelIndex = 11;
    options.glitchEnabled = false;
    testing::internal::CaptureStdout();
    startBoth(options);
    if (HasFatalFailure()) {
        testing::internal::GetCapturedStdout();
        return;
    }
    for (int frame = 0; frame < 30; ++frame) stepBoth();
    LoopbackComMgr& hostLink = session.transport(kHost);
    const uint32_t droppedBefore = hostLink.getDroppedPackets();
    const uint32_t refusedBefore = session.online(kHost).getRefusedRecords();
    const uint16_t unknownType = static_cast<uint16_t>(EventDescriptorTable::get().count());
    ASSERT_LE(unknownType, 0xFF) << "the flood's type fits a packet";
    constexpr int kFrames = 60, kPerFrame = 5;
    int64_t heldBack = 0;
    for (int frame = 0; frame < kFrames; ++frame) {
        for (int i = 0; i < kPerFrame; ++i) {
            const int16_t payload[4] = {kClient, -1, 0, 0};
            session.transport(kClient).send(static_cast<uint16_t>(unknownType + (i & 1) * (0xFF - unknownType)), payload,
                                            sizeof payload, false);
        }
        stepBoth();
        heldBack += static_cast<int64_t>(hostLink.pendingRecords());
    }
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(hostLink.getDroppedPackets() - droppedBefore, uint32_t(kFrames * kPerFrame));
    EXPECT_EQ(heldBack, 0) << "records left waiting after the host's frames";
    EXPECT_EQ(session.online(kHost).getRefusedRecords(), refusedBefore) << log;
}

// The same battle with a host and two clients: the host relays the states and decisions of the
// match to both, and all three end with the same winner, the clients' bots close to the host's.
class ThreeDeviceBattleTest : public HostClientBattleTest {
protected:
    HostClientBattle three{true};
};

TEST_F(ThreeDeviceBattleTest, AllThreeDevicesEndWithTheSameWinnerAndFollowTheHostsBots) {
    BotBattleOptions options;
    options.seed = 7;
    options.players = 4;
    options.glitchEnabled = true;
    options.durationMs = 120000;
    testing::internal::CaptureStdout();
    std::string error;
    const bool started = three.start(options, error);
    if (!started) {
        testing::internal::GetCapturedStdout();
        FAIL() << error;
    }
    BotBattle& hostBattle = *three.host;
    int64_t afterEnd = 0;
    float worstGap = 0.0f;
    // A bot that jumped (a wormhole passage) or was pushed on any device is left out for a while.
    std::map<int16_t, std::map<uint32_t, Vector2>> lastPlace;
    std::map<uint32_t, int64_t> jumpedAt;
    while (afterEnd < options.outroMs && hostBattle.matchClock() < options.maxMatchMs) {
        std::map<uint32_t, Vector2> hostBots;
        bool allOver = true;
        const int64_t now = hostBattle.matchClock();
        for (auto [slot, battle] : three.devices()) {
            battle->step();
            markBumped(battle->engine(), now, jumpedAt);
            const std::map<uint32_t, Vector2> bots = livingBots(battle->engine());
            if (slot == kHost) hostBots = bots;
            for (const auto& [id, position] : bots) {
                auto last = lastPlace[slot].find(id);
                if (last != lastPlace[slot].end() && (last->second - position).length() > 1.0f) jumpedAt[id] = now;
                lastPlace[slot][id] = position;
                if (slot == kHost) continue;
                auto jumped = jumpedAt.find(id);
                if (jumped != jumpedAt.end() && now - jumped->second <= 300) continue;
                auto it = hostBots.find(id);
                if (it != hostBots.end()) worstGap = std::max(worstGap, (it->second - position).length());
            }
            allOver = allOver && battle->engine().isGameOver();
        }
        if (allOver) afterEnd += options.frameMs;
    }
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_LT(worstGap, 2.5f);
    const BotBattleResult& result = hostBattle.result();
    ASSERT_TRUE(result.ended) << result.error << log;
    EXPECT_EQ(result.endKind, 0);
    for (auto [slot, battle] : three.devices()) {
        auto running = three.session.run(slot);
        EXPECT_TRUE(battle->engine().isGameOver()) << slot;
        for (int32_t s = 0; s < 4; ++s)
            EXPECT_EQ(PlayerSlots::get()[s].roundsWon, s == result.winnerSlot ? 1 : 0) << "device " << slot << " slot " << s;
    }
    // Every character state reached each client once: from the host, never from the other client.
    for (int16_t client : {kClient, HostClientBattle::kSecondClient}) {
        for (const auto& p : three.session.transport(client).getSentPackets())
            EXPECT_NE(p.typeId, BaseEvent<CharacterStateEvent>::getTypeId()) << "client " << client;
    }
    three.stop();
}

} // namespace
