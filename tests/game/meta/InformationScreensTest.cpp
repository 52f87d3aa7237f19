// The credits, the agreement screen and the multiplayer notice over layouts written for the test:
// how each one closes (and what does not close it), the fast-forward hold, the focus and its moves,
// the line views of the styles, and layouts that lack their buttons or logos.

#include "engine/core/hash/HashedName.h"
#include "engine/graphics/Graphic.h"
#include "engine/sprites/DrawableRepository.h"
#include "engine/text/TextMgr.h"
#include "engine/text/TextView.h"
#include "game/menus/MenuInput.h"
#include "game/meta/AcceptMultiMenu.h"
#include "game/meta/CreditsLines.h"
#include "game/meta/CreditsMenu.h"
#include "game/meta/EulaMenu.h"
#include "game/sound/LevelSFXMgr.h"
#include "game/widgets/MyButton.h"
#include "game/widgets/MyTextLabel.h"

#include "tests/engine/sprites/SpriteTestFiles.h"
#include "tests/support/AllocationCount.h"
#include "tests/game/widgets/WidgetsSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Kesto;
using MenuUtils::MyButton;
using MenuUtils::MyTextLabel;

namespace {

// Runs the credits, the agreement and the multiplayer notice without a real device: a repository
// file is written from strings, key values are fed in by hand, and frames advance in fixed 16 ms
// steps. The fixture builds a menu on first use, from the repository of that moment, so a test
// that wants other layouts must switch them before it touches a menu. From then on a test calls
// start, sends frames or taps, and reads the menu's flags, scroller and navigator. Clicks come
// either through the input, which needs a connected device and a focused button, or straight from
// the button.
constexpr int32_t kKeys = InputDevice::kKeyboard;
constexpr int64_t kStep = 16;
constexpr int32_t kKeyRight = 74, kKeyLeft = 72, kKeyUp = 75, kKeyDown = 73;

// The name is what a screen looks its part up by, and the two ratios place it as fractions of the
// screen. Placing matters beyond looks, because the focus moves by where the buttons stand.
// element("BT Back", 0.1f, 0.9f) writes scrWidthRatio="0.100000" and scrHeightRatio="0.900000".
std::string element(const char* name, float x, float y) {
    return std::string("<ELEMENT ref=\"face\" name=\"") + name + "\" scrWidthRatio=\"" + std::to_string(x) +
           "\" scrHeightRatio=\"" + std::to_string(y) + "\"/>";
}

// The state numbers count from 0 in the order written: start 0, idle 1, stop 2, finished 3. So
// stopState 2 means "stop", which lasts 200 and then goes on to state 3. Adding or moving a state
// means renumbering both attributes.
std::string layout(const char* name, const std::string& elements) {
    return std::string("<ELEMENT name=\"") + name + "\" __type__=\"Kesto::ImagesAssembly\" stopState=\"2\"><elements>" +
           elements + R"(</elements><states>
            <ELEMENT value="start"/><ELEMENT value="idle"/>
            <ELEMENT value="stop" durationMax="200" nextState="3"/><ELEMENT value="finished"/>
        </states></ELEMENT>)";
}

