// The 3D objects inside menus, headless with validation on: a title character (GulperMenu) painted
// under a translation to (W/4, H/2) and a league badge (MedalMenu) under one to (3W/4, H/2), drawn by
// the render pipeline's "MENU" view through a menu camera set on the world axes in force. Once on
// the identity axes of a program that has run no game yet, once after a battle world has been
// started and stopped, which leaves the 3D scene's mirrored axes in force: both pictures
// (test-data/3d/menu_*.png) show the character's yellow around its element, the badge's colour
// around its own, the clear colour between them, and the same frame.

#include "engine/app/GameState.h"
#include "engine/core/device/DeviceMgr.h"
#include "engine/core/math/Matrix44.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/Graphic.h"
#include "engine/graphics/GraphicContext.h"
#include "engine/ecs/World.h"
#include "game/meta/GulperMenu.h"
#include "game/meta/MedalMenu.h"
#include "game/presentation/Display3DDependency.h"
#include "game/presentation/RenderPipeLine.h"
#include "game/presentation/Scene3DHost.h"
#include "game/presentation/SceneSkinPresets.h"
#include "game/root/GAMEApplication.h"
#include "game/root/battle/BotBattle.h"
#include "game/root/GameEngine.h"

#include "support/BasicProgramServices.h"
#include "support/ShellScreenshot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

using namespace Kesto;

namespace {

constexpr float kClear[4] = {0.10f, 0.10f, 0.20f, 1.0f};

// Whether the picture's state first plays a battle world, and the axes in force for the menus.
bool g_afterBattle = false;
bool g_battleStarted = false;
Matrix44 g_axes;

// A battle world started, played for a few frames and stopped, as a match before the menus.
bool playABattle() {
    Scene3DHost host;
    ScenePresets::resetAll();
    host.load();
    BotBattleOptions options;
    options.seed = 5;
    options.players = 4;
    options.levelIndex = 0;
    bool started = false;
    {
        BotBattle battle(options);
        started = battle.prepare() && battle.postMatchStart() && battle.loadLevel() && battle.startMatch();
        for (int frame = 0; started && frame < 10; ++frame) {
            battle.step();
            host.update(16);
        }
    }
    host.unload();
    return started;
}

class MenuObjectsState : public GameState {
public:
    ~MenuObjectsState() override {
        for (MenuObject3D* object : {static_cast<MenuObject3D*>(m_character.get()), static_cast<MenuObject3D*>(m_badge.get())})
            if (object) {
                object->stop();
                object->unload();
            }
        m_character.reset();
        m_badge.reset();
        m_engine.reset();
        m_pipeline.shutdown();
    }

    void paintState(Graphic* graphic) override {
        GraphicContext* context = getCurrentGraphicContext();
        ASSERT_NE(context, nullptr);
        if (!m_character) setUp();
        paintAt(m_character.get(), graphic, m_width / 4.0f);
        paintAt(m_badge.get(), graphic, 3.0f * m_width / 4.0f);
        m_pipeline.updateConstantBuffers(16.0f);
        m_pipeline.paintView(RenderPipeLine::kMenu, graphic, *context, kClear);
        graphic->bindVertexBuffer(nullptr);
        graphic->bindIndexBuffer(nullptr);
    }

private:
    void paintAt(MenuObject3D* object, Graphic* graphic, float x) {
        object->execute(16);
        graphic->pushMatrix();
        graphic->translate(x, m_height / 2.0f, 0.0f);
        object->paint(graphic);
        graphic->popMatrix();
    }

    void setUp() {
        m_width = float(DeviceMgr::getSingleton()->getLogicalWidth());
        m_height = float(DeviceMgr::getSingleton()->getLogicalHeight());
        if (g_afterBattle) g_battleStarted = playABattle();
        // The engine of the menus, whose registry holds the pipeline: making it sets the 3D scene's
        // axes, which a program that has run no game yet does not have, so the first picture puts
        // the identity axes back.
        m_engine = std::make_unique<GameEngine>();
        if (!g_afterBattle) setWorldAxes(0, 2, 4);
        g_axes = getWorldAxes();
        // The menu camera at the origin looking along the third axis with the second one up, on
        // the axes in force (as the 3D host sets its menu camera).
        m_camera.setPerspective(0, 0.9f, m_width / m_height, 0.5f, 100.0f);
        m_camera.lookAt(Vector3{0.0f, 0.0f, 0.0f}, g_axes.transformPoint(Vector3{0.0f, 0.0f, 1.0f}),
                        g_axes.transformPoint(Vector3{0.0f, 1.0f, 0.0f}));
        m_camera.update();
        m_pipeline.setSceneCamera(&m_camera);
        m_pipeline.setMenuCamera(&m_camera);
        m_pipeline.init();
        Display3DDependency::enter(m_engine->getEntityWorld(), &m_pipeline);
        m_character = std::make_unique<GulperMenu>(1, false);
        m_badge = std::make_unique<MedalMenu>(MedalMenu::makeMedal(4, 2));
        for (MenuObject3D* object : {static_cast<MenuObject3D*>(m_character.get()), static_cast<MenuObject3D*>(m_badge.get())}) {
            object->load();
            object->start();
        }
    }

