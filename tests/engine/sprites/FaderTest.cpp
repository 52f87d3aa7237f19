// Faders and sinusoids: the fade curve over the target's life and as a looping pattern, the
// sinusoid's wave and its fading amplitude, the integrating faders, and the period of 0.

#include "engine/core/log/Log.h"
#include "engine/sprites/Fader.h"
#include "engine/sprites/Sinusoidal.h"

#include "tests/engine/sprites/TransformerTestTarget.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>

using namespace Kesto;
using SpriteTest::make;
using SpriteTest::Rig;

// With a life of 1000 the fade out starts at 1000 - 300 = 700 ms, so 850 ms gives 0.5, and the
// value stays at 0 after the life. An endless life has no end to count back from, so the value
// stays at 1 after the fade in.
TEST(Fader, AlphaAlongTheFadeCurve) {
    const std::function<void(AlphaFader&)> lifeFades = [](AlphaFader& f) {
        f.fadeInDuration = 200;
        f.fadeOutDuration = 300;
    };
    // One turn lasts 100 + 50 + 100 + 250 = 500 ms: up, hold, down, pause. So 620 ms is 120 ms
    // into the second turn, in the hold, and 700 ms is 200 ms into it, halfway down.
    const std::function<void(AlphaFader&)> pattern = [](AlphaFader& f) {
        f.fadeInDuration = 100;
        f.interFadesDuration = 50;
        f.fadeOutDuration = 100;
        f.interPatternDuration = 250;
        f.loop = true;
    };
    // The duration cuts the looping pattern off: 399 ms is still in the pause, at 0, and from 400
    // ms on the fader stands at its end value, 1.
    const std::function<void(AlphaFader&)> patternFor400 = [&](AlphaFader& f) {
        pattern(f);
        f.duration = 400;
    };
    // Without a fade in there is nothing to lead from the start value, so the end value 0.7 holds
    // from time 0, before the delay of 500 ms has passed.
    const std::function<void(AlphaFader&)> noFades = [](AlphaFader& f) {
        f.delay = 500;
        f.startValue = 0.2f;
        f.endValue = 0.7f;
    };
    const struct {
        const char* what;
        // A reference, so the functions above must be declared before the table and live as long
        // as it does.
        const std::function<void(AlphaFader&)>& set;
        int64_t life;
        std::initializer_list<std::pair<int64_t, float>> points;
    } cases[] = {
        {"fades over a life of 1000", lifeFades, 1000, {{0, 0.0f}, {100, 0.5f}, {200, 1.0f}, {700, 1.0f}, {850, 0.5f}, {1000, 0.0f}, {1500, 0.0f}}},
        {"endless life", lifeFades, -1, {{100, 0.5f}, {200, 1.0f}, {900, 1.0f}, {100000, 1.0f}}},
        {"looping pattern", pattern, -1, {{50, 0.5f}, {120, 1.0f}, {200, 0.5f}, {250, 0.0f}, {499, 0.0f}, {620, 1.0f}, {700, 0.5f}, {1000, 0.0f}}},
        {"pattern for 400 ms", patternFor400, -1, {{200, 0.5f}, {399, 0.0f}, {400, 1.0f}, {5000, 1.0f}}},
        {"no fades, whatever the delay", noFades, 1000, {{0, 0.7f}, {499, 0.7f}, {2000, 0.7f}}},
    };
    for (const auto& c : cases) {
        // A new rig per case, so no state of one curve reaches the next. Within a case the points
        // are visited in rising time on the same rig.
        Rig rig({make<AlphaFader>(c.set)}, c.life);
        for (const auto& [time, alpha] : c.points) {
            rig.frameAt(time);
            EXPECT_NEAR(rig.target.alpha, alpha, 1e-6f) << c.what << " at " << time;
        }
    }
}