// The screens' layouts and pictures, each part a plain face; bare: the layouts without their
// buttons and no logos.
std::string repositoryText(bool bare) {
    // The anchor is half the clip size, 100 of 200 and 50 of 100, so a part is centred on its
    // place.
    std::string text = R"(<DrawableRep><drawables>
        <ELEMENT name="face" __type__="Kesto::SubImage" clipWidth="200" clipHeight="100" anchorX="100" anchorY="50"/>)";
    if (bare) {
        // One part with a name of no button keeps the set a real layout, so the lookup of the
        // buttons fails and not that of the layout.
        text += layout("MENU_Credits_set", element("decoration", 0.5f, 0.5f));
        text += layout("MENU_AcceptMulti", element("Title_label", 0.5f, 0.1f));
    } else {
        // Both buttons share the height 0.9 and differ only in x, which is why left and right move
        // between them.
        text += layout("MENU_Credits_set", element("BT Back", 0.1f, 0.9f) + element("BT FastForward", 0.9f, 0.9f));
        // Accept and Refuse stand on one line at 0.75, so up and down find no neighbour in the
        // focus test.
        text += layout("MENU_AcceptMulti", element("Title_label", 0.5f, 0.1f) + element("Desc_label", 0.5f, 0.3f) +
                                               element("BT_Accept", 0.35f, 0.75f) + element("BT_Refuse", 0.65f, 0.75f));
        // The logos are what styles 3 and 4 of the credits draw; without them those two views are
        // null.
        text += R"(<ELEMENT name="kesto_logo" __type__="Kesto::SubImage" clipWidth="4000" clipHeight="2000"/>
            <ELEMENT name="halvo_logo" __type__="Kesto::SubImage" clipWidth="4000" clipHeight="2000"/>
            <ELEMENT name="MENU_BT_ICON_cherry" __type__="Kesto::SubImage" clipWidth="96" clipHeight="96"/>)";
    }
    return text + "</drawables></DrawableRep>";
}

// Every key reads as itself.
class KeyTexts : public TextMgr {
public:
    KeyTexts() { setLanguage(kEnglish); }
    void init() override {}
    uint32_t* copyWideString(const char*) override { return nullptr; }
    uint32_t* getWideString(const char*) override { return nullptr; }
    // strncpy leaves a key of length - 1 or more bytes without an end, so the last byte is set by
    // hand and a longer key is cut. length must be at least 1.
    bool copyStringAt(int32_t, const char* key, char* buffer, uint32_t length) override {
        std::strncpy(buffer, key, length - 1);
        buffer[length - 1] = 0;
        return true;
    }
};

// Counts the lines it is handed.
class CountingPainter : public CreditsLinePainter {
public:
    // Stands in for the real views, so nothing is drawn. The counts add up over frames until the
    // test sets them back; style 3 is counted apart for the agreement, which must not use it.
    void paintLine(const CreditsLineStyle&, int32_t style, const char*, float, float, float) override {
        ++lines;
        if (style == 3) ++styleThree;
    }
    int lines = 0;
    int styleThree = 0;
};

// Gives null for a missing button or one without a text view, so that a string comparison fails
// the test and does not crash it.
const char* textOf(Button* button) {
    return button && button->getTextView() ? button->getTextView()->getText() : nullptr;
}

// Holds one of each menu, built on demand. Only one repository is alive at a time, and the menus
// must be gone before it is.
class InformationScreens : public SpriteTest::ResourceRoot {
protected:
    // The base class comes first because the repository file is written under the root it
    // prepares.
    void SetUp() override {
        SpriteTest::ResourceRoot::SetUp();
        useRepository(false);
        m_sounds = std::make_unique<LevelSFXMgr>();
        m_sounds->load();
    }
    // Menus go before the sounds and the repository they were loaded with, and the base class goes
    // last, the reverse of SetUp.
    void TearDown() override {
        m_credits.reset();
        m_eula.reset();
        m_accept.reset();
        m_sounds->unload();
        m_sounds.reset();
        m_repository.reset();
        SpriteTest::ResourceRoot::TearDown();
    }
    void useRepository(bool bare) {
        // The old repository is destroyed before the new one is built. Assigning alone would
        // construct the new one first and have two alive for a moment.
        m_repository.reset();
        write("gfx/sprites.xml", repositoryText(bare));
        m_repository = std::make_unique<DrawableRepository>("gfx", "sprites.xml", DrawableRepository::kModeXml);
    }

