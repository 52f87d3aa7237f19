/*
 * Runs the battle rules in a small test world: the match clock and glitch start, the end of a game
 * when one player or nobody is left, the level and pellet bags, actor and path lookups, the
 * preload list and one whole scripted match. Most tests place characters, mark them dead, step the
 * battle system by hand and read the results from the events recorded in game.events.posted. The
 * battle config, UserData and the installed mode are global, so the fixture sets them up before
 * each test and resets them afterwards. The scripted match swaps the recorder for a real EventMgr
 * while it plays.
 */
#include "support/GameTestWorld.h"
#include "support/CharacterLayouts.h"
#include "support/PlayerTestServices.h"

#include "engine/core/hash/HashedName.h"
#include "engine/ecs/EntityGDPreloader.h"
#include "game/characters/CharacterComponents.h"
#include "game/rules/GameMode.h"
#include "game/rules/MatchEventServices.h"
#include "game/rules/events/EventMgr.h"
#include "game/rules/RulesSystems.h"
#include "game/rules/battle/BattleRules.h"
#include "game/playerdata/UserData.h"
#include "game/world/EventDescriptor.h"
#include "game/world/EventPayloads.h"
#include "game/rules/events/EventTypes.h"
#include "game/world/GameParams.h"
#include "game/world/LifeCycleComponents.h"
#include "game/characters/DeadSystem.h"
#include "game/root/GameWorld.h"
#include "game/online/OnlineMgr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

using namespace Kesto;
using namespace KestoTest;

namespace {

// The match of these tests: a battle whose players the tests place themselves.
class BattleMatch : public TestMatchSetup {
public:
    // Left empty so that loading the level places nobody; tests that need characters call
    // spawnFour() and keep the entities.
    void createPlayers(WorldEngine&) override {}
    bool isOnlineGame() override { return online; }
    // Acts as an index into config().gameDurationTimes. The list has one entry in these tests, so
    // 0 is usable and 5 is not.
    int32_t getGameDurationTimer() override { return durationTimer; }
    int32_t durationTimer = 0;
};

class BattleServices : public TestModeServices {
public:
    // A value of 0 or more fixes the count whatever the entities say, and -1 gives the real count.
    // The qualified call goes to GameModeServices itself, past TestModeServices.
    int32_t countPlayersInGame() override { return playersOverride >= 0 ? playersOverride : GameModeServices::countPlayersInGame(); }
    int32_t playersOverride = -1;
};

// A 21 x 21 battle level with the battle rules installed, the match started and play open; the
// glitch is enabled with one 120000 ms duration and the default glitch radii and speeds.
class BattleRulesTest : public testing::Test {
protected:
    BattleRulesTest() {
        registerEventTypes();
        resetPlayerRecords();
        BattleMode::install(&rules);
        // The config is global, so it starts from defaults before the glitch settings are made.
        // All of this comes before the level load and match start, which use it.
        config() = BattleConfig();
        config().glitchEnabled = true;
        config().gameDurationTimes = {120000};
        UserData::get().reset();
        game.world().activateAll();
        game.makeLayout("CameraModifier");
        game.makeLayout("bg");
        makeTitleCharacterLayout(game, "gulper");
        makeGhostLayout(game, "ghost");
        level.addLayer(LevelLayout::kLayerLD);
        game.engine->setLevel(&level);
        // What loading and starting print is captured and dropped. The capture has to end within
        // the constructor, because GoogleTest allows only one at a time and some tests open their
        // own.
        testing::internal::CaptureStdout();
        game.engine->loadLevel(0, nullptr, 1.0f);
        game.engine->startMatch();
        testing::internal::GetCapturedStdout();
        // Drops what loading and starting posted, so that the tests count only their own events.
        game.events.posted.clear();
        game.startPlay();
    }
    // This body runs before the members are destroyed, so the global mode lets go of rules while
    // that object still exists.
    ~BattleRulesTest() override {
        BattleMode::install(nullptr);
        config() = BattleConfig();
        UserData::get().reset();
    }

