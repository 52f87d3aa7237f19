// The 3D scene system in the test game world: the scene camera's table, each slot's light,
// presence and visibility, the blocks it fills from the skin presets and the game state, the
// restored presets and the "3D" debug window.

#include "support/GameTestWorld.h"
#include "support/PlayerTestServices.h"
#include "support/TestMaze.h"

#include "engine/graphics/Camera.h"
#include "game/characters/CharacterComponents.h"
#include "game/characters/ghosts/GhostComponents.h"
#include "game/characters/gulper/GulperCpt.h"
#include "game/world/CubeSkinSetting.h"
#include "game/presentation/Display3DSystem.h"
#include "game/presentation/RenderPipeLine.h"
#include "game/presentation/SceneSkinPresets.h"
#include "game/rules/glitch/GlitchwaveSystem.h"
#include "game/root/GameWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace KestoTest;

namespace {

// The constructor and the destructor both reset the presets and the current skin setting, because
// these live outside the fixture and an edit made by one test would otherwise reach the next.
// Tests drive system() and then read the results from camera and pipeline, which the system is
// given by pointer.
class Display3DTest : public testing::Test {
protected:
    Display3DTest() {
        ScenePresets::resetAll();
        currentCubeSkinSetting() = CubeSkinSetting();
        system().setPipeline(&pipeline);
        system().setSceneCamera(&camera);
        // Each update counts as a step of 100 ms whatever the real clock says, so fades advance by
        // exact amounts that the tests can count.
        system().setFrameStepOverride(100);
    }
    // The body runs before any member is destroyed, so system() still reaches a live game world
    // here.
    ~Display3DTest() override {
        system().setFrameStepOverride(-1);
        ScenePresets::resetAll();
        currentCubeSkinSetting() = CubeSkinSetting();
    }
    Display3DSystem& system() { return *game.world().m_display3DSystem; }
    // The scene camera placed at an angle and distance from a target on the maze.
    void aim(float angle, float distance, float x, float y) {
        system().capturedAngle = angle;
        system().capturedDistance = distance;
        system().targetX = x;
        system().targetY = y;
        // The four values above are only inputs; the camera's matrices follow when this runs, so
        // it has to come last.
        system().updateSceneCamera();
    }
    // Kept out of the constructor because the camera, preset and debug window tests need no maze.
    // A test that spawns must call it first, since maze is null until then.
    void build() {
        maze = std::make_unique<TestMaze>(game, std::vector<std::string>(9, std::string(9, ' ')));
        maze->defineCharacter("bot");
        maze->start();
    }
    // The slot number is the link between the entity and the system: updatePlayerLight(slot) finds
    // its character through playerIndex.
    Kesto::Entity* gulper(int16_t slot, float x, float y) {
        Kesto::Entity* e = maze->spawn("bot", x, y, NONE, true);
        e->getComponent<GulperCpt>()->playerIndex = slot;
        return e;
    }