    // The menu is loaded but not started, so a test can look at it or set a painter first. Later
    // calls return the same menu, which keeps the layouts it was loaded with.
    CreditsMenu& credits() {
        if (!m_credits) {
            m_credits = std::make_unique<CreditsMenu>();
            m_credits->load();
        }
        return *m_credits;
    }
    // Created and loaded on first use like the credits; starting it is left to the test.
    EulaMenu& eula() {
        if (!m_eula) {
            m_eula = std::make_unique<EulaMenu>();
            m_eula->load();
        }
        return *m_eula;
    }
    AcceptMultiMenu& acceptMulti() {
        if (!m_accept) {
            m_accept = std::make_unique<AcceptMultiMenu>();
            m_accept->load();
        }
        return *m_accept;
    }

    // One frame of the menu with these (device, code) values down, then its paint.
    void frame(GameElement& menu, std::initializer_list<std::pair<int32_t, int32_t>> down = {}) {
        // Whatever the last frame held is dropped, so a key that is not listed counts as released.
        // The input is updated before the menu executes, or the menu would act on the values of
        // the frame before.
        input().next.clear();
        for (const auto& key : down) input().next[key] = 1.0f;
        input().update(kStep);
        menu.execute(kStep);
        menu.paint(&m_ui.graphic);
    }
    // Down for a frame, then up, then a few frames for the click to land.
    void tap(GameElement& menu, int32_t device, int32_t code) {
        frame(menu, {{device, code}});
        // Four frames are 64 ms with nothing down.
        for (int i = 0; i < 4; ++i) frame(menu);
    }
    InputTest::FeedInputMgr& input() { return m_ui.input; }

    // Members are destroyed in reverse order, so the registry, the texts, the audio and the screen
    // outlive the menus declared below them.
    TextViewRegistry registry;
    KeyTexts texts;
    WidgetsTest::NotingAudio audio;
    WidgetsTest::CountingHaptics haptics;
    UiTest::Screen m_ui;
    std::unique_ptr<DrawableRepository> m_repository;
    std::unique_ptr<LevelSFXMgr> m_sounds;
    std::unique_ptr<CreditsMenu> m_credits;
    std::unique_ptr<EulaMenu> m_eula;
    std::unique_ptr<AcceptMultiMenu> m_accept;
};

// --- Credits ---

struct ExitCase {
    // Becomes the end of the test's name, so only letters, digits and underscores will do.
    const char* name;
    int32_t device, code; // -1: a click on the back button
};

class CreditsExit : public InformationScreens, public testing::WithParamInterface<ExitCase> {};

// The click case calls the button itself and needs no frame afterwards; the other two go through
// the input and the tap's extra frames. All of them end with stop, which must clear the flag, or
// the next start would find the credits already finished.
TEST_P(CreditsExit, BackClosesTheCreditsOnce) {
    const ExitCase& c = GetParam();
    input().connected[kKeys] = true;
    CreditsMenu& menu = credits();
    menu.start();
    frame(menu);
    MyButton* back = menu.getDrawable()->getBack();
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(menu.m_finished);
    if (c.device < 0) {
        back->onClicked();
        EXPECT_TRUE(back->isStopped()) << "stopped at once";
        menu.m_finished = false; // what a second click would set again
        // Calling the menu's handler directly reaches its own check for a stopped button, whatever
        // the button itself would do with another click.
        menu.buttonClickFinished(back);
        EXPECT_FALSE(menu.m_finished) << "a second click finds the button stopped";
    } else {
        // The pad joins after the first frame, so its back input has to work for a device that
        // appears while the credits run.
        if (c.device != kKeys) input().connected[c.device] = true;
        tap(menu, c.device, c.code);
        EXPECT_TRUE(menu.m_finished);
        EXPECT_EQ(menu.getDrawable()->getNavigator()->getFocus(), nullptr) << "the focus is cleared";
    }
    menu.stop();
    EXPECT_FALSE(menu.m_finished) << "stop clears the flag";
}

INSTANTIATE_TEST_SUITE_P(Cases, CreditsExit,
                         testing::Values(ExitCase{"Escape", kKeys, MenuUtils::kKeyBack},
                                         ExitCase{"PadB", 0, MenuUtils::kPadBack}, ExitCase{"Click", -1, 0}),
                         [](const testing::TestParamInfo<ExitCase>& info) { return std::string(info.param.name); });