    static BattleConfig& config() { return getBattleConfig(); }
    BattleLevelSystem& system() { return *game.world().m_battleLevelSystem; }
    // Gives the component of the single level entity made at load. It is a reference, so tests can
    // set the match clock and the spawned flag directly.
    BattleLevelCpt& levelCpt() {
        EXPECT_EQ(system().getFilter()->size(), 1u);
        return *system().getFilter()->getEntities().front()->getComponent<BattleLevelCpt>();
    }
    // Four title characters of slots 0 to 3.
    void spawnFour() {
        // The characters stand 4 apart, at x = 2.5, 6.5, 10.5 and 14.5. They are stored in slot
        // order, so gulpers[n] is the character of slot n, which the tests rely on when they
        // choose who dies.
        for (int16_t slot = 0; slot < 4; ++slot) {
            Entity* e = game.spawnActive("gulper", 2.5f + 4.0f * slot, 2.5f);
            e->getComponent<GulperCpt>()->playerIndex = slot;
            gulpers.push_back(e);
        }
    }
    // Rebuilds the recorded events of type T, in posting order, from their raw payload bytes. The
    // event is zeroed first, so fields beyond a short payload read as 0 and not as T's defaults.
    // The copy is limited to the smaller of the two sizes, so neither buffer is overrun.
    template <class T>
    std::vector<T> postedOf() {
        std::vector<T> out;
        for (const auto& p : game.events.posted) {
            if (p.type != BaseEvent<T>::getTypeId()) continue;
            T event;
            std::memset(static_cast<void*>(&event), 0, sizeof(T));
            std::memcpy(static_cast<void*>(&event), p.payload.data(), std::min(p.payload.size(), sizeof(T)));
            out.push_back(event);
        }
        return out;
    }

