/*
 * Drives the application through start-up, resolution changes, key presses, frame steps, state
 * creation, termination and player data events, and checks the FPS counter by itself. The
 * recording services install themselves in place of the default ones and log calls as text, so a
 * test can compare a whole sequence at once. Time and keys come from fakes: tests move the clock
 * by hand before execute(), and KeyInput plays a key through two update() calls. Tests that run
 * init() must close the application and then shut the graphics context down themselves.
 */
#include "game/root/GAMEApplication.h"

#include "engine/audio/SoundClassesSet.h"
#include "engine/core/device/DeviceMgr.h"
#include "engine/files/File.h"
#include "engine/input/InputCodes.h"
#include "engine/input/InputMapper.h"
#include "game/characters/input/BrovaInputMapper.h"
#include "engine/graphics/Graphic.h"
#include "engine/graphics/GraphicsSettings.h"
#include "engine/graphics/SpriteBatcher.h"
#include "engine/resources/LoadingThread.h"
#include "engine/text/TextMgr.h"
#include "engine/vulkan/VKGraphicContext.h"
#include "game/meta/MetaStateMgr.h"
#include "game/world/FpsCounter.h"
#include "game/root/GameStartupServices.h"
#include "platform/IPBrowserMgr.h"
#include "support/FakeManagers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

// Records what the application asks of its neighbours.
class RecordingServices : public GameStartupServices {
public:
    // Installed for exactly as long as the object lives, so a test must create it before the
    // application calls that it should record.
    RecordingServices() { install(this); }
    ~RecordingServices() override { install(nullptr); }

    void configureGraphics() override { calls.push_back("graphics"); }
    void addGameResourceManager() override { calls.push_back("resources"); }
    void startProfiler() override { calls.push_back("profiler"); }
    void registerGameFonts() override { calls.push_back("fonts"); }
    void registerEventTypes() override { calls.push_back("events"); }
    void loadUserData() override { calls.push_back("userdata"); }
    void registerPlayersDataListener() override { calls.push_back("savegame"); }
    void loadSkinCatalogue() override { calls.push_back("skincatalogue"); }
    // The volume is cut to a whole number, so the log tells 0 from 1 but shows 0.7 as 0.
    void setCategoryVolume(int32_t category, float volume) override {
        calls.push_back("volume " + std::to_string(category) + " " + std::to_string(int(volume)));
    }
    // Reports success without building anything, which lets init() go on to the next program.
    bool buildShaderProgram(const BasicShaderProgram& program) override {
        calls.push_back("shader " + std::to_string(program.id));
        return true;
    }
    // Logs the call but hands out the default mapper, so the init test can check the game's real
    // one.
    std::unique_ptr<Kesto::InputMapper> createInputMapper() override {
        calls.push_back("mapper");
        return GameStartupServices::createInputMapper();
    }
    void initSkinRemapTables() override { calls.push_back("skins"); }
    void setMenuTextRefresher() override { calls.push_back("menutexts"); }
    // Logs the logical width of screen 0 at the moment of the call, or -1 without a device. The
    // resolution test uses it to prove that this runs before the new size is set.
    void invalidateDrawableLayouts() override {
        Kesto::DeviceMgr* device = Kesto::DeviceMgr::getSingleton();
        calls.push_back("invalidate at " + std::to_string(device ? device->getScreen(0).logicalWidth : -1));
    }
    void refreshMenuTexts() override { calls.push_back("refresh"); }
    bool isMusicDisabled() override { return musicDisabled; }
    bool isDebugToolsEnabled() override { return debugTools; }
    void loadProgression() override { calls.push_back("loadProgression"); }
    void resetAllSaves() override { calls.push_back("resetAll"); }
    // Pushes and pops are counted, so 0 means balanced and a double pause would show as 2.
    void pushAudioPause() override { ++audioPauses; }
    void popAudioPause() override { --audioPauses; }
    void setEnginePaused(bool paused) override { enginePaused = paused; }

    std::vector<std::string> calls;
    // Answers that a test sets before the application asks for them.
    bool musicDisabled = false;
    bool debugTools = false;
    int audioPauses = 0;
    bool enginePaused = false;
};

