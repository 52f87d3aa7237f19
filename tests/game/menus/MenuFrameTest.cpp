// The menu frame: the element factories over a test layout built twice, the one-time set-up of the
// standard elements, the back and confirm inputs, the focus following the controllers, the launch
// delay, a layout the repository lacks, and a screen leaving the transport's listener list.

#include "MenuFrameSupport.h"

#include "engine/sprites/DrawableRepository.h"
#include "engine/text/TextView.h"
#include "engine/ui/DrawableMultiComponent.h"
#include "game/menus/LaunchDelay.h"
#include "game/online/LoopbackComMgr.h"
#include "game/sound/LevelSFXMgr.h"

#include "tests/engine/sprites/SpriteTestFiles.h"
#include "tests/game/widgets/WidgetsSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace Kesto;
using namespace MenuFrameTest;

namespace {

constexpr int32_t kKeys = InputDevice::kKeyboard;
// Milliseconds per frame; the waits and launch times below are sums of these steps.
constexpr int64_t kStep = 16;
const uint32_t kBackSound = djb2Hash("onBackPressed");

// Runs one TestScreen over the test layout with fed input and noted sounds. Tests that need
// another kind of screen, or one built differently, make it themselves and step it by hand,
// because frame() drives the screen held here.
class MenuFrame : public SpriteTest::ResourceRoot {
protected:
    // The order matters: the base prepares the resource root that write() fills, and the
    // repository is made from the file just written. The played list is emptied last so that
    // sounds are counted from zero.
    void SetUp() override {
        SpriteTest::ResourceRoot::SetUp();
        write("gfx/sprites.xml", repositoryText());
        m_repository = std::make_unique<DrawableRepository>("gfx", "sprites.xml", DrawableRepository::kModeXml);
        m_sounds = std::make_unique<LevelSFXMgr>();
        m_sounds->load();
        audio.played.clear();
    }
    // Takes things down in the reverse order of SetUp, with the screen first because its widgets
    // were built from the repository's drawables.
    void TearDown() override {
        m_screen.reset();
        m_sounds->unload();
        m_sounds.reset();
        m_repository.reset();
        SpriteTest::ResourceRoot::TearDown();
    }

    // Builds and loads the screen on first use but does not start it, so a test can still connect
    // a pad or add navigation links before start().
    TestScreen& screen() {
        if (!m_screen) {
            m_screen = std::make_unique<TestScreen>();
            m_screen->load();
        }
        return *m_screen;
    }
    TestScreenDrawable& drawable() { return *screen().drawable(); }
    // One frame with these (device, code) values down.
    void frame(std::initializer_list<std::pair<int32_t, int32_t>> down = {}) {
        // The map holds just the keys that are down in this frame, so a key left out counts as
        // released. The input is updated before the screen so that execute() works on this frame's
        // keys.
        input().next.clear();
        for (const auto& key : down) input().next[key] = 1.0f;
        input().update(kStep);
        screen().execute(kStep);
    }
    // Changing the map alone notifies nobody; the update inside frame() is what reports the
    // change. As frame() goes through screen(), this also creates the shared screen when there is
    // none yet.
    void connect(int32_t device, bool on) {
        if (on) input().connected[device] = true;
        else input().connected.erase(device);
        frame();
    }
    InputTest::FeedInputMgr& input() { return m_ui.input; }
    // Counts back sounds since SetUp, not since the last frame.
    int backSounds() const { return int(std::count(audio.played.begin(), audio.played.end(), kBackSound)); }