// The hold is tried twice, by calling the menu's press and release handlers as a mouse would and
// then with the confirm key on the focused button. Speeds are compared as the distance scrolled in
// one frame: 16 * 0.25 = 4 units normally and 4 * 15 = 60 while held.
TEST_F(InformationScreens, TheFastForwardButtonSpeedsTheCreditsWhileHeld) {
    CreditsMenu& menu = credits();
    menu.start();
    EXPECT_EQ(menu.getDrawable()->getNavigator()->getFocus(), nullptr) << "no controller: no focus";
    for (int i = 0; i < 40; ++i) frame(menu); // past the start delay
    MyButton* fastForward = menu.getDrawable()->getFastForward();
    ASSERT_NE(fastForward, nullptr);

    // Held with the mouse: what the button tells the menu when pressed, then when released.
    menu.buttonPressed(fastForward);
    EXPECT_TRUE(menu.isFastForwarding());
    float before = menu.getScroller().getScrollPosition();
    frame(menu);
    EXPECT_FLOAT_EQ(menu.getScroller().getScrollPosition() - before, kStep * 0.25f * 15.0f);
    menu.buttonReleased(fastForward);
    EXPECT_FALSE(menu.isFastForwarding());
    // The position is read again, because the fast frame has just moved it.
    before = menu.getScroller().getScrollPosition();
    frame(menu);
    EXPECT_FLOAT_EQ(menu.getScroller().getScrollPosition() - before, kStep * 0.25f) << "normal speed at once";

    // Held with Enter on the focused button: the release ends in a click, which does nothing else.
    input().connected[kKeys] = true;
    // The keyboard was connected only now, and a frame has to pass before the navigator gives out
    // a focus.
    frame(menu);
    ASSERT_EQ(menu.getDrawable()->getNavigator()->getFocus(), fastForward) << "the fast-forward button takes the focus";
    // The first frame with the key down starts the hold; the distance is measured over the second,
    // which is fast from end to end.
    frame(menu, {{kKeys, MenuUtils::kKeyConfirm}});
    EXPECT_TRUE(menu.isFastForwarding());
    before = menu.getScroller().getScrollPosition();
    frame(menu, {{kKeys, MenuUtils::kKeyConfirm}});
    EXPECT_FLOAT_EQ(menu.getScroller().getScrollPosition() - before, kStep * 0.25f * 15.0f);
    for (int i = 0; i < 4; ++i) frame(menu);
    EXPECT_FALSE(menu.isFastForwarding());
    EXPECT_FALSE(menu.m_finished) << "a click on it does nothing else";
    EXPECT_FALSE(fastForward->isStopped());
}

// Back stands at 0.1 of the width and fast-forward at 0.9, so left and right lead from one to the
// other. The focus starts on fast-forward and goes away with the last connected device.
TEST_F(InformationScreens, TheCreditsNavigationGoesFromBackToFastForward) {
    input().connected[kKeys] = true;
    CreditsMenu& menu = credits();
    menu.start();
    frame(menu);
    CreditsMenuDrawable& d = *menu.getDrawable();
    const std::vector<Button*>& buttons = d.getNavigator()->getButtons();
    EXPECT_EQ(buttons.size(), 2u);
    EXPECT_NE(std::find(buttons.begin(), buttons.end(), d.getBack()), buttons.end());
    EXPECT_NE(std::find(buttons.begin(), buttons.end(), d.getFastForward()), buttons.end());
    ASSERT_EQ(d.getNavigator()->getFocus(), d.getFastForward());
    tap(menu, kKeys, kKeyLeft);
    EXPECT_EQ(d.getNavigator()->getFocus(), d.getBack());
    tap(menu, kKeys, kKeyRight);
    EXPECT_EQ(d.getNavigator()->getFocus(), d.getFastForward());
    input().connected.erase(kKeys);
    frame(menu);
    EXPECT_EQ(d.getNavigator()->getFocus(), nullptr) << "the last device left";
}