// Keyboard keys held down now and in the previous frame.
class KeyInput : public KestoTest::FakeInputMgr {
public:
    // Other devices read as released. Looking up an unknown key adds it to the map as false, so it
    // also counts as released.
    float getValue(int32_t device, int32_t code) override {
        return device == Kesto::InputDevice::kKeyboard && down[code] ? 1.0f : 0.0f;
    }
    float getPreviousValue(int32_t device, int32_t code) override {
        return device == Kesto::InputDevice::kKeyboard && wasDown[code] ? 1.0f : 0.0f;
    }
    // One frame with the key pressed, then one with it released.
    void press(GAMEApplication& app, int32_t code) {
        // Down now but not in the previous frame is the press; the second update sees the release.
        // Both flags end false, so pressing the same key again makes a fresh press.
        down[code] = true;
        wasDown[code] = false;
        app.update(16);
        wasDown[code] = true;
        down[code] = false;
        app.update(16);
        wasDown[code] = false;
    }
    std::map<int32_t, bool> down, wasDown;
};

// A state that records the steps it is given.
class StepState : public Kesto::GameState {
public:
    int32_t update(int64_t dt) override {
        // Recorded before the base class runs, so the list holds the step exactly as the
        // application passed it.
        steps.push_back(dt);
        return GameState::update(dt);
    }
    // Static because the application makes the state and the test has no pointer to it. It
    // outlives the state, so a test clears it first.
    static inline std::vector<int64_t> steps;
};

class StepApplication : public GAMEApplication {
public:
    Kesto::GameState* createState(int32_t) override { return new StepState(); }
};

class GameApplicationTest : public testing::Test {
protected:
    KestoTest::FakeTimeMgr time;
    RecordingServices services;
};

// The width is 1080 * w / h without its fraction: 1024 x 768 gives 1440, and 2532 x 1170 gives
// 2337.2, so 2337. A height of 0 must not be divided by and falls back to 1920.
TEST(LogicalScreenTest, HeightIs1080AndWidthFollowsTheAspect) {
    const struct {
        int32_t w, h, expectedWidth;
    } cases[] = {{1920, 1080, 1920}, {1280, 720, 1920}, {1024, 768, 1440}, {2048, 1536, 1440}, {2532, 1170, 2337}, {100, 0, 1920}};
    for (const auto& c : cases) {
        int32_t width = 0, height = 0;
        logicalDesignSize(c.w, c.h, width, height);
        EXPECT_EQ(width, c.expectedWidth) << c.w << "x" << c.h;
        EXPECT_EQ(height, 1080);
    }
}

TEST_F(GameApplicationTest, InitRunsItsStepsInOrder) {
    // Makes the expected log below hold "volume 1 0" while the other category stays at 1.
    services.musicDisabled = true;
    GAMEApplication app;
    EXPECT_TRUE(app.isProfilerShown());
    app.init();
    // The exact order is part of the check. The shader numbers are program ids in the order they
    // are built, which is not numerical.
    const std::vector<std::string> expected = {
        "graphics", "resources", "profiler", "fonts", "events", "userdata", "savegame", "skincatalogue", "volume 1 0", "volume 2 1",
        "shader 0", "shader 2", "shader 1", "shader 4", "shader 13", "shader 6", "shader 5",
        "shader 22", "mapper", "skins", "menutexts"};
    EXPECT_EQ(services.calls, expected);
    EXPECT_FALSE(app.isProfilerShown());
    // The game's own mapper, with its actions.
    EXPECT_NE(dynamic_cast<BrovaInputMapper*>(GAMEApplication::getInputMapper()), nullptr);
    EXPECT_EQ(GAMEApplication::getInputMapper()->findActionIdByName("MULTI_DOWN"), 28);
    EXPECT_NE(app.getLoadingThread(), nullptr);
    Kesto::Graphic* current = Kesto::Graphic::getCurrent();
    ASSERT_NE(current, nullptr);
    Kesto::VertexBufferSpritesGraphic* batcher = current->getSpriteBatcher();
    ASSERT_NE(batcher, nullptr);
    // The application's batcher and the one reached through the current graphic must be the same
    // object, wrapping that graphic.
    EXPECT_EQ(static_cast<Kesto::Graphic*>(batcher), app.getSpriteBatcher());
    EXPECT_EQ(batcher->getWrapped(), current);
    Kesto::DeviceMgr* device = Kesto::DeviceMgr::getSingleton();
    ASSERT_NE(device, nullptr);
    int32_t width = 0, height = 0;
    logicalDesignSize(device->getPhysicalWidth(), device->getPhysicalHeight(), width, height);
    // The test fits the size itself here, and the screen must take over exactly the width and
    // height worked out for the device.
    device->fitDesignSize(width, height);
    EXPECT_EQ(device->getCurrentScreen().logicalWidth, width);
    EXPECT_EQ(device->getCurrentScreen().logicalHeight, height);
    app.close();
    // The shell ends the graphics context at termination.
    Kesto::VKGraphicContext::get()->shutdown();
}

