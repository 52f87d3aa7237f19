// The title characters as a player sees them, headless with validation on: a shipped 4-player battle
// level played by 4 bots under each of the four maze skins, painted through the game engine's
// display at 1280 x 720. Where the scene camera projects each character's body, the picture shows
// that player's own colour over a few hundred pixels, far more of it than of any other player's.

#include "engine/ecs/Entity.h"
#include "engine/ecs/EntityFilter.h"
#include "engine/graphics/Camera.h"
#include "game/presentation/PresentationSystems.h"
#include "game/root/GameWorld.h"
#include "game/world/CubeSkinSetting.h"
#include "game/root/GameEngine.h"

#include "support/BasicProgramServices.h"
#include "support/BattleShellState.h"
#include "tests/game/presentation/display/CharacterColours.h"
#include "support/ShellScreenshot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Kesto;

namespace {

constexpr int kFrames = 40;

// What the last painted frame showed.
struct Frame {
    Camera3D camera;
    std::vector<GulperTest::CharacterBody> characters;
};
Frame g_frame;
CubeSkinSetting g_setting;
bool g_started = false;
std::string g_error;

class CharactersState : public GulperTest::BattleShellState {
public:
    CharactersState() : BattleShellState(5, g_started, g_error) {}

private:
    // Arena "0" (21 x 21), whose characters stay clear of the players' cards along the bottom.
    int32_t levelIndex() const override { return 0; }
    void beforeLoad() override { currentCubeSkinSetting() = g_setting; }

    void record(GameEngine& engine) override {
        GameWorld& world = engine.getWorld();
        Frame f;
        f.camera = *world.m_display3DSystem->getSceneCamera();
        for (Entity* e : world.m_skinned3DObjectSystem->getFilter()->getEntities())
            if (const auto body = GulperTest::characterBody(*e)) f.characters.push_back(*body);
        g_frame = f;
    }
};

using CharactersApplication = GulperTest::BattleShellApplication<CharactersState>;

struct SkinCase {
    const char* name;
    CubeSkinSetting setting;
};

class BattleCharacters : public testing::TestWithParam<SkinCase> {};

// A character some twenty pixels across at least, nearly all of it in its colour.
constexpr int kMinimumColourPixels = 250;

TEST_P(BattleCharacters, EachCarriesItsPlayersColourOverAnAreaAPlayerCanFollow) {
    g_setting = GetParam().setting;
    KestoTest::BasicProgramServices services;
    const std::string file = std::string("battle_characters_") + GetParam().name + ".png";
    const KestoTest::ShotImage image =
        KestoTest::runShellScreenshot(true, "3d", file.c_str(), std::to_string(kFrames).c_str(), services,
                                      []() -> GAMEApplication* { return new CharactersApplication(); });
    currentCubeSkinSetting() = CubeSkinSetting();
    ASSERT_TRUE(g_started) << g_error;
    ASSERT_EQ(image.width, 1280u);
    ASSERT_EQ(image.height, 720u);
    ASSERT_EQ(g_frame.characters.size(), size_t(GulperTest::kPlayerCount));
    for (const GulperTest::CharacterBody& c : g_frame.characters) {
        const GulperTest::DiscColours seen = GulperTest::coloursOnBody(image, g_frame.camera, c);
        EXPECT_TRUE(GulperTest::showsOwnColour(seen, c.player, kMinimumColourPixels))
            << "player " << c.player << " at (" << c.centre.x << ", " << c.centre.y << "): of " << seen.pixels
            << " pixels, " << seen.counts[0] << ", " << seen.counts[1] << ", " << seen.counts[2] << " and "
            << seen.counts[3] << " in the players' colours";
    }
}

INSTANTIATE_TEST_SUITE_P(Skins, BattleCharacters,
                         testing::Values(SkinCase{"jelly", {0, 0}}, SkinCase{"totem", {1, 0}}, SkinCase{"retro", {2, 0}},
                                         SkinCase{"christmas", {3, 0}}),
                         [](const testing::TestParamInfo<SkinCase>& info) { return std::string(info.param.name); });

} // namespace
