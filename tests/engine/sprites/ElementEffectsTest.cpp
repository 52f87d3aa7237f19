// The element effects over a probe element that records, at each paint, where and how the graphic
// would draw it, with fixed time steps.

#include "engine/graphics/Graphic.h"
#include "engine/sprites/ElementEffects.h"
#include "tests/engine/sprites/ProbeElement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace Kesto;
using SpriteTest::Drawn;
using SpriteTest::paintOnce;
using SpriteTest::Probe;
using SpriteTest::wrap;

namespace {

TEST(ElementEffects, DampedShakeDrawsTheElementAlongTrianglesOfShrinkingPeaks) {
    DampedShakeFX shake;
    Probe& probe = wrap(shake);
    shake.direction = 1;
    EXPECT_TRUE(shake.isFinished()) << "idle until started";
    shake.start();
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
        EXPECT_EQ(shake.isFinished(), row.at > 1000);
    }
    EXPECT_EQ(probe.executes, 5);
    // Directions other than the four draw in place.
    shake.direction = 3;
    shake.start();
    shake.execute(125);
    EXPECT_FLOAT_EQ(paintOnce(shake, probe).x, 0.0f);
}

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
    EXPECT_EQ(shake.scale, 1.0f);
}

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
    EXPECT_EQ(zoom.execute(63), -1);
    const Drawn half = paintOnce(zoom, probe);
    EXPECT_NEAR(half.scale, 1.0f, 0.01f);
    EXPECT_NEAR(half.alpha, 0.5f, 0.01f);
    EXPECT_EQ(zoom.execute(63), -1) << "at 125 ms it is not finished yet";
    EXPECT_FALSE(zoom.isFinished());
    EXPECT_EQ(zoom.execute(16), 0);
    EXPECT_TRUE(zoom.isFinished());

    // A fade or turn of no length is at its end when the zoom reaches its start, not at 0 / 0.
    ZoomArrivalFX sudden;
    sudden.start();
    sudden.execute(1);
    EXPECT_EQ(sudden.elapsed, 0);
    EXPECT_EQ(sudden.alpha, sudden.endAlpha);
    EXPECT_EQ(sudden.angle, sudden.endAngle);
}

TEST(ElementEffects, FixedScaleDoesNotAdvanceItsElementAndFixedColorTintsWhileActive) {
    FixedScaleFX fixed(2.0f);
    Probe& probe = wrap(fixed);
    fixed.start();
    EXPECT_EQ(fixed.execute(16), -1);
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
    explicit PlayLog(const int64_t& clock) : m_clock(clock) {}
    void start() override { plays.push_back(m_clock); }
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
    player.setElement(&log);
    player.setDelayRange(30000, 60000);
    player.start();
    for (now = 1000; now <= 200000; now += 1000) player.execute(1000);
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
