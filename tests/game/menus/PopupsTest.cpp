// The yes/no and error popups and the HUD text frame over test layouts: focus and navigation,
// answers by click and by the back input, the closing timer, the description keys, texts given for
// one start, a layout without its accept button, null handlers, and the timed states of the frame.
// The shipped layouts are checked for the names and states the code relies on.

#include "MenuFrameSupport.h"

#include "engine/files/FileMgr.h"
#include "engine/sprites/DrawableRepository.h"
#include "engine/sprites/ImagesAssembly.h"
#include "engine/text/TextView.h"
#include "engine/ui/DrawableMultiComponent.h"
#include "game/menus/ConfirmationPopup.h"
#include "game/menus/GCErrorPopup.h"
#include "game/menus/GameUITextFX.h"
#include "game/menus/MenuInput.h"
#include "game/sound/LevelSFXMgr.h"

#include "tests/engine/sprites/SpriteTestFiles.h"
#include "tests/game/widgets/WidgetsSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>
#include "engine/files/ResourceRoot.h"

using namespace Kesto;
using namespace MenuFrameTest;

namespace {

constexpr int32_t kKeys = InputDevice::kKeyboard;
constexpr int64_t kStep = 16;
constexpr uint32_t kQuit = djb2Hash("QuitPopup_set");
constexpr uint32_t kError = djb2Hash("GameCenterPopup_set");
constexpr uint32_t kErrorWithoutAccept = djb2Hash("GameCenterPopup_noaccept_set");

// Builds numbered states without a duration or a next state. A layout with these does not move on
// by itself, so a popup using it has to time its own closing.
std::string states(int count) {
    std::string text = "<states>";
    for (int i = 0; i < count; ++i) text += "<ELEMENT value=\"s" + std::to_string(i) + "\"/>";
    return text + "</states>";
}

// The states of the shipped error popup: stopping plays a 200 ms closing before it is finished.
constexpr const char* kClosingStates = R"(<states><ELEMENT value="start"/><ELEMENT value="idle"/>
    <ELEMENT value="stop" durationMax="200" nextState="3"/><ELEMENT value="finished"/></states>)";

// Implements the handler interfaces of both popups and writes to one list, so a test can check
// which answers came, how many and in what order.
class Answers : public ConfirmationPopup::ConfirmPopupHandler, public GCErrorPopup::GCPopupHandler {
public:
    void onConfirm() override { calls.push_back("confirm"); }
    void onCancel() override { calls.push_back("cancel"); }
    void onAccepted() override { calls.push_back("accepted"); }
    std::vector<std::string> calls;
};

// Counts the controller events it hears.
class CountingConfirmation : public ConfirmationPopup {
public:
    using ConfirmationPopup::ConfirmationPopup;
    // Counts first and then passes the event on, so the popup still moves its focus as usual.
    void onControllerConnection(int32_t device, bool connected) override {
        ++heard;
        ConfirmationPopup::onControllerConnection(device, connected);
    }
    int heard = 0;
};