// With the default services the graphics settings are applied and the seven basic programs (and
// the alpha-only variant) are installed under their ids until close.
TEST(GameApplicationDefaultsTest, InitInstallsTheBasicShaderPrograms) {
    KestoTest::FakeTimeMgr time;
    {
        GAMEApplication app;
        app.init();
        const Kesto::GraphicsSettings& settings = Kesto::getGraphicsSettings();
        const uint8_t slots[12] = {13, 13, 4, 1, 8, 0, 0, 0, 8, 0, 0, 8};
        // Compares all twelve slot counts, so a change to any one of them in the settings needs a
        // change here.
        EXPECT_TRUE(std::equal(slots, slots + 12, settings.slotCounts));
        EXPECT_EQ(settings.frameCount, 2u);
        EXPECT_EQ(settings.maxTextureSize, -1);
        for (const BasicShaderProgram& program : kBasicShaderPrograms) {
            EXPECT_NE(Kesto::Graphic::getDefaultShaderProgram(uint32_t(program.id)), nullptr) << program.id;
        }
        EXPECT_NE(Kesto::Graphic::getDefaultShaderProgram(uint32_t(kAlphaOnlyShaderProgram.id)), nullptr);
        app.close();
        // After close() the same ids must give null, which shows that the programs were removed
        // and not just left behind.
        for (const BasicShaderProgram& program : kBasicShaderPrograms) {
            EXPECT_EQ(Kesto::Graphic::getDefaultShaderProgram(uint32_t(program.id)), nullptr) << program.id;
        }
        EXPECT_EQ(Kesto::Graphic::getDefaultShaderProgram(uint32_t(kAlphaOnlyShaderProgram.id)), nullptr);
    }
    // Runs after the inner scope has destroyed the application, so nothing of it is left when the
    // context goes.
    Kesto::VKGraphicContext::get()->shutdown();
}

TEST_F(GameApplicationTest, ResolutionChangeFitsTheDesignSizeToThatScreen) {
    GAMEApplication app;
    Kesto::DeviceMgr* device = Kesto::DeviceMgr::getSingleton();
    ASSERT_NE(device, nullptr);
    // Odd starting values on purpose: a field that the resolution change fails to set would still
    // show them, and 111 comes back in the log as the old width.
    device->setLogicalSize(111, 222);
    device->setViewport(5, 6, 7, 8);
    device->setPhysicalSize(0, 1024, 768);
    // Fitting screen 0 must leave the choice of the current screen as it was.
    const int32_t current = device->getCurrentScreenIndex();
    app.onResolutionChange(0);
    // 4:3 keeps the design width and grows the height: 1920 x 1440.
    EXPECT_EQ(device->getScreen(0).logicalWidth, 1920);
    // 768 * 1920 / 1024 = 1440. This differs from logicalDesignSize(), which keeps the height at
    // 1080 and would give 1440 x 1080 for the same screen.
    EXPECT_EQ(device->getScreen(0).logicalHeight, 1440);
    const Kesto::ScreenInfo& screen = device->getScreen(0);
    EXPECT_EQ(screen.viewportX, 0);
    EXPECT_EQ(screen.viewportY, 0);
    EXPECT_EQ(screen.viewportWidth, 1024);
    EXPECT_EQ(screen.viewportHeight, 768);
    EXPECT_EQ(device->getCurrentScreenIndex(), current);
    // The layouts are dropped while the old size is still in place; the menus follow the new one.
    EXPECT_EQ(services.calls, (std::vector<std::string>{"invalidate at 111", "refresh"}));
    Kesto::Graphic* graphic = Kesto::Graphic::getCurrent();
    ASSERT_NE(graphic, nullptr);
    const Kesto::Matrix44 projection = graphic->getProjection();
    const Kesto::Matrix44 expected = Kesto::Matrix44::makeOrtho(0.0f, 1920.0f, 0.0f, 1440.0f, -1000.0f, 1000.0f);
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(projection.m[i], expected.m[i]) << i;
    // Two entries are also checked by hand, apart from makeOrtho(): the x scale is 2 / 1920, and
    // the y offset is -(1440 + 0) / (1440 - 0) = -1.
    EXPECT_FLOAT_EQ(projection.m[0], 2.0f / 1920.0f);
    EXPECT_FLOAT_EQ(projection.m[7], -1.0f);
}

