// The battle's and the tutorial's pause menus over test layouts, in a game whose engine opens and
// closes them: the pause key by game kind, readiness and connection, the resume rule and its focus,
// who paused and who is ready (indicators and title), the dim, the counted sound pause, quitting
// through the question, skipping a lesson, and layouts that lack their elements.

#include "support/GameTestWorld.h"
#include "support/InputFeed.h"

#include "engine/text/TextView.h"
#include "game/hud/GameUI.h"
#include "game/hud/GameUIHost.h"
#include "game/hud/GameUILearn.h"
#include "game/hud/LearnPauseMenu.h"
#include "game/hud/PauseMenu.h"
#include "game/playerdata/SaveGame.h"
#include "game/rules/LearnMode.h"
#include "game/rules/PlayerSlots.h"
#include "game/sound/MusicManager.h"
#include "game/widgets/MyButton.h"
#include "game/widgets/MyTextLabel.h"
#include "game/world/EventDescriptor.h"
#include "game/world/EventPayloads.h"
#include "game/world/MatchServices.h"

#include "tests/game/hud/HudTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace Kesto;
using namespace HudTest;

namespace {

// Short names keep the case tables below to one row per case; the kinds matter in battle mode, and
// the tutorial rows pass 0.
constexpr int32_t kBattle = MatchServices::kModeBattle;
constexpr int32_t kLearn = MatchServices::kModeLearn;
constexpr int32_t kCouch = 2;
constexpr int32_t kArena = MatchServices::kGameKindBattleArena;
constexpr int32_t kKeys = InputDevice::kKeyboard;
constexpr int32_t kEsc = 106;
// Milliseconds per frame. Twenty frames make 320 ms, past the 200 ms within which a closing pause
// menu stops at once, so tests that need the closing to play run twenty frames first.
constexpr int64_t kFrame = 16;

// Stands in for the match. It installs itself for its own lifetime and takes itself out again, so
// no pointer to a dead object stays behind. The answers are read from the public fields at each
// call, so a test can change them in the middle of a round.
class TestMatch : public MatchServices {
public:
    TestMatch() { install(this); }
    ~TestMatch() override { install(nullptr); }
    int32_t getGameMode() override { return mode; }
    int32_t getGameKind() override { return kind; }
    bool isOnlineGame() override { return online; }
    bool areAssignedPadsConnected() override { return padsConnected; }

    // The defaults describe an offline couch battle whose pads are connected, the case in which
    // the pause can be both opened and resumed.
    int32_t mode = kBattle;
    int32_t kind = kCouch;
    bool online = false;
    bool padsConnected = true;
};

// Decides what the skip button does: with last false it goes on to the next lesson, with last true
// it asks to quit.
class TestLessons : public LearnMode {
public:
    TestLessons() { install(this); }
    ~TestLessons() override { install(nullptr); }
    bool isLastStage() override { return last; }
    bool last = false;
};

// Adds nothing to the base but its installation; the tests read the base's counts to see whether a
// game was left or a next lesson begun.
class TestHost : public GameUIHost {
public:
    TestHost() { install(this); }
    ~TestHost() override { install(nullptr); }
};

// Builds one assembly around the given elements. The order of the states matters because nextState
// is an index from zero: start 0, idle 1, stop 2, finished 3. The stop state holds for 500 ms
// before it moves to 3, which gives a closing menu a span in which it is stopped but not yet
// finished. An empty list still yields a layout with its states.
std::string layout(const char* name, const std::vector<std::string>& elements) {
    std::string s = std::string("<ELEMENT name=\"") + name + "\" __type__=\"Kesto::ImagesAssembly\"><elements>";
    for (const std::string& e : elements) s += e;
    return s + R"(</elements><states><ELEMENT value="start"/><ELEMENT value="idle"/>
        <ELEMENT value="stop" durationMax="500" nextState="3"/><ELEMENT value="finished"/></states></ELEMENT>)";
}