// Provides the test layouts, fed input and an answer recorder. The tests create their popups as
// local objects, so those are gone before TearDown() releases the sounds and the repository.
class Popups : public SpriteTest::ResourceRoot {
protected:
    void SetUp() override {
        SpriteTest::ResourceRoot::SetUp();
        // Four layouts: a question with two buttons, an error with an accept button, the same
        // error without it, and the text frame with its seven states. They must be written before
        // the repository below is made from this file.
        write("gfx/sprites.xml",
              std::string(R"(<DrawableRep><drawables>
            <ELEMENT name="face" __type__="Kesto::SubImage" clipWidth="30" clipHeight="30" anchorX="15" anchorY="15"/>
            <ELEMENT name="QuitPopup_set" __type__="Kesto::ImagesAssembly"><elements>)") +
                  boxedElement("title", -300, -60, 300, 60) + boxedElement("BT Yes", -100, -40, 100, 40) +
                  boxedElement("BT No", -100, -40, 100, 40) + "</elements>" + states(4) + R"(</ELEMENT>
            <ELEMENT name="GameCenterPopup_set" __type__="Kesto::ImagesAssembly"><elements>)" +
                  boxedElement("title", -300, -60, 300, 60) + boxedElement("desc", -300, -60, 300, 60) +
                  boxedElement("BT Yes", -100, -40, 100, 40) + "</elements>" + kClosingStates + R"(</ELEMENT>
            <ELEMENT name="GameCenterPopup_noaccept_set" __type__="Kesto::ImagesAssembly"><elements>)" +
                  boxedElement("title", -300, -60, 300, 60) + boxedElement("desc", -300, -60, 300, 60) + "</elements>" +
                  states(4) + R"(</ELEMENT>
            <ELEMENT name="COOP_UI_txt__bun" __type__="Kesto::ImagesAssembly"><elements>)" +
                  boxedElement("back", -150, -50, 150, 50) + boxedElement("label", -150, -50, 150, 50) + "</elements>" +
                  states(7) + R"(</ELEMENT>
        </drawables></DrawableRep>)");
        m_repository = std::make_unique<DrawableRepository>("gfx", "sprites.xml", DrawableRepository::kModeXml);
        m_sounds = std::make_unique<LevelSFXMgr>();
        m_sounds->load();
    }
    void TearDown() override {
        m_sounds->unload();
        m_sounds.reset();
        m_repository.reset();
        SpriteTest::ResourceRoot::TearDown();
    }

    // Runs one frame on the given popup. Keys that are not listed count as released, so a push and
    // its release take two calls; dt can be set to place the closing timer exactly.
    void frame(GameElement& popup, std::initializer_list<std::pair<int32_t, int32_t>> down = {}, int64_t dt = kStep) {
        m_ui.input.next.clear();
        for (const auto& key : down) m_ui.input.next[key] = 1.0f;
        m_ui.input.update(dt);
        popup.execute(dt);
    }
    // Turns a missing button, view or text into an empty string, so a failed expectation reports a
    // difference instead of crashing the test.
    static std::string text(Button* button) {
        const char* t = button && button->getTextView() ? button->getTextView()->getText() : nullptr;
        return t ? t : "";
    }

    KeyTexts texts;
    WidgetsTest::NotingAudio audio;
    WidgetsTest::CountingHaptics haptics;
    UiTest::Screen m_ui;
    std::unique_ptr<DrawableRepository> m_repository;
    std::unique_ptr<LevelSFXMgr> m_sounds;
    Answers answers;
};

// --- ConfirmationPopup ----------------------------------------------------------------------------

TEST_F(Popups, RightOnYesFocusesNoAndLeftComesBack) {
    m_ui.input.connected[0] = true;
    ConfirmationPopup popup(&answers, kQuit);
    popup.load();
    ASSERT_NE(popup.getYesButton(), nullptr);
    ASSERT_NE(popup.getNoButton(), nullptr);
    EXPECT_EQ(popup.getDescriptionKey(), "STR_UI_QUITSCREEN_CONFIRMATION_02");
    popup.start();
    frame(popup);
    // The focus starts on "no", so it is moved to "yes" by hand to give the push to the right
    // somewhere to go.
    popup.setFocus(popup.getYesButton());
    frame(popup, {{kKeys, 74}});
    EXPECT_EQ(popup.getNavigator()->getFocus(), popup.getNoButton());
    // A frame without keys ends the first push before the pad pushes left.
    frame(popup);
    frame(popup, {{0, 0}});
    EXPECT_EQ(popup.getNavigator()->getFocus(), popup.getYesButton());
    // Moving the focus must not count as an answer.
    EXPECT_TRUE(answers.calls.empty());
}

TEST_F(Popups, StartOpensInState0AndFocusesNoOnlyWithAController) {
    ConfirmationPopup popup(&answers, kQuit);
    popup.load();
    popup.start();
    EXPECT_EQ(popup.getState(), 0);
    EXPECT_FALSE(popup.isStopped());
    EXPECT_FALSE(popup.isFinished());
    // Without a controller nothing is focused, and a player who clicks sees no highlighted button.
    EXPECT_EQ(popup.getNavigator()->getFocus(), nullptr);
    m_ui.input.connected[2] = true;
    frame(popup);
    EXPECT_EQ(popup.getNavigator()->getFocus(), popup.getNoButton()) << "connected while open";
    EXPECT_TRUE(popup.getNoButton()->isFocused());
    m_ui.input.connected.erase(2);
    frame(popup);
    EXPECT_EQ(popup.getNavigator()->getFocus(), nullptr);
    // Closes at once, so the second half tests a start with a controller present and not one that
    // connects later.
    popup.stopNow();
    m_ui.input.connected[1] = true;
    popup.start();
    // No frame runs between connecting pad 1 and this check, so the focus was set by start()
    // itself and not by a connection event.
    EXPECT_EQ(popup.getNavigator()->getFocus(), popup.getNoButton()) << "connected at start";
    EXPECT_EQ(text(popup.getNoButton()), "?STR_UI_QUITSCREEN_CONFIRMATION_NO");
    EXPECT_EQ(text(popup.getYesButton()), "?STR_UI_QUITSCREEN_CONFIRMATION_YES");
    EXPECT_EQ(popup.getNoButton()->getTextView()->getLayoutMode(), 2);
    EXPECT_EQ(popup.getNoButton()->getTextView()->getSize(), 120);
    EXPECT_EQ(text(popup.getTitle()), "?STR_UI_QUITSCREEN_CONFIRMATION_02");
    EXPECT_EQ(popup.getTitle()->getTextView()->getFontId(), MenuUtils::kLargeFont);
    EXPECT_EQ(popup.getTitle()->getTextView()->getSize(), 105);
}

