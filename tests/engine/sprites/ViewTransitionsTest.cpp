// The alpha fader and the slider over probe elements with fixed frames.

#include "engine/core/device/DeviceMgr.h"
#include "engine/graphics/Graphic.h"
#include "engine/sprites/ViewTransitions.h"
#include "tests/engine/sprites/ProbeElement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

using namespace Kesto;
using SpriteTest::Probe;

namespace {

// Fixture for the cross-fade: the fader starts with first as its current and no next. Time passes
// only through the execute calls a test makes, so every alpha can be worked out from the frame
// count.
class TransitionFader : public testing::Test {
protected:
    void SetUp() override {
        fader.setCurrentStarted(&first);
        fader.start();
    }
    // The alphas the two elements were drawn with, current first.
    std::vector<float> drawnAlphas() {
        Graphic graphic;
        first.drawn.clear();
        second.drawn.clear();
        fader.paint(&graphic);
        std::vector<float> alphas;
        // The order follows whichever element is current after the paint. An element that was not
        // drawn adds nothing, so the size has to be checked before an index is trusted.
        for (Probe* p : {fader.getCurrent() == &second ? &second : &first, fader.getCurrent() == &second ? &first : &second})
            for (const auto& d : p->drawn) alphas.push_back(d.alpha);
        return alphas;
    }

    // The fader is given the addresses of these probes, so they are declared before it and
    // destroyed after it.
    Probe first, second;
    TransitionAlphaFader fader;
};

TEST_F(TransitionFader, AFadeAtTheDefaultSpeedTakesThirtyTwoFramesThenTheNextIsCurrent) {
    fader.setNext(&second);
    EXPECT_TRUE(second.isActive()) << "the next element is started";
    EXPECT_FLOAT_EQ(fader.alpha, 1.0f);
    // Each 16 ms frame takes 0.032 off the alpha, 0.002 per ms. After 31 frames 0.008 is left, so
    // the 32nd is the first to reach zero.
    for (int frame = 1; frame <= 31; ++frame) {
        fader.execute(16);
        ASSERT_NEAR(fader.alpha, 1.0f - 0.032f * static_cast<float>(frame), 1e-5f) << frame;
        ASSERT_EQ(fader.getNext(), &second) << frame;
    }
    const std::vector<float> alphas = drawnAlphas();
    ASSERT_EQ(alphas.size(), 2u);
    EXPECT_NEAR(alphas[0], 0.008f, 1e-5f);
    EXPECT_NEAR(alphas[1], 0.992f, 1e-5f);
    // The finishing frame does everything in one call: it swaps the elements, stops the old one
    // and puts the alpha back to 1 for the new current.
    fader.execute(16);
    EXPECT_EQ(fader.getCurrent(), &second);
    EXPECT_EQ(fader.getNext(), nullptr);
    EXPECT_FLOAT_EQ(fader.alpha, 1.0f);
    EXPECT_FALSE(first.isActive()) << "the old current is stopped";
    EXPECT_TRUE(fader.isFinished());
    // Both elements keep running during the fade, the finishing frame included: 31 + 1.
    EXPECT_EQ(first.executes, 32);
    EXPECT_EQ(second.executes, 32);
}

TEST_F(TransitionFader, CancellingMidFadeBringsTheCurrentBackToFullAlpha) {
    fader.setNext(&second);
    for (int frame = 0; frame < 10; ++frame) fader.execute(16);
    EXPECT_NEAR(fader.alpha, 0.68f, 1e-5f);
    // A null next cancels the fade. The second element stops at once, but the alpha climbs back at
    // the speed it fell, so the 0.32 lost in ten frames takes ten more to regain.
    fader.setNext(nullptr);
    EXPECT_FALSE(second.isActive());
    for (int frame = 0; frame < 10; ++frame) fader.execute(16);
    EXPECT_FLOAT_EQ(fader.alpha, 1.0f);
    EXPECT_TRUE(fader.isFinished());
    EXPECT_EQ(fader.getCurrent(), &first);
    // A single entry shows that the cancelled element is no longer drawn. The vectors compare
    // exactly, without the tolerance of the float checks above.
    EXPECT_EQ(drawnAlphas(), std::vector<float>{1.0f});
}

// Fixture for the slide, over a distance of 1000 units with the first probe as current.
class Slider : public testing::Test {
protected:
    void SetUp() override {
        slider.setCurrent(&first, true);
        slider.start();
    }
    // Each element's drawing this frame (x, y and alpha), current first.
    std::pair<SpriteTest::Drawn, SpriteTest::Drawn> drawn() {
        Graphic graphic;
        first.drawn.clear();
        second.drawn.clear();
        slider.paint(&graphic);
        // NaN stands for an element that was not drawn: it fails every near, equal or
        // greater-or-equal check, so a missing drawing cannot pass unnoticed.
        const SpriteTest::Drawn none{NAN, NAN, NAN, NAN};
        return {first.drawn.empty() ? none : first.drawn[0], second.drawn.empty() ? none : second.drawn[0]};
    }

