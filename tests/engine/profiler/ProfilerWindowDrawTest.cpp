#include "engine/core/profiler/ProfilerTestSupport.h"

#include <map>

#include "engine/debugui/ImGuiTestContext.h"
#include "engine/input/InputCodes.h"
#include "engine/input/InputMgr.h"
#include "engine/profiler/ProfilerGUI.h"

using namespace Kesto;

namespace KestoTest {
namespace {

// Keys held now and in the previous update, set by hand.
class KeyInput : public InputMgr {
public:
    void init() override {}
    void close() override {}
    int32_t update(int64_t) override {
        previous = current;
        return -1;
    }
    void reset() override {}
    void onTouchUp(int32_t, int32_t) override {}
    float getValue(int32_t device, int32_t code) override {
        return device == InputDevice::kKeyboard && current.count(code) && current[code] ? 1.0f : 0.0f;
    }
    float getPreviousValue(int32_t device, int32_t code) override {
        return device == InputDevice::kKeyboard && previous.count(code) && previous[code] ? 1.0f : 0.0f;
    }
    std::map<int32_t, bool> current, previous;
};

class ProfilerWindowDrawTest : public ProfilerTest {
protected:
    void SetUp() override {
        ProfilerTest::SetUp();
        window.setShortcut1(100, "F8");
        window.setShortcut2(101, "F9");
        window.setShortcut3(103, "F11");
    }
    // One game frame: markers, the export pass and the window, inside a debug-UI frame.
    void gameFrame(std::initializer_list<int32_t> keysDown = {}) {
        keys.update(0);
        keys.current.clear();
        for (int32_t key : keysDown) keys.current[key] = true;
        auto body = [&] {
            imgui.beginFrame();
            if (profiler) marker("Update", 2);
            window.updateExport();
            window.display();
            imgui.endFrame();
        };
        if (profiler) frame(16, body);
        else body();
    }

    KeyInput keys;
    ImGuiTestContext imgui;
    ProfilerGUI window{true, nullptr};
};

TEST_F(ProfilerWindowDrawTest, DrawsWithAndWithoutAProfiler) {
    gameFrame(); // no profiler yet: the window draws its frame and menus
    startProfiler();
    for (int i = 0; i < 20; ++i) gameFrame();
    EXPECT_TRUE(window.hasHistory());
    EXPECT_GT(window.getRecord(1, 15 % 10).markerCount, 0u);
}

TEST_F(ProfilerWindowDrawTest, PauseKeyActsOncePerPressFullScreenKeyRepeats) {
    startProfiler();
    gameFrame({100});
    EXPECT_TRUE(window.isPaused());
    gameFrame({100}); // still held: no second toggle
    EXPECT_TRUE(window.isPaused());
    gameFrame();
    gameFrame({100});
    EXPECT_FALSE(window.isPaused());
    EXPECT_EQ(window.getRefillCountdown(), 10u);

    gameFrame({101});
    EXPECT_TRUE(window.isFullscreen());
    gameFrame({101}); // held: toggles again
    EXPECT_FALSE(window.isFullscreen());
}

TEST_F(ProfilerWindowDrawTest, ExportKeyActsOnReleaseAfterTheMessage) {
    startProfiler();
    for (int i = 0; i < 8; ++i) gameFrame();
    gameFrame({103});
    EXPECT_FALSE(window.isExportToggled()) << "nothing on the press";
    gameFrame(); // released: the toggle is set and the message opens
    EXPECT_TRUE(window.isExportToggled());
    EXPECT_FALSE(std::filesystem::exists(documents() + "profiler_export.json"));
    gameFrame(); // the message is drawn and the toggle cleared
    gameFrame(); // the request is made and the file written by the pass
    gameFrame();
    EXPECT_TRUE(std::filesystem::exists(documents() + "profiler_export.json"));
    EXPECT_FALSE(window.getExporter()->isExportRequested());
}

TEST_F(ProfilerWindowDrawTest, ChildStartingAtItsParentsEndIsDropped) {
    startProfiler();
    ProfilerGUI plain(false, nullptr);
    for (int c = 1; c <= 14; ++c) {
        frame(16, [&] {
            profiler->beginMarker("Parent", 0);
            profiler->beginMarker("Child", 0);
            clock.now += 1;
            profiler->beginMarker("Late", 0); // depth 2, starts at the child's end
            profiler->endMarker("Late", 0);
            profiler->endMarker("Child", 0);
            profiler->beginMarker("Kept", 0); // depth 1 again
            clock.now += 1;
            profiler->endMarker("Kept", 0);
            profiler->endMarker("Parent", 0);
            plain.update();
        });
    }
    const ProfilerFrameRecord& record = plain.getRecord(1, 10 % 10);
    ASSERT_GE(record.levels[0].size(), 1u);
    ASSERT_EQ(record.levels[1].size(), 2u);
    EXPECT_STREQ(record.levels[1][0].name, "Child");
    // "Late" opened at depth 2 when its parent's time had run out: left out of the view.
    EXPECT_TRUE(record.levels[2].empty());
    EXPECT_EQ(record.levels[1][0].firstChild, 0xFFFF);
    EXPECT_EQ(record.levels[0][0].firstChild, 0u);
    EXPECT_EQ(record.levels[0][0].childEnd, 2u);
}

TEST_F(ProfilerWindowDrawTest, RenamingARowClearsItsHistory) {
    startProfiler();
    ProfilerGUI plain(false, nullptr);
    auto run = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            frame(16, [&] {
                marker("Update", 2);
                plain.update();
            });
        }
    };
    run(16);
    EXPECT_GT(plain.getRecord(1, 11 % 10).markerCount, 0u);
    EXPECT_STREQ(plain.getRows()[1].name, "MainThread");
    profiler->getCurrentThreadInfo()->setName("Renamed");
    run(1);
    EXPECT_STREQ(plain.getRows()[1].name, "Renamed");
    EXPECT_EQ(plain.getRecord(1, 11 % 10).markerCount, 0u) << "the older frames are gone";
    EXPECT_GT(plain.getRecord(1, 13 % 10).markerCount, 0u) << "the frame captured after the rename";
}

} // namespace
} // namespace KestoTest