// A desktop player's keyboard is a controller: the popup gives it the focus at the start and when
// it connects while the popup is open, and takes the focus away when it goes.
TEST_F(Popups, TheKeyboardIsAControllerForTheFocus) {
    m_ui.input.connected[kKeys] = true;
    // Lets the input take in the keyboard before the popup exists. The popup therefore hears no
    // connection event and has to find the keyboard when it starts.
    m_ui.input.update(kStep);
    ConfirmationPopup popup(&answers, kQuit);
    popup.load();
    popup.start();
    EXPECT_EQ(popup.getNavigator()->getFocus(), popup.getNoButton()) << "connected at start";
    m_ui.input.connected.erase(kKeys);
    frame(popup);
    EXPECT_EQ(popup.getNavigator()->getFocus(), nullptr);
    m_ui.input.connected[kKeys] = true;
    frame(popup);
    EXPECT_EQ(popup.getNavigator()->getFocus(), popup.getNoButton()) << "connected while open";
}

struct AnswerCase {
    const char* name;
    bool clickYes;                                  // else the input below
    std::vector<std::pair<int32_t, int32_t>> input; // held one frame, released the next
    // An empty list means that the input must leave the popup open and unanswered.
    std::vector<std::string> calls;
};

class ConfirmAnswer : public Popups, public testing::WithParamInterface<AnswerCase> {};

TEST_P(ConfirmAnswer, TheHandlerHearsAtOnceAndThePopupFinishes200MsLater) {
    const AnswerCase& c = GetParam();
    m_ui.input.connected[0] = true;
    ConfirmationPopup popup(&answers, kQuit);
    popup.load();
    popup.start();
    frame(popup);
    // With "yes" focused, a back input that acted on the focused button would confirm; the cases
    // expect a cancel.
    popup.setFocus(popup.getYesButton());
    if (c.clickYes) {
        popup.buttonClickFinished(popup.getYesButton());
    } else {
        // frame() written out, because the release has to run with a step of 0 ms. The answer then
        // leaves the closing timer at zero, just as a direct click does, and the 199 and 1 ms
        // steps below fit both paths.
        m_ui.input.next.clear();
        for (const auto& key : c.input) m_ui.input.next[key] = 1.0f;
        m_ui.input.update(kStep);
        popup.execute(kStep);
        EXPECT_TRUE(answers.calls.empty()) << "held, not yet released";
        m_ui.input.next.clear();
        m_ui.input.update(kStep);
        // The popup returns -1 while it is still running, even during its closing, and 0 once it
        // has finished.
        EXPECT_EQ(popup.execute(0), -1);
    }
    EXPECT_EQ(answers.calls, c.calls);
    if (c.calls.empty()) {
        EXPECT_FALSE(popup.isStopped());
        return;
    }
    EXPECT_TRUE(popup.isStopped()) << "stopped at once";
    // State 2 is the closing. The popup times it itself, since this test layout gives its states
    // no duration.
    EXPECT_EQ(popup.getState(), 2);
    EXPECT_FALSE(popup.isFinished());
    EXPECT_EQ(popup.getNavigator()->getFocus(), nullptr);
    // 199 ms leaves the popup closing, and one more makes the full 200.
    frame(popup, {}, 199);
    EXPECT_FALSE(popup.isFinished());
    frame(popup, {}, 1);
    EXPECT_TRUE(popup.isFinished());
    EXPECT_EQ(popup.getState(), 3);
    EXPECT_EQ(popup.execute(kStep), 0);
    // Gives a complete back push to a popup that has already finished.
    frame(popup, {{0, 17}});
    frame(popup);
    EXPECT_EQ(answers.calls, c.calls) << "a finished popup answers nothing more";
}

