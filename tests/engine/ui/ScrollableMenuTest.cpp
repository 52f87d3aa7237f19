// Scrollable lists driven by the fed input with fixed frame steps: each frame the input takes the
// touch and keys, then the list executes and paints through a graphic that records the scissor,
// the translations and the filled rectangles. The graphic's transform is the screen's, so list
// units are screen units (and twice that in device pixels).

#include "engine/ui/ButtonsNavigator.h"
#include "engine/ui/ButtonsScrollableMenu.h"
#include "engine/ui/ScrollableMenu.h"

#include "tests/engine/ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using namespace UiTest;

namespace {

using Axis = ScrollableMenu::Axis;
using Motion = ScrollableMenu::Motion;

// Content with bounds the test may change; notes the scissor it is painted under and paints its
// buttons.
class Column : public GameElement {
public:
    explicit Column(const AARectangle& bounds) : bounds(bounds) {}
    int32_t execute(int64_t dt) override {
        for (Button* b : buttons) b->execute(dt);
        return -1;
    }
    // The scissor is read at the moment of painting because the list resets it afterwards. An
    // empty scissors list therefore means that the content was not painted at all.
    void paint(Graphic* graphic) override {
        int32_t s[4];
        graphic->getScissor(&s[0], &s[1], &s[2], &s[3]);
        scissors.push_back({s[0], s[1], s[2], s[3]});
        for (Button* b : buttons) b->paint(graphic);
    }
    AARectangle getBoundingBox() override { return bounds; }

    AARectangle bounds;
    std::vector<Button*> buttons;
    std::vector<std::vector<int32_t>> scissors;
};

class PaintLog : public RecordingGraphic {
public:
    void drawRect(float x, float y, float w, float h, float) override {
        ops.push_back("rect " + str(x) + " " + str(y) + " " + str(w) + " " + str(h));
    }
    // The call is passed on to the base class as well as logged, since Column reads the scissor
    // back through getScissor while it paints.
    void setScissor(int32_t x, int32_t y, int32_t w, int32_t h) override {
        ops.push_back("scissor " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w) + " " +
                      std::to_string(h));
        Graphic::setScissor(x, y, w, h);
    }
    // rfind with position 0 can only match at the start of the text, so this counts the operations
    // that begin with the prefix. "rect" alone finds every filled rectangle, while a longer prefix
    // also fixes its numbers.
    int count(const std::string& prefix) const {
        int n = 0;
        for (const std::string& op : ops) n += op.rfind(prefix, 0) == 0;
        return n;
    }
};

class ScrollTest : public testing::Test {
protected:
    ScrollTest() {
        graphic.setProjection(Matrix44::makeOrtho(0.0f, float(kScreenW), float(kScreenH), 0.0f, -1.0f, 1.0f));
    }
    // A started list of the content in a rectangle 100 x 300 at the screen's corner.
    ScrollableMenu& make(float contentLength, int32_t axes = ScrollableMenu::kAxisVertical, int32_t alignment = 0,
                         AARectangle rect = AARectangle(0.0f, 0.0f, 100.0f, 300.0f)) {
        // A list with only the vertical axis gets content as wide as the default rectangle; with
        // other axes the content is a square. With the default height of 300, a length of 1000
        // gives a scroll range of 0 to 700, and 1200 gives 0 to 900.
        column = std::make_unique<Column>(AARectangle(0.0f, 0.0f, axes == ScrollableMenu::kAxisVertical ? 100.0f : contentLength,
                                                      contentLength));
        list = std::make_unique<ScrollableMenu>(rect, column.get(), axes, alignment);
        list->start();
        // One frame runs before the test takes over, so its first touch or key meets a list that
        // has already executed and painted once.
        frame();
        return *list;
    }
    void frame(int64_t step = kStepMs) {
        screen.input.update(step);
        list->execute(step);
        // The log is emptied between execute and paint, so the counts and the last operation that
        // tests look at belong to the latest paint only.
        graphic.ops.clear();
        list->paint(&graphic);
    }
    // The touch stays down until lift() is called, so a plain frame() in between counts as holding
    // the finger still.
    void touch(int32_t x, int32_t y, int64_t step = kStepMs) {
        screen.input.nextTouch = {true, x, y};
        frame(step);
    }
    // Only the down flag changes. The finger leaves from its last position and adds no movement of
    // its own.
    void lift(int64_t step = kStepMs) {
        screen.input.nextTouch.down = false;
        frame(step);
    }
    float position() { return list->vertical().motion.position; }

