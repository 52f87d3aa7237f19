/*
 * Drives the application's frame loop by hand against fake time, input and audio managers, and
 * checks how it bounds the frame step, changes states and passes on pause and resume. A scripted
 * state returns its answer from update, -1 to stay or the index of the state to go to. The
 * application under test builds those states, notes each index it made a state for and lends them
 * its log, so tests read the order of events from there. Moving the fake clock before each execute
 * makes every step length exact.
 */
#include "engine/app/Application.h"
#include "engine/services/Manager.h"
#include "engine/core/log/Log.h"
#include "platform/IPFileMgr.h"
#include "support/FakeManagers.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

using namespace Kesto;
using namespace KestoTest;

namespace {

// A state that asks for a scripted next index and records its life.
class ScriptedState : public GameState {
public:
    // The log is held by reference and written to even from the destructor, so it has to outlive
    // the state.
    ScriptedState(int32_t index, std::vector<std::string>& log) : m_index(index), m_log(log) {}
    ~ScriptedState() override { m_log.push_back("delete " + std::to_string(m_index)); }
    void start() override {
        GameState::start();
        m_log.push_back("start " + std::to_string(m_index));
    }
    int32_t update(int64_t dt) override {
        GameState::update(dt);
        ++updates;
        return answer;
    }
    void onPause() override { m_log.push_back("pause " + std::to_string(m_index)); }
    int32_t answer = -1;
    int updates = 0;

private:
    int32_t m_index;
    std::vector<std::string>& m_log;
};

class TestApplication : public Application {
public:
    // Members of this class are gone before the base destructor runs, so a state deleted there
    // would write its last entry into a destroyed log.
    ~TestApplication() override { deleteCurrentState(); } // its states log into our members
    GameState* createState(int32_t index) override {
        if (index >= 100) return nullptr; // indexes without a state
        auto* state = new ScriptedState(index, log);
        // The answer is read once, at creation. Changing the map later does not reach a state that
        // already exists; a test then has to set the answer on the state itself.
        state->answer = answers.count(index) ? answers[index] : -1;
        created.push_back(index);
        return state;
    }
    // The cast holds because createState makes no other kind of state; without a current state the
    // result is null.
    ScriptedState* current() { return static_cast<ScriptedState*>(getCurrentGameState()); }
    std::vector<std::string> log;
    std::vector<int32_t> created;
    std::map<int32_t, int32_t> answers;
};

class ApplicationFrame : public ::testing::Test {
protected:
    // The managers are declared before the application, so they are built before it and destroyed
    // after it.
    FakeTimeMgr time;
    FakeInputMgr input;
    IPFileMgr files;
    FakeAudioMgr audio;
    std::unique_ptr<TestApplication> app = std::make_unique<TestApplication>();