    TestMatchSetup match;
    GameTestWorld game;
    // Declared after game, so it is destroyed before the game world it was made from.
    std::unique_ptr<TestMaze> maze;
    RenderPipeLine pipeline;
    Kesto::Camera3D camera;
};

// The aspect is the input and fovDegrees the vertical angle expected for it; the name becomes the
// suffix of the test's name.
struct FovCase {
    const char* name;
    float aspect, fovDegrees;
};
class SceneCameraFov : public Display3DTest, public testing::WithParamInterface<FovCase> {};

// Half of 17.5 degrees has a tangent of about 0.154 and half of 22.5 about 0.199. Times their
// aspects these give horizontal slopes of about 0.274 and 0.265, so the narrower screen sees more
// height to keep nearly the same width.
TEST_P(SceneCameraFov, FieldOfViewKeepsTheSmallestExtents) {
    system().setAspectOverride(GetParam().aspect);
    system().updateSceneCamera();
    // The vertical slope of the frustum is tan(fov / 2).
    EXPECT_NEAR(camera.top, std::tan(GetParam().fovDegrees * 0.5f * 0.017453292f), 1e-4f);
    // The pipeline must hold the very camera handed to setSceneCamera, not another one, or it
    // would miss later updates.
    EXPECT_EQ(pipeline.getSceneCamera(), &camera);
}

INSTANTIATE_TEST_SUITE_P(Screens, SceneCameraFov,
                         testing::Values(FovCase{"wide", 16.0f / 9.0f, 17.5f}, FovCase{"classic", 4.0f / 3.0f, 22.5f}),
                         [](const testing::TestParamInfo<FovCase>& info) { return std::string(info.param.name); });

TEST_F(Display3DTest, TheEyeSitsBackAndAboveTheTarget) {
    aim(53.0f, 74.0f, 14.0f, 15.5f);
    // Elements 3, 7 and 11 are the translation of this matrix, which is the eye's position in the
    // maze.
    const Kesto::Matrix44& world = camera.cameraToWorld;
    EXPECT_NEAR(world.m[3], 14.0f, 1e-3f);
    // The distance is split by the angle: 74 * cos(53) = 44.534 back along y and 74 * sin(53) =
    // 59.099 up, counted from a target point 1.5 above the floor.
    EXPECT_NEAR(world.m[7], 15.5f - 44.534f, 2e-3f);
    EXPECT_NEAR(world.m[11], 1.5f + 59.099f, 2e-3f);
}

// The scene is shown as seen from above the maze, not mirrored: a step along +x goes right on the
// screen and one along +y goes up, so that pressing right moves a character to the right.
TEST_F(Display3DTest, PlusXShowsToTheRightAndPlusYUp) {
    aim(53.0f, 74.0f, 10.0f, 6.0f);
    // Both points lie 3 units from the target at its own height of 1.5. The target itself projects
    // to the screen's centre, so the sign of each result gives the direction directly.
    const Kesto::Vector3 right = camera.viewProjection.transformPointProjective({13.0f, 6.0f, 1.5f});
    const Kesto::Vector3 up = camera.viewProjection.transformPointProjective({10.0f, 9.0f, 1.5f});
    EXPECT_GT(right.x, 0.05f);
    EXPECT_NEAR(right.y, 0.0f, 1e-3f);
    EXPECT_GT(up.y, 0.05f);
    // A step along one axis must not drift along the other, which rules out a camera rolled around
    // its view direction.
    EXPECT_NEAR(up.x, 0.0f, 1e-3f);
}

// The angle and distance are the shot; nearZ is the near plane expected from it.
struct ZoomCase {
    const char* name;
    float angle, distance, nearZ;
};
class SceneCameraZoom : public Display3DTest, public testing::WithParamInterface<ZoomCase> {};

// The outro's zoom brings the eye 5 units from the winner: the near plane comes in with it, so the
// framed point stays inside the depth range instead of being clipped.
TEST_P(SceneCameraZoom, TheTargetLiesInsideTheDepthRange) {
    aim(GetParam().angle, GetParam().distance, 10.0f, 6.0f);
    // In the winner shot the target is 5 units away, so the near plane of 10 used for the level
    // shot would lie behind it. The expected 2.5 leaves the target in view.
    EXPECT_FLOAT_EQ(camera.nearZ, GetParam().nearZ);
    const Kesto::Vector3 target = camera.viewProjection.transformPointProjective({10.0f, 6.0f, 1.5f});
    // Depth runs from 0 at one end of the range to 1 at the other, so a value strictly between
    // them is not clipped.
    EXPECT_GT(target.z, 0.0f);
    EXPECT_LT(target.z, 1.0f);
    EXPECT_NEAR(target.x, 0.0f, 1e-3f);
    EXPECT_NEAR(target.y, 0.0f, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Shots, SceneCameraZoom,
                         testing::Values(ZoomCase{"level", 53.0f, 74.0f, 10.0f}, ZoomCase{"winner", 15.0f, 5.0f, 2.5f}),
                         [](const testing::TestParamInfo<ZoomCase>& info) { return std::string(info.param.name); });

// The width and height are the level's size in maze units; plain tells whether the framing is
// expected to leave the view untouched.
struct FramingCase {
    const char* name;
    float width, height;
    // The band the interface leaves (fractions of the screen height, y down).
    float top, bottom;
    bool plain;
};
class SceneFraming : public Display3DTest, public testing::WithParamInterface<FramingCase> {};

// A level looked at from its centre: its box (floor to wall tops) ends up inside the band and the
// screen's width, less the gaps, as large as they allow; a box that fits keeps the plain view.
TEST_P(SceneFraming, TheLevelsBoxLiesInsideTheBand) {
    const FramingCase& c = GetParam();
    system().setAspectOverride(16.0f / 9.0f);
    aim(53.0f, 74.0f, c.width * 0.5f, c.height * 0.5f);
    // The framing is worked out for a view already aimed at the level's centre, and it shows in
    // the camera only after the next updateSceneCamera.
    system().frameLevel(c.width, c.height, c.top, c.bottom);
    system().updateSceneCamera();
    // Exact comparison is intended: a level that fits must keep a scale of exactly 1 and shifts of
    // exactly 0, not values close to them.
    const bool plain = system().getFramingScale() == 1.0f && system().getFramingShiftX() == 0.0f && system().getFramingShiftY() == 0.0f;
    EXPECT_EQ(plain, c.plain);
    // The bounds start inverted, beyond either edge of the screen, so that the first corner
    // replaces all four.
    float x0 = 2.0f, x1 = -2.0f, y0 = 2.0f, y1 = -2.0f;
    // The eight corners are enough: with the box in front of the eye, its straight edges stay
    // straight under projection and nothing in it shows outside them.
    for (float x : {0.0f, c.width})
        for (float y : {0.0f, c.height})
            for (float z : {0.0f, Display3DSystem::kMazeTop}) {
                const Kesto::Vector3 p = camera.viewProjection.transformPointProjective({x, y, z});
                // Projected coordinates run from -1 to 1 with y up, while the band is in fractions
                // with y down. A p.y of 1 becomes 0, the top edge, and a p.y of 0.5 becomes 0.25.
                const float fx = 0.5f + 0.5f * p.x, fy = 0.5f - 0.5f * p.y;
                x0 = std::min(x0, fx), x1 = std::max(x1, fx), y0 = std::min(y0, fy), y1 = std::max(y1, fy);
            }
    const float gap = Display3DSystem::kFramingGap, eps = 1e-4f;
    EXPECT_GE(y0, c.top + gap - eps);
    EXPECT_LE(y1, c.bottom - gap + eps);
    EXPECT_GE(x0, gap - eps);
    EXPECT_LE(x1, 1.0f - gap + eps);
    // Centring is checked only for a framed view. In the plain view perspective can leave the box
    // slightly off centre, although it fits.
    if (!plain) {
        // Centred in the band, and scaled down only as far as it must.
        EXPECT_NEAR(y0 + y1, c.top + c.bottom, 1e-3f);
        EXPECT_NEAR(x0 + x1, 1.0f, 1e-3f);
        // The room for the box is the band less a gap at both ends: for a band from 0.11 to 0.87
        // that is 0.76 minus two gaps.
        const bool fillsHeight = std::fabs((y1 - y0) - (c.bottom - c.top - 2.0f * gap)) < 1e-3f;
        const bool fillsWidth = std::fabs((x1 - x0) - (1.0f - 2.0f * gap)) < 1e-3f;
        // A scale of 1 is accepted without filling either direction, because a small level may
        // only need to be moved into the band. Once scaled down, the box must touch the limit in
        // height or in width.
        EXPECT_TRUE(system().getFramingScale() == 1.0f || fillsHeight || fillsWidth)
            << "(" << x0 << ", " << y0 << ")-(" << x1 << ", " << y1 << ")";
        EXPECT_LE(system().getFramingScale(), 1.0f);
    }
    // Without framing the plain view comes back.
    system().clearFraming();
    system().updateSceneCamera();
    EXPECT_NEAR(camera.top, std::tan(17.5f * 0.5f * 0.017453292f), 1e-4f);
    // Equal top and bottom slopes show that no vertical shift is left over, which the check of top
    // alone could not tell from a change of scale.
    EXPECT_NEAR(camera.top, -camera.bottom, 1e-5f);
}

// At a distance of 74 the plain 16:9 view spans about 2 * 74 * 0.274 = 40 units at the target, so
// the level 70 wide must shrink, while the one of 8 by 6 fits the whole screen as it is.
INSTANTIATE_TEST_SUITE_P(Levels, SceneFraming,
                         testing::Values(FramingCase{"SmallOnTheWholeScreen", 8.0f, 6.0f, 0.0f, 1.0f, true},
                                         FramingCase{"BattleBetweenTheHudsBands", 21.0f, 21.0f, 0.11f, 0.87f, false},
                                         FramingCase{"TallBattleBetweenTheHudsBands", 28.0f, 31.0f, 0.11f, 0.87f, false},
                                         FramingCase{"SmallUnderALowBand", 8.0f, 6.0f, 0.6f, 0.95f, false},
                                         FramingCase{"WideOnTheWholeScreen", 70.0f, 8.0f, 0.0f, 1.0f, false}),
                         [](const testing::TestParamInfo<FramingCase>& info) { return std::string(info.param.name); });

TEST_F(Display3DTest, ASlotWithoutCharacterFadesOutAndKeepsItsPosition) {
    build();
    Kesto::Entity* e = gulper(2, 3.5f, 4.5f);
    // This update has to run while the gulper exists: it gives the slot the presence and position
    // that the fade starts from and keeps.
    system().updatePlayerLight(2);
    EXPECT_EQ(system().getPresence(2), 1.0f);
    EXPECT_EQ(system().getCharacterPosition(2).x, 3.5f);
    game.world().destroyEntity(e, false);
    // The fade lasts 2500 ms, so each step of 100 ms takes off 0.04: presence is 0.52 after step
    // 12 and 0 after step 25. The false result reports that the slot has no character.
    for (int step = 1; step <= 25; ++step) {
        EXPECT_FALSE(system().updatePlayerLight(2));
        if (step == 12) {
            EXPECT_NEAR(system().getPresence(2), 1.0f - 1200.0f / 2500.0f, 1e-5f);
        }
    }
    EXPECT_NEAR(system().getPresence(2), 0.0f, 1e-6f);
    EXPECT_EQ(system().getSpeed(2), 0.0f);
    EXPECT_EQ(system().getCharacterPosition(2).x, 3.5f);
    EXPECT_EQ(system().getCharacterPosition(2).y, 4.5f);
}

TEST_F(Display3DTest, TheMuzzleAndAGhostLightTheirSlotInHalfASecond) {
    build();
    Kesto::Entity* muzzled = gulper(0, 2.5f, 2.5f);
    muzzled->getComponent<GulperCpt>()->powerDownType = PowerType::kMuzzle;
    gulper(1, 5.5f, 2.5f); // no power-down: stays dark
    Kesto::Entity* ghost = maze->spawn("bot", 6.5f, 6.5f);
    ghost->addComponent<GhostCpt>()->playerIndex = 3;
    // Five steps of 100 ms make the half second, so the light gains 0.2 a step: 0.6 after the
    // third and 1 after the fifth.
    for (int step = 1; step <= 5; ++step) {
        // Slot 2 has no character and is updated all the same, so an empty slot must not disturb
        // the others.
        for (int slot = 0; slot < 4; ++slot) system().updatePlayerLight(slot);
        EXPECT_NEAR(system().getLightIntensity(0), 0.2f * float(step), 1e-5f);
        EXPECT_NEAR(system().getLightIntensity(3), 0.2f * float(step), 1e-5f);
        EXPECT_EQ(system().getLightIntensity(1), 0.0f);
    }
    EXPECT_EQ(system().getPresence(3), 1.0f);
}

TEST_F(Display3DTest, GlitchAndPowerBlocks) {
    build();
    // No glitch: radius 1000, glitch time 0; no powered character: the "none" values.
    system().execute(0.1f);
    EXPECT_EQ(pipeline.getSkinCommon().glitchDisappearRadius, Display3DSystem::kNoGlitchRadius);
    EXPECT_EQ(pipeline.getGlobalParams().glitchProgress, 0.0f);
    EXPECT_EQ(pipeline.getGlobalParams().cubeSkinColorVariant, 1000);
    const PowerUpParamsBlock none = makeDefaultPowerUpParams();
    // The slots are compared as raw words, so floats and integers in the block are both checked
    // bit for bit.
    for (int slot = 0; slot < PowerUpParamsBlock::kSlotCount; ++slot)
        EXPECT_EQ(pipeline.getPowerUpParams().slots[slot], none.slots[slot]) << slot;

    // The glitch clock at 5 s.
    Kesto::Entity* zone = game.makeLayout(GlitchwaveSystem::kActorName);
    // The layout needs both components before the event below is sent, since the spawned glitch is
    // made from it.
    zone->addComponent<TransformCpt>(nullptr, false);
    zone->addComponent<GlitchwaveCpt>(nullptr, false);
    ASSERT_TRUE(game.world().m_glitchwaveSystem->onSpawnGlitch(SpawnGlitchEvent::make(4242)));
    game.world().m_glitchwaveSystem->setClock(5000);
    system().updateGlobalParams();
    // A clock of 5000 ms reads as 5 seconds and as half of the glitch's progress.
    EXPECT_NEAR(pipeline.getGlobalParams().glitchProgress, 0.5f, 1e-5f);
    EXPECT_NEAR(pipeline.getGlobalParams().glitchSeconds, 5.0f, 1e-6f);

    // A power-up holder of type 0: its type and position, no field or laser values; a power-down
    // holder: its type.
    Kesto::Entity* holder = gulper(0, 4.5f, 3.5f);
    holder->getComponent<GulperCpt>()->powerUpType = PowerType::kEnergized;
    holder->getComponent<GulperCpt>()->powerDownType = PowerType::kSlowDown;
    system().updatePowerUpParams();
    const PowerUpParamsBlock& power = pipeline.getPowerUpParams();
    // Words 0 and 1 hold the position, word 4 the power-up type and word 14 the power-down type,
    // both types written as floats: 0 for kEnergized, 2 for kLaser and 1 for kSlowDown.
    EXPECT_EQ(power.getFloat(0), 4.5f);
    EXPECT_EQ(power.getFloat(1), 3.5f);
    EXPECT_EQ(power.getFloat(4), 0.0f);
    for (int slot = 8; slot <= 13; ++slot) EXPECT_EQ(power.slots[slot], 0u) << slot;
    EXPECT_EQ(power.getFloat(14), 1.0f);
    // A laser holder: its flag is an integer 0 or 1.
    holder->getComponent<GulperCpt>()->powerUpType = PowerType::kLaser;
    system().updatePowerUpParams();
    EXPECT_EQ(pipeline.getPowerUpParams().getFloat(4), 2.0f);
    // The flag must be read with getInt. Had it been written as the float 1.0, its bits would read
    // as 1065353216 and fail this check.
    EXPECT_TRUE(pipeline.getPowerUpParams().getInt(13) == 0 || pipeline.getPowerUpParams().getInt(13) == 1);
}

TEST_F(Display3DTest, SkinCommonFromThePresetAndItsFallback) {
    build();
    currentCubeSkinSetting().kind = 3;
    system().updateSkinCommon();
    EXPECT_EQ(pipeline.getSkinCommon().defaultPointLightRadius, 350.0f);
    EXPECT_EQ(pipeline.getSkinCommon().groundColor.x, 0.0f);
    EXPECT_FLOAT_EQ(pipeline.getSkinCommon().characterLightColor[1].y, 1.0f); // slot 1's player colour
    // A kind outside 0..3: no light position, white colours, no preset numbers.
    for (int32_t kind : {-1, 4, 1000}) {
        // The block still holds kind 3's values on the first pass, such as the radius of 350, so
        // the zeros and ones below prove that the fallback overwrites it instead of leaving it
        // alone.
        currentCubeSkinSetting().kind = kind;
        system().updateSkinCommon();
        const SkinCommonBlock& b = pipeline.getSkinCommon();
        EXPECT_EQ(b.defaultPointLightPosition.z, 0.0f) << kind;
        EXPECT_EQ(b.groundColor.x, 1.0f) << kind;
        EXPECT_EQ(b.sonarWaveColor.y, 1.0f) << kind;
        EXPECT_EQ(b.defaultPointLightRadius, 0.0f) << kind;
        // This value does not depend on the preset, so it must be filled in even when the kind has
        // none.
        EXPECT_EQ(b.glitchDisappearRadius, Display3DSystem::kNoGlitchRadius) << kind;
    }
}

TEST_F(Display3DTest, LevelEndRestoresThePristinePresets) {
    ScenePresets::workingSkinCommon(0)->groundColor = Float4{0.3f, 0.2f, 0.1f, 1.0f};
    ScenePresets::workingSkinCommon(2)->sonarWaveRadius = 9.0f;
    system().onLevelEnd();
    // Whole blocks are compared byte for byte for each kind, so a field left edited in any of them
    // is caught, not only the two changed above.
    for (int32_t kind = 0; kind < ScenePresets::kSkinKindCount; ++kind)
        EXPECT_EQ(std::memcmp(ScenePresets::workingSkinCommon(kind), ScenePresets::pristineSkinCommon(kind), sizeof(SkinCommonBlock)), 0);
}

TEST_F(Display3DTest, BackgroundEntitiesWithoutASingleObjectAreSkipped) {
    build();
    Kesto::Entity* bg = maze->spawn("bot", 4.5f, 4.5f);
    bg->addTag(kTagBG, true);
    // The lambda below captures nothing, so the list it fills has to be static. It is cleared
    // because it would keep its entries if the test ran again in the same process.
    static std::vector<std::pair<Kesto::Entity*, int32_t>> switched;
    switched.clear();
    system().setBackgroundDrawResource(2); // the default skips every entity
    Display3DSystem::setBackgroundSwitch([](Kesto::Entity* entity, int32_t index) {
        switched.emplace_back(entity, index);
        return true;
    });
    system().setBackgroundDrawResource(1);
    // The switch is set on the class and would outlast this fixture. It is taken out before the
    // ASSERT, which returns from the test when it fails.
    Display3DSystem::setBackgroundSwitch(nullptr);
    ASSERT_EQ(switched.size(), 1u);
    EXPECT_EQ(switched[0].first, bg);
    EXPECT_EQ(switched[0].second, 1);
}

// Plays the user of the window: it records the order of the calls and makes two edits by writing
// through the pointers it is given.
class RecordingSink : public DebugPanelSink {
public:
    void heading(const char* text) override { headings.push_back(text); }
    void dragFloats(const char* label, float* values, int count, float speed) override {
        lines.push_back(label);
        if (std::string(label) == "Camera angle") *values = 40.0f;
        // Each section with this label overwrites the pointer, so the last one shown remains.
        if (std::string(label) == "glitch disappear radius offset") lastOffset = values;
        (void)count;
        (void)speed;
    }
    void colorEdit(const char* label, float* rgba) override {
        lines.push_back(label);
        // The label is tied to the latest heading so that only this section's colour is edited.
        if (std::string(label) == "cube color" && headings.back() == "InGame Playmo CB SkinPlaymo") rgba[0] = 0.5f;
    }
    void separator() override { ++separators; }
    std::vector<std::string> headings, lines;
    int separators = 0;
    float* lastOffset = nullptr;
};

TEST_F(Display3DTest, TheDebugWindowShowsItsSectionsInOrderAndEditsInPlace) {
    RecordingSink sink;
    system().drawDebugPanel(sink);
    const std::vector<std::string> expected = {
        "WinScreen CB MenusCommon",
        "InGame PlayMo CB SkinCommon",
        "InGame Playmo CB SkinPlaymo",
        "InGame Totem CB SkinCommon",
        "InGame Totem CB SkinTotem",
        "InGame Retro CB SkinCommon",
        "InGame Retro CB SkinRetro",
        "InGame Christmas CB SkinCommon",
        "InGame Christmas CB SkinChristmas",
    };
    EXPECT_EQ(sink.headings, expected);
    EXPECT_EQ(sink.separators, 9);
    ASSERT_GE(sink.lines.size(), 7u);
    EXPECT_EQ(sink.lines.front(), "Camera FOV H Min");
    EXPECT_EQ(sink.lines[4], "Camera offset");
    EXPECT_EQ(sink.lines.back(), "Player Gulper color mult");
    // The edits made by the sink show up in the presets themselves, so the panel hands out their
    // addresses and not copies. The fixture's destructor undoes them.
    EXPECT_EQ(ScenePresets::tunables().cameraAngle, 40.0f);
    EXPECT_EQ(ScenePresets::skinPlaymo().cubeColor.x, 0.5f);
    EXPECT_EQ(sink.lastOffset, &ScenePresets::workingSkinCommon(3)->glitchDisappearRadiusOffset);
}

} // namespace