// The pause menus' and the question's layouts; a test may leave the menus' elements out.
std::string pauseLayouts(bool withElements) {
    // The indicator bundle needs four looks, one for each state from 0 to 3 that indicatorState
    // can give in the table below.
    std::string s = R"(<ELEMENT name="indicator" __type__="Kesto::DrawableBundle"><elements>
        <ELEMENT ref="face" name="s0"/><ELEMENT ref="face" name="s1"/><ELEMENT ref="face" name="s2"/><ELEMENT ref="face" name="s3"/>
        </elements></ELEMENT>)";
    // Without elements these two lists stay empty, but both layouts are still written, so the
    // menus can be loaded and opened with nothing in them to bind.
    std::vector<std::string> battle, learn;
    if (withElements) {
        // The title refers to a drawable that draws nothing and brings just a box for the text.
        // The button boxes are relative to x, so quit covers -450 to -150 and resume -150 to 150,
        // side by side without overlap.
        battle = {boxedRef("nothing", "title", "", -1100, -160, 1100, 160),
                  boxedRef("face", "BT quit", "x=\"-300\"", -150, -60, 150, 60),
                  boxedRef("face", "BT resume", "", -150, -60, 150, 60),
                  boxedRef("face", "BT Achievments", "x=\"300\"", -60, -60, 60, 60),
                  R"(<ELEMENT ref="face" name="DisconnectCartridge"/>)"};
        // The elements count from player1 while the menu's indicators and the slots count from 0.
        for (int i = 1; i <= 4; ++i)
            battle.push_back("<ELEMENT ref=\"indicator\" name=\"player" + std::to_string(i) + "\"/>");
        learn = {boxedRef("nothing", "title", "", -1100, -160, 1100, 160),
                 boxedRef("face", "BT quit", "x=\"-300\"", -60, -60, 60, 60),
                 boxedRef("face", "BT resume", "", -150, -60, 150, 60),
                 boxedRef("face", "BT skip", "x=\"300\"", -150, -60, 150, 60)};
    }
    s += layout("PausePopup_set", battle) + layout("Learn_PausePopup_set", learn);
    // The question keeps its elements whatever withElements says, since the bare case is about the
    // menus alone.
    s += layout("QuitPopup_set", {boxedRef("nothing", "title", "", -300, -60, 300, 60),
                                  boxedRef("face", "BT Yes", "x=\"-200\"", -100, -40, 100, 40),
                                  boxedRef("face", "BT No", "x=\"200\"", -100, -40, 100, 40)});
    return s;
}

// Gives an empty string for a null button, a button without a text view or a view without text, so
// a failed binding shows as a mismatch in the test and not as a crash. The title label goes
// through here as well.
std::string textOf(Button* button) {
    const TextView* view = button ? button->getTextView() : nullptr;
    return view && view->getText() ? view->getText() : "";
}

// Runs a real engine and its interface over the test layouts, with the input, match, lessons and
// host replaced. Tests drive it with beginRound, then set the engine's UI state directly or press
// keys, and step it with frame.
class PauseMenus : public HudFixture {
protected:
    // Called from SetUp and not from a constructor, so an override in a derived fixture takes
    // effect.
    virtual bool withElements() const { return true; }
    void SetUp() override {
        HudFixture::SetUp();
        std::string text = repositoryText();
        // The base has already written and loaded a repository without the pause layouts. They go
        // in before the last closing tag of the drawables, and the file is then written and loaded
        // again.
        text.replace(text.rfind("</drawables>"), std::string("</drawables>").size(), pauseLayouts(withElements()) + "</drawables>");
        write("gfx/sprites.xml", text);
        // Releases the old repository first. The assignment below would otherwise build the new
        // one while the old still lives and destroy the old one last.
        m_repository.reset();
        m_repository = std::make_unique<DrawableRepository>("gfx", "sprites.xml", DrawableRepository::kModeXml);
        input.connected[kKeys] = true;
        // The engine has to exist before hud() can be used, and the repository above has to hold
        // the pause layouts before the interface loads them.
        game = std::make_unique<KestoTest::GameTestWorld>();
        hud().load();
        // The slots are global, so they are put back to their defaults here and in TearDown, and
        // no test sees another's players.
        PlayerSlots::get() = PlayerSlots();
        // Two players on this device.
        PlayerSlots::get()[0].connectionState = PlayerSlot::kConnected;
        PlayerSlots::get()[1].connectionState = PlayerSlot::kConnected;
    }
    void TearDown() override {
        // Goes backwards through SetUp: the interface stops and unloads while the engine, the
        // repository and the sound manager still exist, then the engine goes, and the base
        // releases the rest.
        hud().stop();
        hud().unload();
        game.reset();
        PlayerSlots::get() = PlayerSlots();
        HudFixture::TearDown();
    }