    // The match, services and rules are declared before the world, so they are built first and
    // destroyed after it.
    BattleMatch match;
    BattleServices services;
    BattleRules rules;
    GameTestWorld game;
    TestLevel level{21, 21};
    std::vector<Entity*> gulpers;
};

// A game shorter than the glitch's own approach has a start below 0: the glitch comes on the first
// frame, while an engine without a glitch start (a duration it cannot use) never posts one.
TEST_F(BattleRulesTest, AShortGameHasItsGlitchAtOnceAndNoGlitchStartMeansNoGlitch) {
    const struct {
        const char* what;
        int32_t durationTimer;
        size_t spawns;
    } rows[] = {{"30 s game", 0, 1u}, {"no usable duration", 5, 0u}};
    for (const auto& row : rows) {
        // 30000 ms is less than the 62143 ms lead that a 120000 ms game leaves before its end
        // (120000 - 57857), so the start falls below 0.
        config().gameDurationTimes = {30000};
        match.durationTimer = row.durationTimer;
        testing::internal::CaptureStdout();
        // The engine keeps the start time, so a changed duration takes effect only when it is
        // computed again.
        game.engine->computeGlitchStartTime();
        testing::internal::GetCapturedStdout();
        // Both rows share one level entity. If the flag stayed set from the first row, it could
        // explain the missing glitch of the second.
        levelCpt().m_elapsed = 0;
        levelCpt().m_glitchSpawned = false;
        game.events.posted.clear();
        system().update(16);
        EXPECT_EQ(postedOf<SpawnGlitchEvent>().size(), row.spawns) << row.what;
    }
    // This reads the value left by the second row. It is negative here too, so the sign alone does
    // not tell a start already past from no start at all.
    EXPECT_LT(game.engine->getGlitchStartTime(), 0);
}

TEST_F(BattleRulesTest, TheLevelEntityIsMadeAtLoadAndTheGlitchStartsOnceJustPastItsTime) {
    // The start for the fixture's 120000 ms duration. Other durations, radii or speeds would move
    // it, and the numbers below depend on it.
    ASSERT_EQ(game.engine->getGlitchStartTime(), 57857);
    BattleLevelCpt& c = levelCpt();
    // A clock equal to the start time is not enough.
    system().update(57857);
    EXPECT_EQ(c.m_elapsed, 57857);
    EXPECT_TRUE(postedOf<SpawnGlitchEvent>().empty());
    EXPECT_FALSE(system().isHurryUp());
    system().update(1);
    const auto spawns = postedOf<SpawnGlitchEvent>();
    ASSERT_EQ(spawns.size(), 1u);
    EXPECT_GE(spawns[0].guid, 0);
    EXPECT_TRUE(system().isHurryUp());
    EXPECT_TRUE(rules.isHurryUp()); // glitchKillsGhosts
    // A hundred more frames post nothing new, since the glitch is already marked as spawned.
    for (int i = 0; i < 100; ++i) system().update(16);
    EXPECT_EQ(postedOf<SpawnGlitchEvent>().size(), 1u);
    // The glitch clock follows the match clock every frame, in the running glitch system too.
    EXPECT_EQ(services.glitchClock, c.m_elapsed - 16 - 57857);
    EXPECT_EQ(game.world().m_glitchwaveSystem->getClock(), c.m_elapsed - 16 - 57857);
}

TEST_F(BattleRulesTest, SixteenMillisecondFramesBringTheGlitchOnTheFirstFramePast57857) {
    // The cap of 5000 frames ends the loop if the glitch never comes, so a failure shows as a
    // wrong count and not as a hang.
    int frames = 0;
    while (postedOf<SpawnGlitchEvent>().empty() && frames < 5000) game.frame(16), ++frames;
    EXPECT_EQ(frames, 3617); // 3616 x 16 = 57856, 3617 x 16 = 57872
    EXPECT_EQ(levelCpt().m_elapsed, 57872);
}

TEST_F(BattleRulesTest, TheMatchClockStandsStillUnlessTheGlitchCanStillStartHere) {
    // Each row after the first differs from "running" in one flag, so a failing row names the
    // condition that did not hold.
    const struct {
        const char* what;
        bool enabled, started, over, online, glitchActive;
    } rows[] = {
        {"running", true, true, false, false, false},
        {"glitch disabled", false, true, false, false, false},
        {"not started", true, false, false, false, false},
        {"over", true, true, true, false, false},
        {"online non-host", true, true, false, true, false},
        {"glitch already active", true, true, false, false, true},
    };
    for (const auto& row : rows) {
        BattleLevelCpt& c = levelCpt();
        // All rows share the one component, so its clock and spawned flag have to be cleared
        // before each of them.
        c.reset();
        config().glitchEnabled = row.enabled;
        game.engine->setGameStarted(row.started);
        game.engine->setGameOver(row.over);
        match.online = row.online;
        services.glitch = row.glitchActive;
        // A single step of 100000 ms goes well past 57857, so the running row advances the clock
        // and marks the glitch in one call. In the other rows neither may change.
        system().updateGlitchStart(c, 100000);
        EXPECT_EQ(c.m_elapsed, row.what == std::string("running") ? 100000 : 0) << row.what;
        EXPECT_EQ(c.m_glitchSpawned, row.what == std::string("running")) << row.what;
    }
}

TEST_F(BattleRulesTest, TheLastOneStandingWinsOnTheNextUpdate) {
    spawnFour();
    system().update(16);
    // With four players alive the last-standing clock does not run.
    EXPECT_EQ(levelCpt().m_lastStandingTime, 0);
    for (int slot : {0, 1, 3}) DeadSystem::setDead(gulpers[static_cast<size_t>(slot)], true);
    // Slot 2 is now alone. The first update only starts the last-standing clock, and the second
    // one posts the end.
    system().update(16);
    EXPECT_TRUE(postedOf<EndGameEvent>().empty());
    system().update(16);
    const auto ends = postedOf<EndGameEvent>();
    ASSERT_EQ(ends.size(), 1u);
    // Kind 0 comes with the winner's slot. A game without a winner has kind 1 and slot -1, as the
    // next test shows.
    EXPECT_EQ(ends[0].endKind, 0);
    EXPECT_EQ(ends[0].slot, 2);
    // Pins the size of the posted payload, so a field added to or removed from the event shows up
    // here.
    EXPECT_EQ(game.events.posted.back().payload.size(), 20u);
}

TEST_F(BattleRulesTest, TwoLastPlayersDyingTogetherEndWithoutAWinnerAtOnce) {
    spawnFour();
    DeadSystem::setDead(gulpers[0], true);
    DeadSystem::setDead(gulpers[1], true);
    // The system sees two players left here and none on the next update, so the count never passes
    // through 1.
    system().update(16);
    DeadSystem::setDead(gulpers[2], true);
    DeadSystem::setDead(gulpers[3], true);
    // With nobody left there is no second update to wait for, unlike the case of a single
    // survivor.
    system().update(16);
    const auto ends = postedOf<EndGameEvent>();
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].endKind, 1);
    EXPECT_EQ(ends[0].slot, -1);
}

