// Jelly waves: an expanding circle that, after its delay, bounces each maze cube its front passes;
// the start-of-level wave colours the cubes, the eat-power-up wave drives the skins' sonar and stops
// the characters it passes, and a finished wave's actor goes.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/hash/HashedName.h"
#include "engine/ecs/EntityDataManager.h"
#include "engine/ecs/EntityGD.h"
#include "game/characters/CharacterComponents.h"
#include "game/characters/gulper/GulperCpt.h"
#include "game/characters/movement/MovementComponents.h"
#include "game/presentation/JellyWaveSpawns.h"
#include "game/presentation/PresentationSystems.h"
#include "game/presentation/SceneConstantBlocks.h"
#include "game/presentation/SceneSkinPresets.h"
#include "game/rules/powers/PowerServices.h"
#include "game/root/GameEngine.h"
#include "tests/support/GameTestWorld.h"

using namespace Kesto;
using namespace KestoTest;

namespace {

// Steps jelly waves by hand through the world's systems and reads back which cubes bounced, which
// characters stopped and what the skin presets hold. The fixture builds a game with one cube
// template, one character template and a layout for each of the three waves; the tests then place
// entities, spawn a wave and call its system's update with frame times in milliseconds. Wave
// definitions belong to the fixture and the layouts point at them, so a test changes a definition
// before it spawns the wave. The skin presets are global state, restored before and after each
// test.
constexpr int32_t kLongMs = 1000000;

class JellyWavesTest : public testing::Test {
protected:
    explicit JellyWavesTest(int32_t width = 28, int32_t height = 31) : level(width, height) {
        ScenePresets::restoreSkinCommonPresets();
        // The records added to this library under the hashes of "cube" and "walker" are the ones
        // that cube() and character() name through setGDHash, so both strings have to match.
        library = game.world().getOrCreateChild<EntityDataManager<EntityGD>>(std::string(), &game.world().getEntityMgr());
        game.makeLayout("CameraModifier");
        game.makeLayout("bg");
        game.engine->setLevel(&level);
        game.engine->loadLevel(0, nullptr, 1.0f);
        // The cubes' template: one long envelope per wave, so each bounce stays counted.
        auto* gd = new EntityGD(library);
        bounces = new JellyBounceCptGD();
        // The waves play "wave", the name head() sets; "other" lets a test prove that a bounce was
        // picked by the hash it passed and not simply taken from the front of the list.
        for (const char* name : {"wave", "other"}) {
            JellyBounceDesc d;
            d.setName(name);
            d.startValue = d.middleValue = d.endValue = 1.0f;
            // A bounce stays in the active list while it runs. The bounce updates called here add
            // up to 10 x 16 = 160 ms, far below this length, so a second bounce on a cube would
            // show as a count of 2.
            d.startDuration = d.endDuration = kLongMs;
            bounces->fxs.push_back(d);
        }
        bounces->maxHeight = 100.0f;
        // Shorter than the 160 ms of bounce updates in the start wave test, so the colour fade is
        // over when the colours are compared.
        bounces->colorFadeDuration = 100;
        gd->m_definitions.push_back(bounces);
        library->findOrInsertRecord(HashedName("cube").value).loaded = gd;
        // The characters' template: they can stand and move.
        auto* character = new EntityGD(library);
        character->m_definitions.push_back(new StopStateCptGD());
        character->m_definitions.push_back(new MoveStateCptGD());
        library->findOrInsertRecord(HashedName("walker").value).loaded = character;

        // Speeds are in units per millisecond: 0.05 x 16 ms moves the front 0.8 units a frame.
        startGD.head = head(0.0f, 0.05f);
        game.makeLayout("JellyStartLevelFX")->addComponent<JellyStartLevelFXCpt>(&startGD, false);
        // 0.0625 x 16 ms is exactly 1 unit a frame, with no rounding, so a cube placed at a whole
        // distance lies exactly on the front.
        beatGD.head = head(0.0f, 0.0625f);
        beatGD.radius = 3.0f;
        game.makeLayout("HeartBeatFX")->addComponent<HeartBeatFXCpt>(&beatGD, false);
        // This wave also grows 1 unit per 16 ms and reaches its radius of 4 in the fourth frame,
        // while its power falls from 1 to 0.
        eatGD.head = head(0.0f, 0.0625f);
        eatGD.radius = 4.0f;
        eatGD.maxPower = 1.0f;
        eatGD.minPower = 0.0f;
        game.makeLayout("EatPowerUpFX")->addComponent<EatPowerUpFXCpt>(&eatGD, false);
    }
    // The body runs before the members are destroyed. The level is declared after the game and so
    // dies before it; unloading here happens while the engine's level pointer is still valid.
    ~JellyWavesTest() override {
        game.engine->unloadLevel();
        ScenePresets::restoreSkinCommonPresets();
    }
    // Builds the part that the three wave definitions share: delay in milliseconds, speed in units
    // per millisecond, and the name of the bounce to play.
    static JellyWaveHead head(float delay, float speed) {
        JellyWaveHead h;
        h.delay = delay;
        h.speed = speed;
        h.setFxName("wave");
        return h;
    }

