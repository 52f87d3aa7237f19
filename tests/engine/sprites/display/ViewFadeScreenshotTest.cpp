// A view manager in frames: the program runs headless from its own resource tree with a state
// whose view manager shows the drawable "logos_picture" (a sub-image of the start-up atlas) and changes it
// through an alpha fader to the drawable "menu_cursor" (the menus' pellet, another sub-image of
// the atlas), with steps of 16 ms. After 16 steps the picture, kept as
// test-data/sprites/transition.png, is checked by pixel to be the blend of the two pictures'
// colours at the fader's alpha; after the 32nd step only the second picture shows.

#include "engine/app/GameState.h"
#include "engine/app/ViewMgr.h"
#include "engine/core/device/DeviceMgr.h"
#include "engine/core/hash/HashedName.h"
#include "engine/graphics/Graphic.h"
#include "engine/graphics/SpriteBatcher.h"
#include "engine/sprites/Drawable.h"
#include "engine/sprites/ViewTransitions.h"
#include "game/root/GAMEApplication.h"
#include "game/root/GameStartupServices.h"

#include "support/ShellScreenshot.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Kesto;

namespace {

constexpr uint32_t kFirst = djb2Hash("logos_picture");
constexpr uint32_t kSecond = djb2Hash("menu_cursor");
constexpr int64_t kStepMs = 16;

// What the state did, for the checks after the run.
struct Seen {
    int steps = 0;
    float alpha = 0.0f;
    bool built = false;
    bool changed = false; // the second picture became the background
    GameElement* reported = nullptr;
    GameElement* second = nullptr;
};
int g_stepsWanted = 0;
Seen g_seen;

class FadeState : public GameState, public ViewTransitionCallBack {
public:
    ~FadeState() override {
        m_manager.unload();
        m_manager.setBackgroundElement(nullptr);
        Resource::memUnload(m_second);
        Resource::unuseNullSafe(m_first);
        Resource::unuseNullSafe(m_second);
    }

    int32_t update(int64_t) override {
        if (!g_seen.built) build();
        // Fixed steps whatever the frame's time, then the picture holds still until the shot.
        if (g_seen.built && g_seen.steps < g_stepsWanted) {
            m_manager.execute(kStepMs);
            ++g_seen.steps;
            g_seen.alpha = m_fader.alpha;
            g_seen.changed = m_manager.getBackgroundElement() == m_second;
        }
        return -1;
    }

    void paintState(Graphic* graphic) override {
        graphic->clear(Color4{0.0f, 0.0f, 0.0f, 1.0f}, 1, true, true);
        Graphic* batcher = graphic->getSpriteBatcher();
        ASSERT_NE(batcher, nullptr);
        batcher->beginPaint();
        batcher->pushState();
        DeviceMgr* device = DeviceMgr::getSingleton();
        batcher->translate(static_cast<float>(device->getLogicalWidth()) * 0.5f,
                           static_cast<float>(device->getLogicalHeight()) * 0.5f, 0.0f);
        m_manager.paint(batcher);
        batcher->popState();
        batcher->endPaint();
    }

    void onTransitionDone(GameElement* background) override { g_seen.reported = background; }

private:
    void build() {
        m_first = createViewOfDrawableHash(kFirst, nullptr);
        m_second = createViewOfDrawableHash(kSecond, nullptr);
        ASSERT_NE(m_first, nullptr) << "the repository holds \"logos_picture\"";
        ASSERT_NE(m_second, nullptr) << "the repository holds \"menu_cursor\"";
        g_seen.second = m_second;
        m_manager.setBackgroundElement(m_first);
        m_manager.load();
        m_manager.setTransition(&m_fader);
        m_manager.setTransitionListener(this);
        m_manager.start();
        // The manager loads an element once it is its background: the incoming one is loaded here.
        Resource::memLoad(m_second);
        m_manager.changeBackgroundElement(m_second);
        g_seen.built = true;
    }