TEST_F(BattleRulesTest, APlayerComingBackResetsTheLastStandingClock) {
    spawnFour();
    // The override moves the count from 1 to 2 and back to 1, while the characters of slots 1 to 3
    // stay dead throughout.
    services.playersOverride = 1;
    DeadSystem::setDead(gulpers[1], true), DeadSystem::setDead(gulpers[2], true), DeadSystem::setDead(gulpers[3], true);
    system().update(16);
    services.playersOverride = 2;
    // A count of 2 puts the clock back to 0, so a lone player again needs two updates. If the
    // clock were kept, the next update with a count of 1 would already end the game.
    system().update(16);
    EXPECT_EQ(levelCpt().m_lastStandingTime, 0);
    services.playersOverride = 1;
    system().update(16);
    EXPECT_TRUE(postedOf<EndGameEvent>().empty());
    system().update(16);
    EXPECT_EQ(postedOf<EndGameEvent>().size(), 1u);
}

TEST_F(BattleRulesTest, APlayerGhostThatWillComeBackStillCountsAsInTheGame) {
    spawnFour();
    for (size_t slot : {1u, 2u, 3u}) DeadSystem::setDead(gulpers[slot], true);
    Entity* ghost = game.spawnActive("ghost", 5.5f, 5.5f);
    // The index ties the ghost to slot 2, whose own character is dead.
    ghost->getComponent<GhostCpt>()->playerIndex = 2;
    ghost->getComponent<GhostCpt>()->willComeBack = true;
    // The living character of slot 0 and the returning ghost of slot 2 make 2, which holds off the
    // end.
    EXPECT_EQ(services.countPlayersInGame(), 2);
    system().update(16);
    system().update(16);
    EXPECT_TRUE(postedOf<EndGameEvent>().empty());
    // Without the flag the ghost no longer counts. Slot 0 is then alone and wins after the usual
    // two updates.
    ghost->getComponent<GhostCpt>()->willComeBack = false;
    EXPECT_EQ(services.countPlayersInGame(), 1);
    system().update(16);
    system().update(16);
    ASSERT_EQ(postedOf<EndGameEvent>().size(), 1u);
    EXPECT_EQ(postedOf<EndGameEvent>()[0].slot, 0);
}

// The pellet actors come from the running pellet systems' bags: every chosen power once before a
// repeat.
TEST_F(BattleRulesTest, PelletActorsComeFromThePelletBagsEveryChoiceOnceBeforeARepeat) {
    BattleGameSetup& setup = UserData::get().currentSetup;
    setup.clearPowerUps(), setup.clearPowerDowns();
    // Power-ups 0 to 2 and all four power-downs are chosen, so the bags hold 3 and 4 entries.
    // Power-up 3 must never be drawn.
    for (int32_t id = 0; id < 4; ++id) setup.setPowerUp(id, id != 3), setup.setPowerDown(id, true);
    // Each round draws exactly one bagful, so rounds and refills stay in step. A set drops
    // duplicates, so a repeat within a round would leave it short.
    for (int32_t round = 0; round < 3; ++round) {
        std::set<uint32_t> ups, downs;
        for (int i = 0; i < 3; ++i) ups.insert(rules.getPowerUpActor());
        for (int i = 0; i < 4; ++i) downs.insert(rules.getPowerDownActor());
        EXPECT_EQ(ups, (std::set<uint32_t>{BattleRules::getPowerUpActorOf(0), BattleRules::getPowerUpActorOf(1),
                                           BattleRules::getPowerUpActorOf(2)}))
            << "round " << round;
        EXPECT_EQ(downs.size(), 4u) << "round " << round;
    }
}

TEST_F(BattleRulesTest, ALonePlayerGhostEndsTheGameEvenWithoutTheGlitch) {
    config().glitchEnabled = false;
    spawnFour();
    for (Entity* e : gulpers) DeadSystem::setDead(e, true);
    // The ghost gives slot 2 a presence although its character is dead; willComeBack is not set
    // here.
    Entity* ghost = game.spawnActive("ghost", 5.5f, 5.5f);
    ghost->getComponent<GhostCpt>()->playerIndex = 2;
    services.playersOverride = 1; // the ghost still counts as in the game
    system().update(16);
    system().update(16);
    const auto ends = postedOf<EndGameEvent>();
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].endKind, 0);
    // The win goes to the ghost's slot, so the winner is not looked for among living characters
    // only.
    EXPECT_EQ(ends[0].slot, 2);
}

