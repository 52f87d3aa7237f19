// Buttons driven by scripted touches with fixed frame steps: each frame the input takes the touch,
// then the buttons execute and are painted. The button lies at (500, 300) with bounds of 100 x 100,
// so (500, 300) is on it and (100, 100) off it.

#include "engine/text/TextDrawerRegistry.h"
#include "engine/text/TextView.h"
#include "engine/ui/Button.h"

#include "UiTestSupport.h"
#include "tests/engine/text/FixedAdvanceDrawer.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Kesto;
using namespace UiTest;

namespace {

constexpr int32_t kOnX = 500, kOnY = 300, kOffX = 100, kOffY = 100;
// The id under which the suite registers its drawer. Buttons made with this font measure text with
// fixed advances, so the layout tests can expect exact numbers.
constexpr uint32_t kFont = 0x0B077041u;

// The base of all the button tests. make() builds a button that reports to the listener, run()
// loads and starts it, and tap() and idle() play frames on it. The listener logs each call as
// event@view, such as "clicked@pressed", where the view is the one current at the moment of the
// call.
class ButtonTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        registerTextDrawerFactory(kFont, []() -> TextDrawer* { return new FixedAdvanceDrawer(); });
    }

    // A loaded, started button of a 100 x 100 image at (x, y), with the views given.
    std::unique_ptr<Button> make(float x = 500.0f, float y = 300.0f) {
        auto* image = used<Image>();
        auto button = std::make_unique<Button>(image);
        // The button holds its own use of the image, so the one from used() is given back here.
        Resource::memUnuse(image);
        button->setListener(&listener);
        button->setPosition2D(x, y);
        name(button->getPressedView(), "pressed");
        name(button->getFocusedView(), "focused");
        return button;
    }
    // make() neither loads nor starts the button, so a test can first set its views and flags.
    // Frames should be played only after this call.
    void run(Button& b) {
        b.load();
        b.start();
    }
    // Sets the name that stands after the @ in the log. When no view is current the log says
    // "normal".
    void name(const GameElementWrapper* view, const char* n) { listener.viewNames[view] = n; }
    // Touch on the button for `frames` frames, then lift.
    void tap(Button& b, int frames = 2) {
        for (int i = 0; i < frames; ++i) screen.frame(true, kOnX, kOnY, {&b});
        screen.lift({&b});
    }
    void idle(Button& b, int frames) {
        for (int i = 0; i < frames; ++i) screen.frame(false, kOnX, kOnY, {&b});
    }

    Screen screen;
    Listener listener;
};

// ---- touches ---------------------------------------------------------------------------

struct SlideCase {
    // Whether the button accepts a touch that began elsewhere, and whether it ends up pressed.
    const char* name;
    bool acceptsSlideIn, pressed;
};

class ButtonSlide : public ButtonTest, public testing::WithParamInterface<SlideCase> {};

TEST_P(ButtonSlide, ATouchSlidingOntoTheButtonPressesItOnlyWhenItAcceptsSlideIn) {
    auto b = make();
    b->setAcceptsSlideIn(GetParam().acceptsSlideIn);
    run(*b);
    // The touch has to go down off the button first; the frames after it move the same touch onto
    // the button without a lift.
    screen.frame(true, kOffX, kOffY, {b.get()});
    for (int i = 0; i < 3; ++i) screen.frame(true, kOnX, kOnY, {b.get()});
    EXPECT_EQ(b->isPressed(), GetParam().pressed);
    // The pressed view must be current exactly when the button is pressed, so a refused touch
    // leaves no trace on screen either.
    EXPECT_EQ(b->getCurrentView() == b->getPressedView(), GetParam().pressed);
}

INSTANTIATE_TEST_SUITE_P(Cases, ButtonSlide,
                         testing::Values(SlideCase{"Accepts", true, true}, SlideCase{"Refuses", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ButtonTest, ATouchBeginningOnItPressesItEvenWithoutSlideIn) {
    auto b = make();
    b->setAcceptsSlideIn(false);
    run(*b);
    // A frame without a touch comes first, so that the next one is plainly the beginning of a
    // touch on the button and not a slide.
    screen.frame(false, kOnX, kOnY, {b.get()});
    for (int i = 0; i < 3; ++i) screen.frame(true, kOnX, kOnY, {b.get()});
    EXPECT_TRUE(b->isPressed());
}

// The place of the lift decides the click. The button was never pressed here, so the log has
// neither "pressed" nor "released", and both calls come with the normal view current.
TEST_F(ButtonTest, LiftingOverTheButtonClicksItWhenThePressBeganElsewhere) {
    auto b = make();
    b->setAcceptsSlideIn(false);
    run(*b);
    screen.frame(true, kOffX, kOffY, {b.get()});
    screen.frame(true, kOnX, kOnY, {b.get()});
    screen.frame(true, kOnX, kOnY, {b.get()});
    screen.lift({b.get()});
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"clicked@normal", "clickFinished@normal"}));
}

