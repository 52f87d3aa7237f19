// Placement of skinned bodies: each filtered entity's position, depth, facing, offset, scale and
// angles become its body's world matrix; its kind and game state become its colour and shader
// parameters (powers, invincibility, moving, scare, the flattening reference point, strike and
// explosion progress), which the shipped lit material carries in its instances where the lit
// shaders read them; the animation runs at the component's speed.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "engine/brimhigh/SkinnedDrawObject.h"
#include "engine/core/hash/HashedName.h"
#include "engine/core/math/Matrix44.h"
#include "engine/graphics/Camera.h"
#include "engine/reflection/ReadLua.h"
#include "engine/renderer/DrawObject.h"
#include "game/characters/CharacterComponents.h"
#include "game/characters/ghosts/GhostComponents.h"
#include "game/characters/gulper/GulperCpt.h"
#include "game/characters/input/LocalPlayerControllerCpt.h"
#include "game/characters/movement/MovementComponents.h"
#include "game/presentation/PresentationSystems.h"
#include "game/presentation/RenderPipeLine.h"
#include "game/presentation/SceneSkinPresets.h"
#include "game/world/PickableCpt.h"
#include "game/rules/powers/AirStrikeCpt.h"
#include "game/world/MissileCpt.h"
#include "game/world/WorldComponents.h"
#include "tests/engine/brimhigh/AssemblyFixtures.h"
#include "tests/support/GameTestWorld.h"
#include "engine/files/ResourceRoot.h"

using namespace Kesto;
using namespace Kesto::BrimCpu;
using namespace KestoTest;

namespace {

// Runs the skinned-object system over entities of a small test world and reads the results back
// from the component's matrix and colour and from the draw object's parameters. The fixture serves
// a material and a mesh list from memory, connects the system to a pipeline and spawns bodies from
// one shared definition. A placement test goes from spawn, which makes the draw object, through
// changes to the components, to place, and compares with values worked out by hand. A derived
// fixture swaps in the shipped material and reads the same parameters at fixed byte offsets.
class Placement : public AssemblyTest {
protected:
    void SetUp() override {
        AssemblyTest::SetUp();
        ScenePresets::resetAll();
        Members members = kInstanceMembers;
        // The parameters follow the standard instance members from byte 80. The position advances
        // the offset by 16 and a scalar by 4, so a scalar declared right after a position at 80
        // lands at 96. Tests on this material look parameters up by name and do not depend on
        // these offsets.
        uint32_t offset = 80;
        for (const char* name : RenderPipeLine::kParameterNames) {
            const bool position = std::strcmp(name, "flattenRefPosition") == 0;
            members.push_back(member(name, offset, position ? 12 : 4, position ? 4 : 0));
            offset += position ? 16 : 4;
        }
        addMaterial("mat/character", materialOf({{"CB_INSTANCE", members}}, "FORWARD", {"CB_INSTANCE"}));
        files.add("drc/character.drc", asBytes(lods({entry("mesh/a", "[\"mat/character\"]")})));
        pipeline.setSceneCamera(&scene);
        pipeline.setMenuCamera(&menu);
        pipeline.init();
        game = std::make_unique<GameTestWorld>();
        // The system gets the pipeline only once it is initialised and the world that owns the
        // system exists. Without a pipeline the system defers placement, and the tests that read
        // the draw object directly would see no values.
        system()->setPipeline(&pipeline);
        // These offsets appear in nearly all the expected numbers below: a body spawned at (1, 1)
        // is expected at (1.5, 1.25, 0.1).
        read(gd, "drawResourcePath = 'drc/character.drc', offset = { 0.5, 0.25, 0.1 }, color = { 255, 0, 0 }");
        Entity* layout = game->makeLayout("body");
        layout->addComponent<TransformCpt>(nullptr, false);
        layout->addComponent<Skinned3DObjectCpt>(&gd, false);
    }
    void TearDown() override {
        // The world goes before the pipeline shuts down, because its system still holds the
        // pipeline's address.
        game.reset();
        pipeline.shutdown();
        AssemblyTest::TearDown();
    }
    // Wraps the fields in a Lua table and reflects it onto the definition. Fields that are not
    // named keep their earlier values, which the derived fixture relies on when it changes only
    // the path. A failed load returns from this helper alone, so the calling test carries on with
    // the definition unchanged.
    static void read(Skinned3DObjectCptGD& definition, const std::string& fields) {
        const std::string lua = "gd = { " + fields + " }";
        ReadLua reader;
        ASSERT_TRUE(reader.loadBuffer(lua.c_str(), lua.size(), "gd.lua"));
        reflectTop(reader, definition, "gd");
        reader.close();
    }
    Skinned3DObjectSystem* system() { return game->world().m_skinned3DObjectSystem; }
    // An active body at (x, y), instantiated.
    Entity* spawn(float x, float y) {
        Entity* e = game->spawnActive("body", x, y);
        // The body's draw object is made in this pass, so it has to run before anything reads
        // parameters or the animation player.
        system()->initSkinned3DObjects();
        return e;
    }
    static Skinned3DObjectCpt& body(Entity* e) { return *e->getComponent<Skinned3DObjectCpt>(); }
    static Matrix44 world(Entity* e) { return body(e).getWorldMatrix(); }
    // Reads one float of a named parameter; index picks the component, so 2 is the z of a position
    // and needs 12 bytes. When too few bytes come back the result is -1, which matches none of the
    // expected values, so a missing parameter fails the test instead of reading as 0.
    static float parameter(Entity* e, const char* name, int index = 0) {
        const std::vector<uint8_t> bytes = parameterBytes(body(e).getSingleObject()->getActiveDrawObject(), name, 12);
        float v = -1.0f;
        if (bytes.size() >= size_t(4 * index + 4)) std::memcpy(&v, bytes.data() + 4 * index, 4);
        return v;
    }
    static void expectMatrix(const Matrix44& actual, const Matrix44& expected, const char* what) {
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(actual.m[i], expected.m[i], 1e-5f) << what << " element " << i;
    }