    KeyTexts texts;
    WidgetsTest::NotingAudio audio;
    WidgetsTest::CountingHaptics haptics;
    UiTest::Screen m_ui;
    std::unique_ptr<DrawableRepository> m_repository;
    std::unique_ptr<LevelSFXMgr> m_sounds;
    std::unique_ptr<TestScreen> m_screen;
};

// --- Element factories ----------------------------------------------------------------------

TEST_F(MenuFrame, ALayoutBuiltTwiceMakesEachWidgetOnceAndWrapsItTheSecondTime) {
    TestScreenDrawable& d = drawable();
    ASSERT_TRUE(d.hasLayout());
    ASSERT_NE(d.go, nullptr);
    ASSERT_NE(d.back, nullptr);
    ASSERT_NE(d.title, nullptr);
    MyButton* go = d.go;
    // The sub-elements follow the order of the layout text: 0 is "BT Go", 1 "BT Back", 2 "title"
    // and 3 "decor".
    GameElement* shown = d.getShownElement();
    EXPECT_EQ(shown->getSubElement(0), go) << "the first build shows the button itself";
    EXPECT_EQ(shown->getSubElement(2), d.title);
    // createElement() leaves its out argument alone for "decor", since none of its three names
    // match, and the view then makes an element of its own.
    EXPECT_EQ(dynamic_cast<MyButton*>(shown->getSubElement(3)), nullptr) << "decor is the view's own";
    EXPECT_EQ(dynamic_cast<DrawableMultiComponent*>(shown->getSubElement(3)), nullptr);
    ASSERT_NE(shown->getSubElement(3), nullptr);

    // Runs createElement() again while the slots are already filled. Instead of a second button,
    // the view gets a wrapper around the existing one, so two views can show the same widget.
    std::unique_ptr<GameElement> second(d.buildAgain());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(d.go, go) << "the slot keeps its button";
    for (int32_t i = 0; i < 3; ++i) {
        auto* wrapper = dynamic_cast<DrawableMultiComponent*>(second->getSubElement(i));
        ASSERT_NE(wrapper, nullptr) << "element " << i;
        EXPECT_EQ(wrapper->getElement(), shown->getSubElement(i));
    }
    EXPECT_EQ(dynamic_cast<DrawableMultiComponent*>(second->getSubElement(3)), nullptr);
    const auto& listed = d.getButtons();
    // The comparison also fixes the order, which is that of the layout, and would fail if the
    // second build had added the buttons again.
    EXPECT_EQ(listed, (std::vector<Button*>{d.go, d.back})) << "each button listed once";
    const auto& navigated = d.getNavigator()->getButtons();
    EXPECT_EQ(std::count(navigated.begin(), navigated.end(), d.go), 1);
    EXPECT_EQ(std::count(navigated.begin(), navigated.end(), d.back), 1);
    EXPECT_EQ(d.asked.size(), 8u) << "four named elements, twice";
    // The second view has to go while the drawable is still alive, as its wrappers point at
    // widgets of the first one.
    second.reset();
    EXPECT_EQ(d.go, go);
}

TEST_F(MenuFrame, EveryFactoryCallRegistersItsNameMatchedOrNot) {
    MyButton* button = nullptr;
    MyTextLabel* label = nullptr;
    GameElement* out = nullptr;
    // With a hash that does not match, the null owner, drawable and listener are acceptable: the
    // call returns false and leaves both the slot and out as they were. The two odd names occur in
    // no other test, so finding them below proves that these calls registered them.
    EXPECT_FALSE(MenuUtils::createButtonIfNamed(nullptr, djb2Hash("other"), nullptr, "BT Unmatched 1", button, 0,
                                                nullptr, nullptr, out, true));
    EXPECT_FALSE(MenuUtils::createTextLabelIfNamed(nullptr, djb2Hash("other"), nullptr, "label unmatched 2", label, 0,
                                                   nullptr, out));
    EXPECT_EQ(button, nullptr);
    EXPECT_EQ(label, nullptr);
    EXPECT_EQ(out, nullptr);
    EXPECT_STREQ(lookupHashedName(djb2Hash("BT Unmatched 1")), "BT Unmatched 1");
    EXPECT_STREQ(lookupHashedName(djb2Hash("label unmatched 2")), "label unmatched 2");
    // Called for its side effect: building the screen runs the factories for the real names.
    drawable();
    EXPECT_STREQ(lookupHashedName(djb2Hash("BT Back")), "BT Back");
    EXPECT_STREQ(lookupHashedName(djb2Hash("face")), "face") << "the button's drawable";
    EXPECT_STREQ(lookupHashedName(MyButton::kDefaultSoundId), "buttonPushed");
}

TEST_F(MenuFrame, ALabelWithoutDescriptionHasNoDrawableAndShowsItsKeysText) {
    // No screen or drawable owns this label, so the test has to delete it.
    std::unique_ptr<MyTextLabel> label(MenuUtils::createTextLabel(nullptr, MenuUtils::kLightFont, "STR_HELLO"));
    EXPECT_EQ(label->getDrawable(), nullptr);
    ASSERT_NE(label->getTextView(), nullptr);
    EXPECT_STREQ(label->getTextView()->getText(), "?STR_HELLO");
    EXPECT_EQ(label->getTextView()->getFontId(), MenuUtils::kLightFont);
    std::unique_ptr<MyTextLabel> empty(MenuUtils::createTextLabel(nullptr, MenuUtils::kLightFont, nullptr));
    const char* text = empty->getTextView()->getText();
    // A null key may leave either no text or an empty one; both count as showing nothing.
    EXPECT_TRUE(!text || !*text);
}

TEST_F(MenuFrame, TheStandardElementsGetTheirOneTimeSetUp) {
    // The values checked here come from setUpMainButton(), setUpBackButton() and setUpTitle(),
    // which the drawable's constructor calls after buildLayout(). They need that order, because
    // the three slots are null until the layout is built.
    TestScreenDrawable& d = drawable();
    TextView* back = d.back->getTextView();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getLayoutMode(), 0);
    EXPECT_EQ(back->getSize(), 100);
    EXPECT_EQ(d.back->getSoundId(), kBackSound);
    EXPECT_STREQ(lookupHashedName(kBackSound), "onBackPressed");
    for (MyButton* b : {d.back, d.go}) {
        EXPECT_NE(b->getFocusedView(), nullptr) << "effects 255: focus frame";
        EXPECT_NE(b->getDisabledView(), nullptr) << "disabled tint";
        EXPECT_NE(b->getPulseEffect(), nullptr) << "pulse";
        EXPECT_NE(b->getIdleEffect(), nullptr) << "idle shake";
    }
    // The main button keeps the default click sound; of the two, the back button is the one whose
    // sound is replaced.
    EXPECT_EQ(d.go->getSoundId(), MyButton::kDefaultSoundId);
    EXPECT_EQ(d.go->getTextView()->getLayoutMode(), 2);
    EXPECT_EQ(d.go->getTextView()->getFlags(), 12u);
    TextView* title = d.title->getTextView();
    EXPECT_EQ(title->getFontId(), MenuUtils::kTitleFont);
    EXPECT_EQ(title->getLayoutMode(), 0);
    EXPECT_EQ(title->getSize(), 95);
    EXPECT_STREQ(title->getText(), "?STR_TITLE");
    EXPECT_STREQ(d.go->getTextView()->getText(), "?STR_GO");
}