TEST_F(BattleRulesTest, TheEndStepWaitsForThePlayAndTheHost) {
    spawnFour();
    for (Entity* e : gulpers) DeadSystem::setDead(e, true);
    // With everybody dead an end without a winner would be due on the first update, so in each row
    // only the named condition holds it back. The posted list is not cleared between rows, so one
    // stray event also fails the rows after it.
    const struct {
        const char* what;
        bool started, over, online, enabled;
    } rows[] = {{"not started", false, false, false, true},
                {"over", true, true, false, true},
                {"online non-host", true, false, true, true},
                {"last standing off", true, false, false, false}};
    for (const auto& row : rows) {
        game.engine->setGameStarted(row.started);
        game.engine->setGameOver(row.over);
        match.online = row.online;
        config().m_lastStandingEnabled = row.enabled;
        system().update(16);
        EXPECT_TRUE(postedOf<EndGameEvent>().empty()) << row.what;
    }
}

TEST_F(BattleRulesTest, TwentyTwoDrawsGiveEveryLevelOnceThenTheBagRefills) {
    // Starts from a fresh bag, whatever was drawn from it before.
    rules.reset();
    std::vector<int32_t> draws;
    for (int i = 0; i < 22; ++i) draws.push_back(rules.getLevelIndex());
    // Sorting 22 draws must give 0 to 21, which proves that no level repeats and none is missing.
    std::vector<int32_t> sorted = draws;
    std::sort(sorted.begin(), sorted.end());
    for (int32_t i = 0; i < 22; ++i) EXPECT_EQ(sorted[static_cast<size_t>(i)], i);
    EXPECT_TRUE(rules.getLevelBag().empty());
    const int32_t next = rules.getLevelIndex();
    EXPECT_TRUE(next >= 0 && next < 22);
    // The 23rd draw fills the bag with 22 levels again and takes one, which leaves 21.
    EXPECT_EQ(rules.getLevelBag().size(), 21u);
    // The draws follow the game's random state: the same seed gives the same order.
    *game.engine->getRandomState() = GameTestWorld::kDefaultSeed;
    // The seed alone is not enough: levels left in the bag would change the order, so the bag is
    // reset as well. The random state is set first, which covers any use of it by the reset.
    rules.reset();
    std::vector<int32_t> again;
    for (int i = 0; i < 22; ++i) again.push_back(rules.getLevelIndex());
    *game.engine->getRandomState() = GameTestWorld::kDefaultSeed;
    rules.reset();
    for (int i = 0; i < 22; ++i) EXPECT_EQ(rules.getLevelIndex(), again[static_cast<size_t>(i)]);
}

TEST_F(BattleRulesTest, LevelPathsAndTheirRefusals) {
    // The player count, 1 to 4, picks the folder. Index 0 gives "0", and 1 to 21 give the letters
    // A to U, so 3 becomes C. Values outside these ranges give an empty path.
    const struct {
        int32_t players, index;
        const char* path;
    } rows[] = {{3, 0, "Levels/GameModes/Battle_Royal/3p/0.lvl"},
                {4, 3, "Levels/GameModes/Battle_Royal/4p/C.lvl"},
                {3, 21, "Levels/GameModes/Battle_Royal/3p/U.lvl"},
                {1, 1, "Levels/GameModes/Battle_Royal/1p/A.lvl"},
                {0, 0, ""},
                {5, 0, ""},
                {3, 22, ""},
                {3, -1, ""}};
    for (const auto& row : rows) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(rules.getLevelPath(row.players, row.index), row.path) << row.players << " " << row.index;
        const std::string out = testing::internal::GetCapturedStdout();
        // The right side is true only for an empty path, so the message must appear with each
        // refusal and must not appear with a valid path.
        EXPECT_EQ(out.find("no battle level") != std::string::npos, *row.path == 0) << out;
    }
}

