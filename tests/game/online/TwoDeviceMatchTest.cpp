// Two devices of one match in one process, joined by the loopback transport: each has its own game
// engine and world on the same generated maze. The host simulates the bots; the client follows
// them through the events it receives and simulates none of them.

#include "support/GameTestWorld.h"
#include "support/PlayerTestServices.h"
#include "support/TestMaze.h"

#include "game/characters/CharacterComponents.h"
#include "game/characters/PlayerServices.h"
#include "game/characters/collisions/CollisionTypes.h"
#include "game/online/LoopbackMatch.h"
#include "game/online/OnlineSystems.h"
#include "game/rules/GameMode.h"
#include "game/rules/PlayerSlots.h"
#include "game/rules/RulesSystems.h"
#include "game/rules/battle/BattleRules.h"
#include "game/playerdata/UserData.h"
#include "game/world/EventDescriptor.h"
#include "game/world/EventPayloads.h"
#include "game/rules/events/EventTypes.h"
#include "game/rules/glitch/GlitchwaveSystem.h"
#include "game/world/GameParams.h"
#include "game/world/LifeCycleComponents.h"
#include "game/characters/DeadSystem.h"
#include "game/root/GameWorld.h"
#include "game/online/OnlineMgr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace Kesto;
using namespace KestoTest;

namespace {

constexpr int16_t kHost = 0;
constexpr int16_t kClient = 1;

// An online battle whose bots the test places itself.
class OnlineBattle : public MatchServices {
public:
    bool isOnlineGame() override { return true; }
    int32_t getGameKind() override { return 1; }
    void createPlayers(WorldEngine&) override {}
};

// A 21 x 21 maze: a border, a pillar on every even cell and a gulp-dot on every other free cell
// but the four corners where the bots start.
std::vector<std::string> gridMaze() {
    std::vector<std::string> rows(21, std::string(21, 'o'));
    for (int32_t r = 0; r < 21; ++r) {
        for (int32_t c = 0; c < 21; ++c) {
            const bool border = r == 0 || c == 0 || r == 20 || c == 20;
            if (border || (r % 2 == 0 && c % 2 == 0)) rows[static_cast<size_t>(r)][static_cast<size_t>(c)] = '#';
        }
    }
    for (auto [c, r] : {std::pair{1, 1}, {19, 1}, {1, 19}, {19, 19}}) rows[static_cast<size_t>(r)][static_cast<size_t>(c)] = '.';
    return rows;
}

// One device: its game world, its match answers, its maze and its bots.
struct Device {
    explicit Device(int16_t slotValue) : slot(slotValue) {}
    int16_t slot;
    OnlineBattle match;
    std::unique_ptr<GameTestWorld> game = std::make_unique<GameTestWorld>(GameTestWorld::kDefaultSeed, GameEngine::Services::OwnGame);
    std::unique_ptr<TestMaze> maze;
    std::vector<Entity*> bots;
};

class TwoDeviceMatchTest : public testing::Test {
protected:
    static constexpr int32_t kBots = 3;

    TwoDeviceMatchTest() {
        registerEventTypes();
        resetPlayerRecords();
        getBattleConfig() = BattleConfig();
        getBattleConfig().glitchEnabled = true;
        // The glitch comes after about 1.9 s and closes in within eight more.
        getBattleConfig().gameDurationTimes = {10000};
        getBattleConfig().glitchwaveSpeed = 5.0f;
        session.attachGame(kHost, *host.game->engine, &host.match);
        session.attachGame(kClient, *client.game->engine, &client.match);
        for (Device* d : {&host, &client}) build(*d);
    }
    ~TwoDeviceMatchTest() override {
        // Each world goes as its device's game.
        for (Device* d : {&client, &host}) {
            auto running = session.run(d->slot);
            d->maze.reset();
            session.detachGame(d->slot);
            d->game.reset();
        }
        getBattleConfig() = BattleConfig();
    }

