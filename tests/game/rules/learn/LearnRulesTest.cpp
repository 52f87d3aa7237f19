/*
 * Plays the tutorial's lessons on a small level and checks when each is won, lost or left running.
 * A test loads a lesson, spawns the characters it needs and steps the level system by hand. The
 * system's verdicts are then read back from the recorded events, which the tests do not dispatch:
 * where an event's effect matters, its handler is called directly. Rules, configuration,
 * statistics and player slots are shared global state, so the fixture resets them before each
 * test, and a lesson must be loaded before it is updated.
 */
#include "support/MemorySaveStores.h"
#include "support/GameTestWorld.h"
#include "support/CharacterLayouts.h"
#include "support/PlayerTestServices.h"
#include "game/world/ResourceRoot.h"

#include "engine/files/FileMgr.h"
#include "game/characters/CharacterComponents.h"
#include "game/characters/CharacterServices.h"
#include "game/rules/GameMode.h"
#include "game/rules/MatchEventServices.h"
#include "game/rules/RulesSystems.h"
#include "game/world/EventDescriptor.h"
#include "game/rules/events/EventMgr.h"
#include "game/world/EventPayloads.h"
#include "game/rules/events/EventTypes.h"
#include "game/world/GameStatistics.h"
#include "game/rules/learn/LearnRules.h"
#include "game/world/GameParams.h"
#include "game/characters/DeadSystem.h"
#include "game/root/GameWorld.h"
#include "game/online/OnlineMgr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using namespace Kesto;
using namespace KestoTest;

namespace {

// Lets a test decide whether a music beat has elapsed and how many players count as being in the
// game.
class LearnServices : public TestModeServices {
public:
    bool hasMusicBeatElapsed() override { return beat; }
    // A negative override means no override: the base class then counts the real characters, which
    // the come-back test relies on. Zero is a valid override and stands for an empty game.
    int32_t countPlayersInGame() override { return playersOverride >= 0 ? playersOverride : GameModeServices::countPlayersInGame(); }
    bool beat = false;
    int32_t playersOverride = -1;
};

class TutorialMatch : public TestMatchSetup {
public:
    TutorialMatch() { mode = kModeLearn; }
    // Creates nobody, so a lesson starts without characters and each test controls when the player
    // and the bots appear.
    void createPlayers(WorldEngine&) override {}
};

// A 9 x 9 tutorial level with the tutorial rules installed, a marked position to reach at (4, 4)
// and the lesson of the given index loaded.
class LearnRulesTest : public testing::Test {
protected:
    // The rules are installed and the layouts, the marked tile and the level index are set up
    // before the level is loaded and the match started. The configuration and statistics are
    // cleared first because they outlive a single test.
    LearnRulesTest() {
        registerEventTypes();
        resetPlayerRecords();
        getLearnConfig() = LearnConfig();
        LearnMode::install(&rules);
        GameStatistics::get().clear();
        game.world().activateAll();
        game.makeLayout("CameraModifier");
        game.makeLayout("bg");
        for (const char* name : {"player", "bot"}) {
            Entity* e = makeTitleCharacterLayout(game, name);
            // Only the player and its ghost get the local controller; the bot goes without, which
            // tells the two kinds of title character apart.
            if (std::string(name) == "player") e->addComponent<LocalPlayerControllerCpt>(nullptr, false);
        }
        makeGhostLayout(game, "playerghost")->addComponent<LocalPlayerControllerCpt>(nullptr, false);
        Entity* mark = game.makePrototype("pos_to_reach");
        mark->addTag(kTagTile, false);
        mark->addTag(kTagPosToReach, false);
        level.addLayer(LevelLayout::kLayerLD);
        level.set(0, 4, 4, mark);
        game.engine->setLevel(&level);
        PlayerSlots::get().levelIndex = 0;
        // The capture keeps the loader's log out of the test output; the text is thrown away.
        testing::internal::CaptureStdout();
        game.engine->loadLevel(0, nullptr, 1.0f);
        game.engine->startMatch();
        testing::internal::GetCapturedStdout();
    }
    // The rules object is a member and dies right after this body, so the global pointer to it has
    // to be cleared here.
    ~LearnRulesTest() override { LearnMode::install(nullptr); }

