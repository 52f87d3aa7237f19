// Bones of skinned sprites: rest poses, looping and chained states, the timing of blends and of
// switches without blend, the angle unwrapping of blends, setState, and the target operations a
// bone ignores.

#include "engine/sprites/ASMState.h"
#include "engine/sprites/AnimatedBone.h"
#include "engine/sprites/AnimatedBoneExecuter.h"
#include "engine/sprites/AnimatedSkinedMeshSprite.h"

#include "tests/engine/sprites/SkinnedSpriteBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace Kesto;
using namespace SkinnedTest;
using Sprites::AnimatedBoneExecuter;

namespace {

// Compares all 16 elements with a small tolerance, since the rotations go through float sines and
// cosines and exact equality would fail on rounding.
void expectMatrixNear(const Matrix44& a, const Matrix44& b, const char* what) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(a[i], b[i], 1e-4) << what << " element " << i;
}

// The angle is in degrees about z and the scale is 1, so an expected matrix can be written as a
// position and a turn.
Matrix44 pose(float x, float y, float angle) {
    return Matrix44::makeTRS(Vector3(x, y, 0.0f), Vector3(0.0f, 0.0f, angle), Vector3(1.0f, 1.0f, 1.0f), false);
}

} // namespace

// ---- rest pose -------------------------------------------------------------------------------------

struct RestCase {
    const char* name;
    StatePath path; // what the single state holds
};

class BoneRestPose : public ::testing::TestWithParam<RestCase> {};

// A child's world matrix is the parent's world matrix times the child's own pose, in that order.
// The parent's quarter turn carries the child's offset (5, 0) to (0, 5), and adding the parent's
// position (10, 20) gives (10, 25). With the factors swapped the child would land elsewhere.
TEST_P(BoneRestPose, RootIsItsPoseAndAChildIsParentTimesPose) {
    SpriteBuilder b;
    b.state();
    Sprites::AnimatedBone& root = b.root("root", 10, 20, 90);
    b.child(root, "arm", 5, 0, 0);
    // Both bones get a state because the sprite has one and a bone may not have fewer states than
    // its sprite.
    for (Sprites::AnimatedBone* bone : {&root, root.getChild(0)}) b.addState(*bone, GetParam().path);
    b.resolve();
    AnimatedBoneExecuter executer(&root, nullptr);
    executer.restart();
    executer.execute(16);
    expectMatrixNear(executer.getWorldMatrix(), pose(10, 20, 90), "root");
    expectMatrixNear(executer.getChild(0)->getWorldMatrix(), pose(10, 20, 90) * pose(5, 0, 0), "child");
    const Vector3 origin = executer.getChild(0)->getWorldMatrix().getTranslation();
    EXPECT_NEAR(origin.x, 10.0f, 1e-4);
    EXPECT_NEAR(origin.y, 25.0f, 1e-4);

    // Called on the root alone, yet the child is checked: the rest pose has to hold through the
    // hierarchy, and applying it over an already computed pose must not add the offsets twice.
    executer.setRestPose();
    expectMatrixNear(executer.getChild(0)->getWorldMatrix(), pose(10, 20, 90) * pose(5, 0, 0), "setRestPose");
}

// Three ways for a state to contribute no motion: a path that stays at zero, no path at all, and a
// path without points. They share one expected result, so a bone needs no special data to stand at
// its rest pose.
INSTANTIATE_TEST_SUITE_P(BoneStates, BoneRestPose,
                         ::testing::Values(RestCase{"PathAtRest", StatePath::still()},
                                           RestCase{"NoPath", StatePath::none()},
                                           RestCase{"PathWithoutPoints", StatePath::empty()}),
                         [](const ::testing::TestParamInfo<RestCase>& info) { return std::string(info.param.name); });

// State 0 would turn the bone to 45 degrees after 500 ms. Index 5 of a single state must neither
// be clamped to that state nor read past the list, so the bone shows its plain pose at (3, 4).
TEST(BoneState, ANoStateIndexGivesTheRestPose) {
    SpriteBuilder b;
    b.state();
    Sprites::AnimatedBone& root = b.root("root", 3, 4, 0);
    b.addState(root, StatePath::turn(1000, 90));
    b.resolve();
    AnimatedBoneExecuter executer(&root, nullptr);
    // Checked before restart is called: a new executer already stands in state 0 at time 0, with
    // no rotation speed.
    EXPECT_EQ(executer.getCurrentState(), 0) << "set at construction";
    EXPECT_EQ(executer.getStateValue(), 0);
    EXPECT_EQ(executer.getStateExecuter(0)->getTime(), 0);
    EXPECT_EQ(executer.getStateExecuter(0)->getState(), 0);
    EXPECT_EQ(executer.getStateExecuter(0)->getRotationSpeed(), 0.0f);
    executer.setState(5);
    executer.execute(500);
    expectMatrixNear(executer.getWorldMatrix(), pose(3, 4, 0), "out of range");
}

