/*
 * Checks the program's shell from its arguments to its end: how the command line becomes options,
 * which folders are accepted, and how a headless AppDelegate launches, ticks, handles focus and
 * touches, and terminates. The shell tests take their options from a fixture that puts the
 * documents in a test folder, then launch, and mostly call renderLoop() once, because the
 * application and its managers exist only from the first tick. Much of the state is shared by the
 * whole process, such as the touch state, the input manager, the save data and the quit requests.
 * Tests therefore set the values they depend on before checking them.
 */
#include "app/AppDelegate.h"
#include "app/CommandLine.h"
#include "engine/app/Application.h"
#include "engine/files/FileMgr.h"
#include "engine/input/InputMgr.h"
#include "game/meta/MetaStateMgr.h"
#include "game/online/OnlineMgr.h"
#include "game/playerdata/SaveGame.h"
#include "game/root/GAMEApplication.h"
#include "platform/TouchState.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <unistd.h>
#include <vector>

namespace {

// One argument list and the result expected for it; `args` leaves out the program name, which the
// test puts in front.
struct ParseCase {
    const char* name;
    std::vector<const char*> args;
    CommandLineResult result;
};

// Cases print as their names.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

class CommandLineCases : public ::testing::TestWithParam<ParseCase> {};

TEST_P(CommandLineCases, Parse) {
    std::vector<const char*> argv{"gulper"};
    argv.insert(argv.end(), GetParam().args.begin(), GetParam().args.end());
    ShellOptions options;
    std::string error;
    EXPECT_EQ(parseCommandLine(static_cast<int>(argv.size()), argv.data(), options, error), GetParam().result);
    // The error text is filled exactly when the result is Error, so Help must leave it empty as
    // Run does.
    EXPECT_EQ(error.empty(), GetParam().result != CommandLineResult::Error);
}

// "12x" shows that the whole value must be a number, not just its beginning. The same --keys
// option is accepted with --headless and refused without it.
INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLineCases,
    ::testing::Values(ParseCase{"None", {}, CommandLineResult::Run},
                      ParseCase{"HeadlessFramesVerbose", {"--headless", "--frames", "3", "--verbose"}, CommandLineResult::Run},
                      ParseCase{"RootAndData", {"--root", "/tmp/r", "--data", "/tmp/d"}, CommandLineResult::Run},
                      ParseCase{"Help", {"--help"}, CommandLineResult::Help},
                      ParseCase{"FramesWithoutValue", {"--frames"}, CommandLineResult::Error},
                      ParseCase{"ZeroFrames", {"--frames", "0"}, CommandLineResult::Error},
                      ParseCase{"FramesNotANumber", {"--frames", "12x"}, CommandLineResult::Error},
                      ParseCase{"NegativeFrames", {"--frames", "-4"}, CommandLineResult::Error},
                      ParseCase{"EmptyRoot", {"--root", ""}, CommandLineResult::Error},
                      ParseCase{"HeadlessKeys", {"--headless", "--keys", "road.keys"}, CommandLineResult::Run},
                      ParseCase{"KeysInAWindow", {"--keys", "road.keys"}, CommandLineResult::Error},
                      ParseCase{"KeysWithoutValue", {"--headless", "--keys"}, CommandLineResult::Error},
                      ParseCase{"UnknownOption", {"--fullscreen"}, CommandLineResult::Error}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

// The resource root gains a closing slash while the documents folder has none. With XDG_DATA_HOME
// set the folder is built on it; once that is unset, the path falls back to .local/share under
// HOME.
TEST(CommandLine, DefaultsAndValues) {
    setenv("XDG_DATA_HOME", "/tmp/xdg-test", 1);
    const char* argv[] = {"gulper", "--root", "/res", "--frames", "120"};
    ShellOptions options;
    std::string error;
    ASSERT_EQ(parseCommandLine(5, argv, options, error), CommandLineResult::Run);
    EXPECT_EQ(options.root, "/res/");
    EXPECT_EQ(options.frames, 120);
    EXPECT_EQ(options.data, "/tmp/xdg-test/gulper");
    unsetenv("XDG_DATA_HOME");
    setenv("HOME", "/home/player", 1);
    EXPECT_EQ(defaultDataFolder(), "/home/player/.local/share/gulper");
}

// A headless shell with its documents in the test's own folder.
class Shell : public ::testing::Test {
protected:
    // Builds the options afresh at each call, so a test can change its copy freely. The documents
    // folder is replaced after parsing, which keeps the tests away from the player's default
    // folder.
    ShellOptions options() {
        ShellOptions o;
        std::string error;
        const char* argv[] = {"gulper", "--headless"};
        parseCommandLine(2, argv, o, error);
        o.data = std::string(std::getenv("GULPER_BINARY_ROOT") ? std::getenv("GULPER_BINARY_ROOT") : "/tmp") +
                 "/test-data/shell";
        return o;
    }
};

TEST_F(Shell, FirstTickInitialisesAndRunsAFrameLaterTicksOnlyRun) {
    AppDelegate shell;
    ASSERT_TRUE(shell.didFinishLaunching(options()));
    GameViewController* view = shell.getViewController();
    EXPECT_TRUE(view->isHeadless());
    // The launch alone creates no application; the first renderLoop() does, and it also runs frame
    // 1 in the same call.
    EXPECT_EQ(GameViewController::getApplication(), nullptr);

    view->renderLoop();
    GAMEApplication* app = GameViewController::getApplication();
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(app->getFrameCounter(), 1u);
    EXPECT_NE(MetaStateMgr::getInstance(), nullptr); // state 0 runs from the first frame
    EXPECT_EQ(Kesto::FileMgr::getDocumentsPath(), options().data + "/");

    view->renderLoop();
    // The same pointer and a counter of 2 show that the second tick reuses the application instead
    // of starting it again.
    EXPECT_EQ(GameViewController::getApplication(), app);
    EXPECT_EQ(app->getFrameCounter(), 2u);
}

// Termination runs from three meta states, of which only 5 allows a save; 1 and 19 must leave the
// save data as it was.
TEST_F(Shell, TerminationRunsOnceAndSavesOnlyWhenSafe) {
    struct Case {
        int32_t metaState;
        int expectedSaves;
    };
    for (const Case c : {Case{1, 0}, Case{19, 0}, Case{5, 1}}) {
        AppDelegate shell;
        shell.didFinishLaunching(options());
        shell.getViewController()->renderLoop();
        // This has to follow the first tick, which creates the state manager.
        MetaStateMgr::getInstance()->setMetaState(c.metaState);
        // The object is handed to nobody, yet termination must find it and close it.
        OnlineMgr online;
        SaveProgressionData& progression = SaveGame::get().getProgression();
        // The 25 ms serve as a marker: a save brings them to 0, and without a save they are still
        // 25 after the shell has ended.
        progression.m_unsavedTimePlayedInMilliSeconds = 25;
        shell.willTerminate();
        shell.willTerminate(); // a second request (another signal) changes nothing
        // A stamped save moves the unsaved play time into the total.
        EXPECT_EQ(progression.m_unsavedTimePlayedInMilliSeconds, c.expectedSaves ? 0u : 25u) << "meta state " << c.metaState;
        EXPECT_TRUE(online.wasClosed());
        EXPECT_EQ(GameViewController::getApplication(), nullptr);
    }
}

// Before the first tick there is no application to pause, so losing and regaining the focus must
// leave the display link running. After the tick the same calls stop and restart both the display
// link and the input.
TEST_F(Shell, LifeCycleBeforeTheFirstTickTouchesNoApplication) {
    AppDelegate shell;
    shell.didFinishLaunching(options());
    shell.willResignActive();
    shell.didBecomeActive();
    EXPECT_FALSE(shell.getViewController()->getDisplayLink()->isPaused());
    shell.getViewController()->renderLoop();
    shell.willResignActive();
    EXPECT_TRUE(shell.getViewController()->getDisplayLink()->isPaused());
    EXPECT_FALSE(Kesto::InputMgr::getSingleton()->isInputEnabled());
    shell.didBecomeActive();
    EXPECT_FALSE(shell.getViewController()->getDisplayLink()->isPaused());
    EXPECT_TRUE(Kesto::InputMgr::getSingleton()->isInputEnabled());
}

TEST_F(Shell, TouchesFillTheSharedStateAndCancelReachesTheInputManager) {
    AppDelegate shell;
    shell.didFinishLaunching(options());
    shell.getViewController()->renderLoop();
    Kesto::SharedTouchState& touch = Kesto::sharedTouch();
    // Window points arrive in the current screen's logical units.
    int32_t x = 0, y = 0;
    shell.touchesBegan(10.7f, 20.2f);
    Kesto::toLogicalTouch(10.7f, 20.2f, x, y);
    EXPECT_EQ(touch.down, 1);
    EXPECT_EQ(touch.x, x);
    EXPECT_EQ(touch.y, y);
    // The end of a touch also moves the position, so the release point replaces the point where
    // the touch began.
    shell.touchesEnded(12.0f, 22.0f);
    Kesto::toLogicalTouch(12.0f, 22.0f, x, y);
    EXPECT_EQ(touch.down, 0);
    EXPECT_EQ(touch.x, x);

    // Records the touch-up calls. The other overrides do nothing, because only that call matters
    // here.
    struct Listener : Kesto::InputMgr {
        void init() override {}
        void close() override {}
        void reset() override {}
        void onTouchUp(int32_t x, int32_t y) override { ups.push_back({x, y}); }
        std::vector<std::pair<int32_t, int32_t>> ups;
    } input; // now the process's input manager
    shell.touchesBegan(5.0f, 6.0f);
    shell.touchesCancelled(7.9f, 8.1f);
    // A cancelled touch must reach the manager as exactly one touch-up, at the point of the cancel
    // and not at the point where it began.
    ASSERT_EQ(input.ups.size(), 1u);
    Kesto::toLogicalTouch(7.9f, 8.1f, x, y);
    EXPECT_EQ(input.ups[0], std::make_pair(x, y));
    EXPECT_EQ(touch.down, 0);
}

// The mouse moving without its button held moves the position (the debug UI hovers) but is no touch.
TEST_F(Shell, ThePointerMovesWithoutAButtonHeld) {
    AppDelegate shell;
    ShellOptions o = options();
    o.frames = 1;
    shell.didFinishLaunching(o);
    shell.getViewController()->renderLoop();
    // The state is shared by the process, so it is cleared to keep an earlier test's position from
    // passing for this one.
    Kesto::sharedTouch() = Kesto::SharedTouchState();
    int32_t x = 0, y = 0;
    Kesto::toLogicalTouch(30.0f, 40.0f, x, y);
    // A logical x of 0 could not be told apart from a position that never moved.
    ASSERT_NE(x, 0);
    // The braces zero the whole event, so it carries no held button.
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 30;
    motion.motion.y = 40;
    // SDL_PushEvent returns 1 when the event was queued, 0 when a filter dropped it and a negative
    // value on failure.
    ASSERT_EQ(SDL_PushEvent(&motion), 1) << SDL_GetError();
    EXPECT_EQ(shell.run(), 0);
    const Kesto::SharedTouchState& touch = Kesto::sharedTouch();
    EXPECT_EQ(touch.x, x);
    EXPECT_EQ(touch.y, y);
    EXPECT_EQ(touch.down, 0);
    EXPECT_EQ(touch.tapped, 0);
}

TEST_F(Shell, RunLeavesAfterTheFrameCountOrAQuitRequest) {
    {
        AppDelegate shell;
        ShellOptions o = options();
        o.frames = 5;
        shell.didFinishLaunching(o);
        EXPECT_EQ(shell.run(), 0);
        EXPECT_EQ(shell.getTicks(), 5u);
        EXPECT_TRUE(shell.hasTerminated());
    }
    {
        AppDelegate shell;
        shell.didFinishLaunching(options());
        // The request is static and comes before run(), which then leaves without a single tick
        // but still terminates the shell.
        AppDelegate::requestQuit();
        AppDelegate::requestQuit(); // a second signal during termination
        EXPECT_EQ(shell.run(), 0);
        EXPECT_EQ(shell.getTicks(), 0u);
        EXPECT_TRUE(shell.hasTerminated());
    }
}

// A request to end that arrives before launch is kept, and hang-up and quit end like interrupt
// and terminate: through the termination sequence, which saves the game.
TEST_F(Shell, EverySignalToEndRunsTheTerminationSequenceEvenBeforeLaunch) {
    // The handlers must be installed before the first raise, since the default action of each of
    // these four signals would end the test process.
    AppDelegate::installSignalHandlers();
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        {
            AppDelegate shell;
            std::raise(signal); // during start-up, before the launch sequence
            shell.didFinishLaunching(options());
            EXPECT_EQ(shell.run(), 0) << signal;
            EXPECT_EQ(shell.getTicks(), 0u) << signal;
            EXPECT_TRUE(shell.hasTerminated()) << signal;
            // The requests are counted for the whole process, so one left over would end the next
            // shell's run at once.
            EXPECT_EQ(AppDelegate::getQuitRequests(), 0) << signal; // answered, not left for the next run
        }
        AppDelegate shell;
        shell.didFinishLaunching(options());
        shell.getViewController()->renderLoop();
        // Termination saves in this state, so the unsaved play time falling from 25 to 0 proves
        // that the signal led to a save.
        MetaStateMgr::getInstance()->setMetaState(MetaStateMgr::WHATS_NEW);
        SaveProgressionData& progression = SaveGame::get().getProgression();
        progression.m_unsavedTimePlayedInMilliSeconds = 25;
        std::raise(signal);
        EXPECT_EQ(shell.run(), 0) << signal;
        EXPECT_EQ(progression.m_unsavedTimePlayedInMilliSeconds, 0u) << signal;
    }
    // A write into a closed pipe fails instead of ending the process.
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    // With the read end closed the write has no reader and raises SIGPIPE, whose default action
    // ends the process. Getting -1 and EPIPE back shows that the signal no longer does so.
    close(ends[0]);
    EXPECT_EQ(write(ends[1], "x", 1), -1);
    EXPECT_EQ(errno, EPIPE);
    close(ends[1]);
}

// A missing path and a plain file are both refused, and the message must name the path that was
// given.
TEST(CommandLine, TheResourceRootMustBeAFolder) {
    const std::string here = std::getenv("GULPER_SOURCE_ROOT") ? std::getenv("GULPER_SOURCE_ROOT") : ".";
    struct Case {
        std::string root;
        bool accepted;
    } cases[] = {{here + "/resIOS/", true}, {"/nonexistent/gulper/", false}, {here + "/README.md", false}};
    for (const Case& c : cases) {
        ShellOptions o;
        o.root = c.root;
        std::string error;
        EXPECT_EQ(checkResourceRoot(o, error), c.accepted) << c.root;
        EXPECT_EQ(error.empty(), c.accepted) << error;
        if (!c.accepted) {
            EXPECT_NE(error.find(c.root), std::string::npos) << error;
        }
    }
}

// Unlike the resource root, the documents folder may be missing. What is refused is a path that
// exists as something else, such as a plain file or the device /dev/null.
TEST(CommandLine, TheDocumentsFolderIsAFolderOrMissing) {
    const std::string here = std::getenv("GULPER_SOURCE_ROOT") ? std::getenv("GULPER_SOURCE_ROOT") : ".";
    struct Case {
        std::string data;
        bool accepted;
    } cases[] = {{here + "/resIOS", true}, {"/nonexistent/gulper-data", true}, {here + "/README.md", false}, {"/dev/null", false}};
    for (const Case& c : cases) {
        ShellOptions o;
        o.data = c.data;
        std::string error;
        EXPECT_EQ(checkDataFolder(o, error), c.accepted) << c.data;
        if (!c.accepted) {
            EXPECT_EQ(error, "the documents folder " + c.data + " is not a folder");
        }
    }
}

} // namespace
