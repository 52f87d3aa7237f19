/*
 * Runs single frames of a game world and checks which numbered calls they make, in what order and
 * with which time argument. A RecordingProbe is attached to the world before the frame; the world
 * reports its calls to it, and the test then compares the recorded steps with a table built here
 * or reads back single arguments. Further tests cover the scheduler's step records, posted events,
 * the random state and a world without an engine. GameEngine has one current instance, so a test
 * world must be gone before a test can expect none.
 */
#include "support/GameTestWorld.h"
#include "game/root/GameWorld.h"
#include "game/online/OnlineMgr.h"
#include "game/characters/CollisionsMgr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace Kesto;
using KestoTest::GameTestWorld;

namespace {

// Play and Display are separate conditions, not levels: in UI state 3 the play calls run without
// the display calls, and before the start it is the other way round.
enum class Gate { Always,
                  Play,
                  Display,
                  Online };

// The frame's calls in order with their gates; kDrawablesUpdate and kCollisionsCheck are the two
// unnamed calls, under the display gate.
std::vector<std::pair<int32_t, Gate>> frameTable() {
    std::vector<std::pair<int32_t, Gate>> table;
    const std::set<int32_t> play = {14, 15, 16, 17, 20, 21, 22, 28, 29, 30, 31, 33, 34, 35, 36, 37, 38, 39,
                                    40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51};
    for (int32_t step = 1; step <= 78; ++step) {
        Gate gate = Gate::Always;
        // All play steps lie between 14 and 70, so they must be picked out before the range test:
        // 17 is play, 18 falls through to display.
        if (play.count(step)) gate = Gate::Play;
        else if (step >= 14 && step <= 70) gate = Gate::Display;
        else if (step == 78) gate = Gate::Online;
        table.emplace_back(step, gate);
        // The recorded order is compared as a whole, so this entry has to sit between steps 52 and
        // 53.
        if (step == 52) table.emplace_back(GameFrameProbe::kDrawablesUpdate, Gate::Display);
        if (step == 62) table.emplace_back(GameFrameProbe::kCollisionsCheck, Gate::Display);
    }
    return table;
}

class RecordingProbe : public GameFrameProbe {
public:
    void onCall(int32_t step, double argument) override {
        // The list keeps order and repeats; the map keeps just the last argument of a step.
        steps.push_back(step);
        arguments[step] = argument;
    }
    std::vector<int32_t> steps;
    std::map<int32_t, double> arguments;
};

class GameFrameTest : public testing::Test {
protected:
    GameFrameTest() { game.world().setFrameProbe(&probe); }

