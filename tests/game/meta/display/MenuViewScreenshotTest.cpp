// The meta state's menu view manager in frames: the program runs headless from its own resource
// tree with a meta state that cuts to the drawable "signal_red" (a red swatch of the start-up
// atlas) and fades to "signal_green" (a green one) with steps of 16 ms. After 16 steps the
// picture, kept as test-data/menus/menuview.png, holds the blend of the two colours at the fader's
// alpha; after the 32nd step only green shows. Before the swatches the meta state's first frame
// shows its start-up picture, cut in.

#include "engine/core/hash/HashedName.h"
#include "engine/sprites/Drawable.h"
#include "engine/sprites/ViewTransitions.h"
#include "game/meta/MenuViewMgr.h"
#include "game/meta/MetaStateMgr.h"
#include "game/root/GAMEApplication.h"
#include "game/root/GameStartupServices.h"

#include "support/ShellScreenshot.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Kesto;

namespace {

constexpr int64_t kStepMs = 16;

struct Seen {
    int steps = 0;
    float alpha = 1.0f;
    bool built = false;
    bool secondIn = false;   // green is the menu view manager's element
    bool startupCut = false; // the start-up picture was in, by a cut, before the test's views
};
int g_stepsWanted = 0;
Seen g_seen;

class FadingMetaState : public MetaStateMgr {
public:
    ~FadingMetaState() override {
        getMenuViewMgr().setBackgroundElement(nullptr);
        for (GameElement* view : {m_red, m_green}) {
            if (!view) continue;
            view->unload();
            delete view;
        }
    }

    int32_t update(int64_t) override {
        if (!g_seen.built) {
            // The first frame enters the start-up state, cut to the logos; from then on only the
            // menu view manager runs, so that no state change comes between the swatches.
            MetaStateMgr::update(kStepMs);
            build();
        }
        // Fixed steps whatever the frame's time, then the picture holds still until the shot.
        if (g_seen.built && g_seen.steps < g_stepsWanted) {
            getMenuViewMgr().execute(kStepMs);
            ++g_seen.steps;
            g_seen.alpha = getMenuViewMgr().getFader().alpha;
            g_seen.secondIn = getMenuViewMgr().getBackgroundElement() == m_green;
        }
        return -1;
    }

private:
    void build() {
        MenuViewMgr& menus = getMenuViewMgr();
        g_seen.startupCut = getStartupView() && menus.getBackgroundElement() == getStartupView() && !menus.getTransition();
        m_red = createDrawableView(djb2Hash("signal_red"), nullptr);
        m_green = createDrawableView(djb2Hash("signal_green"), nullptr);
        ASSERT_NE(m_red, nullptr) << "the repository holds \"signal_red\"";
        ASSERT_NE(m_green, nullptr) << "the repository holds \"signal_green\"";
        // The menus are loaded by the meta state, not by the view manager.
        m_red->load();
        m_green->load();
        menus.setTransitionKind(MenuViewMgr::kCut);
        menus.show(m_red);
        menus.setTransitionKind(MenuViewMgr::kFade);
        menus.show(m_green);
        g_seen.built = true;
    }

    GameElement* m_red = nullptr;
    GameElement* m_green = nullptr;
};

class FadingApplication : public GAMEApplication {
public:
    GameState* createState(int32_t kind) override { return kind == 0 ? new FadingMetaState() : GAMEApplication::createState(kind); }
};

KestoTest::ShotImage runSteps(int steps, const char* name) {
    g_stepsWanted = steps;
    g_seen = Seen{};
    GameStartupServices services; // the game's own start-up, with its drawable repository
    return KestoTest::runShellScreenshot(true, "menus", name, "40", services,
                                         []() -> GAMEApplication* { return new FadingApplication(); });
}

// The swatches of the atlas (tools/sprites), 32 units square at the centre of the screen.
constexpr float kRed[3] = {230, 40, 40};
constexpr float kGreen[3] = {40, 200, 60};

int over(float top, float topAlpha, float under) { return static_cast<int>(std::lround(top * topAlpha + under * (1.0f - topAlpha))); }

} // namespace

TEST(MenuViewScreenshot, SixteenStepsShowTheBlendAndThirtyTwoOnlyTheSecondColour) {
    const KestoTest::ShotImage half = runSteps(16, "menuview.png");
    ASSERT_TRUE(g_seen.built);
    EXPECT_TRUE(g_seen.startupCut) << "the meta state starts on its start-up picture, cut in";
    EXPECT_EQ(g_seen.steps, 16);
    EXPECT_NEAR(g_seen.alpha, 1.0f - 16 * 0.032f, 1e-4f);
    EXPECT_FALSE(g_seen.secondIn) << "red is the element while the fade runs";
    // Red at the fader's alpha over the black clear colour, then green at the rest over it.
    const float a = g_seen.alpha;
    auto blend = [&](int i) { return over(kGreen[i], 1.0f - a, kRed[i] * a); };
    KestoTest::expectPixels(half,
                            {
                                {"blend at the centre", 0.5f, 0.5f, blend(0), blend(1), blend(2)},
                                {"blend near a corner", 0.5f - 10.0f / 1920.0f, 0.5f + 10.0f / 1080.0f, blend(0), blend(1), blend(2)},
                                {"clear colour around", 0.05f, 0.5f, 0, 0, 0},
                            },
                            4);

    const KestoTest::ShotImage end = runSteps(32, "menuview-end.png");
    EXPECT_EQ(g_seen.steps, 32);
    EXPECT_TRUE(g_seen.secondIn) << "the 32nd step ends the fade";
    KestoTest::expectPixels(end,
                            {
                                {"green at the centre", 0.5f, 0.5f, 40, 200, 60},
                                {"green near a corner", 0.5f - 10.0f / 1920.0f, 0.5f + 10.0f / 1080.0f, 40, 200, 60},
                                {"clear colour around", 0.05f, 0.5f, 0, 0, 0},
                            },
                            4);
}