// Pad 5 is not connected while pad 0 is, and its back button still cancels, so the back input is
// read from any pad rather than from the one that gave the focus.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConfirmAnswer,
    testing::Values(AnswerCase{"ClickYes", true, {}, {"confirm"}},
                    AnswerCase{"PadBWithYesFocused", false, {{5, 17}}, {"cancel"}},
                    AnswerCase{"EscOnTheKeyboard", false, {{kKeys, 106}}, {"cancel"}},
                    AnswerCase{"EscOnAPadDoesNothing", false, {{0, 106}}, {}}),
    [](const testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.name); });

// An answer given to a popup: a click of its yes (accept) or no button, or the back input held
// for one frame and released the next (B on pad 3, or ESC on the keyboard).
enum class Give { ClickYes,
                  ClickNo,
                  PadB,
                  Esc };

// One pair of answers. The list holds what the handler should have heard after the first answer,
// and it must read the same after the second.
struct TwiceCase {
    const char* name;
    bool error; // the error popup, else the confirmation popup
    Give first, second;
    std::vector<std::string> calls;
};

class AnsweredTwice : public Popups, public testing::WithParamInterface<TwiceCase> {
protected:
    // The error popup has no "no" button, so null is passed for it; the cases that set error do
    // not use ClickNo.
    void give(MenuPopup& popup, Button* yes, Button* no, Give input) {
        switch (input) {
        case Give::ClickYes: popup.buttonClickFinished(yes); break;
        case Give::ClickNo: popup.buttonClickFinished(no); break;
        case Give::PadB:
            frame(popup, {{3, MenuUtils::kPadBack}});
            frame(popup);
            break;
        case Give::Esc:
            frame(popup, {{kKeys, MenuUtils::kKeyBack}});
            frame(popup);
            break;
        }
    }
};

// A popup answers once: a second answer given during its closing reaches no handler, whichever
// way either answer came.
TEST_P(AnsweredTwice, OnlyTheFirstAnswerIsHeard) {
    const TwiceCase& c = GetParam();
    m_ui.input.connected[0] = true;
    std::unique_ptr<MenuPopup> popup;
    Button *yes = nullptr, *no = nullptr;
    if (c.error) {
        auto error = std::make_unique<GCErrorPopup>(&answers, kError);
        // The buttons are fetched while the concrete type is still known. Moving the unique_ptr
        // changes the owner and not the object, so these pointers stay valid.
        yes = error->getAcceptButton();
        popup = std::move(error);
    } else {
        auto confirmation = std::make_unique<ConfirmationPopup>(&answers, kQuit);
        yes = confirmation->getYesButton();
        no = confirmation->getNoButton();
        popup = std::move(confirmation);
    }
    ASSERT_NE(yes, nullptr);
    popup->load();
    popup->start();
    frame(*popup);
    give(*popup, yes, no, c.first);
    EXPECT_EQ(answers.calls, c.calls);
    ASSERT_TRUE(popup->isStopped());
    give(*popup, yes, no, c.second);
    // Guards the test itself. A back input takes two frames of 16 ms, so even two of them stay far
    // below the 200 ms closing; if the popup had finished, the second answer would prove nothing.
    ASSERT_FALSE(popup->isFinished()) << "the second answer came while the popup was closing";
    EXPECT_EQ(answers.calls, c.calls);
    // Up to 30 * 16 = 480 ms, more than twice the closing time. The limit keeps a popup that does
    // not finish from hanging the test.
    for (int i = 0; i < 30 && !popup->isFinished(); ++i) frame(*popup);
    EXPECT_TRUE(popup->isFinished());
    EXPECT_EQ(answers.calls, c.calls);
}

// The pairs mix clicks and back inputs in both orders, as the two reach the popup by different
// paths and both have to respect an answer already given.
INSTANTIATE_TEST_SUITE_P(
    Pairs, AnsweredTwice,
    testing::Values(TwiceCase{"YesThenEsc", false, Give::ClickYes, Give::Esc, {"confirm"}},
                    TwiceCase{"YesThenPadB", false, Give::ClickYes, Give::PadB, {"confirm"}},
                    TwiceCase{"EscThenYes", false, Give::Esc, Give::ClickYes, {"cancel"}},
                    TwiceCase{"PadBTwice", false, Give::PadB, Give::PadB, {"cancel"}},
                    TwiceCase{"NoTwice", false, Give::ClickNo, Give::ClickNo, {"cancel"}},
                    TwiceCase{"ErrorPadBTwice", true, Give::PadB, Give::PadB, {"accepted"}},
                    TwiceCase{"ErrorAcceptThenPadB", true, Give::ClickYes, Give::PadB, {"accepted"}},
                    TwiceCase{"ErrorPadBThenAccept", true, Give::PadB, Give::ClickYes, {"accepted"}}),
    [](const testing::TestParamInfo<TwiceCase>& info) { return std::string(info.param.name); });