// How long the clicked view plays and the log expected from one tap.
struct OrderCase {
    const char* name;
    int64_t clickedLength; // -1: no clicked view
    std::vector<std::string> calls;
};

class ButtonOrder : public ButtonTest, public testing::WithParamInterface<OrderCase> {};

TEST_P(ButtonOrder, PressClickAndReleaseComeInOrderWithTheirViewsCurrent) {
    auto b = make();
    // The view is built in both rows but handed to the button only when its length is not
    // negative.
    TimedView clicked(GetParam().clickedLength);
    if (GetParam().clickedLength >= 0) {
        b->setClickedView(&clicked);
        name(&clicked, "clicked");
    }
    run(*b);
    idle(*b, 1);
    tap(*b);
    // Five frames are enough for a clicked view of 48 ms to play out and for the release to
    // follow.
    idle(*b, 5);
    EXPECT_EQ(listener.calls, GetParam().calls);
    EXPECT_EQ(b->getCurrentView(), nullptr) << "the normal view is back";
    EXPECT_FALSE(b->isPressed());
}

// The view names show when the view changes. "clicked" still comes with the pressed view, before
// the clicked one takes over. "clickFinished" comes while the clicked view is current, or with the
// normal view if there is none. "released" comes last, with the normal view back.
INSTANTIATE_TEST_SUITE_P(
    Cases, ButtonOrder,
    testing::Values(OrderCase{"ClickedView",
                              48,
                              {"pressed@pressed", "clicked@pressed", "clickFinished@clicked", "released@normal"}},
                    OrderCase{"NoClickedView",
                              -1,
                              {"pressed@pressed", "clicked@pressed", "clickFinished@normal", "released@normal"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Whether the button has the focus, and the view it must rest in after the click.
struct ClickedCase {
    const char* name;
    bool focused;
    const char* lastView;
};

class ButtonClicked : public ButtonTest, public testing::WithParamInterface<ClickedCase> {};

TEST_P(ButtonClicked, TouchesAreIgnoredWhileTheClickedViewPlaysThenTheRestingViewReturns) {
    auto b = make();
    TimedView clicked(96);
    b->setClickedView(&clicked);
    name(&clicked, "clicked");
    if (GetParam().focused) b->setFocused(true);
    run(*b);
    idle(*b, 1);
    tap(*b);
    // Drops the entries of the first tap up to its click, so that anything logged from here on
    // comes from the second tap or from the end of the clicked view.
    listener.calls.clear();
    tap(*b, 1); // a whole tap while the clicked view plays
    EXPECT_EQ(b->getCurrentView(), &clicked);
    EXPECT_TRUE(listener.calls.empty());
    // The second tap used up two frames, one touching and one lifting; these six outlast what
    // remains of the 96 ms view.
    idle(*b, 6);
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"clickFinished@clicked", std::string("released@") + GetParam().lastView}));
    // The resting view is the focused one for a button with the focus. Otherwise it is none at
    // all, which means the normal view.
    EXPECT_EQ(b->getCurrentView(), GetParam().focused ? b->getFocusedView() : nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, ButtonClicked,
                         testing::Values(ClickedCase{"Normal", false, "normal"},
                                         ClickedCase{"Focused", true, "focused"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ButtonTest, OfTwoOverlappingButtonsOnlyTheFirstToExecuteIsPressed) {
    auto first = make();
    auto second = make();
    run(*first);
    run(*second);
    // The buttons execute in the order of this list, so the second one takes the touch although it
    // was made later.
    for (int i = 0; i < 3; ++i) screen.frame(true, kOnX, kOnY, {second.get(), first.get()});
    EXPECT_TRUE(second->isPressed());
    EXPECT_FALSE(first->isPressed());
    // Being inside is plain geometry and holds for both buttons; only the press is exclusive.
    EXPECT_TRUE(first->isInside());
}

// Where the touch lands and whether that part of the button can still be pressed.
struct ScissorCase {
    const char* name;
    int32_t x;
    bool pressed;
};

class ButtonScissor : public ButtonTest, public testing::WithParamInterface<ScissorCase> {};

TEST_P(ButtonScissor, TheClippedPartCannotBePressed) {
    auto b = make();
    run(*b);
    // Pixels are twice the logical units: the scissor keeps what lies left of x = 500.
    screen.graphic.setScissor(0, 0, 2 * 500, 2 * kScreenH);
    // The button spans x from 450 to 550. A touch at 470 lies in the part that is kept and 530 in
    // the part cut off; both are on the button, so only the scissor tells them apart. The edge
    // itself, 500, still counts as kept.
    for (int i = 0; i < 3; ++i) screen.frame(true, GetParam().x, kOnY, {b.get()});
    EXPECT_EQ(b->isPressed(), GetParam().pressed);
}

INSTANTIATE_TEST_SUITE_P(Cases, ButtonScissor,
                         testing::Values(ScissorCase{"Kept", 470, true}, ScissorCase{"Edge", 500, true},
                                         ScissorCase{"Clipped", 530, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A button position, a touch, and whether the touch counts as inside the button.
struct TouchCase {
    const char* name;
    float buttonX, buttonY;
    bool down;
    int32_t x, y;
    bool inside;
};

class ButtonTouch : public ButtonTest, public testing::WithParamInterface<TouchCase> {};

// The button is placed over a corner of the screen so that the touches off the screen still fall
// within its bounds. At (0, 0) it reaches to -50, so a touch at x = -10 would hit it, and only the
// screen check turns it away.
TEST_P(ButtonTouch, NoTouchAndTouchesOffTheScreenAreNeverInside) {
    auto b = make(GetParam().buttonX, GetParam().buttonY);
    run(*b);
    for (int i = 0; i < 2; ++i) screen.frame(GetParam().down, GetParam().x, GetParam().y, {b.get()});
    EXPECT_EQ(b->isInside(), GetParam().inside);
    EXPECT_EQ(b->isPressed(), GetParam().inside);
}

// The screen is 1920 x 1080, so (1919, 1079) is the last point on it and y = 1080 is already off,
// although the button there reaches to 1130.
INSTANTIATE_TEST_SUITE_P(Cases, ButtonTouch,
                         testing::Values(TouchCase{"OnScreen", 0.0f, 0.0f, true, 10, 10, true},
                                         TouchCase{"NoTouch", 0.0f, 0.0f, false, 10, 10, false},
                                         TouchCase{"LeftOfTheScreen", 0.0f, 0.0f, true, -10, 10, false},
                                         TouchCase{"AboveTheScreen", 0.0f, 0.0f, true, 10, -10, false},
                                         TouchCase{"RightOfTheScreen", 1920.0f, 1080.0f, true, 1925, 1070, false},
                                         TouchCase{"BelowTheScreen", 1920.0f, 1080.0f, true, 1910, 1080, false},
                                         TouchCase{"LastPixel", 1920.0f, 1080.0f, true, 1919, 1079, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- states ----------------------------------------------------------------------------

struct DisabledCase {
    const char* name;
    bool disabledView;
};

// Runs the same steps with and without a disabled view, since the button must refuse touches in
// either case.
class ButtonDisabled : public ButtonTest, public testing::WithParamInterface<DisabledCase> {};

TEST_P(ButtonDisabled, ShowsItsDisabledOrNormalViewAndNeverPresses) {
    auto b = make();
    TimedView disabled;
    if (GetParam().disabledView) b->setDisabledView(&disabled);
    run(*b);
    // Set by hand so that disabling has a pending click to clear.
    b->setClickPending(true);
    b->setEnabled(false);
    EXPECT_FALSE(b->isClickPending()) << "disabling clears clickPending";
    tap(*b, 3);
    idle(*b, 2);
    EXPECT_TRUE(listener.calls.empty());
    // With no disabled view of its own, a disabled button falls back to the normal view, that is,
    // to no current view.
    EXPECT_EQ(b->getCurrentView(), GetParam().disabledView ? &disabled : nullptr);
    b->setEnabled(true);
    EXPECT_EQ(b->getCurrentView(), nullptr) << "enabling brings the normal view back";
    // The same tap as before now reaches the listener, which shows that the silence came from
    // disabling and not from the tap.
    tap(*b, 3);
    EXPECT_FALSE(listener.calls.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, ButtonDisabled,
                         testing::Values(DisabledCase{"WithDisabledView", true}, DisabledCase{"WithoutDisabledView", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ButtonTest, InputIsIgnoredWhileTheIntroViewIsCurrent) {
    auto b = make();
    // A view of 48 ms plays for three frames of this suite's step, so the two touches below fall
    // within it and the third ends it.
    TimedView intro(48);
    b->setIntroView(&intro);
    run(*b);
    EXPECT_TRUE(b->isPlayingIntro());
    screen.frame(true, kOnX, kOnY, {b.get()});
    screen.frame(true, kOnX, kOnY, {b.get()});
    EXPECT_TRUE(b->isPlayingIntro());
    EXPECT_FALSE(b->isPressed());
    screen.frame(true, kOnX, kOnY, {b.get()}); // the intro ends in this frame
    EXPECT_FALSE(b->isPlayingIntro());
    EXPECT_EQ(b->getIntroState(), 1);
    // The touch has been held since the first frame and presses in the very frame in which the
    // intro ends, without a new touch.
    EXPECT_TRUE(b->isPressed());
}

// The length of the sixth view and the number of frames until the stop is complete.
struct StopCase {
    const char* name;
    int64_t sixthLength; // -1: no sixth view
    int framesToStop;
};

class ButtonStop : public ButtonTest, public testing::WithParamInterface<StopCase> {};

// stop() only begins the stop: isStopped() is true at once, but the button stays visible and
// execute() keeps returning a negative value until the sixth view has played. Only then is the
// button inactive, hidden and finished.
TEST_P(ButtonStop, TheSixthViewPlaysThenTheButtonStopsForGood) {
    auto b = make();
    TimedView sixth(GetParam().sixthLength);
    if (GetParam().sixthLength >= 0) b->setSixthView(&sixth);
    run(*b);
    idle(*b, 1);
    b->stop();
    EXPECT_TRUE(b->isStopped());
    EXPECT_EQ(b->getIntroState(), 4);
    int32_t result = -1;
    int frames = 0;
    // The limit of 20 makes a button that never completes its stop fail the frame check below
    // instead of hanging the test.
    while (result < 0 && frames < 20) {
        ++frames;
        EXPECT_TRUE(b->isVisible()) << "still shown before the stop completes, frame " << frames;
        // Checked before execute(), so already in the first round: stop() makes the sixth view
        // current itself. The last frame is left out.
        if (GetParam().sixthLength >= 0 && frames < GetParam().framesToStop) {
            EXPECT_EQ(b->getCurrentView(), &sixth);
        }
        // The frame is played by hand here, because the test needs the value that execute()
        // returns.
        screen.input.update(kStepMs);
        result = b->execute(kStepMs);
    }
    EXPECT_EQ(result, 0);
    // A sixth view of 48 ms takes three frames; without one the first execute() completes the
    // stop.
    EXPECT_EQ(frames, GetParam().framesToStop);
    EXPECT_FALSE(b->isActive());
    EXPECT_FALSE(b->isVisible());
    EXPECT_TRUE(b->isFinished());
    // Further frames must not bring the button back.
    idle(*b, 2);
    EXPECT_FALSE(b->isActive()) << "stopped for good";
}

INSTANTIATE_TEST_SUITE_P(Cases, ButtonStop,
                         testing::Values(StopCase{"SixthView", 48, 3}, StopCase{"NoSixthView", -1, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- content ---------------------------------------------------------------------------

TEST_F(ButtonTest, WithoutAnElementTheBoundsAreTheThousandBox) {
    // The cast selects the constructor that takes an element, as a bare nullptr has no such type.
    Button b(static_cast<GameElement*>(nullptr));
    EXPECT_EQ(b.getBoundingBox(), AARectangle(-500.0f, -500.0f, 500.0f, 500.0f));
    EXPECT_EQ(b.getDrawable(), nullptr);
}

TEST_F(ButtonTest, SetDrawableNullLeavesItWithoutImageAndWorking) {
    auto b = make();
    run(*b);
    // The image is removed while the button is loaded and running; presses and clicks must go on
    // as before.
    b->setDrawable(nullptr);
    EXPECT_EQ(b->getDrawable(), nullptr);
    tap(*b);
    idle(*b, 1);
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"pressed@pressed", "clicked@pressed", "clickFinished@normal",
                                                        "released@normal"}));
    // A box of another size than the first image's, so that the bounds show they were taken from
    // the new image.
    auto* image = used<Image>(AARectangle(-10.0f, -20.0f, 10.0f, 20.0f));
    b->setDrawable(image);
    Resource::memUnuse(image);
    EXPECT_EQ(b->getBoundingBox(), AARectangle(-10.0f, -20.0f, 10.0f, 20.0f));
    EXPECT_EQ(image->loads, 1) << "loaded as the button is";
    EXPECT_TRUE(image->isActive()) << "started as the button runs";
    idle(*b, 1);
    // One frame has been played since the image was set, hence one painting.
    EXPECT_EQ(image->painted.size(), 1u);
    b->unload();
    EXPECT_EQ(image->loads, 0);
}

// ---- text layout -----------------------------------------------------------------------

struct LayoutCase {
    // An extent and margins, with the bounds and the text box they must produce.
    const char* name;
    float w, h, marginX, marginY;
    AARectangle bounds, textBox;
};

class ButtonTextLayout : public ButtonTest, public testing::WithParamInterface<LayoutCase> {};

TEST_P(ButtonTextLayout, ZeroExtentUsesTheBoundsShrunkByTheMarginsAnExtentSetsCentredBounds) {
    Button b(&listener, static_cast<GameElement*>(nullptr), kFont, "HELLO", true);
    const LayoutCase& c = GetParam();
    // Without an extent the margins apply to each side: 500 - 10 = 490 and 500 - 20 = 480. With an
    // extent they are shared between the two sides: a width of 200 gives 100 - 5 = 95, and a
    // height of 100 gives 50 - 10 = 40. If either dimension is zero, the other is ignored too.
    b.setTextLayout(FitBox, -1, c.w, c.h, c.marginX, c.marginY);
    EXPECT_EQ(b.getBoundingBox(), c.bounds);
    EXPECT_EQ(b.getTextView()->getBoundingBox(), c.textBox);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ButtonTextLayout,
    testing::Values(LayoutCase{"ZeroExtent", 0, 0, 10, 20, {-500, -500, 500, 500}, {-490, -480, 490, 480}},
                    LayoutCase{"ZeroWidth", 0, 100, 10, 20, {-500, -500, 500, 500}, {-490, -480, 490, 480}},
                    LayoutCase{"Extent", 200, 100, 10, 20, {-100, -50, 100, 50}, {-95, -40, 95, 40}}),
    [](const auto& info) { return std::string(info.param.name); });

// A layout mode and the bounds the button must take from its text.
struct FollowCase {
    const char* name;
    int32_t mode;
    AARectangle bounds;
};

class ButtonTextBounds : public ButtonTest, public testing::WithParamInterface<FollowCase> {};

TEST_P(ButtonTextBounds, TheBoundsFollowTheTextBoxGrownByTheMargins) {
    // "HELLO": 50 x 20 at size 20 (scale 1), centred by the button's flags.
    Button b(&listener, static_cast<GameElement*>(nullptr), kFont, "HELLO", true);
    // Loaded first, because the text can only be measured once its drawer is there; the last test
    // covers the opposite order.
    b.load();
    b.setTextLayout(GetParam().mode, 20, 0, 0, 10, 5);
    // For AutoBox the half extents of the text grow by the margins: 25 + 10 = 35 and 10 + 5 = 15.
    // WrappedAligned keeps the full width and follows only the height, and FitBox leaves the
    // bounds alone, since there the text adapts to the box.
    EXPECT_EQ(b.getBoundingBox(), GetParam().bounds);
    b.unload();
}

INSTANTIATE_TEST_SUITE_P(Cases, ButtonTextBounds,
                         testing::Values(FollowCase{"WrappedAligned", WrappedAligned, {-500, -15, 500, 15}},
                                         FollowCase{"AutoBox", AutoBox, {-35, -15, 35, 15}},
                                         FollowCase{"FitBox", FitBox, {-500, -500, 500, 500}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ButtonTest, UnloadedTheBoundsWaitForTheText) {
    Button b(&listener, static_cast<GameElement*>(nullptr), kFont, "HELLO", true);
    // Set before loading, this layout is kept but cannot be applied yet, so the bounds stay at the
    // default box.
    b.setTextLayout(AutoBox, 20, 0, 0, 10, 5);
    EXPECT_EQ(b.getBoundingBox(), AARectangle(-500, -500, 500, 500));
    b.load();
    // Loading applies the waiting layout and gives the same box as setting it on a loaded button.
    EXPECT_EQ(b.getBoundingBox(), AARectangle(-35, -15, 35, 15));
    b.unload();
}

} // namespace
