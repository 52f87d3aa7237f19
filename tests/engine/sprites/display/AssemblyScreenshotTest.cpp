// An assembly in a frame: the program runs headless for a few frames of a state that paints, from
// the game's own drawable repository, the assembly "banner" twice: once on the 1920 x 1080 logical
// screen, and once, lower down, with the logical screen set to 960 x 540 (the layouts invalidated
// as a resolution change does) under a graphic scale of 2. Its blue band is stretched between the
// left and right edges of the screen, so both bands must cover the frame's whole width; its
// orange badge is turned by 45 degrees and tinted, so the badge's pixels show the tinted colour
// where only the turned square reaches and the clear colour where only the upright one would. The
// picture is kept as test-data/sprites/assembly.png.

#include "engine/app/GameState.h"
#include "engine/core/device/DeviceMgr.h"
#include "engine/core/hash/HashedName.h"
#include "engine/graphics/Graphic.h"
#include "engine/graphics/SpriteBatcher.h"
#include "engine/sprites/AssemblyView.h"
#include "engine/sprites/Drawable.h"
#include "engine/sprites/DrawableRepository.h"
#include "engine/sprites/ImagesAssembly.h"
#include "game/root/GAMEApplication.h"

#include "support/BasicProgramServices.h"
#include "support/ShellScreenshot.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Kesto;

namespace {

// Where the second copy is painted, and how much larger.
constexpr float kLowerOffset = 540.0f;
constexpr float kLowerScale = 2.0f;

int g_framesPainted = 0;
// The band's resolved horizontal scale in each pass: the screen width over the swatch's 32 texels.
float g_bandScale[2] = {0.0f, 0.0f};

void setLogicalSize(int32_t width, int32_t height) {
    DeviceMgr::getSingleton()->setLogicalSize(width, height);
    DrawableRepository::getGlobal()->invalidateLayouts();
}

class AssemblyState : public GameState {
public:
    void paintState(Graphic* graphic) override {
        graphic->clear(Color4{0.0f, 0.0f, 0.0f, 1.0f}, 1, true, true);
        if (!m_built) build();
        if (!m_view) return;
        Graphic* batcher = graphic->getSpriteBatcher();
        ASSERT_NE(batcher, nullptr);
        const auto* assembly = static_cast<ImagesAssembly*>(m_view->getDrawable());
        const int32_t width = DeviceMgr::getSingleton()->getLogicalWidth();
        const int32_t height = DeviceMgr::getSingleton()->getLogicalHeight();
        batcher->beginPaint();
        m_view->paint(batcher);
        g_bandScale[0] = assembly->getElement(0)->resolveScaleX();

        setLogicalSize(width / 2, height / 2);
        batcher->pushState();
        batcher->translate(0.0f, kLowerOffset, 0.0f);
        batcher->scale(kLowerScale, kLowerScale, 1.0f);
        m_view->paint(batcher);
        batcher->popState();
        g_bandScale[1] = assembly->getElement(0)->resolveScaleX();
        setLogicalSize(width, height);

        batcher->endPaint();
        ++g_framesPainted;
    }

private:
    void build() {
        m_built = true;
        m_view.reset(static_cast<AssemblyView*>(createDrawableView(djb2Hash("banner"), nullptr)));
        ASSERT_NE(m_view, nullptr);
        m_view->load();
        m_view->start();
    }

    bool m_built = false;
    std::unique_ptr<AssemblyView> m_view;
};

class AssemblyApplication : public GAMEApplication {
public:
    GameState* createState(int32_t kind) override {
        return kind == 0 ? new AssemblyState() : GAMEApplication::createState(kind);
    }
};

float atX(float logicalX) { return logicalX / 1920.0f; }
float atY(float logicalY) { return logicalY / 1080.0f; }

TEST(AssemblyScreenshot, TheBandSpansTheScreenAtBothSizesAndTheTurnedBadgeShowsItsTint) {
    KestoTest::BasicProgramServices services;
    const KestoTest::ShotImage image = KestoTest::runShellScreenshot(
        true, "sprites", "assembly.png", "6", services, []() -> GAMEApplication* { return new AssemblyApplication(); });
    ASSERT_GT(image.width, 0u);
    ASSERT_EQ(image.width * 9, image.height * 16) << "a 16:9 frame";
    EXPECT_GT(g_framesPainted, 0);
    EXPECT_FLOAT_EQ(g_bandScale[0], 1920.0f / 32.0f);
    EXPECT_FLOAT_EQ(g_bandScale[1], 960.0f / 32.0f);

    std::vector<KestoTest::PixelSample> samples;
    // The bands: logical rows 40..140, the lower one at 540 + 2 x (40..140). Stretched 60 times, the
    // swatch's outer half texels blend with its neighbours in the atlas over the outer 30 units: the
    // pure colour is checked inside them, and the very first and last columns only for being covered.
    const float bandRows[] = {90.0f, kLowerOffset + kLowerScale * 90.0f};
    for (float x : {40.0f, 960.0f, 1880.0f}) {
        samples.push_back({"band on the full screen", atX(x), atY(bandRows[0]), 40, 80, 230});
        samples.push_back({"band on the half screen", atX(x), atY(bandRows[1]), 40, 80, 230});
    }
    for (float row : bandRows) {
        for (unsigned column : {0u, image.width - 1}) {
            const unsigned char* p = &image.rgba[(static_cast<size_t>(atY(row) * static_cast<float>(image.height)) *
                                                      image.width +
                                                  column) *
                                                 4];
            EXPECT_GT(p[0] + p[1] + p[2], 150) << "the band reaches column " << column << " at row " << row;
        }
    }
    samples.push_back({"clear colour above the band", atX(960.0f), atY(20.0f), 0, 0, 0});
    samples.push_back({"clear colour between the bands", atX(1500.0f), atY(560.0f), 0, 0, 0});
    // The badge: centred at (480, 378), a square of 128 turned by 45 degrees (corners 90.5 from the
    // centre along the axes, edges 64 from it along the diagonals); orange (250, 150, 20) with its
    // green times 0.4.
    const float cx = 480.0f, cy = 378.0f;
    samples.push_back({"badge centre, tinted", atX(cx), atY(cy), 250, 60, 20});
    samples.push_back({"badge corner towards the right, beyond an upright square", atX(cx + 76.0f), atY(cy), 250, 60, 20});
    samples.push_back({"badge corner towards the top, beyond an upright square", atX(cx), atY(cy - 76.0f), 250, 60, 20});
    samples.push_back({"outside the turned badge, inside an upright one", atX(cx + 54.0f), atY(cy + 54.0f), 0, 0, 0});
    KestoTest::expectPixels(image, samples, 4);
}

} // namespace
