#include "engine/ecs/Entity.h"
#include "engine/files/FileMgr.h"
#include "game/characters/CharacterSystem.h"
#include "game/characters/ai/GulperAIControllerCpt.h"
#include "game/characters/gulper/GulperCpt.h"
#include "game/rules/RulesQueries.h"
#include "game/world/PowerDownPelletCpt.h"
#include "game/world/GameTags.h"
#include "game/root/GameWorld.h"
#include "game/world/LifeCycleComponents.h"
#include "game/rules/battle/BattleRules.h"
#include "game/root/battle/BotBattle.h"
#include "game/level/Level.h"
#include "game/presentation/ViewSystem.h"
#include "game/world/EventPayloads.h"
#include "game/root/GameEngine.h"
#include "game/world/GameEventHooks.h"
#include "game/world/GameParams.h"
#include "platform/IPFileMgr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using namespace Kesto;

namespace {

// Whole battles of bots over the shipped resource tree.
class BotBattleTest : public testing::Test {
protected:
    void SetUp() override {
        const char* source = std::getenv("GULPER_SOURCE_ROOT");
        m_savedRoot = FileMgr::getRoot();
        FileMgr::setRoot(((std::filesystem::path(source ? source : ".") / "resIOS").string() + "/").c_str());
    }
    void TearDown() override { FileMgr::setRoot(m_savedRoot.c_str()); }

    // Runs the battle with the game's own prints captured; the battle stays for inspection.
    bool play(BotBattle& battle) {
        testing::internal::CaptureStdout();
        const bool ok = battle.run();
        testing::internal::GetCapturedStdout();
        return ok;
    }