// Styles 0 to 2 are text with a font and styles 3 and 4 are pictures, so a style has one kind of
// view or the other. The rest follows the lines: first counted by a painter in place of the views,
// then drawn through the views to see that their texts are laid out once.
TEST_F(InformationScreens, TheCreditsStylesHaveTheirViewsAndAFrameDrawsOnlyVisibleLines) {
    CreditsMenu& menu = credits();
    CreditsStyleViews& views = menu.getStyleViews();
    for (int32_t style : {0, 1, 2}) {
        ASSERT_NE(views.getTextView(style), nullptr) << style;
        EXPECT_EQ(views.getTextView(style)->getFontId(), CreditsLines::creditsStyles()[style].fontId);
        EXPECT_EQ(views.getDrawableView(style), nullptr);
    }
    for (int32_t style : {3, 4}) {
        EXPECT_EQ(views.getTextView(style), nullptr) << style;
        EXPECT_NE(views.getDrawableView(style), nullptr) << style;
    }
    menu.start();
    CountingPainter painter;
    menu.setLinePainter(&painter);
    int most = 0;
    for (int i = 0; i < 200; ++i) {
        painter.lines = 0;
        frame(menu);
        // Drawing the whole list in a frame would mean that lines off the screen are not skipped.
        EXPECT_LT(painter.lines, CreditsLines::kCreditsLineCount);
        most = std::max(most, painter.lines);
    }
    // Without a lower bound the check above would also pass if nothing were drawn at all.
    EXPECT_GT(most, 5);
    // Null hands the painting back to the views, and it has to happen before the local painter
    // goes away.
    menu.setLinePainter(nullptr);
    // Through the views: a drawn line's text gets a view of its own, in its style's font.
    frame(menu);
    ASSERT_GT(views.getLineViewCount(), 0);
    // Every line drawn once lays each text out once; drawing them all again allocates nothing.
    Graphic plain;
    views.setGraphic(&plain);
    const CreditsLine* lines = CreditsLines::creditsLines();
    const CreditsLineStyle* styles = CreditsLines::creditsStyles();
    char buffer[kCreditsLineBufferSize];
    auto drawAll = [&] {
        for (int32_t i = 0; i < CreditsLines::kCreditsLineCount; ++i) {
            const char* text = lines[i].utf8;
            // A line carries its text either as UTF-8 or as wide characters. The wide ones are
            // converted into one shared buffer, whose content lasts only until the next such line.
            if (lines[i].wide) {
                creditsUtf32ToUtf8(lines[i].wide, buffer, sizeof buffer);
                text = buffer;
            }
            views.paintLine(styles[lines[i].style], lines[i].style, text, 0.0f, 0.0f, 1.0f);
        }
    };
    // The first pass may allocate, since it creates the missing views. Only the second one is
    // measured.
    drawAll();
    const int32_t made = views.getLineViewCount();
    // Views are found by style and text, so the count may stay below the number of lines but not
    // exceed it.
    EXPECT_LE(made, CreditsLines::kCreditsLineCount);
    KestoTest::AllocationCount::begin();
    drawAll();
    EXPECT_EQ(KestoTest::AllocationCount::end(), 0);
    EXPECT_EQ(views.getLineViewCount(), made);
    // The empty string only keeps the conversion valid when the first line has no wide text; the
    // buffer is not read in that case.
    creditsUtf32ToUtf8(lines[0].wide ? lines[0].wide : U"", buffer, sizeof buffer);
    const char* first = lines[0].wide ? buffer : lines[0].utf8;
    TextView* view = views.getLineView(lines[0].style, first);
    ASSERT_NE(view, nullptr);
    EXPECT_STREQ(view->getText(), first);
    EXPECT_EQ(view->getFontId(), styles[lines[0].style].fontId);
}

