// The start-of-level jelly wave as seen, headless with validation on: a shipped 4-player battle
// level with 2 x 2 wall blocks, played by 4 bots under the jelly skin, is painted once with the match
// held where the wave is half way out, and once after every cube has settled; at the tops of the settled cubes
// the two pictures differ, since the cubes the front has not reached yet still lie flat mid-wave. In
// both, the title characters show their own players' colours: the jelly skin's cube colour is the
// cubes' alone.

#include "engine/ecs/Entity.h"
#include "engine/ecs/EntityFilter.h"
#include "engine/graphics/Camera.h"
#include "game/presentation/PresentationSystems.h"
#include "game/root/GameWorld.h"
#include "game/world/CubeSkinSetting.h"
#include "game/root/GameEngine.h"
#include "game/world/WorldComponents.h"

#include "support/BasicProgramServices.h"
#include "support/BattleShellState.h"
#include "tests/game/presentation/display/CharacterColours.h"
#include "support/ScreenProjection.h"
#include "support/ShellScreenshot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace Kesto;

namespace {

constexpr unsigned kHeightsSeed = 11;

struct CubeTop {
    float x, y, z;
};

Camera3D g_camera;
std::vector<CubeTop> g_tops;
std::vector<GulperTest::CharacterBody> g_characters;
float g_waveRadius = -1.0f;
float g_endRadius = 0.0f;
// The match stops stepping once the wave has come this part of the way out (0: it never stops).
float g_holdAt = 0.0f;
bool g_started = false;
std::string g_error;

class WaveState : public GulperTest::BattleShellState {
public:
    WaveState() : BattleShellState(5, g_started, g_error) {}

private:
    // The wall builder draws each cube's rest height from the process's random source, which the
    // application seeds from the clock: both pictures seed it alike, so that they show the same
    // cubes and differ only by the wave.
    void beforeLoad() override {
        currentCubeSkinSetting() = CubeSkinSetting{0, 0};
        std::srand(kHeightsSeed);
    }
    bool keepsLevelCamera() const override { return true; }
    bool keepsStepping(GameEngine&) const override { return g_holdAt <= 0.0f || g_waveRadius < g_holdAt * g_endRadius; }
    // Level "H": 25 x 25 cells with 2 x 2 blocks of walls, on which the wall builder raises its cubes.
    int32_t levelIndex() const override { return 8; }
    void record(GameEngine& engine) override {
        GameWorld& world = engine.getWorld();
        g_camera = *world.m_display3DSystem->getSceneCamera();
        g_tops.clear();
        g_characters.clear();
        for (Entity* e : world.m_skinned3DObjectSystem->getFilter()->getEntities())
            if (const auto body = GulperTest::characterBody(*e)) g_characters.push_back(*body);
        for (Entity* e : world.m_cubeJellySystem->getCubes()) {
            const TransformCpt* t = e->getComponent<TransformCpt>();
            const CubeJellyCpt* cube = e->getComponent<CubeJellyCpt>();
            if (t && cube) g_tops.push_back({t->position.x, t->position.y, cube->restHeight});
        }
        g_waveRadius = -1.0f;
        for (Entity* e : world.m_jellyStartLevelSystem->getFilter()->getEntities())
            if (const JellyStartLevelFXCpt* wave = e->getComponent<JellyStartLevelFXCpt>()) {
                g_waveRadius = wave->radius;
                g_endRadius = wave->endRadius;
            }
    }
};

using WaveApplication = GulperTest::BattleShellApplication<WaveState>;

// The title characters of the last picture (but those under the players' cards at the bottom of the
// screen) show their own player's colour over a good part of their bodies, and not another's.
void expectCharactersInTheirColours(const KestoTest::ShotImage& image) {
    ASSERT_EQ(g_characters.size(), 4u);
    int checked = 0;
    for (const GulperTest::CharacterBody& c : g_characters) {
        if (KestoTest::project(g_camera, c.centre.x, c.centre.y, c.centre.z).fy > 0.85f) continue;
        ++checked;
        const GulperTest::DiscColours seen = GulperTest::coloursOnBody(image, g_camera, c);
        EXPECT_TRUE(GulperTest::showsOwnColour(seen, c.player, 100))
            << "player " << c.player << " at (" << c.centre.x << ", " << c.centre.y << "): of " << seen.pixels
            << " pixels, " << seen.counts[0] << ", " << seen.counts[1] << ", " << seen.counts[2] << " and "
            << seen.counts[3] << " in the players' colours";
    }
    EXPECT_GE(checked, 2);
}

} // namespace

TEST(JellyWaveScreenshot, MidWaveTheCubesDifferFromTheSettledMaze) {
    KestoTest::BasicProgramServices services;
    g_holdAt = 0.5f;
    const KestoTest::ShotImage mid = KestoTest::runShellScreenshot(true, "3d", "jelly_wave_mid.png", "90", services,
                                                                   []() -> GAMEApplication* { return new WaveApplication(); });
    g_holdAt = 0.0f;
    ASSERT_TRUE(g_started) << g_error;
    ASSERT_GE(g_waveRadius, 0.5f * g_endRadius) << "the wave is half way out";
    EXPECT_LT(g_waveRadius, g_endRadius) << "the wave is under way";
    expectCharactersInTheirColours(mid);
    const KestoTest::ShotImage rest = KestoTest::runShellScreenshot(true, "3d", "jelly_wave_rest.png", "200", services,
                                                                    []() -> GAMEApplication* { return new WaveApplication(); });
    currentCubeSkinSetting() = CubeSkinSetting();
    ASSERT_TRUE(g_started) << g_error;
    EXPECT_LT(g_waveRadius, 0.0f) << "the wave is over";
    expectCharactersInTheirColours(rest);
    ASSERT_EQ(mid.width, rest.width);
    ASSERT_EQ(mid.height, rest.height);
    ASSERT_FALSE(g_tops.empty());
    int differ = 0, checked = 0;
    for (const CubeTop& top : g_tops) {
        const KestoTest::ScreenPoint p = KestoTest::project(g_camera, top.x, top.y, top.z);
        if (p.fx < 0.0f || p.fx >= 1.0f || p.fy < 0.0f || p.fy >= 1.0f) continue;
        ++checked;
        const unsigned char* a = mid.at(p.fx, p.fy);
        const unsigned char* b = rest.at(p.fx, p.fy);
        const int delta = std::abs(int(a[0]) - int(b[0])) + std::abs(int(a[1]) - int(b[1])) + std::abs(int(a[2]) - int(b[2]));
        differ += delta > 30 ? 1 : 0;
    }
    ASSERT_GE(checked, 12);
    // The cubes show their lit tops, whatever their height, so a cube differs where the wave has
    // raised it past its settled top or still tints it: a good share of them at the held moment
    // (49 of the level's 163 with these heights).
    EXPECT_GE(differ, checked / 4) << differ << " of " << checked << " cube tops differ";
}