    // Members are destroyed in reverse order, so the world goes first, then the definition its
    // components were made from, then the pipeline, and last the cameras whose addresses the
    // pipeline was given.
    Camera3D scene, menu;
    RenderPipeLine pipeline;
    Skinned3DObjectCptGD gd;
    std::unique_ptr<GameTestWorld> game;
};

// Each axis sums different sources: x is 3 + 0.5, y is 4 + 0.25 + 0.3 with the character offset,
// and z is 0.1 + 2.0 + 0.5 from the definition, the view layer and the height. The translation
// sits in elements 3, 7 and 11. The reference point's z equals the body's own 2.6, since a
// character component alone adds no lift.
TEST_F(Placement, ThePositionTakesTheCharacterOffsetTheDefinitionOffsetAndTheDepth) {
    Entity* e = spawn(3.0f, 4.0f);
    e->addComponent<CharacterCpt>()->characterOffset = 0.3f;
    e->addComponent<ViewLayerCpt>()->delta = 2.0f;
    e->getComponent<TransformCpt>()->height = 0.5f;
    system()->place(e);
    const Matrix44 m = world(e);
    EXPECT_FLOAT_EQ(m.m[3], 3.5f);
    EXPECT_FLOAT_EQ(m.m[7], 4.55f);
    EXPECT_FLOAT_EQ(m.m[11], 2.6f);
    EXPECT_FLOAT_EQ(body(e).getColorAlpha()[0], 1.0f);
    EXPECT_FLOAT_EQ(body(e).getColorAlpha()[1], 0.0f);
    EXPECT_FLOAT_EQ(parameter(e, "flattenRefPosition", 2), 2.6f);
}

// The three angles and three scales all differ, so swapping two axes or changing the order of the
// turns changes the matrix. The angles are in degrees, indexed x, y, z.
TEST_F(Placement, AStaticBodyIsTurnedThenTurnedByItsAnglesThenScaled) {
    Entity* e = spawn(1.0f, 2.0f);
    e->getComponent<TransformCpt>()->orientation = 30.0f;
    Skinned3DObjectCpt& b = body(e);
    b.angles[0] = 10.0f;
    b.angles[1] = 20.0f;
    b.angles[2] = 40.0f;
    b.scale[0] = 1.0f;
    b.scale[1] = 2.0f;
    b.scale[2] = 3.0f;
    system()->place(e);
    Matrix44 base = Matrix44::makeRotationZ(30.0f);
    // The translation can be set before the other factors are multiplied in: they stand on the
    // right and have no translation of their own, so the product still has (1.5, 2.25, 0.1) in its
    // last column.
    base.setTranslation(1.5f, 2.25f, 0.1f);
    expectMatrix(world(e),
                 base * Matrix44::makeRotationZ(40.0f) * Matrix44::makeRotationY(20.0f) * Matrix44::makeRotationX(10.0f) *
                     Matrix44::makeScale(Vector3{1.0f, 2.0f, 3.0f}),
                 "static");
}

// The orientation of 30 must leave no trace in the result, and the height of 0.6 must appear as
// the z scale only. The cube's own blue replaces the definition's red, which is why element 0 has
// to be 0 as well as element 2 being 1.
TEST_F(Placement, AWallCubeIsNotTurnedAndIsScaledByItsHeight) {
    Entity* e = spawn(1.0f, 1.0f);
    e->getComponent<TransformCpt>()->orientation = 30.0f;
    CubeJellyCpt* cube = e->addComponent<CubeJellyCpt>();
    cube->height = 0.6f;
    const float blue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    std::memcpy(cube->colour, blue, sizeof blue);
    // Unit scale leaves the cube's height as the only factor in the expected matrix.
    body(e).scale[0] = body(e).scale[1] = body(e).scale[2] = 1.0f;
    system()->place(e);
    Matrix44 expected = Matrix44::makeScaleXYZ(1.0f, 1.0f, 0.6f);
    expected.setTranslation(1.5f, 1.25f, 0.1f);
    expectMatrix(world(e), expected, "cube");
    EXPECT_FLOAT_EQ(body(e).getColorAlpha()[2], 1.0f);
    EXPECT_FLOAT_EQ(body(e).getColorAlpha()[0], 0.0f);
}

struct MissileCase {
    const char* name;
    float dx, dy;
    // The z of the up vector expected for this motion: -1 for left and up, 1 for right, down and
    // no motion.
    float upZ;
};

class MissileFacing : public Placement, public testing::WithParamInterface<MissileCase> {};

// A missile is oriented by its motion, not by its transform's orientation. Moving left, for
// example, gives the forward vector (-1, 0, 0) with up (0, 0, -1), while moving right gives (1, 0,
// 0) with up (0, 0, 1).
TEST_P(MissileFacing, LeftAndUpTurnTheUpVectorOver) {
    Entity* e = spawn(2.0f, 2.0f);
    e->addComponent<MissileCpt>();
    e->addComponent<DirectionCpt>()->motion = Vector2(GetParam().dx, GetParam().dy);
    Skinned3DObjectCpt& b = body(e);
    b.scale[0] = b.scale[1] = b.scale[2] = 1.0f;
    system()->place(e);
    // A missile with no motion has no direction to look along, so it is expected to face +x,
    // exactly as if it moved right.
    const float dx = GetParam().dx == 0.0f && GetParam().dy == 0.0f ? 1.0f : GetParam().dx;
    Matrix44 expected = lookAtMatrix(Vector3{dx, GetParam().dy, 0.0f}, Vector3{0.0f, 0.0f, GetParam().upZ});
    expected.setTranslation(2.5f, 2.25f, 0.1f);
    expectMatrix(world(e), expected, GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Directions, MissileFacing,
                         testing::Values(MissileCase{"Left", -1.0f, 0.0f, -1.0f}, MissileCase{"Up", 0.0f, 1.0f, -1.0f},
                                         MissileCase{"Down", 0.0f, -1.0f, 1.0f}, MissileCase{"Right", 1.0f, 0.0f, 1.0f},
                                         MissileCase{"StillFacesRight", 0.0f, 0.0f, 1.0f}),
                         [](const testing::TestParamInfo<MissileCase>& info) { return std::string(info.param.name); });

struct QuaternionCase {
    const char* name;
    int axis; // -1 none, 0 x, 1 y, 2 z
    float degrees;
    int branch; // 0 w, 1 x, 2 y, 3 z
    // Stored as x, y, z, w, so the identity is {0, 0, 0, 1}. The branch numbers use another order,
    // with w first.
    float q[4];
};

class Quaternions : public testing::TestWithParam<QuaternionCase> {};

// The conversion returns which component it solved for first, and the test pins that choice as
// well as the quaternion. A half turn has w = 0, so it cannot be solved by dividing by w and has
// to go through its own axis. For the quarter turn about z the rounded diagonal is 0, 0, 1, which
// makes w and z equally large at 0.7071; the tie must go to w, branch 0.
TEST_P(Quaternions, TheLargestCandidateTakesTheBranch) {
    const QuaternionCase& c = GetParam();
    Matrix44 r = c.axis == 0   ? Matrix44::makeRotationX(c.degrees)
                 : c.axis == 1 ? Matrix44::makeRotationY(c.degrees)
                 : c.axis == 2 ? Matrix44::makeRotationZ(c.degrees)
                               : Matrix44();
    // Exact zeros and ones, as the turn is meant (the float cosine of 90 degrees is not 0).
    for (float& v : r.m) v = std::round(v);
    float q[4];
    EXPECT_EQ(Skinned3DObjectSystem::rotationToQuaternion(r, q), c.branch);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(q[i], c.q[i], 1e-5f) << i;
}

INSTANTIATE_TEST_SUITE_P(Rotations, Quaternions,
                         testing::Values(QuaternionCase{"Identity", -1, 0.0f, 0, {0, 0, 0, 1}},
                                         QuaternionCase{"X180", 0, 180.0f, 1, {1, 0, 0, 0}},
                                         QuaternionCase{"Y180", 1, 180.0f, 2, {0, 1, 0, 0}},
                                         QuaternionCase{"Z180", 2, 180.0f, 3, {0, 0, 1, 0}},
                                         QuaternionCase{"Z90TiesAndTakesW", 2, 90.0f, 0, {0, 0, 0.70710677f, 0.70710677f}}),
                         [](const testing::TestParamInfo<QuaternionCase>& info) { return std::string(info.param.name); });

// The pickable component outranks the direction component: the leftward motion is ignored and the
// transform's 90 degrees are used, as for a body that has no direction at all.
TEST_F(Placement, APickupWithADirectionIsPlacedAsStatic) {
    Entity* e = spawn(1.0f, 1.0f);
    e->addComponent<PickableCpt>();
    e->addComponent<DirectionCpt>()->motion = Vector2(-1.0f, 0.0f);
    e->getComponent<TransformCpt>()->orientation = 90.0f;
    body(e).scale[0] = body(e).scale[1] = body(e).scale[2] = 1.0f;
    system()->place(e);
    Matrix44 expected = Matrix44::makeRotationZ(90.0f);
    expected.setTranslation(1.5f, 1.25f, 0.1f);
    expectMatrix(world(e), expected, "pickup");
    EXPECT_FLOAT_EQ(parameter(e, "flattenRefPosition", 2), 0.1f) << "no character lift";
}

// The definition's colour is red, so a product with it would leave green and blue at 0. Expecting
// the same factor in all four elements shows that these characters take the factor itself. The
// ghost takes the factor for others, 0.8, although it is not a gulper.
TEST_F(Placement, TheLocalPlayersColourFactorReachesTheAlphaToo) {
    ScenePresets::tunables().playerGulperColorMult = 0.5f;
    ScenePresets::tunables().otherGulperColorMult = 0.8f;
    Entity* local = spawn(1.0f, 1.0f);
    local->addComponent<DirectionCpt>();
    local->addComponent<GulperCpt>();
    local->addComponent<LocalPlayerControllerCpt>();
    Entity* other = spawn(2.0f, 1.0f);
    other->addComponent<DirectionCpt>();
    other->addComponent<GhostCpt>();
    system()->place(local);
    system()->place(other);
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(body(local).getColorAlpha()[i], 0.5f) << i;
        EXPECT_FLOAT_EQ(body(other).getColorAlpha()[i], 0.8f) << i;
    }
    // The tunables are shared by the whole process, so they are put back for tests that do not use
    // this fixture. Failed EXPECT checks do not return, so this line is still reached after one.
    ScenePresets::resetAll();
}

struct LiftCase {
    const char* name;
    bool gulper, ghost;
    // Added to the z of the reference point only; x and y stay those of the body.
    float lift;
};

class FlatteningLift : public Placement, public testing::WithParamInterface<LiftCase> {};

// The lifts add up instead of excluding each other: an entity with both components is expected at
// 0.1 + 1 + 1 = 2.1, and one with only a direction at 0.1.
TEST_P(FlatteningLift, TitleCharactersAndGhostsLiftTheReference) {
    Entity* e = spawn(1.0f, 1.0f);
    e->addComponent<DirectionCpt>();
    if (GetParam().gulper) e->addComponent<GulperCpt>();
    if (GetParam().ghost) e->addComponent<GhostCpt>();
    system()->place(e);
    EXPECT_FLOAT_EQ(parameter(e, "flattenRefPosition", 0), 1.5f);
    EXPECT_FLOAT_EQ(parameter(e, "flattenRefPosition", 2), 0.1f + GetParam().lift);
}

INSTANTIATE_TEST_SUITE_P(Kinds, FlatteningLift,
                         testing::Values(LiftCase{"Mover", false, false, 0.0f}, LiftCase{"TitleCharacter", true, false, 1.0f},
                                         LiftCase{"Ghost", false, true, 1.0f}, LiftCase{"Both", true, true, 2.0f}),
                         [](const testing::TestParamInfo<LiftCase>& info) { return std::string(info.param.name); });

// The flag follows the remaining invincibility and not the mere presence of the component: 0 reads
// as off and 500 as on. The second place call shows that the parameters are worked out afresh each
// time.
TEST_F(Placement, TitleCharacterParametersFollowItsState) {
    Entity* e = spawn(1.0f, 1.0f);
    e->addComponent<DirectionCpt>();
    GulperCpt* g = e->addComponent<GulperCpt>();
    g->invincibility = 0.0f;
    g->powerUpType = 1;
    system()->place(e);
    EXPECT_EQ(parameter(e, "characterInvincible"), 0.0f) << "no invincibility left";
    EXPECT_EQ(parameter(e, "gulperHasPowerUp"), 1.0f);
    EXPECT_EQ(parameter(e, "gulperHasPowerDown"), 0.0f);
    EXPECT_EQ(parameter(e, "characterScared"), 0.0f);
    g->invincibility = 500.0f;
    system()->place(e);
    EXPECT_EQ(parameter(e, "characterInvincible"), 1.0f);
}

// Looking scared takes two conditions from two components: the character must be threatened and
// the gulper's power-down must be type 2. Changing the type to 1 while the threat stays clears the
// flag on the next placement.
TEST_F(Placement, AThreatenedBaitCarrierLooksScared) {
    Entity* e = spawn(1.0f, 1.0f);
    e->addComponent<DirectionCpt>();
    GulperCpt* g = e->addComponent<GulperCpt>();
    CharacterCpt* c = e->addComponent<CharacterCpt>();
    g->powerDownType = 2;
    c->isThreatened = true;
    system()->place(e);
    EXPECT_EQ(parameter(e, "characterScared"), 1.0f);
    EXPECT_EQ(parameter(e, "gulperHasPowerDown"), 1.0f);
    g->powerDownType = 1; // not bait: the threat does not show
    system()->place(e);
    EXPECT_EQ(parameter(e, "characterScared"), 0.0f);
}

TEST_F(Placement, AnEntityWithoutTransformKeepsLastFramesValues) {
    Entity* e = spawn(1.0f, 1.0f);
    body(e).scale[0] = body(e).scale[1] = body(e).scale[2] = 1.0f;
    system()->updateRenderingParams(0.016f);
    const Matrix44 before = world(e);
    // Without a transform there is no position to place from, so the second update must leave both
    // the matrix and the instance parameters as the first one wrote them, and not reset them to
    // the origin.
    e->removeComponent<TransformCpt>(true);
    system()->updateRenderingParams(0.016f);
    expectMatrix(world(e), before, "kept");
    EXPECT_FLOAT_EQ(parameter(e, "flattenRefPosition", 0), 1.5f);
}

// Two bodies of one definition run the same clip for the same step and differ only in their speed.
// The layout has no transform because only the clocks are read.
TEST_F(Placement, HalfSpeedAnimatesAtHalfTheStep) {
    Skinned3DObjectCptGD animated;
    read(animated, "drawResourcePath = 'drc/skin0.drc', animClipDataBasePath = 'anim/bar'");
    game->makeLayout("animated")->addComponent<Skinned3DObjectCpt>(&animated, false);
    Entity* full = game->spawnActive("animated", 1.0f, 1.0f);
    Entity* half = game->spawnActive("animated", 2.0f, 1.0f);
    system()->initSkinned3DObjects();
    body(half).animationSpeed = 0.5f;
    // The clip is chosen after the init pass, since the player belongs to the draw object made
    // there. It has to outlast the step: if the full-speed body wrapped or stopped at the end, its
    // frame would no longer be twice the other's.
    for (Entity* e : {full, half}) body(e).getSingleObject()->getAnimPlayer()->setLayerClip(0, H("Long"));
    system()->execute(1.0f);
    const float fullFrame = body(full).getSingleObject()->getAnimPlayer()->getLayerCurrentClip(0)->getFramePosition();
    const float halfFrame = body(half).getSingleObject()->getAnimPlayer()->getLayerCurrentClip(0)->getFramePosition();
    // Guards the next check, which would also hold if neither clock had moved.
    EXPECT_GT(fullFrame, 0.0f);
    EXPECT_NEAR(halfFrame, fullFrame * 0.5f, 1e-3f);
}

// Nothing draws the bodies (no pipeline): the animation step runs the clocks only and the
// rendering step only marks the bodies; a body is posed and placed when its world matrix, colour
// or bones are read, as the game state stands then.
TEST_F(Placement, WithoutARendererABodyIsPlacedWhenReadAndItsClocksStillRun) {
    Skinned3DObjectCptGD animated;
    read(animated, "drawResourcePath = 'drc/skin0.drc', animClipDataBasePath = 'anim/bar', color = { 0, 255, 0 }");
    Entity* layout = game->makeLayout("animated");
    layout->addComponent<TransformCpt>(nullptr, false);
    layout->addComponent<Skinned3DObjectCpt>(&animated, false);
    Entity* e = game->spawnActive("animated", 3.0f, 4.0f);
    system()->initSkinned3DObjects();
    body(e).scale[0] = body(e).scale[1] = body(e).scale[2] = 1.0f;
    system()->setPipeline(nullptr);
    ASSERT_FALSE(system()->drawsBodies());
    SkinnedDrawObject* object = body(e).getSingleObject();
    object->getAnimPlayer()->setLayerClip(0, H("Long"));
    system()->execute(1.0f);
    EXPECT_GT(object->getAnimPlayer()->getLayerCurrentClip(0)->getFramePosition(), 0.0f);
    EXPECT_TRUE(body(e).isPoseDeferred());
    system()->updateRenderingParams(0.016f);
    EXPECT_TRUE(body(e).isPlacementDeferred());
    // Reads the draw object directly. Going through the component would trigger the deferred
    // placement and hide whether the rendering step had done it.
    EXPECT_EQ(object->getWorldMatrix()[3], 0.0f) << "placed although nothing draws it";
    // Moved after the rendering step on purpose: the read below must give (5, 6), the position
    // now, and not the (3, 4) that held when the body was marked. This definition has no offset,
    // so the position arrives unchanged.
    e->getComponent<TransformCpt>()->position = Vector2(5.0f, 6.0f);
    const Matrix44 m = world(e);
    EXPECT_FLOAT_EQ(m.m[3], 5.0f);
    EXPECT_FLOAT_EQ(m.m[7], 6.0f);
    EXPECT_FALSE(body(e).isPlacementDeferred());
    EXPECT_FLOAT_EQ(body(e).getColorAlpha()[1], 1.0f);
    // Pose and placement are deferred separately. Reading a bone is what clears the pose flag
    // here.
    body(e).getBoneWorldMatrix(H("bone"));
    EXPECT_FALSE(body(e).isPoseDeferred());
    // Drawn again: placed in the rendering step itself.
    system()->setPipeline(&pipeline);
    e->getComponent<TransformCpt>()->position = Vector2(7.0f, 6.0f);
    system()->updateRenderingParams(0.016f);
    EXPECT_FALSE(body(e).isPlacementDeferred());
    // Again read from the draw object itself, so the 7 can only have been written by the rendering
    // step.
    EXPECT_FLOAT_EQ(object->getWorldMatrix()[3], 7.0f);
}

// The filter requires the tag, so removing it takes the entity out. Shutting down stops the object
// but leaves one on the component, while coming back needs a new init pass before it runs. The
// object is fetched again after every step because the earlier pointer may no longer be the
// current one. Finally stopAll stops the body although it is still in the filter.
TEST_F(Placement, LeavingTheFilterStopsAndComingBackMakesTheBodyAgain) {
    Entity* e = spawn(1.0f, 1.0f);
    SkinnedDrawObject* first = body(e).getSingleObject();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isStarted());
    e->removeTag(kTagCulled, true);
    system()->shutdownSkinned3DObjects();
    EXPECT_FALSE(body(e).getSingleObject()->isStarted());
    e->addTag(kTagCulled, true);
    system()->initSkinned3DObjects();
    ASSERT_NE(body(e).getSingleObject(), nullptr);
    EXPECT_TRUE(body(e).getSingleObject()->isStarted());
    system()->stopAll();
    EXPECT_FALSE(body(e).getSingleObject()->isStarted());
}