// --- Back input -------------------------------------------------------------------------------

struct BackCase {
    const char* name;
    // An empty inner list is a frame with nothing down, which is how a case releases its keys.
    std::vector<std::vector<std::pair<int32_t, int32_t>>> frames; // keys down per frame
    bool backDisabled;
    // Needs one entry per frame, because the whole vectors are compared. The last entry also gives
    // the expected number of back sounds.
    std::vector<int> backsAfter; // the screen's back count after each frame
};

class BackInput : public MenuFrame, public testing::WithParamInterface<BackCase> {};

TEST_P(BackInput, ActsOnceOnReleaseWithTheBackSound) {
    const BackCase& c = GetParam();
    screen().start();
    if (c.backDisabled) drawable().back->setEnabled(false);
    std::vector<int> backs;
    // Does the same as frame(), written out because frame() takes an initializer_list and a stored
    // vector cannot be passed as one.
    for (const auto& keys : c.frames) {
        input().next.clear();
        for (const auto& key : keys) input().next[key] = 1.0f;
        input().update(kStep);
        screen().execute(kStep);
        backs.push_back(screen().backs);
    }
    EXPECT_EQ(backs, c.backsAfter);
    EXPECT_EQ(backSounds(), c.backsAfter.back());
    // The screen sets this flag in onBack(), so it must agree with whether any back was counted.
    EXPECT_EQ(screen().leaving, c.backsAfter.back() > 0);
}

