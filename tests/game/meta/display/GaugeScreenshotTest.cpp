// The menus' shared background and a gauge over it, in frames of the program run headless from its
// own resource tree. The background ("MENU_Fond_set") is painted in a colour under a scaled and
// translated matrix: it still covers every pixel of the screen with its backdrop (state 0, the
// lesson's dark teal) in that colour. A gauge ("MENU_Gauge_set", margins 68 and 68) standing at
// 0.5 is painted over it with its origin at (W/2, 0.8 H): the bar's ink stops where the fill
// ends, at the origin. Once
// with the logical screen larger than the picture in pixels and once smaller; the first picture is
// kept as test-data/menus/gauge.png.

#include "engine/app/GameState.h"
#include "engine/core/device/DeviceMgr.h"
#include "engine/core/hash/HashedName.h"
#include "engine/graphics/Graphic.h"
#include "engine/graphics/SpriteBatcher.h"
#include "game/meta/ColoredBGDrawable.h"
#include "game/root/GAMEApplication.h"
#include "game/root/GameStartupServices.h"
#include "game/widgets/MyAnimatedGauge.h"

#include "support/ShellScreenshot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>

using namespace Kesto;

namespace {

constexpr float kFill[3] = {0.8f, 0.3f, 0.6f};
// The lesson's backdrop of "MENU_Fond_bg" (state 0), from the atlas.
constexpr float kBackdrop[3] = {18.0f, 62.0f, 72.0f};
// The gauge pictures: 256 x 16 texels anchored at their centre, scale 4; the gauge is drawn at
// half size on a screen 1920 units wide.
constexpr float kGaugeHalfW = 512.0f, kGaugeHalfH = 32.0f;

struct Seen {
    bool built = false;
    float logicalW = 0, logicalH = 0;
    int32_t pixelW = 0, pixelH = 0;
    float gaugeScale = 1.0f;
    float shownValue = -1.0f;
};
bool g_smaller = false;
Seen g_seen;

class BackgroundState : public GameState {
public:
    ~BackgroundState() override {
        for (GameElement* element : {static_cast<GameElement*>(m_background.get()), static_cast<GameElement*>(m_gauge.get())}) {
            if (!element) continue;
            element->stop();
            element->unload();
        }
    }

    int32_t update(int64_t) override {
        if (!g_seen.built) build();
        return -1;
    }

    void paintState(Graphic* graphic) override {
        if (!g_seen.built || !graphic) return;
        Graphic* batcher = graphic->getSpriteBatcher();
        Graphic* target = batcher ? batcher : graphic;
        if (batcher) batcher->beginPaint();
        target->pushState();
        target->setColor(kFill[0], kFill[1], kFill[2]);
        target->translate(g_seen.logicalW * 0.3f, g_seen.logicalH * 0.2f, 0.0f);
        target->scale(0.4f, 0.6f, 1.0f);
        m_background->paint(target);
        target->popState();
        target->pushState();
        target->translate(g_seen.logicalW * 0.5f, g_seen.logicalH * 0.8f, 0.0f);
        target->scale(g_seen.gaugeScale, g_seen.gaugeScale, 1.0f);
        m_gauge->paint(target);
        target->popState();
        if (batcher) batcher->endPaint();
    }

private:
    void build() {
        DeviceMgr* device = DeviceMgr::getSingleton();
        ASSERT_NE(device, nullptr);
        g_seen.pixelW = device->getPhysicalWidth();
        g_seen.pixelH = device->getPhysicalHeight();
        if (g_smaller) device->setLogicalSize(g_seen.pixelW / 2, g_seen.pixelH / 2);
        g_seen.logicalW = float(device->getLogicalWidth());
        g_seen.logicalH = float(device->getLogicalHeight());
        g_seen.gaugeScale = 0.5f * g_seen.logicalW / 1920.0f;
        m_background = std::make_unique<ColoredBGDrawable>(HashedName("MENU_Fond_set").value);
        m_background->load();
        m_background->start();
        m_gauge = std::make_unique<MyAnimatedGauge>(HashedName("MENU_Gauge_set").value, true, 68.0f, 68.0f, 0.0f);
        ASSERT_TRUE(m_gauge->hasImages()) << "the game's gauge layout has both pictures";
        m_gauge->load();
        m_gauge->start();
        m_gauge->setValueNow(0.5f);
        m_gauge->execute(16);
        g_seen.shownValue = m_gauge->getShownValue();
        g_seen.built = true;
    }