TEST(Fader, EachFaderSetsItsProperty) {
    // Equal start and end values make the result independent of the curve, so only the property
    // that is set is tested.
    const auto set = [](Fader& f) { f.startValue = f.endValue = 0.5f; };
    const struct {
        Transformer* fader;
        std::function<float(const SpriteTest::RecordingTarget&)> property;
    } cases[] = {
        {make<RedFader>(set), [](auto& t) { return t.red; }},
        {make<GreenFader>(set), [](auto& t) { return t.green; }},
        {make<BlueFader>(set), [](auto& t) { return t.blue; }},
        {make<RGBFader>(set), [](auto& t) { return t.red * t.green * t.blue * 4.0f; }},
        {make<ScaleXFader>(set), [](auto& t) { return t.sx; }},
        {make<ScaleYFader>(set), [](auto& t) { return t.sy; }},
        {make<ScaleXYFader>(set), [](auto& t) { return t.sx * t.sy * 2.0f; }},
        {make<AngleZFader>(set), [](auto& t) { return t.angle; }},
    };
    for (const auto& c : cases) {
        const char* name = c.fader->getClassDesc()->name;
        Rig rig({c.fader});
        rig.frameAt(10);
        EXPECT_FLOAT_EQ(c.property(rig.target), 0.5f) << name;
    }
}

TEST(Sinusoid, EachSinusoidSetsItsProperty) {
    // Only the mean is set, so the 0.5 expected at 10 ms also needs a default wave that adds
    // nothing to it.
    const auto set = [](Sinusoidal& s) { s.mean = 0.5f; };
    const struct {
        Transformer* sinusoid;
        std::function<float(const SpriteTest::RecordingTarget&)> property;
    } cases[] = {
        {make<RedSinusoidal>(set), [](auto& t) { return t.red; }},
        {make<GreenSinusoidal>(set), [](auto& t) { return t.green; }},
        {make<BlueSinusoidal>(set), [](auto& t) { return t.blue; }},
        {make<RGBSinusoidal>(set), [](auto& t) { return t.red * t.green * t.blue * 4.0f; }},
        {make<AlphaSinusoidal>(set), [](auto& t) { return t.alpha; }},
        {make<ScaleXSinusoidal>(set), [](auto& t) { return t.sx; }},
        {make<ScaleYSinusoidal>(set), [](auto& t) { return t.sy; }},
        {make<ScaleXYSinusoidal>(set), [](auto& t) { return t.sx * t.sy * 2.0f; }},
        {make<AngleZSinusoidal>(set), [](auto& t) { return t.angle; }},
        {make<TranslatorXSinusoidal>(set), [](auto& t) { return t.x; }},
        {make<TranslatorYSinusoidal>(set), [](auto& t) { return t.y; }},
    };
    for (const auto& c : cases) {
        const char* name = c.sinusoid->getClassDesc()->name;
        Rig rig({c.sinusoid});
        rig.frameAt(10);
        EXPECT_FLOAT_EQ(c.property(rig.target), 0.5f) << name;
    }
}

// The value is a speed in degrees per second, summed over the frames: 30 + 90 * 1 s = 120 after
// ten frames of 100 ms. After the restart one frame of 500 ms gives 30 + 45 = 75.
TEST(Fader, RotatorTurnsFromTheOwnersAngleAtItsSpeed) {
    Rig rig({make<RotatorFader>([](RotatorFader& f) { f.startValue = f.endValue = 90.0f; })});
    auto* executer = dynamic_cast<RotatorFader::Executer*>(rig.executers.getExecuter(0));
    ASSERT_NE(executer, nullptr);
    // The angle is given to the executer, not to the fader, and must be there before the first
    // frame. The restart goes back to it without a second call.
    executer->setAngle(30.0f);
    // The second argument is the length of the frame. An integrating fader advances by it, while
    // the curve faders in the tests above are given the time alone.
    for (int64_t t = 100; t <= 1000; t += 100) rig.frameAt(t, 100);
    EXPECT_FLOAT_EQ(rig.target.angle, 120.0f);
    rig.executers.start();
    rig.frameAt(1100, 500);
    EXPECT_FLOAT_EQ(rig.target.angle, 75.0f) << "a restart begins again at the owner's angle";
}

TEST(Fader, SpeedFaderAtAngleZeroMovesAlongXOnly) {
    Rig rig({make<SpeedFader>([](SpeedFader& f) { f.startValue = f.endValue = 50.0f; })});
    // A hundred frames of 10 ms at 50 units per second add 0.5 each, 50 in all.
    for (int64_t t = 10; t <= 1000; t += 10) rig.frameAt(t, 10);
    EXPECT_FLOAT_EQ(rig.target.x, 50.0f);
    // Compared exactly: the sine of angle 0 is 0, so no rounding may build up on y.
    EXPECT_EQ(rig.target.y, 0.0f);
}

