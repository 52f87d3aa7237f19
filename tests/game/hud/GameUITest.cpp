/*
 * Runs the complete game interface inside a test world and checks how it reacts to the engine, the
 * players' keys and the passing of time. The test sets the game mode and kind, begins a round and
 * then advances the interface frame by frame; small recorders catch the events, the paint calls
 * and the requests to leave. The player slots, the installed services and the gauge parameters are
 * shared by the process, so the fixtures install, reset or restore them around each test. The last
 * part loads and saves the gauge parameters under a temporary root folder.
 */
#include "support/GameTestWorld.h"
#include "support/InputFeed.h"

#include "engine/debugui/ImGuiTestContext.h"
#include "engine/files/FileMgr.h"
#include "engine/graphics/Graphic.h"
#include "game/hud/Battle321Drawable.h"
#include "game/hud/GameUI.h"
#include "game/hud/GameUIBattle.h"
#include "game/hud/GameUIHost.h"
#include "game/hud/GameUILearn.h"
#include "game/hud/LearnPauseMenu.h"
#include "game/hud/PauseMenu.h"
#include "game/hud/PowerDownDescriptionUI.h"
#include "game/hud/WinScreenMenu.h"
#include "game/presentation/ScopedGraphicRedirect.h"
#include "game/rules/GameModeServices.h"
#include "game/rules/LearnMode.h"
#include "game/playerdata/SaveGame.h"
#include "game/rules/PlayerSlots.h"
#include "game/world/EventDescriptor.h"
#include "game/world/EventPayloads.h"
#include "game/world/MatchServices.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using KestoTest::GameTestWorld;

namespace {

constexpr int32_t kBattle = MatchServices::kModeBattle;
constexpr int32_t kLearn = MatchServices::kModeLearn;
// Stands for a mode that is neither battle nor learn, to show what the interface does when no
// mode-specific branch applies.
constexpr int32_t kOtherMode = 7;
constexpr int32_t kCouch = 2;
constexpr int32_t kArena = MatchServices::kGameKindBattleArena;

// The session's game mode and kind, as a test sets them.
class TestMatch : public MatchServices {
public:
    // Installs itself for as long as it lives, so the interface under test asks this object for
    // the mode and kind.
    TestMatch() { install(this); }
    ~TestMatch() override { install(nullptr); }
    int32_t getGameMode() override { return mode; }
    int32_t getGameKind() override { return kind; }

    int32_t mode = kBattle;
    int32_t kind = kCouch;
};

// The tutorial's lesson list: the current lesson is the last one or not.
class TestLessons : public LearnMode {
public:
    TestLessons() { install(this); }
    ~TestLessons() override { install(nullptr); }
    bool isLastStage() override { return last; }
    // True by default, so a learn round that is won ends with the win screen unless a test says
    // otherwise.
    bool last = true;
};

// Counts the meta state's calls.
class TestHost : public GameUIHost {
public:
    // The counters come from the base class; the tests read them to see whether the game was left,
    // a popup opened or a lesson asked for.
    TestHost() { install(this); }
    ~TestHost() override { install(nullptr); }
};

// Writes what the interface does to the painting context, in order.
class RecordingGraphic : public Kesto::Graphic {
public:
    void clear(const Kesto::Color4& color, uint32_t flags, bool depth, bool stencil) override {
        (void)color;
        // The colour is left out of the log because the tests care only about which buffers are
        // cleared and when.
        log.push_back("clear flags=" + std::to_string(flags) + (depth ? " depth" : "") + (stencil ? " stencil" : ""));
    }
    void pushState() override {
        // The base class still does its part, so the state stack stays balanced while the calls
        // are recorded.
        Graphic::pushState();
        log.push_back("push");
    }
    void popState() override {
        Graphic::popState();
        log.push_back("pop");
    }
    void beginPaint() override { log.push_back("begin"); }
    void endPaint() override { log.push_back("end"); }
    std::vector<std::string> log;
};

// An element that writes its name into the log when painted and executed.
class LoggedElement : public Kesto::GameElement {
public:
    // Keeps a reference to the log and not a copy, so the log has to exist for as long as the
    // element can be painted.
    LoggedElement(std::vector<std::string>& log, const char* name) : m_log(log), m_name(name) {}
    void paint(Kesto::Graphic*) override { m_log.push_back(m_name); }

private:
    std::vector<std::string>& m_log;
    std::string m_name;
};

class GameUITest : public testing::Test {
protected:
    GameUITest() {
        // The members are already built here, so the slots are reset and the interface stopped
        // after the world has come up. Each test then starts its own round from the same point.
        PlayerSlots::get() = PlayerSlots();
        hud().stop();
    }
    ~GameUITest() override { PlayerSlots::get() = PlayerSlots(); }

    GameEngine& engine() { return *game.engine; }
    GameUI& hud() { return *engine().getGameUI(); }
    // The engine's level start as the interface sees it: start, then the round start.
    void beginRound(int32_t mode, int32_t kind = kCouch) {
        // Mode and kind are set first because the start chooses the HUD and the pause menu by
        // them. onRoundStart() comes last, as in the engine, since it clears the flags of the
        // round.
        match.mode = mode;
        match.kind = kind;
        hud().start();
        hud().onRoundStart();
    }
    // The end of the game: the outro's call, then ms of frames.
    void endGame(int64_t ms) {
        // Despite its name, this call ends a battle as well as a lesson. With ms at 0 no frame
        // runs, so a test can see the result of the call alone.
        hud().onLessonOver();
        if (ms > 0) hud().execute(ms);
    }