    GameEngine& engine() { return *game->engine; }
    GameUI& hud() { return *engine().getGameUI(); }
    PauseMenu& battleMenu() { return *hud().getPauseMenu(); }
    LearnPauseMenu& learnMenu() { return *hud().getLearnPauseMenu(); }
    // Mode and kind are set before the interface starts, so the whole round runs under them.
    // Starting also closes a pause menu left from an earlier round, which the sound pause tests
    // rely on.
    void beginRound(int32_t mode, int32_t kind = kCouch) {
        match.mode = mode;
        match.kind = kind;
        hud().start();
        hud().onRoundStart();
    }
    // One frame of the interface with these keys down (nothing: every key up).
    void frame(std::initializer_list<std::pair<int32_t, int32_t>> down = {}, int64_t dt = kFrame) {
        // Keys not listed count as released, because the previous frame's set is dropped. The
        // input is updated before the interface runs, so a key takes effect in the same frame.
        input.next.clear();
        for (const auto& key : down) input.next[key] = 1.0f;
        input.update(dt);
        hud().execute(dt);
    }
    // One frame down and one frame up, so a second press of the same key is a new press and not a
    // held key. A press takes 32 ms of interface time.
    void press(int32_t device, int32_t code) {
        frame({{device, code}});
        frame();
    }
    // The pause events posted since the last call.
    std::vector<PauseEvent> takePauses() {
        // Copies the pause events out in the order they were posted, then empties the whole list,
        // other event types included. The payload is raw bytes, so each event is copied into a
        // proper object instead of being read in place.
        std::vector<PauseEvent> out;
        for (const auto& posted : game->events.posted) {
            if (posted.type != BaseEvent<PauseEvent>::getTypeId()) continue;
            PauseEvent event;
            std::memcpy(&event, posted.payload.data(), sizeof event);
            out.push_back(event);
        }
        game->events.posted.clear();
        return out;
    }
    // These are depths of a counted pause, not flags: each owner pushes once and pops once, and
    // sound returns at zero.
    int levelPauses() const { return m_sounds->getPauseCount(); }
    int musicPauses() const { return music.getPauseCount(); }

    // Declared before the game, so these are built earlier and destroyed later than an engine that
    // may still ask them.
    InputTest::FeedInputMgr input;
    MusicManager music;
    TestMatch match;
    TestLessons lessons;
    TestHost host;
    std::unique_ptr<KestoTest::GameTestWorld> game;
};

// --- The pause key ------------------------------------------------------------------------------

struct KeyCase {
    // One row describes the match, the state of the menus before the key, and the pause event the
    // key should post.
    const char* name;
    int32_t mode;
    int32_t kind;
    bool online;
    bool padsConnected;
    // Slot 1 reads the rules (it is waiting).
    bool slot1Waiting;
    // Whether the pause menu is already open when the key goes down; this decides if the key asks
    // to pause or to resume.
    bool paused;
    // Whether the quit question is open on top of the menu, in which case the menu must leave the
    // key alone.
    bool questionOpen;
    // The state and argument posted; -1 state: nothing posted.
    int32_t postedState;
    // The slot that causes the pause, or -1 for none; not looked at when nothing is posted.
    int32_t postedArgument;
};

class PauseKey : public PauseMenus, public testing::WithParamInterface<KeyCase> {};

