// A game frame end to end, headless with validation on: a test state runs a game engine over a
// small level with the 3D host up, and three overlapping filled-rectangle view entities, one in
// each view group (background decoration, gameplay, foreground decoration), painted through the
// engine's display over the 3D scene and through the sprite batcher. Where they overlap the
// foreground one is on top of the gameplay one, which is on top of the background one, whatever
// their heights; each sits at the screen point the scene camera projects its place to.

#include "engine/app/GameState.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/Graphic.h"
#include "game/world/BoundingBoxComponents.h"
#include "game/presentation/Display.h"
#include "game/presentation/PresentationSystems.h"
#include "game/presentation/Scene3DHost.h"
#include "game/presentation/SceneSkinPresets.h"
#include "game/root/GAMEApplication.h"
#include "game/root/GameWorld.h"
#include "game/world/WorldComponents.h"

#include "support/BasicProgramServices.h"
#include "support/GameTestWorld.h"
#include "support/ScreenProjection.h"
#include "support/ShellScreenshot.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Kesto;

namespace {

constexpr float kLevelWidth = 28.0f, kLevelHeight = 31.0f;
constexpr float kClear[3] = {0.10f, 0.10f, 0.20f};
// Each rectangle spans two world units (102 sprite units) around its entity.
constexpr float kHalf = 51.0f;

struct Sprite {
    const char* what;
    float x, y;
    int32_t layerType;
    float colour[3];
};
// Overlapping along x; the heights run against the group order, so only the groups order them.
constexpr Sprite kSprites[] = {
    {"background", 13.0f, 15.0f, DECO_BG, {1.0f, 0.0f, 0.0f}},
    {"gameplay", 13.75f, 15.3f, GPE, {0.0f, 1.0f, 0.0f}},
    {"foreground", 14.5f, 15.6f, DECO_FG, {0.0f, 0.0f, 1.0f}},
};

// The scene camera of the last frame.
Camera3D g_camera;
bool g_ready = false;

class LayersState : public GameState {
public:
    ~LayersState() override {
        if (m_game) {
            m_game->engine->unloadLevel();
            m_game.reset();
        }
        m_host.unload();
    }

    void paintState(Graphic* graphic) override {
        if (!m_game) setUp();
        GameWorld& world = m_game->world();
        Display3DSystem* scene = world.m_display3DSystem;
        m_host.setFrameStepMs(16);
        scene->execute(0.016f);
        m_host.update(16);
        ViewSystem* views = world.m_viewSystem;
        views->updateQuadTree();
        views->culling();
        views->sort();
        graphic->clear(Color4{kClear[0], kClear[1], kClear[2], 1.0f}, 1, true, true);
        m_game->engine->paint(graphic);
        g_camera = *scene->getSceneCamera();
        g_ready = views->getDrawList().size() == 3;
    }

private:
    void setUp() {
        ScenePresets::resetAll();
        m_host.load();
        // The shell paints this game as the program paints its own: it plays with the application's services.
        m_game = std::make_unique<KestoTest::GameTestWorld>(KestoTest::GameTestWorld::kDefaultSeed, GameEngine::Services::Application);
        Entity* prototype = m_game->makeLayout("box");
        prototype->addComponent<TransformCpt>(nullptr, false);
        prototype->addComponent<ViewLayerCpt>(nullptr, false);
        prototype->addComponent<ViewBoundingBoxCpt>(nullptr, false)->box = AARectangle(-1.0f, -1.0f, 1.0f, 1.0f);
        prototype->addComponent<BoundingBoxCpt>(nullptr, false)->box = AARectangle(-kHalf, -kHalf, kHalf, kHalf);
        prototype->addComponent<FillRectViewCpt>(nullptr, false);
        GameEngine& engine = *m_game->engine;
        engine.setLevel(&m_level);
        engine.loadLevel(0, nullptr, 1.0f);
        engine.getCamera().setPosition(Vector2(kLevelWidth * 0.5f, kLevelHeight * 0.5f));
        engine.startLevel();
        engine.getDisplay().createRenderStates();

        Display3DSystem* scene = m_game->world().m_display3DSystem;
        scene->setPipeline(&m_host.getPipeline());
        scene->setSceneCamera(&m_host.getSceneCamera());
        scene->capturedAngle = ScenePresets::tunables().cameraAngle;
        scene->capturedDistance = ScenePresets::tunables().cameraDistance;
        scene->targetX = 13.75f;
        scene->targetY = 15.3f;
        for (const Sprite& sprite : kSprites) {
            Entity* e = m_game->spawnActive("box", sprite.x, sprite.y);
            ASSERT_NE(e, nullptr);
            e->getComponent<ViewLayerCpt>()->layerType = sprite.layerType;
            float* colour = e->getComponent<FillRectViewCpt>()->color;
            for (int i = 0; i < 3; ++i) colour[i] = sprite.colour[i];
        }
    }

    Scene3DHost m_host;
    KestoTest::TestLevel m_level{28, 31};
    std::unique_ptr<KestoTest::GameTestWorld> m_game;
};

class LayersApplication : public GAMEApplication {
public:
    GameState* createState(int32_t kind) override { return kind == 0 ? new LayersState() : GAMEApplication::createState(kind); }
};

} // namespace

TEST(DisplayLayers, ForegroundOverGameplayOverBackgroundWhereTheyOverlapOverTheScene) {
    KestoTest::BasicProgramServices services;
    const KestoTest::ShotImage image = KestoTest::runShellScreenshot(
        true, "display", "layers.png", "3", services, []() -> GAMEApplication* { return new LayersApplication(); });
    ASSERT_GT(image.width, 0u);
    ASSERT_TRUE(g_ready) << "the three entities were on screen and sorted";

    // Points along the row y = 15.3, inside the rectangles' spans in x (background [12, 14],
    // gameplay [12.75, 14.75], foreground [13.5, 15.5]), and either side of the top edges of the
    // background (y 16) and the foreground (y 16.6): each rectangle is centred where the scene
    // camera projects its entity.
    const auto at = [](float x, float y) { return KestoTest::project(g_camera, x, y, 0.0f); };
    const int clear[3] = {int(255 * kClear[0] + 0.5f), int(255 * kClear[1] + 0.5f), int(255 * kClear[2] + 0.5f)};
    struct Sample {
        const char* what;
        float x, y;
        int r, g, b;
    };
    const Sample samples[] = {
        {"background alone", 12.4f, 15.3f, 255, 0, 0},
        {"gameplay over background", 13.1f, 15.3f, 0, 255, 0},
        {"foreground over both", 13.75f, 15.3f, 0, 0, 255},
        {"foreground over gameplay", 14.6f, 15.3f, 0, 0, 255},
        {"foreground alone", 15.2f, 15.3f, 0, 0, 255},
        {"the scene beside them", 16.5f, 15.3f, clear[0], clear[1], clear[2]},
        {"inside the background's top edge", 12.4f, 15.9f, 255, 0, 0},
        {"above the background", 12.4f, 16.1f, clear[0], clear[1], clear[2]},
        {"inside the foreground's top edge", 15.2f, 16.5f, 0, 0, 255},
        {"above the foreground", 15.2f, 16.7f, clear[0], clear[1], clear[2]},
    };
    std::vector<KestoTest::PixelSample> pixels;
    for (const Sample& s : samples) {
        const KestoTest::ScreenPoint p = at(s.x, s.y);
        pixels.push_back({s.what, p.fx, p.fy, s.r, s.g, s.b});
    }
    KestoTest::expectPixels(image, pixels, 3);
}
