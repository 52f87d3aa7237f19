// A battle's maze seen whole, headless with validation on: a test state plays a shipped 4-player
// battle level that has 2 x 2 wall blocks with 4 bots for 120 frames under a maze skin, with the level camera as the level
// load framed it, and paints it through the game engine's display over the 3D host. Where the
// scene camera projects the level's cells, the wall cubes between 2 x 2 wall blocks stand apart
// from the corridors' ground and from the clear colour, the corridors show the ground, every title
// character shows its own player's colour (under the jelly skin too: its cube colour is the cubes'
// alone), and a dot and a power-up pellet stand out from the ground around them.

#include "engine/ecs/Entity.h"
#include "engine/ecs/EntityFilter.h"
#include "engine/graphics/Camera.h"
#include "game/characters/gulper/GulperCpt.h"
#include "game/presentation/CubeCodeGrid.h"
#include "game/presentation/PresentationComponents.h"
#include "game/presentation/PresentationSystems.h"
#include "game/root/GameWorld.h"
#include "game/rules/RulesComponents.h"
#include "game/root/battle/BotBattle.h"
#include "game/world/ActorFactory.h"
#include "game/world/CubeSkinSetting.h"
#include "game/root/GameEngine.h"
#include "game/world/GameTags.h"
#include "game/world/TiledWorld.h"
#include "game/world/WorldComponents.h"

#include "support/BasicProgramServices.h"
#include "support/BattleShellState.h"
#include "tests/game/presentation/display/CharacterColours.h"
#include "support/ScreenProjection.h"
#include "support/ShellScreenshot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

using namespace Kesto;

namespace {

constexpr int kFrames = 120;
// A character's own colour over a good part of its body (a wall in front may hide some of it).
constexpr int kCharacterColourPixels = 100;

struct Seen {
    int32_t player;
    float x, y;
};

// What the last painted frame showed.
struct Frame {
    Camera3D camera;
    int32_t width = 0, height = 0;
    std::vector<int32_t> walls; // 1 for a wall cell, [row * width + column]
    std::vector<Seen> characters, dots, pellets, bodies;
    std::vector<GulperTest::CharacterBody> characterBodies;
    int32_t cubes = 0;
};
Frame g_frame;
int32_t g_skin = 0;
bool g_started = false;
std::string g_error;

class MazeState : public GulperTest::BattleShellState {
public:
    MazeState() : BattleShellState(5, g_started, g_error) {}

private:
    bool keepsLevelCamera() const override { return true; }
    // Level "H": 25 x 25 cells with 2 x 2 blocks of walls.
    int32_t levelIndex() const override { return 8; }
    void beforeLoad() override { currentCubeSkinSetting() = CubeSkinSetting{g_skin, 0}; }
    // A power-up pellet in the first corridor cell of the middle row (over its dot), shortly before the picture
    // (the battle's own come later; a bot would have eaten an early one).
    void spawnPellet(GameEngine& engine) {
        const TiledWorld* tiles = engine.getTiledWorld();
        const int32_t row = tiles->getHeight() / 2;
        for (int32_t column = 2; column < tiles->getWidth() - 2; ++column) {
            const Entity* tile = tiles->getTile(column, row);
            if (tile && tile->hasTag(kTagBlock2D)) continue;
            Entity* pellet = engine.getActorFactory().createActorAt(HashedName("battle_powerup_energizer").value,
                                                                    {static_cast<float>(column) + 0.5f, static_cast<float>(row) + 0.5f});
            if (pellet) engine.activateActor(pellet, true);
            return;
        }
    }