    // The level start of the lesson (a reload when restart is set) on a fresh level entity, the
    // characters of the previous lesson gone, and the play open.
    void loadLesson(int32_t index, int32_t restart = 0) {
        for (Entity* e : spawned) game.engine->destroyActor(e);
        spawned.clear();
        // Runs the pending destruction now, so that no character of the previous lesson is still
        // present when the next one is loaded.
        game.world().m_destroyEntityMgr->update(false);
        // The load call below receives only the restart flag, so the lesson's index has to be in
        // the player slots before it.
        PlayerSlots::get().levelIndex = index;
        testing::internal::CaptureStdout();
        rules.onLevelLoad(*game.engine, restart);
        loadLog = testing::internal::GetCapturedStdout();
        // A failed assertion leaves only this helper, not the calling test, which would carry on
        // with a half-loaded lesson.
        ASSERT_EQ(system().getFilter()->size(), 1u);
        system().getFilter()->getEntities().front()->getComponent<LearnLevelCpt>()->reset();
        // Drops what earlier lessons posted, so that the counts in ends() and glitchPosts() belong
        // to this lesson alone.
        game.events.posted.clear();
        game.startPlay();
    }
    // Records the character so that the next loadLesson() destroys it. Anything destroyed earlier
    // must go through remove(), or it would be destroyed twice.
    Entity* spawn(const char* name, float x, float y) {
        Entity* e = game.spawnActive(name, x, y);
        spawned.push_back(e);
        return e;
    }
    // The character leaves the game at once.
    void remove(Entity* e) {
        // The character must come from spawn() and still be listed, since erasing the end iterator
        // is undefined. The player member is not cleared: after remove(player) it must not be used
        // until spawnPlayer() sets it again.
        spawned.erase(std::find(spawned.begin(), spawned.end(), e));
        game.engine->destroyActor(e);
        game.world().m_destroyEntityMgr->update(false);
    }
    Entity* spawnPlayer() {
        player = spawn("player", 2.5f, 2.5f);
        player->getComponent<GulperCpt>()->playerIndex = 0;
        return player;
    }
    // The player holds slot 0, so bots take other slots.
    Entity* spawnBot(int16_t slot) {
        Entity* bot = spawn("bot", 6.5f, 6.5f);
        bot->getComponent<GulperCpt>()->playerIndex = slot;
        return bot;
    }
    LearnLevelSystem& system() { return *game.world().m_coopLevelSystem; }
    // Steps the level system alone, not a whole frame. The default of 16 ms is what the time sums
    // in the tests build on.
    void update(int64_t ms = 16) { system().update(ms); }
    // Rebuilds the end events from their recorded bytes, in posting order. The copy is limited to
    // the smaller of the two sizes, so a short payload leaves the remaining fields as constructed.
    std::vector<EndGameEvent> ends() {
        std::vector<EndGameEvent> out;
        for (const auto& p : game.events.posted) {
            if (p.type != BaseEvent<EndGameEvent>::getTypeId()) continue;
            EndGameEvent e;
            std::memcpy(static_cast<void*>(&e), p.payload.data(), std::min(p.payload.size(), sizeof(e)));
            out.push_back(e);
        }
        return out;
    }
    size_t glitchPosts() {
        size_t n = 0;
        for (const auto& p : game.events.posted) n += p.type == BaseEvent<SpawnGlitchEvent>::getTypeId();
        return n;
    }