    std::unique_ptr<ColoredBGDrawable> m_background;
    std::unique_ptr<MyAnimatedGauge> m_gauge;
};

class BackgroundApplication : public GAMEApplication {
public:
    GameState* createState(int32_t kind) override {
        return kind == 0 ? new BackgroundState() : GAMEApplication::createState(kind);
    }
};

KestoTest::ShotImage run(bool smaller, const char* name) {
    g_smaller = smaller;
    g_seen = Seen{};
    GameStartupServices services;
    return KestoTest::runShellScreenshot(true, "menus", name, "3", services,
                                         []() -> GAMEApplication* { return new BackgroundApplication(); });
}

int channel(float v) { return static_cast<int>(std::lround(v * 255.0f)); }

int backdrop(int i) { return channel(kBackdrop[i] / 255.0f * kFill[i]); }
bool isBackdrop(const unsigned char* p) {
    return std::abs(p[0] - backdrop(0)) <= 3 && std::abs(p[1] - backdrop(1)) <= 3 && std::abs(p[2] - backdrop(2)) <= 3;
}
// The gauge's green (60, 220, 90), told from the fill by its green channel.
bool isInk(const unsigned char* p) { return p[1] > 150 && p[0] < 150; }

void checkPicture(const KestoTest::ShotImage& image) {
    ASSERT_TRUE(g_seen.built);
    ASSERT_EQ(int32_t(image.width), g_seen.pixelW);
    ASSERT_EQ(int32_t(image.height), g_seen.pixelH);
    EXPECT_FLOAT_EQ(g_seen.shownValue, 0.5f);
    const float k = float(image.width) / g_seen.logicalW; // pixels per logical unit
    const float gx = g_seen.logicalW * 0.5f, gy = g_seen.logicalH * 0.8f, gs = g_seen.gaugeScale;
    // Logical rectangles (with two pixels of slack) that the layout and the gauge cover.
    const float slack = 2.0f / k;
    auto inside = [&](float x, float y, float x0, float y0, float x1, float y1) {
        return x >= x0 - slack && x <= x1 + slack && y >= y0 - slack && y <= y1 + slack;
    };
    int notFilled = 0, firstX = -1, firstY = -1;
    for (unsigned py = 0; py < image.height; ++py) {
        for (unsigned px = 0; px < image.width; ++px) {
            const float x = (float(px) + 0.5f) / k, y = (float(py) + 0.5f) / k;
            if (inside(x, y, gx - kGaugeHalfW * gs, gy - kGaugeHalfH * gs, gx + kGaugeHalfW * gs, gy + kGaugeHalfH * gs)) continue;
            if (!isBackdrop(&image.rgba[(size_t(py) * image.width + px) * 4])) {
                if (notFilled++ == 0) firstX = int(px), firstY = int(py);
            }
        }
    }
    EXPECT_EQ(notFilled, 0) << "first pixel without the backdrop at (" << firstX << ", " << firstY << ")";

    // Along the middle row of the bar: ink up to the origin, the fill colour after it.
    const unsigned row = unsigned(gy * k);
    int lastInk = -1;
    const int from = int((gx - kGaugeHalfW * gs) * k), to = int((gx + kGaugeHalfW * gs) * k);
    for (int px = from; px <= to; ++px) {
        if (isInk(&image.rgba[(size_t(row) * image.width + unsigned(px)) * 4])) lastInk = px;
    }
    const float end = gx * k; // e = 68 + 120 x 0.5 = 128 texels: the anchor, at the origin
    EXPECT_NEAR(float(lastInk + 1), end, 1.0f) << "the bar's ink stops where the fill ends";
    EXPECT_TRUE(isInk(&image.rgba[(size_t(row) * image.width + unsigned(end - 20.0f)) * 4])) << "ink before the end";
    EXPECT_TRUE(isBackdrop(&image.rgba[(size_t(row) * image.width + unsigned(end + 20.0f)) * 4])) << "the backdrop after it";
}

} // namespace

TEST(GaugeScreenshot, TheBackgroundFillsTheScreenAndTheBarStopsAtItsValue) {
    const KestoTest::ShotImage larger = run(false, "gauge.png");
    EXPECT_GT(g_seen.logicalW, float(g_seen.pixelW)) << "the logical screen is larger than the picture";
    checkPicture(larger);

    const KestoTest::ShotImage smaller = run(true, "gauge-smaller.png");
    EXPECT_LT(g_seen.logicalW, float(g_seen.pixelW)) << "the logical screen is smaller than the picture";
    checkPicture(smaller);
}