    void record(GameEngine& engine) override {
        if (++m_frames == kFrames - 20) spawnPellet(engine);
        GameWorld& world = engine.getWorld();
        Frame f;
        f.camera = *world.m_display3DSystem->getSceneCamera();
        const TiledWorld* tiles = engine.getTiledWorld();
        f.width = tiles->getWidth();
        f.height = tiles->getHeight();
        f.walls.assign(static_cast<size_t>(f.width) * static_cast<size_t>(f.height), 0);
        for (int32_t row = 0; row < f.height; ++row)
            for (int32_t column = 0; column < f.width; ++column) {
                const Entity* tile = tiles->getTile(column, row);
                if (tile && tile->hasTag(kTagBlock2D)) f.walls[static_cast<size_t>(row * f.width + column)] = 1;
            }
        static const uint32_t kDot = HashedName("GulpDot").value;
        for (Entity* e : world.m_skinned3DObjectSystem->getFilter()->getEntities()) {
            const TransformCpt* t = e->getComponent<TransformCpt>();
            if (!t || e->hasTag(kTagGround) || e->hasTag(kTagBG)) continue;
            if (e->getComponent<CubeJellyCpt>()) {
                ++f.cubes;
                continue;
            }
            if (e->getGDHash() != kDot) f.bodies.push_back({-1, t->position.x, t->position.y});
            if (const GulperCpt* g = e->getComponent<GulperCpt>()) {
                f.characters.push_back({g->playerIndex, t->position.x, t->position.y});
                if (const auto body = GulperTest::characterBody(*e)) f.characterBodies.push_back(*body);
            } else if (e->getGDHash() == kDot) {
                f.dots.push_back({-1, t->position.x, t->position.y});
            } else if (e->getComponent<PowerUpPelletCpt>()) {
                f.pellets.push_back({-1, t->position.x, t->position.y});
            }
        }
        g_frame = f;
    }

