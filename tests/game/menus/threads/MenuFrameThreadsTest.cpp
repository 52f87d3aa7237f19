// Screens are built and loaded on a worker thread while the main thread keeps running frames of a
// started screen, then started and run on the main thread (the run ThreadSanitizer watches). The
// load asked for on the worker waits for the main thread: the screens load at their start.

#include "tests/game/menus/MenuFrameSupport.h"

#include "engine/sprites/DrawableRepository.h"
#include "game/sound/LevelSFXMgr.h"

#include "tests/engine/sprites/SpriteTestFiles.h"
#include "tests/game/widgets/WidgetsSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using namespace Kesto;
using namespace MenuFrameTest;

namespace {

// Runs a started screen frame by frame on the main thread while a worker constructs and loads
// twenty more, then takes each of those through start, one frame, stop and unload on the main
// thread. The fixture supplies the sprite repository, level sounds and input that the screens run
// against. The two threads share the vector of screens and one atomic flag, and the main thread
// leaves the vector alone until the worker is joined.
constexpr int kScreens = 20;

class MenuFrameThreads : public SpriteTest::ResourceRoot {
protected:
    void SetUp() override {
        SpriteTest::ResourceRoot::SetUp();
        write("gfx/sprites.xml", repositoryText());
        m_repository = std::make_unique<DrawableRepository>("gfx", "sprites.xml", DrawableRepository::kModeXml);
        m_sounds = std::make_unique<LevelSFXMgr>();
        m_sounds->load();
    }
    // Undoes SetUp in reverse, so the sounds are unloaded and the repository is gone before the
    // base class tears down the resource root.
    void TearDown() override {
        m_sounds->unload();
        m_sounds.reset();
        m_repository.reset();
        SpriteTest::ResourceRoot::TearDown();
    }

    KeyTexts texts;
    WidgetsTest::NotingAudio audio;
    WidgetsTest::CountingHaptics haptics;
    UiTest::Screen m_ui;
    std::unique_ptr<DrawableRepository> m_repository;
    std::unique_ptr<LevelSFXMgr> m_sounds;
};

TEST_F(MenuFrameThreads, ScreensBuiltOnAWorkerWhileTheMainThreadRunsFramesThenStartedOnTheMainThread) {
    m_ui.input.connected[0] = true;
    TestScreen shown;
    shown.load();
    shown.start();

    // Sized before the worker starts, so the worker only fills existing slots and the vector never
    // reallocates.
    std::vector<std::unique_ptr<TestScreen>> screens(kScreens);
    std::atomic<bool> done{false};
    std::thread worker([&] {
        for (auto& screen : screens) {
            screen = std::make_unique<TestScreen>();
            screen->load();
        }
        done.store(true, std::memory_order_release);
    });
    int frames = 0;
    Graphic graphic;
    // The minimum of three frames holds even if the worker finishes before the first check.
    while (!done.load(std::memory_order_acquire) || frames < 3) {
        m_ui.input.next.clear();
        // Frames 3, 10, 17 and so on set the key; the clear above drops it again on the next
        // frame.
        if (frames % 7 == 3) m_ui.input.next[{InputDevice::kKeyboard, 73}] = 1.0f;
        m_ui.input.update(16);
        shown.execute(16);
        shown.paint(&graphic);
        ++frames;
        std::this_thread::yield();
    }
    worker.join();
    EXPECT_FALSE(shown.isLoadDeferred()) << "loaded on the main thread at once";

    for (auto& screen : screens) {
        ASSERT_NE(screen->drawable()->go, nullptr);
        // The load made on the worker is still pending here; start() on this thread completes it
        // and resets the flag.
        EXPECT_TRUE(screen->isLoadDeferred());
        screen->start();
        EXPECT_FALSE(screen->isLoadDeferred());
        m_ui.input.update(16);
        screen->execute(16);
        screen->paint(&graphic);
        EXPECT_EQ(screen->drawable()->getNavigator()->getFocus(), screen->drawable()->go);
        screen->stop();
        screen->unload();
    }
    screens.clear();
    shown.stop();
    shown.unload();
}

} // namespace