TEST_F(Popups, ClickingNoCancelsAndOtherButtonsAreIgnored) {
    ConfirmationPopup popup(&answers, kQuit);
    popup.load();
    popup.start();
    // A button the popup does not own; it and the null after it must leave the popup open.
    Button stranger;
    popup.buttonClickFinished(&stranger);
    popup.buttonClickFinished(nullptr);
    EXPECT_TRUE(answers.calls.empty());
    popup.buttonClickFinished(popup.getNoButton());
    EXPECT_EQ(answers.calls, (std::vector<std::string>{"cancel"}));
}

TEST_F(Popups, StopNowReturnsToIdleWithTheTimerCleared) {
    ConfirmationPopup popup(&answers, kQuit);
    popup.load();
    popup.start();
    popup.buttonClickFinished(popup.getYesButton());
    // 120 of the 200 ms have passed, so stopNow() has to cut the closing short and not just let it
    // end.
    frame(popup, {}, 120);
    EXPECT_EQ(popup.getClosingTimer(), 120);
    popup.stopNow();
    // A timer left at 120 would shorten the next closing to 80 ms.
    EXPECT_EQ(popup.getClosingTimer(), 0);
    EXPECT_TRUE(popup.isFinished());
    EXPECT_EQ(popup.execute(kStep), 0);
    popup.start();
    EXPECT_FALSE(popup.isStopped());
    EXPECT_EQ(popup.getState(), 0);
}

struct KindCase {
    const char* name;
    int32_t kind;
    const char* key;
};

class GameKind : public Popups, public testing::WithParamInterface<KindCase> {};

TEST_P(GameKind, ChoosesTheQuestionAndShowsItAtOnce) {
    ConfirmationPopup popup(&answers, kQuit);
    // Called before load() and start(), so the title has to change without waiting for either.
    popup.setDescriptionForGameKind(GetParam().kind);
    EXPECT_EQ(popup.getDescriptionKey(), GetParam().key);
    EXPECT_EQ(text(popup.getTitle()), std::string("?") + GetParam().key);
}

// Kinds 1 and 3 have questions of their own. The others tried, including 7, which stands for a
// kind the popup does not know, fall back to the plain exit question.
INSTANTIATE_TEST_SUITE_P(Cases, GameKind,
                         testing::Values(KindCase{"OnlineParty", 1, "STR_UI_QUITSCREEN_CONFIRMATION_02"},
                                         KindCase{"Couch", 2, "STR_UI_EXIT"}, KindCase{"Tutorial", 0, "STR_UI_EXIT"},
                                         KindCase{"Unknown7", 7, "STR_UI_EXIT"},
                                         KindCase{"BattleArena", 3, "STR_UI_QUITSCREEN_CONFIRMATION_BATTLE_ARENA"}),
                         [](const testing::TestParamInfo<KindCase>& info) { return std::string(info.param.name); });

TEST_F(Popups, SetDescriptionKeyShowsTheKeyOnTheTitleAtOnce) {
    ConfirmationPopup popup(&answers, kQuit);
    popup.setDescriptionKey("STR_LEARN_PAUSE_SKIP_DESC");
    EXPECT_EQ(text(popup.getTitle()), "?STR_LEARN_PAUSE_SKIP_DESC");
    popup.load();
    popup.start();
    // A key set here outlives start(), unlike the texts of the error popup, which are dropped
    // after one start.
    EXPECT_EQ(text(popup.getTitle()), "?STR_LEARN_PAUSE_SKIP_DESC") << "kept over a start";
}

TEST_F(Popups, ANullHandlerIsRefusedWithAMessageAndNeverCalled) {
    // The capture covers both constructors, which is where the messages are written, so the log is
    // read before either popup is started.
    testing::internal::CaptureStdout();
    ConfirmationPopup confirmation(nullptr, kQuit);
    GCErrorPopup error(nullptr, kError);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("confirmation popup was made without a handler"), std::string::npos) << log;
    EXPECT_NE(log.find("error popup was made without a handler"), std::string::npos) << log;
    EXPECT_FALSE(confirmation.hasHandler());
    confirmation.load();
    confirmation.start();
    // The answer has no one to go to, yet the popup must close; otherwise the player would be
    // stuck in front of it.
    confirmation.buttonClickFinished(confirmation.getYesButton());
    EXPECT_TRUE(confirmation.isStopped()) << "the answer still closes it";
    error.load();
    error.start();
    error.buttonClickFinished(error.getAcceptButton());
    EXPECT_TRUE(error.isStopped());
}