    TransitionAlphaFader m_fader;
    ViewMgr m_manager;
    GameElement* m_first = nullptr;
    GameElement* m_second = nullptr;
};

class FadeApplication : public GAMEApplication {
public:
    GameState* createState(int32_t kind) override { return kind == 0 ? new FadeState() : GAMEApplication::createState(kind); }
};

KestoTest::ShotImage runSteps(int steps, const char* name) {
    g_stepsWanted = steps;
    g_seen = Seen{};
    GameStartupServices services; // the game's own start-up, with its drawable repository
    return KestoTest::runShellScreenshot(true, "sprites", name, "40", services,
                                         []() -> GAMEApplication* { return new FadeApplication(); });
}

// Where a texel of the first picture lies on the 1920 x 1080 logical screen: the atlas's
// (0, 0)-(192, 96) anchored at (96, 48), scaled by 4, at the centre.
float screenX(float texelX) { return (960.0f + (texelX - 96.0f) * 4.0f) / 1920.0f; }
float screenY(float texelY) { return (540.0f + (texelY - 48.0f) * 4.0f) / 1080.0f; }

// The atlas colours (tools/sprites): the panel, the gulper and the pellet.
constexpr float kPanel[3] = {24, 32, 120};
constexpr float kGulper[3] = {255, 214, 0};
constexpr float kPellet[3] = {250, 250, 250};

int over(float top, float topAlpha, float under) { return static_cast<int>(std::lround(top * topAlpha + under * (1.0f - topAlpha))); }

} // namespace

TEST(ViewFadeScreenshot, SixteenStepsShowTheBlendAndThirtyTwoOnlyTheSecondPicture) {
    const KestoTest::ShotImage half = runSteps(16, "transition.png");
    ASSERT_TRUE(g_seen.built);
    EXPECT_EQ(g_seen.steps, 16);
    EXPECT_NEAR(g_seen.alpha, 1.0f - 16 * 0.032f, 1e-4f);
    EXPECT_FALSE(g_seen.changed) << "the first picture is the background while the fade runs";
    // The first picture is drawn at the fader's alpha over the black clear colour, then the second
    // at the rest over it. The pellet lies at the centre, over the panel; the other samples lie
    // outside the pellet's picture.
    const float a = g_seen.alpha;
    auto faded = [&](const char* what, float fx, float fy, const float* colour) {
        return KestoTest::PixelSample{what, fx, fy, over(colour[0], a, 0), over(colour[1], a, 0), over(colour[2], a, 0)};
    };
    KestoTest::expectPixels(half,
                            {
                                {"pellet over the panel", 0.5f, 0.5f, over(kPellet[0], 1 - a, kPanel[0] * a),
                                 over(kPellet[1], 1 - a, kPanel[1] * a), over(kPellet[2], 1 - a, kPanel[2] * a)},
                                faded("panel below the gulper", screenX(80.0f), screenY(88.0f), kPanel),
                                faded("gulper", screenX(30.0f), screenY(60.0f), kGulper),
                                faded("panel between the pellets", screenX(152.0f), screenY(48.0f), kPanel),
                                {"clear colour around", 0.05f, 0.5f, 0, 0, 0},
                            },
                            4);

    const KestoTest::ShotImage end = runSteps(32, "transition-end.png");
    EXPECT_EQ(g_seen.steps, 32);
    EXPECT_TRUE(g_seen.changed) << "the 32nd step ends the fade";
    EXPECT_EQ(g_seen.reported, g_seen.second) << "the listener is told the new background";
    KestoTest::expectPixels(end,
                            {
                                {"pellet", 0.5f, 0.5f, 250, 250, 250},
                                {"no panel below the gulper", screenX(80.0f), screenY(88.0f), 0, 0, 0},
                                {"no gulper", screenX(30.0f), screenY(60.0f), 0, 0, 0},
                                {"no panel between the pellets", screenX(152.0f), screenY(48.0f), 0, 0, 0},
                            },
                            4);
}