    RenderPipeLine m_pipeline;
    Camera3D m_camera;
    std::unique_ptr<GameEngine> m_engine;
    std::unique_ptr<GulperMenu> m_character;
    std::unique_ptr<MedalMenu> m_badge;
    float m_width = 0.0f, m_height = 0.0f;
};

class MenuObjectsApplication : public GAMEApplication {
public:
    GameState* createState(int32_t kind) override {
        return kind == 0 ? new MenuObjectsState() : GAMEApplication::createState(kind);
    }
};

bool isYellow(const unsigned char* p) { return p[0] > 100 && p[1] > 70 && p[0] > p[2] + 50; }
// The crystal badge's pale blue.
bool isCrystal(const unsigned char* p) { return p[2] > 100 && p[1] > 80 && p[2] > p[0] + 40; }

// How many of the nine points of a small ring around (fx, fy) pass the test.
template <class Test>
int around(const KestoTest::ShotImage& shot, float fx, float fy, Test test) {
    int passing = 0;
    const float dx = 12.0f / float(shot.width), dy = 12.0f / float(shot.height);
    for (int i = -1; i <= 1; ++i)
        for (int j = -1; j <= 1; ++j) passing += test(shot.at(fx + float(i) * dx, fy + float(j) * dy)) ? 1 : 0;
    return passing;
}

KestoTest::ShotImage shoot(bool afterBattle, const char* name) {
    g_afterBattle = afterBattle;
    KestoTest::BasicProgramServices services;
    return KestoTest::runShellScreenshot(true, "3d", name, "3", services,
                                         []() -> GAMEApplication* { return new MenuObjectsApplication(); });
}

void expectMenuObjects(const KestoTest::ShotImage& shot) {
    ASSERT_GT(shot.width, 0u);
    EXPECT_GE(around(shot, 0.25f, 0.5f, isYellow), 5) << "the character is not around (W/4, H/2)";
    EXPECT_GE(around(shot, 0.75f, 0.5f, isCrystal), 5) << "the badge is not around (3W/4, H/2)";
    KestoTest::expectPixels(shot,
                            {{"clear colour between them", 0.5f, 0.5f, 26, 26, 51},
                             {"clear colour above the character", 0.25f, 0.1f, 26, 26, 51},
                             {"clear colour below the badge", 0.75f, 0.9f, 26, 26, 51}},
                            6);
}

} // namespace

TEST(MenuObjectsScreenshot, TheModelsStandWhereTheMenuPaintsThemAlsoAfterABattle) {
    const KestoTest::ShotImage fresh = shoot(false, "menu_objects.png");
    EXPECT_EQ(g_axes, Matrix44()) << "the first picture is on the identity axes";
    expectMenuObjects(fresh);

    const KestoTest::ShotImage later = shoot(true, "menu_objects_after_battle.png");
    setWorldAxes(0, 2, 4);
    ASSERT_TRUE(g_battleStarted);
    EXPECT_FALSE(g_axes == Matrix44()) << "the battle world left the 3D scene's axes in force";
    expectMenuObjects(later);
    // The same frame: hardly a pixel differs.
    ASSERT_EQ(later.width, fresh.width);
    ASSERT_EQ(later.height, fresh.height);
    size_t differing = 0;
    for (size_t i = 0; i < fresh.rgba.size(); i += 4)
        for (size_t c = 0; c < 3; ++c)
            if (std::abs(int(fresh.rgba[i + c]) - int(later.rgba[i + c])) > 8) {
                ++differing;
                break;
            }
    EXPECT_LT(differing, fresh.rgba.size() / 4 / 1000) << differing << " pixels differ";
}