    Screen screen;
    PaintLog graphic;
    std::unique_ptr<Column> column;
    std::unique_ptr<ScrollableMenu> list;
};

// ---- clamps ------------------------------------------------------------------------------

struct ClampCase {
    const char* name;
    // The position, the largest position and the wanted move. A maximum of -1 stands for one that
    // is not known yet.
    float p, m, move;
    float rubber, overscroll, strict;
};

class ScrollClamps : public testing::TestWithParam<ClampCase> {};

// The band reaches 100 units beyond either end. At -50 half of it is used up, so an outward move
// of -10 becomes -10 x (1 - 50 / 100) = -5, while a move back in keeps its full length. With a
// maximum of 500, overscrollClamp allows -100 to 600 and strictClamp 0 to 500. Without a known
// maximum only the lower limit holds.
TEST_P(ScrollClamps, ResistOutwardMovesAndKeepTheRange) {
    const ClampCase& c = GetParam();
    EXPECT_FLOAT_EQ(ScrollableMenu::rubberMove(c.p, c.m, c.move), c.rubber);
    EXPECT_FLOAT_EQ(ScrollableMenu::overscrollClamp(c.p, c.m), c.overscroll);
    EXPECT_FLOAT_EQ(ScrollableMenu::strictClamp(c.p, c.m), c.strict);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ScrollClamps,
    testing::Values(ClampCase{"HalfOut", -50, 500, -10, -5, -50, 0}, ClampCase{"FullyOut", -100, 500, -10, 0, -100, 0},
                    ClampCase{"BeyondTheBand", -150, 500, -10, 0, -100, 0},
                    ClampCase{"MovingBackIn", -50, 500, 10, 10, -50, 0},
                    ClampCase{"InRange", 200, 500, 10, 10, 200, 200},
                    ClampCase{"PastTheEnd", 550, 500, 10, 5, 550, 500},
                    ClampCase{"FarPastTheEnd", 700, 500, 10, 0, 600, 500},
                    ClampCase{"NoMaximumYet", 700, -1, 10, 10, 700, 700},
                    ClampCase{"NoMaximumBelowStart", -150, -1, -10, 0, -100, 0}),
    [](const testing::TestParamInfo<ClampCase>& info) { return std::string(info.param.name); });

// ---- dragging ----------------------------------------------------------------------------

TEST_F(ScrollTest, DraggingPastTheStartStopsShortOfTheBandAndRampsBack) {
    make(1000);
    constexpr int64_t kStep = 15;
    touch(50, 100, kStep);
    // The huge first value of lastMove lets the first comparison pass. After that each step of 40
    // finger units must move the list no further than the one before: 40, then 40 x 0.6 = 24, then
    // 40 x 0.36 = 14.4, so the list nears -100 without reaching it.
    float last = 0.0f, lastMove = 1e9f;
    for (int i = 1; i <= 12; ++i) {
        touch(50, 100 + 40 * i, kStep);
        const float move = last - position();
        EXPECT_GT(position(), -100.0f);
        EXPECT_LE(move, lastMove) << "frame " << i;
        last = position(), lastMove = move;
    }
    EXPECT_LT(last, -60.0f);
    lift(kStep);
    // The ramp back begins with the lift. Five frames of 15 ms are 75 ms and leave half the
    // distance, which fits a ramp of 150 ms; the six frames after that run past its end.
    for (int i = 0; i < 5; ++i) frame(kStep);
    EXPECT_NEAR(position(), last / 2.0f, 0.01f);
    for (int i = 0; i < 6; ++i) frame(kStep);
    EXPECT_FLOAT_EQ(position(), 0.0f);
    EXPECT_FALSE(list->vertical().motion.rampActive);
}