    int m_frames = 0;
};

using MazeApplication = GulperTest::BattleShellApplication<MazeState>;

struct Rgb {
    int r, g, b;
};

Rgb pixel(const KestoTest::ShotImage& image, KestoTest::ScreenPoint p) {
    const unsigned char* c = image.at(std::clamp(p.fx, 0.0f, 0.999f), std::clamp(p.fy, 0.0f, 0.999f));
    return {c[0], c[1], c[2]};
}

int distance(Rgb a, Rgb b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }

bool inside(KestoTest::ScreenPoint p) { return p.fx >= 0.0f && p.fx < 1.0f && p.fy >= 0.0f && p.fy < 1.0f; }

// How far the point is from the nearest of the bodies.
float nearest(const std::vector<Seen>& bodies, float x, float y) {
    float best = 1e9f;
    for (const Seen& b : bodies) best = std::min(best, std::hypot(b.x - x, b.y - y));
    return best;
}

void checkMaze(int32_t skin, const char* picture) {
    g_skin = skin;
    KestoTest::BasicProgramServices services;
    const KestoTest::ShotImage image =
        KestoTest::runShellScreenshot(true, "3d", picture, std::to_string(kFrames).c_str(), services,
                                      []() -> GAMEApplication* { return new MazeApplication(); });
    currentCubeSkinSetting() = CubeSkinSetting();
    ASSERT_TRUE(g_started) << g_error;
    ASSERT_EQ(image.width, 1280u);
    ASSERT_EQ(image.height, 720u);
    const Frame& f = g_frame;
    ASSERT_GT(f.width, 0);
    const auto at = [&](float x, float y, float z) { return KestoTest::project(f.camera, x, y, z); };
    const auto wall = [&](int32_t c, int32_t r) {
        return c >= 0 && r >= 0 && c < f.width && r < f.height && f.walls[static_cast<size_t>(r * f.width + c)] == 1;
    };
    // The frame's clear colour: the top left corner lies beyond the level's background.
    const Rgb clear = pixel(image, {0.001f, 0.001f});

    // Corridors: every free cell away from the bodies but dots shows the ground below its centre
    // (the dot stands in front of its centre), and the ground is one colour family all over.
    std::vector<Rgb> ground;
    for (int32_t r = 0; r < f.height; ++r)
        for (int32_t c = 0; c < f.width; ++c) {
            const float x = float(c) + 0.5f, y = float(r) + 0.25f;
            if (wall(c, r) || nearest(f.bodies, x, y) < 1.2f) continue;
            const KestoTest::ScreenPoint p = at(x, y, 0.0f);
            if (inside(p)) ground.push_back(pixel(image, p));
        }
    ASSERT_GT(ground.size(), 20u);
    std::vector<Rgb> sorted = ground;
    std::sort(sorted.begin(), sorted.end(), [](Rgb a, Rgb b) { return a.r + a.g + a.b < b.r + b.g + b.b; });
    const Rgb median = sorted[sorted.size() / 2];
    EXPECT_GT(distance(median, clear), 30) << "the ground is not the clear colour";
    size_t groundLike = 0;
    for (const Rgb& g : ground) groundLike += (g.b >= g.r && distance(g, clear) > 15) ? 1 : 0;
    EXPECT_GT(groundLike * 10, ground.size() * 9) << groundLike << " of " << ground.size() << " corridor cells";

    // Walls: the cube on every vertex between four wall cells, seen at its top, differs from the
    // ground of the level and from the clear colour.
    ASSERT_GT(f.cubes, 0) << "the level has wall cubes";
    int vertices = 0, standing = 0;
    for (int32_t r = 0; r + 1 < f.height; ++r)
        for (int32_t c = 0; c + 1 < f.width; ++c) {
            if (!(wall(c, r) && wall(c + 1, r) && wall(c, r + 1) && wall(c + 1, r + 1))) continue;
            const float x = float(c) + 1.0f, y = float(r) + 1.0f;
            // A character in front may hide a cube's top.
            if (nearest(f.characters, x, y) < 1.5f) continue;
            const KestoTest::ScreenPoint p = at(x, y, 0.1f);
            if (!inside(p)) continue;
            ++vertices;
            const Rgb seen = pixel(image, p);
            const bool apart = distance(seen, median) > 60 && distance(seen, clear) > 60;
            standing += apart ? 1 : 0;
            EXPECT_TRUE(apart) << "vertex (" << c << ", " << r << ") shows " << seen.r << ", " << seen.g << ", " << seen.b;
        }
    EXPECT_GE(vertices, 10);

    // The title characters (but those under the players' cartridges at the bottom of the screen)
    // show their own player's colour, and not another's.
    ASSERT_EQ(f.characterBodies.size(), 4u);
    int charactersChecked = 0;
    for (const GulperTest::CharacterBody& c : f.characterBodies) {
        if (at(c.centre.x, c.centre.y, c.centre.z).fy > 0.85f) continue;
        ++charactersChecked;
        const GulperTest::DiscColours seen = GulperTest::coloursOnBody(image, f.camera, c);
        EXPECT_TRUE(GulperTest::showsOwnColour(seen, c.player, kCharacterColourPixels))
            << "player " << c.player << " at (" << c.centre.x << ", " << c.centre.y << "): of " << seen.pixels
            << " pixels, " << seen.counts[0] << ", " << seen.counts[1] << ", " << seen.counts[2] << " and "
            << seen.counts[3] << " in the players' colours";
    }
    EXPECT_GE(charactersChecked, 2);

    // A dot and the power-up pellet stand out from the ground around them.
    const auto standsOut = [&](const Seen& s, float z) {
        const Rgb centre = pixel(image, at(s.x, s.y, z));
        const Rgb around = pixel(image, at(s.x + 0.5f, s.y - 0.45f, 0.0f));
        return distance(centre, around) > 60;
    };
    ASSERT_FALSE(f.dots.empty());
    int dotsOut = 0;
    for (const Seen& d : f.dots) dotsOut += standsOut(d, 0.3f) ? 1 : 0;
    EXPECT_GT(dotsOut * 10, int(f.dots.size()) * 8) << dotsOut << " of " << f.dots.size() << " dots";
    ASSERT_FALSE(f.pellets.empty()) << "the pellet spawned";
    EXPECT_TRUE(standsOut(f.pellets.front(), 0.35f)) << "the power-up pellet";
}

} // namespace

TEST(BattleMaze, JellyWallsCorridorsCharactersAndPickupsAreSeen) { checkMaze(0, "battle_maze_jelly.png"); }

TEST(BattleMaze, RetroWallsCorridorsCharactersAndPickupsAreSeen) { checkMaze(2, "battle_maze_retro.png"); }
