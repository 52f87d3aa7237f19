// A shipped battle level under each of the four maze skins, headless with validation on: the match's
// next-game parameters carry the setting, the level is laid out with the skin's ground pieces and
// background, and the painted frame shows the skin preset's ground colour in the corridors.

#include "engine/app/GameState.h"
#include "engine/core/hash/HashedName.h"
#include "engine/ecs/Entity.h"
#include "engine/ecs/EntityFilter.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/Graphic.h"
#include "game/presentation/Display.h"
#include "game/presentation/PresentationSystems.h"
#include "game/presentation/Scene3DHost.h"
#include "game/presentation/SceneSkinPresets.h"
#include "game/root/GAMEApplication.h"
#include "game/root/GameWorld.h"
#include "game/root/battle/BotBattle.h"
#include "game/world/CubeSkinSetting.h"
#include "game/root/GameEngine.h"
#include "game/world/GameTags.h"
#include "game/world/WorldComponents.h"

#include "support/BasicProgramServices.h"
#include "support/BattleShellState.h"
#include "support/ScreenProjection.h"
#include "support/ShellScreenshot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace Kesto;

namespace {

// Handed to the shell as text. The checks use what record() stored last during this run.
constexpr int kFrames = 20;

// One skin and what a level laid out with it must contain.
struct SkinCase {
    const char* name;
    CubeSkinSetting setting;
    const char* plainGround; // the corridor piece
    const char* background;
    // For retro this is the piece that is also allowed around teleporters under every skin.
    const char* teleporterPad;
    int ground[3]; // the preset's ground colour, in 255ths
};

// Position of one plain ground piece, in world units.
struct Seen {
    float x, y;
};

// What the last painted frame showed.
Camera3D g_camera;
// These globals carry results out of the state, which the shell creates and destroys, and are
// filled again by each record().
std::vector<Seen> g_corridors;
std::set<uint32_t> g_groundTemplates;
std::set<uint32_t> g_backgroundTemplates;
CubeSkinSetting g_settingInForce;
bool g_started = false;
std::string g_error;
// Input for the next run: the test sets it and the hash below before starting the shell.
CubeSkinSetting g_wanted;
uint32_t g_plainGround = 0;

class SkinnedBattleState : public GulperTest::BattleShellState {
public:
    // The base state reports the start of the match and any error through the two globals, which
    // the test asserts on first.
    SkinnedBattleState() : BattleShellState(9, g_started, g_error) {}

private:
    // The setting must be in place before the level loads, because the layout picks its ground
    // pieces and background by it.
    void beforeLoad() override { currentCubeSkinSetting() = g_wanted; }

