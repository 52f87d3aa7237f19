// The element effects over a probe element that records, at each paint, where and how the graphic
// would draw it, with fixed time steps.

#include "engine/graphics/Graphic.h"
#include "engine/sprites/ElementEffects.h"
#include "tests/engine/sprites/ProbeElement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace Kesto;
using SpriteTest::Drawn;
using SpriteTest::paintOnce;
using SpriteTest::Probe;
using SpriteTest::wrap;

namespace {

// The expected values fit two half-waves of 500 ms over a run of 1000 ms. The first peaks at 5 at
// 250 ms, so 125 ms gives 2.5. The second peaks at half that on the other side at 750 ms, so 625
// ms, halfway up, gives -1.25.
TEST(ElementEffects, DampedShakeDrawsTheElementAlongTrianglesOfShrinkingPeaks) {
    DampedShakeFX shake;
    Probe& probe = wrap(shake);
    shake.direction = 1;
    EXPECT_TRUE(shake.isFinished()) << "idle until started";
    shake.start();
    // The times are absolute and must increase, because the loop turns them into steps by
    // subtracting the previous one.
    const struct {
        int64_t at;
        float x;
    } rows[] = {{125, 2.5f}, {250, 5.0f}, {625, -1.25f}, {1000, 0.0f}, {1001, 0.0f}};
    int64_t now = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.at);
        shake.execute(row.at - now);
        now = row.at;
        EXPECT_FLOAT_EQ(paintOnce(shake, probe).x, row.x);
        // The end is exclusive: at exactly 1000 ms the shake is back in place but still running,
        // and 1 ms later it is finished.
        EXPECT_EQ(shake.isFinished(), row.at > 1000);
    }
    // One execute of the probe per row, the finishing step included: the shake passes its updates
    // on to the element it wraps.
    EXPECT_EQ(probe.executes, 5);
    // Directions other than the four draw in place.
    shake.direction = 3;
    shake.start();
    // The same 125 ms gave 2.5 with direction 1, so a 0 here comes from the direction and not from
    // the moment chosen.
    shake.execute(125);
    EXPECT_FLOAT_EQ(paintOnce(shake, probe).x, 0.0f);
}

// Half-waves are whole milliseconds: 500 / 6 gives 83, with the peak at 83 / 2 = 41. The peak
// scales are powers of maxScale whose exponent halves and changes sign: 1.2 at 41 ms, then 1.2 to
// the power -1/2, about 0.913, at 83 + 41 = 124 ms.
TEST(ElementEffects, ScaledDampedShakeRisesAndDipsGeometricallyAndEndsAtOne) {
    ScaledDampedShakeFX shake;
    Probe& probe = wrap(shake);
    shake.count = 6;
    shake.duration = 500;
    shake.maxScale = 1.2f;
    shake.start();
    const struct {
        int64_t at;
        float scale;
    } rows[] = {{41, 1.2f}, {83, 1.0f}, {124, 1.0f / std::sqrt(1.2f)}, {501, 1.0f}};
    int64_t now = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.at);
        shake.execute(row.at - now);
        now = row.at;
        EXPECT_NEAR(paintOnce(shake, probe).scale, row.scale, 1e-5f);
    }
    EXPECT_TRUE(shake.isFinished());
    // Compared exactly, unlike the rows: at rest the scale must be 1 itself, with no rounding left
    // over from the wave.
    EXPECT_EQ(shake.scale, 1.0f);
}

struct ShakeShapeCase {
    // Becomes the suffix of the test's name, so it may hold only letters, digits and underscores,
    // and must differ between the cases.
    const char* name;
    int32_t count, duration;
    // The text after the class name. Both shakes are given the same shape, so one text serves for
    // the two.
    const char* message;
};

class ShakeShape : public testing::TestWithParam<ShakeShapeCase> {};

// Shapes the half-waves cannot follow are read as count 1 and half-waves of 1 ms, reported at
// start; both shakes then run to their end and come back to rest.
TEST_P(ShakeShape, IsReadAsTheNearestShapeWithAMessage) {
    const ShakeShapeCase& c = GetParam();
    DampedShakeFX shake;
    Probe& moved = wrap(shake);
    shake.direction = 1;
    shake.count = c.count;
    shake.duration = c.duration;
    ScaledDampedShakeFX scaled;
    Probe& grown = wrap(scaled);
    scaled.count = c.count;
    scaled.duration = c.duration;
    scaled.maxScale = 1.2f;
    // The capture must be open before the starts, since it is start that reports the shape.
    testing::internal::CaptureStdout();
    shake.start();
    scaled.start();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find(std::string("DampedShakeFX: ") + c.message), std::string::npos) << out;
    EXPECT_NE(out.find(std::string("ScaledDampedShakeFX: ") + c.message), std::string::npos) << out;
    // Steps of 1 ms visit each moment up to one past the duration, which is when a shake finishes.
    // With a duration of 0 the loop runs once, and that single step must already finish both.
    for (int64_t at = 1; at <= c.duration + 1; ++at) {
        shake.execute(1);
        scaled.execute(1);
        // In whole numbers 3 ms / 4 half-waves is 0, and a division by such a length would give
        // infinity or NaN. The assertion ends the test at the first bad moment instead of
        // repeating it for the rest of the run.
        ASSERT_TRUE(std::isfinite(paintOnce(shake, moved).x)) << at;
        ASSERT_TRUE(std::isfinite(paintOnce(scaled, grown).scale)) << at;
    }
    EXPECT_TRUE(shake.isFinished());
    EXPECT_TRUE(scaled.isFinished());
    EXPECT_EQ(paintOnce(shake, moved).x, 0.0f);
    EXPECT_EQ(paintOnce(scaled, grown).scale, 1.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, ShakeShape,
    testing::Values(ShakeShapeCase{"NoHalfWave", 0, 100, "a count of 0 half-waves is read as 1"},
                    ShakeShapeCase{"NegativeCount", -3, 100, "a count of -3 half-waves is read as 1"},
                    ShakeShapeCase{"DurationBelowCount", 4, 3, "4 half-waves do not fit in 3 ms; each lasts 1 ms"},
                    ShakeShapeCase{"NoDuration", 2, 0, "2 half-waves do not fit in 0 ms; each lasts 1 ms"}),
    [](const testing::TestParamInfo<ShakeShapeCase>& info) { return std::string(info.param.name); });

