// Key scripts: the format a headless run reads its timed key presses from, what it refuses and
// why (with the line), and a scripted run that feeds the keys through the keyboard's own path on a
// stepped clock.

#include "app/AppDelegate.h"
#include "app/CommandLine.h"
#include "app/KeyScript.h"
#include "engine/input/InputCodes.h"
#include "engine/input/InputMgr.h"
#include "game/root/GAMEApplication.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

TEST(KeyScript, ReadsTimedPressesAndReleasesSkippingCommentsAndBlankLines) {
    KeyScript script;
    std::string error;
    // The text mixes leading blanks, a CR LF ending, a tab, runs of spaces and trailing blanks.
    // "Left Shift" holds a space itself, so the key name has to run to the end of the line with
    // only the blanks around it dropped.
    const char* text =
        "# leave the lesson\n"
        "\n"
        "  12 press Escape\r\n"
        "12 release escape\n"
        "40\tpress   Left Shift  \n"
        "41 press A\n"
        "50 release Left Shift\n";
    ASSERT_TRUE(script.parse(text, "road.keys", error)) << error;
    const std::vector<KeyScript::Event>& events = script.getEvents();
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[0].frame, 12);
    EXPECT_TRUE(events[0].press);
    EXPECT_EQ(events[0].scancode, SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(events[0].line, 3);
    EXPECT_FALSE(events[1].press);
    EXPECT_EQ(events[1].scancode, SDL_SCANCODE_ESCAPE) << "key names are read without regard to case";
    EXPECT_EQ(events[2].scancode, SDL_SCANCODE_LSHIFT);
    EXPECT_EQ(events[2].key, "Left Shift");
    EXPECT_EQ(events[3].scancode, SDL_SCANCODE_A);

    // The events come out frame by frame; a frame asked for late skips what went by.
    EXPECT_TRUE(script.takeFrame(11).empty());
    // The order of these calls matters, since the script is used up as frames are taken. Of the
    // five events 2 + 1 + 1 come out; the Left Shift press of frame 40 is the one lost.
    EXPECT_EQ(script.takeFrame(12).size(), 2u);
    EXPECT_EQ(script.takeFrame(41).size(), 1u) << "frame 40 went by";
    EXPECT_EQ(script.takeFrame(50).size(), 1u);
    EXPECT_TRUE(script.takeFrame(51).empty());
}

// One script that must be refused: `line` counts from 1 and includes comments and blank lines, and
// `says` is a fragment the message must hold.
struct RefusedCase {
    const char* name;
    const char* text;
    int line;
    const char* says;
};

class RefusedScripts : public testing::TestWithParam<RefusedCase> {};

// A refused script must end up empty even when good lines come before the bad one, as in
// PressedTwice, so half a script can never be played.
TEST_P(RefusedScripts, NameTheLineAndWhatIsWrong) {
    const RefusedCase& c = GetParam();
    KeyScript script;
    std::string error;
    EXPECT_FALSE(script.parse(c.text, "my.keys", error));
    EXPECT_TRUE(script.empty());
    const std::string where = "the key script my.keys, line " + std::to_string(c.line) + ": ";
    // rfind from position 0 can match only at the very start, so the place must open the message,
    // while the reason may stand anywhere in it.
    EXPECT_EQ(error.rfind(where, 0), 0u) << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
}