// ---- timing ------------------------------------------------------------------------------------

TEST(BoneTiming, ALoopingStateWithoutNextNeverFinishesAndWraps) {
    SpriteBuilder b;
    // With no nextState set, the loop flag alone decides what happens at the end of the path.
    b.state().loop = true;
    Sprites::AnimatedBone& root = b.root("root", 0, 0, 0);
    b.addState(root, StatePath::turn(1000, 90));
    b.resolve();
    AnimatedBoneExecuter executer(&root, nullptr);
    executer.restart();
    // 25 steps of 100 ms make 2500 ms. Two full rounds of 1000 ms drop out and 500 ms remain,
    // which is half of the 90 degree turn, so the angle is 45.
    for (int i = 0; i < 25; ++i) executer.execute(100);
    Sprites::AnimatedBoneStateExecuter* state = executer.getStateExecuter(0);
    EXPECT_EQ(state->getTime(), 500);
    EXPECT_FALSE(state->isFinished());
    EXPECT_EQ(executer.getCurrentState(), 0);
    EXPECT_NEAR(state->getAngleZ(), 45.0f, 1e-3);
}

// One way of stepping through a 1000 ms state whose 200 ms blend is due at 800 ms.
struct SwitchCase {
    const char* name;
    int64_t step;
    int32_t stepsBefore; // steps that stay in state 0
    int64_t carried;     // blend time right after the switch
};

class BoneBlendStart : public ::testing::TestWithParam<SwitchCase> {};

// When the outgoing state keeps running during the blend, the switch comes changeStateDuration
// before its end, so that it still has motion left to play: 1000 - 200 = 800 ms. Time stepped past
// that point is not lost but becomes the blend's elapsed time.
TEST_P(BoneBlendStart, ExecutingDuringTheTransitionSwitchesItsLengthBeforeTheEnd) {
    const SwitchCase& c = GetParam();
    SpriteBuilder b;
    Sprites::ASMState& first = b.state();
    first.nextState = 1;
    first.changeStateDuration = 200;
    first.executeCurrentStateDuringTransition = true;
    b.state();
    Sprites::AnimatedBone& root = b.root("root", 0, 0, 0);
    b.addState(root, StatePath::turn(1000, 90));
    b.addState(root, StatePath::turn(1000, -90));
    b.resolve();
    AnimatedBoneExecuter executer(&root, nullptr);
    executer.restart();
    for (int32_t i = 0; i < c.stepsBefore; ++i) {
        executer.execute(c.step);
        ASSERT_EQ(executer.getCurrentState(), 0) << "step " << i;
    }
    executer.execute(c.step);
    // The current state is already the new one while the blend runs; the old state stays reachable
    // as the blend's source.
    EXPECT_EQ(executer.getCurrentState(), 1);
    const Sprites::AnimatedBoneChangeStateMgr& blend = executer.getChangeStateMgr();
    EXPECT_EQ(blend.getFrom(), executer.getStateExecuter(0));
    EXPECT_EQ(blend.getTo(), executer.getStateExecuter(1));
    EXPECT_EQ(blend.getDuration(), 200);
    EXPECT_EQ(blend.getElapsed(), c.carried);
}

// Steps of 100: seven reach 700 and the eighth lands on 800, carrying 0. Steps of 150: five reach
// 750 and the sixth gives 900, carrying 100. A single step of 950 carries 150, still inside the
// 200 ms blend.
INSTANTIATE_TEST_SUITE_P(BoneSteps, BoneBlendStart,
                         ::testing::Values(SwitchCase{"ExactlyAt800", 100, 7, 0},
                                           SwitchCase{"PastBy100", 150, 5, 100},
                                           SwitchCase{"OneLongStep", 950, 0, 150}),
                         [](const ::testing::TestParamInfo<SwitchCase>& info) { return std::string(info.param.name); });

