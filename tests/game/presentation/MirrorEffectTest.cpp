// Mirrored copies of 3D bodies: made in the frame their entity joins, of the body's own draw
// resource unless the definition names one, reflected through the mirror plane, tinted, given the
// reflection's shader parameters (never the invincibility, moving, timer or bait ones), skipped
// without a body, and made again without keeping the old copies when an entity comes back.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/brimhigh/SkinnedDrawObject.h"
#include "engine/core/math/Matrix44.h"
#include "engine/graphics/Camera.h"
#include "engine/reflection/ReadLua.h"
#include "engine/renderer/DrawObject.h"
#include "game/characters/CharacterComponents.h"
#include "game/characters/gulper/GulperCpt.h"
#include "game/characters/movement/MovementComponents.h"
#include "game/presentation/MirrorEffectCpt.h"
#include "game/presentation/PresentationSystems.h"
#include "game/presentation/RenderPipeLine.h"
#include "game/presentation/SceneSkinPresets.h"
#include "game/rules/powers/AirStrikeCpt.h"
#include "game/world/WorldComponents.h"
#include "tests/engine/brimhigh/AssemblyFixtures.h"
#include "tests/support/GameTestWorld.h"

using namespace Kesto;
using namespace Kesto::BrimCpu;
using namespace KestoTest;