    void build(Device& d) {
        auto running = session.run(d.slot);
        // Both devices play by the same battle rules.
        BattleMode::install(&rules);
        GameTestWorld& game = *d.game;
        Entity* zone = game.makeLayout(GlitchwaveSystem::kActorName);
        zone->addComponent<TransformCpt>(nullptr, false);
        zone->addComponent<GlitchwaveCpt>(nullptr, false);
        game.makeLayout("fx_gulper_dead");
        game.makeLayout("fx_gulpdot_out");
        game.makeLayout("fx_player_bump_front");
        d.maze = std::make_unique<TestMaze>(game, gridMaze(), std::vector<TestMaze::Wormhole>{}, 'o');
        TestCharacterDef def;
        def.collisionType = CollisionType::GulperLocal;
        d.maze->defineCharacter("bot", def);
        const Vector2 starts[4] = {{1.5f, 1.5f}, {19.5f, 19.5f}, {19.5f, 1.5f}, {1.5f, 19.5f}};
        PlayerServices& players = PlayerServices::get();
        for (int32_t slot = 0; slot < kBots; ++slot) {
            Entity* e = d.maze->spawn("bot", starts[slot].x, starts[slot].y, NONE, true);
            e->getComponent<GulperCpt>()->playerIndex = static_cast<int16_t>(slot);
            e->addComponent<GulperAIControllerCpt>()->playerIndex = slot + 1;
            setEntityGuid(e, 0x01000001u + static_cast<uint32_t>(slot));
            if (d.slot == kHost) players.makeCharacterSender(e);
            else players.makeCharacterReceiver(e);
            game.world().m_gulperSystem->refreshCollisionTypeOf(e);
            d.bots.push_back(e);
        }
        testing::internal::CaptureStdout();
        game.engine->startMatch();
        testing::internal::GetCapturedStdout();
        game.startPlay();
    }

    // One frame of the match: the host's, then the client's.
    void frame() {
        for (Device* d : {&host, &client}) d->game->frame();
    }
    size_t dotsLeft(Device& d) {
        size_t dots = 0;
        TiledWorld* tiles = d.game->engine->getTiledWorld();
        for (int32_t r = 0; r < tiles->getHeight(); ++r)
            for (int32_t c = 0; c < tiles->getWidth(); ++c) {
                Entity* tile = tiles->getTile(c, r);
                if (tile && tile->hasTag(kTagGulpDot)) ++dots;
            }
        return dots;
    }
    // What left a device, by event type.
    std::map<uint16_t, int> sentByType(int16_t slot) {
        std::map<uint16_t, int> counts;
        for (const auto& p : session.transport(slot).getSentPackets()) ++counts[p.typeId];
        return counts;
    }