// With no blend duration the root switches at the end of its own path and takes the whole
// hierarchy along, whatever the children's own timing says. Unlike the blended switch, the time
// past the end is not carried into the new state.
TEST(BoneTiming, WithoutBlendEveryChildSwitchesWithItsParentAndTheTimePastIsLost) {
    SpriteBuilder b;
    b.state().nextState = 1;
    b.state();
    Sprites::AnimatedBone& root = b.root("root", 0, 0, 0);
    Sprites::AnimatedBone& arm = b.child(root, "arm", 10, 0, 0);
    Sprites::AnimatedBone& hand = b.child(arm, "hand", 10, 0, 0);
    for (Sprites::AnimatedBone* bone : {&root, &arm, &hand}) {
        b.addState(*bone, StatePath::turn(500, 10));
        // The children's own state 0 would last longer: they switch because their parent does.
        b.addState(*bone, StatePath::turn(bone == &root ? 1000 : 5000, 20));
    }
    // Replaces the 500 ms path set in the loop. At 600 ms the arm and the hand are then far from
    // their own end, so a switch seen on them can only have come from the root.
    arm.getState(0)->setPath(StatePath::turn(5000, 10).make());
    hand.getState(0)->setPath(StatePath::turn(5000, 10).make());
    b.resolve();
    AnimatedBoneExecuter executer(&root, nullptr);
    executer.restart();
    executer.execute(300);
    // The second step takes the root from 300 to 600 ms, 100 past its 500 ms path; state 1
    // nevertheless begins at 0.
    executer.execute(300);
    EXPECT_EQ(executer.getCurrentState(), 1);
    EXPECT_EQ(executer.getStateExecuter(1)->getTime(), 0) << "the 100 ms past the end are dropped";
    EXPECT_FALSE(executer.getChangeStateMgr().isRunning());
    EXPECT_EQ(executer.getChild(0)->getCurrentState(), 1);
    EXPECT_EQ(executer.getChild(0)->getChild(0)->getCurrentState(), 1);
}

// The switch happens inside execute, so the matrices must be computed again from the new state
// before it returns. Otherwise the frame would show the old 10 degrees, or no motion at all,
// instead of the 30 degrees state 1 holds from its first moment.
TEST(BoneTiming, AStateEnteredAtOnceShowsItsFirstPoseInTheFrameOfTheSwitch) {
    SpriteBuilder b;
    b.state().nextState = 1;
    b.state();
    Sprites::AnimatedBone& root = b.root("root", 0, 0, 0);
    b.addState(root, StatePath::hold(100, 10));
    b.addState(root, StatePath::hold(1000, 30));
    b.resolve();
    AnimatedBoneExecuter executer(&root, nullptr);
    executer.restart();
    // 50 ms past the end of the 100 ms state, enough to force the switch within this one call.
    executer.execute(150);
    ASSERT_EQ(executer.getCurrentState(), 1);
    expectMatrixNear(executer.getWorldMatrix(), pose(0, 0, 30), "state 1 at 0 ms");
}

// The blend interpolates between the two angles as they stand, 170 and -170, and so covers 340
// degrees by way of 0. It does not take the short way of 20 degrees through 180.
TEST(BoneBlend, FromOneSeventyToMinusOneSeventyRunsThroughZero) {
    SpriteBuilder b;
    Sprites::ASMState& first = b.state();
    first.nextState = 1;
    first.changeStateDuration = 1000;
    b.state();
    Sprites::AnimatedBone& root = b.root("root", 0, 0, 0);
    b.addState(root, StatePath::hold(100, 170));
    b.addState(root, StatePath::hold(100, -170));
    b.resolve();
    AnimatedBoneExecuter executer(&root, nullptr);
    executer.restart();
    executer.execute(100); // the end of state 0: the blend begins with nothing carried
    ASSERT_TRUE(executer.getChangeStateMgr().isRunning());
    // A quarter of the 1000 ms blend: 170 - 0.25 * 340 = 85. The next 250 ms reach the middle,
    // where the angle is 0.
    executer.execute(250);
    EXPECT_NEAR(executer.getChangeStateMgr().getBlendedAngle(), 85.0f, 1e-2);
    executer.execute(250);
    EXPECT_NEAR(executer.getChangeStateMgr().getBlendedAngle(), 0.0f, 1e-2);
    const Matrix44& local = executer.getLocalMatrix();
    // Element 0 holds the cosine of the turn, so 1 means that the matrix agrees with the blended
    // angle and is not left at an earlier one.
    EXPECT_NEAR(local[0], 1.0f, 1e-4) << "no rotation halfway";
    // 250 + 250 + 500 completes the 1000 ms, so the blend must arrive exactly at the target angle
    // and not overshoot it.
    executer.execute(500);
    EXPECT_NEAR(executer.getChangeStateMgr().getBlendedAngle(), -170.0f, 1e-2);
}

