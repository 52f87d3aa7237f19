// A skinned assembly drawn through the render pipeline: the bar of the model build (two bones, the
// tip bending about the view axis in its clip "Bend") is loaded from its Lua file, started into the
// pipeline's dynamic group and painted through the "MAIN" view, once at the clip's start and once
// half a second in. The program runs headless with validation on; the two screenshots match at
// the bar's root and differ where its tip was.

#include "engine/app/GameState.h"
#include "engine/brimhigh/Brim3DA.h"
#include "engine/brimhigh/SkinnedDrawObject.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/Graphic.h"
#include "engine/graphics/GraphicContext.h"
#include "engine/renderer/DrawObject.h"
#include "game/presentation/RenderPipeLine.h"
#include "game/root/GAMEApplication.h"

#include "support/BasicProgramServices.h"
#include "support/ScreenProjection.h"
#include "support/ShellScreenshot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

using namespace Kesto;
using namespace Kesto::BrimCpu;

namespace {

constexpr float kClear[4] = {0.10f, 0.10f, 0.20f, 1.0f};
constexpr float kBarColour[4] = {0.90f, 0.55f, 0.20f, 1.0f};

// Seconds into "Bend" that the next run shows.
float g_clipTime = 0.0f;
int32_t g_objects = -1;
int32_t g_bones = -1;
Camera3D g_camera;

Camera3D makeCamera() { return KestoTest::pictureCamera(Vector3{1.0f, 0.3f, 4.0f}, Vector3{1.0f, 0.3f, 0.0f}); }

class BarState : public GameState {
public:
    ~BarState() override {
        if (m_bar) m_bar->unload();
        m_bar.reset();
        m_pipeline.shutdown();
    }

    void paintState(Graphic* graphic) override {
        GraphicContext* context = getCurrentGraphicContext();
        ASSERT_NE(context, nullptr);
        g_camera = makeCamera();
        m_pipeline.setSceneCamera(&g_camera);
        if (!m_bar) setUp();
        m_pipeline.updateConstantBuffers(16.0f);
        m_pipeline.paintView(RenderPipeLine::kMain, graphic, *context, kClear);
        graphic->bindVertexBuffer(nullptr);
        graphic->bindIndexBuffer(nullptr);
    }

private:
    void setUp() {
        m_pipeline.init();
        m_bar = std::make_unique<Brim3DA>(&m_pipeline, "assets3d/Bar.lua");
        m_bar->load();
        g_objects = int32_t(m_bar->getObjectCount());
        ASSERT_EQ(g_objects, 1);
        m_bar->setWorldMatrix(Matrix44().m);
        m_bar->setColorAlpha(kBarColour);
        m_bar->start();
        m_bar->setClip(0, djb2Hash("Bend"));
        // An update shows what the previous one reached.
        m_bar->update(true, g_clipTime);
        m_bar->update(true, 0.0f);
        const AnimPlayer* player = m_bar->getAnimPlayer();
        g_bones = player ? int32_t(player->getBoneCount()) : -1;
    }

    RenderPipeLine m_pipeline;
    std::unique_ptr<Brim3DA> m_bar;
};

class BarApplication : public GAMEApplication {
public:
    GameState* createState(int32_t kind) override {
        return kind == 0 ? new BarState() : GAMEApplication::createState(kind);
    }
};

using KestoTest::project;
using KestoTest::ScreenPoint;

bool isClear(const unsigned char* p) {
    return std::abs(p[0] - 26) <= 6 && std::abs(p[1] - 26) <= 6 && std::abs(p[2] - 51) <= 6;
}

KestoTest::ShotImage shoot(float seconds, const char* name) {
    g_clipTime = seconds;
    KestoTest::BasicProgramServices services;
    return KestoTest::runShellScreenshot(true, "3d", name, "3", services,
                                         []() -> GAMEApplication* { return new BarApplication(); });
}

} // namespace

TEST(BarAssembly, BendsAtItsTipAndKeepsItsRoot) {
    const KestoTest::ShotImage straight = shoot(0.0f, "bar-straight.png");
    ASSERT_GT(straight.width, 0u);
    EXPECT_EQ(g_objects, 1);
    EXPECT_EQ(g_bones, 2);
    const KestoTest::ShotImage bent = shoot(0.5f, "bar-bent.png");
    ASSERT_GT(bent.width, 0u);
    ASSERT_EQ(bent.width, straight.width);

    const ScreenPoint root = project(g_camera, 0.4f, 0.0f, 0.1f);
    const ScreenPoint tip = project(g_camera, 1.8f, 0.0f, 0.1f);
    // Half a second in, the tip has turned 45 degrees about the view axis (up or down).
    const ScreenPoint up = project(g_camera, 1.42f, 0.42f, 0.1f);
    const ScreenPoint down = project(g_camera, 1.42f, -0.42f, 0.1f);

    const unsigned char* rootStraight = straight.at(root.fx, root.fy);
    const unsigned char* rootBent = bent.at(root.fx, root.fy);
    EXPECT_FALSE(isClear(rootStraight)) << "the root is drawn";
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(rootStraight[c], rootBent[c], 2) << "the root matches, channel " << c;

    EXPECT_FALSE(isClear(straight.at(tip.fx, tip.fy))) << "the straight tip is drawn";
    EXPECT_TRUE(isClear(bent.at(tip.fx, tip.fy))) << "the bent bar left the tip's place";
    EXPECT_TRUE(isClear(straight.at(up.fx, up.fy)) && isClear(straight.at(down.fx, down.fy)));
    EXPECT_TRUE(!isClear(bent.at(up.fx, up.fy)) || !isClear(bent.at(down.fx, down.fy))) << "the bent tip is drawn";
    for (const KestoTest::ShotImage* image : {&straight, &bent}) {
        EXPECT_TRUE(isClear(image->at(0.02f, 0.02f)));
        EXPECT_TRUE(isClear(image->at(0.97f, 0.97f)));
    }
}