TEST_F(Popups, StartingAnOpenPopupAgainListensOnce) {
    CountingConfirmation popup(&answers, kQuit);
    popup.load();
    popup.start();
    // A second registration would make the popup hear the connection below twice and count 2.
    popup.start();
    m_ui.input.connected[0] = true;
    frame(popup);
    EXPECT_EQ(popup.heard, 1);
    // Listening ends with stop() and not with the end of the closing: the popup is still closing
    // when pad 0 leaves, and the count stays at 1.
    popup.stop();
    m_ui.input.connected.erase(0);
    frame(popup);
    EXPECT_EQ(popup.heard, 1) << "a closing popup hears nothing";
}

TEST_F(Popups, APopupDestroyedWhileStartedLeavesTheListenerList) {
    auto popup = std::make_unique<ConfirmationPopup>(&answers, kQuit);
    popup->load();
    popup->start();
    // Destroyed without stop(), so the destructor has to take the popup off the input's listener
    // list.
    popup.reset();
    m_ui.input.connected[0] = true;
    m_ui.input.update(kStep); // the sanitizer would see a call into the dead popup
    m_ui.input.connected.erase(0);
    m_ui.input.update(kStep);
    SUCCEED();
}

// --- GCErrorPopup -----------------------------------------------------------------------------------

TEST_F(Popups, TextsGivenBeforeAStartApplyToThatStartOnly) {
    GCErrorPopup popup(&answers, kError);
    popup.load();
    popup.setTexts("STR_ERROR_NETWORK", "STR_ERROR_NO_NETWORK");
    // The given texts are held until start(), and up to then the title keeps its default.
    EXPECT_EQ(text(popup.getTitle()), "?STR_UI_OPTIONS_GC") << "nothing shown before the start";
    popup.start();
    EXPECT_EQ(text(popup.getTitle()), "?STR_ERROR_NETWORK");
    EXPECT_EQ(text(popup.getDescription()), "?STR_ERROR_NO_NETWORK");
    EXPECT_EQ(text(popup.getAcceptButton()), "?STR_UI_POLICY_ACCEPTBUTTON");
    // The second start is made without setTexts(), so it must bring back the default texts and not
    // repeat the network error.
    popup.stopNow();
    popup.start();
    EXPECT_EQ(text(popup.getTitle()), "?STR_UI_OPTIONS_GC");
    EXPECT_EQ(text(popup.getDescription()), "?STR_ERROR_NO_GC_A");
    EXPECT_EQ(popup.getDescription()->getTextView()->getFontId(), djb2Hash("ARIAL_FONT"));
    EXPECT_EQ(popup.getDescription()->getTextView()->getLayoutMode(), 1);
    EXPECT_EQ(popup.getDescription()->getTextView()->getSize(), 46);
}

TEST_F(Popups, PadBAcceptsAndStopsTheErrorPopupAndAFinishedOneDoesNothing) {
    m_ui.input.connected[0] = true;
    GCErrorPopup popup(&answers, kError);
    popup.load();
    popup.start();
    EXPECT_EQ(popup.getNavigator()->getFocus(), popup.getAcceptButton());
    frame(popup, {{4, 17}});
    EXPECT_TRUE(answers.calls.empty());
    // The answer comes on the release. This popup has a single button, so a back input accepts
    // instead of cancelling.
    frame(popup);
    EXPECT_EQ(answers.calls, (std::vector<std::string>{"accepted"}));
    EXPECT_TRUE(popup.isStopped());
    // The closing is timed by the layout's own stop state here; 100 frames are 1600 ms against its
    // 200.
    for (int i = 0; i < 100 && !popup.isFinished(); ++i) frame(popup);
    ASSERT_TRUE(popup.isFinished());
    frame(popup, {{4, 17}});
    // The release is written out and not left to frame(), because the value returned by execute()
    // is checked.
    m_ui.input.next.clear();
    m_ui.input.update(kStep);
    EXPECT_EQ(popup.execute(kStep), 0);
    EXPECT_EQ(answers.calls.size(), 1u);
    EXPECT_FALSE(popup.isListening());
}