TEST_F(ScrollTest, AFlickSlowsByItsFrictionAndStaysInRange) {
    make(1000);
    touch(50, 250);
    touch(50, 150);
    touch(50, 50);
    lift();
    // A reference to the list's own state, so every pass of the loop below reads the values of the
    // current frame.
    const Motion& m = list->vertical().motion;
    ASSERT_FLOAT_EQ(m.velocity, 5.0f);
    for (int i = 1; i <= 30; ++i) {
        frame();
        // The speed falls by the same amount each frame, even once the list rests at its end.
        // After 30 frames it is still 5 - 1.44 = 3.56, so it is the limit of 1000 - 300 = 700 that
        // holds the position, not the friction.
        EXPECT_NEAR(m.velocity, 5.0f - 0.048f * float(i), 1e-4f);
        EXPECT_GE(m.position, 0.0f);
        EXPECT_LE(m.position, 700.0f);
    }
    EXPECT_FLOAT_EQ(m.position, 700.0f);
}

TEST_F(ScrollTest, AFrameWithoutTimeKeepsTheSpeedAndFollowsTheFinger) {
    make(1000);
    touch(50, 250);
    touch(50, 230);
    const float speed = list->vertical().motion.velocity;
    // A speed is distance over time, and a step of 0 ms would divide by zero. The old speed has to
    // stay, while the position still follows the finger by the whole 250 - 220 = 30 units.
    touch(50, 220, 0);
    EXPECT_FLOAT_EQ(list->vertical().motion.velocity, speed);
    EXPECT_FLOAT_EQ(position(), 30.0f);
}

// ---- snapping ----------------------------------------------------------------------------

struct SnapCase {
    const char* name;
    float page, direction;
    bool ramps;
    float target;
};

class ScrollSnap : public testing::TestWithParam<SnapCase> {};

TEST_P(ScrollSnap, ReleasedBetweenPagesGoesToOneByDirection) {
    const SnapCase& c = GetParam();
    // The motion is filled in by hand and no list is built, since snapAxis and stepAxisRamp work
    // on nothing but the motion they are given.
    Motion m;
    m.kind = ScrollableMenu::kAxisVertical;
    // With pages of 300, position 420 lies between 300 and 600. Direction 1 goes on to 600 and -1
    // back to 300. Direction 0 also ends at 300, which is the nearer of the two.
    m.maximum = 1000.0f, m.position = 420.0f, m.pageSize = c.page, m.direction = c.direction;
    ScrollableMenu::snapAxis(m);
    ASSERT_EQ(m.rampActive, c.ramps);
    // Without a ramp there is no target to reach, so the 0 in those rows is never compared.
    if (!c.ramps) return;
    // Ten steps of 16 ms are 160 ms, enough for the ramp to end exactly on the page.
    for (int i = 0; i < 10; ++i) ScrollableMenu::stepAxisRamp(m, 16);
    EXPECT_FLOAT_EQ(m.position, c.target);
}

INSTANTIATE_TEST_SUITE_P(Table, ScrollSnap,
                         testing::Values(SnapCase{"Forwards", 300, 1, true, 600},
                                         SnapCase{"Backwards", 300, -1, true, 300},
                                         SnapCase{"NoDirection", 300, 0, true, 300},
                                         SnapCase{"FreeScrolling", 0, 1, false, 0},
                                         SnapCase{"NegativePageIsFree", -300, 1, false, 0}),
                         [](const testing::TestParamInfo<SnapCase>& info) { return std::string(info.param.name); });

// ---- keys --------------------------------------------------------------------------------

