// A patch image in a frame: the program runs headless for a few frames of a state that paints,
// from the game's own drawable repository, the patch image "patch" twice: at rest on the left, and
// on the right with its corner bone moved down and to the right. The image lays a 2 x 2 grid of
// mesh quads over the atlas's four coloured quarters, so the screenshot is checked by pixel: each
// colour sits in its quadrant, and on the right the bottom-right colour reaches the moved corner,
// where the resting image leaves the clear colour. The picture is kept as
// test-data/sprites/patch.png.

#include "engine/app/GameState.h"
#include "engine/core/hash/HashedName.h"
#include "engine/graphics/Graphic.h"
#include "engine/graphics/SpriteBatcher.h"
#include "engine/sprites/Drawable.h"
#include "engine/sprites/PatchSIView.h"
#include "game/root/GAMEApplication.h"

#include "support/BasicProgramServices.h"
#include "support/ShellScreenshot.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Kesto;

namespace {

// Logical placement on the 1920 x 1080 screen: the two images' anchors along one row. Each image
// is 256 units wide (its 32 texels scaled by 8), a quadrant 128.
constexpr float kRowY = 540.0f;
constexpr float kColumns[] = {640.0f, 1280.0f};
// The bent image's corner bone: at rest it starts on the corner (128, 128) from the anchor; it is
// moved by (96, 96).
constexpr float kMove = 96.0f;

int g_framesPainted = 0;
uint32_t g_vertexCount = 0;

class PatchState : public GameState {
public:
    void paintState(Graphic* graphic) override {
        graphic->clear(Color4{0.0f, 0.0f, 0.0f, 1.0f}, 1, true, true);
        if (!m_built) build();
        Graphic* batcher = graphic->getSpriteBatcher();
        ASSERT_NE(batcher, nullptr);
        batcher->beginPaint();
        for (int i = 0; i < 2; ++i) {
            if (!m_views[i]) continue;
            batcher->pushState();
            batcher->translate(kColumns[i], kRowY, 0.0f);
            m_views[i]->paint(batcher);
            batcher->popState();
        }
        batcher->endPaint();
        ++g_framesPainted;
    }

private:
    void build() {
        m_built = true;
        for (int i = 0; i < 2; ++i) {
            m_views[i].reset(dynamic_cast<PatchSIView*>(createDrawableView(djb2Hash("patch"), nullptr)));
            ASSERT_NE(m_views[i], nullptr);
            m_views[i]->load();
            m_views[i]->setVisible(true);
        }
        g_vertexCount = m_views[0]->getVertexCount();
        Matrix23 bent = m_views[1]->getBoneMatrix(0);
        bent.m02 += kMove;
        bent.m12 += kMove;
        m_views[1]->executeHook(0);
        m_views[1]->setBoneMatrix(0, bent);
        m_views[1]->updateDeformation();
    }

    bool m_built = false;
    std::unique_ptr<PatchSIView> m_views[2];
};

class PatchApplication : public GAMEApplication {
public:
    GameState* createState(int32_t kind) override {
        return kind == 0 ? new PatchState() : GAMEApplication::createState(kind);
    }
};

float atX(float logicalX) { return logicalX / 1920.0f; }
float atY(float logicalY) { return logicalY / 1080.0f; }

TEST(PatchScreenshot, TheQuartersSitInTheirQuadrantsAndFollowTheMovedCorner) {
    KestoTest::BasicProgramServices services;
    const KestoTest::ShotImage image = KestoTest::runShellScreenshot(
        true, "sprites", "patch.png", "6", services, []() -> GAMEApplication* { return new PatchApplication(); });
    ASSERT_GT(image.width, 0u);
    EXPECT_GT(g_framesPainted, 0);
    EXPECT_EQ(g_vertexCount, 4u * 25u) << "four quads of 5 x 5 vertices";

    const struct {
        const char* what;
        float dx, dy;
        int r, g, b;
    } quarters[] = {{"top left: red", -64, -64, 230, 40, 40},
                    {"top right: green", 64, -64, 40, 200, 60},
                    {"bottom left: blue", -64, 64, 40, 80, 230},
                    {"bottom right: yellow", 64, 64, 250, 220, 30}};
    std::vector<KestoTest::PixelSample> samples;
    for (int i = 0; i < 2; ++i) {
        // Only the bottom-right quad holds the bent corner; its middle stays yellow as it stretches.
        for (int q = 0; q < 4; ++q)
            samples.push_back({quarters[q].what, atX(kColumns[i] + quarters[q].dx), atY(kRowY + quarters[q].dy),
                               quarters[q].r, quarters[q].g, quarters[q].b});
        samples.push_back({"clear colour above the image", atX(kColumns[i]), atY(kRowY - 180.0f), 0, 0, 0});
    }
    // Nine tenths of the way to the moved corner (224, 224): yellow when bent, clear at rest.
    const float near = 0.9f * (128.0f + kMove);
    samples.push_back({"rest: nothing at the moved corner", atX(kColumns[0] + near), atY(kRowY + near), 0, 0, 0});
    samples.push_back({"bent: yellow at the moved corner", atX(kColumns[1] + near), atY(kRowY + near), 250, 220, 30});
    KestoTest::expectPixels(image, samples, 6);
}

} // namespace