// The count rises in the frame where the key is gone. In TwoPushesActTwice pad 0 goes down in
// frame 1 and up in frame 2, giving 0 then 1; pad 1 goes down in frame 3 and up in frame 4, giving
// 1 then 2. The code has to fit the device: 17 works on pads and 106 on the keyboard, not the
// other way round. A disabled back button blocks both inputs.
INSTANTIATE_TEST_SUITE_P(
    Cases, BackInput,
    testing::Values(BackCase{"PadBHeldThreeFrames", {{{0, 17}}, {{0, 17}}, {{0, 17}}, {}}, false, {0, 0, 0, 1}},
                    BackCase{"PadBOnTheLastPad", {{{8, 17}}, {}}, false, {0, 1}},
                    BackCase{"EscOnTheKeyboard", {{{kKeys, 106}}, {}}, false, {0, 1}},
                    BackCase{"EscOnAPad", {{{0, 106}}, {}}, false, {0, 0}},
                    BackCase{"PadBOnTheKeyboardDevice", {{{kKeys, 17}}, {}}, false, {0, 0}},
                    BackCase{"BackButtonDisabled", {{{0, 17}}, {}, {{kKeys, 106}}, {}}, true, {0, 0, 0, 0}},
                    BackCase{"TwoPushesActTwice", {{{0, 17}}, {}, {{1, 17}}, {}}, false, {0, 1, 1, 2}}),
    [](const testing::TestParamInfo<BackCase>& info) { return std::string(info.param.name); });

TEST_F(MenuFrame, ClickingTheBackButtonLeavesWithItsOwnSound) {
    screen().start();
    // Goes straight to the button, past the input code. One sound in total shows that the click
    // and the screen's back handling do not both play it.
    drawable().back->onClicked();
    EXPECT_EQ(screen().backs, 1);
    EXPECT_EQ(backSounds(), 1);
}

// --- Confirm and focus --------------------------------------------------------------------------

struct ConfirmCase {
    const char* name;
    int32_t device, code;
};

class Confirm : public MenuFrame, public testing::WithParamInterface<ConfirmCase> {};

TEST_P(Confirm, PressesOnTheWayDownAndClicksOnRelease) {
    const ConfirmCase& c = GetParam();
    // Confirm acts on the focused button and focus needs a controller, so pad 0 is connected even
    // for the keyboard case.
    input().connected[0] = true;
    screen().start();
    frame();
    ASSERT_EQ(drawable().getNavigator()->getFocus(), drawable().go);
    frame({{c.device, c.code}});
    EXPECT_TRUE(drawable().go->isPressed());
    EXPECT_FALSE(screen().isLaunching());
    frame({{c.device, c.code}});
    EXPECT_TRUE(drawable().go->isPressed()) << "held";
    frame();
    EXPECT_FALSE(drawable().go->isPressed());
    // The click reaches the screen some frames after the release. The wait is at most 10 * 16 =
    // 160 ms, well inside the launch delay, so isLaunching() cannot have dropped again by the time
    // it is checked.
    for (int i = 0; i < 10 && !screen().isLaunching(); ++i) frame();
    EXPECT_TRUE(screen().isLaunching()) << "the click reached the screen";
}

INSTANTIATE_TEST_SUITE_P(Cases, Confirm,
                         testing::Values(ConfirmCase{"PadA", 0, 18}, ConfirmCase{"EnterOnTheKeyboard", kKeys, 107}),
                         [](const testing::TestParamInfo<ConfirmCase>& info) { return std::string(info.param.name); });

