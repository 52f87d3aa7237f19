// A title character inside a menu: a GulperMenu painted under a translation to (W/4, H/2) places
// the model there, and the render pipeline's "MENU" view draws it (headless, validation on). The
// picture (test-data/3d/menu.png) shows the model's yellow around that point and the clear colour
// on the other side of the screen.

#include "engine/app/GameState.h"
#include "engine/core/device/DeviceMgr.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/Graphic.h"
#include "engine/graphics/GraphicContext.h"
#include "engine/ecs/World.h"
#include "game/meta/GulperMenu.h"
#include "game/presentation/Display3DDependency.h"
#include "game/presentation/RenderPipeLine.h"
#include "game/root/GAMEApplication.h"
#include "game/world/GameEngine.h"

#include "support/BasicProgramServices.h"
#include "support/ShellScreenshot.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Kesto;

namespace {

constexpr float kClear[4] = {0.10f, 0.10f, 0.20f, 1.0f};

class MenuModelState : public GameState {
public:
    ~MenuModelState() override {
        if (m_menu) {
            m_menu->stop();
            m_menu->unload();
        }
        m_menu.reset();
        m_engine.reset();
        m_pipeline.shutdown();
    }

    void paintState(Graphic* graphic) override {
        GraphicContext* context = getCurrentGraphicContext();
        ASSERT_NE(context, nullptr);
        if (!m_menu) setUp();
        m_menu->execute(16);
        graphic->pushMatrix();
        graphic->translate(m_width / 4.0f, m_height / 2.0f, 0.0f);
        m_menu->paint(graphic);
        graphic->popMatrix();
        m_pipeline.updateConstantBuffers(16.0f);
        m_pipeline.paintView(RenderPipeLine::kMenu, graphic, *context, kClear);
        graphic->bindVertexBuffer(nullptr);
        graphic->bindIndexBuffer(nullptr);
    }

private:
    void setUp() {
        m_width = float(DeviceMgr::getSingleton()->getLogicalWidth());
        m_height = float(DeviceMgr::getSingleton()->getLogicalHeight());
        // The menu camera at the origin looking along +z. The menu model's placement is built on the
        // identity world axes (its eye stands on +z, screen y runs along -z), while a game world sets
        // the scene's mirrored axes when it starts: this picture is drawn on the identity ones, set
        // again once the engine below is up.
        setWorldAxes(0, 2, 4);
        m_camera.setPerspective(0, 0.9f, m_width / m_height, 0.5f, 100.0f);
        m_camera.lookAt(Vector3{0.0f, 0.0f, 0.0f}, Vector3{0.0f, 0.0f, 1.0f}, Vector3{0.0f, 1.0f, 0.0f});
        m_camera.update();
        m_pipeline.setSceneCamera(&m_camera);
        m_pipeline.setMenuCamera(&m_camera);
        m_pipeline.init();
        m_engine = std::make_unique<GameEngine>();
        setWorldAxes(0, 2, 4);
        Display3DDependency::enter(m_engine->getEntityWorld(), &m_pipeline);
        m_menu = std::make_unique<GulperMenu>(1, false);
        m_menu->load();
        m_menu->start();
    }

    RenderPipeLine m_pipeline;
    Camera3D m_camera;
    std::unique_ptr<GameEngine> m_engine;
    std::unique_ptr<GulperMenu> m_menu;
    float m_width = 0.0f, m_height = 0.0f;
};

class MenuModelApplication : public GAMEApplication {
public:
    GameState* createState(int32_t kind) override {
        return kind == 0 ? new MenuModelState() : GAMEApplication::createState(kind);
    }
};

bool isYellow(const unsigned char* p) { return p[0] > 100 && p[1] > 70 && p[0] > p[2] + 50; }

} // namespace

TEST(GulperMenuScreenshot, TheModelStandsWhereTheMenuPaintsIt) {
    KestoTest::BasicProgramServices services;
    const KestoTest::ShotImage shot = KestoTest::runShellScreenshot(
        true, "3d", "menu.png", "3", services, []() -> GAMEApplication* { return new MenuModelApplication(); });
    ASSERT_GT(shot.width, 0u);
    // Around the element: most of a small ring is the model's colour.
    int yellow = 0;
    const float dx = 12.0f / float(shot.width), dy = 12.0f / float(shot.height);
    for (int i = -1; i <= 1; ++i)
        for (int j = -1; j <= 1; ++j) yellow += isYellow(shot.at(0.25f + float(i) * dx, 0.5f + float(j) * dy)) ? 1 : 0;
    EXPECT_GE(yellow, 5) << "the model is not around (W/4, H/2)";
    KestoTest::expectPixels(shot, {{"clear colour on the other side", 0.75f, 0.5f, 26, 26, 51}}, 6);
}
