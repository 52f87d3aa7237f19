// Image animations: how their views walk the frames with the time (end rules, random extras,
// long steps, set times), drawing without a view from the graphic's time, reading from the
// repository, and the faults mended at read and at resolution.

#include "engine/core/math/Random.h"
#include "engine/sprites/AnimationView.h"
#include "engine/sprites/DrawableBundle.h"
#include "engine/sprites/DrawableRepository.h"
#include "engine/sprites/ImagesAnimation.h"
#include "engine/sprites/SubImage.h"

#include "tests/engine/sprites/ProbeDrawable.h"
#include "tests/engine/sprites/SpriteTestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace Kesto;
using SpriteTest::probe;
using SpriteTest::ProbeDrawable;

namespace {

// Records the left texel edge of every quad: each frame's image has its own.
class QuadGraphic : public Graphic {
public:
    void drawQuad(Texture*, float, float, float, float, float u0, float, float, float, float) override {
        // The left texture coordinate is the only value kept, because the images in the draw test
        // differ in clipX alone. The length of the list also counts the quads drawn, and the tests
        // rely on both.
        lefts.push_back(u0);
    }
    std::vector<float> lefts;
};

// Frames of 100, 200 and 300 ms over probe images.
struct ThreeFrames {
    // The frames start at 0, 100 and 300 ms and the total is 600 ms; the expected frames and times
    // of the tests built on this follow from those numbers. One probe image serves all three
    // frames, and the tests tell them apart by the separate view each frame gets.
    explicit ThreeFrames(int16_t rule) {
        for (uint32_t duration : {100u, 200u, 300u}) EXPECT_TRUE(animation.addFrame(&image, duration));
        animation.setEndLoopGoTime(rule);
    }
    // Hands back a view that is already started. The caller owns it and declares it after the
    // ThreeFrames it came from, so the view is destroyed before the animation and the image.
    std::unique_ptr<AnimationView> view() {
        auto v = std::unique_ptr<AnimationView>(static_cast<AnimationView*>(animation.createView(nullptr)));
        v->start();
        return v;
    }
    // Declared before the animation, which is given its address, so that the image is destroyed
    // after it.
    ProbeDrawable image;
    ImagesAnimation animation;
};

struct EndRuleCase {
    const char* name;
    // Passed unchanged to setEndLoopGoTime: 0 or more is a time to loop back to, -1 holds the last
    // frame, -3 stops, and other negatives behave like 0.
    int16_t rule;
    // Milliseconds given to execute one after the other, so a case can cross the end in one step
    // or reach it first and then go on.
    std::vector<int64_t> steps;
    // An index from 0 to 2, or 3 once the view has run past the last frame; with 3 the paint check
    // expects no frame to be painted.
    int32_t frame;
    int64_t time;
    // Expected of isStopped and isFinished alike, as an animation view has no phase between the
    // two here.
    bool stopped;
};

class AnimationEndRules : public ::testing::TestWithParam<EndRuleCase> {};

TEST_P(AnimationEndRules, StepsLeaveTheViewOnItsFrameAndTime) {
    const EndRuleCase& c = GetParam();
    ThreeFrames frames(c.rule);
    auto view = frames.view();
    // The step that stops the view returns -1 as well: in StopAtTheEnd the single step of 600 ends
    // the animation, and the end shows in isStopped, not in the return value of that step.
    for (int64_t step : c.steps) EXPECT_EQ(view->execute(step), -1);
    EXPECT_EQ(view->getCurrentFrame(), c.frame);
    EXPECT_EQ(view->getTime(), c.time);
    EXPECT_EQ(view->isStopped(), c.stopped);
    EXPECT_EQ(view->isFinished(), c.stopped);
    // Only the current frame is painted, and nothing once the end is passed.
    Graphic graphic;
    view->paint(&graphic);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(probe(view->getFrameView(i))->paints, i == c.frame ? 1 : 0) << "frame " << i;
}

// Time past the end of 600 is carried into the loop. With 250 and 400 the view reaches 650 and
// wraps to 50. With rule 150 the same 650 gives 150 + 50 = 200, in frame 1. Rule 700 counts as 700
// modulo 600 = 100, so 650 gives 150. Rule 599 leaves a loop of only 1 ms, so replaying a step of
// 10^12 ms loop by loop would take about 10^12 passes; the case demands that the step still ends,
// at 599.
INSTANTIATE_TEST_SUITE_P(
    Rules, AnimationEndRules,
    ::testing::Values(EndRuleCase{"LoopIntoTheSecondFrame", 0, {250}, 1, 250, false},
                      EndRuleCase{"LoopWrapsToTheStart", 0, {250, 400}, 0, 50, false},
                      EndRuleCase{"OneLongStepPassesSeveralFrames", 0, {1000}, 2, 400, false},
                      EndRuleCase{"HoldReachesTheLastFrame", -1, {600}, 2, 600, false},
                      EndRuleCase{"HoldStaysOnTheLastFrame", -1, {600, 16, 16, 5000}, 2, 600, false},
                      EndRuleCase{"StopAtTheEnd", -3, {600}, 3, 600, true},
                      EndRuleCase{"StopBeforeTheEndPlays", -3, {599}, 2, 599, false},
                      EndRuleCase{"PositiveRuleLoopsBackToIt", 150, {650}, 1, 200, false},
                      // Rules outside the time line loop from their remainder, or from 0.
                      EndRuleCase{"RuleBeyondTheTotalLoopsFromItsRemainder", 700, {650}, 1, 150, false},
                      EndRuleCase{"RuleAtTheTotalLoopsFromTheStart", 600, {650}, 0, 50, false},
                      EndRuleCase{"NegativeRuleLoopsFromTheStart", -2, {650}, 0, 50, false},
                      EndRuleCase{"HugeStepAgainstAShortLoopEnds", 599, {1000000000000}, 2, 599, false}),
    [](const ::testing::TestParamInfo<EndRuleCase>& info) { return std::string(info.param.name); });

// With the hold rule each update after the end starts the last frame's view again, while the time
// stays pinned at the total of 600.
TEST(AnimationView, HoldingTheLastFrameReentersItOnEachUpdate) {
    ThreeFrames frames(ImagesAnimation::kHoldLastFrame);
    auto view = frames.view();
    view->execute(600);
    // Read after the view has arrived on the last frame, since entering it already counts as a
    // start; only the two updates that follow are measured.
    const int starts = probe(view->getFrameView(2))->starts;
    view->execute(16);
    view->execute(16);
    EXPECT_EQ(probe(view->getFrameView(2))->starts, starts + 2);
    EXPECT_EQ(view->getTime(), 600);
}

// The first step crosses from frame 0 to frame 1 at 100 ms and the second stays in frame 1. Two
// steps give two executes in all, one for each of these views, so a step that changes frame does
// not run both.
TEST(AnimationView, OnlyTheCurrentFramesViewExecutes) {
    ThreeFrames frames(0);
    auto view = frames.view();
    view->execute(150);
    view->execute(10);
    EXPECT_EQ(probe(view->getFrameView(0))->executes, 1);
    EXPECT_EQ(probe(view->getFrameView(1))->executes, 1);
    EXPECT_EQ(probe(view->getFrameView(2))->executes, 0);
}

// The first frame lasts 100 ms plus an extra drawn below 50, so between 100 and 149 ms. The extra
// never shows in the time: for a drawn duration of 130, a step of 129 leaves frame 0 at time 100,
// and 1 ms more enters frame 1, still at time 100.
TEST(AnimationView, ARandomExtraLengthensTheFrameWhileTheTimeHoldsAtItsEnd) {
    ProbeDrawable image;
    ImagesAnimation animation;
    ASSERT_TRUE(animation.addFrame(&image, 100, 50));
    ASSERT_TRUE(animation.addFrame(&image, 100));
    std::unique_ptr<AnimationView> view(static_cast<AnimationView*>(animation.createView(nullptr)));
    bool lengthened = false;
    for (unsigned seed = 1; seed <= 20; ++seed) {
        // Seeded before start, because entering the frame draws its extra; the fixed seeds make
        // every round repeatable.
        std::srand(seed);
        // One view is used for all rounds, so start also has to bring it back to frame 0 and time
        // 0 from the frame 1 it was left on.
        view->start();
        const int64_t drawn = view->getDrawnDuration();
        EXPECT_GE(drawn, 100);
        EXPECT_LE(drawn, 149);
        lengthened = lengthened || drawn > 100;
        view->execute(drawn - 1);
        EXPECT_EQ(view->getCurrentFrame(), 0) << "seed " << seed;
        // For a draw of exactly 100 the step is 99 and the time is 99; for longer draws the time
        // is capped at 100, the nominal end of the frame.
        EXPECT_EQ(view->getTime(), std::min<int64_t>(drawn - 1, 100)) << "seed " << seed;
        view->execute(1);
        EXPECT_EQ(view->getCurrentFrame(), 1) << "seed " << seed;
        EXPECT_EQ(view->getTime(), 100) << "seed " << seed;
    }
    // If each seed had drawn an extra of 0, the checks in the loop would pass without once testing
    // the hold at the frame's end.
    EXPECT_TRUE(lengthened);
}

// A time beyond the total picks its frame by the modulo but keeps its full value for the position
// inside that frame. For 700 the frame is 1, which starts at 100; 700 - 100 = 600 is more than its
// 200 ms, so the time is capped at 100 + 200 = 300. For 420 the frame is 2, 120 ms after its start
// at 300, and the time stays 420.
TEST(AnimationView, SetTimeIgnoresNegativeTimesAndMeasuresFromTheTimeGiven) {
    ThreeFrames frames(0);
    auto view = frames.view();
    view->execute(150);
    // Must leave both the frame and the time as the step of 150 put them, rather than being
    // clamped to 0.
    view->setTime(-5);
    EXPECT_EQ(view->getCurrentFrame(), 1);
    EXPECT_EQ(view->getTime(), 150);
    // 700 falls in frame 1 (100 modulo 600); the time in it is measured from 700.
    view->setTime(700);
    EXPECT_EQ(view->getCurrentFrame(), 1);
    EXPECT_EQ(view->getTime(), 300);
    view->setTime(420);
    EXPECT_EQ(view->getCurrentFrame(), 2);
    EXPECT_EQ(view->getTime(), 420);
}

// With no frames the total is 0, so there is neither a frame to enter nor a length to take a
// modulo by. Every entry point has to return early: stepping, setting the time, painting the view
// and drawing without one.
TEST(AnimationView, WithoutFramesNothingAdvancesOrDraws) {
    ImagesAnimation animation;
    std::unique_ptr<AnimationView> view(static_cast<AnimationView*>(animation.createView(nullptr)));
    view->start();
    view->execute(1000);
    view->setTime(50);
    EXPECT_EQ(view->getTime(), 0);
    QuadGraphic graphic;
    graphic.setPaintTime(50);
    view->paint(&graphic);
    animation.draw(&graphic);
    EXPECT_TRUE(graphic.lefts.empty());
    EXPECT_EQ(animation.getBounds(), AARectangle(0.0f, 0.0f, 0.0f, 0.0f));
}

// A frame without an image still occupies its 100 ms, so the step of 150 passes through it into
// frame 1. Paint and setState are called while this frame is current and must cope with its null
// view.
TEST(AnimationView, AFrameWithoutAnImageHasNoViewAndTheTimeStillPasses) {
    ProbeDrawable image;
    ImagesAnimation animation;
    ASSERT_TRUE(animation.addFrame(nullptr, 100));
    ASSERT_TRUE(animation.addFrame(&image, 100));
    std::unique_ptr<AnimationView> view(static_cast<AnimationView*>(animation.createView(nullptr)));
    view->start();
    EXPECT_EQ(view->getFrameView(0), nullptr);
    Graphic graphic;
    view->paint(&graphic);
    // Set while the current frame has no view to receive it; the state must nevertheless be found
    // on frame 1's view once that frame is current.
    view->setState(3);
    view->execute(150);
    EXPECT_EQ(view->getCurrentFrame(), 1);
    EXPECT_EQ(probe(view->getFrameView(1))->state, 3);
}

struct DrawCase {
    const char* name;
    // Milliseconds set on the graphic; draw takes it modulo the total of 600.
    int64_t paintTime;
    float left; // of the frame drawn
};

class AnimationDraw : public ::testing::TestWithParam<DrawCase> {};

TEST_P(AnimationDraw, WithoutAViewTheGraphicsTimePicksTheFrame) {
    SubImage images[3];
    ImagesAnimation animation;
    for (int i = 0; i < 3; ++i) {
        // Neighbouring clips 10 texels wide give left edges 0, 10 and 20, so the recorded edge
        // identifies the frame.
        images[i].setClip(10 * i, 0, 10 * i + 10, 10);
        // A random extra plays no part here.
        ASSERT_TRUE(animation.addFrame(&images[i], 100u * static_cast<uint32_t>(i + 1), i == 0 ? 1000u : 0u));
    }
    QuadGraphic graphic;
    graphic.setPaintTime(GetParam().paintTime);
    animation.draw(&graphic);
    // Checked fatally, since the next line reads the first entry; it also shows that a single
    // frame is drawn.
    ASSERT_EQ(graphic.lefts.size(), 1u);
    EXPECT_EQ(graphic.lefts[0], GetParam().left);
}

// A frame begins exactly at its start time: 99 is still the first frame and 100 already the
// second. 650 is 50 into the next loop, and 6420 is ten loops of 600 plus 420, in the third frame,
// which starts at 300.
INSTANTIATE_TEST_SUITE_P(Times, AnimationDraw,
                         ::testing::Values(DrawCase{"Start", 0, 0.0f}, DrawCase{"EndOfTheFirst", 99, 0.0f},
                                           DrawCase{"Second", 100, 10.0f}, DrawCase{"Third", 300, 20.0f},
                                           DrawCase{"LastMillisecond", 599, 20.0f},
                                           DrawCase{"ModuloTheTotal", 650, 0.0f},
                                           DrawCase{"SeveralLoopsOn", 6420, 20.0f}),
                         [](const ::testing::TestParamInfo<DrawCase>& info) { return std::string(info.param.name); });

TEST(ImagesAnimation, BoundsAndHitsCoverEveryFrame) {
    SubImage a, b;
    a.setClip(0, 0, 10, 10);
    // The image's corner lies at minus the anchor, so an anchor of -5 moves the 10 x 10 image to
    // 5..15.
    a.setAnchor(-5.0f, -5.0f); // (5, 5)-(15, 15)
    b.setClip(0, 0, 4, 4);
    b.setAnchor(2.0f, 2.0f); // (-2, -2)-(2, 2)
    ImagesAnimation animation;
    animation.addFrame(&a, 10);
    animation.addFrame(&b, 10);
    EXPECT_EQ(animation.getBounds(), AARectangle(-2.0f, -2.0f, 15.0f, 15.0f));
    EXPECT_TRUE(animation.hitTest(nullptr, 14.0f, 14.0f));
    // Hits the second frame's image while no view or time is involved, so the test covers all
    // frames and not a current one.
    EXPECT_TRUE(animation.hitTest(nullptr, -1.0f, -1.0f));
    // Inside the united bounds but in neither image: hits are tested against each frame, not
    // against getBounds.
    EXPECT_FALSE(animation.hitTest(nullptr, 4.0f, -1.0f));
    // 2^31 is the first value refused, both as a duration and as a random extra. A refused frame
    // is not added, which the count of 2 below confirms.
    EXPECT_FALSE(animation.addFrame(&a, 0x80000000u));
    EXPECT_FALSE(animation.addFrame(&a, 10, 0x80000000u));
    EXPECT_EQ(animation.getFrameCount(), 2);
}

TEST(ImagesAnimation, SetEventHandsThePreviousEventBack) {
    ImagesAnimation animation;
    DrawableEvent event;
    // The list is empty, so index 0 is outside it and the event passed in comes straight back. It
    // is a local variable, so the animation must not take ownership of it.
    EXPECT_EQ(animation.setEvent(0, &event), &event) << "outside the list the caller keeps it";
    EXPECT_FALSE(event.isEnabled());
    EXPECT_EQ(event.createExecuter(nullptr), nullptr);
}

TEST(ImagesAnimation, AnimationsAndBundlesAreDrawableClassesAndEventsAreNot) {
    const ClassesSet& set = getDrawableClassesSet();
    for (const char* name : {"Kesto::ImagesAnimation", "Kesto::ImagesAnimation::Frame", "Kesto::DrawableBundle",
                             "Kesto::DrawableBundle::BundleElement"})
        EXPECT_NE(set.findClass(djb2Hash(name)), nullptr) << name;
    // Reading looks classes up in this set, so an event element in the data creates nothing; the
    // repository test below finds an event count of 0 for that reason.
    EXPECT_EQ(set.findClass(djb2Hash("Kesto::DrawableEvent")), nullptr);
    EXPECT_TRUE(ImagesAnimation::classDesc().isA(&Drawable::classDesc()));
    EXPECT_TRUE(DrawableBundle::classDesc().isA(&Drawable::classDesc()));
    EXPECT_EQ(ImagesAnimation::Frame::classDesc().parent, nullptr);
    EXPECT_EQ(DrawableEvent::classDesc().parent, nullptr);
}

// ---- read from the repository ------------------------------------------------------------------

class AnimationRepository : public SpriteTest::ResourceRoot {};

// The drawables keep the order of the data: red is 0, green 1 and walk 2. Frames whose image is
// absent keep their place and duration, so the total is 100 + 50 + 25 + 200 = 375, without the
// random extra of 10.
TEST_F(AnimationRepository, FramesAreReadResolvedAndPlayed) {
    write("gfx/sprites.xml", R"(<DrawableRep><drawables>
        <ELEMENT name="red" __type__="Kesto::SubImage" clipX="0" clipWidth="8" clipHeight="8"/>
        <ELEMENT name="green" __type__="Kesto::SubImage" clipX="8" clipWidth="8" clipHeight="8"/>
        <ELEMENT name="walk" __type__="Kesto::ImagesAnimation" end_loop_go_time="-1">
            <frames>
                <ELEMENT image="red" duration="100"/>
                <ELEMENT image="-" duration="50"/>
                <ELEMENT image="nowhere" duration="25"/>
                <ELEMENT image="green" duration="200" delta_duration="10"/>
            </frames>
            <events><ELEMENT __type__="Kesto::DrawableEvent"/></events>
        </ELEMENT>
    </drawables></DrawableRep>)");
    DrawableRepository repository("gfx", "sprites.xml", DrawableRepository::kModeXml);
    auto* walk = dynamic_cast<ImagesAnimation*>(repository.getDrawable(repository.findIndex(djb2Hash("walk"))));
    ASSERT_NE(walk, nullptr);
    ASSERT_EQ(walk->getFrameCount(), 4);
    EXPECT_EQ(walk->getTotalDuration(), 375);
    EXPECT_EQ(walk->getEndLoopGoTime(), -1);
    EXPECT_EQ(walk->getEventCount(), 0) << "no event kind can be read";
    EXPECT_EQ(walk->getFrameImage(0), repository.getDrawable(0));
    // The name "-" stands for no image and "nowhere" matches no drawable; both end as a null
    // image.
    EXPECT_EQ(walk->getFrameImage(1), nullptr);
    EXPECT_EQ(walk->getFrameImage(2), nullptr);
    EXPECT_EQ(walk->getFrameImage(3), repository.getDrawable(1));
    EXPECT_EQ(walk->getFrame(3).deltaDuration, 10u);
    EXPECT_EQ(walk->getFrame(3).index, 3u);

    // Only the name's hash is passed, so the view is found through the repository constructed
    // above.
    std::unique_ptr<GameElement> view(createDrawableView(djb2Hash("walk"), nullptr));
    ASSERT_NE(view, nullptr);
    view->start();
    // The frames start at 0, 100, 150 and 175, so 160 falls in the third, which has no image.
    view->execute(160);
    EXPECT_EQ(static_cast<AnimationView*>(view.get())->getCurrentFrame(), 2);
    EXPECT_EQ(view->getTime(), 160);
}

// Frames 1 and 2 are dropped, one for its duration and one for its extra, while 2^31 - 1 is still
// accepted. The messages number frames by their position in the data; in the finished animation
// the last frame moves up to index 1 and starts at 100.
TEST_F(AnimationRepository, DurationsOfTwoToTheThirtyFirstAreRefusedNamingTheDrawable) {
    write("gfx/sprites.xml", R"(<DrawableRep><drawables>
        <ELEMENT name="spin" __type__="Kesto::ImagesAnimation">
            <frames>
                <ELEMENT image="-" duration="100"/>
                <ELEMENT image="-" duration="2147483648"/>
                <ELEMENT image="-" duration="100" delta_duration="4294967295"/>
                <ELEMENT image="-" duration="2147483647"/>
            </frames>
        </ELEMENT>
    </drawables></DrawableRep>)");
    // Capturing starts before the repository is constructed, because the messages are printed
    // while it reads.
    testing::internal::CaptureStdout();
    DrawableRepository repository("gfx", "sprites.xml", DrawableRepository::kModeXml);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Drawable \"spin\": frame 1"), std::string::npos) << out;
    EXPECT_NE(out.find("Drawable \"spin\": frame 2"), std::string::npos) << out;
    auto* spin = dynamic_cast<ImagesAnimation*>(repository.getDrawable(0));
    ASSERT_NE(spin, nullptr);
    ASSERT_EQ(spin->getFrameCount(), 2);
    // The sum no longer fits in 32 bits, hence the long long literal; the total must be kept in a
    // wider type.
    EXPECT_EQ(spin->getTotalDuration(), 100 + 2147483647LL);
    EXPECT_EQ(spin->getFrameStart(1), 100);
}