struct KeyCase {
    const char* name;
    int32_t device, code;
};

class ScrollKeys : public ScrollTest, public testing::WithParamInterface<KeyCase> {};

TEST_P(ScrollKeys, AHeldForwardKeyStepsOnceThenRepeatsAfterItsDelay) {
    make(1000);
    // Nothing removes this entry again, because this fixture's frame() leaves the fed keys alone.
    // The key is thus held through all 17 frames.
    screen.input.next[{GetParam().device, GetParam().code}] = 1.0f;
    constexpr int64_t kStep = 20;
    std::vector<float> seen;
    for (int i = 0; i <= 16; ++i) {
        frame(kStep);
        seen.push_back(position());
    }
    // Pressed at 0 ms; acting again from 300 ms on.
    EXPECT_FLOAT_EQ(seen[0], 10.0f);
    // Frame 14 is at 14 x 20 = 280 ms, still inside the delay, so only the first step of 10 has
    // happened. Frame 15 reaches 300 ms, and from there each frame adds another 10.
    EXPECT_FLOAT_EQ(seen[14], 10.0f);
    EXPECT_FLOAT_EQ(seen[15], 20.0f);
    EXPECT_FLOAT_EQ(seen[16], 30.0f);
}

INSTANTIATE_TEST_SUITE_P(Table, ScrollKeys,
                         testing::Values(KeyCase{"Keyboard", InputDevice::kKeyboard, 73}, KeyCase{"Pad", 0, 1}),
                         [](const testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

TEST_F(ScrollTest, TheHorizontalAxisTakesAKeyFirst) {
    // The content is 1000 x 1000 here, so both axes have room to move. One key press must still
    // move only one of them.
    make(1000, ScrollableMenu::kAxisHorizontal | ScrollableMenu::kAxisVertical);
    screen.input.next[{InputDevice::kKeyboard, 73}] = 1.0f;
    frame();
    EXPECT_FLOAT_EQ(list->horizontal().motion.position, 10.0f);
    EXPECT_FLOAT_EQ(position(), 0.0f);
}

TEST_F(ScrollTest, AButtonsListIgnoresKeys) {
    // The list is built by hand because make() creates a plain ScrollableMenu. With the same
    // content, rectangle and key a plain list moves by 10 in its first frame, so a position of 0
    // after three frames shows that the key was ignored.
    column = std::make_unique<Column>(AARectangle(0.0f, 0.0f, 100.0f, 1000.0f));
    ButtonsNavigator navigator;
    list = std::make_unique<ButtonsScrollableMenu>(AARectangle(0.0f, 0.0f, 100.0f, 300.0f), column.get(), &navigator,
                                                   ScrollableMenu::kAxisVertical, 0);
    list->start();
    screen.input.next[{InputDevice::kKeyboard, 73}] = 1.0f;
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_FLOAT_EQ(position(), 0.0f);
}

// ---- taps and drags over buttons ---------------------------------------------------------

struct TapCase {
    const char* name;
    int32_t move;
    bool clicked;
};

class ScrollTap : public ScrollTest, public testing::WithParamInterface<TapCase> {};

TEST_P(ScrollTap, OnlyAMovePastTheThresholdTakesTheTouchFromTheButton) {
    const TapCase& c = GetParam();
    Listener listener;
    auto* image = used<Image>();
    Button button(image);
    Resource::memUnuse(image);
    button.setListener(&listener);
    // The button sits exactly where the finger goes down, so the press reaches the button and the
    // list alike.
    button.setPosition2D(50.0f, 150.0f);
    button.load();
    button.start();
    make(1000);
    column->buttons.push_back(&button);
    touch(50, 150);
    // A move of 5 units still counts as a tap and the click goes through at the lift. At 6 units
    // the list starts to drag and the button is released without a click.
    touch(50, 150 - c.move);
    EXPECT_EQ(list->isDragging(), !c.clicked);
    lift();
    const auto& calls = listener.calls;
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "clicked@?") > 0, c.clicked);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "released@normal") > 0, !c.clicked);
}