// The first argument is shifted by multiples of 360 until it lies nearest to the second. -170 seen
// from 170 becomes 190, which is 20 away instead of 340. 10 seen from 725 becomes 730 after two
// turns, and seen from -725 becomes -710. Angles within half a turn of the reference stay as they
// are.
TEST(BoneBlend, UnwrappingMovesByWholeTurnsTowardsThePreviousAngle) {
    using M = Sprites::AnimatedBoneChangeStateMgr;
    EXPECT_FLOAT_EQ(M::unwrap(170.0f, 0.0f), 170.0f);
    EXPECT_FLOAT_EQ(M::unwrap(-170.0f, 0.0f), -170.0f);
    EXPECT_FLOAT_EQ(M::unwrap(-170.0f, 170.0f), 190.0f);
    EXPECT_FLOAT_EQ(M::unwrap(10.0f, 725.0f), 730.0f);
    EXPECT_FLOAT_EQ(M::unwrap(10.0f, -725.0f), -710.0f);
}

// Asking for the state a bone is already in must leave the running time alone, so a caller may
// repeat the request without freezing the animation at its start. A real change reaches the
// children and starts their new state at 0.
TEST(BoneState, SetStateToTheCurrentStateRestartsNothing) {
    SpriteBuilder b;
    b.state();
    b.state();
    Sprites::AnimatedBone& root = b.root("root", 0, 0, 0);
    Sprites::AnimatedBone& arm = b.child(root, "arm", 10, 0, 0);
    for (Sprites::AnimatedBone* bone : {&root, &arm}) {
        b.addState(*bone, StatePath::turn(1000, 90));
        b.addState(*bone, StatePath::turn(1000, 90));
    }
    b.resolve();
    AnimatedBoneExecuter executer(&root, nullptr);
    executer.restart();
    executer.execute(300);
    executer.setState(0);
    EXPECT_EQ(executer.getStateExecuter(0)->getTime(), 300);
    EXPECT_EQ(executer.getChild(0)->getStateExecuter(0)->getTime(), 300);
    // Called on the root only; the child is expected to follow and to begin at 0, not at the 300
    // ms its old state had reached.
    executer.setState(1);
    EXPECT_EQ(executer.getChild(0)->getCurrentState(), 1);
    EXPECT_EQ(executer.getChild(0)->getStateExecuter(1)->getTime(), 0);
}

// At 500 ms the bone is halfway along its movement and its turn. Recomputing must start from the
// rest pose and the current time; multiplying onto the last world matrix would move and turn the
// bone further with each call.
TEST(BoneState, UpdatePoseRecomputesWithoutAdvancingOrDoubling) {
    SpriteBuilder b;
    b.state();
    Sprites::AnimatedBone& root = b.root("root", 0, 0, 0);
    b.addState(root, StatePath::move(1000, 100, 0, 90));
    b.resolve();
    AnimatedBoneExecuter executer(&root, nullptr);
    executer.restart();
    executer.execute(500);
    // Kept as a copy, because a reference would follow the executer and compare the matrix with
    // itself.
    const Matrix44 before = executer.getWorldMatrix();
    executer.updatePose();
    executer.updatePose();
    expectMatrixNear(executer.getWorldMatrix(), before, "after two updates");
    EXPECT_EQ(executer.getStateExecuter(0)->getTime(), 500);
}

// Two sprites are built alike and only one gets colour transformers on its bone state. Equal
// matrices and a colour still at 1 show that a bone takes geometry from its state and ignores
// colour operations.
TEST(BoneState, ColourTransformersLeaveTheBoneAlone) {
    SpriteBuilder plain, tinted;
    for (SpriteBuilder* b : {&plain, &tinted}) {
        b->state();
        Sprites::AnimatedBone& root = b->root("root", 4, 0, 0);
        b->addState(root, StatePath::move(1000, 100, 50, 30));
    }
    // The one difference between the two sprites; it is made before either is resolved, so both go
    // through the same steps afterwards.
    addColourTransformers(*tinted.sprite.getRootBone()->getState(0));
    plain.resolve();
    tinted.resolve();
    AnimatedBoneExecuter a(plain.sprite.getRootBone(), nullptr), c(tinted.sprite.getRootBone(), nullptr);
    a.restart(), c.restart();
    a.execute(400), c.execute(400);
    expectMatrixNear(c.getWorldMatrix(), a.getWorldMatrix(), "tinted");
    EXPECT_FLOAT_EQ(c.getAlpha(), 1.0f);
    EXPECT_FLOAT_EQ(c.getRed(), 1.0f);
    // The state's own executer is asked as well, so a changed alpha cannot hide there while the
    // bone reports 1.
    EXPECT_FLOAT_EQ(c.getStateExecuter(0)->getAlpha(), 1.0f);
}