    // Members are built in this order, so the match setup, services and rules exist before the
    // game world and are destroyed after it.
    TutorialMatch match;
    LearnServices services;
    LearnRules rules;
    GameTestWorld game;
    TestLevel level{9, 9};
    Entity* player = nullptr;
    std::vector<Entity*> spawned;
    std::string loadLog;
};

// The file root and the configuration are global, so both are put back at the end. The checks are
// EXPECTs, which continue after a failure and so still reach that restoration.
TEST(LearnConfigTest, AMissingFileGivesTheDefaultsAndTheShippedFileTheSame) {
    const std::string saved = FileMgr::getRoot();
    const std::filesystem::path empty = std::filesystem::temp_directory_path() / "gulper_learn_config_empty";
    std::filesystem::create_directories(empty);
    FileMgr::setRoot((empty.string() + "/").c_str());
    getLearnConfig().timeLeftWarning = 1;
    getLearnConfig() = LearnConfig();
    testing::internal::CaptureStdout();
    EXPECT_FALSE(loadLearnConfig());
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(getLearnConfig().timeLeftWarning, 10000);
    EXPECT_FLOAT_EQ(getLearnConfig().maxGulpdotSpeedFactor, 1.5f);
    EXPECT_EQ(getLearnConfig().maxGulpDotsForMaxSpeedFactor, 50);
    // The shipped file: the same values, and a key of its own changes only itself.
    getLearnConfig() = LearnConfig();
    // Plants a value that differs from the default. Without it the check for 50 below would pass
    // even if the file had never been read.
    getLearnConfig().maxGulpDotsForMaxSpeedFactor = 3;
    FileMgr::setRoot(GameWorldTest::shippedResources().c_str());
    EXPECT_TRUE(loadLearnConfig());
    EXPECT_EQ(getLearnConfig().timeLeftWarning, 10000);
    EXPECT_FLOAT_EQ(getLearnConfig().maxGulpdotSpeedFactor, 1.5f);
    EXPECT_EQ(getLearnConfig().maxGulpDotsForMaxSpeedFactor, 50);
    FileMgr::setRoot(saved.c_str());
    std::filesystem::remove_all(empty);
    getLearnConfig() = LearnConfig();
}

// The rows fit (ms + 999) / 1000 with division truncating towards zero: 1001 gives 2000 / 1000 =
// 2, -1000 gives -1 / 1000 = 0, and -1999 gives -1000 / 1000 = -1.
TEST(LearnTimerTest, SecondsLeftRoundUp) {
    const struct {
        int64_t ms;
        int32_t seconds;
    } rows[] = {{1, 1}, {999, 1}, {1000, 1}, {1001, 2}, {0, 0}, {-1, 0}, {-999, 0}, {-1000, 0}, {-1999, -1}, {20000, 20}};
    for (const auto& row : rows) EXPECT_EQ(getSecondsLeft(row.ms), row.seconds) << row.ms;
}

// The rows stand in lesson order, so the row number is the lesson index. A limit of -1 means no
// time limit, which shows as timer state 0 and -1 ms left; a glitch time of -1 means the lesson
// has none.
TEST_F(LearnRulesTest, TheLessonTableAndTheModesAnswers) {
    const struct {
        const char* file;
        const char* goal;
        int32_t limit, glitch;
        bool refill, powerUps;
    } rows[] = {{"Controls.lvl", "LearnReachPosGoal", 20, -1, false, false},
                {"GulpDots.lvl", "LearnGetXGulpdotsGoal", 40, -1, false, false},
                {"Energizer.lvl", "LearnEatGhostGoal", 60, -1, true, true},
                {"EatOrEaten.lvl", "LearnComeBackAsGulperGoal", 60, -1, false, false},
                {"Glitchwave.lvl", "LearnSurviveGlitchGoal", -1, 1, false, false}};
    for (int32_t i = 0; i < 5; ++i) {
        const auto& row = rows[i];
        loadLesson(i);
        ASSERT_NE(rules.getCurrentLesson(), nullptr);
        EXPECT_EQ(GameMode::getLevelPath(2, i), std::string("Levels/GameModes/Learn/") + row.file);
        EXPECT_STREQ(rules.getCurrentGoal()->getClassName(), row.goal);
        EXPECT_EQ(rules.getCurrentLesson()->timeLimit, row.limit);
        EXPECT_EQ(rules.getCurrentLesson()->glitchStartTime, row.glitch);
        EXPECT_EQ(GameMode::areDotsRespawning(), row.refill) << i;
        EXPECT_EQ(GameMode::arePowerUpsEnabled(), row.powerUps) << i;
        EXPECT_EQ(GameMode::isLastStage(), i == 4);
        EXPECT_EQ(rules.getTimerState(), row.limit > 0 ? 1 : 0);
        EXPECT_EQ(rules.getMsLeft(), row.limit > 0 ? row.limit * 1000 : -1);
        EXPECT_EQ(GameMode::getLevelIndex(true), 0);
        EXPECT_EQ(GameMode::getLevelIndex(false), i);
    }
    // From here on the answers are read with the last lesson still loaded.
    EXPECT_FALSE(GameMode::arePowerDownsEnabled());
    EXPECT_EQ(GameMode::getRespawnPowerUpTime(), 1000);
    EXPECT_EQ(GameMode::getMaxDots(), 50);
    EXPECT_FLOAT_EQ(GameMode::getMaxDotSpeedFactor(), 1.5f);
    EXPECT_EQ(GameMode::getPowerUpActor(), HashedName("battle_powerup_energizer").value);
    EXPECT_EQ(GameMode::getPowerDownActor(), 0u);
}

TEST_F(LearnRulesTest, LessonZeroIsWonWhenTheMarkedPositionIsEaten) {
    loadLesson(0);
    spawnPlayer();
    update();
    EXPECT_TRUE(ends().empty());
    // Serves only as the handler's argument; the pick-up is applied at once, without any dispatch.
    EventMgr mgr(&game.engine->getOnlineMgr());
    MatchEventServices::get().onPickableEvent(mgr, PickableEvent::make(false, 1, -1, 4, 4));
    EXPECT_EQ(GameStatistics::get().positionsReached, 1);
    // A pick-up without the mark, or outside the level, counts nothing.
    MatchEventServices::get().onPickableEvent(mgr, PickableEvent::make(false, 1, -1, 3, 3));
    MatchEventServices::get().onPickableEvent(mgr, PickableEvent::make(false, 1, -1, 40, -2));
    EXPECT_EQ(GameStatistics::get().positionsReached, 1);
    update();
    ASSERT_EQ(ends().size(), 1u);
    EXPECT_EQ(ends()[0].endKind, 0);
    EXPECT_EQ(ends()[0].slot, 0);
    // Two updates of 16 ms have run, and the second is charged before the end is posted: 20000 -
    // 32 = 19968.
    EXPECT_EQ(ends()[0].timeLeft, 20000 - 32);
}

TEST_F(LearnRulesTest, LessonOneIsWonOnTheHundredthDot) {
    loadLesson(1);
    spawnPlayer();
    EXPECT_FALSE(GameMode::areDotsRespawning());
    // The dots are counted through the service, so the level needs none. 99 must not be enough,
    // which pins the goal at exactly 100.
    for (int i = 0; i < 99; ++i) CharacterServices::get().countTutorialDot();
    update();
    EXPECT_TRUE(ends().empty());
    CharacterServices::get().countTutorialDot();
    update();
    ASSERT_EQ(ends().size(), 1u);
    EXPECT_EQ(ends()[0].endKind, 0);
    EXPECT_EQ(rules.getCurrentGoal()->getCurrentCount(), 100);
}

TEST_F(LearnRulesTest, LessonTwoIsWonByEatingAGhostAndLessonThreeByComingBack) {
    loadLesson(2);
    spawnPlayer();
    spawnBot(1);
    update();
    CharacterServices::get().countTutorialGhostKill();
    update();
    ASSERT_EQ(ends().size(), 1u);
    EXPECT_EQ(ends()[0].endKind, 0);

    loadLesson(3);
    // The player eaten: its ghost, and fewer than two players in the game, loses the lesson.
    Entity* ghost = spawn("playerghost", 2.5f, 2.5f);
    spawnBot(1);
    services.playersOverride = 1;
    update();
    ASSERT_EQ(ends().size(), 1u);
    EXPECT_EQ(ends()[0].endKind, 1);
    // With two players in the game the ghost goes on, and it wins as a title character again.
    game.events.posted.clear();
    services.playersOverride = 2;
    update();
    EXPECT_TRUE(ends().empty());
    remove(ghost);
    spawnPlayer();
    update();
    ASSERT_EQ(ends().size(), 1u);
    EXPECT_EQ(ends()[0].endKind, 0);
}

// The player's ghost has eaten one of the two bots and waits for its come-back: it is still a
// player in the game, so the lesson goes on until the ghost turns back.
TEST_F(LearnRulesTest, AGhostAboutToComeBackCountsAsAPlayerInTheGame) {
    loadLesson(3);
    Entity* ghost = spawn("playerghost", 2.5f, 2.5f);
    spawnBot(1);
    ghost->getComponent<GhostCpt>()->willComeBack = true;
    // No override is set here, so this is the real count: the waiting ghost and the bot.
    EXPECT_EQ(services.countPlayersInGame(), 2);
    update();
    EXPECT_TRUE(ends().empty());
    // Without the come-back the ghost is alone with the bot: the lesson is lost.
    ghost->getComponent<GhostCpt>()->willComeBack = false;
    EXPECT_EQ(services.countPlayersInGame(), 1);
    update();
    ASSERT_EQ(ends().size(), 1u);
    EXPECT_EQ(ends()[0].endKind, 1);
}

TEST_F(LearnRulesTest, LessonFourPostsItsGlitchOnTheFirstUpdatePastOneSecondThenHeartBeats) {
    loadLesson(4);
    spawnPlayer();
    Entity* bot = spawnBot(1);
    int at = 0;
    // Stops at the first update that posts a glitch; the cap of 100 keeps a glitch that never
    // comes from looping forever.
    for (int i = 1; i <= 100 && !at; ++i) {
        update();
        if (glitchPosts()) at = i;
    }
    EXPECT_EQ(at, 63); // 62 x 16 = 992, 63 x 16 = 1008
    services.beat = true;
    update();
    update();
    EXPECT_EQ(glitchPosts(), 1u);
    // The beat stays on for both updates, and each gives one heartbeat, while the glitch is not
    // posted again.
    EXPECT_EQ(services.counts.heartBeats, 2);
    EXPECT_EQ(rules.getTimerState(), 0);
    // Alone and alive as a title character: won; the last bot and the player dying together: lost.
    EXPECT_TRUE(ends().empty());
    services.playersOverride = 1;
    update();
    ASSERT_EQ(ends().size(), 1u);
    EXPECT_EQ(ends()[0].endKind, 0);
    EXPECT_EQ(ends()[0].timeLeft, static_cast<int32_t>(rules.getMsLeft()));
    game.events.posted.clear();
    DeadSystem::setDead(player, true);
    DeadSystem::setDead(bot, true);
    services.playersOverride = 0;
    update();
    ASSERT_EQ(ends().size(), 1u);
    EXPECT_EQ(ends()[0].endKind, 1);
}

TEST_F(LearnRulesTest, TheTimerWarnsBelowTenSecondsAndRunsOutBeforeTheGoalIsLookedAt) {
    loadLesson(0);
    spawnPlayer();
    update(10000);
    EXPECT_EQ(rules.getTimerState(), 1); // exactly 10000 left
    EXPECT_FALSE(services.lessonTimerWarning);
    update(1);
    EXPECT_EQ(rules.getTimerState(), 2);
    EXPECT_TRUE(services.lessonTimerWarning);
    rules.setMsLeft(9999);
    // A step of 0 ms re-evaluates the timer without using up time. The state follows the time left
    // on each update, so raising it to 10000 also takes the warning back.
    update(0);
    EXPECT_EQ(rules.getTimerState(), 2);
    rules.setMsLeft(10000);
    update(0);
    EXPECT_EQ(rules.getTimerState(), 1);
    EXPECT_FALSE(services.lessonTimerWarning);
    // The goal reached on the update on which the time runs out does not count.
    rules.setMsLeft(16);
    GameStatistics::get().positionsReached = 1;
    game.events.posted.clear();
    // 16 - 16 leaves exactly 0, which already counts as run out, and the loss wins over the
    // reached position.
    update(16);
    ASSERT_EQ(ends().size(), 1u);
    EXPECT_EQ(ends()[0].endKind, 1);
    EXPECT_EQ(ends()[0].slot, 0);
    // The timer stands still once the game is over.
    game.engine->endGame();
    const int64_t left = rules.getMsLeft();
    update(500);
    EXPECT_EQ(rules.getMsLeft(), left);
}

TEST_F(LearnRulesTest, ReloadsCountAttemptsAndWinningTheLastLessonSavesTheTutorialDone) {
    loadLesson(2);
    EXPECT_EQ(rules.getAttempts(), 0);
    loadLesson(2, 1);
    loadLesson(2, 1);
    EXPECT_EQ(rules.getAttempts(), 2);
    loadLesson(3, 0);
    EXPECT_EQ(rules.getAttempts(), 0);

    // Has to exist before the reset below, so that the save lands in its in-memory files, where
    // the test can read it.
    KestoTest::MemoryPersistentMgr store;
    GameMode::reset();
    EXPECT_TRUE(services.progression().m_hasTriedOutTutorial);
    // The save game's record is saved to its file.
    EXPECT_NE(store.files["saveData.xml"].find("m_hasTriedOutTutorial=\"true\""), std::string::npos);
    const int32_t saves = services.counts.progressionSaves;
    // Lesson 3 is not the last, so winning it must not mark the tutorial as completed.
    PlayerSlots::get().levelIndex = 3;
    EventMgr mgr(&game.engine->getOnlineMgr());
    MatchEventServices::get().onEndGameEvent(mgr, EndGameEvent::make(0, 5000, 0));
    EXPECT_FALSE(services.progression().m_hasCompletedTutorial);
    loadLesson(4);
    MatchEventServices::get().onEndGameEvent(mgr, EndGameEvent::make(0, 5000, 0));
    EXPECT_TRUE(services.progression().m_hasCompletedTutorial);
    EXPECT_GT(services.counts.progressionSaves, saves);
    EXPECT_EQ(rules.getMsLeft(), 5000); // the end's time left goes back into the timer
}

TEST_F(LearnRulesTest, LessonIndicesOutsideTheTableAreRefused) {
    // 5 is the first index past the table, -1 lies before it and 21 far beyond it.
    for (int32_t index : {5, -1, 21}) {
        loadLesson(index);
        EXPECT_NE(loadLog.find("is not one of the 5 lessons"), std::string::npos) << loadLog;
        EXPECT_EQ(rules.getCurrentLesson(), nullptr);
        EXPECT_EQ(rules.getCurrentGoal(), nullptr);
        EXPECT_FALSE(GameMode::isLastStage());
        testing::internal::CaptureStdout();
        EXPECT_EQ(GameMode::getLevelPath(1, index), "");
        EXPECT_NE(testing::internal::GetCapturedStdout().find("no level path"), std::string::npos);
        spawnPlayer();
        update();
        EXPECT_TRUE(ends().empty()); // no goal, no limit: nothing to decide
    }
}

TEST_F(LearnRulesTest, AMissingLessonLevelIsReportedAndTheShippedOnesAreFound) {
    const std::filesystem::path empty = std::filesystem::temp_directory_path() / "gulper_learn_no_levels";
    std::filesystem::create_directories(empty);
    testing::internal::CaptureStdout();
    EXPECT_EQ(rules.findLessonLevel(empty.string(), 2), "");
    EXPECT_NE(testing::internal::GetCapturedStdout().find("is missing"), std::string::npos);
    std::filesystem::remove_all(empty);
    for (int32_t i = 0; i < 5; ++i) EXPECT_NE(rules.findLessonLevel(GameWorldTest::shippedResources(), i), "") << i;
    testing::internal::CaptureStdout();
    EXPECT_EQ(rules.findLessonLevel(GameWorldTest::shippedResources(), 5), "");
    testing::internal::GetCapturedStdout();
}

TEST_F(LearnRulesTest, ACharacterThatSpawnsAfterTheFirstUpdateDoesNotLoseTheLesson) {
    loadLesson(3);
    // Loading has already opened the play, so it is closed again: updates before the start must
    // not count the absent player as lost.
    game.engine->setGameStarted(false);
    update();
    update();
    game.startPlay();
    update();
    EXPECT_TRUE(ends().empty());
    spawnPlayer();
    spawnBot(1);
    update();
    ASSERT_EQ(ends().size(), 1u); // lesson 3's goal: the player is a title character
    EXPECT_EQ(ends()[0].endKind, 0);
    // Once seen, a player that is gone loses the lesson.
    loadLesson(1);
    spawnPlayer();
    update();
    // Having been seen once, the player gets no grace period: the very next update loses the
    // lesson.
    remove(player);
    update();
    ASSERT_EQ(ends().size(), 1u);
    EXPECT_EQ(ends()[0].endKind, 1);
}

TEST_F(LearnRulesTest, APlayerThatNeverComesLosesTheLessonAfterFiveSecondsOfPlay) {
    loadLesson(4);
    // 312 x 16 = 4992 ms is still within the five seconds, and the next update reaches 5008. This
    // lesson has no time limit, so the loss cannot come from the timer.
    for (int i = 0; i < 312; ++i) update(16);
    EXPECT_TRUE(ends().empty());
    update(16);
    ASSERT_FALSE(ends().empty());
    EXPECT_EQ(ends()[0].endKind, 1);
}

} // namespace