namespace {

// Checks mirrored copies by reading definitions from small Lua texts, spawning bodies in a game
// world and comparing each copy with its body. The plane tests need only a definition and its
// matrix; the others use a fixture that sets up materials, draw resources, a render pipeline and a
// world. There a test spawns an entity, which makes and places the body, and then calls
// updateRenderingParams on the mirror system, which makes the copy and fills in its matrix, tint
// and shader parameters. Layouts point at definitions held by the fixture, so those must live
// until the world is gone.
template <class GD>
void readDefinition(GD& definition, const std::string& fields) {
    // The fields are wrapped in a global table named gd, the same name reflectTop looks up; an
    // empty field list gives an empty table and leaves the definition's defaults.
    const std::string lua = "gd = { " + fields + " }";
    ReadLua reader;
    // ASSERT needs a function that returns void, and it leaves only this helper: on a load error
    // the calling test goes on with an unfilled definition, already marked as failed.
    ASSERT_TRUE(reader.loadBuffer(lua.c_str(), lua.size(), "gd.lua"));
    reflectTop(reader, definition, "gd");
    reader.close();
}

// --- The mirror plane ---

struct PlaneCase {
    const char* name;
    // Height of the mirror plane. The expected result is 2 x z - height, so -0.81 and 0 give
    // -1.62, and a point on the plane keeps its height.
    float z;
    float height;
    float mirrored;
};
class MirrorPlane : public testing::TestWithParam<PlaneCase> {};

TEST_P(MirrorPlane, ReflectsHeightsThroughThePlane) {
    const PlaneCase& c = GetParam();
    MirrorEffectCptGD gd;
    // std::to_string writes six decimals, so -0.81 reaches Lua as -0.810000; the tolerance of the
    // checks covers the float rounding.
    readDefinition(gd, "z = " + std::to_string(c.z));
    const Matrix44& m = gd.getMirrorMatrix();
    // A point (x, y, height): row 2 gives its new height, rows 0 and 1 keep x and y.
    const float x = 3.0f, y = -2.0f;
    // The matrix is stored by rows with the translation in the fourth column, so m[11] is the
    // shift in height. The uneven x and y would show up here if they leaked into the height.
    EXPECT_NEAR(m.m[8] * x + m.m[9] * y + m.m[10] * c.height + m.m[11], c.mirrored, 1e-5f);
    EXPECT_NEAR(m.m[0] * x + m.m[1] * y + m.m[2] * c.height + m.m[3], x, 1e-5f);
    EXPECT_NEAR(m.m[4] * x + m.m[5] * y + m.m[6] * c.height + m.m[7], y, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Planes, MirrorPlane,
                         testing::Values(PlaneCase{"FloorGoesBelow", -0.81f, 0.0f, -1.62f},
                                         PlaneCase{"OnThePlaneStays", -0.81f, -0.81f, -0.81f},
                                         PlaneCase{"AbovePlaneZero", 0.0f, 1.5f, -1.5f}),
                         [](const testing::TestParamInfo<PlaneCase>& info) { return std::string(info.param.name); });

TEST(MirrorDefinition, ReadsItsKeysWithTheirDefaults) {
    MirrorEffectCptGD gd;
    readDefinition(gd, "color = { 0, 255, 255 }");
    // Colour components are given as 0 to 255 and stored as 0 to 1; the fourth, left out of the
    // list, must default to 1.
    EXPECT_EQ(gd.color[0], 0.0f);
    EXPECT_EQ(gd.color[1], 1.0f);
    EXPECT_EQ(gd.color[3], 1.0f);
    EXPECT_FLOAT_EQ(gd.z, -0.81f);
    EXPECT_EQ(gd.angleX, 0.0f);
    EXPECT_TRUE(gd.brim3DA.empty());
    EXPECT_TRUE(gd.drawResourcePath.empty());
    // The matrix follows the default plane even though z was not in the text: 2 x -0.81 = -1.62.
    EXPECT_NEAR(gd.getMirrorMatrix().m[11], -1.62f, 1e-5f);
}

// --- Copies in the game world ---

class MirrorTest : public AssemblyTest {
protected:
    // The order matters: the base prepares the file set before materials and resources are added
    // to it, the pipeline has its cameras before init, and the world has the pipeline before a
    // body is spawned.
    void SetUp() override {
        AssemblyTest::SetUp();
        // The presets are global, so changes from an earlier test have to be cleared.
        ScenePresets::resetAll();
        Members members = kInstanceMembers;
        uint32_t offset = 80;
        // Adds each parameter the pipeline knows to the instance block, from offset 80 on, so that
        // a test can read any of them back by name. flattenRefPosition holds three floats, 12
        // bytes, but reserves 16; the others take 4.
        for (const char* name : RenderPipeLine::kParameterNames) {
            const bool position = std::strcmp(name, "flattenRefPosition") == 0;
            members.push_back(member(name, offset, position ? 12 : 4, position ? 4 : 0));
            offset += position ? 16 : 4;
        }
        addMaterial("mat/character", materialOf({{"CB_INSTANCE", members}}, "FORWARD", {"CB_INSTANCE"}));
        // The three resources have the same content, so only the path can tell which one a copy
        // was made from.
        for (const char* path : {"drc/character.drc", "drc/other.drc", "drc/chosen.drc"})
            files.add(path, asBytes(lods({entry("mesh/a", "[\"mat/character\"]")})));
        pipeline.setSceneCamera(&scene);
        pipeline.setMenuCamera(&menu);
        pipeline.init();
        game = std::make_unique<GameTestWorld>();
        // The bodies' system uses the fixture's pipeline, which is why TearDown destroys the world
        // before it shuts the pipeline down.
        game->world().m_skinned3DObjectSystem->setPipeline(&pipeline);
        readDefinition(bodyGD, "drawResourcePath = 'drc/character.drc'");
        readDefinition(mirrorGD, "color = { 0, 255, 255 }");
        Entity* layout = game->makeLayout("body");
        layout->addComponent<TransformCpt>(nullptr, false);
        layout->addComponent<Skinned3DObjectCpt>(&bodyGD, false);
        layout->addComponent<MirrorEffectCpt>(&mirrorGD, false);
    }
    // Undoes SetUp in reverse: first the world with its bodies and copies, then the pipeline they
    // were drawn through, then the base's files.
    void TearDown() override {
        game.reset();
        pipeline.shutdown();
        AssemblyTest::TearDown();
    }
    MirrorEffectSystem* mirrors() { return game->world().m_mirrorEffectSystem; }
    Skinned3DObjectSystem* bodies() { return game->world().m_skinned3DObjectSystem; }
    // An active body with its mirror at (x, y); the body made and placed.
    Entity* spawn(float x, float y, const char* layout = "body") {
        Entity* e = game->spawnActive(layout, x, y);
        // These calls handle only the body. The mirror system is left alone, so a test decides
        // itself when the copy is made.
        bodies()->initSkinned3DObjects();
        bodies()->place(e);
        return e;
    }
    static MirrorEffectCpt& mirror(Entity* e) { return *e->getComponent<MirrorEffectCpt>(); }
    // Null until the mirror system has made the copy, and also for entities that get none.
    static SkinnedDrawObject* copy(Entity* e) { return mirror(e).getSingleObject(); }
    // Reads one float of a named parameter; index 2 is the third float of a position and needs all
    // 12 bytes. A missing object, or too few bytes, gives -1, which differs from the 0 and 1 the
    // flag checks expect.
    static float parameter(SkinnedDrawObject* object, const char* name, int index = 0) {
        const std::vector<uint8_t> bytes = parameterBytes(object ? object->getActiveDrawObject() : nullptr, name, 12);
        float v = -1.0f;
        if (bytes.size() >= size_t(4 * index + 4)) std::memcpy(&v, bytes.data() + 4 * index, 4);
        return v;
    }

    Camera3D scene, menu;
    RenderPipeLine pipeline;
    Skinned3DObjectCptGD bodyGD;
    // Definitions for single tests are kept here and not as locals: the layouts keep their
    // addresses until TearDown, after the test body has ended.
    Skinned3DObjectCptGD otherBodyGD;
    MirrorEffectCptGD otherMirrorGD;
    Skinned3DObjectCptGD emptyGD;
    MirrorEffectCptGD mirrorGD;
    std::unique_ptr<GameTestWorld> game;
};

// The copy does not exist after the spawn, and one call of updateRenderingParams has to make,
// load, start and place it, so that the reflection is not a frame late.
TEST_F(MirrorTest, ACopyAddedDuringTheFrameIsMadeAndPlacedInThatFramesRenderingStep) {
    Entity* e = spawn(2.0f, 3.0f);
    ASSERT_EQ(copy(e), nullptr);
    mirrors()->updateRenderingParams(0.016f);
    ASSERT_NE(copy(e), nullptr);
    EXPECT_TRUE(copy(e)->isLoaded());
    EXPECT_TRUE(copy(e)->isStarted());
    const Matrix44 body = e->getComponent<Skinned3DObjectCpt>()->getWorldMatrix();
    // The body's matrix is applied first and the reflection second; in the other order the
    // reflection would happen in the body's own space.
    const Matrix44 expected = mirrorGD.getMirrorMatrix() * body;
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(copy(e)->getWorldMatrix()[i], expected.m[i], 1e-5f) << i;
    // Checks the height separately from the matrix product: twice the plane's height minus the
    // body's.
    EXPECT_NEAR(copy(e)->getWorldMatrix()[11], 2.0f * -0.81f - body.m[11], 1e-5f);
}

// The tint multiplies the body's colour component by component: (0.8, 0.6, 0.4, 0.9) times (0, 1,
// 1, 1) leaves (0, 0.6, 0.4, 0.9).
TEST_F(MirrorTest, TheTintRemovesRedAndKeepsGreenBlueAndAlpha) {
    Entity* e = spawn(2.0f, 3.0f);
    const float colour[4] = {0.8f, 0.6f, 0.4f, 0.9f};
    e->getComponent<Skinned3DObjectCpt>()->getSingleObject()->setColorAlpha(colour);
    mirrors()->updateRenderingParams(0.016f);
    const float* tinted = copy(e)->getColorAlpha();
    EXPECT_FLOAT_EQ(tinted[0], 0.0f);
    EXPECT_FLOAT_EQ(tinted[1], 0.6f);
    EXPECT_FLOAT_EQ(tinted[2], 0.4f);
    EXPECT_FLOAT_EQ(tinted[3], 0.9f);
}

struct ResourceCase {
    const char* name;
    const char* bodyFields;
    // Empty text leaves the mirror's own path empty, and the copy then takes the path its body was
    // made from.
    const char* mirrorFields;
    const char* expected;
};
class MirrorResource : public MirrorTest, public testing::WithParamInterface<ResourceCase> {};

TEST_P(MirrorResource, IsTheDefinitionsOrTheBodysOwn) {
    Skinned3DObjectCptGD& body = otherBodyGD;
    MirrorEffectCptGD& mirrorDefinition = otherMirrorGD;
    readDefinition(body, GetParam().bodyFields);
    readDefinition(mirrorDefinition, GetParam().mirrorFields);
    Entity* layout = game->makeLayout("other");
    layout->addComponent<TransformCpt>(nullptr, false);
    layout->addComponent<Skinned3DObjectCpt>(&body, false);
    layout->addComponent<MirrorEffectCpt>(&mirrorDefinition, false);
    Entity* e = spawn(1.0f, 1.0f, "other");
    mirrors()->updateRenderingParams(0.016f);
    ASSERT_NE(copy(e), nullptr);
    // An assertion and not an expectation, because front() on an empty list is undefined.
    ASSERT_FALSE(copy(e)->getDrawResourcePaths().empty());
    EXPECT_EQ(copy(e)->getDrawResourcePaths().front(), GetParam().expected);
}

// The random case offers a single entry, so the choice is certain. It shows that the copy follows
// the path the body really picked, as the body's plain path field is not set there. In the last
// case the mirror's path wins over the body's.
INSTANTIATE_TEST_SUITE_P(
    Resources, MirrorResource,
    testing::Values(ResourceCase{"BodysOwn", "drawResourcePath = 'drc/other.drc'", "", "drc/other.drc"},
                    ResourceCase{"BodysRandomChoice", "random = { { drawResourcePath = 'drc/chosen.drc' } }", "",
                                 "drc/chosen.drc"},
                    ResourceCase{"TheDefinitions", "drawResourcePath = 'drc/other.drc'", "drawResourcePath = 'drc/character.drc'",
                                 "drc/character.drc"}),
    [](const testing::TestParamInfo<ResourceCase>& info) { return std::string(info.param.name); });

struct LiftCase {
    const char* name;
    bool gulper;
    float lift;
};
class MirrorFlatten : public MirrorTest, public testing::WithParamInterface<LiftCase> {};

// Adding the gulper and direction components turns the same body into a character; its flatten
// reference must then lie 1 below the copy's height, while a plain object's lies exactly at it.
TEST_P(MirrorFlatten, TheReferenceOfACharactersCopyIsOneLower) {
    Entity* e = spawn(2.0f, 3.0f);
    if (GetParam().gulper) {
        e->addComponent<GulperCpt>();
        e->addComponent<DirectionCpt>();
    }
    // Placed again because the components were added after spawn() had already placed the body.
    bodies()->place(e);
    mirrors()->updateRenderingParams(0.016f);
    // Elements 3 and 11 of the copy's matrix are its x and its mirrored height.
    const float mirroredZ = copy(e)->getWorldMatrix()[11];
    EXPECT_FLOAT_EQ(parameter(copy(e), "flattenRefPosition", 0), copy(e)->getWorldMatrix()[3]);
    EXPECT_FLOAT_EQ(parameter(copy(e), "flattenRefPosition", 2), mirroredZ - GetParam().lift);
}

INSTANTIATE_TEST_SUITE_P(Kinds, MirrorFlatten, testing::Values(LiftCase{"Character", true, 1.0f}, LiftCase{"Object", false, 0.0f}),
                         [](const testing::TestParamInfo<LiftCase>& info) { return std::string(info.param.name); });

// Gives the body all the states at once, then shows that a second round of placing and mirroring
// leaves the four listed parameters of the copy as they were, while the power-up and power-down
// flags do arrive.
TEST_F(MirrorTest, InvincibilityMovingTimerAndBaitAreNeverWrittenOnCopies) {
    Entity* e = spawn(2.0f, 3.0f);
    GulperCpt* gulper = e->addComponent<GulperCpt>();
    e->addComponent<DirectionCpt>()->direction = RIGHT;
    e->addComponent<CharacterCpt>()->isThreatened = true;
    gulper->invincibility = 500.0f;
    // Type 0 counts as having a power-up, as the flag is expected to be 1 further down.
    gulper->powerUpType = 0;
    gulper->powerDownType = 2;
    mirrors()->updateRenderingParams(0.016f);
    const char* untouched[] = {"characterInvincible", "gulperInvicibilityTimer", "gulperIsMoving", "timer"};
    // The values are taken after the copy is made, so the comparison does not depend on what a new
    // copy starts with.
    std::vector<float> before;
    for (const char* name : untouched) before.push_back(parameter(copy(e), name));
    bodies()->place(e);
    mirrors()->updateRenderingParams(0.016f);
    for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(parameter(copy(e), untouched[i]), before[i]) << untouched[i];
    // Bait: the body shows fear, the copy does not.
    EXPECT_EQ(parameter(copy(e), "characterScared"), 0.0f);
    EXPECT_EQ(parameter(copy(e), "gulperHasPowerUp"), 1.0f);
    EXPECT_EQ(parameter(copy(e), "gulperHasPowerDown"), 1.0f);
    // Proves that the state was really active: the body has the flag that its copy does not
    // receive.
    EXPECT_EQ(parameter(e->getComponent<Skinned3DObjectCpt>()->getSingleObject(), "characterInvincible"), 1.0f);
}

TEST_F(MirrorTest, WithoutABodyOrWithoutTheBodysSingleObjectNoCopyIsMade) {
    Entity* layout = game->makeLayout("bodiless");
    layout->addComponent<TransformCpt>(nullptr, false);
    layout->addComponent<MirrorEffectCpt>(&mirrorGD, false);
    // Uses spawnActive directly, because spawn() also places a body and this entity has none.
    Entity* bodiless = game->spawnActive("bodiless", 1.0f, 1.0f);
    // A body made as an assembly: it has no single object to copy.
    readDefinition(emptyGD, "brim3DA = 'assemblies/none.3da.lua'");
    Entity* hollowLayout = game->makeLayout("hollow");
    hollowLayout->addComponent<TransformCpt>(nullptr, false);
    hollowLayout->addComponent<Skinned3DObjectCpt>(&emptyGD, false);
    hollowLayout->addComponent<MirrorEffectCpt>(&mirrorGD, false);
    Entity* hollow = spawn(2.0f, 2.0f, "hollow");
    // Without this the test could pass for the wrong reason; the body component is there but must
    // hold no single object.
    ASSERT_EQ(hollow->getComponent<Skinned3DObjectCpt>()->getSingleObject(), nullptr);
    mirrors()->updateRenderingParams(0.016f);
    // Both entry points of the mirror system run, and neither may make a copy or fail on the
    // missing body.
    mirrors()->execute(0.016f);
    EXPECT_EQ(copy(bodiless), nullptr);
    EXPECT_EQ(copy(hollow), nullptr);
    EXPECT_EQ(mirror(hollow).getAssembly(), nullptr);
}

TEST_F(MirrorTest, AnEntityThatLeavesAndComesBackHasOneCopyMadeAfresh) {
    Entity* e = spawn(2.0f, 3.0f);
    mirrors()->updateRenderingParams(0.016f);
    ASSERT_NE(copy(e), nullptr);
    // The second round repeats the cycle on a copy that was itself made after a return, not only
    // on the first one.
    for (int round = 0; round < 2; ++round) {
        // Removing this tag takes the entity out of the mirror system's set, and adding it again
        // further down brings it back.
        e->removeTag(kTagCulled, true);
        mirrors()->shutdownMirrorEffects();
        // After shutdown the stopped copy can still be reached through the component; it is
        // replaced only when the entity returns.
        EXPECT_FALSE(copy(e)->isStarted());
        e->addTag(kTagCulled, true);
        mirrors()->updateRenderingParams(0.016f);
        ASSERT_NE(copy(e), nullptr);
        EXPECT_TRUE(copy(e)->isStarted());
        EXPECT_EQ(mirror(e).getAssembly(), nullptr);
    }
    // Released with its component.
    e->removeComponent<MirrorEffectCpt>(true);
}

} // namespace
