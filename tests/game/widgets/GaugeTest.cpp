// The animated gauge over a repository written for the test: the ramp and its ease, the pregauge
// that shows the target at once, the end effect that rides the growing bar, the minimum shown
// value, the quads of both pictures for horizontal and vertical bars, the pulsing fill, and
// layouts that lack a picture or have pictures narrower than their margins.

#include "engine/core/hash/HashedName.h"
#include "engine/graphics/Graphic.h"
#include "engine/sprites/DrawableRepository.h"
#include "engine/sprites/SubImage.h"
#include "game/widgets/FillAnimationSinAlpha.h"
#include "game/widgets/MyAnimatedGauge.h"

#include "tests/engine/sprites/SpriteTestFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

using namespace Kesto;

namespace {

// Used for both ends. On the 200-texel pictures it leaves 200 - 2 * 68 = 64 texels that the value
// can fill.
constexpr float kMargin = 68.0f;

// Notes every quad with the alpha it is drawn at, and every translation.
class QuadGraphic : public Graphic {
public:
    struct Drawn {
        MyAnimatedGauge::Quad q;
        float alpha;
    };
    // Nothing is rendered. The alpha is read at the moment of the call, so a change that is undone
    // later in the same paint is still seen.
    void drawQuad(Texture*, float x, float y, float w, float h, float u0, float v0, float u1, float v1, float) override {
        quads.push_back({{x, y, w, h, u0, v0, u1, v1}, getAlpha()});
    }
    // Passes the call on after noting it, so the graphic's own state stays as it would be without
    // the recording.
    void translate(float x, float y, float z) override {
        translations.push_back({x, y});
        Graphic::translate(x, y, z);
    }
    std::vector<Drawn> quads;
    std::vector<std::pair<float, float>> translations;
};

// The gauges find their pictures in the repository by the hash of the layout name, so each test
// chooses its case by that name alone.
class Gauge : public SpriteTest::ResourceRoot {
protected:
    void SetUp() override {
        SpriteTest::ResourceRoot::SetUp();
        // The prebar has a scale of 5 by 5 while the bar has 2 by 3, so a pregauge drawn at its
        // own scale would be noticed. The last three layouts each lack a usable picture for one of
        // the two bars.
        write("gfx/sprites.xml", R"(<DrawableRep><drawables>
            <ELEMENT name="bar" __type__="Kesto::SubImage" clipX="10" clipY="20" clipWidth="200" clipHeight="16" anchorX="100" anchorY="8" scaleX="2" scaleY="3"/>
            <ELEMENT name="prebar" __type__="Kesto::SubImage" clipX="10" clipY="40" clipWidth="200" clipHeight="16" anchorX="90" anchorY="6" scaleX="5" scaleY="5"/>
            <ELEMENT name="vbar" __type__="Kesto::SubImage" clipX="300" clipY="4" clipWidth="16" clipHeight="200" anchorX="8" anchorY="200" scaleX="2" scaleY="3"/>
            <ELEMENT name="vprebar" __type__="Kesto::SubImage" clipX="320" clipY="4" clipWidth="16" clipHeight="200" anchorX="8" anchorY="190" scaleX="2" scaleY="3"/>
            <ELEMENT name="narrow" __type__="Kesto::SubImage" clipX="50" clipY="60" clipWidth="100" clipHeight="10" anchorX="0" anchorY="0"/>
            <ELEMENT name="fx" __type__="Kesto::SubImage" clipWidth="4" clipHeight="4"/>
            <ELEMENT name="gauge_h" __type__="Kesto::ImagesAssembly"><elements>
                <ELEMENT ref="prebar" name="Pregauge"/><ELEMENT ref="bar" name="Gauge"/><ELEMENT ref="fx" name="endfx"/>
            </elements></ELEMENT>
            <ELEMENT name="gauge_v" __type__="Kesto::ImagesAssembly"><elements>
                <ELEMENT ref="vprebar" name="Pregauge"/><ELEMENT ref="vbar" name="Gauge"/><ELEMENT ref="fx" name="endfx"/>
            </elements></ELEMENT>
            <ELEMENT name="gauge_plain" __type__="Kesto::ImagesAssembly"><elements>
                <ELEMENT ref="prebar" name="Pregauge"/><ELEMENT ref="bar" name="Gauge"/>
            </elements></ELEMENT>
            <ELEMENT name="gauge_narrow" __type__="Kesto::ImagesAssembly"><elements>
                <ELEMENT ref="narrow" name="Pregauge"/><ELEMENT ref="narrow" name="Gauge"/>
            </elements></ELEMENT>
            <ELEMENT name="gauge_without_bar" __type__="Kesto::ImagesAssembly"><elements>
                <ELEMENT ref="prebar" name="Pregauge"/><ELEMENT ref="fx" name="endfx"/>
            </elements></ELEMENT>
            <ELEMENT name="gauge_without_pregauge" __type__="Kesto::ImagesAssembly"><elements>
                <ELEMENT ref="bar" name="Gauge"/>
            </elements></ELEMENT>
            <ELEMENT name="gauge_bar_not_an_image" __type__="Kesto::ImagesAssembly"><elements>
                <ELEMENT ref="prebar" name="Pregauge"/><ELEMENT ref="gauge_plain" name="Gauge"/>
            </elements></ELEMENT>
        </drawables></DrawableRep>)");
        m_repository = std::make_unique<DrawableRepository>("gfx", "sprites.xml", DrawableRepository::kModeXml);
    }
    // The gauges go first because they use drawables of the repository, and the repository goes
    // before the resource folder it was read from.
    void TearDown() override {
        for (auto& gauge : m_gauges) {
            gauge->stop();
            gauge->unload();
        }
        m_gauges.clear();
        m_repository.reset();
        SpriteTest::ResourceRoot::TearDown();
    }

