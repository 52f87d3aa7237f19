// The in-game state with a recording engine: the engine is the switcher's background and the one
// engine, loads and unloads inside the switcher, starts through it, runs once a frame, and goes
// after the switcher has let it go. The world's data come from a resource root of the test's own.

#include "support/GameEngineOf.h"
#include "game/meta/GameViewMgr.h"

#include "engine/core/hash/HashedName.h"
#include "engine/files/FileMgr.h"
#include "game/world/CameraAnimator.h"
#include "game/root/GameWorld.h"
#include "game/root/GameEngine.h"
#include "game/world/Tilesets.h"
#include "platform/IPFileMgr.h"
#include "support/FakeManagers.h"

#include "MenuTestViews.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

using namespace MetaTest;

namespace {

// Logs its life-cycle calls, with what it sees of the switcher and the camera animator.
class RecordingEngine : public GameEngine {
public:
    // The engine writes to a log it does not own, and writes to it even from its destructor, so
    // the log must outlive the engine.
    explicit RecordingEngine(Log* log) : m_log(log) {}
    ~RecordingEngine() override {
        GameViewMgr* state = GameViewMgr::getInstance();
        // True just while the state is still registered as the instance and its switcher holds no
        // background. A state that is already unregistered therefore also logs "while held".
        const bool detached = state && state->getViewSwitcher().getBackgroundElement() == nullptr;
        m_log->push_back(detached ? "engine deleted after the switcher let go" : "engine deleted while held");
    }
    void load() override { m_log->push_back(switcherLoaded() ? "engine load, switcher loaded" : "engine load"); }
    void unload() override { m_log->push_back(switcherLoaded() ? "engine unload, switcher loaded" : "engine unload"); }
    void start() override {
        CameraAnimator* animator = CameraAnimator::getInstance();
        // With no animator the text ends in "none"; otherwise it tells whether a zoom was still
        // running at the moment of the start.
        m_log->push_back(std::string("engine start, camera ") + (!animator ? "none" : animator->isZooming() ? "zooming"
                                                                                                            : "still"));
    }
    void stop() override { m_log->push_back("engine stop"); }
    int32_t execute(int64_t dt) override {
        m_log->push_back("engine execute " + std::to_string(dt));
        return -1;
    }
    void paint(Kesto::Graphic*) override { m_log->push_back("engine paint"); }

private:
    // Without a registered state this answers false, so load and unload then log their plain text.
    static bool switcherLoaded() {
        GameViewMgr* state = GameViewMgr::getInstance();
        return state && state->getViewSwitcher().isLoaded();
    }
    Log* m_log;
};

// Members are destroyed in reverse order, so the state and the engine it owns go first, while the
// log and the animator they use are still alive.
class GameViewMgrTest : public testing::Test {
protected:
    GameViewMgrTest() {
        auto made = std::make_unique<RecordingEngine>(&log);
        // The raw pointer is taken before the move, since the state owns the engine from then on.
        // After state.reset() it dangles and must not be read.
        engine = made.get();
        state = std::make_unique<GameViewMgr>(std::move(made));
    }