    Probe first, second;
    TransitionSlider slider{1000, 0.0f};
};

TEST_F(Slider, ALeftSlideMovesThirtyTwoUnitsPerFrameWithTheNextOneDistanceBehind) {
    // Direction 2 slides to the left, and a distance of -1 keeps the 1000 given at construction.
    slider.setNextWithDirection(&second, 2, -1);
    for (int frame = 1; frame <= 6; ++frame) {
        slider.execute(16);
        EXPECT_EQ(slider.offset, -32 * frame);
    }
    const auto [out, in] = drawn();
    EXPECT_FLOAT_EQ(out.x, -192.0f);
    EXPECT_FLOAT_EQ(in.x, -192.0f + 1000.0f);
    // The fade follows the distance covered: 192 / 1000 gives the next 0.192 and leaves the
    // current 0.808.
    EXPECT_NEAR(out.alpha, 0.808f, 1e-5f);
    EXPECT_NEAR(in.alpha, 0.192f, 1e-5f);
    slider.execute(0);
    EXPECT_EQ(slider.offset, -192) << "a frame of no time moves nothing";
}

TEST_F(Slider, OnArrivalTheShakePlaysThenTheNextBecomesCurrent) {
    slider.setNextWithDirection(&second, 2, -1);
    int frames = 0;
    // The cap ends the loop if the slide never arrives. At 32 units a frame, 31 frames cover 992,
    // so the 32nd arrives and the offset is held at -1000 instead of -1024.
    while (slider.phase == 0 && frames < 100) {
        slider.execute(16);
        ++frames;
    }
    ASSERT_EQ(slider.phase, 1) << "arrived and shaking";
    EXPECT_EQ(slider.offset, -1000);
    EXPECT_EQ(frames, 32);
    // The current must still be the first element after 150 ms of shaking; the swap comes with the
    // step to 160 ms.
    for (int ms = 10; ms <= 150; ms += 10) {
        slider.execute(10);
        ASSERT_EQ(slider.getCurrent(), &first) << ms;
    }
    slider.execute(10);
    EXPECT_EQ(slider.getCurrent(), &second);
    EXPECT_EQ(slider.getNext(), nullptr);
    EXPECT_EQ(slider.offset, 0);
    EXPECT_FALSE(first.isActive());
    EXPECT_TRUE(slider.isFinished());
}

TEST_F(Slider, TheFadeKeepsToItsFloorAndOtherDirectionsNeverMove) {
    slider.minAlpha = 0.3f;
    slider.setNextWithDirection(&second, 1, -1);
    // At the pace of the left slide, the fade alone would give the next 0.032 on the first frame
    // and the current 0.008 on the 31st, both under the floor.
    for (int frame = 0; frame < 31; ++frame) {
        slider.execute(16);
        const auto [out, in] = drawn();
        ASSERT_GE(out.alpha, 0.3f) << frame;
        ASSERT_GE(in.alpha, 0.3f) << frame;
    }
    for (int direction : {3, 5, 16, -1}) {
        TransitionSlider still(1000, 0.0f);
        still.setCurrent(&first, true);
        still.start();
        still.setNextWithDirection(&second, direction, -1);
        // 1600 ms is about three times what a left slide of this distance needs, yet the next
        // stays pending.
        for (int frame = 0; frame < 100; ++frame) still.execute(16);
        EXPECT_EQ(still.offset, 0) << direction;
        EXPECT_EQ(still.phase, 0) << direction;
        EXPECT_EQ(still.getNext(), &second) << direction;
    }
}

struct SlideDistanceCase {
    const char* name;
    // The first value goes to the constructor, where -1 means the logical screen width; the second
    // goes to setNextWithDirection, where -1 keeps the constructed distance.
    int32_t constructed, given;
    const char* message;
};

class SlideDistance : public testing::TestWithParam<SlideDistanceCase> {};

// A distance below 1 (0, or the width of a screen that has none) would divide the fade by 0:
// it is taken as 1, and the slide arrives at its first step with finite alphas.
TEST_P(SlideDistance, BelowOneIsTakenAsOne) {
    const SlideDistanceCase& c = GetParam();
    DeviceMgr device;
    // Set before the slider is built, so that a distance taken from the screen width comes out as
    // 0.
    device.setLogicalSize(0, 0);
    Probe first, second;
    // The capture spans both construction and setNextWithDirection, since either may be the call
    // that reports the distance.
    testing::internal::CaptureStdout();
    TransitionSlider slider(c.constructed, 0.0f);
    slider.setCurrent(&first, true);
    slider.start();
    slider.setNextWithDirection(&second, 2, c.given);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find(c.message), std::string::npos) << out;
    EXPECT_EQ(slider.distance, 1);
    Graphic graphic;
    // Painted before any step, when the offset is still 0: a distance of 0 would make the fade 0 /
    // 0, which is NaN.
    slider.paint(&graphic);
    ASSERT_EQ(first.drawn.size(), 1u);
    EXPECT_TRUE(std::isfinite(first.drawn[0].alpha));
    slider.execute(16);
    EXPECT_EQ(slider.offset, -1);
    EXPECT_EQ(slider.phase, 1) << "arrived and shaking";
    first.drawn.clear();
    slider.paint(&graphic);
    ASSERT_FALSE(first.drawn.empty());
    EXPECT_TRUE(std::isfinite(first.drawn[0].alpha));
}

INSTANTIATE_TEST_SUITE_P(
    Distances, SlideDistance,
    testing::Values(SlideDistanceCase{"ZeroAtConstruction", 0, -1, "a slide distance of 0 is taken as 1"},
                    SlideDistanceCase{"ScreenOfNoWidth", -1, -1, "a slide distance of 0 is taken as 1"},
                    SlideDistanceCase{"ZeroForOneSlide", 1000, 0, "a slide distance of 0 is taken as 1"}),
    [](const testing::TestParamInfo<SlideDistanceCase>& info) { return std::string(info.param.name); });

TEST_F(Slider, PaintedWithoutACurrentItSaysSoAndStillDrawsTheNext) {
    slider.setCurrent(nullptr, false);
    slider.setNextWithDirection(&second, 2, -1);
    slider.execute(16);
    // Capturing starts after the execute, so the exact comparison covers only what the paint
    // prints.
    testing::internal::CaptureStdout();
    const auto [out, in] = drawn();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ARGH ! TransitionSlider::displayCurrent has a NULL current!\n");
    EXPECT_FLOAT_EQ(in.x, -32.0f + 1000.0f);
}

} // namespace
