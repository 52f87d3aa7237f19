// The player marker in a game frame, headless: a one-player match over a small maze whose local
// player is steered by a scripted player through the arrow keys. Its marker (the shipped
// "ImHere_set") is painted above the character before the match starts and again once the
// character has stood still for 1.1 s, and not while it moves; the picture is checked at the
// screen point the scene camera projects the marker's spot to.

#include "engine/app/GameState.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/Graphic.h"
#include "game/characters/input/LocalPlayerControllerCpt.h"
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
#include "support/ScriptedPlayer.h"
#include "support/ShellScreenshot.h"
#include "support/TestMaze.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Kesto;

namespace {

constexpr float kClear[3] = {0.10f, 0.10f, 0.20f};
// The spot of "ImHere_set" sits 64 sprite units (51 a world unit) above the marker's place.
constexpr float kSpotRise = 64.0f / 51.0f;

// How far play() takes the match before the picture is painted. The test sets it through g_phase,
// because the application makes the state without arguments.
enum class Phase { BeforeStart,
                   Moving,
                   StoodStill };

// What the last paint saw. The state lives inside the shell run, so paintState() copies its
// findings here and the test reads them after the run.
struct Frame {
    Camera3D camera;
    Vector2 hero;
    bool shown = false;
    bool moving = false;
    // Game time in milliseconds since the marker last noted a movement.
    int64_t stillMs = 0;
    bool started = false;
    // True when culling and sorting left exactly one entry in the draw list.
    bool ready = false;
};

Phase g_phase = Phase::BeforeStart;

// The in-game interface: its intro holds the match back until it is over.
class IntroServices : public MatchServices {
public:
    // Stays 0 through the whole BeforeStart phase, since play() returns there before it sets
    // introOver.
    int32_t getUIState() override { return introOver ? 1 : 0; }
    bool introOver = false;
};
Frame g_frame;

class MarkerState : public GameState {
public:
    // The order matters. The installed services point at m_intro, a member, so they are withdrawn
    // first. The maze was built on the game and goes before it, the level is unloaded while its
    // engine still exists, and the host goes last because the scene system holds pointers to its
    // pipeline and camera.
    ~MarkerState() override {
        MatchServices::install(nullptr);
        m_player.reset();
        m_maze.reset();
        if (m_game) {
            m_game->engine->unloadLevel();
            m_game.reset();
        }
        m_host.unload();
    }