    BattleRules rules;
    LoopbackMatch session{{kHost, kClient}, kHost};
    Device host{kHost};
    Device client{kClient};
};

TEST_F(TwoDeviceMatchTest, EachDeviceKeepsItsOwnEngineAndMatchRecords) {
    int32_t hostNextId = 0;
    {
        auto running = session.run(kHost);
        EXPECT_EQ(GameEngine::getInstance(), host.game->engine.get());
        EXPECT_EQ(&host.game->engine->getOnlineMgr(), &session.online(kHost));
        EXPECT_TRUE(host.game->engine->isHostOrOffline());
        PlayerSlots::get()[2].roundsWon = 3;
        UserData::get().currentSetup.togglePowerUp(1);
        hostNextId = ActorFactory::reserveActorGuid();
    }
    {
        auto running = session.run(kClient);
        EXPECT_EQ(GameEngine::getInstance(), client.game->engine.get());
        EXPECT_EQ(ActorFactory::getInstance(), &client.game->engine->getActorFactory());
        EXPECT_FALSE(client.game->engine->isHostOrOffline());
        EXPECT_EQ(PlayerSlots::get()[2].roundsWon, 0);
        EXPECT_TRUE(UserData::get().currentSetup.isPowerUpActivated(1));
        EXPECT_EQ(ActorFactory::reserveActorGuid(), (kClient + 1) * ActorFactory::kNetworkIdBlock);
    }
    auto running = session.run(kHost);
    EXPECT_EQ(PlayerSlots::get()[2].roundsWon, 3);
    EXPECT_FALSE(UserData::get().currentSetup.isPowerUpActivated(1));
    EXPECT_EQ(ActorFactory::reserveActorGuid(), hostNextId + 1);
}

TEST_F(TwoDeviceMatchTest, TheClientFollowsTheHostsBotsToTheSameWinner) {
    int frames = 0;
    float worstGap = 0.0f;
    testing::internal::CaptureStdout();
    while (frames < 2000 && !(host.game->engine->isGameOver() && client.game->engine->isGameOver())) {
        frame();
        ++frames;
        for (int32_t i = 0; i < kBots; ++i) {
            Entity* h = host.bots[static_cast<size_t>(i)];
            Entity* c = client.bots[static_cast<size_t>(i)];
            if (DeadSystem::isDead(h) || DeadSystem::isDead(c)) continue;
            const Vector2 gap = h->getComponent<TransformCpt>()->position - c->getComponent<TransformCpt>()->position;
            worstGap = std::max(worstGap, gap.length());
        }
    }
    const std::string log = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(host.game->engine->isGameOver()) << log;
    ASSERT_TRUE(client.game->engine->isGameOver()) << log;
    // A few more frames: nothing is left in flight.
    for (int i = 0; i < 5; ++i) frame();

    // The client steered nothing: no bot decision, and only the host's states moved its bots.
    for (Entity* bot : client.bots) {
        EXPECT_EQ(bot->getComponent<GulperAIControllerCpt>()->lastDecisionTime, 0);
        EXPECT_NE(bot->getComponent<CharacterReceiverCpt>(), nullptr);
    }
    for (Entity* bot : host.bots) EXPECT_NE(bot->getComponent<GulperAIControllerCpt>()->lastDecisionTime, 0);
    EXPECT_LT(worstGap, 0.5f);

    // The same deaths on both, and the same dots eaten.
    for (int32_t i = 0; i < kBots; ++i)
        EXPECT_EQ(DeadSystem::isDead(host.bots[static_cast<size_t>(i)]), DeadSystem::isDead(client.bots[static_cast<size_t>(i)])) << i;
    EXPECT_LT(dotsLeft(host), 150u);
    EXPECT_EQ(dotsLeft(host), dotsLeft(client));

    // The client decided no outcome of its own: no glitch, no end of game, no character state. (The
    // deaths and pick-ups it sees go to the host, which checks them before anyone applies them.)
    const std::map<uint16_t, int> fromClient = sentByType(kClient);
    for (uint16_t type : {BaseEvent<SpawnGlitchEvent>::getTypeId(), BaseEvent<EndGameEvent>::getTypeId(),
                          BaseEvent<CharacterStateEvent>::getTypeId()})
        EXPECT_EQ(fromClient.count(type), 0u) << EventDescriptorTable::get().find(type)->name;
    const std::map<uint16_t, int> fromHost = sentByType(kHost);
    EXPECT_GT(fromHost.at(BaseEvent<CharacterStateEvent>::getTypeId()), 0);
    EXPECT_EQ(fromHost.at(BaseEvent<SpawnGlitchEvent>::getTypeId()), 1);
    EXPECT_EQ(fromHost.at(BaseEvent<EndGameEvent>::getTypeId()), 1);
    EXPECT_GE(fromHost.at(BaseEvent<PlayerDeathEvent>::getTypeId()), kBots - 1);

    // Both name the same winner: one round won by the same slot in each device's records.
    int32_t hostWinner = -1, clientWinner = -1;
    for (int32_t s = 0; s < 4; ++s)
        if (host.game->engine->services().record<PlayerSlots>()[s].roundsWon == 1) hostWinner = s;
    EXPECT_EQ(host.game->world().m_glitchwaveSystem->isGlitchActive(), true);
    for (int32_t s = 0; s < 4; ++s)
        if (client.game->engine->services().record<PlayerSlots>()[s].roundsWon == 1) clientWinner = s;
    EXPECT_TRUE(client.game->world().m_glitchwaveSystem->isGlitchActive());
    EXPECT_NE(hostWinner, -1) << log;
    EXPECT_EQ(clientWinner, hostWinner);
}

} // namespace