TEST_F(MenuFrame, AButtonDisabledBetweenPressAndReleaseIsOnlyReleased) {
    input().connected[0] = true;
    screen().start();
    frame();
    frame({{0, 18}});
    ASSERT_TRUE(drawable().go->isPressed());
    // Disabling happens while the button is held. The release must still undo the pressed look, or
    // the button would stay down, but it must not turn into a click.
    drawable().go->setEnabled(false);
    frame();
    // As many frames as the Confirm test allows for a click to arrive, so a late click would show
    // up here.
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_FALSE(drawable().go->isPressed());
    EXPECT_FALSE(screen().isLaunching());
}

TEST_F(MenuFrame, TheFocusFollowsTheControllers) {
    screen().start();
    frame();
    EXPECT_EQ(drawable().getNavigator()->getFocus(), nullptr) << "no controller, no focus";
    // The fed values reach the input even though pad 0 is not connected, so what stops the confirm
    // is the missing focus.
    frame({{0, 18}});
    frame();
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_FALSE(screen().isLaunching()) << "confirm does nothing";
    connect(2, true);
    EXPECT_EQ(drawable().getNavigator()->getFocus(), drawable().go) << "the default button";
    EXPECT_TRUE(drawable().go->isFocused());
    // With pads 2 and 4 both present, losing pad 2 must not clear the focus. It goes when pad 4,
    // the last one, leaves.
    connect(4, true);
    connect(2, false);
    EXPECT_EQ(drawable().getNavigator()->getFocus(), drawable().go) << "pad 4 is still there";
    connect(4, false);
    EXPECT_EQ(drawable().getNavigator()->getFocus(), nullptr);
    EXPECT_FALSE(drawable().go->isFocused());
    connect(1, true);
    EXPECT_EQ(drawable().getNavigator()->getFocus(), drawable().go);
}

TEST_F(MenuFrame, NavigationMovesAlongTheScreensLinksOncePerPush) {
    input().connected[0] = true;
    TestScreenDrawable& d = drawable();
    // One call links both ways: down leads from "BT Go" to "BT Back", and up leads back again.
    d.getNavigator()->addLinkPair(d.go, NavDown, d.back);
    screen().start();
    frame();
    frame({{kKeys, 73}});
    EXPECT_EQ(d.getNavigator()->getFocus(), d.back);
    // The same key stays down for a second frame. In the next one it is released while the d-pad
    // goes up, so one frame carries both a release and a new push.
    frame({{kKeys, 73}});
    frame({{0, 3}});
    EXPECT_EQ(d.getNavigator()->getFocus(), d.go) << "held down moved once, the d-pad up moved back";
    frame({{0, 9}});
    EXPECT_EQ(d.getNavigator()->getFocus(), d.back) << "the stick down";
}

// --- Launch delay -------------------------------------------------------------------------------

struct LaunchCase {
    const char* name;
    std::vector<int64_t> frames;
    // Holds one entry per frame time, since the test compares complete vectors.
    std::vector<bool> requestedAfter;
};

class Launch : public MenuFrame, public testing::WithParamInterface<LaunchCase> {};

TEST_P(Launch, TheRequestRisesOnTheFirstFramePast1499Ms) {
    const LaunchCase& c = GetParam();
    screen().start();
    // Reports the click directly, so the delay starts at zero with no frames spent on a press and
    // its release.
    screen().buttonClickFinished(drawable().go);
    EXPECT_TRUE(screen().isLaunching());
    std::vector<bool> requested;
    for (int64_t dt : c.frames) {
        input().update(dt);
        screen().execute(dt);
        requested.push_back(screen().isLaunchRequested());
        // The end of the delay clears the launching flag in the same execute() that raises the
        // request, so the two are not seen together.
        if (screen().isLaunchRequested()) {
            EXPECT_FALSE(screen().isLaunching()) << "in one step";
        }
    }
    EXPECT_EQ(requested, c.requestedAfter);
}