// Checks that the key merely posts a request. In the first row slot 1 is reading the rules, so the
// press posts state 1 with argument 1, while the engine's own state is still running afterwards.
TEST_P(PauseKey, PostsByModeReadinessAndConnection) {
    const KeyCase& c = GetParam();
    match.online = c.online;
    match.padsConnected = c.padsConnected;
    beginRound(c.mode, c.kind);
    PlayerSlots::get()[1].readingRules = c.slot1Waiting;
    if (c.paused) {
        ASSERT_TRUE(engine().setUIState(GameEngine::kUIPaused));
        frame();
    }
    // The two menu types are unrelated pointers to the conditional operator, so one side is cast
    // to the shared base and the other converts to it.
    PauseMenuFrame* menu = c.mode == kBattle ? static_cast<PauseMenuFrame*>(&battleMenu()) : &learnMenu();
    if (c.questionOpen) {
        menu->getConfirmation()->start();
        frame();
    }
    // Throws away whatever the preparation posted, so that what is read next comes from the key
    // press alone.
    takePauses();
    press(kKeys, kEsc);
    const std::vector<PauseEvent> pauses = takePauses();
    if (c.postedState < 0) {
        EXPECT_TRUE(pauses.empty());
    } else {
        ASSERT_EQ(pauses.size(), 1u);
        EXPECT_EQ(pauses[0].uiState, c.postedState);
        EXPECT_EQ(pauses[0].argument, c.postedArgument);
        EXPECT_EQ(pauses[0].gameClock, engine().getGameTime());
    }
    EXPECT_EQ(engine().getUIState(), c.paused ? GameEngine::kUIPaused : GameEngine::kUIRunning) << "never local";
}