    // The first call builds the match and plays the whole script up to the wanted phase; later
    // calls repaint without playing on. Each call then runs the scene, refreshes the draw list,
    // paints, and records what the test needs.
    void paintState(Graphic* graphic) override {
        if (!m_game) {
            setUp();
            play();
        }
        GameWorld& world = m_game->world();
        Display3DSystem* scene = world.m_display3DSystem;
        const Vector2 hero = m_hero->getComponent<TransformCpt>()->position;
        // The camera target is set before execute(), so this frame's camera is already placed for
        // the hero's present position.
        scene->targetX = hero.x;
        scene->targetY = hero.y;
        m_host.setFrameStepMs(16);
        scene->execute(0.016f);
        m_host.update(16);
        // The quadtree, culling and sorting steps run here by hand, ahead of paint(), and the
        // resulting draw list is the one counted for g_frame.ready below.
        ViewSystem* views = world.m_viewSystem;
        views->updateQuadTree();
        views->culling();
        views->sort();
        graphic->clear(Color4{kClear[0], kClear[1], kClear[2], 1.0f}, 1, true, true);
        m_game->engine->paint(graphic);
        // A copy of the camera as this frame used it, so the test projects its sample points with
        // the view that made the picture.
        g_frame.camera = *scene->getSceneCamera();
        g_frame.hero = hero;
        const ImHereCpt* marker = m_marker->getComponent<ImHereCpt>();
        // Both conditions are needed: a marker that is flagged as shown but not initialised counts
        // as not shown.
        g_frame.shown = marker->shown && marker->isInitialised();
        const Vector2 motion = m_hero->getComponent<DirectionCpt>()->motion;
        g_frame.moving = motion.x != 0.0f || motion.y != 0.0f;
        g_frame.stillMs = m_game->engine->getGameTime() - marker->lastMoveTime;
        g_frame.started = m_game->engine->isGameStarted();
        g_frame.ready = views->getDrawList().size() == 1;
    }

private:
    void setUp() {
        // The presets are shared state, so they are put back before the camera angle and distance
        // are read from them below.
        ScenePresets::resetAll();
        m_host.load();
        MatchServices::install(&m_intro);
        // The shell paints this game as the program paints its own: it plays with the application's services.
        m_game = std::make_unique<KestoTest::GameTestWorld>(KestoTest::GameTestWorld::kDefaultSeed, GameEngine::Services::Application);
        m_game->engine->setGameTime(10000);
        // The maze is 13 by 5 tiles with an open interior of x 1 to 11 and y 1 to 3. The hero
        // starts in tile (2, 2) and has a straight run along the middle row.
        m_maze = std::make_unique<KestoTest::TestMaze>(*m_game, std::vector<std::string>{
                                                                    "#############",
                                                                    "#...........#",
                                                                    "#...........#",
                                                                    "#...........#",
                                                                    "#############",
                                                                });
        m_maze->defineCharacter("hero");
        // The marker's layout is put together from its components here and spawned under the same
        // name further down.
        Entity* marker = m_game->makeLayout("imhere");
        marker->addComponent<TransformCpt>(nullptr, false);
        marker->addComponent<ViewLayerCpt>(nullptr, false)->layerType = DECO_FG;
        marker->addComponent<ViewBoundingBoxCpt>(nullptr, false)->box = AARectangle(-1.0f, -1.0f, 1.0f, 2.0f);
        marker->addComponent<DrawableCpt>(nullptr, false);
        marker->addComponent<ImHereCpt>(nullptr, false);

        m_player = std::make_unique<KestoTest::ScriptedPlayer>(1);
        m_hero = m_maze->spawn("hero", 2.5f, 2.5f);
        // The number agrees with the one given to the scripted player above.
        m_hero->addComponent<LocalPlayerControllerCpt>(nullptr, true)->setControllerNum(1);
        m_marker = m_game->spawnActive("imhere", 2.5f, 2.5f);
        // The marker has the hero as its parent and starts at the same place, which is why the
        // test may measure the spot from the hero's position.
        m_marker->addComponent<ParentTransformCpt>(nullptr, true)->parent = m_hero;

        GameEngine& engine = *m_game->engine;
        engine.startLevel();
        // The middle of the 13 by 5 maze: 13 / 2 = 6.5 and 5 / 2 = 2.5.
        engine.getCamera().setPosition(Vector2(6.5f, 2.5f));
        engine.getDisplay().createRenderStates();
        Display3DSystem* scene = m_game->world().m_display3DSystem;
        // The scene system borrows the host's pipeline and camera by pointer, so the host must
        // stay loaded for as long as the game exists.
        scene->setPipeline(&m_host.getPipeline());
        scene->setSceneCamera(&m_host.getSceneCamera());
        scene->capturedAngle = ScenePresets::tunables().cameraAngle;
        scene->capturedDistance = ScenePresets::tunables().cameraDistance;
    }

    // The scripted match up to the phase's picture.
    void play() {
        // Eight tiles to the right of the start, in the same row.
        const Vector2i target{10, 2};
        if (g_phase == Phase::BeforeStart) {
            // The player presses right before the match starts: nothing moves yet.
            for (int i = 0; i < 10; ++i) m_player->frameToward(*m_game, m_hero, target);
            return;
        }
        // The intro has to be over before startPlay(), or it would still hold the match back.
        m_intro.introOver = true;
        m_game->startPlay();
        if (g_phase == Phase::Moving) {
            // The script stops while the hero is still under way, which the test confirms through
            // g_frame.moving.
            for (int i = 0; i < 30; ++i) m_player->frameToward(*m_game, m_hero, target);
            return;
        }
        // The limit of 400 frames ends the loop even if the hero gets stuck; the test's check on
        // its x position then catches one that stopped far short.
        for (int i = 0; i < 400 && KestoTest::ScriptedPlayer::tileOf(*m_hero) != target; ++i)
            m_player->frameToward(*m_game, m_hero, target);
        // Past the tile centre the character stops at the wall; then 1.1 s of standing still.
        for (int i = 0; i < 60; ++i) m_player->frame(*m_game, m_hero, NONE);
        // Read after 60 frames without a key, since lastMoveTime would still advance while the
        // hero walks on to the wall. The loop below then runs until 1100 ms have passed since that
        // time, which clears the test's limit of 1000.
        const int64_t stoppedAt = m_marker->getComponent<ImHereCpt>()->lastMoveTime;
        while (m_game->engine->getGameTime() - stoppedAt < 1100) m_player->frame(*m_game, m_hero, NONE);
    }