// Bodies on the shipped skinned lit material (its compiled file from the resource tree, over a
// test mesh): every per-object parameter the placement writes lands in the instance data at the
// byte the lit shaders read it from (shaders/InstanceBlock.shl).
class ShippedMaterialPlacement : public Placement {
protected:
    void SetUp() override {
        Placement::SetUp();
        const std::filesystem::path shipped = std::filesystem::path(Kesto::builtResourceRoot()) / "assets3d/LitSkinned.bin";
        std::ifstream in(shipped, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A fatal failure in setup makes the test body be skipped, so a resource tree without the
        // compiled material is reported here and not as wrong parameter values later.
        ASSERT_FALSE(bytes.empty()) << shipped;
        files.add("assets3d/LitSkinned.bin", std::move(bytes));
        files.add("drc/shipped.drc", asBytes(lods({entry("mesh/a", "[\"assets3d/LitSkinned\"]")})));
        // Only the path changes; the offset and colour read by the base fixture stay. The layout's
        // component was made from this same definition object, so bodies spawned from now on use
        // the shipped material.
        read(gd, "drawResourcePath = 'drc/shipped.drc'");
    }
    // Every parameter of the body set to a value no placement writes, so that each one read back
    // afterwards was written.
    static void markAll(Entity* e) {
        DrawObject* object = body(e).getSingleObject()->getActiveDrawObject();
        const float marks[3] = {-7.0f, -7.0f, -7.0f};
        for (const char* name : RenderPipeLine::kParameterNames)
            ASSERT_TRUE(object->setParameter(object->findParameter(H(name)), 0, marks,
                                             std::strcmp(name, "flattenRefPosition") == 0 ? 12 : 4))
                << name;
    }
    // The value at the byte the shaders read the parameter from, after checking that the draw
    // object's parameter is that byte of its instance block.
    static float shaderValue(Entity* e, const char* name, int index = 0) {
        // The position covers bytes 80 to 91 and the first scalar follows directly at 92, without
        // the gap the made-up material leaves. The last scalar ends at 140, and the stride checked
        // below is 144, the next multiple of 16.
        static const std::pair<const char*, uint32_t> kShaderOffsets[] = {
            {"flattenRefPosition", 80},
            {"characterScared", 92},
            {"characterScaredAlmostFinished", 96},
            {"gulperEnergizerAlmostFinished", 100},
            {"characterInvincible", 104},
            {"gulperIsMoving", 108},
            {"gulperHasPowerUp", 112},
            {"gulperHasPowerDown", 116},
            {"gulperInvicibilityTimer", 120},
            {"timer", 124},
            {"explosionAppearProgression", 128},
            {"explosionActiveProgression", 132},
            {"explosionDisappearProgression", 136},
        };
        const DrawObject* object = body(e).getSingleObject()->getActiveDrawObject();
        uint32_t offset = 0;
        // A name missing from the table leaves the offset at 0, and the comparison with the
        // handle's offset then reports it.
        for (const auto& [parameter, at] : kShaderOffsets)
            if (std::strcmp(parameter, name) == 0) offset = at;
        // The handle's low byte is expected to be 1 for the instance block, which is block 0 in
        // the calls below, and its upper 16 bits hold the byte offset. For characterScared at 92
        // the upper half is therefore 92. A handle of 0 means the parameter was not found.
        const ParameterHandle handle = object->findParameter(H(name));
        EXPECT_EQ(handle & 0xFF, 1u) << name << " is not in the instance block";
        EXPECT_EQ(handle >> 16, offset) << name;
        EXPECT_EQ(object->getBlockStride(0), 144u);
        float v = 0.0f;
        // Bypasses the parameter lookup and reads the raw instance bytes. The z of the position,
        // index 2, comes from 80 + 8 = 88 past the block's start.
        std::memcpy(&v, object->getConstantData() + object->getBlockStart(0) + offset + 4 * index, 4);
        EXPECT_EQ(v, parameter(e, name, index)) << name << ": the parameter and the shader's byte differ";
        return v;
    }
};

// No placement runs here, so the zeros are the values a new draw object starts with.
TEST_F(ShippedMaterialPlacement, TheMaterialDeclaresEveryParameterInItsInstanceBlock) {
    Entity* e = spawn(1.0f, 1.0f);
    const DrawObject* object = body(e).getSingleObject()->getActiveDrawObject();
    ASSERT_NE(object, nullptr);
    for (const char* name : RenderPipeLine::kParameterNames) {
        EXPECT_NE(object->findParameter(H(name)), 0u) << name;
        EXPECT_EQ(shaderValue(e, name), 0.0f) << name << " starts at 0";
    }
}

TEST_F(ShippedMaterialPlacement, ATitleCharactersStateReachesItsInstance) {
    Entity* e = spawn(1.0f, 1.0f);
    markAll(e);
    e->addComponent<DirectionCpt>()->motion = Vector2(1.0f, 0.0f);
    GulperCpt* g = e->addComponent<GulperCpt>();
    // Type 0 is a real power-up: the flag is expected to be 1 for it, so a test against zero would
    // be wrong here.
    g->powerUpType = 0;
    g->powerPhase = 2; // the power is ending
    g->powerDownType = 2;
    g->invincibility = 500.0f;
    e->addComponent<CharacterCpt>()->isThreatened = true;
    system()->place(e);
    EXPECT_EQ(shaderValue(e, "flattenRefPosition", 0), 1.5f);
    EXPECT_EQ(shaderValue(e, "flattenRefPosition", 1), 1.25f);
    EXPECT_FLOAT_EQ(shaderValue(e, "flattenRefPosition", 2), 1.1f);
    EXPECT_EQ(shaderValue(e, "characterScared"), 1.0f) << "a threatened bait carrier";
    // An expected 0 also proves a write in this test, because an untouched parameter would still
    // hold -7.
    EXPECT_EQ(shaderValue(e, "characterScaredAlmostFinished"), 0.0f);
    EXPECT_EQ(shaderValue(e, "gulperEnergizerAlmostFinished"), 1.0f);
    EXPECT_EQ(shaderValue(e, "characterInvincible"), 1.0f);
    EXPECT_EQ(shaderValue(e, "gulperIsMoving"), 1.0f);
    EXPECT_EQ(shaderValue(e, "gulperHasPowerUp"), 1.0f);
    EXPECT_EQ(shaderValue(e, "gulperHasPowerDown"), 1.0f);
    EXPECT_FLOAT_EQ(shaderValue(e, "gulperInvicibilityTimer"), g->getInvincibilityProgress());
    // Keeps the timer check meaningful: the two sides could otherwise agree at 0.
    EXPECT_GT(g->getInvincibilityProgress(), 0.0f);
    for (const char* strike : {"timer", "explosionAppearProgression", "explosionActiveProgression", "explosionDisappearProgression"})
        EXPECT_EQ(shaderValue(e, strike), -7.0f) << strike << " is not a title character's";
}

TEST_F(ShippedMaterialPlacement, StrikeTargetsAndExplosionsReachTheirInstances) {
    Entity* target = spawn(1.0f, 1.0f);
    Entity* explosion = spawn(2.0f, 1.0f);
    markAll(target);
    markAll(explosion);
    StrikeTargetCpt* strike = target->addComponent<StrikeTargetCpt>();
    // A quarter of the strike's time is left, so the timer, which runs upwards, is expected at 1 -
    // 0.25 = 0.75.
    strike->timeLeft = 0.25f * strike->targetGD().timingOfEachStrike;
    StrikeExplosionCpt* pieces = explosion->addComponent<StrikeExplosionCpt>();
    // With three phases of length 1, an elapsed 1.4 puts the first at its end (1), the second
    // part-way and the third not yet begun (0). The bounds on the second phase's progress below
    // confirm that it is strictly between its ends.
    pieces->phase1 = pieces->phase2 = pieces->phase3 = 1.0f;
    pieces->elapsed = 1.4f; // appeared, part-way through the active phase
    system()->place(target);
    system()->place(explosion);
    EXPECT_FLOAT_EQ(shaderValue(target, "timer"), 0.75f);
    EXPECT_EQ(shaderValue(target, "explosionActiveProgression"), -7.0f);
    EXPECT_EQ(shaderValue(explosion, "explosionAppearProgression"), 1.0f);
    EXPECT_FLOAT_EQ(shaderValue(explosion, "explosionActiveProgression"), pieces->getPhase2Progress());
    EXPECT_GT(pieces->getPhase2Progress(), 0.0f);
    EXPECT_LT(pieces->getPhase2Progress(), 1.0f);
    EXPECT_EQ(shaderValue(explosion, "explosionDisappearProgression"), 0.0f);
    EXPECT_EQ(shaderValue(explosion, "timer"), -7.0f);
    // Both kinds take the plain path: y is 1 + 0.25 with no character offset, and the character
    // flags keep their marks.
    for (Entity* e : {target, explosion}) {
        EXPECT_EQ(shaderValue(e, "flattenRefPosition", 1), 1.25f) << "static bodies";
        EXPECT_EQ(shaderValue(e, "gulperHasPowerUp"), -7.0f) << "no character parameters";
    }
}

} // namespace