    // The vector holds pointers, so the returned reference stays valid when a later call makes the
    // vector grow.
    MyAnimatedGauge& make(const char* layout, bool horizontal = true, float minimum = 0.0f) {
        m_gauges.push_back(std::make_unique<MyAnimatedGauge>(djb2Hash(layout), horizontal, kMargin, kMargin, minimum));
        MyAnimatedGauge& gauge = *m_gauges.back();
        gauge.load();
        gauge.start();
        return gauge;
    }
    // Paints one frame into a fresh recorder. lastTranslations is replaced at each call, so it
    // belongs to the latest paint.
    std::vector<QuadGraphic::Drawn> paint(MyAnimatedGauge& gauge) {
        QuadGraphic graphic;
        gauge.paint(&graphic);
        EXPECT_EQ(graphic.getStateDepth(), 0) << "every pushed state is popped";
        lastTranslations = graphic.translations;
        return graphic.quads;
    }

    std::vector<std::pair<float, float>> lastTranslations;

private:
    std::unique_ptr<DrawableRepository> m_repository;
    std::vector<std::unique_ptr<MyAnimatedGauge>> m_gauges;
};

// The quads the formulas give for a picture (x0, y0, W, H, anchor, the gauge's scale) at value v.
struct Expected {
    // The fill covers the leading margin and the filled length; the cap is the picture's far
    // margin, moved up against the end of the fill.
    MyAnimatedGauge::Quad fill, cap;
};
// Example: the horizontal bar at 0.7 has a length of 64 and e = 68 + 44.8 = 112.8. At scale 2 the
// fill starts at -200, is 225.6 wide and shows the texels 10 to 122.8. The cap follows at 25.6, is
// 136 wide and shows 142 to 210.
Expected formula(bool horizontal, float x0, float y0, float w, float h, float ax, float ay, float sx, float sy, float v,
                 float minimum = 0.0f) {
    const float length = (horizontal ? w : h) - 2 * kMargin;
    // The minimum replaces a smaller value; it is not added to it.
    const float e = kMargin + length * std::max(minimum, v), b = kMargin;
    if (horizontal) {
        return {{-ax * sx, -ay * sy, e * sx, h * sy, x0, y0, x0 + e, y0 + h},
                {-ax * sx + e * sx, -ay * sy, b * sx, h * sy, x0 + w - b, y0, x0 + w, y0 + h}};
    }
    // The vertical bar is the same with the axes exchanged: the value changes heights and v
    // coordinates, and the width stays whole.
    return {{-ax * sx, -ay * sy, w * sx, e * sy, x0, y0, x0 + w, y0 + e},
            {-ax * sx, -ay * sy + e * sy, w * sx, b * sy, x0, y0 + h - b, x0 + w, y0 + h}};
}

void expectQuad(const MyAnimatedGauge::Quad& got, const MyAnimatedGauge::Quad& want, const char* what) {
    // Names the quad in each failure, since a test compares several of them one after another.
    SCOPED_TRACE(what);
    EXPECT_NEAR(got.x, want.x, 1e-3f);
    EXPECT_NEAR(got.y, want.y, 1e-3f);
    EXPECT_NEAR(got.w, want.w, 1e-3f);
    EXPECT_NEAR(got.h, want.h, 1e-3f);
    EXPECT_NEAR(got.u0, want.u0, 1e-3f);
    EXPECT_NEAR(got.v0, want.v0, 1e-3f);
    EXPECT_NEAR(got.u1, want.u1, 1e-3f);
    EXPECT_NEAR(got.v1, want.v1, 1e-3f);
}

struct Orientation {
    const char* name;
    const char* layout;
    bool horizontal;
    // bar and pregauge: x0, y0, W, H, anchor x, anchor y
    float bar[6];
    float pre[6];
};

// The numbers repeat the clip and anchor attributes of the pictures above; both have to be changed
// together.
const Orientation kOrientations[] = {
    {"Horizontal", "gauge_h", true, {10, 20, 200, 16, 100, 8}, {10, 40, 200, 16, 90, 6}},
    {"Vertical", "gauge_v", false, {300, 4, 16, 200, 8, 200}, {320, 4, 16, 200, 8, 190}},
};

class GaugeOrientation : public Gauge, public testing::WithParamInterface<Orientation> {
protected:
    // The scale 2 by 3 is that of the pictures bar and vbar.
    Expected barAt(float v, float minimum = 0.0f) const {
        const float* p = GetParam().bar;
        return formula(GetParam().horizontal, p[0], p[1], p[2], p[3], p[4], p[5], 2, 3, v, minimum);
    }
    Expected preAt(float v) const {
        // The pregauge is drawn at the gauge picture's scale.
        const float* p = GetParam().pre;
        return formula(GetParam().horizontal, p[0], p[1], p[2], p[3], p[4], p[5], 2, 3, v);
    }
};

TEST_P(GaugeOrientation, AJumpIsDoneAtOnceAndDrawsNoPregauge) {
    MyAnimatedGauge& gauge = make(GetParam().layout, GetParam().horizontal);
    gauge.setValueNow(0.2f);
    gauge.execute(16);
    // A duration of 0 finishes the animation within the call, but the shown value is read only
    // after the next execute.
    gauge.animateTo(0, 0.7f);
    EXPECT_TRUE(gauge.isAnimationDone());
    gauge.execute(16);
    EXPECT_FLOAT_EQ(gauge.getShownValue(), 0.7f);
    const auto quads = paint(gauge);
    ASSERT_EQ(quads.size(), 2u) << "only the bar's fill and end cap";
    expectQuad(quads[0].q, barAt(0.7f).fill, "fill");
    expectQuad(quads[1].q, barAt(0.7f).cap, "cap");
}

// Follows one ramp from rest to its end: first standing, then halfway, where bar, pregauge and end
// effect are all drawn, and last after the target is reached.
TEST_P(GaugeOrientation, ARampShowsThePregaugeAtOnceAndEasesTheBar) {
    MyAnimatedGauge& gauge = make(GetParam().layout, GetParam().horizontal);
    gauge.setValueNow(0.2f);
    gauge.execute(16);
    ASSERT_NE(gauge.getEndEffect(), nullptr);
    EXPECT_TRUE(gauge.getEndEffect()->isStopped()) << "no end effect while the bar stands";

    gauge.animateTo(1000, 0.5f);
    // The pregauge takes the target before any time has passed, while the bar still has to travel.
    EXPECT_FLOAT_EQ(gauge.getShownPregaugeValue(), 0.5f);
    EXPECT_FALSE(gauge.isAnimationDone());
    gauge.execute(500);
    // The ease is the first quarter of a sine. Half the time gives sin(pi/4) = 0.7071, and 0.2 +
    // 0.3 * 0.7071 = 0.4121, which is past the middle at 0.35.
    const float expected = 0.2f + 0.3f * std::sin(std::numbers::pi_v<float> / 4.0f);
    EXPECT_NEAR(gauge.getShownValue(), expected, 1e-4f);
    EXPECT_NEAR(gauge.getShownValue(), 0.412f, 1e-3f);
    EXPECT_TRUE(gauge.isAnimating());
    EXPECT_FALSE(gauge.getEndEffect()->isStopped()) << "the end effect plays while the bar grows";

    auto quads = paint(gauge);
    // At least four, because the end effect adds its own quad after these.
    ASSERT_GE(quads.size(), 4u) << "pregauge, then bar";
    expectQuad(quads[0].q, preAt(0.5f).fill, "pregauge fill");
    expectQuad(quads[1].q, preAt(0.5f).cap, "pregauge cap");
    expectQuad(quads[2].q, barAt(gauge.getShownValue()).fill, "bar fill");
    expectQuad(quads[3].q, barAt(gauge.getShownValue()).cap, "bar cap");

    // The end effect sits at sx (e - W/2 + b) across or sy (e - H + b) down.
    ASSERT_EQ(lastTranslations.size(), 1u);
    const float* bar = GetParam().bar;
    const float length = (GetParam().horizontal ? bar[2] : bar[3]) - 2 * kMargin;
    // At a shown value of 0.4121 the end lies at 68 + 26.38 = 94.38. Across that gives 2 * (94.38
    // - 100 + 68) = 124.75, and down 3 * (94.38 - 200 + 68) = -112.87.
    const float end = kMargin + length * gauge.getShownValue();
    if (GetParam().horizontal) {
        EXPECT_NEAR(lastTranslations[0].first, 2 * (end - bar[2] / 2 + kMargin), 1e-3f);
        EXPECT_EQ(lastTranslations[0].second, 0.0f);
    } else {
        EXPECT_EQ(lastTranslations[0].first, 0.0f);
        EXPECT_NEAR(lastTranslations[0].second, 3 * (end - bar[3] + kMargin), 1e-3f);
    }

    // Makes 1100 ms in all. The time beyond the ramp must leave the bar at the target and not
    // carry it further along the sine.
    gauge.execute(600);
    EXPECT_TRUE(gauge.isAnimationDone());
    EXPECT_FLOAT_EQ(gauge.getShownValue(), 0.5f);
    // Another frame is run before the end effect is expected to have stopped.
    gauge.execute(16);
    EXPECT_TRUE(gauge.getEndEffect()->isStopped());
    quads = paint(gauge);
    EXPECT_EQ(quads.size(), 2u) << "no pregauge once the ramp is over";
}

// At value 0 the bar is drawn as at 0.03, with the end at 68 + 0.03 * 64 = 69.92 texels.
TEST_P(GaugeOrientation, TheMinimumKeepsAPartOfTheBarShown) {
    MyAnimatedGauge& gauge = make(GetParam().layout, GetParam().horizontal, 0.03f);
    gauge.setValueNow(0.0f);
    gauge.execute(16);
    const auto quads = paint(gauge);
    ASSERT_EQ(quads.size(), 2u);
    expectQuad(quads[0].q, barAt(0.0f, 0.03f).fill, "fill at 3 %");
    const float length = (GetParam().horizontal ? GetParam().bar[2] : GetParam().bar[3]) - 2 * kMargin;
    // Divides the scale out again, which leaves the length in texels.
    const float shown = GetParam().horizontal ? quads[0].q.w / 2 : quads[0].q.h / 3;
    EXPECT_NEAR(shown, kMargin + 0.03f * length, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Bars, GaugeOrientation, testing::ValuesIn(kOrientations),
                         [](const testing::TestParamInfo<Orientation>& info) { return std::string(info.param.name); });

TEST_F(Gauge, ARampDownwardsKeepsTheEndEffectStopped) {
    MyAnimatedGauge& gauge = make("gauge_h");
    gauge.setValueNow(0.8f);
    gauge.execute(16);
    gauge.animateTo(1000, 0.3f);
    float last = 0.8f;
    // Five steps of 150 ms make 750, so the ramp of 1000 is still running at each check and the
    // value must fall every time.
    for (int i = 0; i < 5; ++i) {
        gauge.execute(150);
        EXPECT_LT(gauge.getShownValue(), last);
        last = gauge.getShownValue();
        EXPECT_TRUE(gauge.getEndEffect()->isStopped()) << "step " << i;
    }
}

// The second ramp starts at 0.2, the start of the first, although 0.412 is on show. Halfway it
// gives 0.2 + 0.7 * 0.7071 = 0.695; starting from the shown value would give about 0.757.
TEST_F(Gauge, ANewRampRestartsFromTheRampsStartNotFromWhatIsShown) {
    MyAnimatedGauge& gauge = make("gauge_h");
    gauge.setValueNow(0.2f);
    gauge.execute(16);
    gauge.animateTo(1000, 0.5f);
    gauge.execute(500);
    gauge.animateTo(1000, 0.9f);
    EXPECT_FLOAT_EQ(gauge.getShownPregaugeValue(), 0.9f);
    gauge.execute(500);
    EXPECT_NEAR(gauge.getShownValue(), 0.2f + 0.7f * std::sin(std::numbers::pi_v<float> / 4.0f), 1e-4f);
}

TEST_F(Gauge, ThePulsingFillChangesTheAlphaOnlyWhileTheGaugeAnimates) {
    MyAnimatedGauge& gauge = make("gauge_h");
    // The gauge takes ownership of the animation, so it is not deleted here.
    gauge.setFillAnimation(new FillAnimationSinAlpha(0.5f, 5.0f, std::numbers::pi / 2, 0.5f));
    gauge.setValueNow(0.2f);
    gauge.execute(16);
    for (const auto& drawn : paint(gauge)) EXPECT_FLOAT_EQ(drawn.alpha, 1.0f) << "standing still";

    gauge.animateTo(1000, 0.6f);
    gauge.execute(130);
    const auto quads = paint(gauge);
    ASSERT_EQ(quads.size(), 5u) << "pregauge, bar and the end effect";
    // The wave's time runs in seconds from the start of the ramp, without the 16 ms before it. At
    // 0.13 the sine is -0.588, so the alpha is 1 + 0.5 - 0.294 = 1.206; it is not cut at 1.
    const float pulsed = 1.0f + 0.5f + 0.5f * static_cast<float>(std::sin(std::numbers::pi / 2 + 2 * std::numbers::pi * 5 * 0.13));
    // Quads 0 and 1 are the pregauge and 2 and 3 the bar. An alpha that was not restored would
    // show in the order of drawing.
    EXPECT_FLOAT_EQ(quads[0].alpha, 1.0f) << "the pregauge is not pulsed";
    EXPECT_FLOAT_EQ(quads[1].alpha, 1.0f);
    EXPECT_NEAR(quads[2].alpha, pulsed, 1e-5f);
    EXPECT_NEAR(quads[3].alpha, pulsed, 1e-5f);

    // The first call runs past the end of the ramp, and the next frame is already one at rest.
    gauge.execute(2000);
    gauge.execute(16);
    for (const auto& drawn : paint(gauge)) EXPECT_FLOAT_EQ(drawn.alpha, 1.0f) << "after the ramp";
}

TEST(FillAnimationSinAlpha, AddsOffsetAndWaveToTheCurrentAlpha) {
    struct Case {
        float alpha;
        double t;
        float want;
    } cases[] = {
        {0.2f, 0.0, 0.2f + 0.5f + 0.5f},  // sin(pi/2)
        {1.0f, 0.1, 1.0f + 0.5f - 0.5f},  // sin(pi/2 + pi)
        {0.5f, 0.05, 0.5f + 0.5f + 0.0f}, // sin(pi)
    };
    for (const Case& c : cases) {
        // A new graphic for each case, because apply adds to the alpha it finds and the cases
        // would otherwise build on each other.
        Graphic graphic;
        graphic.setAlpha(c.alpha);
        FillAnimationSinAlpha(0.5f, 5.0f, std::numbers::pi / 2, 0.5f).apply(&graphic, c.t);
        EXPECT_NEAR(graphic.getAlpha(), c.want, 1e-5f) << "t " << c.t;
    }
}

// Counts the animations deleted through the interface.
int g_deleted = 0;
// Lets a test see when the gauge deletes an animation, and that the derived destructor runs.
class CountedAnimation : public FillAnimation {
public:
    ~CountedAnimation() override { ++g_deleted; }
    void apply(Graphic*, double) override {}
};

// The gauge is a local in an inner block, not made by make, so that its destruction falls between
// the two checks. It is never loaded, so owning the animation does not depend on having pictures.
TEST_F(Gauge, TheGaugeDeletesItsFillAnimationsThroughTheInterface) {
    g_deleted = 0;
    {
        MyAnimatedGauge gauge(djb2Hash("gauge_plain"), true, kMargin, kMargin, 0.0f);
        gauge.setFillAnimation(new CountedAnimation());
        // Replacing deletes the first animation at once, so the count is 1 while the gauge is
        // still alive.
        gauge.setFillAnimation(new CountedAnimation());
        EXPECT_EQ(g_deleted, 1) << "the previous one goes";
    }
    EXPECT_EQ(g_deleted, 2) << "the last one goes with the gauge";
}

struct MissingCase {
    const char* name;
    const char* layout;
    // The element name with its quotes, as it has to appear in the log. The quotes keep "Gauge"
    // from matching inside another word.
    const char* message;
};

class GaugeMissingPicture : public Gauge, public testing::WithParamInterface<MissingCase> {};

TEST_P(GaugeMissingPicture, IsReportedAndDrawsNothing) {
    // The capture surrounds make because the gauge looks for its pictures when it loads.
    testing::internal::CaptureStdout();
    MyAnimatedGauge& gauge = make(GetParam().layout);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find(GetParam().message), std::string::npos) << out;
    EXPECT_NE(out.find(GetParam().layout), std::string::npos) << out;
    EXPECT_FALSE(gauge.hasImages());
    // The ordinary calls must still work without pictures, as the owner of a gauge goes on driving
    // it.
    gauge.setValueNow(0.3f);
    gauge.animateTo(500, 0.9f);
    gauge.execute(100);
    QuadGraphic graphic;
    gauge.paint(&graphic);
    EXPECT_TRUE(graphic.quads.empty());
    // The end effect must not be placed either, although gauge_without_bar does have one.
    EXPECT_TRUE(graphic.translations.empty());
}

// In the third layout the element exists but refers to another assembly, which is treated like a
// missing picture.
INSTANTIATE_TEST_SUITE_P(Layouts, GaugeMissingPicture,
                         testing::Values(MissingCase{"NoGauge", "gauge_without_bar", "\"Gauge\""},
                                         MissingCase{"NoPregauge", "gauge_without_pregauge", "\"Pregauge\""},
                                         MissingCase{"GaugeIsNoImage", "gauge_bar_not_an_image", "\"Gauge\""}),
                         [](const testing::TestParamInfo<MissingCase>& info) { return std::string(info.param.name); });

// The parameter is the target of the ramp, from empty through full to 3.0, far above full.
class GaugeNarrowPicture : public Gauge, public testing::WithParamInterface<float> {};

TEST_P(GaugeNarrowPicture, KeepsTheFillWithinThePicture) {
    // 100 texels across, margins of 68 and 68: the fillable length would be -36.
    MyAnimatedGauge& gauge = make("gauge_narrow");
    EXPECT_GE(gauge.getFillableLength(), 0.0f);
    gauge.setValueNow(0.1f);
    gauge.execute(16);
    gauge.animateTo(1000, GetParam());
    // Stops in the middle of the ramp, so the pregauge is drawn as well. The layout has no end
    // effect, which leaves the four quads expected below.
    gauge.execute(400);
    const auto quads = paint(gauge);
    ASSERT_EQ(quads.size(), 4u);
    for (const auto& drawn : quads) {
        // The picture covers the texels 50 to 150 across and 60 to 70 down. A negative length
        // carried into the quads would give a negative width, swapped edges or texels of a
        // neighbouring picture.
        const MyAnimatedGauge::Quad& q = drawn.q;
        EXPECT_GE(q.w, 0.0f);
        EXPECT_GE(q.h, 0.0f);
        EXPECT_GE(q.u0, 50.0f);
        EXPECT_LE(q.u1, 150.0f);
        EXPECT_LE(q.u0, q.u1);
        EXPECT_GE(q.v0, 60.0f);
        EXPECT_LE(q.v1, 70.0f);
    }
    // The end of the fill is counted from the picture's edge, so its range is 0 to 100 and not 50
    // to 150.
    const float e = gauge.fillEnd(gauge.getShownValue());
    EXPECT_GE(e, 0.0f);
    EXPECT_LE(e, 100.0f);
}

INSTANTIATE_TEST_SUITE_P(Values, GaugeNarrowPicture, testing::Values(0.0f, 0.5f, 1.0f, 3.0f),
                         [](const testing::TestParamInfo<float>& info) {
                             // A test name cannot contain a decimal point, so 0.5 becomes Value5
                             // and 3.0 becomes Value30. Values that differ only from the second
                             // decimal on would get the same name.
                             return "Value" + std::to_string(static_cast<int>(info.param * 10));
                         });

} // namespace