    Scene3DHost m_host;
    IntroServices m_intro;
    std::unique_ptr<KestoTest::GameTestWorld> m_game;
    std::unique_ptr<KestoTest::TestMaze> m_maze;
    std::unique_ptr<KestoTest::ScriptedPlayer> m_player;
    // Plain pointers to entities of m_game's world, valid until its level is unloaded.
    Entity* m_hero = nullptr;
    Entity* m_marker = nullptr;
};

class MarkerApplication : public GAMEApplication {
public:
    // Kind 0, for which GAMEApplication makes its meta state, gives the marker state here; other
    // kinds keep their usual states.
    GameState* createState(int32_t kind) override { return kind == 0 ? new MarkerState() : GAMEApplication::createState(kind); }
};

struct ShotCase {
    // Goes into both the picture's file name and the test's name, so it must be unique and made of
    // letters and digits.
    const char* name;
    Phase phase;
    bool shown;
};

class PlayerMarkerShots : public testing::TestWithParam<ShotCase> {};

TEST_P(PlayerMarkerShots, TheSpotIsPaintedAboveTheCharacterOnlyWhenShown) {
    const ShotCase& c = GetParam();
    g_phase = c.phase;
    // Cleared before the run, so a shell that never paints leaves ready false instead of showing
    // the previous case's values.
    g_frame = Frame();
    KestoTest::BasicProgramServices services;
    const std::string file = std::string("marker_") + c.name + ".png";
    const KestoTest::ShotImage image = KestoTest::runShellScreenshot(
        true, "display", file.c_str(), "3", services, []() -> GAMEApplication* { return new MarkerApplication(); });
    ASSERT_GT(image.width, 0u);
    ASSERT_TRUE(g_frame.ready) << "the marker was on screen and sorted";
    EXPECT_EQ(g_frame.shown, c.shown);
    EXPECT_EQ(g_frame.started, c.phase != Phase::BeforeStart);
    if (c.phase == Phase::Moving) {
        EXPECT_TRUE(g_frame.moving);
    }
    if (c.phase == Phase::StoodStill) {
        EXPECT_FALSE(g_frame.moving);
        EXPECT_GT(g_frame.stillMs, 1000);
        EXPECT_GT(g_frame.hero.x, 9.0f) << "the character walked to the far end";
    }

    const KestoTest::ScreenPoint spot = KestoTest::project(g_frame.camera, g_frame.hero.x, g_frame.hero.y + kSpotRise, 0.0f);
    // A point 1.5 units to the right at the same height must keep the clear colour in every case,
    // which shows that the yellow belongs to the spot and not to a wider area.
    const KestoTest::ScreenPoint beside = KestoTest::project(g_frame.camera, g_frame.hero.x + 1.5f, g_frame.hero.y + kSpotRise, 0.0f);
    const int clear[3] = {int(255 * kClear[0] + 0.5f), int(255 * kClear[1] + 0.5f), int(255 * kClear[2] + 0.5f)};
    std::vector<KestoTest::PixelSample> pixels{{"beside the spot", beside.fx, beside.fy, clear[0], clear[1], clear[2]}};
    if (c.shown) pixels.push_back({"the spot's yellow", spot.fx, spot.fy, 255, 230, 70});
    else pixels.push_back({"no spot", spot.fx, spot.fy, clear[0], clear[1], clear[2]});
    KestoTest::expectPixels(image, pixels, 4);
}

INSTANTIATE_TEST_SUITE_P(Marker, PlayerMarkerShots,
                         testing::Values(ShotCase{"BeforeTheStart", Phase::BeforeStart, true},
                                         ShotCase{"WhileMoving", Phase::Moving, false},
                                         ShotCase{"AfterStandingStill", Phase::StoodStill, true}),
                         [](const testing::TestParamInfo<ShotCase>& info) { return std::string(info.param.name); });

} // namespace