TEST_F(InformationScreens, LayoutsWithoutButtonsOrLogosDoNotCrashAndTheBackInputNeedsTheButton) {
    // Has to come before the first use of a menu, which would otherwise be loaded from the full
    // layouts.
    useRepository(true);
    // The output is captured around the load, because that is when the missing logos are reported.
    testing::internal::CaptureStdout();
    CreditsMenu& menu = credits();
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(menu.getDrawable()->getBack(), nullptr);
    EXPECT_EQ(menu.getDrawable()->getFastForward(), nullptr);
    EXPECT_EQ(menu.getStyleViews().getDrawableView(3), nullptr);
    EXPECT_EQ(menu.getStyleViews().getDrawableView(4), nullptr);
    for (const char* name : {"kesto_logo", "halvo_logo"}) {
        const std::string line = std::string("no drawable \"") + name + "\"";
        const size_t first = log.find(line);
        EXPECT_NE(first, std::string::npos) << name;
        // The second search starts one character after the first hit, so a repeated report would
        // be found.
        EXPECT_EQ(log.find(line, first + 1), std::string::npos) << name << " logged once";
    }
    input().connected[kKeys] = true;
    menu.start();
    // Neither the back key nor the confirm key may close the credits here: the first needs the
    // button to exist, the second needs a focus.
    tap(menu, kKeys, MenuUtils::kKeyBack);
    tap(menu, kKeys, MenuUtils::kKeyConfirm);
    EXPECT_FALSE(menu.m_finished);
    for (int i = 0; i < 100; ++i) frame(menu); // the logos' lines draw nothing
    menu.stop();

    EulaMenu& agreement = eula();
    agreement.start();
    tap(agreement, kKeys, MenuUtils::kKeyConfirm);
    EXPECT_FALSE(agreement.m_finished);
    agreement.stop();

    AcceptMultiMenu& notice = acceptMulti();
    notice.start();
    EXPECT_EQ(notice.getDrawable()->getNavigator()->getFocus(), nullptr) << "no accept button: no focus";
    tap(notice, kKeys, MenuUtils::kKeyConfirm);
    EXPECT_FALSE(notice.m_accepted);
}

// --- Agreement ---

TEST_F(InformationScreens, OnlyTheBackButtonClosesTheAgreement) {
    // Keyboard and pad are both connected, so the two back inputs really arrive. Otherwise the
    // flag staying false would prove nothing.
    input().connected[kKeys] = true;
    input().connected[0] = true;
    EulaMenu& menu = eula();
    menu.start();
    frame(menu);
    MyButton* back = menu.getDrawable()->getBack();
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(menu.getDrawable()->getNavigator()->getFocus(), back) << "the back button has the focus";
    tap(menu, kKeys, MenuUtils::kKeyBack);
    tap(menu, 0, MenuUtils::kPadBack);
    EXPECT_FALSE(menu.m_finished) << "the back input does nothing";
    // Confirm works because the focus is on the back button; it is a click on that button and no
    // shortcut of the screen.
    tap(menu, kKeys, MenuUtils::kKeyConfirm);
    EXPECT_TRUE(menu.m_finished);
    EXPECT_TRUE(back->isStopped());
    menu.stop();
    EXPECT_FALSE(menu.m_finished);
    // The button was stopped by the first click, so the second start must bring it back before it
    // can close the screen again.
    menu.start();
    back->onClicked();
    EXPECT_TRUE(menu.m_finished) << "a click closes it too";
}

