// Animations and bundles in a frame: the program runs headless for a few frames of a state that
// paints, from the game's own drawable repository, three views of the animation "signal" set to
// 50, 150 and 350 ms side by side, then the bundle "toggle" in each of its two states. Each light
// and each look is a swatch of its own colour in the atlas, so the screenshot is checked by pixel:
// every view shows the colour of its frame or state, and the clear colour lies between them. The
// picture is kept as test-data/sprites/animation.png.

#include "engine/app/GameState.h"
#include "engine/core/hash/HashedName.h"
#include "engine/graphics/Graphic.h"
#include "engine/graphics/SpriteBatcher.h"
#include "engine/sprites/AnimationView.h"
#include "engine/sprites/BundleView.h"
#include "engine/sprites/Drawable.h"
#include "game/root/GAMEApplication.h"

#include "support/BasicProgramServices.h"
#include "support/ShellScreenshot.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Kesto;

namespace {

// Logical placement on the 1920 x 1080 screen: the views' centres along one row, each swatch
// (32 texels, anchored at its centre) drawn four times as large.
constexpr float kRowY = 540.0f;
constexpr float kScale = 4.0f;
constexpr float kColumns[] = {320.0f, 640.0f, 960.0f, 1280.0f, 1600.0f};
constexpr int64_t kAnimationTimes[] = {50, 150, 350};

int g_framesPainted = 0;
int32_t g_animationFrames[3] = {-1, -1, -1};
int32_t g_bundleStates[2] = {-1, -1};

class AnimationState : public GameState {
public:
    void paintState(Graphic* graphic) override {
        graphic->clear(Color4{0.0f, 0.0f, 0.0f, 1.0f}, 1, true, true);
        if (!m_built) build();
        Graphic* batcher = graphic->getSpriteBatcher();
        ASSERT_NE(batcher, nullptr);
        batcher->beginPaint();
        for (int i = 0; i < 5; ++i) {
            GameElement* view = i < 3 ? static_cast<GameElement*>(m_animations[i].get()) : m_bundles[i - 3].get();
            if (!view) continue;
            batcher->pushState();
            batcher->translate(kColumns[i], kRowY, 0.0f);
            batcher->scale(kScale, kScale, 1.0f);
            view->paint(batcher);
            batcher->popState();
        }
        batcher->endPaint();
        ++g_framesPainted;
    }

private:
    void build() {
        m_built = true;
        for (int i = 0; i < 3; ++i) {
            m_animations[i].reset(static_cast<AnimationView*>(createDrawableView(djb2Hash("signal"), nullptr)));
            ASSERT_NE(m_animations[i], nullptr);
            m_animations[i]->load();
            m_animations[i]->start();
            // Not executed: each view stays at the time it is set to.
            m_animations[i]->setTime(kAnimationTimes[i]);
            g_animationFrames[i] = m_animations[i]->getCurrentFrame();
        }
        for (int i = 0; i < 2; ++i) {
            m_bundles[i].reset(static_cast<BundleView*>(createDrawableView(djb2Hash("toggle"), nullptr)));
            ASSERT_NE(m_bundles[i], nullptr);
            m_bundles[i]->load();
            m_bundles[i]->start();
            m_bundles[i]->setState(m_bundles[i]->getStateIndex(djb2Hash(i == 0 ? "idle" : "pressed")));
            g_bundleStates[i] = m_bundles[i]->getState();
        }
    }

    bool m_built = false;
    std::unique_ptr<AnimationView> m_animations[3];
    std::unique_ptr<BundleView> m_bundles[2];
};

class AnimationApplication : public GAMEApplication {
public:
    GameState* createState(int32_t kind) override {
        return kind == 0 ? new AnimationState() : GAMEApplication::createState(kind);
    }
};

float atX(float logicalX) { return logicalX / 1920.0f; }
float atY(float logicalY) { return logicalY / 1080.0f; }

TEST(AnimationScreenshot, EachViewShowsTheColourOfItsFrameOrState) {
    KestoTest::BasicProgramServices services;
    const KestoTest::ShotImage image = KestoTest::runShellScreenshot(
        true, "sprites", "animation.png", "6", services, []() -> GAMEApplication* { return new AnimationApplication(); });
    ASSERT_GT(image.width, 0u);
    ASSERT_EQ(image.width * 9, image.height * 16) << "a 16:9 frame";
    EXPECT_GT(g_framesPainted, 0);
    EXPECT_EQ(g_animationFrames[0], 0);
    EXPECT_EQ(g_animationFrames[1], 1);
    EXPECT_EQ(g_animationFrames[2], 2);
    EXPECT_EQ(g_bundleStates[0], 0);
    EXPECT_EQ(g_bundleStates[1], 1);

    // Half a swatch is 64 logical units: samples 40 units from the centre stay inside it.
    std::vector<KestoTest::PixelSample> samples;
    const struct {
        const char* what;
        int r, g, b;
    } colours[] = {{"animation at 50 ms: red", 230, 40, 40},
                   {"animation at 150 ms: green", 40, 200, 60},
                   {"animation at 350 ms: blue", 40, 80, 230},
                   {"toggle idle: orange", 250, 150, 20},
                   {"toggle pressed: violet", 160, 60, 200}};
    for (int i = 0; i < 5; ++i) {
        for (float dx : {-40.0f, 0.0f, 40.0f})
            samples.push_back({colours[i].what, atX(kColumns[i] + dx), atY(kRowY + dx), colours[i].r, colours[i].g,
                               colours[i].b});
        samples.push_back({"clear colour between the views", atX(kColumns[i] + 160.0f), atY(kRowY), 0, 0, 0});
        samples.push_back({"clear colour above the view", atX(kColumns[i]), atY(kRowY - 100.0f), 0, 0, 0});
    }
    KestoTest::expectPixels(image, samples, 4);
}

} // namespace