// Guards the other side of the shape check: the default count and duration must pass it without a
// message.
TEST(ElementEffects, ASoundShakeSaysNothingAtStart) {
    DampedShakeFX shake;
    testing::internal::CaptureStdout();
    shake.start();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// The pulse repeats every 500 ms: its copy gains 0.001 of scale and loses 0.001 of alpha per ms,
// from 1.0 and 0.5, and is back at those values at 500 ms. The pop runs once for 250 ms, its scale
// going down to 0.95 while its alpha reaches 0.
TEST(ElementEffects, PulseAndGloupsDrawTheElementThenAGrowingFadingCopy) {
    PulseFX pulse;
    Probe& pulsed = wrap(pulse);
    EXPECT_TRUE(pulse.isFinished()) << "created inactive";
    pulse.start();
    AdditiveGloupsFX gloups;
    Probe& popped = wrap(gloups);
    gloups.start();
    const struct {
        int64_t step;
        float pulseScale, pulseAlpha, gloupsScale, gloupsAlpha;
    } rows[] = {{125, 1.125f, 0.375f, 0.975f, 0.5f}, {125, 1.25f, 0.25f, 0.95f, 0.0f}, {250, 1.0f, 0.5f, 0.95f, 0.0f}};
    for (const auto& row : rows) {
        pulse.execute(row.step);
        gloups.execute(row.step);
        // The last argument picks the draw within one paint: 0 is the element itself, 1 the copy
        // laid over it.
        EXPECT_FLOAT_EQ(paintOnce(pulse, pulsed, 0).scale, 1.0f) << "drawn plainly under";
        const Drawn copy = paintOnce(pulse, pulsed, 1);
        EXPECT_FLOAT_EQ(copy.scale, row.pulseScale);
        EXPECT_FLOAT_EQ(copy.alpha, row.pulseAlpha);
        const Drawn pop = paintOnce(gloups, popped, 1);
        EXPECT_FLOAT_EQ(pop.scale, row.gloupsScale);
        EXPECT_FLOAT_EQ(pop.alpha, row.gloupsAlpha);
    }
    // Past its duration the pop stops and reports 0 each frame.
    EXPECT_EQ(gloups.execute(16), 0);
    // The pop ends by making itself inactive, whereas the pulse has no end of its own in these
    // rows.
    EXPECT_FALSE(gloups.isActive());
}

TEST(ElementEffects, ZoomArrivalIsLinearAndFinishesOneFrameAfterItsEnd) {
    ZoomArrivalFX zoom;
    Probe& probe = wrap(zoom);
    zoom.duration = 125;
    zoom.startScale = 0.8f;
    zoom.endScale = 1.2f;
    zoom.startAlpha = 1.0f;
    zoom.endAlpha = 0.0f;
    zoom.alphaDuration = 125;
    zoom.start();
    // 63 of 125 ms is a little over half, 0.504, so the scale is 0.8 + 0.4 * 0.504 = 1.0016 and
    // the alpha 0.496. The tolerance of 0.01 covers the difference.
    EXPECT_EQ(zoom.execute(63), -1);
    const Drawn half = paintOnce(zoom, probe);
    EXPECT_NEAR(half.scale, 1.0f, 0.01f);
    EXPECT_NEAR(half.alpha, 0.5f, 0.01f);
    // The steps add up to 126 ms, past the duration, and the result is still -1. This leaves the
    // caller a frame in which to paint the end values before the 0 of the next update.
    EXPECT_EQ(zoom.execute(63), -1) << "at 125 ms it is not finished yet";
    EXPECT_FALSE(zoom.isFinished());
    EXPECT_EQ(zoom.execute(16), 0);
    EXPECT_TRUE(zoom.isFinished());

    // A fade or turn of no length is at its end when the zoom reaches its start, not at 0 / 0.
    ZoomArrivalFX sudden;
    sudden.start();
    sudden.execute(1);
    // The update that brings the zoom to its start leaves elapsed at 0, which is the moment when a
    // fade of length 0 would divide 0 by 0.
    EXPECT_EQ(sudden.elapsed, 0);
    EXPECT_EQ(sudden.alpha, sudden.endAlpha);
    EXPECT_EQ(sudden.angle, sudden.endAngle);
}

// A delayed zoom waits at scale 0, then runs its whole duration and ends at its end scale.
TEST(ElementEffects, ADelayedZoomRunsItsDurationAfterTheDelayAndFinishes) {
    ZoomArrivalFX zoom;
    Probe& probe = wrap(zoom);
    // A second probe, wrapped by nothing, that the zoom starts when its delay is over.
    Probe arrival;
    zoom.duration = 100;
    zoom.delay = 50;
    zoom.startScale = 0.5f;
    zoom.endScale = 1.5f;
    zoom.startAlpha = zoom.endAlpha = 1.0f;
    zoom.onArrival = &arrival;
    zoom.start();
    // At 50 ms the delay is just used up and the scale is still 0. The next step, of 1 ms, only
    // puts the zoom at its start, 0.5. Then 50 of 100 ms gives 1.0, and 60 more would pass the
    // end, so the scale is held at 1.5 until the following update returns 0.
    const struct {
        int64_t step;
        float scale;
        bool arrived;
        int32_t result;
    } rows[] = {{25, 0.0f, false, -1}, {25, 0.0f, false, -1}, {1, 0.5f, true, -1}, {50, 1.0f, true, -1}, {60, 1.5f, true, -1}, {16, 1.5f, true, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(zoom.elapsed);
        EXPECT_EQ(zoom.execute(row.step), row.result);
        EXPECT_FLOAT_EQ(zoom.scale, row.scale);
        EXPECT_EQ(arrival.isActive(), row.arrived);
    }
    EXPECT_TRUE(zoom.isFinished());
    EXPECT_FLOAT_EQ(paintOnce(zoom, probe).scale, 1.5f);

    // A zoom of no length is at its end scale once past its delay.
    ZoomArrivalFX sudden;
    sudden.duration = 0;
    sudden.start();
    sudden.execute(16);
    EXPECT_EQ(sudden.scale, sudden.endScale);
}

TEST(ElementEffects, FixedScaleDoesNotAdvanceItsElementAndFixedColorTintsWhileActive) {
    FixedScaleFX fixed(2.0f);
    Probe& probe = wrap(fixed);
    fixed.start();
    EXPECT_EQ(fixed.execute(16), -1);
    // The update stops at the effect, so an animated element under a fixed scale stands still.
    EXPECT_EQ(probe.executes, 0);
    EXPECT_FLOAT_EQ(paintOnce(fixed, probe).scale, 2.0f);

    FixedColorFX tint(1.0f, 1.0f, 1.0f, 0.25f);
    Probe& tinted = wrap(tint);
    EXPECT_FLOAT_EQ(paintOnce(tint, tinted).alpha, 1.0f) << "plain while inactive";
    tint.start();
    EXPECT_FLOAT_EQ(paintOnce(tint, tinted).alpha, 0.25f);
}

// An effect that keeps the play times it was started at.
class PlayLog : public GameElementFX {
public:
    // Keeps a reference and not a value, so each start reads the test's current time. The clock
    // must outlive the log.
    explicit PlayLog(const int64_t& clock) : m_clock(clock) {}
    void start() override { plays.push_back(m_clock); }
    // Finished at once, so that a play takes no time and the gaps between plays are the random
    // delays alone.
    bool isFinished() override { return true; }
    std::vector<int64_t> plays;

private:
    const int64_t& m_clock;
};

TEST(ElementEffects, RandomPlayPlaysItsEffectOverTheElementAfterEachRandomDelay) {
    int64_t now = 0;
    PlayLog log(now);
    RandomPlayFX player;
    Probe& probe = wrap(player);
    probe.start();
    // The log takes its place between the player and the probe, which wrap has already put in the
    // player. The last checks rely on this order.
    player.setElement(&log);
    player.setDelayRange(30000, 60000);
    player.start();
    // The clock is moved before the update, so a play is logged with the time at the end of its
    // step. These are multiples of 1000, as are both ends of the range.
    for (now = 1000; now <= 200000; now += 1000) player.execute(1000);
    // Even if each delay were the longest, plays would fall at 60, 120 and 180 s, so 200 s hold at
    // least three.
    ASSERT_GE(log.plays.size(), 3u);
    EXPECT_GE(log.plays[0], 30000);
    EXPECT_LE(log.plays[0], 60000);
    for (size_t i = 1; i < log.plays.size(); ++i) {
        EXPECT_GE(log.plays[i] - log.plays[i - 1], 30000) << i;
        EXPECT_LE(log.plays[i] - log.plays[i - 1], 60000) << i;
    }
    EXPECT_EQ(log.getElement(), &probe) << "the effect plays over the element";
    // The finished effect leaves the element to run and draw by itself.
    EXPECT_EQ(probe.executes, 200);
    EXPECT_EQ(paintOnce(player, probe).scale, 1.0f);
}

} // namespace