INSTANTIATE_TEST_SUITE_P(Table, ScrollTap,
                         testing::Values(TapCase{"FiveUnits", 5, true}, TapCase{"SixUnits", 6, false}),
                         [](const testing::TestParamInfo<TapCase>& info) { return std::string(info.param.name); });

// ---- content that fits -------------------------------------------------------------------

struct FitCase {
    const char* name;
    int32_t alignment;
    const char* translate;
};

class ScrollFit : public ScrollTest, public testing::WithParamInterface<FitCase> {};

TEST_P(ScrollFit, ShortContentSitsByAlignmentWithoutBarOrDrag) {
    // Content of 100 in a view of 300 leaves 200 units over. The start alignment shifts it by 0,
    // the centre by 200 / 2 = 100 and the end by 200.
    make(100, ScrollableMenu::kAxisVertical, GetParam().alignment);
    touch(50, 150);
    // A drag of 50 units, far past the threshold, must not move content that has nowhere to
    // scroll.
    touch(50, 100);
    EXPECT_FLOAT_EQ(position(), 0.0f);
    EXPECT_EQ(graphic.count(GetParam().translate), 1);
    EXPECT_EQ(graphic.count("rect"), 0);
}

INSTANTIATE_TEST_SUITE_P(Table, ScrollFit,
                         testing::Values(FitCase{"Start", 0, "translate 0 0 0"},
                                         FitCase{"Centre", ScrollableMenu::kAlignCentreY, "translate 0 100 0"},
                                         FitCase{"End", ScrollableMenu::kAlignEndY, "translate 0 200 0"}),
                         [](const testing::TestParamInfo<FitCase>& info) { return std::string(info.param.name); });

TEST_F(ScrollTest, EmptyContentOrRectangleHasNoBarAndStaysAtTheStart) {
    make(0);
    touch(50, 150);
    touch(50, 100);
    EXPECT_FLOAT_EQ(position(), 0.0f);
    EXPECT_EQ(graphic.count("rect"), 0);

    make(1000, ScrollableMenu::kAxisVertical, 0, AARectangle(0.0f, 0.0f, 100.0f, 0.0f));
    // The frame inside make() may already have noted a scissor, so the list is emptied to judge
    // only the two touch frames.
    column->scissors.clear();
    touch(50, 0);
    touch(50, -50);
    EXPECT_FLOAT_EQ(position(), 0.0f);
    EXPECT_EQ(graphic.count("rect"), 0);
    // A rectangle without height leaves nothing to show, so the content is not painted at all.
    EXPECT_TRUE(column->scissors.empty());
}

// ---- scroll bars -------------------------------------------------------------------------

struct ThumbCase {
    const char* name;
    float position;
    // Where the thumb starts along the track and how long it is, both in list units.
    float start, length;
};

class ScrollThumb : public ScrollTest, public testing::WithParamInterface<ThumbCase> {};

TEST_P(ScrollThumb, FollowsThePositionAndShrinksWhenOut) {
    const ThumbCase& c = GetParam();
    make(1200);
    // The position is set directly and only painted, without an execute that could pull the list
    // back into its range. That makes the rows outside 0 to 900 possible.
    list->vertical().motion.position = c.position;
    graphic.ops.clear();
    list->paint(&graphic);
    // The full thumb is 300 x 300 / 1200 = 75 long and has 225 units to travel, so position 450 of
    // 900 puts it at 112.5. Outside the range it shrinks: 50 units out leave 75 x 0.75 = 56.25,
    // and 100 units out leave half, 37.5. Past the end it stays against the bottom, at 300 - 56.25
    // = 243.75.
    EXPECT_EQ(graphic.count("rect 80 " + RecordingGraphic::str(c.start) + " 20 " + RecordingGraphic::str(c.length)),
              1);
    // In this mode the thumb is read from the bar's line and not from a filled rectangle. The line
    // runs along x = 90, the middle of the strip from 80 to 100, and has the same start and
    // length.
    list->vertical().barMode = 1;
    list->paint(&graphic);
    const Segment2& line = list->vertical().bar.getSegment();
    EXPECT_FLOAT_EQ(line.x0, 90.0f);
    EXPECT_FLOAT_EQ(line.y0, c.start);
    EXPECT_FLOAT_EQ(line.y1, c.start + c.length);
}

