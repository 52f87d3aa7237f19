// Code-built drawables in a frame: the program runs headless for a few frames of a state that
// paints, from the game's own drawable repository, a sliced bar made of the sub-images
// "slicedbar_start" (red), "slicedbar_middle" (green) and "slicedbar_end" (blue) along a segment
// across the lower half of the screen, and a dynamic view of the layout "banner" whose part
// "badge" is replaced by the sub-image "signal_green". The bar's three colours must follow in
// order along the segment, the middle stretched from one cap to the other; the badge's place must
// show the green replacement under the part's tint instead of the orange badge. The picture is
// kept as test-data/sprites/slicedbar.png.

#include "engine/app/GameState.h"
#include "engine/core/device/DeviceMgr.h"
#include "engine/core/hash/HashedName.h"
#include "engine/graphics/Graphic.h"
#include "engine/graphics/SpriteBatcher.h"
#include "engine/ui/DynamicDrawableView.h"
#include "engine/ui/SlicedLineView.h"
#include "game/root/GAMEApplication.h"

#include "support/BasicProgramServices.h"
#include "support/ShellScreenshot.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Kesto;

namespace {

// The bar: from (200, 700) to (1720, 700), 60 thick; its 24 x 24 caps are 60 long.
constexpr float kBarY = 700.0f, kBarFrom = 200.0f, kBarTo = 1720.0f, kBarThickness = 60.0f;

struct Seen {
    bool replaced = false;
    float startCapEnd = 0.0f, endCapStart = 0.0f;
    int framesPainted = 0;
};
Seen g_seen;

// The banner with its badge shown as the green light.
class BannerView : public DynamicDrawableView {
public:
    BannerView() { setDrawable(djb2Hash("banner")); }
    void createElement(Drawable*, uint32_t hash, GameElement*& out) override {
        bindElementByHash(hash, djb2Hash("badge"), m_badge, djb2Hash("signal_green"), out);
    }
    GameElement* getBadge() const { return m_badge; }

private:
    GameElement* m_badge = nullptr;
};

class SlicedBarState : public GameState {
public:
    ~SlicedBarState() override {
        if (m_banner) m_banner->unload();
        m_bar.unload();
    }

    void paintState(Graphic* graphic) override {
        graphic->clear(Color4{0.0f, 0.0f, 0.0f, 1.0f}, 1, true, true);
        if (!m_banner) build();
        Graphic* batcher = graphic->getSpriteBatcher();
        ASSERT_NE(batcher, nullptr);
        batcher->beginPaint();
        m_banner->paint(batcher);
        m_bar.paint(batcher);
        batcher->endPaint();
        ++g_seen.framesPainted;
    }

private:
    void build() {
        m_banner = std::make_unique<BannerView>();
        g_seen.replaced = m_banner->getBadge() != nullptr;
        m_banner->load();
        m_banner->start();
        m_bar.setImages(Segment2({kBarFrom, kBarY}, {kBarTo, kBarY}), djb2Hash("slicedbar_middle"),
                        djb2Hash("slicedbar_start"), djb2Hash("slicedbar_end"), kBarThickness);
        m_bar.load();
        m_bar.start();
        g_seen.startCapEnd = m_bar.getStartCap().getSegment().x1;
        g_seen.endCapStart = m_bar.getEndCap().getSegment().x0;
    }

    std::unique_ptr<BannerView> m_banner;
    SlicedLineView m_bar;
};

class SlicedBarApplication : public GAMEApplication {
public:
    GameState* createState(int32_t kind) override {
        return kind == 0 ? new SlicedBarState() : GAMEApplication::createState(kind);
    }
};

float atX(float logicalX) { return logicalX / 1920.0f; }
float atY(float logicalY) { return logicalY / 1080.0f; }

// The atlas colours (tools/sprites).
constexpr int kRed[3] = {230, 40, 40};
constexpr int kGreen[3] = {40, 200, 60};
constexpr int kBlue[3] = {40, 80, 230};

KestoTest::PixelSample onBar(const char* what, float x, const int* c) { return {what, atX(x), atY(kBarY), c[0], c[1], c[2]}; }

TEST(SlicedBarScreenshot, TheBarsColoursFollowInOrderAndTheReplacedPartShows) {
    g_seen = Seen{};
    KestoTest::BasicProgramServices services;
    const KestoTest::ShotImage image = KestoTest::runShellScreenshot(
        true, "sprites", "slicedbar.png", "6", services, []() -> GAMEApplication* { return new SlicedBarApplication(); });
    ASSERT_GT(image.width, 0u);
    ASSERT_EQ(image.width * 9, image.height * 16) << "a 16:9 frame";
    EXPECT_GT(g_seen.framesPainted, 0);
    EXPECT_TRUE(g_seen.replaced) << "the badge was bound to the green light";
    EXPECT_FLOAT_EQ(g_seen.startCapEnd, kBarFrom + kBarThickness);
    EXPECT_FLOAT_EQ(g_seen.endCapStart, kBarTo - kBarThickness);

    const int black[3] = {0, 0, 0};
    std::vector<KestoTest::PixelSample> samples = {
        onBar("clear before the bar", kBarFrom - 20.0f, black),
        onBar("start cap", kBarFrom + 30.0f, kRed),
        // The middle's 24 texels cover the 1400 units between the caps.
        onBar("middle next to the start cap", kBarFrom + 80.0f, kGreen),
        onBar("middle at the centre", 960.0f, kGreen),
        onBar("middle next to the end cap", kBarTo - 80.0f, kGreen),
        onBar("end cap", kBarTo - 30.0f, kBlue),
        onBar("clear after the bar", kBarTo + 20.0f, black),
        {"middle's upper half", atX(960.0f), atY(kBarY - 25.0f), kGreen[0], kGreen[1], kGreen[2]},
        {"clear above the bar", atX(960.0f), atY(kBarY - 40.0f), 0, 0, 0},
        {"clear below the bar", atX(960.0f), atY(kBarY + 40.0f), 0, 0, 0},
        // The banner's band is its own; the badge (centred at (480, 378), green times 0.4) is the
        // green light in place of the orange look.
        {"the banner's band", atX(960.0f), atY(90.0f), kBlue[0], kBlue[1], kBlue[2]},
        {"the replaced badge, tinted", atX(480.0f), atY(378.0f), kGreen[0], 80, kGreen[2]},
    };
    KestoTest::expectPixels(image, samples, 6);
}

} // namespace