    void SetUp() override { app->init(); }
    void frame(int64_t advanceMs = 16) {
        time.now += advanceMs;
        app->execute();
    }
};

TEST_F(ApplicationFrame, FirstStepIsOneMillisecondAndStallsAreCapped) {
    // The clock has not moved yet, and the step is still 1, not 0.
    app->execute();
    EXPECT_EQ(app->getFrameStep(), 1);
    frame(500);
    EXPECT_EQ(app->getFrameStep(), 80);
    EXPECT_EQ(app->getRawFrameStep(), 500);
    app->setFrameTimeBounds(16, 32);
    frame(500);
    EXPECT_EQ(app->getFrameStep(), 32);
    // The total adds up the bounded steps, 1 + 80 + 32 = 113, and not the 1000 ms that the clock
    // moved.
    EXPECT_EQ(app->getAccumulatedTime(), 1 + 80 + 32);
}

TEST_F(ApplicationFrame, StateAnsweringMinusOneStaysWhileFramesAdvance) {
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_EQ(app->created, std::vector<int32_t>{0});
    EXPECT_EQ(app->current()->updates, 5); // ready at once: runs in its first frame
    EXPECT_EQ(app->getFrameCounter(), 5u);
    EXPECT_EQ(audio.updates, 5);
    EXPECT_EQ(input.updates, 5);
}

TEST_F(ApplicationFrame, SetNextStateBeatsTheStatesOwnRequest) {
    app->answers[0] = 3;
    // One frame does it all: state 0 is created, updates, answers 3, and state 3 is created before
    // the frame ends.
    frame();
    EXPECT_EQ(app->created, (std::vector<int32_t>{0, 3}));
    app->answers[3] = 3; // would stay on 3 by its own wish...
    app->current()->answer = 3;
    app->setNextState(5); // ...but the set index wins
    frame();
    EXPECT_EQ(app->created, (std::vector<int32_t>{0, 3, 5}));
    EXPECT_EQ(app->getCurrentStateIndex(), 5);
    EXPECT_EQ(app->getPreviousStateIndex(), 3);
    // The set index is used up by the change; left at 5 it would ask for the same state again.
    EXPECT_EQ(app->getNextStateIndex(), -1);
}

TEST_F(ApplicationFrame, DelayFramesLeaveNoStateThenEnterOnce) {
    app->setDelayFrames(2);
    app->answers[0] = 4;
    frame(); // state 0 asks for 4: it goes, the delay starts
    EXPECT_EQ(Application::getCurrentGameState(), nullptr);
    frame();
    EXPECT_EQ(Application::getCurrentGameState(), nullptr);
    frame();
    EXPECT_EQ(Application::getCurrentGameState(), nullptr);
    frame(); // the third frame after the change enters 4
    ASSERT_NE(Application::getCurrentGameState(), nullptr);
    // State 4 has no entry in the map and answers -1, so any further creation in these frames
    // could come only from a request that was not cleared.
    for (int i = 0; i < 6; ++i) frame();
    // Entered once: the consumed request does not bring the same state back again and again.
    EXPECT_EQ(app->created, (std::vector<int32_t>{0, 4}));
}

TEST_F(ApplicationFrame, IndexWithoutStateKeepsFramesRunningUntilAnotherChange) {
    app->answers[0] = 100;
    frame();
    frame();
    frame();
    EXPECT_EQ(Application::getCurrentGameState(), nullptr);
    EXPECT_EQ(app->getFrameCounter(), 3u);
    app->setNextState(2);
    // This frame enters state 2 without updating it. The first update comes with the next frame,
    // hence a count of 1 after two frames.
    frame();
    ASSERT_NE(app->current(), nullptr);
    frame();
    EXPECT_EQ(app->current()->updates, 1);
}

TEST_F(ApplicationFrame, PauseAndResumeReachStateAudioAndInput) {
    // A frame has to run first, so that there is a state to receive the pause.
    frame();
    app->pause();
    EXPECT_EQ(audio.pauses, 1);
    EXPECT_FALSE(input.isInputEnabled());
    EXPECT_EQ(app->log.back(), "pause 0");
    app->resume();
    EXPECT_EQ(audio.resumes, 1);
    EXPECT_TRUE(input.isInputEnabled());
}

TEST(Application, PauseWithoutStateOnlyReachesAudioAndInput) {
    FakeInputMgr input;
    FakeAudioMgr audio;
    TestApplication app;
    app.pause();
    EXPECT_EQ(audio.pauses, 1);
    EXPECT_FALSE(input.isInputEnabled());
    EXPECT_TRUE(app.log.empty());
}

// Does nothing in its calls: the test compares only addresses and their order.
class CountingManager : public Manager {
public:
    void init() override {}
    void close() override {}
    int32_t update(int64_t) override { return -1; }
};

TEST(Application, ManagersAndMemoryManagersKeepTheirOrderRules) {
    TestApplication app;
    CountingManager first, second, third;
    app.addManager(&first);
    app.addManager(&second);
    app.addManager(&third);
    // From first, second, third the list becomes third, second, so order is not kept across a
    // removal.
    app.removeManager(&first); // the last one moves into the gap
    EXPECT_EQ(app.getManagers(), (std::vector<Manager*>{&third, &second}));
    // No longer in the list: the removal changes nothing.
    app.removeManager(&first);
    EXPECT_EQ(app.getManagers().size(), 2u);
    EXPECT_EQ(Application::getInstance(), &app);
    EXPECT_EQ(ResourceMemMgrExecuter::getInstance(), &app);
    EXPECT_STREQ(app.getName(), "Kesto Base Application");
    EXPECT_EQ(app.getDesignWidth(), 1280u);
    EXPECT_EQ(app.getDesignHeight(), 720u);
}

TEST(Application, RegistersTheEngineLogCategories) {
    // Constructing is enough, as init is not called here. The entries are looked up by position,
    // so their order of registration is checked too.
    TestApplication app;
    EXPECT_EQ(AssertConfig::registered().at(0).name, "Engine");
    EXPECT_EQ(AssertConfig::registered().at(1).enabled, 1);
    EXPECT_EQ(AssertConfig::registered().at(4).name, "Engine Profiler");
    EXPECT_EQ(AssertConfig::registered().at(4).enabled, 0);
    EXPECT_EQ(LogChannels::entry(3).name, "Engine Memory Leak");
}

} // namespace