    // The order of these members matters: the three services are built before the world and
    // destroyed after it, so they are installed for its whole life.
    TestMatch match;
    TestLessons lessons;
    TestHost host;
    GameTestWorld game;
};

// --- One round ----------------------------------------------------------------------------------

TEST_F(GameUITest, TheRoundStartCountsTheRoundAndClearsTheThreeFlags) {
    PlayerSlots::get().roundCounter = 3;
    // All three flags are raised beforehand, because a cleared flag proves nothing if it was never
    // set.
    hud().m_gameRunning = hud().m_painted = hud().m_countdownStarted = true;
    beginRound(kBattle);
    EXPECT_EQ(PlayerSlots::get().roundCounter, 4);
    EXPECT_FALSE(hud().m_gameRunning);
    EXPECT_FALSE(hud().m_painted);
    EXPECT_FALSE(hud().m_countdownStarted);
}

TEST_F(GameUITest, OnePaintMarksTheInterfacePainted) {
    beginRound(kBattle);
    RecordingGraphic graphic;
    // beginRound() has just cleared the flag, so this single paint must be what sets it.
    hud().paint(&graphic);
    EXPECT_TRUE(hud().m_painted);
}

struct CountdownCase {
    const char* name;
    int32_t mode;
    bool newGame;
    int32_t expectedState;
};

class CountdownStart : public GameUITest, public testing::WithParamInterface<CountdownCase> {};

TEST_P(CountdownStart, PutsTheCountdownInItsFirstStateAndMarksItStarted) {
    const CountdownCase& c = GetParam();
    beginRound(c.mode);
    // Set after the round has begun and right before the countdown, which picks its first state by
    // it: 7 opens a new game, 1 goes straight to the digits.
    PlayerSlots::get().nextGame = c.newGame;
    hud().startCountdown();
    EXPECT_EQ(hud().getCountdown()->getState(), c.expectedState);
    // The flag is raised in learn mode too, although the drawable keeps its state there.
    EXPECT_TRUE(hud().m_countdownStarted);
}

INSTANTIATE_TEST_SUITE_P(Modes, CountdownStart,
                         testing::Values(CountdownCase{"BattleNewGame", kBattle, true, 7},
                                         CountdownCase{"BattleNextRound", kBattle, false, 1},
                                         // The learn mode leaves the drawable as the start reset it.
                                         CountdownCase{"LearnNewGame", kLearn, true, Battle321Drawable::kStateGameRunning},
                                         CountdownCase{"LearnNextRound", kLearn, false, Battle321Drawable::kStateGameRunning}),
                         [](const testing::TestParamInfo<CountdownCase>& info) { return std::string(info.param.name); });

TEST_F(GameUITest, TheGameRunsTheFrameAfterTheCountdownStarts) {
    beginRound(kBattle);
    // A frame without startCountdown() must leave the game waiting, although the countdown was
    // reset at the start.
    hud().execute(16);
    EXPECT_FALSE(hud().isGameRunning()) << "a reset countdown never starts a game";
    hud().startCountdown();
    EXPECT_FALSE(hud().isGameRunning());
    // One frame is enough here, as it is for the countdown without a layout in the countdown's own
    // tests.
    hud().execute(16);
    EXPECT_TRUE(hud().isGameRunning());
    EXPECT_EQ(MatchServices::get().getUIState(), 1) << "the engine's started test follows the countdown";
}

TEST_F(GameUITest, TheLessonStartLetsTheGameRunAtOnce) {
    // No startCountdown() and no frame is needed: in learn mode beginning the round already lets
    // the game run.
    beginRound(kLearn);
    EXPECT_TRUE(hud().isGameRunning());
}

TEST_F(GameUITest, WhilePausedTheCountdownWaits) {
    beginRound(kBattle);
    hud().startCountdown();
    ASSERT_TRUE(engine().setUIState(GameEngine::kUIPaused));
    // This frame would start the game if it were not paused. The same frame repeated after the
    // pause does start it, so the countdown is held and not lost.
    hud().execute(16);
    EXPECT_FALSE(hud().isGameRunning());
    ASSERT_TRUE(engine().setUIState(GameEngine::kUIRunning));
    hud().execute(16);
    EXPECT_TRUE(hud().isGameRunning());
}

struct PauseButtonCase {
    const char* name;
    int32_t mode;
    int32_t kind;
    // Whether each HUD's button shows after showPauseButton(). At most one does, because the
    // button belongs to the HUD of the current mode.
    bool battleVisible;
    bool learnVisible;
};

class PauseButton : public GameUITest, public testing::WithParamInterface<PauseButtonCase> {};

TEST_P(PauseButton, ShowsOnTheHUDOfTheModeExceptInTheArena) {
    const PauseButtonCase& c = GetParam();
    beginRound(c.mode, c.kind);
    hud().showPauseButton();
    EXPECT_EQ(hud().getBattleHUD()->isPauseButtonVisible(), c.battleVisible);
    // In the arena the battle button must be disabled as well as hidden, so that it cannot be used
    // unseen.
    EXPECT_EQ(hud().getBattleHUD()->isPauseButtonEnabled(), c.battleVisible);
    EXPECT_EQ(hud().getLearnHUD()->isPauseButtonVisible(), c.learnVisible);
    // Hiding works on both HUDs whatever the mode, so it is also called where nothing was shown.
    hud().hidePauseButton();
    EXPECT_FALSE(hud().getBattleHUD()->isPauseButtonVisible());
    EXPECT_FALSE(hud().getLearnHUD()->isPauseButtonVisible());
}

INSTANTIATE_TEST_SUITE_P(Modes, PauseButton,
                         testing::Values(PauseButtonCase{"BattleCouch", kBattle, kCouch, true, false},
                                         PauseButtonCase{"BattleArena", kBattle, kArena, false, false},
                                         PauseButtonCase{"Learn", kLearn, 0, false, true}),
                         [](const testing::TestParamInfo<PauseButtonCase>& info) { return std::string(info.param.name); });

// --- The UI-state protocol ------------------------------------------------------------------------

enum class WinScreen { Stopped,
                       Running,
                       Ready };

struct ProtocolCase {
    const char* name;
    int32_t mode;
    int32_t kind;
    bool gameOver;
    WinScreen winScreen;
    bool accepted;
};

class UIStateProtocol : public GameUITest, public testing::WithParamInterface<ProtocolCase> {};

TEST_P(UIStateProtocol, AnswersTheEnginesPauseRequest) {
    const ProtocolCase& c = GetParam();
    beginRound(c.mode, c.kind);
    // The win screen is brought to its stage before the game-over flag is set, so the frames in
    // endGame() run with the game not yet over.
    if (c.winScreen != WinScreen::Stopped) endGame(c.winScreen == WinScreen::Ready ? WinScreenMenu::kReadyMs : 500);
    engine().setGameOver(c.gameOver);
    EXPECT_EQ(engine().setUIStateWith(GameEngine::kUIPaused, 2), c.accepted);
    // A refused request must leave the engine running, not only report false.
    EXPECT_EQ(engine().getUIState(), c.accepted ? GameEngine::kUIPaused : GameEngine::kUIRunning);
    // A mode without a pause menu of its own may have none, so the menu is checked only when there
    // is one.
    Kesto::GameElement* menu = hud().getCurrentPauseMenu();
    if (menu) {
        EXPECT_EQ(!menu->isStopped(), c.accepted) << "the pause menu opens with the state";
    }
}

// The arena refuses a pause in every mode. Elsewhere the win screen decides: while it is still
// coming up a pause is accepted, and once it is ready it is refused. With the game over, the
// request is turned down before the win screen matters.
INSTANTIATE_TEST_SUITE_P(
    Table, UIStateProtocol,
    testing::Values(ProtocolCase{"ArenaRefusesInBattle", kBattle, kArena, false, WinScreen::Stopped, false},
                    ProtocolCase{"ArenaRefusesInLearn", kLearn, kArena, false, WinScreen::Stopped, false},
                    ProtocolCase{"ArenaRefusesInOtherModes", kOtherMode, kArena, false, WinScreen::Stopped, false},
                    ProtocolCase{"GameOverChangesNothing", kBattle, kCouch, true, WinScreen::Stopped, false},
                    ProtocolCase{"BattleAccepts", kBattle, kCouch, false, WinScreen::Stopped, true},
                    ProtocolCase{"BattleAcceptsBeforeTheWinScreenIsReady", kBattle, kCouch, false, WinScreen::Running, true},
                    ProtocolCase{"BattleRefusesOnceTheWinScreenIsReady", kBattle, kCouch, false, WinScreen::Ready, false},
                    ProtocolCase{"LearnAsksItsHUD", kLearn, 0, false, WinScreen::Stopped, true},
                    ProtocolCase{"LearnAcceptsBeforeTheWinScreenIsReady", kLearn, 0, false, WinScreen::Running, true},
                    ProtocolCase{"LearnRefusesOnceTheWinScreenIsReady", kLearn, 0, false, WinScreen::Ready, false},
                    ProtocolCase{"OtherModesAccept", kOtherMode, kCouch, false, WinScreen::Stopped, true}),
    [](const testing::TestParamInfo<ProtocolCase>& info) { return std::string(info.param.name); });

TEST_F(GameUITest, EnteringAStateOpensTheBattlePauseMenuWithItsSlotAndLeavingClosesIt) {
    beginRound(kBattle);
    ASSERT_EQ(hud().getCurrentPauseMenu(), hud().getPauseMenu());
    EXPECT_TRUE(hud().getPauseMenu()->isStopped()) << "the start closes the pause menu";
    ASSERT_TRUE(engine().setUIStateWith(GameEngine::kUIPaused, 2));
    EXPECT_FALSE(hud().getPauseMenu()->isStopped());
    // The 2 passed with the state arrives unchanged, so the menu knows which slot asked for the
    // pause.
    EXPECT_EQ(hud().getPauseMenu()->getUIArgument(), 2);
    ASSERT_TRUE(engine().setUIState(GameEngine::kUIRunning));
    EXPECT_TRUE(hud().getPauseMenu()->isStopped());
}

TEST_F(GameUITest, APlainPauseLeavesTheBattleMenusSlotUnset) {
    beginRound(kBattle);
    ASSERT_TRUE(engine().setUIState(GameEngine::kUIPaused));
    EXPECT_FALSE(hud().getPauseMenu()->isStopped());
    // setUIState() carries no argument, and the menu then holds -1, which means no slot.
    EXPECT_EQ(hud().getPauseMenu()->getUIArgument(), -1);
}

TEST_F(GameUITest, TheLessonsPauseOpensTheLearnPauseMenu) {
    beginRound(kLearn);
    ASSERT_EQ(hud().getCurrentPauseMenu(), hud().getLearnPauseMenu());
    ASSERT_TRUE(engine().setUIStateWith(GameEngine::kUIPaused, 3));
    EXPECT_FALSE(hud().getLearnPauseMenu()->isStopped());
    // Only the menu of the current mode may open; the battle menu stays closed throughout the
    // lesson.
    EXPECT_TRUE(hud().getPauseMenu()->isStopped());
    ASSERT_TRUE(engine().setUIState(GameEngine::kUIRunning));
    EXPECT_TRUE(hud().getLearnPauseMenu()->isStopped());
}

TEST_F(GameUITest, AnotherModeKeepsThePreviousPauseMenu) {
    beginRound(kLearn);
    // An unknown mode chooses no menu, so the one picked by the learn round before it remains the
    // current one.
    beginRound(kOtherMode);
    EXPECT_EQ(hud().getCurrentPauseMenu(), hud().getLearnPauseMenu());
}

TEST_F(GameUITest, GameOverClosesAnOpenPauseMenu) {
    beginRound(kBattle);
    ASSERT_TRUE(engine().setUIState(GameEngine::kUIPaused));
    engine().setGameOver(true);
    // The flag alone is not checked; a frame is run first, and by its end the menu must be closed
    // even though the UI state was never set back.
    hud().execute(16);
    EXPECT_TRUE(hud().getPauseMenu()->isStopped());
}

// --- The pause menus' keys -------------------------------------------------------------------------

struct KeyCase {
    const char* name;
    int32_t mode;
    int32_t kind;
    // The menu is open (the game paused) before the key.
    bool paused;
    bool gameOver;
    int32_t device;
    int32_t code;
    // The pause event posted (its UI state), -1 for none; the game left.
    int32_t postedState;
    // Whether the game is left through the host. It is false in all the rows below, since a key
    // alone does not leave.
    bool leaves;
};

class PauseMenuKeys : public GameUITest, public testing::WithParamInterface<KeyCase> {
protected:
    // The key goes down in one frame and up in the next, the interface running each frame.
    void release(int32_t device, int32_t code) {
        // The first update sees the key held at full value and the second sees it gone. The
        // interface runs only after the second, so it reacts to the release.
        input.next = {{{device, code}, 1.0f}};
        input.update(16);
        input.next.clear();
        input.update(16);
        hud().execute(16);
    }
    InputTest::FeedInputMgr input;
};

TEST_P(PauseMenuKeys, PostThePauseOrLeaveTheGame) {
    const KeyCase& c = GetParam();
    beginRound(c.mode, c.kind);
    if (c.paused) {
        ASSERT_TRUE(engine().setUIState(GameEngine::kUIPaused));
    }
    // Set after the pause, because the engine refuses to pause once the game is over.
    engine().setGameOver(c.gameOver);
    // Cleared first, so that the check at the end shows whether leaving a lesson marked the
    // tutorial as completed.
    SaveGame::get().getProgression().m_hasCompletedTutorial = false;
    // Drops whatever the start of the round and the pause posted, so only events caused by the key
    // are counted.
    game.events.posted.clear();
    release(c.device, c.code);
    std::vector<const KestoTest::RecordingEventHooks::Posted*> pauses;
    // Other kinds of event may be posted in the same frames; only pause events are compared. The
    // pointers stay valid because nothing is posted after this point.
    for (const auto& posted : game.events.posted)
        if (posted.type == BaseEvent<PauseEvent>::getTypeId()) pauses.push_back(&posted);
    if (c.postedState < 0) {
        EXPECT_TRUE(pauses.empty());
    } else {
        ASSERT_EQ(pauses.size(), 1u);
        PauseEvent event;
        // The size is asserted before the bytes are copied, so a payload of another type cannot be
        // read beyond its end.
        ASSERT_EQ(pauses[0]->payload.size(), sizeof event);
        std::memcpy(&event, pauses[0]->payload.data(), sizeof event);
        EXPECT_EQ(event.uiState, c.postedState);
        EXPECT_EQ(event.argument, -1) << "nobody is waiting";
    }
    EXPECT_EQ(host.counts.leaveGames, c.leaves ? 1 : 0);
    // The key only posts an event. The engine's own state must be as it was before the key, paused
    // or running.
    EXPECT_EQ(engine().getUIState(), c.paused ? GameEngine::kUIPaused : GameEngine::kUIRunning)
        << "the menus never pause locally";
    EXPECT_EQ(SaveGame::get().getProgression().m_hasCompletedTutorial, c.leaves && c.mode == kLearn);
}

constexpr int32_t kPad0 = 0, kPad8 = 8, kKeys = Kesto::InputDevice::kKeyboard;

// Code 106 pauses from the keyboard and does nothing from pad 0, so a code counts only together
// with its device. Pads 0 and 8 give the same result, which covers the first and the last. Code 17
// pauses in both modes but not in the arena or after the game is over.
INSTANTIATE_TEST_SUITE_P(
    Table, PauseMenuKeys,
    testing::Values(KeyCase{"BattlePadPauses", kBattle, kCouch, false, false, kPad0, 17, 1, false},
                    KeyCase{"BattleLastPadPauses", kBattle, kCouch, false, false, kPad8, 17, 1, false},
                    KeyCase{"BattleEscPauses", kBattle, kCouch, false, false, kKeys, 106, 1, false},
                    KeyCase{"EscOnAPadIsNothing", kBattle, kCouch, false, false, kPad0, 106, -1, false},
                    KeyCase{"ArenaNeverPauses", kBattle, kArena, false, false, kPad0, 17, -1, false},
                    KeyCase{"NoPauseAfterTheGame", kBattle, kCouch, false, true, kPad0, 17, -1, false},
                    KeyCase{"ConfirmWhilePlayingIsNothing", kBattle, kCouch, false, false, kPad0, 18, -1, false},
                    // Without a layout there is no resume button to resume with (PauseMenusTest
                    // resumes through the menus' layouts).
                    KeyCase{"BattlePadWithoutAResumeButtonKeepsThePause", kBattle, kCouch, true, false, kPad0, 17, -1, false},
                    // Leaving goes through the quit button and its question (PauseMenusTest).
                    KeyCase{"BattleEnterAloneNeverLeaves", kBattle, kCouch, true, false, kKeys, 107, -1, false},
                    KeyCase{"LearnPadPauses", kLearn, 0, false, false, kPad0, 17, 1, false},
                    KeyCase{"LearnEscWithoutAResumeButtonKeepsThePause", kLearn, 0, true, false, kKeys, 106, -1, false},
                    KeyCase{"LearnConfirmAloneNeverLeaves", kLearn, 0, true, false, kPad0, 18, -1, false}),
    [](const testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

// --- The end of a game ----------------------------------------------------------------------------

TEST_F(GameUITest, TheWinScreenIsReadyAfterOneSecond) {
    beginRound(kBattle);
    // One millisecond short of the limit, then exactly on it: the screen is ready when the time is
    // reached, not after it is passed.
    endGame(WinScreenMenu::kReadyMs - 1);
    EXPECT_FALSE(hud().isWinScreenReady());
    hud().execute(1);
    EXPECT_TRUE(hud().isWinScreenReady());
}

TEST_F(GameUITest, TheOutroIsOverMoreThanOneAndAHalfSecondsAfterTheNextGamesParameters) {
    beginRound(kBattle);
    endGame(WinScreenMenu::kReadyMs);
    // A ready win screen does not end the outro of a battle; the parameters of the next game have
    // to arrive first.
    EXPECT_FALSE(hud().isOutroOver());
    hud().onNextGameParams();
    // Here the limit must be passed and not just reached: at exactly kOutroMs the outro still
    // runs, and one more millisecond ends it.
    hud().execute(WinScreenMenu::kOutroMs);
    EXPECT_FALSE(hud().isOutroOver());
    hud().execute(1);
    EXPECT_TRUE(hud().isOutroOver());
}

TEST_F(GameUITest, TheNextGamesParametersMeanNothingOutsideABattle) {
    beginRound(kLearn);
    endGame(WinScreenMenu::kReadyMs);
    // The same steps as in the battle test, but the learn mode ignores the parameters, so the
    // outro is still not over after more than the full time.
    hud().onNextGameParams();
    hud().execute(WinScreenMenu::kOutroMs + 1);
    EXPECT_FALSE(hud().isOutroOver());
}

struct HomeCase {
    const char* name;
    int32_t mode;
    // Exactly one of the two counts is 1 in each row: a battle leaves the game, a lesson opens the
    // popup that ends the tutorial.
    int32_t leaveGames;
    int32_t endPopups;
};

class WinScreenHome : public GameUITest, public testing::WithParamInterface<HomeCase> {};

TEST_P(WinScreenHome, LeavesTheGameOneAndAHalfSecondsAfterTheAnswer) {
    const HomeCase& c = GetParam();
    beginRound(c.mode);
    endGame(WinScreenMenu::kReadyMs);
    // The screen is ready, yet nothing happens until the player answers.
    EXPECT_EQ(host.counts.leaveGames + host.counts.learnEndPopups, 0) << "the screen waits for its player";
    // The delay runs from this answer. After exactly kHomeDelayMs nothing has happened yet; the
    // next millisecond acts.
    hud().getWinScreenMenu()->onConfirm();
    hud().execute(WinScreenMenu::kHomeDelayMs);
    EXPECT_EQ(host.counts.leaveGames + host.counts.learnEndPopups, 0);
    hud().execute(1);
    EXPECT_EQ(host.counts.leaveGames, c.leaveGames);
    EXPECT_EQ(host.counts.learnEndPopups, c.endPopups);
}

INSTANTIATE_TEST_SUITE_P(Modes, WinScreenHome,
                         testing::Values(HomeCase{"Battle", kBattle, 1, 0}, HomeCase{"Learn", kLearn, 0, 1}),
                         [](const testing::TestParamInfo<HomeCase>& info) { return std::string(info.param.name); });

struct LessonEndCase {
    const char* name;
    bool lastLesson;
    bool noWinner;
    bool winScreen;
    // What follows the result: the lesson played again (an end of game of kind 2 posted with the
    // time left) or the next lesson asked of the meta state.
    bool replayed;
    int32_t nextLessons;
};

class LessonEnd : public GameUITest, public testing::WithParamInterface<LessonEndCase> {};

TEST_P(LessonEnd, OnlyTheLastLessonWonShowsTheWinScreenAndEveryOtherResultLeadsOn) {
    const LessonEndCase& c = GetParam();
    lessons.last = c.lastLesson;
    // An unlikely value, so that finding it again as the time left of the posted event shows that
    // it came from the lesson.
    lessons.levelValue = -16;
    beginRound(kLearn);
    // Set after the round has begun, just before the end, and read as "nobody won".
    PlayerSlots::get().draw = c.noWinner;
    game.events.posted.clear();
    // No frame runs, so the choice between win screen, replay and next lesson must be made inside
    // the call itself.
    endGame(0);
    EXPECT_EQ(!hud().isWinScreenStopped(), c.winScreen);
    // The result timer is below zero while no lesson result is showing, so exactly one of the two
    // displays must be up.
    EXPECT_EQ(hud().getLearnHUD()->getResultTimer() >= 0, !c.winScreen) << "the lesson result shows instead";
    std::vector<EndGameEvent> ends;
    for (const auto& posted : game.events.posted) {
        if (posted.type != BaseEvent<EndGameEvent>::getTypeId()) continue;
        EndGameEvent event;
        // The event is posted with kPostedSize bytes, which is why that size and not sizeof is
        // checked and copied. Any bytes of the local event beyond it keep their defaults.
        ASSERT_EQ(posted.payload.size(), EndGameEvent::kPostedSize);
        std::memcpy(static_cast<void*>(&event), posted.payload.data(), EndGameEvent::kPostedSize);
        ends.push_back(event);
    }
    // A replay posts exactly one end event, and the other results post none.
    ASSERT_EQ(ends.size(), c.replayed ? 1u : 0u);
    if (c.replayed) {
        EXPECT_EQ(ends[0].endKind, 2);
        EXPECT_EQ(ends[0].timeLeft, -16);
    }
    EXPECT_EQ(host.counts.nextLessons, c.nextLessons);
}

// Without a winner the lesson is replayed whether or not it is the last. When won, the last lesson
// shows the win screen and any other asks the host for the next one.
INSTANTIATE_TEST_SUITE_P(Table, LessonEnd,
                         testing::Values(LessonEndCase{"LastLessonWon", true, false, true, false, 0},
                                         LessonEndCase{"LastLessonWithoutWinner", true, true, false, true, 0},
                                         LessonEndCase{"OtherLessonWon", false, false, false, false, 1},
                                         LessonEndCase{"OtherLessonWithoutWinner", false, true, false, true, 0}),
                         [](const testing::TestParamInfo<LessonEndCase>& info) { return std::string(info.param.name); });

TEST_F(GameUITest, ALessonsOutroIsOverTwoAndAHalfSecondsAfterItsResult) {
    lessons.last = false;
    beginRound(kLearn);
    endGame(0);
    ASSERT_TRUE(hud().isWinScreenStopped());
    EXPECT_FALSE(hud().isOutroOver());
    // At exactly 2500 ms the outro still runs; it ends one millisecond later. The win screen never
    // becomes ready, because it was not started for this lesson.
    hud().execute(2500);
    EXPECT_FALSE(hud().isOutroOver());
    EXPECT_FALSE(hud().isWinScreenReady());
    hud().execute(1);
    EXPECT_TRUE(hud().isOutroOver());
}

TEST_F(GameUITest, InAnotherModeBothHUDsIdleTheOutroIsOverAndNoWinScreenIsReady) {
    beginRound(kOtherMode);
    hud().startCountdown();
    // Long enough for a win screen to become ready if one had been started, so the checks below
    // show that none was.
    endGame(WinScreenMenu::kReadyMs + 100);
    // With no HUD to wait for, the outro counts as over, which keeps the game from hanging in an
    // unknown mode.
    EXPECT_TRUE(hud().isOutroOver());
    EXPECT_FALSE(hud().isWinScreenReady());
    EXPECT_TRUE(hud().isWinScreenStopped());
    EXPECT_FALSE(hud().isGameRunning()) << "no countdown ran";
    EXPECT_EQ(hud().getLearnHUD()->getResultTimer(), -1);
}

TEST_F(GameUITest, TheOutroRunsOutOnTheWinScreenThroughTheRulesServices) {
    beginRound(kBattle);
    EXPECT_TRUE(GameModeServices::get().isWinScreenStopped());
    // The rules code reaches the interface only through this service. The call must act on the
    // same win screen that the service reports on.
    GameModeServices::get().onLessonOver();
    EXPECT_FALSE(GameModeServices::get().isWinScreenStopped());
}

// --- Paint and execute ----------------------------------------------------------------------------

struct PaintCase {
    const char* name;
    int32_t mode;
    // 0 means that the test leaves the UI state alone; any other value is set before the frame and
    // the paint.
    int32_t uiState;
    // The battle HUD and the countdown run.
    bool battleRuns;
};

class PaintOrder : public GameUITest, public testing::WithParamInterface<PaintCase> {};

TEST_P(PaintOrder, ClearsTheDepthFirstThenPaintsTheCardsTheBannerAndThePauseMenu) {
    const PaintCase& c = GetParam();
    RecordingGraphic graphic;
    // The banner writes into the log of the graphic itself, so its place among the clear, push and
    // pop calls can be compared.
    hud().setHurryUpView(std::make_unique<LoggedElement>(graphic.log, "hurryup"));
    beginRound(c.mode);
    hud().startHurryUp();
    hud().startCountdown();
    if (c.uiState) {
        ASSERT_TRUE(engine().setUIState(c.uiState));
    }
    // Finishes the countdown unless the game is paused, which is why the paused row expects the
    // game not to run.
    hud().execute(16);
    EXPECT_EQ(hud().isGameRunning(), c.battleRuns || c.mode == kLearn);
    hud().paint(&graphic);
    // Only the depth is cleared, and it comes first. The push and pop that follow enclose
    // everything the interface paints.
    std::vector<std::string> expected = {"clear flags=0 depth", "push", "hurryup", "pop"};
    // The open pause menu dims the game over everything else.
    if (c.uiState) expected.insert(expected.end() - 1, {"push", "pop"});
    EXPECT_EQ(graphic.log, expected);
}

// An element that writes into the log whether the batcher painted it.
class BatchedElement : public Kesto::GameElement {
public:
    // The batcher is kept only to compare its address with the graphic passed to paint(); it is
    // not drawn on.
    BatchedElement(std::vector<std::string>& log, const Kesto::Graphic* batcher) : m_log(log), m_batcher(batcher) {}
    void paint(Kesto::Graphic* graphic) override { m_log.push_back(graphic == m_batcher ? "banner, batched" : "banner, not batched"); }

private:
    std::vector<std::string>& m_log;
    const Kesto::Graphic* m_batcher;
};

TEST_F(GameUITest, WithTheApplicationsBatcherActiveTheInterfaceDrawsThroughIt) {
    // Static because the callback is a plain function pointer, so its lambda cannot capture a
    // local variable.
    static Kesto::Graphic* s_output = nullptr;
    RecordingGraphic screen, batcher;
    // The batching is set for the whole process. The destructor switches it off again however the
    // test ends, before the two local graphics are destroyed.
    struct Batching {
        explicit Batching(Kesto::Graphic* batcher) {
            ScopedGraphicRedirect::setBatchingGraphic(batcher, [](Kesto::Graphic*, Kesto::Graphic* output) { s_output = output; });
            ScopedGraphicRedirect::setBatchingEnabled(true);
        }
        ~Batching() {
            ScopedGraphicRedirect::setBatchingGraphic(nullptr, nullptr);
            ScopedGraphicRedirect::setBatchingEnabled(false);
        }
    } batching(&batcher);
    hud().setHurryUpView(std::make_unique<BatchedElement>(screen.log, &batcher));
    beginRound(kBattle);
    hud().startHurryUp();
    hud().paint(&screen);
    // The depth is cleared on the caller's graphic; the rest is drawn through the batcher, which
    // forwards to that graphic and whose batch is begun and ended once.
    EXPECT_EQ(screen.log, (std::vector<std::string>{"clear flags=0 depth", "banner, batched"}));
    // The push and pop that the other paint tests see on the screen arrive here instead, inside a
    // single begin and end.
    EXPECT_EQ(batcher.log, (std::vector<std::string>{"begin", "push", "pop", "end"}));
    EXPECT_EQ(s_output, &screen);
}

INSTANTIATE_TEST_SUITE_P(Table, PaintOrder,
                         testing::Values(PaintCase{"BattlePlaying", kBattle, 0, true},
                                         PaintCase{"BattlePaused", kBattle, 1, false},
                                         PaintCase{"Learn", kLearn, 0, false},
                                         PaintCase{"OtherMode", kOtherMode, 0, false}),
                         [](const testing::TestParamInfo<PaintCase>& info) { return std::string(info.param.name); });

TEST_F(GameUITest, GameOverStopsTheHurryUpBanner) {
    std::vector<std::string> log;
    hud().setHurryUpView(std::make_unique<LoggedElement>(log, "hurryup"));
    beginRound(kBattle);
    hud().startHurryUp();
    EXPECT_FALSE(hud().getHurryUpView()->isStopped());
    engine().setGameOver(true);
    // As with the pause menu, the banner reacts to the game-over flag during a frame, so one has
    // to run before the check.
    hud().execute(16);
    EXPECT_TRUE(hud().getHurryUpView()->isStopped());
}

TEST_F(GameUITest, WithoutTheHurryUpDrawableNothingShowsAndNothingBreaks) {
    // Null takes the banner away. Starting, running, painting, stopping and unloading follow, and
    // each must skip it.
    hud().setHurryUpView(nullptr);
    beginRound(kBattle);
    hud().startHurryUp();
    hud().execute(16);
    RecordingGraphic graphic;
    hud().paint(&graphic);
    hud().stop();
    hud().unload();
    EXPECT_EQ(hud().getHurryUpView(), nullptr);
    EXPECT_TRUE(hud().m_painted);
}

TEST_F(GameUITest, ThePowerDownCardRunsFromThePickUpToTheEndOfThePowerDown) {
    beginRound(kBattle);
    PowerDownDescriptionUI& card = *hud().getPowerDownCard();
    EXPECT_TRUE(card.isStopped());
    hud().showPowerDownDescription(2, true, 3);
    EXPECT_FALSE(card.isStopped());
    // The arguments are the slot 2, a bot, and the power-down 3. Outside the arena a bot's icon is
    // its slot plus a fixed offset; the type is kept separately.
    EXPECT_EQ(card.getIconState(), 2 + PowerDownDescriptionUI::kBotIconOffset) << "a bot outside the battle arena";
    EXPECT_EQ(card.getPowerDownType(), 3);
    hud().hidePowerDownDescription();
    EXPECT_TRUE(card.isStopped());
}

// --- The debug window -----------------------------------------------------------------------------

struct WindowCase {
    const char* name;
    bool debugSwitch;
    bool windowOpen;
};

class LightUIParamsWindow : public GameUITest, public testing::WithParamInterface<WindowCase> {};

TEST_P(LightUIParamsWindow, ShowsOnlyWithTheDebugSwitchAndTheOpenFlag) {
    const WindowCase& c = GetParam();
    // The context must exist before the interface runs, since the window is built with ImGui calls
    // during execute().
    KestoTest::ImGuiTestContext imgui;
    beginRound(kBattle);
    engine().setDebugWindowsShown(c.debugSwitch);
    hud().m_debugWindowOpen = c.windowOpen;
    imgui.beginFrame();
    // Run between the start and the end of an ImGui frame, the only time when windows may be
    // submitted.
    hud().execute(16);
    ImGuiWindow* window = ImGui::FindWindowByName("Light UI Params");
    // ImGui can know a window that is not shown in this frame, so being found is not enough; it
    // must also be active.
    EXPECT_EQ(window && window->Active, c.debugSwitch && c.windowOpen);
    imgui.endFrame();
}

INSTANTIATE_TEST_SUITE_P(Table, LightUIParamsWindow,
                         testing::Values(WindowCase{"SwitchAndOpen", true, true}, WindowCase{"SwitchOnly", true, false},
                                         WindowCase{"OpenOnly", false, true}, WindowCase{"Neither", false, false}),
                         [](const testing::TestParamInfo<WindowCase>& info) { return std::string(info.param.name); });

// --- The parameters' file -------------------------------------------------------------------------

class PowerUpUIParamsFile : public testing::Test {
protected:
    void SetUp() override {
        m_savedRoot = Kesto::FileMgr::getRoot();
        // Each test gets a folder named after it. The name of a parameterised test contains a
        // slash, so its folder lies one level deeper, and create_directories() below makes all
        // levels.
        m_root = std::filesystem::temp_directory_path() /
                 ("gulper_hud_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        // A run that was broken off may have left files behind, which would change what loading
        // finds.
        std::filesystem::remove_all(m_root);
        std::filesystem::create_directories(m_root / "GD/Config/UI");
        Kesto::FileMgr::setRoot((m_root.string() + "/").c_str());
        // The parameters are one record shared by the process. It is saved, then set to its
        // defaults so that each test starts from the same values.
        m_savedParams = GameUI::getPowerUpUIParams();
        GameUI::getPowerUpUIParams() = GameUI::PowerUpUIParams();
    }
    void TearDown() override {
        GameUI::getPowerUpUIParams() = m_savedParams;
        // The old root is restored before the folder is deleted, so the file manager is not left
        // pointing at a folder that is gone.
        Kesto::FileMgr::setRoot(m_savedRoot.c_str());
        std::filesystem::remove_all(m_root);
    }
    std::filesystem::path file() const { return m_root / GameUI::kPowerUpUIParamsPath; }
    // The stream is a temporary and closes at the end of the statement, so the text is on disk
    // before the next call reads it.
    void write(const std::string& text) { std::ofstream(file()) << text; }
    std::string read() const {
        std::ifstream in(file());
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static void expectDefaults() {
        // Compares with a freshly built record instead of fixed numbers, so only the test of the
        // defaults needs changing when they are tuned.
        const GameUI::PowerUpUIParams defaults;
        const GameUI::PowerUpUIParams& p = GameUI::getPowerUpUIParams();
        EXPECT_FLOAT_EQ(p.increaseGaugeSpeed, defaults.increaseGaugeSpeed);
        EXPECT_EQ(p.powerUpRotationDuration, defaults.powerUpRotationDuration);
        for (int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(p.prefillGaugeColor[i], defaults.prefillGaugeColor[i]);
            EXPECT_FLOAT_EQ(p.gaugeColor[i], defaults.gaugeColor[i]);
            EXPECT_FLOAT_EQ(p.fullGaugeColor[i], defaults.fullGaugeColor[i]);
        }
    }

    std::filesystem::path m_root;
    std::string m_savedRoot;
    GameUI::PowerUpUIParams m_savedParams;
};

TEST_F(PowerUpUIParamsFile, TheDefaultsAreTheTunedValues) {
    const GameUI::PowerUpUIParams p;
    EXPECT_FLOAT_EQ(p.increaseGaugeSpeed, 0.0002f);
    EXPECT_EQ(p.powerUpRotationDuration, 1000);
    EXPECT_FLOAT_EQ(p.prefillGaugeColor[0], 0.5f);
    EXPECT_FLOAT_EQ(p.gaugeColor[2], 0.0f);
    EXPECT_FLOAT_EQ(p.fullGaugeColor[1], 0.5f);
    EXPECT_STREQ(GameUI::PowerUpUIParams::classDesc().name, "PowerUpUIParams");
}

TEST_F(PowerUpUIParamsFile, SavingThenLoadingRestoresAllFiveFields) {
    GameUI::PowerUpUIParams& p = GameUI::getPowerUpUIParams();
    p.increaseGaugeSpeed = 0.125f;
    p.powerUpRotationDuration = 2345;
    // All twelve values differ from one another, so two channels or two colours swapped on the way
    // to the file or back would be noticed.
    const float prefill[4] = {0.1f, 0.2f, 0.3f, 0.4f}, gauge[4] = {0.5f, 0.6f, 0.7f, 0.8f}, full[4] = {0.9f, 0.25f, 0.75f, 0.0f};
    for (int i = 0; i < 4; ++i) p.prefillGaugeColor[i] = prefill[i], p.gaugeColor[i] = gauge[i], p.fullGaugeColor[i] = full[i];
    ASSERT_TRUE(GameUI::savePowerUpUIParams());
    // The save goes through a temporary file beside the real one, and that file must be gone once
    // the save has succeeded.
    EXPECT_FALSE(std::filesystem::exists(file().string() + ".tmp"));
    // p refers to the shared record, so this wipes the values just saved. Those found after
    // loading must come from the file.
    p = GameUI::PowerUpUIParams();
    ASSERT_TRUE(GameUI::loadPowerUpUIParams());
    EXPECT_FLOAT_EQ(p.increaseGaugeSpeed, 0.125f);
    EXPECT_EQ(p.powerUpRotationDuration, 2345);
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(p.prefillGaugeColor[i], prefill[i]);
        EXPECT_FLOAT_EQ(p.gaugeColor[i], gauge[i]);
        EXPECT_FLOAT_EQ(p.fullGaugeColor[i], full[i]);
    }
}

TEST_F(PowerUpUIParamsFile, AMissingKeyKeepsItsValue) {
    write("Params = { powerUpRotationDuration = 1500 }\n");
    ASSERT_TRUE(GameUI::loadPowerUpUIParams());
    EXPECT_EQ(GameUI::getPowerUpUIParams().powerUpRotationDuration, 1500);
    // The key is absent from the file, so the default set in SetUp remains.
    EXPECT_FLOAT_EQ(GameUI::getPowerUpUIParams().increaseGaugeSpeed, 0.0002f);
}

struct BadFileCase {
    const char* name;
    // Null: no file at all.
    const char* text;
    // The expected result of loading: true once the file could be opened, even if its contents are
    // then rejected. Callers cannot take true to mean that values were applied.
    bool opens;
};

class BadParamsFile : public PowerUpUIParamsFile, public testing::WithParamInterface<BadFileCase> {};

TEST_P(BadParamsFile, LeavesTheRecordUnchangedWithOneLogLine) {
    const BadFileCase& c = GetParam();
    if (c.text) write(c.text);
    testing::internal::CaptureStdout();
    EXPECT_EQ(GameUI::loadPowerUpUIParams(), c.opens);
    const std::string out = testing::internal::GetCapturedStdout();
    // A good field does not survive beside a bad one. In StringForAFloat the duration of 5 is
    // valid, but the speed is not, so the duration must still be at its default.
    expectDefaults();
    EXPECT_NE(out.find(GameUI::kPowerUpUIParamsPath), std::string::npos) << out;
    // One line in total, and it names the file, so a bad file does not flood the log.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
}

// In the last five rows the first line calls a function that is not available. The error ends the
// script before the valid Params line is reached, so the duration of 5 never arrives.
INSTANTIATE_TEST_SUITE_P(
    Table, BadParamsFile,
    testing::Values(BadFileCase{"Missing", nullptr, false},
                    BadFileCase{"NoParamsTable", "Other = { powerUpRotationDuration = 5 }\n", true},
                    BadFileCase{"ParamsNotATable", "Params = 5\n", true},
                    BadFileCase{"StringForAFloat", "Params = { powerUpRotationDuration = 5, increaseGaugeSpeed = 'fast' }\n", true},
                    BadFileCase{"NumberForAColour", "Params = { powerUpRotationDuration = 5, gaugeColor = 1 }\n", true},
                    BadFileCase{"StringInAColour", "Params = { powerUpRotationDuration = 5, gaugeColor = { 1, 'x', 0, 1 } }\n", true},
                    BadFileCase{"NotLua", "Params = { powerUpRotationDuration = \n", true},
                    // The file is data: none of the system, file or loading functions are there.
                    BadFileCase{"ReachesTheSystem", "os.execute('true')\nParams = { powerUpRotationDuration = 5 }\n", true},
                    BadFileCase{"OpensAFile", "io.open('x', 'w')\nParams = { powerUpRotationDuration = 5 }\n", true},
                    BadFileCase{"LoadsAChunk", "load('x = 1')()\nParams = { powerUpRotationDuration = 5 }\n", true},
                    BadFileCase{"RunsAFile", "dofile('other.lua')\nParams = { powerUpRotationDuration = 5 }\n", true},
                    BadFileCase{"RequiresAModule", "require('os')\nParams = { powerUpRotationDuration = 5 }\n", true}),
    [](const testing::TestParamInfo<BadFileCase>& info) { return std::string(info.param.name); });

TEST_F(PowerUpUIParamsFile, AFailedSaveIsReportedAndLeavesTheOldFile) {
    write("Params = { powerUpRotationDuration = 1500 }\n");
    const std::string before = read();
    // The temporary file cannot be made: a folder holds its name.
    std::filesystem::create_directories(file().string() + ".tmp");
    // Changed so that a save that did reach the file would leave something other than the text
    // read before.
    GameUI::getPowerUpUIParams().powerUpRotationDuration = 42;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(GameUI::savePowerUpUIParams());
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find(GameUI::kPowerUpUIParamsPath), std::string::npos) << out;
    // The contents are compared as a whole: a failed save may not shorten or partly rewrite the
    // old file.
    EXPECT_EQ(read(), before);
}

TEST_F(PowerUpUIParamsFile, ASaveWithoutItsFolderIsReported) {
    // Removes the folder and leaves the root, so the save has no place to write and must not
    // report success.
    std::filesystem::remove_all(m_root / "GD");
    testing::internal::CaptureStdout();
    EXPECT_FALSE(GameUI::savePowerUpUIParams());
    // The message itself is not checked here; taking it ends the capture, which has to happen
    // before another one can begin.
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(std::filesystem::exists(file()));
}

} // namespace