TEST_F(GameApplicationTest, TheDefaultClassSetFindsTheSoundClasses) {
    struct SoundThing : Kesto::Reflective {};
    // Static because the set is given its address and may still refer to it after this test has
    // ended.
    static Kesto::Reflective::ClassDescTemplate<SoundThing> desc("GameApplicationTest::SoundThing", nullptr);
    Kesto::getSoundClassesSet().registerClass(&desc);
    { GAMEApplication first; } // a second application finds the child in place
    GAMEApplication second;
    ASSERT_EQ(Kesto::ClassesSet::getDefault(), &gameClassesSet());
    EXPECT_EQ(gameClassesSet().findClass(desc.hashedName), &desc);
    EXPECT_EQ(gameClassesSet().findClass(Kesto::djb2Hash("Kesto::Path")), &Kesto::Path::classDesc());
    // The platform part made the browser and text managers.
    EXPECT_NE(Kesto::IPBrowserMgr::getSingleton(), nullptr);
    ASSERT_NE(Kesto::TextMgr::getSingleton(), nullptr);
    char text[64];
    Kesto::TextMgr::getSingleton()->getString("STR_CONNECTION_FAILED_TITLE", text, sizeof text);
    EXPECT_STREQ(text, "Connection failed");
}

TEST_F(GameApplicationTest, FiveKeyPausesThenResumes) {
    GAMEApplication app;
    KeyInput keys;
    // One press spans two updates, yet the pause must toggle once; reacting to the release as well
    // would undo it at once.
    keys.press(app, kKeyF5);
    EXPECT_FALSE(app.isRunningByKey());
    EXPECT_EQ(services.audioPauses, 1);
    EXPECT_TRUE(services.enginePaused);
    keys.press(app, kKeyF5);
    EXPECT_TRUE(app.isRunningByKey());
    // The resume has to pop the pause that the first press pushed, bringing the count back to 0.
    EXPECT_EQ(services.audioPauses, 0);
    EXPECT_FALSE(services.enginePaused);
}

TEST_F(GameApplicationTest, DebugKeysNeedTheDebugTools) {
    GAMEApplication app;
    KeyInput keys;
    FpsCounter* fps = GAMEApplication::getFpsCounter();
    ASSERT_NE(fps, nullptr);
    // Compared with its value before the presses, so the test does not depend on how the profiler
    // starts out.
    const bool profilerBefore = app.isProfilerShown();
    keys.press(app, kKeyF7);
    keys.press(app, kKeyF10);
    EXPECT_EQ(app.isProfilerShown(), profilerBefore);
    EXPECT_FALSE(fps->overlayShown);
    EXPECT_EQ(fps->sampleCounter, 0);

    services.debugTools = true;
    keys.press(app, kKeyF7);
    keys.press(app, kKeyF10);
    EXPECT_NE(app.isProfilerShown(), profilerBefore);
    EXPECT_TRUE(fps->overlayShown);
    // Two presses of two updates each make four sampled frames. Without the debug tools the same
    // four updates took no sample.
    EXPECT_EQ(fps->sampleCounter, 4);
}

TEST_F(GameApplicationTest, ALongFrameReachesTheStatesCapped) {
    // The list is static and may hold steps from an earlier test.
    StepState::steps.clear();
    StepApplication app;
    EXPECT_EQ(app.getMaxFrameStep(), 32);
    app.execute();
    // 100 ms is over the limit of 32 and reaches the state as 32; the 20 ms that follow are under
    // it and pass unchanged.
    time.now += 100;
    app.execute();
    time.now += 20;
    app.execute();
    ASSERT_GE(StepState::steps.size(), 2u);
    // Counted from the end, because the first execute() may also have added a step.
    EXPECT_EQ(StepState::steps[StepState::steps.size() - 2], 32);
    EXPECT_EQ(StepState::steps.back(), 20);
}

TEST_F(GameApplicationTest, TheMetaStateSetsTheFrameBoundsOncePastTheMusicLoading) {
    GAMEApplication app;
    app.execute(); // creates the meta state, whose first update enters state 1
    MetaStateMgr* meta = MetaStateMgr::getInstance();
    ASSERT_NE(meta, nullptr);
    EXPECT_EQ(meta->getMetaState(), MetaStateMgr::STARTUP_MUSIC_LOADING);
    EXPECT_EQ(app.getMaxFrameStep(), 32) << "state 1 leaves the application's bounds";
    // Leaving the loading state is what lets the next update set the wider frame bounds.
    meta->setMetaState(MetaStateMgr::MAIN_MENU_SCREEN);
    time.now += 100;
    app.execute();
    EXPECT_EQ(app.getMaxFrameStep(), 150);
    const int64_t before = meta->getTime();
    time.now += 400;
    app.execute();
    // A frame of 400 ms moves the meta state's clock by the new limit of 150, so the bound applies
    // to the step and not just to the getter.
    EXPECT_EQ(meta->getTime() - before, 150);
}