    // Clears the collections before refilling them, so repeated calls do not pile up and the test
    // sees a single frame's entities.
    void record(GameEngine& engine) override {
        GameWorld& world = engine.getWorld();
        g_camera = *world.m_display3DSystem->getSceneCamera();
        g_settingInForce = currentCubeSkinSetting();
        g_corridors.clear();
        g_groundTemplates.clear();
        g_backgroundTemplates.clear();
        for (Entity* e : world.m_skinned3DObjectSystem->getFilter()->getEntities()) {
            // Checked ahead of the ground test, whose continue would otherwise skip background
            // entities that are not ground.
            if (e->hasTag(kTagBG)) g_backgroundTemplates.insert(e->getGDHash());
            if (!e->hasTag(kTagGround)) continue;
            g_groundTemplates.insert(e->getGDHash());
            const TransformCpt* t = e->getComponent<TransformCpt>();
            // Only the skin's plain piece gives sample positions; teleporter pads and their
            // surroundings have other colours or shapes to deal with.
            if (t && e->getGDHash() == g_plainGround) g_corridors.push_back({t->position.x, t->position.y});
        }
    }
};

using SkinnedBattleApplication = GulperTest::BattleShellApplication<SkinnedBattleState>;

class SkinGround : public testing::TestWithParam<SkinCase> {};

TEST_P(SkinGround, TheSkinsPiecesAndItsGroundColourInTheCorridors) {
    const SkinCase& row = GetParam();
    g_wanted = row.setting;
    g_plainGround = djb2Hash(row.plainGround);
    KestoTest::BasicProgramServices services;
    const std::string file = std::string("skin_ground_") + row.name + ".png";
    const KestoTest::ShotImage image =
        KestoTest::runShellScreenshot(true, "3d", file.c_str(), std::to_string(kFrames).c_str(), services,
                                      []() -> GAMEApplication* { return new SkinnedBattleApplication(); });
    // Put back before the first assertion, since a failing ASSERT leaves the function at once and
    // would pass this skin on to the next test.
    currentCubeSkinSetting() = CubeSkinSetting();
    ASSERT_TRUE(g_started) << g_error;
    ASSERT_GT(image.width, 0u);
    // The match carried the setting through its next-game parameters.
    EXPECT_EQ(g_settingInForce, row.setting);
    // Comparing whole sets also fails when a background of another skin is present beside the
    // right one.
    EXPECT_EQ(g_backgroundTemplates, std::set<uint32_t>{djb2Hash(row.background)});
    EXPECT_TRUE(g_groundTemplates.count(g_plainGround)) << row.plainGround;
    for (uint32_t hash : g_groundTemplates) {
        // The hash is turned back into a name because the retro skin, kind 2, has a family of
        // pieces recognised by their common prefix. The other skins must use exactly their plain
        // piece.
        const std::string name = lookupHashedName(hash);
        // The plain pieces, those around teleporters and the teleporters' own pads.
        const bool ofTheSkin = name == "InGameUnderTeleportBG" || name == row.teleporterPad ||
                               (row.setting.kind == 2 ? name.rfind("InGameBG-Retro-", 0) == 0 : name == row.plainGround);
        EXPECT_TRUE(ofTheSkin) << name;
    }
    // The corridors' ground: the preset's colour next to the cell's centre (clear of its dot).
    ASSERT_FALSE(g_corridors.empty());
    // Each channel may be off by up to 3 from the preset's colour.
    const auto close = [&](const unsigned char* c) {
        return std::abs(int(c[0]) - row.ground[0]) <= 3 && std::abs(int(c[1]) - row.ground[1]) <= 3 &&
               std::abs(int(c[2]) - row.ground[2]) <= 3;
    };
    int seen = 0, checked = 0;
    // Samples are spread over the level: 200 corridor pieces give a step of 5 and 40 samples,
    // while 30 pieces give a step of 1 and are all checked.
    for (size_t i = 0; i < g_corridors.size(); i += std::max<size_t>(1, g_corridors.size() / 40)) {
        ++checked;
        bool found = false;
        // Four points per cell, 0.35 to either side and 0.3 or 0.4 up; one match is enough, so
        // something covering part of the cell does not fail it.
        for (float dx : {-0.35f, 0.35f})
            for (float dy : {0.3f, 0.4f}) {
                const KestoTest::ScreenPoint p = KestoTest::project(g_camera, g_corridors[i].x + dx, g_corridors[i].y + dy, 0.0f);
                // Points outside the picture cannot be read. A cell with all four outside still
                // counts as checked but not seen.
                if (p.fx < 0.0f || p.fx >= 1.0f || p.fy < 0.0f || p.fy >= 1.0f) continue;
                found = found || close(image.at(p.fx, p.fy));
            }
        seen += found ? 1 : 0;
    }
    // More than 70 percent must match: of 40 checked cells, 28 give 280 against 280 and fail, 29
    // pass.
    EXPECT_GT(seen * 10, checked * 7) << seen << " of " << checked;
}

// Jelly and christmas share their ground piece and pad, so the background and the ground colour
// are what tell them apart.
INSTANTIATE_TEST_SUITE_P(
    Skins, SkinGround,
    testing::Values(SkinCase{"jelly", {0, 2}, "InGameBG", "bg_jelly", "teleporterjellyground", {0, 28, 113}},
                    SkinCase{"totem", {1, 3}, "InGameBG-Totem", "bg_totem", "teleportertotemground", {2, 59, 77}},
                    SkinCase{"retro", {2, 0}, "InGameBG-Retro-full", "bg_retro", "InGameUnderTeleportBG", {0, 56, 86}},
                    SkinCase{"christmas", {3, 1000}, "InGameBG", "bg_christmas", "teleporterjellyground", {20, 81, 56}}),
    [](const testing::TestParamInfo<SkinCase>& info) { return std::string(info.param.name); });

} // namespace