INSTANTIATE_TEST_SUITE_P(Table, ScrollThumb,
                         testing::Values(ThumbCase{"AtTheStart", 0, 0, 75}, ThumbCase{"Halfway", 450, 112.5f, 75},
                                         ThumbCase{"AtTheEnd", 900, 225, 75},
                                         ThumbCase{"HalfBandBeforeStart", -50, 0, 56.25f},
                                         ThumbCase{"HalfBandPastEnd", 950, 243.75f, 56.25f},
                                         ThumbCase{"WholeBandOut", -100, 0, 37.5f}),
                         [](const testing::TestParamInfo<ThumbCase>& info) { return std::string(info.param.name); });

struct TrackCase {
    const char* name;
    int32_t y;
    // The direction of the expected movement: -1 towards the start, 1 towards the end.
    float step;
};

class ScrollTrack : public ScrollTest, public testing::WithParamInterface<TrackCase> {};

TEST_P(ScrollTrack, ATouchBesideTheThumbStepsThenRepeatsWhenHeld) {
    const TrackCase& c = GetParam();
    make(1200);
    // At 450 the thumb covers 112.5 to 187.5 of the track, so touches at 20 and 280 fall on either
    // side of it and stay beside it while the list moves.
    list->vertical().motion.position = 450.0f;
    constexpr int64_t kStep = 20;
    std::vector<float> seen;
    for (int i = 0; i <= 16; ++i) {
        touch(90, c.y, kStep);
        seen.push_back(position());
    }
    // Held for 300 ms from frame 15 on: 200 units per second.
    EXPECT_FLOAT_EQ(seen[0], 450.0f + 10.0f * c.step);
    // The first touch moves the list by 10 and then nothing happens up to 280 ms. After that each
    // 20 ms frame adds 200 x 0.02 = 4 units, so a touch after the thumb gives 460, 464 and 468.
    EXPECT_FLOAT_EQ(seen[14], seen[0]);
    EXPECT_FLOAT_EQ(seen[15], seen[0] + 4.0f * c.step);
    EXPECT_FLOAT_EQ(seen[16], seen[0] + 8.0f * c.step);
}

INSTANTIATE_TEST_SUITE_P(Table, ScrollTrack,
                         testing::Values(TrackCase{"BeforeTheThumb", 20, -1}, TrackCase{"AfterTheThumb", 280, 1}),
                         [](const testing::TestParamInfo<TrackCase>& info) { return std::string(info.param.name); });

TEST_F(ScrollTest, AHeldThumbIsGrabbedOnItsSecondFrameAndMovesTheList) {
    make(1200);
    // At position 0 the thumb covers 0 to 75 of the track, so y = 30 lands on it and not beside
    // it.
    touch(90, 30);
    EXPECT_FALSE(list->vertical().barGrabbed);
    touch(90, 30);
    EXPECT_TRUE(list->vertical().barGrabbed);
    touch(90, 50);
    // 900 x 20 / (300 - 75)
    EXPECT_FLOAT_EQ(position(), 80.0f);
    // The touch belongs to the bar, so the list must not treat it as a drag of its content too.
    EXPECT_FALSE(list->isTouching());

    // The content shrinks to the view's length under the finger: the list stays put.
    column->bounds = AARectangle(0.0f, 0.0f, 100.0f, 300.0f);
    // The thumb would now fill the track, and the formula above would divide by 300 - 300 = 0. The
    // position has to fall to 0, the only one left, and the thumb stays grabbed until the lift.
    touch(90, 90);
    EXPECT_FLOAT_EQ(position(), 0.0f);
    lift();
    EXPECT_FALSE(list->vertical().barGrabbed);
}