// The wave is a cosine whose phase in degrees is taken away: at time 0, phase 0 gives 1 + 2 = 3
// and phase 90 gives the mean, 1. With a phase of 90 it is therefore a sine.
TEST(Sinusoid, FollowsItsWaveAndItsAmplitudeFade) {
    const auto wave = [](Sinusoidal& s) {
        s.amplitude = 2.0f;
        s.mean = 1.0f;
        s.period = 1000.0f;
    };
    const struct {
        const char* what;
        float phase;
        uint32_t fadeOut;
        float startAmplitude;
        int64_t life;
        std::initializer_list<std::pair<int64_t, float>> points;
    } cases[] = {
        // mean + amplitude sin(2 pi t / period)
        {"phase 90", 90.0f, 0, 0.0f, -1, {{0, 1.0f}, {250, 3.0f}, {500, 1.0f}, {750, -1.0f}, {1250, 3.0f}}},
        {"phase 0", 0.0f, 0, 0.0f, -1, {{0, 3.0f}, {500, -1.0f}}},
        // The amplitude shrinks from 2 to 0.5 over the last 200 ms, and goes on shrinking after.
        {"fade out",
         0.0f,
         200,
         0.5f,
         1000,
         {{800, 1.0f + 2.0f * std::cos(1.6f * 3.1415927f)},
          {900, 1.0f + 1.25f * std::cos(1.8f * 3.1415927f)},
          {1000, 1.5f},
          {1200, 1.0f - std::cos(0.4f * 3.1415927f)}}},
    };
    for (const auto& c : cases) {
        Rig rig({make<TranslatorXSinusoidal>([&](Sinusoidal& s) {
                    wave(s);
                    s.phase = c.phase;
                    s.fadeOutDuration = c.fadeOut;
                    // Despite its name this is the amplitude reached at the end of the life. From
                    // 800 ms it falls by 1.5 in 200 ms: 1.25 at 900 ms, 0.5 at 1000 ms and 2 - 3 =
                    // -1 at 1200 ms, which turns the wave over.
                    s.startAmplitude = c.startAmplitude;
                })},
                c.life);
        for (const auto& [time, value] : c.points) {
            rig.frameAt(time);
            EXPECT_NEAR(rig.target.x, value, 1e-4f) << c.what << " at " << time;
        }
    }
}

TEST(Sinusoid, APeriodOfZeroNeverReachesTheTarget) {
    const auto zero = [](Sinusoidal& s) {
        s.amplitude = 2.0f;
        s.phase = 90.0f;
        s.period = 0.0f;
    };
    // Only the random period could make it other than 0: refused.
    EXPECT_NE(std::unique_ptr<Transformer>(make<AlphaSinusoidal>(zero))->getRefusal(), nullptr);
    // No rig receives these transformers, so the test itself has to delete them.
    std::unique_ptr<Transformer> random(make<AlphaSinusoidal>([&](Sinusoidal& s) {
        zero(s);
        s.periodRandom = 10.0f;
    }));
    EXPECT_EQ(random->getRefusal(), nullptr);
    // A drawn period of 0 stands the wave at its phase.
    const auto* s = static_cast<Sinusoidal*>(random.get());
    // The period and phase are passed in as drawn values. Instead of dividing 700 by 0, the wave
    // stays at its phase, and 2 * cos(90 degrees) is 0.
    EXPECT_NEAR(s->valueAt(700, -1, 0.0f, 90.0f), 0.0f, 1e-6f);
    // A period so small that t / period overflows: no value is taken, nothing is applied.
    Rig rig({make<TranslatorYSinusoidal>([](Sinusoidal& s) {
        s.amplitude = 2.0f;
        // This rounds to the smallest positive float, so it is not 0 and passes a check for 0, yet
        // 100 divided by it is beyond the largest float.
        s.period = 1e-45f;
    })});
    for (int64_t t : {100, 5000}) rig.frameAt(t);
    // The target counts the values that are not finite. Together with y still at 0, this shows
    // that the value was dropped before it reached the target.
    EXPECT_EQ(rig.target.nonFinite, 0);
    EXPECT_EQ(rig.target.y, 0.0f);
}