// Two loops are tested: an animation that shows itself, and a ring of a bundle and an animation.
// In the ring only ring_a loses its part; ring_b keeps its reference to ring_a. The holder merely
// points at the ring and is not part of it.
TEST_F(AnimationRepository, PartsLeadingBackToTheirContainerAreCutWhenResolved) {
    write("gfx/sprites.xml", R"(<DrawableRep><drawables>
        <ELEMENT name="dot" __type__="Kesto::SubImage" clipWidth="8" clipHeight="8"/>
        <ELEMENT name="self" __type__="Kesto::ImagesAnimation">
            <frames><ELEMENT image="dot" duration="10"/><ELEMENT image="self" duration="10"/></frames>
        </ELEMENT>
        <ELEMENT name="ring_a" __type__="Kesto::DrawableBundle">
            <elements><ELEMENT ref="ring_b" name="idle"/><ELEMENT ref="dot" name="lit"/></elements>
        </ELEMENT>
        <ELEMENT name="ring_b" __type__="Kesto::ImagesAnimation">
            <frames><ELEMENT image="ring_a" duration="10"/></frames>
        </ELEMENT>
        <ELEMENT name="holder" __type__="Kesto::DrawableBundle">
            <elements><ELEMENT ref="ring_a" name="idle"/></elements>
        </ELEMENT>
    </drawables></DrawableRep>)");
    testing::internal::CaptureStdout();
    DrawableRepository repository("gfx", "sprites.xml", DrawableRepository::kModeXml);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Drawable \"self\": the image of frame 1 (\"self\") leads back"), std::string::npos) << out;
    EXPECT_NE(out.find("Drawable \"ring_a\": element 0 (\"ring_b\") leads back"), std::string::npos) << out;
    auto* self = dynamic_cast<ImagesAnimation*>(repository.getDrawable(1));
    auto* ringA = dynamic_cast<DrawableBundle*>(repository.getDrawable(2));
    auto* ringB = dynamic_cast<ImagesAnimation*>(repository.getDrawable(3));
    ASSERT_TRUE(self && ringA && ringB);
    EXPECT_EQ(self->getFrameImage(0), repository.getDrawable(0)) << "only the part that leads back is cut";
    EXPECT_EQ(self->getFrameImage(1), nullptr);
    EXPECT_EQ(ringA->getElementDrawable(0), nullptr) << "the first of the ring to be finished cuts it";
    EXPECT_EQ(ringA->getElementDrawable(1), repository.getDrawable(0));
    EXPECT_EQ(ringB->getFrameImage(0), ringA);
    // Views of every one of them are built, ending.
    for (const char* name : {"self", "ring_a", "ring_b", "holder"}) {
        // Building a view also builds the views of its parts, so a loop left uncut would recurse
        // without end here.
        std::unique_ptr<GameElement> view(createDrawableView(djb2Hash(name), nullptr));
        EXPECT_NE(view, nullptr) << name;
    }
}

} // namespace