// ---- clipping ----------------------------------------------------------------------------

struct ScissorCase {
    const char* name;
    AARectangle rect;
    std::vector<int32_t> scissor;
};

class ScrollScissor : public ScrollTest, public testing::WithParamInterface<ScissorCase> {};

TEST_P(ScrollScissor, TheElementPaintsClippedToTheRectangleInPixels) {
    make(1000, ScrollableMenu::kAxisVertical, 0, GetParam().rect);
    ASSERT_FALSE(column->scissors.empty());
    // Pixels are twice the list units, so the rectangle from (10, 20) to (110, 320) becomes 20, 40
    // with size 200 x 600. The part of the other rectangle beyond the screen's corner is cut off,
    // which leaves 90 x 2 = 180 by 280 x 2 = 560.
    EXPECT_EQ(column->scissors.back(), GetParam().scissor);
    // The last operation is the bar's rectangle and not a scissor, so the clip is lifted before
    // the bar is painted and does not apply to it.
    EXPECT_EQ(graphic.ops.back().rfind("rect", 0), 0u);
    int32_t s[4];
    graphic.getScissor(&s[0], &s[1], &s[2], &s[3]);
    EXPECT_EQ(std::vector<int32_t>(s, s + 4), std::vector<int32_t>({0, 0, 0, 0}));
}

INSTANTIATE_TEST_SUITE_P(
    Table, ScrollScissor,
    testing::Values(ScissorCase{"Inside", AARectangle(10, 20, 110, 320), {20, 40, 200, 600}},
                    ScissorCase{"OffTheCorner", AARectangle(-10, -20, 90, 280), {0, 0, 180, 560}}),
    [](const testing::TestParamInfo<ScissorCase>& info) { return std::string(info.param.name); });

// ---- following the controller focus -------------------------------------------------------

TEST_F(ScrollTest, AButtonsListBringsTheFocusedButtonToTheCentre) {
    column = std::make_unique<Column>(AARectangle(0.0f, 0.0f, 100.0f, 1000.0f));
    std::vector<std::unique_ptr<Button>> buttons;
    ButtonsNavigator navigator;
    for (int i = 0; i < 10; ++i) {
        auto* image = used<Image>();
        buttons.push_back(std::make_unique<Button>(image));
        Resource::memUnuse(image);
        buttons.back()->setPosition2D(50.0f, 50.0f + 100.0f * float(i));
        buttons.back()->load();
        buttons.back()->start();
        // The column and the navigator keep plain pointers. They stay valid while the vector grows
        // because it moves only the unique_ptrs and not the buttons.
        column->buttons.push_back(buttons.back().get());
        navigator.addButton(buttons.back().get());
    }
    list = std::make_unique<ButtonsScrollableMenu>(AARectangle(0.0f, 0.0f, 100.0f, 300.0f), column.get(), &navigator,
                                                   ScrollableMenu::kAxisVertical, 0);
    list->start();
    frame(15);
    navigator.setFocus(buttons[5].get());
    // This frame notices the new focus and starts the ramp. The five frames after it are 75 ms,
    // half of the ramp, so the list is halfway to 400.
    frame(15);
    // Button 5 at 550 goes to 550 - 150.
    for (int i = 0; i < 5; ++i) frame(15);
    EXPECT_NEAR(position(), 200.0f, 0.01f);
    for (int i = 0; i < 6; ++i) frame(15);
    EXPECT_FLOAT_EQ(position(), 400.0f);
    EXPECT_FALSE(list->vertical().motion.rampActive);

    // Focusing the same button again is no change, so it must not start a second ramp.
    navigator.setFocus(buttons[5].get());
    frame(15);
    EXPECT_FALSE(list->vertical().motion.rampActive);
}

} // namespace