    IPFileMgr files;
    std::string m_savedRoot;
};

bool startsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

template <class T>
T payloadOf(const BotBattleEvent& e) {
    T value;
    std::memset(static_cast<void*>(&value), 0, sizeof(T));
    std::memcpy(static_cast<void*>(&value), e.payload.data(), std::min(e.payload.size(), sizeof(T)));
    return value;
}

// The log, one line per event but the frequent ones, for failure messages.
std::string describe(const BotBattleResult& r) {
    std::string out = r.levelPath + (r.error.empty() ? "" : " (" + r.error + ")") + "\n";
    for (const BotBattleEvent& e : r.events) {
        if (startsWith(e.name, "PickableEvent") || startsWith(e.name, "GulperPushedEvent")) continue;
        out += "  " + std::to_string(e.matchMs) + " " + e.name;
        if (startsWith(e.name, "PlayerDeathEvent")) out += " cause " + std::to_string(payloadOf<PlayerDeathEvent>(e).cause);
        if (startsWith(e.name, "EndGameEvent")) {
            const EndGameEvent end = payloadOf<EndGameEvent>(e);
            out += " kind " + std::to_string(end.endKind) + " slot " + std::to_string(end.slot);
        }
        out += "\n";
    }
    return out;
}

// The position of the first event whose name starts with the prefix and that passes the test, at
// or after from; -1 when none.
int64_t find(
    const BotBattleResult& r, const char* prefix, size_t from = 0,
    bool (*test)(const BotBattleEvent&) = [](const BotBattleEvent&) { return true; }) {
    for (size_t i = from; i < r.events.size(); ++i) {
        if (startsWith(r.events[i].name, prefix) && test(r.events[i])) return static_cast<int64_t>(i);
    }
    return -1;
}

bool isGlitchDeath(const BotBattleEvent& e) { return payloadOf<PlayerDeathEvent>(e).cause == 1; }

// Four bots on the shipped arena "K" with the glitch zone on and a 120000 ms match: the match goes
// from its setup to one winner through the pellets, their powers and the glitch zone, then the
// outro freezes everyone and tells the interface. (With this seed the last players meet the glitch
// zone; other seeds end earlier, by the powers.)
TEST_F(BotBattleTest, FourBotsPlayFromTheSetupToOneWinnerAndTheOutro) {
    BotBattleOptions options;
    options.seed = 36;
    options.players = 4;
    options.levelIndex = 11;
    options.glitchEnabled = true;
    options.durationMs = 120000;
    BotBattle battle(options);
    ASSERT_TRUE(play(battle)) << describe(battle.result());
    const BotBattleResult& r = battle.result();
    const std::string log = describe(r);
    ASSERT_NE(battle.level(), nullptr);
    EXPECT_GE(battle.level()->getWidth(), 21);
    EXPECT_GE(battle.level()->getHeight(), 21);
    EXPECT_EQ(r.levelPath, "Levels/GameModes/Battle_Royal/4p/K.lvl");

    // One end of the game, whatever frames ran after it.
    EXPECT_EQ(r.endGameEvents, 1) << log;
    EXPECT_EQ(std::count_if(r.events.begin(), r.events.end(), [](const BotBattleEvent& e) { return startsWith(e.name, "EndGameEvent"); }), 1);

    // The order of the match.
    const int64_t setup = find(r, "GameSetupEvent");
    const int64_t next = find(r, "NextGameParamsEvent");
    const int64_t spawn = find(r, "SpawnPowerPelletEvent");
    const int64_t eaten = spawn < 0 ? -1 : find(r, "PowerPelletEatenEvent", static_cast<size_t>(spawn));
    const int64_t powerEnd = eaten < 0 ? -1 : find(r, "PowerEndEvent", static_cast<size_t>(eaten));
    const int64_t glitch = find(r, "SpawnGlitchEvent");
    const int64_t glitchDeath = glitch < 0 ? -1 : find(r, "PlayerDeathEvent", static_cast<size_t>(glitch), isGlitchDeath);
    const int64_t end = find(r, "EndGameEvent");
    EXPECT_EQ(setup, 0) << log;
    EXPECT_EQ(next, 1) << log;
    EXPECT_GT(spawn, next) << log;
    EXPECT_GT(eaten, spawn) << log;
    EXPECT_GT(powerEnd, eaten) << log;
    EXPECT_GT(glitch, powerEnd) << log;
    EXPECT_GT(glitchDeath, glitch) << log;
    EXPECT_GT(end, glitchDeath) << log;
    ASSERT_GE(glitch, 0);
    EXPECT_GT(r.events[static_cast<size_t>(glitch)].matchMs, 57857) << log;
    // Nobody dies of the glitch before it comes, and nobody dies after the end.
    EXPECT_EQ(find(r, "PlayerDeathEvent", 0, isGlitchDeath), glitchDeath) << log;
    EXPECT_EQ(find(r, "PlayerDeathEvent", static_cast<size_t>(end)), -1) << log;

    // The winner is the last living title character.
    ASSERT_GE(end, 0);
    const EndGameEvent endGame = payloadOf<EndGameEvent>(r.events[static_cast<size_t>(end)]);
    EXPECT_EQ(endGame.endKind, 0) << log;
    EXPECT_EQ(r.endKind, 0);
    EXPECT_EQ(r.winnerSlot, endGame.slot);
    EXPECT_EQ(battle.livingSlots(), std::vector<int32_t>{endGame.slot}) << log;
    EXPECT_TRUE(battle.engine().isGameOver());
    EXPECT_LE(r.matchMs, 120000) << log;

    // The outro: everyone frozen 2000 ms after the end, the interface told on the first frame at or
    // past 3000 ms (16 ms frames: the 188th, at 3008 ms).
    EXPECT_EQ(r.outroFreezeMs, 2000);
    EXPECT_EQ(r.outroInterfaceMs, 3008);
}

// The one seeded random state decides everything: the same seed plays the same battle.
TEST_F(BotBattleTest, TheSameSeedPlaysTheSameBattle) {
    BotBattleOptions options;
    options.seed = 7;
    options.players = 2;
    options.levelIndex = 5;
    std::vector<std::vector<std::pair<std::string, int64_t>>> logs;
    std::vector<int32_t> winners;
    for (int run = 0; run < 2; ++run) {
        BotBattle battle(options);
        ASSERT_TRUE(play(battle)) << describe(battle.result());
        std::vector<std::pair<std::string, int64_t>> log;
        for (const BotBattleEvent& e : battle.result().events) log.emplace_back(e.name, e.matchMs);
        logs.push_back(log);
        winners.push_back(battle.result().winnerSlot);
    }
    EXPECT_EQ(logs[0], logs[1]);
    EXPECT_EQ(winners[0], winners[1]);
}

// Nobody watching changes nothing the rules see: the battle plays event for event as a watched
// one, and its world sorts no draw list.
TEST_F(BotBattleTest, ABattleNobodyWatchesPlaysAsAWatchedOneWithoutAView) {
    struct Logged {
        std::string name;
        int64_t matchMs;
        std::vector<uint8_t> payload;
        bool operator==(const Logged&) const = default;
    };
    std::vector<std::vector<Logged>> logs;
    std::vector<int32_t> winners;
    for (const bool drawsNothing : {false, true}) {
        BotBattleOptions options;
        options.seed = 3;
        options.levelIndex = 8;
        options.drawsNothing = drawsNothing;
        BotBattle battle(options);
        ASSERT_TRUE(play(battle)) << describe(battle.result());
        EXPECT_EQ(battle.engine().getWorld().drawsNothing(), drawsNothing);
        EXPECT_EQ(battle.engine().getWorld().m_viewSystem->getDrawList().empty(), drawsNothing);
        std::vector<Logged> log;
        for (const BotBattleEvent& e : battle.result().events) log.push_back({e.name, e.matchMs, e.payload});
        logs.push_back(log);
        winners.push_back(battle.result().winnerSlot);
    }
    EXPECT_GT(logs[0].size(), 100u);
    EXPECT_TRUE(logs[0] == logs[1]);
    EXPECT_EQ(winners[0], winners[1]);
}

// A battle that cannot end (no glitch, a short limit) is stopped at the limit and reported; the
// battle configuration and the game-event hooks it changed are given back.
TEST_F(BotBattleTest, ABattleWithoutAnEndStopsAtTheLimitAndLeavesTheConfigurationAsItWas) {
    getBattleConfig() = BattleConfig();
    const BattleConfig before = getBattleConfig();
    GameEventHooks mine;
    GameEventHooks::install(&mine);
    {
        BotBattleOptions options;
        options.players = 4;
        options.levelIndex = 3;
        options.glitchEnabled = false;
        options.maxMatchMs = 3000;
        BotBattle battle(options);
        EXPECT_FALSE(play(battle));
        const BotBattleResult& r = battle.result();
        EXPECT_TRUE(r.started);
        EXPECT_FALSE(r.ended);
        EXPECT_EQ(r.endGameEvents, 0);
        EXPECT_GE(r.matchMs, 3000);
        EXPECT_LT(r.matchMs, 3000 + options.frameMs);
        EXPECT_NE(r.error.find("no end of the game"), std::string::npos) << r.error;
        EXPECT_EQ(find(r, "SpawnGlitchEvent"), -1);
    }
    EXPECT_EQ(getBattleConfig().glitchEnabled, before.glitchEnabled);
    EXPECT_EQ(getBattleConfig().gameDurationTimes, before.gameDurationTimes);
    EXPECT_EQ(&GameEventHooks::get(), &mine);
    EXPECT_EQ(EventMgr::getInstance(), nullptr);
    GameEventHooks::install(nullptr);
}

// Prepares the battle and starts its match, with the game's prints captured.
bool start(BotBattle& battle) {
    testing::internal::CaptureStdout();
    const bool ok = battle.prepare() && battle.postMatchStart() && battle.loadLevel() && battle.startMatch();
    testing::internal::GetCapturedStdout();
    return ok;
}

// The living title character that holds the power (power-down type, or power-up type when up).
Entity* holderOf(int32_t type, bool up) {
    Entity* holder = nullptr;
    forEachTitleCharacter([&](Entity* e) {
        const GulperCpt* g = e->getComponent<GulperCpt>();
        if (g && !e->getComponent<DeadCpt>() && (up ? g->powerUpType : g->powerDownType) == type) holder = e;
    });
    return holder;
}

// A power's holder dies: the power ends through its end event within a frame or two, on the
// device that decides, and the next pellet of the kind comes the respawn delay after that end. An
// eaten power-down pellet has left the board by then.
TEST_F(BotBattleTest, AHoldersDeathEndsItsPowerAndThePelletsOfItsKindComeAgain) {
    const struct {
        const char* endEvent;
        int32_t type;
        bool up;
    } rows[] = {{"PowerEndEvent<OppositeControlsSystem>", 0, false},
                {"PowerEndEvent<BaitSystem>", 2, false},
                {"PowerEndEvent<MuzzleSystem>", 3, false},
                {"PowerEndEvent<EnergizedPowerupSystem>", 0, true}};
    for (const auto& row : rows) {
        BotBattleOptions options;
        options.seed = 5;
        options.levelIndex = 11;
        options.glitchEnabled = false;
        for (int i = 0; i < 4; ++i) {
            options.powerUps[i] = row.up && i == row.type ? 1 : 0;
            options.powerDowns[i] = !row.up && i == row.type ? 1 : 0;
        }
        BotBattle battle(options);
        ASSERT_TRUE(start(battle)) << row.endEvent << ": " << battle.result().error;
        testing::internal::CaptureStdout();
        Entity* holder = nullptr;
        while (!(holder = holderOf(row.type, row.up)) && battle.matchClock() < 180000 && !battle.engine().isGameOver()) battle.step();
        if (!holder) testing::internal::GetCapturedStdout();
        ASSERT_NE(holder, nullptr) << row.endEvent << ": nobody got the power\n"
                                   << describe(battle.result());
        battle.step();
        battle.step();
        int livePellets = 0;
        battle.engine().getWorld().getEntityMgr().forEachEntity([&](Entity* e) {
            if (e->getComponent<PowerDownPelletCpt>() && e->hasTag(kTagActive) && !e->getComponent<DeadCpt>()) ++livePellets;
        });
        EXPECT_EQ(livePellets, 0) << row.endEvent << ": the eaten pellet is still on the board";

        const size_t before = battle.result().events.size();
        {
            // The death comes inside the battle's game, as its own rules would bring it.
            auto running = battle.engine().run();
            battle.engine().getWorld().m_characterSystem->killCharacter(holder, 0, DeathCause::Glitch);
        }
        for (int frame = 0; frame < 4; ++frame) battle.step();
        const int64_t end = find(battle.result(), row.endEvent, before);
        const std::string next = row.up ? "SpawnPowerPelletEvent<PowerUpPelletSystem>" : "SpawnPowerPelletEvent<PowerDownPelletSystem>";
        int64_t spawn = -1;
        while (end >= 0 && (spawn = find(battle.result(), next.c_str(), static_cast<size_t>(end))) < 0 && battle.matchClock() < 300000 &&
               !battle.engine().isGameOver())
            battle.step();
        testing::internal::GetCapturedStdout();
        ASSERT_GE(end, 0) << row.endEvent << " never came\n"
                          << describe(battle.result());
        ASSERT_GE(spawn, 0) << row.endEvent << ": no pellet after the end\n"
                            << describe(battle.result());
        const BattleConfig& config = getBattleConfig();
        const int64_t delay = battle.result().events[static_cast<size_t>(spawn)].matchMs - battle.result().events[static_cast<size_t>(end)].matchMs;
        const int64_t respawn = row.up ? config.respawnPowerUpTime : config.respawnPowerDownTime;
        EXPECT_GE(delay, respawn - options.frameMs) << row.endEvent;
        EXPECT_LE(delay, respawn + 3 * options.frameMs) << row.endEvent;
    }
}

// Everything a battle draws comes from its own setup: each bot's inverted-controls flip chance is
// the one of the battle's difficulty, whatever battle ran before; the engine's random state at the
// match start is the match seed of the next game's parameters, whatever was drawn before it: a
// battle whose level came from the level bag (a draw with the same state) starts its match with
// the state of the battle given that level.
TEST_F(BotBattleTest, ABattleDrawsFromItsOwnSetupAndSeed) {
    const struct {
        int32_t difficulty;
        float flipChance;
    } rows[] = {{2, 25.0f}, {0, 75.0f}, {1, 50.0f}};
    uint32_t drawnLevelState = 0;
    for (const auto& row : rows) {
        BotBattleOptions options;
        options.seed = 77;
        options.levelIndex = -1;
        options.difficulty = row.difficulty;
        BotBattle battle(options);
        ASSERT_TRUE(start(battle)) << battle.result().error;
        drawnLevelState = *battle.engine().getRandomState();
        BotBattleOptions given = options;
        for (int32_t index = 0; index < BattleRules::kLevelCount; ++index) {
            const std::string file = std::string("/") + BattleRules::getLevelFileName(index);
            const std::string& path = battle.result().levelPath;
            if (path.size() > file.size() && path.compare(path.size() - file.size(), file.size(), file) == 0) given.levelIndex = index;
        }
        ASSERT_GE(given.levelIndex, 0) << battle.result().levelPath;
        BotBattle sameLevel(given);
        ASSERT_TRUE(start(sameLevel)) << sameLevel.result().error;
        EXPECT_EQ(*sameLevel.engine().getRandomState(), drawnLevelState) << "difficulty " << row.difficulty;
        int bots = 0;
        forEachTitleCharacter([&](Entity* e) {
            const GulperAIControllerCpt* ai = e->getComponent<GulperAIControllerCpt>();
            if (!ai) return;
            ++bots;
            EXPECT_EQ(ai->flipChance, row.flipChance) << "difficulty " << row.difficulty;
        });
        EXPECT_EQ(bots, 4);
    }
}

// Set-up errors are reported, not played.
TEST_F(BotBattleTest, BadSetUpsAreReported) {
    const struct {
        const char* what;
        int32_t players;
        const char* path;
        const char* error;
    } rows[] = {{"no players", 0, "", "1 to 4 players"},
                {"five players", 5, "", "1 to 4 players"},
                {"missing level", 4, "Levels/GameModes/Battle_Royal/4p/none.lvl", "did not load"}};
    for (const auto& row : rows) {
        BotBattleOptions options;
        options.players = row.players;
        options.levelPath = row.path;
        BotBattle battle(options);
        EXPECT_FALSE(play(battle)) << row.what;
        EXPECT_FALSE(battle.result().started) << row.what;
        EXPECT_NE(battle.result().error.find(row.error), std::string::npos) << row.what << ": " << battle.result().error;
    }
}

} // namespace