TEST_F(Popups, AnErrorLayoutWithoutItsAcceptButtonHasNoFocusAndIgnoresBack) {
    m_ui.input.connected[0] = true;
    GCErrorPopup popup(&answers, kErrorWithoutAccept);
    popup.load();
    popup.start();
    EXPECT_EQ(popup.getAcceptButton(), nullptr);
    EXPECT_EQ(popup.getNavigator()->getFocus(), nullptr);
    // A back input stands for the accept button. As the layout has none, there is nothing to
    // accept and the popup stays open.
    frame(popup, {{0, 17}});
    frame(popup);
    // The title can be passed as a button as well, and it must not be taken for the missing accept
    // button.
    popup.buttonClickFinished(popup.getTitle());
    EXPECT_TRUE(answers.calls.empty());
    EXPECT_FALSE(popup.isStopped());
}

TEST_F(Popups, AConfirmationLayoutMissingEntirelyIsInertAndFinished) {
    ConfirmationPopup popup(&answers, djb2Hash("QuitPopup_missing_set"));
    popup.load();
    popup.start();
    EXPECT_EQ(popup.getYesButton(), nullptr);
    frame(popup, {{0, 17}});
    frame(popup);
    EXPECT_TRUE(answers.calls.empty());
    // Nothing was answered or stopped, and the popup still reports that it is finished, so a
    // caller waiting for that is not held up by the missing layout.
    EXPECT_TRUE(popup.isFinished());
}

// --- GameUITextFX -------------------------------------------------------------------------------------

// Notes its deletion.
class NotedLabel : public GameElement {
public:
    explicit NotedLabel(bool& deleted) : m_deleted(deleted) {}
    ~NotedLabel() override { m_deleted = true; }
    void load() override { ++loads; }
    void unload() override { --loads; }
    // Goes up on load and down on unload: 1 means loaded once, 0 balanced, and 2 would show a
    // double load.
    int loads = 0;

private:
    bool& m_deleted;
};

// The two vectors need the same length: statesAfter holds the state seen after each frame time.
struct TimedCase {
    const char* name;
    int32_t state;
    int64_t duration;
    std::vector<int64_t> frames;
    std::vector<int32_t> statesAfter;
};

class TextFX : public Popups, public testing::WithParamInterface<TimedCase> {};

TEST_P(TextFX, ATimedStateLeavesOnceByItself) {
    const TimedCase& c = GetParam();
    GameUITextFX fx(nullptr);
    fx.load();
    fx.start();
    fx.playState(c.state, c.duration);
    std::vector<int32_t> seen;
    for (int64_t dt : c.frames) {
        fx.execute(dt);
        // The state is noted before the lines below move it on, so the switch to 2 is recorded and
        // a 4 appears in the next frame. A frame that switched again would show 2 a second time.
        seen.push_back(fx.getState());
        // Moved on by hand: a switch that already happened is not repeated.
        if (fx.getState() == GameUITextFX::kLeavingState) fx.GameElementWrapper::setState(4);
    }
    EXPECT_EQ(seen, c.statesAfter);
}

// In ExactlyToZero, 499 of 500 ms keep state 1, the next 1 ms reaches zero and gives 2, and the
// last frame shows the 4 set by hand. One long frame of 600 switches just as well. Durations of 0,
// -7 and -1 do not run out, so those states hold however much time passes.
INSTANTIATE_TEST_SUITE_P(Cases, TextFX,
                         testing::Values(TimedCase{"ExactlyToZero", 1, 500, {499, 1, 16}, {1, 2, 4}},
                                         TimedCase{"OneLongFrame", 1, 500, {600, 600}, {2, 4}},
                                         TimedCase{"RemainingZero", 3, 0, {16, 1000}, {3, 3}},
                                         TimedCase{"RemainingNegative", 5, -7, {16, 1000}, {5, 5}},
                                         TimedCase{"Held", 3, -1, {5000}, {3}}),
                         [](const testing::TestParamInfo<TimedCase>& info) { return std::string(info.param.name); });

TEST_F(Popups, PlayingAHeldStateCancelsAPendingLeave) {
    GameUITextFX fx(nullptr);
    fx.load();
    fx.start();
    fx.playState(1, 500);
    fx.execute(200);
    // 200 of the 500 ms have run. Playing a held state has to drop the remaining 300, or the 1000
    // ms step below would make the frame leave.
    fx.playState(3, -1);
    fx.execute(1000);
    EXPECT_EQ(fx.getState(), 3);
    // The timer works again after a held state: 100 ms given and 100 passed lead to the leaving
    // state 2.
    fx.playState(6, 100);
    fx.execute(100);
    EXPECT_EQ(fx.getState(), 2);
}