    GameTestWorld game;
    RecordingProbe probe;
};

// Which calls one frame makes for each gate case.
TEST(GameFrameGatesTest, EachGateCaseRunsExactlyItsSteps) {
    // The fields up to disableAll set up the frame; the last three name the gates it should open.
    // A frame time of zero or NaN leaves the online gate closed.
    struct Case {
        const char* name;
        bool started;
        bool over;
        uint8_t uiState;
        float frameMs;
        bool disableAll;
        bool play, display, online;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"running", true, false, 0, 16.0f, false, true, true, true},
        {"paused", true, false, 1, 16.0f, false, false, false, false},
        {"ui 0 before start", false, false, 0, 16.0f, false, false, true, true},
        {"ui 0 before start, frame 0", false, false, 0, 0.0f, false, false, true, false},
        {"ui 2 running", true, false, 2, 16.0f, false, true, true, true},
        {"ui 3", true, false, 3, 16.0f, false, true, false, false},
        {"game over", true, true, 0, 16.0f, false, false, true, true},
        {"frame time not a number", true, false, 0, nan, false, true, true, false},
        {"disable all", true, false, 0, 16.0f, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameTestWorld game;
        RecordingProbe probe;
        game.world().setFrameProbe(&probe);
        game.engine->setGameStarted(c.started);
        game.engine->setGameOver(c.over);
        game.engine->setUIState(c.uiState);
        if (c.disableAll) game.world().getScheduler().setGroupMask(1);
        // Taken before the frame and subtracted later, so earlier checks do not count.
        const uint64_t collisionChecks = game.engine->getCollisionsMgr().getCheckCount();
        game.world().update(c.frameMs);

        std::vector<int32_t> expected;
        for (const auto& [step, gate] : frameTable()) {
            // These three calls have no scheduler record, so the group mask cannot hold them back.
            const bool unnamed = step == 3 || step > 78;
            if (c.disableAll && !unnamed) continue;
            // The running case expects all 80 calls, the paused case the 20 ungated ones, and UI
            // state 3 those 20 plus the 30 play steps.
            const bool open = gate == Gate::Always || (gate == Gate::Play && c.play) ||
                              (gate == Gate::Display && c.display) || (gate == Gate::Online && c.online);
            if (open) expected.push_back(step);
        }
        EXPECT_EQ(probe.steps, expected);
        EXPECT_EQ(game.events.dispatches, 1);
        EXPECT_EQ(game.engine->getOnlineMgr().getReceiveCallCount(), 1u);
        EXPECT_EQ(game.engine->getCollisionsMgr().getCheckCount() - collisionChecks, c.display ? 1u : 0u);
        EXPECT_EQ(game.views.drawableUpdates.size(), c.display ? 1u : 0u);
    }
}

TEST_F(GameFrameTest, EveryGameTimeConsumerSeesTheTimeReadAfterTheDispatch) {
    game.startPlay();
    // A step that took its time before the dispatch would report 1000 instead of 4321.
    game.engine->setGameTime(1000);
    // Handling an event moves the clock: the steps after the dispatch see the new value.
    game.events.onDispatch = [&] { game.engine->setGameTime(4321); };
    game.world().update(16.0f);
    for (int32_t step : {14, 28, 29, 31, 32, 47, 49, 78}) {
        // Checked first because operator[] would insert 0 for a step that never ran.
        ASSERT_TRUE(probe.arguments.count(step)) << step;
        EXPECT_EQ(probe.arguments[step], 4321.0) << step;
    }
    for (int32_t step : {15, 20, 36, 45, 52, 66, GameFrameProbe::kDrawablesUpdate}) EXPECT_EQ(probe.arguments[step], 16.0) << step;
    for (int32_t step : {53, 54, 73, 74}) EXPECT_EQ(probe.arguments[step], 16.0) << step;
    // These steps take seconds: 16 ms / 1000 = 0.016, compared as float because the value was
    // widened to double.
    for (int32_t step : {58, 59, 60, 61, 68}) EXPECT_FLOAT_EQ(static_cast<float>(probe.arguments[step]), 0.016f) << step;
}

TEST_F(GameFrameTest, AFractionalFrameTimeIsTruncatedForWholeMillisecondSteps) {
    game.startPlay();
    game.world().update(16.9f);
    // Rounding would give 17 here; step 53 below still gets the fraction.
    EXPECT_EQ(probe.arguments[15], 16.0);
    EXPECT_FLOAT_EQ(static_cast<float>(probe.arguments[53]), 16.9f);
    EXPECT_FLOAT_EQ(static_cast<float>(probe.arguments[58]), 0.0169f);
}

TEST_F(GameFrameTest, AFrameTimeThatIsNotANumberGivesZeroToTheWholeMillisecondSteps) {
    game.startPlay();
    game.world().update(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(probe.arguments[15], 0.0);
    EXPECT_EQ(probe.arguments[58], 0.0);
    EXPECT_EQ(probe.arguments.count(78), 0u);
    EXPECT_TRUE(std::isnan(probe.arguments[73]));
}

TEST_F(GameFrameTest, TheSchedulerKnowsTheSeventySevenNamedStepsAfterAFullFrame) {
    game.startPlay();
    game.frame();
    const std::vector<SystemsScheduler::Step>& steps = game.world().getScheduler().getSteps();
    // The 78 numbered calls less step 3, which runs without a record.
    ASSERT_EQ(steps.size(), 77u);
    EXPECT_STREQ(steps.front().name, "m_viewSystem::cleanup()");
    EXPECT_STREQ(steps[1].name, "m_destroyEntityMgr::update()");
    EXPECT_STREQ(steps[2].name, "m_skinned3DObjectSystem::initSkinned3DObjects()");
    EXPECT_STREQ(steps[34].name, "m_energizedPowerupSystem::update()");
    EXPECT_STREQ(steps.back().name, "m_onlineCharacterSystem::update()");
    for (const SystemsScheduler::Step& step : steps) EXPECT_EQ(step.groupMask, GameWorld::kStepGroupMask) << step.name;
    // The same records serve every later frame.
    game.frames(3);
    EXPECT_EQ(game.world().getScheduler().getSteps().size(), 77u);
}

TEST_F(GameFrameTest, PostedEventsAreHandedOutAtTheNextFrame) {
    const uint32_t payload = 0x00020001u;
    // Posting only queues the event; the next frame's dispatch moves it from posted to dispatched.
    GameEventHooks::get().postEvent(7, &payload, sizeof(payload));
    EXPECT_EQ(game.events.posted.size(), 1u);
    EXPECT_TRUE(game.events.dispatched.empty());
    game.frame();
    ASSERT_EQ(game.events.dispatched.size(), 1u);
    EXPECT_EQ(game.events.dispatched[0].type, 7);
    EXPECT_EQ(game.events.dispatched[0].payload.size(), sizeof(payload));
    EXPECT_TRUE(game.events.posted.empty());
}

TEST(GameTestWorldTest, SeedsOneGameRandomState) {
    {
        GameTestWorld seeded(1);
        EXPECT_EQ(GameEngine::getInstance(), seeded.engine.get());
        // One step of the multiplicative generator from seed 1: 1 * 48271. The result is also the
        // new state, held by the engine.
        EXPECT_EQ(seeded.nextRandom(), 48271u);
        EXPECT_EQ(*seeded.engine->getRandomState(), 48271u);
    }
    EXPECT_EQ(GameEngine::getInstance(), nullptr);
    GameTestWorld standard;
    EXPECT_EQ(*standard.engine->getRandomState(), GameTestWorld::kDefaultSeed);
}

TEST(GameFrameGatesTest, WithoutAGameEngineTheFrameIsSkippedAndReported) {
    // An engine left over from another test would let the frame run, so the test stops here.
    ASSERT_EQ(GameEngine::getInstance(), nullptr);
    KestoTest::FakeTimeMgr time;
    GameWorld bare;
    bare.createDebugEntitySystem();
    RecordingProbe probe;
    bare.setFrameProbe(&probe);
    // The report goes to standard output, so capturing must start before the update.
    testing::internal::CaptureStdout();
    bare.update(16.0f);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("needs the game engine"), std::string::npos);
    EXPECT_TRUE(probe.steps.empty());
}

} // namespace