TEST_F(BattleRulesTest, ActorsOfCharactersAndPowers) {
    // Slots count from 0 and actor names from 1, so slot 2 gives a name ending in 3. The second
    // argument selects the bot actors, and the third then picks between their two names.
    EXPECT_EQ(rules.getPlayerActor(2, true, false), HashedName("battlegulpbothumanskin3").value);
    EXPECT_EQ(rules.getPlayerActor(0, false, true), HashedName("battlegulper1").value);
    EXPECT_EQ(rules.getPlayerActor(3, true, true), HashedName("battlegulpbot4").value);
    EXPECT_EQ(rules.getPlayerActor(4, false, false), 0u);
    // Ids without an actor answer 0 and add nothing to the tables.
    EXPECT_EQ(BattleRules::getPowerUpActorOf(7), 0u);
    EXPECT_EQ(BattleRules::getPowerDownActorOf(-1), 0u);
    EXPECT_EQ(BattleRules::getPowerDownActorOf(3), HashedName("battle_powerdown_muzzle").value);
    BattleGameSetup& setup = UserData::get().currentSetup;
    setup.clearPowerUps();
    // With a single power-up chosen, the bag can give only that one, so the result does not depend
    // on the random state.
    setup.setPowerUp(2, true);
    EXPECT_EQ(rules.getPowerUpActor(), HashedName("battle_powerup_laser").value);
    setup.clearPowerDowns();
    // With nothing chosen there is nothing to draw, and the answer is 0, as for an id without an
    // actor.
    EXPECT_EQ(rules.getPowerDownActor(), 0u);
    // Power-downs go as soon as the glitch is active.
    services.setup.powerDownsActivated = true;
    EXPECT_TRUE(GameMode::arePowerDownsEnabled());
    services.glitch = true;
    EXPECT_FALSE(GameMode::arePowerDownsEnabled());
}

TEST_F(BattleRulesTest, ThePreloadListAccountsForItsWholeWeight) {
    BattleGameSetup& setup = UserData::get().currentSetup;
    setup.clearPowerUps(), setup.clearPowerDowns();
    // Only power-up 3 is chosen and bots are off, so the list must hold the air strike actors but
    // neither the laser nor a bot.
    setup.setPowerUp(3, true);
    setup.rules.completeWithBots = false;
    int32_t loadingMode = 0;
    EntityGDPreloader preloader(&game.world(), &loadingMode);
    // Progress is added to, not overwritten. From 100, a weight of 0.5 adds 500, which gives the
    // 600 expected below.
    std::atomic<int32_t> progress{100};
    rules.preloadActors(&preloader, &progress, 0.5f);
    EXPECT_EQ(progress.load(), 600);
    // binary_search needs the hashes in ascending order, so getHashes() has to return a sorted
    // list; otherwise names that are present could be missed.
    const std::vector<uint32_t>& set = preloader.getHashes();
    for (const char* name : {"battle_powerup_airstrike", "battlegulper4", "battleplayer1ghost", "charparticles2", "AirStrike",
                             "fx_explosion_blue", "powerdown_cloud_rain"}) {
        EXPECT_TRUE(std::binary_search(set.begin(), set.end(), HashedName(name).value)) << name;
    }
    for (const char* name : {"battle_powerup_laser", "battlegulpbot1", "Bait"}) {
        EXPECT_FALSE(std::binary_search(set.begin(), set.end(), HashedName(name).value)) << name;
    }
}

// The game events as this device handles them, in order, passed on to the match's own handling.
class LoggingEventServices : public MatchEventServices {
public:
    // The handlers that pass an event on write their log entry first, so an event caused by the
    // base handling is logged after its cause.
    void onGameSetupEvent(EventMgr& mgr, const GameSetupEvent& e) override {
        log.push_back("setup");
        MatchEventServices::onGameSetupEvent(mgr, e);
    }
    void onNextGameParamsEvent(EventMgr& mgr, const NextGameParamsEvent& e) override {
        log.push_back("next game");
        MatchEventServices::onNextGameParamsEvent(mgr, e);
    }
    // Does not call the base handler: it logs the time and sets the flag that GlitchAwareServices
    // reports to the game.
    void onSpawnGlitchEvent(EventMgr&, const SpawnGlitchEvent&) override {
        log.push_back("glitch at " + std::to_string(clock()));
        glitchActive = true;
    }
    void onPlayerDeathEvent(EventMgr& mgr, const PlayerDeathEvent& e) override {
        log.push_back("death cause " + std::to_string(e.cause));
        MatchEventServices::onPlayerDeathEvent(mgr, e);
    }
    void onEndGameEvent(EventMgr& mgr, const EndGameEvent& e) override {
        log.push_back("end kind " + std::to_string(e.endKind) + " slot " + std::to_string(e.slot));
        MatchEventServices::onEndGameEvent(mgr, e);
    }
    static int64_t clock() { return GameEngine::getInstance()->getGameTime(); }
    std::vector<std::string> log;
    bool glitchActive = false;
};

class GlitchAwareServices : public BattleServices {
public:
    // Keeps a reference to the flag, not a copy, so a change is seen at once. The object that owns
    // the flag has to outlive this one.
    explicit GlitchAwareServices(const bool& active) : m_active(active) {}
    bool isGlitchActive() override { return m_active; }
    // The running game's outro, as the match has it.
    void startOutro(int32_t winnerSlot) override { GameModeServices::startOutro(winnerSlot); }

private:
    const bool& m_active;
};