    Log log;
    Game::Camera zoomed;
    CameraAnimator animator;
    RecordingEngine* engine = nullptr;
    std::unique_ptr<GameViewMgr> state;
};

TEST_F(GameViewMgrTest, TheEngineIsTheSwitchersBackgroundAndTheOneEngine) {
    EXPECT_EQ(GameViewMgr::getInstance(), state.get());
    EXPECT_EQ(&state->getEngine(), engine);
    EXPECT_EQ(state->getViewSwitcher().getBackgroundElement(), engine);
    EXPECT_EQ(GameEngine::getInstance(), engine);
    EXPECT_EQ(ActorFactory::getInstance(), &engine->getActorFactory());
}

TEST_F(GameViewMgrTest, TheGamesOwnEngineIsMadeWhenNoneIsGiven) {
    // The fixture's state goes first, so that the instances asked for below can belong to the new
    // one.
    state.reset();
    log.clear();
    GameViewMgr own;
    ASSERT_NE(GameEngine::getInstance(), nullptr);
    EXPECT_EQ(GameEngine::getInstance(), &own.getEngine());
    EXPECT_EQ(own.getViewSwitcher().getBackgroundElement(), &own.getEngine());
}

TEST_F(GameViewMgrTest, LoadAndUnloadRunTheEngineInsideTheSwitcher) {
    state->load();
    EXPECT_TRUE(state->getViewSwitcher().isLoaded());
    state->unload();
    EXPECT_FALSE(state->getViewSwitcher().isLoaded());
    // The texts prove the nesting: the switcher already counted as loaded when the engine loaded,
    // and still did when the engine unloaded.
    EXPECT_EQ(log, (Log{"engine load, switcher loaded", "engine unload, switcher loaded"}));
}

TEST_F(GameViewMgrTest, StartEngineStartsItThroughTheSwitcherThenStopsTheCameraAnimator) {
    // A zoom is set running beforehand, so the logged "zooming" shows that the engine started
    // before the animator was stopped.
    animator.startZoom(0, 1000, &zoomed, 102.0f);
    state->startEngine();
    EXPECT_EQ(log, Log{"engine start, camera zooming"});
    EXPECT_FALSE(animator.isZooming());
    EXPECT_TRUE(state->getViewSwitcher().isActive());
    state->stopEngine();
    EXPECT_EQ(log.back(), "engine stop");
    EXPECT_TRUE(state->getViewSwitcher().isStopping());
}

TEST_F(GameViewMgrTest, WithoutACameraAnimatorTheEngineStillStarts) {
    // Kept here because getInstance() is null after the inner block, while the fixture's animator
    // itself lives on.
    CameraAnimator* saved = CameraAnimator::getInstance();
    {
        // A second animator takes over the first's place and leaves none behind when it goes.
        CameraAnimator other;
    }
    ASSERT_EQ(CameraAnimator::getInstance(), nullptr);
    saved->startZoom(0, 1000, &zoomed, 102.0f);
    state->startEngine();
    EXPECT_EQ(log, Log{"engine start, camera none"});
    // With no instance to be found, startEngine() leaves this zoom running, unlike in the test
    // above.
    EXPECT_TRUE(saved->isZooming());
}

TEST_F(GameViewMgrTest, EachFrameRunsTheEngineOnceAndTheStatesClock) {
    state->start();
    for (int64_t dt : {16, 16, 33}) state->execute(dt);
    // The whole log is compared, so it also shows that the state's start() did not start the
    // engine.
    EXPECT_EQ(log, (Log{"engine execute 16", "engine execute 16", "engine execute 33"}));
    // 16 + 16 + 33 = 65: the clock is the sum of the steps.
    EXPECT_EQ(state->getTime(), 65);
    Log painted;
    // The graphic notes its calls in a separate log, so the engine's own line stays the last one
    // in the fixture's.
    RecordingGraphic graphic(&painted);
    state->paint(&graphic);
    EXPECT_EQ(log.back(), "engine paint");
}

TEST_F(GameViewMgrTest, DestructionLetsTheEngineGoFromTheSwitcherFirst) {
    state.reset();
    // The log holds this one line, so destruction alone calls neither stop nor unload on the
    // engine.
    EXPECT_EQ(log, Log{"engine deleted after the switcher let go"});
    EXPECT_EQ(GameEngine::getInstance(), nullptr);
    EXPECT_EQ(GameViewMgr::getInstance(), nullptr);
}

// The world's data: the template library read from the resource root, then the tile affinities
// of its templates.
TEST(GameViewMgrWorldData, InitWorldDataLoadsTheTemplatesThenTheirAffinities) {
    // The resource root is global; it is kept here and put back at the end for the tests that
    // follow.
    const std::string saved = Kesto::FileMgr::getRoot();
    const std::filesystem::path root = std::filesystem::temp_directory_path() / "gulper_meta_world_data";
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "GD/Maze");
    // The temporary stream closes at the end of this statement, so the file is complete before
    // anything reads it. Its text does not contain "moss": the template is found below by the hash
    // of the file's name without its extension.
    std::ofstream(root / "GD/Maze/moss.gd")
        << R"(GD = { components = { { __type__ = "TilesetAffinityCptGD", affinities = { "rock" } } } })";
    Kesto::FileMgr::setRoot((root.string() + "/").c_str());
    {
        // The managers are declared before the state, so they outlive it, and the block ends
        // before the root is put back and the files are removed.
        Kesto::IPFileMgr files;
        KestoTest::FakeTimeMgr time;
        GameViewMgr state;
        // Whatever the loading prints is captured and dropped.
        testing::internal::CaptureStdout();
        state.initWorldData();
        testing::internal::GetCapturedStdout();
        GameWorld& world = KestoTest::gameEngineOf(state).getWorld();
        ASSERT_NE(world.m_gdManager, nullptr);
        EXPECT_NE(world.m_gdManager->findLoaded(Kesto::djb2Hash("moss")), nullptr);
        EXPECT_EQ(Global_GD::get().getAffinities(Kesto::djb2Hash("moss")), std::vector<uint32_t>{Kesto::djb2Hash("rock")});
    }
    Kesto::FileMgr::setRoot(saved.c_str());
    std::filesystem::remove_all(root);
}

} // namespace