    // Makes a cube that has no JellyBounceCpt yet. The active tag goes on last, when the position
    // and the jelly component are already in place.
    Entity* cube(float x, float y, float rest = 1.0f) {
        Entity* e = game.world().createEntity(false);
        e->setGDHash(HashedName("cube").value);
        e->addComponent<TransformCpt>()->setPosition({x, y});
        CubeJellyCpt* jelly = e->addComponent<CubeJellyCpt>();
        jelly->restHeight = rest;
        e->addTag(kTagActive, true);
        return e;
    }
    // Makes a character that starts in the move state, so that a later stop state can only come
    // from what the test does afterwards.
    Entity* character(float x, float y) {
        Entity* e = game.world().createEntity(false);
        e->setGDHash(HashedName("walker").value);
        e->addComponent<TransformCpt>()->setPosition({x, y});
        e->addComponent<DirectionCpt>();
        CharacterCpt::switchToMoveState(*e->addComponent<CharacterCpt>());
        e->addTag(kTagActive, true);
        return e;
    }
    // Cubes are made without a bounce component, so a missing one means "not bounced so far" and
    // counts as 0.
    static size_t bounceCount(Entity* e) {
        const JellyBounceCpt* b = e->getComponent<JellyBounceCpt>();
        return b ? b->active.size() : 0;
    }
    // Reads CharacterCpt without a null check, so pass it only entities made by character().
    static bool stopped(Entity* e) { return e->getComponent<CharacterCpt>()->stateTypeId == StopStateCpt::GetTypeId(); }
    GameWorld& world() { return game.world(); }