// Columns after the name: mode, kind, online, pads connected, slot 1 waiting, paused, question
// open, posted state and argument. State 1 asks to pause and 0 to resume. The third row has slot 1
// waiting yet expects -1, because the tutorial names no slot; the row with unconnected pads shows
// that these alone block the resume.
INSTANTIATE_TEST_SUITE_P(
    Table, PauseKey,
    testing::Values(KeyCase{"BattlePausesNamingTheWaitingSlot", kBattle, kCouch, false, true, true, false, false, 1, 1},
                    KeyCase{"BattlePausesWithNobodyWaiting", kBattle, kCouch, false, true, false, false, false, 1, -1},
                    KeyCase{"TutorialPausesWithoutASlot", kLearn, 0, false, true, true, false, false, 1, -1},
                    KeyCase{"ArenaCountdownRefuses", kBattle, kArena, false, true, false, false, false, -1, 0},
                    KeyCase{"OfflineReadyResumes", kBattle, kCouch, false, true, false, true, false, 0, -1},
                    KeyCase{"TutorialResumes", kLearn, 0, false, true, false, true, false, 0, -1},
                    KeyCase{"APlayerNotReadyKeepsThePause", kBattle, kCouch, false, false, false, true, false, -1, 0},
                    KeyCase{"AnOnlineGuestNeverResumes", kBattle, kCouch, true, true, false, true, false, -1, 0},
                    KeyCase{"TheOpenQuestionTakesTheKey", kBattle, kCouch, false, true, false, true, true, -1, 0},
                    KeyCase{"TheOpenLessonQuestionTakesTheKey", kLearn, 0, false, true, false, true, true, -1, 0}),
    [](const testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

// --- The resume rule, the indicators and the title -------------------------------------------------

TEST_F(PauseMenus, AWaitingSecondPlayerShowsInTheTitleAndItsIndicatorAndResumeHandsItsFocusToQuit) {
    // The pads block the resume, while the title and the indicators come from the slots and the
    // argument. That is why slot 0 still shows as ready although the pause cannot be ended.
    match.padsConnected = false;
    beginRound(kBattle);
    PlayerSlots::get()[1].expected = true;
    PlayerSlots::get()[1].connectionState = PlayerSlot::kBackground;
    ASSERT_TRUE(engine().setUIStateWith(GameEngine::kUIPaused, 1));
    PauseMenu& menu = battleMenu();
    frame();
    EXPECT_EQ(menu.getUIArgument(), 1);
    EXPECT_STREQ(menu.getTitleKey(), "STR_UI_PAUSE_DECO");
    EXPECT_EQ(textOf(menu.getTitle()), "?STR_UI_PAUSE_DECO");
    ASSERT_NE(menu.getIndicator(1), nullptr);
    EXPECT_EQ(menu.getIndicator(1)->getState(), 1);
    EXPECT_EQ(menu.getIndicator(0)->getState(), 2) << "the connected first player is ready";
    EXPECT_TRUE(menu.getIndicator(2)->isStopped()) << "no third player";
    // Offline the button stays visible but disabled, so the focus cannot rest on it and moves to
    // quit.
    EXPECT_FALSE(menu.getResumeButton()->isEnabled());
    EXPECT_EQ(menu.getNavigator()->getFocus(), menu.getQuitButton());
    EXPECT_FLOAT_EQ(menu.getDimAlpha(), PauseMenuFrame::kDimAlpha) << "the dim is there within one frame";
}

// One state of a slot and the indicator it should give when another cause, or none, is behind the
// pause.
struct IndicatorCase {
    const char* name;
    int32_t kind;
    int32_t connection;
    bool readingRules;
    bool arena;
    int32_t state; // 0: stopped
};

class Indicators : public PauseMenus, public testing::WithParamInterface<IndicatorCase> {};

// Asks the static rule directly, so no round is started and no menu opened. The cause comes before
// everything else: a bot in the arena gives 2 with cause -1, but 1 when its own slot 2 is the
// cause. Even an absent slot then shows 1.
TEST_P(Indicators, FollowTheSlot) {
    const IndicatorCase& c = GetParam();
    PlayerSlot& slot = PlayerSlots::get()[2];
    slot.kind = c.kind;
    slot.connectionState = c.connection;
    slot.readingRules = c.readingRules;
    EXPECT_EQ(PauseMenu::indicatorState(2, -1, c.arena), c.state);
    EXPECT_EQ(PauseMenu::indicatorState(2, 2, c.arena), 1) << "the slot that caused the pause";
}

// Columns after the name: kind, connection, reading the rules, arena, state. In the arena a bot
// looks like a ready player, 2 instead of 3, and reading the rules is ignored, so that row gives 2
// where the same slot outside the arena gives 1.
INSTANTIATE_TEST_SUITE_P(
    Table, Indicators,
    testing::Values(IndicatorCase{"Bot", PlayerSlot::kBot, PlayerSlot::kConnected, false, false, 3},
                    IndicatorCase{"BotInTheArena", PlayerSlot::kBot, PlayerSlot::kConnected, false, true, 2},
                    IndicatorCase{"Absent", PlayerSlot::kLocalHuman, PlayerSlot::kAbsent, false, false, 0},
                    IndicatorCase{"Left", PlayerSlot::kRemote, PlayerSlot::kLeft, false, false, 0},
                    IndicatorCase{"ArenaPlayer", PlayerSlot::kRemote, PlayerSlot::kConnected, true, true, 2},
                    IndicatorCase{"ReadingRules", PlayerSlot::kRemote, PlayerSlot::kConnected, true, false, 1},
                    IndicatorCase{"InTheBackground", PlayerSlot::kRemote, PlayerSlot::kBackground, false, false, 1},
                    IndicatorCase{"Silent", PlayerSlot::kRemote, PlayerSlot::kSilent, false, false, 1},
                    IndicatorCase{"Connected", PlayerSlot::kRemote, PlayerSlot::kConnected, false, false, 2}),
    [](const testing::TestParamInfo<IndicatorCase>& info) { return std::string(info.param.name); });

// SetUp connects slots 0 and 1, so slot 2 is the first empty one. Cause 3 lies behind it and is
// not reached, which leaves the plain title. Once slot 0 reads the rules it is met before cause 1,
// and its reason wins.
TEST_F(PauseMenus, TheTitleNamesTheFirstReasonInSlotOrder) {
    EXPECT_STREQ(PauseMenu::titleKey(-1), "STR_PAUSE");
    EXPECT_STREQ(PauseMenu::titleKey(1), "STR_UI_PAUSE_DECO");
    EXPECT_STREQ(PauseMenu::titleKey(3), "STR_PAUSE") << "the walk ends at the first empty slot";
    PlayerSlots::get()[0].readingRules = true;
    EXPECT_STREQ(PauseMenu::titleKey(1), "STR_UI_PAUSE_TUTO");
}

// The button is stopped here, not just disabled as it is for a player who is not ready, because a
// guest cannot resume whatever the others do.
TEST_F(PauseMenus, AnOnlineGuestHasNoResumeButton) {
    match.online = true;
    beginRound(kBattle);
    ASSERT_TRUE(engine().setUIState(GameEngine::kUIPaused));
    frame();
    PauseMenu& menu = battleMenu();
    EXPECT_TRUE(menu.getResumeButton()->isStopped());
    EXPECT_EQ(menu.getNavigator()->getFocus(), menu.getQuitButton());
}

// --- Peers' pause events ----------------------------------------------------------------------------

TEST_F(PauseMenus, AnArgumentOutsideTheSlotsIsRefused) {
    beginRound(kBattle);
    ASSERT_TRUE(engine().setUIStateWith(GameEngine::kUIPaused, 2));
    EXPECT_EQ(battleMenu().getUIArgument(), 2);
    // The slots run from 0 to 3, so 4 is the first index past the end. A refused value leaves the
    // earlier argument 2 in place instead of clearing it.
    for (int32_t wrong : {99, -5, 4}) {
        battleMenu().setUIArgument(wrong);
        EXPECT_EQ(battleMenu().getUIArgument(), 2) << wrong;
    }
}

// --- The sound pause --------------------------------------------------------------------------------

TEST_F(PauseMenus, ClosingWithin200MsStopsAtOnceAndGivesTheSoundsBack) {
    // Opening pushes one pause on the level sounds and one on the music. Ten frames of 15 ms give
    // an open time of 150 ms, under the limit, so the close skips its animation and clears the dim
    // in the same call, with no frame in between.
    beginRound(kBattle);
    ASSERT_TRUE(engine().setUIState(GameEngine::kUIPaused));
    EXPECT_EQ(levelPauses(), 1);
    EXPECT_EQ(musicPauses(), 1);
    EXPECT_TRUE(m_sounds->isPaused());
    for (int i = 0; i < 10; ++i) frame({}, 15);
    ASSERT_EQ(battleMenu().getOpenTime(), 150);
    ASSERT_TRUE(engine().setUIState(GameEngine::kUIRunning));
    EXPECT_TRUE(battleMenu().isFinished()) << "stopped at once";
    EXPECT_FLOAT_EQ(battleMenu().getDimAlpha(), 0.0f);
    EXPECT_EQ(levelPauses(), 0);
    EXPECT_EQ(musicPauses(), 0);
    EXPECT_FALSE(m_sounds->isPaused());
}

TEST_F(PauseMenus, ALaterCloseAnimatesAndPopsOnce) {
    beginRound(kBattle);
    ASSERT_TRUE(engine().setUIState(GameEngine::kUIPaused));
    // Twenty frames of 16 ms come to 320 ms, so this close goes through the layout's 500 ms stop
    // state.
    for (int i = 0; i < 20; ++i) frame();
    ASSERT_TRUE(engine().setUIState(GameEngine::kUIRunning));
    EXPECT_TRUE(battleMenu().isStopped());
    EXPECT_FALSE(battleMenu().isFinished()) << "its closing plays";
    EXPECT_EQ(battleMenu().getState(), PauseMenuFrame::kClosing);
    // The sounds come back when the closing begins, not when its animation ends.
    EXPECT_EQ(levelPauses(), 0);
    // A level start closes the menus again while this one is still closing. The pause was already
    // given back, so the count must stay at 0.
    hud().start();
    EXPECT_EQ(levelPauses(), 0) << "the level start's close pops nothing more";
    // Opened again: one more push, one more pop.
    ASSERT_TRUE(engine().setUIState(GameEngine::kUIPaused));
    EXPECT_EQ(levelPauses(), 1);
    ASSERT_TRUE(engine().setUIState(GameEngine::kUIRunning));
    EXPECT_EQ(levelPauses(), 0);
    EXPECT_EQ(musicPauses(), 0);
}

// The count starts at 1, held by the test. If closing a menu popped without having pushed, the
// first start would already bring it to 0 and resume sound that another owner wants silent.
TEST_F(PauseMenus, LevelStartsWithoutAPauseNeverPopAnotherOwnersPause) {
    // Someone else holds one pause of each; ten level starts close the menus that never opened.
    m_sounds->pushPause();
    music.pushPause();
    for (int i = 0; i < 10; ++i) beginRound(i % 2 ? kLearn : kBattle);
    EXPECT_EQ(levelPauses(), 1);
    EXPECT_EQ(musicPauses(), 1);
    // Gives back the test's own pauses, so both counts are at zero before the teardown.
    m_sounds->popPause();
    music.popPause();
}

// --- Quitting and skipping --------------------------------------------------------------------------

TEST_F(PauseMenus, QuitAsksThenLeavesTheBattle) {
    beginRound(kBattle);
    ASSERT_TRUE(engine().setUIState(GameEngine::kUIPaused));
    frame();
    PauseMenu& menu = battleMenu();
    // Reports the finished click to the menu directly, which leaves key handling and button
    // animation out of the test. The click opens the question, and the game is left only on
    // onConfirm.
    menu.buttonClickFinished(menu.getQuitButton());
    EXPECT_FALSE(menu.getConfirmation()->isStopped());
    EXPECT_EQ(menu.getConfirmation()->getDescriptionKey(), "STR_UI_EXIT") << "the couch game's question";
    EXPECT_EQ(host.counts.leaveGames, 0);
    menu.onConfirm();
    EXPECT_EQ(host.counts.leaveGames, 1);
}

// While the question is open the menu has no focus, so keys cannot move or press its buttons
// underneath. Answering no puts the focus on resume, not on the quit button that opened the
// question.
TEST_F(PauseMenus, TheQuestionsNoGivesTheFocusBack) {
    beginRound(kBattle);
    ASSERT_TRUE(engine().setUIState(GameEngine::kUIPaused));
    frame();
    PauseMenu& menu = battleMenu();
    menu.buttonClickFinished(menu.getQuitButton());
    EXPECT_EQ(menu.getNavigator()->getFocus(), nullptr);
    menu.onCancel();
    EXPECT_EQ(menu.getNavigator()->getFocus(), menu.getResumeButton());
    EXPECT_EQ(host.counts.leaveGames, 0);
}

TEST_F(PauseMenus, TheLessonsQuitCompletesTheTutorialSavesAndLeaves) {
    // The save is global. The flag is cleared first so that a true afterwards must come from the
    // confirmation, and cleared again at the end for the tests that follow.
    SaveGame::get().getProgression().m_hasCompletedTutorial = false;
    beginRound(kLearn);
    ASSERT_TRUE(engine().setUIState(GameEngine::kUIPaused));
    for (int i = 0; i < 20; ++i) frame();
    LearnPauseMenu& menu = learnMenu();
    menu.buttonClickFinished(menu.getQuitButton());
    EXPECT_EQ(menu.getConfirmation()->getDescriptionKey(), "STR_LEARN_PAUSE_SKIP_DESC");
    menu.onConfirm();
    EXPECT_TRUE(SaveGame::get().getProgression().m_hasCompletedTutorial);
    EXPECT_EQ(host.counts.leaveGames, 1);
    EXPECT_TRUE(menu.isStopped());
    SaveGame::get().getProgression().m_hasCompletedTutorial = false;
}

// No frame runs between the click and the checks, so the result timer, the end of the outro and
// the next lesson must all follow within the click itself, without the question appearing.
TEST_F(PauseMenus, SkipStartsTheNextLessonAtOnce) {
    beginRound(kLearn);
    ASSERT_TRUE(engine().setUIState(GameEngine::kUIPaused));
    for (int i = 0; i < 20; ++i) frame();
    LearnPauseMenu& menu = learnMenu();
    menu.buttonClickFinished(menu.getSkipButton());
    EXPECT_EQ(hud().getLearnHUD()->getResultTimer(), LearnPauseMenu::kSkippedResultMs);
    EXPECT_TRUE(hud().isOutroOver());
    EXPECT_EQ(host.counts.nextLessons, 1);
    EXPECT_TRUE(menu.isStopped());
    EXPECT_TRUE(menu.getConfirmation()->isFinished());
}

// There is no lesson to go on to, so the same click opens the question with the text the lesson's
// quit button uses, and no next lesson is counted.
TEST_F(PauseMenus, SkipOnTheLastLessonAsksToQuit) {
    lessons.last = true;
    beginRound(kLearn);
    ASSERT_TRUE(engine().setUIState(GameEngine::kUIPaused));
    frame();
    LearnPauseMenu& menu = learnMenu();
    menu.buttonClickFinished(menu.getSkipButton());
    EXPECT_EQ(host.counts.nextLessons, 0);
    EXPECT_FALSE(menu.getConfirmation()->isStopped());
    EXPECT_EQ(menu.getConfirmation()->getDescriptionKey(), "STR_LEARN_PAUSE_SKIP_DESC");
}

// No frame runs after the opening, so the texts must be set by the opening itself. The test's
// texts answer a key with a question mark and the key, which shows which key was asked for.
TEST_F(PauseMenus, TheOpeningSetsTheTexts) {
    beginRound(kLearn);
    ASSERT_TRUE(engine().setUIState(GameEngine::kUIPaused));
    EXPECT_EQ(textOf(learnMenu().getSkipButton()), "?STR_LEARN_PAUSE_SKIP_TITLE");
    EXPECT_EQ(textOf(learnMenu().getResumeButton()), "?STR_RESUME");
    EXPECT_EQ(textOf(learnMenu().getTitle()), "?STR_PAUSE");
    ASSERT_TRUE(engine().setUIState(GameEngine::kUIRunning));
    beginRound(kBattle);
    ASSERT_TRUE(engine().setUIState(GameEngine::kUIPaused));
    EXPECT_EQ(textOf(battleMenu().getQuitButton()), "?STR_QUIT");
    EXPECT_EQ(textOf(battleMenu().getResumeButton()), "?STR_RESUME");
}

// --- Layouts without their elements -----------------------------------------------------------------

class BareLayouts : public PauseMenus {
protected:
    // Empties the two pause layouts but keeps their states, so the menus still open and close with
    // no button, title or indicator bound.
    bool withElements() const override { return false; }
};

// Goes through both modes with null elements. Pausing must still post its one event, as that needs
// no button, while the same key posts nothing once the menu is open, because resuming depends on
// the resume button.
TEST_F(BareLayouts, TheMenusOpenCloseAndTakeTheKeysWithoutAnyElement) {
    for (int32_t mode : {kBattle, kLearn}) {
        beginRound(mode);
        press(kKeys, kEsc);
        ASSERT_EQ(takePauses().size(), 1u);
        ASSERT_TRUE(engine().setUIState(GameEngine::kUIPaused));
        EXPECT_FALSE(hud().getCurrentPauseMenu()->isStopped());
        for (int i = 0; i < 20; ++i) frame();
        EXPECT_FALSE(hud().getCurrentPauseMenu()->isStopped());
        press(kKeys, 107);
        press(kKeys, kEsc);
        EXPECT_TRUE(takePauses().empty()) << "no resume button, no resume";
        // Painting an open menu with nothing bound must also pass over the null elements.
        QuadGraphic graphic;
        hud().paint(&graphic);
        // With no button to resume by, the engine's state is set directly; the close still has to
        // give the sound pause back.
        ASSERT_TRUE(engine().setUIState(GameEngine::kUIRunning));
        EXPECT_EQ(levelPauses(), 0);
    }
    EXPECT_EQ(battleMenu().getIndicator(0), nullptr);
    EXPECT_EQ(battleMenu().getResumeButton(), nullptr);
}

} // namespace