// The scroll position first stands half a screen height before zero and must not change during the
// wait. After that the whole run is painted through the counter to show that no line uses style 3,
// although its view exists.
TEST_F(InformationScreens, TheAgreementWaitsThreeSecondsAndNeverUsesStyleThree) {
    EulaMenu& menu = eula();
    menu.start();
    ASSERT_NE(menu.getStyleViews(), nullptr);
    EXPECT_NE(menu.getStyleViews()->getDrawableView(3), nullptr) << "style 3 is prepared";
    CountingPainter painter;
    menu.setLinePainter(&painter);
    const float start = menu.getScroller().getScrollPosition();
    EXPECT_FLOAT_EQ(start, -float(UiTest::kScreenH / 2));
    // 3000 / 16 is cut to 187 frames, which are 2992 ms, so the last of them still lies inside the
    // wait.
    for (int i = 0; i < 3000 / kStep; ++i) frame(menu);
    EXPECT_FLOAT_EQ(menu.getScroller().getScrollPosition(), start);
    // Another 2000 frames are 32 seconds. The counter is not set back, so it covers the whole run.
    for (int i = 0; i < 2000; ++i) frame(menu);
    EXPECT_GT(painter.lines, 0);
    EXPECT_EQ(painter.styleThree, 0);
}

// --- Multiplayer notice ---

TEST_F(InformationScreens, TheNoticeShowsItsTextsAndMovesOnlyBetweenItsButtons) {
    // A device must be connected, or there is no focus to move.
    input().connected[kKeys] = true;
    AcceptMultiMenu& menu = acceptMulti();
    menu.start();
    frame(menu);
    AcceptMultiMenuDrawable& d = *menu.getDrawable();
    // The texts come back as their own keys, so these comparisons show which key each part asked
    // for.
    EXPECT_STREQ(textOf(d.getTitle()), "STR_UI_ACCEPT_MULTI_TITLE");
    EXPECT_STREQ(textOf(d.getDescription()), "STR_UI_ACCEPT_MULTI_DESCIPTION");
    EXPECT_STREQ(textOf(d.getAcceptButton()), "STR_UI_POLICY_ACCEPTBUTTON");
    EXPECT_STREQ(textOf(d.getRefuseButton()), "STR_UI_ACCEPT_MULTI_REFUSEBUTTON");
    ButtonsNavigator* navigator = d.getNavigator();
    EXPECT_EQ(navigator->getButtons().size(), 2u);
    ASSERT_EQ(navigator->getFocus(), d.getAcceptButton());
    struct Move {
        int32_t key;
        Button* expected;
    };
    // The moves form one path, each starting where the last one ended. Right goes from Accept to
    // Refuse, a second right stays there because the focus does not wrap round, and only left
    // leads back.
    for (const Move& move : {Move{kKeyUp, d.getAcceptButton()}, Move{kKeyDown, d.getAcceptButton()},
                             Move{kKeyLeft, d.getAcceptButton()}, Move{kKeyRight, d.getRefuseButton()},
                             Move{kKeyRight, d.getRefuseButton()}, Move{kKeyUp, d.getRefuseButton()},
                             Move{kKeyLeft, d.getAcceptButton()}}) {
        // A tap includes the release, without which the two rights in a row would be a single
        // press.
        tap(menu, kKeys, move.key);
        EXPECT_EQ(navigator->getFocus(), move.expected) << "key " << move.key;
    }
}

// True stands for the accept button, false for the refuse button.
class NoticeAnswer : public InformationScreens, public testing::WithParamInterface<bool> {};

// m_accepted becomes true for Refuse as well, so it tells that the notice was answered and not
// which answer was given.
TEST_P(NoticeAnswer, EitherButtonClosesTheNoticeOnce) {
    AcceptMultiMenu& menu = acceptMulti();
    menu.start();
    MyButton* button = GetParam() ? menu.getDrawable()->getAcceptButton() : menu.getDrawable()->getRefuseButton();
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(menu.m_accepted);
    button->onClicked();
    EXPECT_TRUE(menu.m_accepted);
    EXPECT_TRUE(button->isStopped());
    menu.m_accepted = false; // what a second click would set again
    // The handler is called directly, as in the credits, to test its check for a stopped button.
    menu.buttonClickFinished(button);
    EXPECT_FALSE(menu.m_accepted) << "a second click finds the button stopped";
    menu.stop();
    menu.start();
    EXPECT_FALSE(menu.m_accepted);
}

INSTANTIATE_TEST_SUITE_P(Buttons, NoticeAnswer, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Accept" : "Refuse"; });

} // namespace