TEST_F(GameApplicationTest, StatesByKind) {
    GAMEApplication app;
    const struct {
        int32_t kind;
        bool made;
    } cases[] = {{0, true}, {1, true}, {2, true}, {3, false}, {-1, false}};
    for (const auto& c : cases) {
        Kesto::GameState* state = app.createState(c.kind);
        EXPECT_EQ(state != nullptr, c.made) << c.kind;
        if (c.kind == 0) {
            EXPECT_NE(dynamic_cast<MetaStateMgr*>(state), nullptr);
        }
        // The caller owns the state it gets. For kinds without a state this deletes null, which
        // does nothing.
        delete state;
    }
    EXPECT_STREQ(app.getName(), "GULPER : Mazebash");
}

TEST_F(GameApplicationTest, TerminateStopsTheMetaStateAndItsLoadingThread) {
    GAMEApplication app;
    // The loading thread and the meta state are made here and not handed to the application, so
    // terminate() has to find and stop them by itself.
    Kesto::LoadingThread loading(-1, 0, 3, true);
    MetaStateMgr meta;
    meta.start();
    ASSERT_TRUE(loading.isRunning());
    app.terminate();
    EXPECT_FALSE(meta.isActive());
    EXPECT_FALSE(loading.isRunning());
}

TEST_F(GameApplicationTest, PlayerDataChanges) {
    GAMEApplication app;
    testing::internal::CaptureStdout();
    app.onDataReady("Leagues");
    app.onDataReady("Save");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Data ready: Leagues\nData ready: Save\n");
    // Both names are printed, but just one of the two events loads the progression.
    EXPECT_EQ(services.calls, (std::vector<std::string>{"loadProgression"}));
    services.calls.clear();
    app.onPlayerChanged();
    // The reset comes before the load; the other way round it would clear what was just loaded.
    EXPECT_EQ(services.calls, (std::vector<std::string>{"resetAll", "loadProgression"}));
}

TEST(FpsCounterTest, AZeroMillisecondFrameDividesNothingByZero) {
    FpsCounter fps(1000);
    // The first frame lasts 1010 - 1000 = 10 ms, which is 100 FPS. The second lasts 0 ms and must
    // be stored as 0 without touching the highest value.
    fps.beginFrame(1010);
    fps.beginFrame(1010);
    EXPECT_EQ(fps.samples[1], 0);
    EXPECT_TRUE(std::isfinite(fps.currentFps));
    EXPECT_TRUE(std::isfinite(fps.lowestFps) && std::isfinite(fps.highestFps));
    EXPECT_FLOAT_EQ(fps.highestFps, 100.0f);
    EXPECT_STREQ(fps.label, "FPS (0)");
    // Plotted oldest first: the newest sample is last.
    EXPECT_EQ(fps.plotValues[FpsCounter::kSampleCount - 1], 0.0f);
    EXPECT_EQ(fps.plotValues[FpsCounter::kSampleCount - 2], 100.0f);
}

TEST(FpsCounterTest, TheWindowAverageLeavesTheLongestFrameOut) {
    FpsCounter fps(0);
    int64_t now = 0;
    for (int i = 0; i < FpsCounter::kWindowFrames; ++i) {
        // Frame 500 takes a whole second and the others 10 ms. Left in, it would pull the average
        // down to about 91 FPS: 1000 frames in 10.99 s.
        now += i == 500 ? 1000 : 10;
        fps.beginFrame(now);
    }
    // Filling the window closes it: the frame count starts again at 0 and the next window begins
    // at the last frame's time.
    EXPECT_EQ(fps.windowFrames, 0);
    EXPECT_EQ(fps.windowStart, now);
    // The window began at construction; with its one long frame left out, 999 frames of 10 ms remain.
    EXPECT_NEAR(fps.averageFps, 100.0f, 0.01f);
    // The long frame is left out of the average but still counts for the lowest value: 1000 / 1000
    // ms = 1 FPS.
    EXPECT_FLOAT_EQ(fps.lowestFps, 1.0f);
    EXPECT_FLOAT_EQ(fps.highestFps, 100.0f);
    // Samples sit in a ring, so the last frame's place is its index modulo the ring's size, while
    // sampleCounter keeps counting without wrapping.
    EXPECT_EQ(fps.samples[(FpsCounter::kWindowFrames - 1) % FpsCounter::kSampleCount], 100);
    EXPECT_EQ(fps.sampleCounter, FpsCounter::kWindowFrames);
}

} // namespace