// The limit lies between 1499 and 1500 ms. 1499 alone is too little and one more millisecond
// raises the request; 1000 + 600 passes it in the second frame; 93 frames of 16 ms give 1488,
// still short, so the 94th decides. Frames of 0 ms add nothing, and the 1500 after them is enough
// by itself.
INSTANTIATE_TEST_SUITE_P(Cases, Launch,
                         testing::Values(LaunchCase{"ExactlyAt1499", {1499, 1}, {false, true}},
                                         LaunchCase{"OneFrameOver", {1000, 600}, {false, true}},
                                         LaunchCase{"SixtyHzFrames", std::vector<int64_t>(94, 16), [] {
                                                        std::vector<bool> v(94, false);
                                                        v[93] = true; // 94 * 16 = 1504
                                                        return v;
                                                    }()},
                                         LaunchCase{"ZeroFrames", {0, 0, 1500}, {false, false, true}}),
                         [](const testing::TestParamInfo<LaunchCase>& info) { return std::string(info.param.name); });

TEST_F(MenuFrame, ASecondClickDuringTheDelayDoesNothing) {
    screen().start();
    screen().buttonClickFinished(drawable().go);
    screen().execute(1000);
    screen().buttonClickFinished(drawable().go);
    // 1000 + 499 = 1499, one short. The final 1 ms makes 1500 counted from the first click;
    // counted from the second it would be just 500, and no request would come.
    screen().execute(499);
    EXPECT_FALSE(screen().isLaunchRequested());
    screen().execute(1);
    EXPECT_TRUE(screen().isLaunchRequested()) << "the timer was not restarted";
    EXPECT_FALSE(LaunchDelay().isLaunching());
}

TEST_F(MenuFrame, StartAndStopClearFlagsAndTimersButKeepTheElements) {
    screen().start();
    MyButton* go = drawable().go;
    MyButton* back = drawable().back;
    MyTextLabel* title = drawable().title;
    screen().buttonClickFinished(go);
    // One long frame runs through the whole delay, so the request is already up when the back
    // click sets the other flag. That gives stop() both flags to clear.
    screen().execute(2000);
    screen().buttonClickFinished(back);
    ASSERT_TRUE(screen().isLaunchRequested());
    ASSERT_TRUE(screen().leaving);
    screen().stop();
    EXPECT_FALSE(screen().isLaunchRequested());
    EXPECT_FALSE(screen().leaving);
    screen().start();
    screen().buttonClickFinished(go);
    // A second start() without a stop() in between has to reset the screen too.
    screen().start();
    EXPECT_FALSE(screen().isLaunching()) << "start drops a running delay";
    // The same pointers show that stopping and starting reuses the widgets instead of building the
    // layout again.
    EXPECT_EQ(drawable().go, go);
    EXPECT_EQ(drawable().back, back);
    EXPECT_EQ(drawable().title, title);
    EXPECT_EQ(screen().execute(kStep), -1);
}

// --- The actor-menu shape --------------------------------------------------------------------------

TEST_F(MenuFrame, AnActorScreenDrivesTheDrawablesButtonsWithItsOwnNavigator) {
    TestActorScreen actor;
    actor.load();
    TestScreenDrawable& d = *actor.drawable();
    // TestActorScreen creates its drawable with navigation switched off, so the buttons end up in
    // the screen's navigator alone. In both navigators, one push could be handled twice.
    EXPECT_TRUE(d.getNavigator()->getButtons().empty());
    const auto& navigated = actor.getNavigator()->getButtons();
    EXPECT_EQ(std::count(navigated.begin(), navigated.end(), d.go), 1);
    EXPECT_EQ(std::count(navigated.begin(), navigated.end(), d.back), 1);
    actor.start();
    // frame() would run the fixture's own screen, so this copy steps the actor screen instead.
    auto step = [&](std::initializer_list<std::pair<int32_t, int32_t>> down) {
        input().next.clear();
        for (const auto& key : down) input().next[key] = 1.0f;
        input().update(kStep);
        actor.execute(kStep);
    };
    step({});
    EXPECT_EQ(actor.getNavigator()->getFocus(), nullptr);
    input().connected[3] = true;
    step({});
    EXPECT_EQ(actor.getNavigator()->getFocus(), d.go);
    step({{3, 18}});
    step({});
    // Gives the click time to arrive. Ten frames are 160 ms, too short for the launch delay, so
    // the loop runs to its end and the 1500 ms step below completes the delay.
    for (int i = 0; i < 10 && !actor.isLaunchRequested(); ++i) step({});
    actor.execute(1500);
    EXPECT_TRUE(actor.isLaunchRequested());
    step({{kKeys, 106}});
    step({});
    EXPECT_EQ(actor.backs, 1);
    EXPECT_EQ(backSounds(), 1);
    input().connected.erase(3);
    step({});
    EXPECT_EQ(actor.getNavigator()->getFocus(), nullptr);
    actor.stop();
    // As with the plain screen, stopping drops a request that nobody took.
    EXPECT_FALSE(actor.isLaunchRequested());
    actor.unload();
}

