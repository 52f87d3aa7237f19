// A skinned sprite in a frame: the program runs headless for a few frames of a state that paints,
// from the game's own drawable repository, the two-bone puppet "skinned" twice: on the left as
// started (0 ms), on the right after a second of fixed 100 ms steps. The arm bar lies to the right
// of the body at rest and hangs down once turned by 90 degrees; the body's bundle shows blue, then
// green once its bone's state value changes. The screenshot is checked by pixel and kept as
// test-data/sprites/skinned.png.

#include "engine/app/GameState.h"
#include "engine/core/hash/HashedName.h"
#include "engine/graphics/Graphic.h"
#include "engine/graphics/SpriteBatcher.h"
#include "engine/sprites/AnimatedSkinedMeshSpriteView.h"
#include "engine/sprites/Drawable.h"
#include "game/root/GAMEApplication.h"

#include "support/BasicProgramServices.h"
#include "support/ShellScreenshot.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Kesto;

namespace {

// Logical placement on the 1920 x 1080 screen: the two puppets' body centres.
constexpr float kRowY = 400.0f;
constexpr float kColumns[] = {480.0f, 1280.0f};
constexpr int64_t kSteps[] = {0, 10}; // 100 ms steps per puppet
// The arm bone sits 60 units right of the body's centre; its bar is 192 units long, 24 thick.
constexpr float kArmX = 60.0f;
constexpr float kAlongArm = 150.0f;

int g_framesPainted = 0;
int32_t g_bodyValue[2] = {-1, -1};

class SkinnedState : public GameState {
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
            m_views[i].reset(dynamic_cast<AnimatedSkinedMeshSpriteView*>(createDrawableView(djb2Hash("skinned"), nullptr)));
            ASSERT_NE(m_views[i], nullptr);
            m_views[i]->load();
            m_views[i]->start();
            m_views[i]->execute(0);
            for (int64_t s = 0; s < kSteps[i]; ++s) m_views[i]->execute(100);
            Sprites::AnimatedBoneExecuter* body = m_views[i]->findBone("skinned_body");
            ASSERT_NE(body, nullptr);
            g_bodyValue[i] = body->getStateValue();
        }
    }

    bool m_built = false;
    std::unique_ptr<AnimatedSkinedMeshSpriteView> m_views[2];
};

class SkinnedApplication : public GAMEApplication {
public:
    GameState* createState(int32_t kind) override {
        return kind == 0 ? new SkinnedState() : GAMEApplication::createState(kind);
    }
};

float atX(float logicalX) { return logicalX / 1920.0f; }
float atY(float logicalY) { return logicalY / 1080.0f; }

TEST(SkinnedScreenshot, TheArmTurnsFromItsRestPlaceAndTheBodyBundleChangesLook) {
    KestoTest::BasicProgramServices services;
    const KestoTest::ShotImage image = KestoTest::runShellScreenshot(
        true, "sprites", "skinned.png", "6", services, []() -> GAMEApplication* { return new SkinnedApplication(); });
    ASSERT_GT(image.width, 0u);
    EXPECT_GT(g_framesPainted, 0);
    EXPECT_EQ(g_bodyValue[0], 0);
    EXPECT_EQ(g_bodyValue[1], 1);

    const int red[3] = {230, 40, 40}, blue[3] = {40, 80, 230}, green[3] = {40, 200, 60};
    const float left = kColumns[0], right = kColumns[1];
    std::vector<KestoTest::PixelSample> samples = {
        {"0 ms: arm at rest, to the right", atX(left + kArmX + kAlongArm), atY(kRowY), red[0], red[1], red[2]},
        {"0 ms: nothing below the arm bone", atX(left + kArmX), atY(kRowY + kAlongArm), 0, 0, 0},
        {"0 ms: blue body", atX(left), atY(kRowY), blue[0], blue[1], blue[2]},
        {"1000 ms: arm turned, hanging down", atX(right + kArmX), atY(kRowY + kAlongArm), red[0], red[1], red[2]},
        {"1000 ms: nothing where the arm rested", atX(right + kArmX + kAlongArm), atY(kRowY), 0, 0, 0},
        {"1000 ms: green body", atX(right), atY(kRowY), green[0], green[1], green[2]},
    };
    KestoTest::expectPixels(image, samples, 40);
}

} // namespace