TEST_F(Popups, TheLabelIsShownInLabelAndDeletedWithTheFrame) {
    bool deleted = false;
    // Handed over as a raw pointer, because the frame takes ownership; deleting it here as well
    // would free it twice.
    auto* label = new NotedLabel(deleted);
    {
        GameUITextFX fx(label);
        EXPECT_TRUE(fx.isLabelBound());
        GameElement* layout = fx.getShownElement();
        ASSERT_NE(layout, nullptr);
        // Element 1 is "label", after "back", in the order of the test layout.
        auto* wrapper = dynamic_cast<DrawableMultiComponent*>(layout->getSubElement(1));
        ASSERT_NE(wrapper, nullptr);
        EXPECT_EQ(wrapper->getElement(), label);
        fx.load();
        EXPECT_EQ(label->loads, 1) << "loaded once, by the frame";
        fx.unload();
        EXPECT_EQ(label->loads, 0);
    }
    // Checked after the block has ended, when the frame's destructor has run.
    EXPECT_TRUE(deleted);
}

TEST_F(Popups, WithoutALabelTheLayoutShowsItsOwnEmptyLabel) {
    GameUITextFX fx(nullptr);
    // The element counts as bound although no label was given.
    EXPECT_TRUE(fx.isLabelBound());
    GameElement* layout = fx.getShownElement();
    ASSERT_NE(layout, nullptr);
    GameElement* own = layout->getSubElement(1);
    ASSERT_NE(own, nullptr);
    // There is nothing to wrap, so the layout makes a plain element for the slot.
    EXPECT_EQ(dynamic_cast<DrawableMultiComponent*>(own), nullptr);
    fx.load();
    fx.start();
    Graphic graphic;
    fx.paint(&graphic);
    fx.stop();
    fx.unload();
}

// --- Shipped layouts ----------------------------------------------------------------------------------

class ShippedLayouts : public SpriteTest::ResourceRoot {
protected:
    void SetUp() override {
        SpriteTest::ResourceRoot::SetUp();
        // Set after the base SetUp(), so that this root is the one in force when the repository
        // reads its file.
        FileMgr::setRoot(Kesto::builtResourceRoot());
    }
};

TEST_F(ShippedLayouts, HoldTheElementsAndStatesThePopupsUse) {
    DrawableRepository repository("gfx", "sprites.xml", DrawableRepository::kModeXml);
    struct Expect {
        const char* layout;
        std::vector<std::string> elements;
        int32_t states;
    };
    for (const Expect& e : {Expect{"QuitPopup_set", {"title", "BT Yes", "BT No"}, 4},
                            Expect{"GameCenterPopup_set", {"title", "desc", "BT Yes"}, 4},
                            Expect{"COOP_UI_txt__bun", {"label"}, 7}}) {
        const int32_t index = repository.findIndex(djb2Hash(e.layout));
        // Stops the test when a layout is missing, since the index is used right below.
        ASSERT_GE(index, 0) << e.layout;
        auto* assembly = dynamic_cast<ImagesAssembly*>(repository.getDrawable(index));
        ASSERT_NE(assembly, nullptr) << e.layout;
        EXPECT_EQ(assembly->getStateCount(), e.states) << e.layout;
        std::vector<std::string> names;
        // Elements without a name are skipped, so a layout may hold any number of them. The named
        // ones must match the list completely and in order.
        for (int32_t i = 0; i < assembly->getElementCount(); ++i)
            if (!assembly->getElement(i)->name.empty()) names.push_back(assembly->getElement(i)->name);
        EXPECT_EQ(names, e.elements) << e.layout;
    }
    // The error popup is stopped like any menu: its stop state has to lead to the finished one.
    auto* error = dynamic_cast<ImagesAssembly*>(repository.getDrawable(repository.findIndex(kError)));
    ASSERT_NE(error, nullptr);
    ASSERT_GE(error->getStopState(), 0);
    // Without this link the popup would stay in its closing state, and without a duration above
    // zero there would be no timed closing to see.
    EXPECT_EQ(error->getStateAt(error->getStopState())->nextState, error->getFinishedState());
    EXPECT_GT(error->getStateAt(error->getStopState())->durationMax, 0);
}

} // namespace