// --- Faults -------------------------------------------------------------------------------------

TEST_F(MenuFrame, AMissingLayoutLeavesAnInertScreenAndIsLoggedOnce) {
    // Both streams are captured, and just around the construction, so the check does not depend on
    // where the message goes. One newline means one message, although the screen also sets up its
    // main button, back button and title.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    auto inert = std::make_unique<TestScreen>(djb2Hash("MENU_Missing_set"));
    const std::string log = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_NE(log.find("no layout"), std::string::npos) << log;
    TestScreenDrawable& d = *inert->drawable();
    EXPECT_FALSE(d.hasLayout());
    EXPECT_EQ(d.go, nullptr);
    EXPECT_EQ(d.back, nullptr);
    EXPECT_TRUE(d.getButtons().empty());
    input().connected[0] = true;
    inert->load();
    inert->start();
    // The first round holds back and confirm together on a connected pad, the second releases
    // both. Each lasts 2000 ms, so a launch started by mistake in the first round would have been
    // requested by the end of the second.
    for (auto keys : {std::vector<std::pair<int32_t, int32_t>>{{0, 17}, {0, 18}}, {}}) {
        input().next.clear();
        for (const auto& key : keys) input().next[key] = 1.0f;
        input().update(kStep);
        EXPECT_EQ(inert->execute(2000), -1);
    }
    Graphic graphic;
    // Painting must cope with a drawable that has no layout to show.
    inert->paint(&graphic);
    EXPECT_EQ(inert->backs, 0);
    EXPECT_FALSE(inert->isLaunchRequested());
    EXPECT_FALSE(inert->isLaunching());
    EXPECT_EQ(backSounds(), 0);
    inert->stop();
    inert->unload();
}

TEST_F(MenuFrame, AScreenDestroyedLeavesTheTransportsListenerList) {
    LoopbackHub hub;
    LoopbackComMgr transport(hub, 0);
    // The screens are declared after the transport and so are destroyed before it, even if the
    // test ends early; they need it alive to take themselves off its list.
    auto first = std::make_unique<TestScreen>(kTestLayout, &transport);
    auto second = std::make_unique<TestScreen>(kTestLayout, &transport);
    EXPECT_EQ(transport.getListeners().size(), 2u);
    first.reset();
    // Comparing the whole list shows that the first screen removed itself and left the other in
    // place.
    EXPECT_EQ(transport.getListeners(), (std::vector<ComMgr::ComMgrListener*>{second.get()}));
    second.reset();
    EXPECT_TRUE(transport.getListeners().empty());
}

TEST_F(MenuFrame, AScreenDestroyedWhileStartedIsNotToldOfControllers) {
    auto started = std::make_unique<TestScreen>();
    started->load();
    started->start();
    // There is no stop() before this, so the destructor alone has to end the listening that
    // start() began.
    started.reset();
    connect(0, true); // the sanitizer would see a call into the dead drawable
    connect(0, false);
    SUCCEED();
}

} // namespace