// Four title characters on the world's frames, with the match's real event manager: the setup and
// the next game's parameters arrive, the glitch comes past its time, three characters die in it one
// after the other, the last one wins and the outro freezes everyone and tells the interface.
TEST_F(BattleRulesTest, AScriptedBattleGoesFromItsSetupToItsWinnerAndOutro) {
    // Declared before glitch, which refers to its flag and so must be destroyed first.
    LoggingEventServices logging;
    GlitchAwareServices glitch(logging.glitchActive);
    game.makeLayout("fx_gulper_dead");
    EventMgr mgr(&game.engine->getOnlineMgr());
    mgr.setServices(&logging);
    // From here events go to mgr and not to the recorder, so postedOf() would find nothing new and
    // the checks read the log instead.
    GameEventHooks::install(&mgr);
    spawnFour();
    for (size_t i = 0; i < gulpers.size(); ++i) setEntityGuid(gulpers[i], static_cast<ActorGUID>(500 + i));

    GameSetupEvent setup;
    setup.gameMode = 0;
    setup.playerCount = 4;
    // Entries 0 and 2 are switched on, and must come back as the list {0, 2} from the user's setup
    // at the end.
    setup.powerUps[0] = setup.powerUps[2] = 1;
    mgr.postEvent(setup);
    const uint16_t order[4] = {0, 1, 2, 3};
    mgr.postEvent(NextGameParamsEvent::make(order, 99, 4, static_cast<int16_t>(rules.getLevelIndex()), false, 0, 0));
    game.startPlay();
    int frames = 0;
    while (!logging.glitchActive && frames < 5000) game.frame(16), ++frames;
    ASSERT_TRUE(logging.glitchActive);
    CharacterSystem& characters = *game.world().m_characterSystem;
    // This order leaves slot 2 as the survivor. The ten frames after each death keep the deaths
    // apart, as two last players dying together would end the game without a winner.
    for (size_t victim : {0u, 3u, 1u}) {
        characters.killCharacter(gulpers[victim], -1, DeathCause::Glitch);
        game.frames(10);
    }
    game.frames(3);
    ASSERT_TRUE(game.engine->isGameOver());
    // The recorder goes back in before mgr, a local object, is destroyed, so the hook is not left
    // pointing at it.
    GameEventHooks::install(&game.events);

    // Two setup events, one glitch, three deaths and one end make 7. The assertion stops the test
    // before the indexed reads below if entries are missing.
    ASSERT_EQ(logging.log.size(), 7u);
    EXPECT_EQ(logging.log[0], "setup");
    EXPECT_EQ(logging.log[1], "next game");
    // rfind with position 0 matches only at the start of the text. The prefix is 10 characters
    // long, which is why the time is read from substr(10).
    EXPECT_EQ(logging.log[2].rfind("glitch at ", 0), 0u);
    EXPECT_GT(std::stoll(logging.log[2].substr(10)), 57857);
    for (size_t i = 3; i < 6; ++i) EXPECT_EQ(logging.log[i], "death cause 1");
    EXPECT_EQ(logging.log[6], "end kind 0 slot 2");
    EXPECT_EQ(UserData::get().currentSetup.getPowerUps(), (std::vector<int32_t>{0, 2}));
    EXPECT_EQ(PlayerSlots::get()[2].roundsWon, 1);
    // The outro: frozen at 2000 ms after the end, the interface told at 3000 ms.
    IngameOutroSystem& outro = *game.world().m_ingameOutroSystem;
    // A running timer shows that the outro has begun; the loops below step the world until each of
    // its timers runs out.
    EXPECT_GT(outro.getFreezeTimer(), 0);
    while (outro.getFreezeTimer() > 0) game.frame(16);
    // The survivor is checked because the freeze has to reach the winner too.
    EXPECT_TRUE(gulpers[2]->getComponent<CharacterCpt>()->isEjected);
    // The freeze comes before the message to the interface, so the count is still 0 here and
    // becomes 1 only when the second timer has run out.
    EXPECT_EQ(glitch.counts.lessonOvers, 0);
    while (outro.getUITimer() > 0) game.frame(16);
    EXPECT_EQ(glitch.counts.lessonOvers, 1);
}

} // namespace