    GameTestWorld game;
    TestLevel level;
    EntityDataManager<EntityGD>* library = nullptr;
    JellyBounceCptGD* bounces = nullptr;
    JellyStartLevelFXCptGD startGD;
    HeartBeatFXCptGD beatGD;
    EatPowerUpFXCptGD eatGD;
};

// --- The start-of-level wave ---

TEST_F(JellyWavesTest, TheStartWaveOfA28By31LevelBouncesAndColoursEveryCubeOnce) {
    // Fills columns 1 to 27 and rows 1 to 30, which makes 810 cubes.
    std::vector<Entity*> cubes;
    for (int32_t c = 1; c <= 27; ++c)
        for (int32_t r = 1; r <= 30; ++r) {
            Entity* e = cube(static_cast<float>(c), static_cast<float>(r));
            // Each cube gets its own base colour, for example (1, 1, 0.5) at column 27, row 30, so
            // a colour taken from another cube would be noticed.
            float* base = e->getComponent<CubeJellyCpt>()->baseColour;
            base[0] = static_cast<float>(c) / 27.0f;
            base[1] = static_cast<float>(r) / 30.0f;
            base[2] = 0.5f;
            cubes.push_back(e);
        }
    Entity* wave = spawnJellyStartLevelFX(true);
    ASSERT_NE(wave, nullptr);
    // Read before the loop, because the component is removed when the wave finishes and this
    // pointer must not be used after that.
    const JellyStartLevelFXCpt* start = wave->getComponent<JellyStartLevelFXCpt>();
    // The centre is half of the level's 28 by 31 size.
    EXPECT_FLOAT_EQ(start->centre.x, 14.0f);
    EXPECT_FLOAT_EQ(start->centre.y, 15.5f);
    EXPECT_FLOAT_EQ(start->endRadius, 17.5f);

    int frames = 0;
    // The wave is over when its component is gone; the limit of 1000 frames keeps a wave that
    // fails to end from hanging the test.
    while (wave->getComponent<JellyStartLevelFXCpt>() && frames < 1000) {
        world().m_jellyStartLevelSystem->update(16);
        ++frames;
    }
    // 17.5 units at 0.8 a frame: 22 frames, the front ending past the end radius.
    EXPECT_EQ(frames, 22);
    for (Entity* e : cubes) EXPECT_EQ(bounceCount(e), 1u) << "cube at " << e->getComponent<TransformCpt>()->position.x << ", "
                                                          << e->getComponent<TransformCpt>()->position.y;
    // The front has passed by now, so these 160 ms count for every cube and carry each one beyond
    // its 100 ms fade.
    for (int i = 0; i < 10; ++i) world().m_jellyBounceSystem->update(16);
    for (Entity* e : cubes) {
        CubeJellyCpt& jelly = *e->getComponent<CubeJellyCpt>();
        const float* colour = jelly.colour;
        // Compared exactly, not within a tolerance: a finished fade has to land on the base colour
        // itself.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(colour[i], jelly.baseColour[i]);
    }
    // The finished wave's actor is on its way out.
    EXPECT_NE(wave->getComponent<DestroyEntityCpt>(), nullptr);
    // The entity can still be read because finishing only marks it for destruction; it has already
    // lost its active tag.
    EXPECT_FALSE(wave->hasTag(kTagActive));
}

// --- Which cubes a front passes ---

struct FrontCase {
    const char* name;
    // Multiplied by the 16 ms frame, this gives the step of the front: 0.0625 makes 1 unit, 1.0
    // makes 16.
    float speed;
    std::vector<size_t> afterFirstFrame; // bounce count of the cubes at distance 0, 1, 2, 3
    std::vector<size_t> atTheEnd;
};
// The fixture already derives from testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class WaveFront : public JellyWavesTest, public testing::WithParamInterface<FrontCase> {};

// The expected counts describe a band that leaves out the old radius and includes the new one.
// Growing from 0 to 1 takes the cube at distance 1 but not the one at 0, and growing from 1 to 2
// takes distance 2 without bouncing distance 1 again.
TEST_P(WaveFront, BouncesEachPassedCubeOnceAndNeverTheCentre) {
    beatGD.head.speed = GetParam().speed;
    std::vector<Entity*> cubes;
    for (float d : {0.0f, 1.0f, 2.0f, 3.0f}) cubes.push_back(cube(5.0f + d, 5.0f));
    Entity* wave = spawnHeartBeatFX(5.0f, 5.0f);
    ASSERT_NE(wave, nullptr);
    world().m_heartBeatFXSystem->update(16);
    for (size_t i = 0; i < cubes.size(); ++i) EXPECT_EQ(bounceCount(cubes[i]), GetParam().afterFirstFrame[i]) << "cube " << i;
    // With the slow front the radius of 3 is reached in the third frame; the remaining updates
    // show that a finished wave bounces nothing more.
    for (int i = 0; i < 10; ++i) world().m_heartBeatFXSystem->update(16);
    for (size_t i = 0; i < cubes.size(); ++i) EXPECT_EQ(bounceCount(cubes[i]), GetParam().atTheEnd[i]) << "cube " << i;
    EXPECT_EQ(wave->getComponent<HeartBeatFXCpt>(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Fronts, WaveFront,
                         testing::Values(
                             // Radius 1 after the first frame: the cube exactly on the front bounces.
                             FrontCase{"OneUnitAFrame", 0.0625f, {0, 1, 0, 0}, {0, 1, 1, 1}},
                             // The whole radius in one frame: every cube but the centre's at once.
                             FrontCase{"JumpsOverSeveral", 1.0f, {0, 1, 1, 1}, {0, 1, 1, 1}}),
                         [](const testing::TestParamInfo<FrontCase>& info) { return std::string(info.param.name); });

struct DelayCase {
    const char* name;
    float delay;
    // Total milliseconds passed to the system, split by the test into all but the last one and
    // then the last one.
    int64_t waited;
    bool grows;
};
class WaveDelay : public JellyWavesTest, public testing::WithParamInterface<DelayCase> {};

// Stepping to one millisecond short and then adding one pins the exact moment of the start. A
// delay of 250.9 lets the wave grow once 250 ms have passed, which a comparison with the fraction
// kept would refuse, since 250 is less than 250.9.
TEST_P(WaveDelay, IsComparedInWholeMilliseconds) {
    beatGD.head.delay = GetParam().delay;
    Entity* wave = spawnHeartBeatFX(5.0f, 5.0f);
    ASSERT_NE(wave, nullptr);
    world().m_heartBeatFXSystem->update(GetParam().waited - 1);
    EXPECT_EQ(wave->getComponent<HeartBeatFXCpt>()->radius, 0.0f);
    world().m_heartBeatFXSystem->update(1);
    EXPECT_EQ(wave->getComponent<HeartBeatFXCpt>()->radius > 0.0f, GetParam().grows);
}

// The second case stops at 249 ms, one short of the truncated delay. With a delay that is not a
// number the wave is still at radius 0 after 5000 ms.
INSTANTIATE_TEST_SUITE_P(Delays, WaveDelay,
                         testing::Values(DelayCase{"TruncatedTo250", 250.9f, 250, true}, DelayCase{"NotBefore", 250.9f, 249, false},
                                         DelayCase{"NotANumberNeverGrows", NAN, 5000, false}),
                         [](const testing::TestParamInfo<DelayCase>& info) { return std::string(info.param.name); });

// --- The eat-power-up wave ---

TEST_F(JellyWavesTest, TheEatWaveWritesTheSonarIntoAllFourPresets) {
    const float colour[4] = {0.1f, 0.2f, 0.3f, 1.0f};
    Entity* wave = spawnEatPowerUpFX(6.0f, 7.0f, colour);
    ASSERT_NE(wave, nullptr);
    // Checked before any update: spawning alone must write position, colour and the full power of
    // radius 0 into each of the four presets.
    for (int32_t kind = 0; kind < 4; ++kind) {
        const SkinCommonBlock& b = *ScenePresets::workingSkinCommon(kind);
        EXPECT_EQ(b.sonarWavePosition.x, 6.0f);
        EXPECT_EQ(b.sonarWavePosition.y, 7.0f);
        EXPECT_EQ(b.sonarWavePosition.z, 0.0f);
        EXPECT_EQ(b.sonarWaveColor.y, 0.2f);
        EXPECT_EQ(b.sonarWavePower, 1.0f);
    }
    world().m_eatPowerUpFXSystem->update(32); // radius 2 of 4
    for (int32_t kind = 0; kind < 4; ++kind) {
        const SkinCommonBlock& b = *ScenePresets::workingSkinCommon(kind);
        EXPECT_FLOAT_EQ(b.sonarWaveRadius, 2.0f) << kind;
        EXPECT_FLOAT_EQ(b.sonarWavePower, 0.5f) << kind;
    }
}

struct PowerCase {
    const char* name;
    float maxPower, minPower, finalRadius, radius;
    float expected;
};
class SonarPower : public testing::TestWithParam<PowerCase> {};

// The cases fit a straight line from maxPower at radius 0 to minPower at the final radius, cut off
// at 0. "Rising" gives 0 + 1 x 3/4 = 0.75; "NegativeIsZero" gives 1 - 4 x 2/4 = -1, which becomes
// 0.
TEST_P(SonarPower, EasesFromMaxToMinAndNeverGoesNegative) {
    const PowerCase& c = GetParam();
    EatPowerUpFXCptGD gd;
    gd.maxPower = c.maxPower;
    gd.minPower = c.minPower;
    gd.radius = c.finalRadius;
    const float power = EatPowerUpFXSystem::sonarPower(gd, c.radius);
    EXPECT_FLOAT_EQ(power, c.expected);
    // A final radius of 0 would make the progress 0/0. The expected values for it are minPower, or
    // 0 when minPower is negative.
    EXPECT_TRUE(std::isfinite(power));
}

INSTANTIATE_TEST_SUITE_P(Powers, SonarPower,
                         testing::Values(PowerCase{"Falling", 1.0f, 0.0f, 4.0f, 2.0f, 0.5f},
                                         PowerCase{"Rising", 0.0f, 1.0f, 4.0f, 3.0f, 0.75f},
                                         PowerCase{"NegativeIsZero", 1.0f, -3.0f, 4.0f, 2.0f, 0.0f},
                                         PowerCase{"ZeroFinalRadius", 1.0f, 0.25f, 0.0f, 0.0f, 0.25f},
                                         PowerCase{"ZeroFinalRadiusNegative", 1.0f, -1.0f, 0.0f, 0.5f, 0.0f}),
                         [](const testing::TestParamInfo<PowerCase>& info) { return std::string(info.param.name); });

TEST_F(JellyWavesTest, AnEatWaveOfRadiusZeroEndsAtOnceWithAFinitePower) {
    // Has to be set before the spawn; the single update that follows must then both end the wave
    // and leave a finite power behind.
    eatGD.radius = 0.0f;
    const float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    Entity* wave = spawnEatPowerUpFX(6.0f, 7.0f, colour);
    ASSERT_NE(wave, nullptr);
    world().m_eatPowerUpFXSystem->update(16);
    EXPECT_EQ(wave->getComponent<EatPowerUpFXCpt>(), nullptr);
    for (int32_t kind = 0; kind < 4; ++kind) EXPECT_TRUE(std::isfinite(ScenePresets::workingSkinCommon(kind)->sonarWavePower));
}

// The distances from the centre are 0, 1, 3 and 5 against a final radius of 4. The spawn call
// receives only a place and a colour, so the eater is spared by standing at the centre.
TEST_F(JellyWavesTest, TheEatWaveStopsEveryOtherCharacterOnceAndNeverTheEater) {
    Entity* eater = character(5.0f, 5.0f);
    Entity* near = character(6.0f, 5.0f);
    Entity* far = character(5.0f, 8.0f);
    Entity* outside = character(5.0f, 10.0f);
    Entity* wave = spawnEatPowerUpFX(5.0f, 5.0f, nullptr);
    ASSERT_NE(wave, nullptr);
    world().m_eatPowerUpFXSystem->update(16); // radius 1
    EXPECT_TRUE(stopped(near));
    EXPECT_FALSE(stopped(far));
    // Walking again, it is not stopped a second time by the same wave.
    CharacterCpt::switchToMoveState(*near->getComponent<CharacterCpt>());
    // Five more frames carry the wave past radius 3, where the far character stands, and past its
    // end at 4.
    for (int i = 0; i < 5; ++i) world().m_eatPowerUpFXSystem->update(16);
    EXPECT_EQ(wave->getComponent<EatPowerUpFXCpt>(), nullptr);
    EXPECT_FALSE(stopped(near));
    EXPECT_TRUE(stopped(far));
    EXPECT_FALSE(stopped(eater));
    EXPECT_FALSE(stopped(outside));
}

// --- The rules' calls reach the waves ---

TEST_F(JellyWavesTest, TheViewServicesSpawnTheWavesAndPlayTheBounces) {
    Entity* gulper = character(3.0f, 4.0f);
    // Index 1 must select kPlayerColors[1], which the test then looks for in the sonar colour.
    gulper->addComponent<GulperCpt>()->playerIndex = 1;
    game.views.spawnEatPowerUpFX(gulper);
    const SkinCommonBlock& b = *ScenePresets::workingSkinCommon(0);
    EXPECT_EQ(b.sonarWavePosition.x, 3.0f);
    EXPECT_EQ(b.sonarWaveColor.x, kPlayerColors[1].x);
    EXPECT_EQ(b.sonarWaveColor.y, kPlayerColors[1].y);
    // The wave is in its system's filter right after the call, without an update in between.
    EXPECT_EQ(world().m_eatPowerUpFXSystem->getFilter()->getEntities().size(), 1u);
    game.views.spawnHeartBeatFX(1.0f, 2.0f);
    EXPECT_EQ(world().m_heartBeatFXSystem->getFilter()->getEntities().size(), 1u);
    Entity* c = cube(2.0f, 2.0f);
    game.views.playJellyBounce(c, HashedName("other").value);
    EXPECT_EQ(bounceCount(c), 1u);
}

TEST_F(JellyWavesTest, TheAirStrikesBounceReachesTheCube) {
    Entity* c = cube(2.0f, 2.0f);
    // Goes through the globally installed service and not through game.views, so this also checks
    // that the game world installs one that reaches the cube.
    PowerServices::get().playJellyBounce(c, HashedName("other").value);
    ASSERT_EQ(bounceCount(c), 1u);
    // The name shows that the hash selected the second definition and not the first.
    EXPECT_EQ(c->getComponent<JellyBounceCpt>()->active[0].desc->name, "other");
}

} // namespace