// Frames start at 1 and may not fall, though two events may share one, as frame 12 does in the
// first test. Each key starts up, and its presses and releases must alternate. An unknown key name
// and a known key that the game does not read get different messages. The case names become test
// names, which GoogleTest requires to be unique.
INSTANTIATE_TEST_SUITE_P(
    Table, RefusedScripts,
    testing::Values(RefusedCase{"NoKey", "# x\n10 press\n", 2, "expected \"<frame> press|release <key name>\""},
                    RefusedCase{"OneWord", "10\n", 1, "expected"},
                    RefusedCase{"FrameNotANumber", "ten press A\n", 1, "the frame \"ten\" is not a whole number"},
                    RefusedCase{"FrameZero", "0 press A\n", 1, "at least 1"},
                    RefusedCase{"NegativeFrame", "-3 press A\n", 1, "the frame \"-3\""},
                    RefusedCase{"FramesOutOfOrder", "20 press A\n10 release A\n", 2, "frame 10 comes after frame 20"},
                    RefusedCase{"UnknownAction", "1 tap A\n", 1, "\"tap\" is neither press nor release"},
                    RefusedCase{"UnknownKey", "1 press Hyperspace\n", 1, "\"Hyperspace\" names no key"},
                    RefusedCase{"KeyTheGameDoesNotRead", "1 press VolumeUp\n", 1, "the game reads no key \"VolumeUp\""},
                    RefusedCase{"PressedTwice", "1 press A\n2 press A\n", 2, "\"A\" is pressed while it is down"},
                    RefusedCase{"ReleasedWhileUp", "\n\n3 release Return\n", 3, "\"Return\" is released while it is up"}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

TEST(KeyScript, AFileThatCannotBeReadIsRefused) {
    KeyScript script;
    std::string error;
    EXPECT_FALSE(script.load("/nonexistent/road.keys", error));
    EXPECT_NE(error.find("the key script /nonexistent/road.keys cannot be read"), std::string::npos) << error;
}

// The keyboard's Escape and the frame step, frame by frame, as the game's application sees them.
struct SeenFrame {
    bool escapeDown = false;
    int64_t step = 0;
};
// Kept outside the application so that the samples can still be read after the shell's scope has
// closed.
std::vector<SeenFrame> g_seen;

class WatchingApplication : public GAMEApplication {
public:
    void execute() override {
        // The base class runs the frame first, so the sample holds what the keyboard and the clock
        // show once that frame is done.
        GAMEApplication::execute();
        SeenFrame seen;
        if (Kesto::InputMgr* input = Kesto::InputMgr::getSingleton())
            seen.escapeDown = input->isButtonDown(Kesto::InputDevice::kKeyboard, Kesto::InputCode::kKeyEsc);
        seen.step = getRawFrameStep();
        g_seen.push_back(seen);
    }
};

TEST(KeyScript, AScriptedRunPressesTheKeysOnTheirFramesOnAClockOfOneRefreshAFrame) {
    const char* binary = std::getenv("GULPER_BINARY_ROOT");
    const std::filesystem::path folder = std::filesystem::path(binary ? binary : "/tmp") / "test-data" / "key-script";
    // Files left by an earlier run are removed, so each run starts without saved documents.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string keys = (folder / "escape.keys").string();
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the launch reads it.
    std::ofstream(keys) << "3 press Escape\n5 release Escape\n";
    const std::string data = (folder / "documents").string();
    const char* argv[] = {"gulper", "--headless", "--frames", "8", "--keys", keys.c_str(), "--data", data.c_str()};
    ShellOptions options;
    std::string error;
    ASSERT_EQ(parseCommandLine(8, argv, options, error), CommandLineResult::Run) << error;

    g_seen.clear();
    {
        AppDelegate shell;
        ASSERT_TRUE(shell.didFinishLaunching(options));
        // The factory has to be in place before run(), because the application is created at the
        // first tick and not by the launch.
        shell.getViewController()->setApplicationFactory([] { return new WatchingApplication(); });
        EXPECT_EQ(shell.run(), 0);
    }
    ASSERT_EQ(g_seen.size(), 8u);
    for (size_t frame = 1; frame <= g_seen.size(); ++frame) {
        // Samples are stored from index 0 and frames count from 1. The press on frame 3 is seen on
        // that same frame, and the release on frame 5 already shows the key up there, which leaves
        // 3 and 4.
        EXPECT_EQ(g_seen[frame - 1].escapeDown, frame == 3 || frame == 4) << "frame " << frame;
        // Whatever a frame costs, the game's time moves one sixtieth of a second (16 or 17 ms).
        if (frame > 1) {
            // One sixtieth of a second is 16.67 ms, so a step in whole milliseconds has to be 16
            // or 17.
            EXPECT_GE(g_seen[frame - 1].step, 16) << "frame " << frame;
            EXPECT_LE(g_seen[frame - 1].step, 17) << "frame " << frame;
        }
    }
}

TEST(KeyScript, AMalformedScriptEndsTheLaunch) {
    const char* binary = std::getenv("GULPER_BINARY_ROOT");
    const std::filesystem::path folder = std::filesystem::path(binary ? binary : "/tmp") / "test-data" / "key-script-bad";
    std::filesystem::create_directories(folder);
    const std::string keys = (folder / "bad.keys").string();
    std::ofstream(keys) << "1 press A\n2 hold A\n";
    const std::string data = (folder / "documents").string();
    ShellOptions options;
    std::string error;
    const char* argv[] = {"gulper", "--headless", "--keys", keys.c_str(), "--data", data.c_str()};
    ASSERT_EQ(parseCommandLine(6, argv, options, error), CommandLineResult::Run) << error;
    AppDelegate shell;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(shell.didFinishLaunching(options));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("gulper: the key script " + keys + ", line 2: \"hold\" is neither press nor release"), std::string::npos)
        << said;
    // The failed launch leaves the shell terminated without run() ever being called.
    EXPECT_TRUE(shell.hasTerminated());
}

} // namespace
