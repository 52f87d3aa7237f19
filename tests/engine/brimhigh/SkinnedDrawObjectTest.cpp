// Skinned draw objects: set-up modes and their players, what they write into the active draw
// object, and how they show and hide it through their owner.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/brim/AnimClipInstance.h"
#include "engine/core/math/Matrix44.h"
#include "tests/engine/brimhigh/AssemblyFixtures.h"

using namespace Kesto;
using namespace Kesto::BrimCpu;
using namespace KestoTest;

namespace {

using SkinnedObject = AssemblyTest;

// Asks the draw object for the names of its enabled variants and looks for the Skinning one. The
// call returns how many names it wrote, so the loop stops at that count and leaves the
// uninitialised rest of the array unread.
bool skinningEnabled(const DrawObject* object) {
    uint32_t names[DrawObject::kMaxVariants];
    const uint32_t n = object->getEnabledVariantNames(names, DrawObject::kMaxVariants, 0);
    for (uint32_t i = 0; i < n; ++i)
        if (names[i] == H("Skinning")) return true;
    return false;
}

// Runs a static and a skinned object on the same resource through identical calls, so a difference
// in variants or bones can only come from the set-up mode.
TEST_F(SkinnedObject, StaticNeverEnablesSkinningNorWritesBones) {
    SkinnedDrawObject staticObject(&owner), skinned(&owner);
    staticObject.setupStatic("drc/skin0.drc");
    skinned.setupSkeleton("drc/skin0.drc", "skel/bar.skel");
    staticObject.load();
    ASSERT_NE(staticObject.getActiveDrawObject(), nullptr);
    // The snapshot must be taken before the first update, or a stray write by the static object
    // would be part of the expected bytes. 128 bytes hold two bone matrices of 16 floats each.
    const std::vector<uint8_t> before = parameterBytes(staticObject.getActiveDrawObject(), "BoneMatrices", 128);
    for (SkinnedDrawObject* object : {&staticObject, &skinned}) {
        object->load();
        object->start();
        object->update(true, 0.1f);
    }
    EXPECT_FALSE(skinningEnabled(staticObject.getActiveDrawObject()));
    EXPECT_EQ(parameterBytes(staticObject.getActiveDrawObject(), "BoneMatrices", 128), before);
    // The same resource in mode 1 takes the skeleton's bind pose (identity bones at the origin).
    EXPECT_TRUE(skinningEnabled(skinned.getActiveDrawObject()));
    // The 32 floats are the same two matrices seen from the player's side: what update wrote must
    // match them byte for byte.
    EXPECT_EQ(parameterBytes(skinned.getActiveDrawObject(), "BoneMatrices", 128),
              floatBytes(skinned.getAnimPlayer()->getBoneMatrices(), 32));
    staticObject.unload();
    skinned.unload();
}

// One set-up call with the results expected after load. The layer count is compared only where a
// player is expected, so its 0 in the other cases is a filler.
struct SetupCase {
    const char* name;
    // Each set-up function receives the shared pose so that all cases have one signature, but only
    // the mode 3 case passes it on.
    std::function<void(SkinnedDrawObject&, const Brim::SkeletonPose*)> setup;
    int32_t mode;
    bool player;
    int32_t layers;
};

class SkinnedSetups : public SkinnedObject, public testing::WithParamInterface<SetupCase> {};

TEST_P(SkinnedSetups, GiveTheirModeAndPlayer) {
    // Declared before the object, so it is destroyed after it. In mode 3 the object hands back
    // this very address, so the pose has to outlive it.
    Brim::SkeletonPose shared;
    shared.setBoneCount(2);
    SkinnedDrawObject object(&owner);
    GetParam().setup(object, &shared);
    object.load();
    EXPECT_EQ(object.getMode(), GetParam().mode);
    // Modes 1 and 2 own a player, modes 0 and 3 do not. A mismatch ends the test here, because the
    // branch below picks its expectations by the player.
    ASSERT_EQ(object.getAnimPlayer() != nullptr, GetParam().player);
    if (object.getAnimPlayer()) {
        EXPECT_EQ(object.getAnimPlayer()->getLayerCount(), GetParam().layers);
        // Both players find the skeleton: by its path in mode 1, through the clip database in mode 2.
        EXPECT_NE(object.getAnimPlayer()->getSkeleton(), nullptr);
        // Compared by address: with a player, the object exposes the player's own output pose and
        // not a copy.
        EXPECT_EQ(object.getSkeletonPose(), &object.getAnimPlayer()->getOutputPose());
    } else {
        // Without a player, mode 3 returns the caller's pose and mode 0 has none to return.
        EXPECT_EQ(object.getSkeletonPose(), GetParam().mode == 3 ? &shared : nullptr);
    }
    object.unload();
}

INSTANTIATE_TEST_SUITE_P(
    Modes, SkinnedSetups,
    testing::Values(
        SetupCase{"Static", [](SkinnedDrawObject& o, const Brim::SkeletonPose*) { o.setupStatic("drc/skin0.drc"); }, 0,
                  false, 0},
        SetupCase{"Skeleton",
                  [](SkinnedDrawObject& o, const Brim::SkeletonPose*) { o.setupSkeleton("drc/skin0.drc", "skel/bar.skel"); },
                  1, true, 0},
        SetupCase{"Layers",
                  [](SkinnedDrawObject& o, const Brim::SkeletonPose*) {
                      // The layer count of 2 has to be set before layer 1 is given its database by
                      // index.
                      o.setupLayers("drc/skin0.drc", "anim/bar", 2);
                      o.setLayerClipDataBase(1, "anim/bar");
                  },
                  2, true, 2},
        SetupCase{"SharedPose",
                  [](SkinnedDrawObject& o, const Brim::SkeletonPose* pose) { o.setupSharedPose("drc/skin0.drc", pose); },
                  3, false, 0}),
    [](const testing::TestParamInfo<SetupCase>& info) { return std::string(info.param.name); });

TEST_F(SkinnedObject, SwitchingToTheActiveIndexDoesNothing) {
    SkinnedDrawObject object(&owner);
    object.setupStatic("drc/skin0.drc");
    // Replaces the single path from the set-up with a list. Index 0 is active until another is
    // chosen, which is why asking for 0 below changes nothing.
    object.setDrawResources({"drc/skin0.drc", "drc/skin1.drc"});
    object.load();
    object.start();
    // Only start has told the owner anything so far: one '+' for the draw object at index 0. This
    // count is the base for those that follow.
    ASSERT_EQ(owner.calls.size(), 1u);
    object.setActiveDrawResource(0);
    EXPECT_EQ(owner.calls.size(), 1u);
    // Another index: the old draw object out, the new one in.
    object.setActiveDrawResource(1);
    // Stops the test if calls are lacking, since the next lines index into the list. The order
    // matters too: the removal is recorded before the addition.
    ASSERT_EQ(owner.calls.size(), 3u);
    EXPECT_EQ(owner.calls[1], std::make_pair('-', object.getDrawObject(0)));
    EXPECT_EQ(owner.calls[2], std::make_pair('+', object.getDrawObject(1)));
    object.unload();
    // The object is still shown when unload runs without a stop, so unload must take it out
    // itself: two additions, two removals.
    EXPECT_EQ(owner.count('+'), owner.count('-'));
}

TEST_F(SkinnedObject, ANullResourceAtTheNewIndexIsRemovedAndNotAdded) {
    SkinnedDrawObject object(&owner);
    object.setupStatic("drc/skin0.drc");
    // The empty path keeps its place in the list, so index 1 exists but holds no draw object.
    object.setDrawResources({"drc/skin0.drc", ""});
    object.load();
    EXPECT_EQ(object.getDrawObject(1), nullptr);
    object.start();
    object.setActiveDrawResource(1);
    // The single '+' comes from start. Switching removes index 0, giving one '-', and has nothing
    // to add for index 1.
    EXPECT_EQ(owner.count('+'), 1);
    EXPECT_EQ(owner.count('-'), 1);
    EXPECT_EQ(object.getActiveDrawObject(), nullptr);
    // Nothing shown, so neither stop nor unload takes anything out again; writes are skipped.
    const float colour[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    // There is no active draw object at this point, so this call has to return without writing.
    object.setColorAlpha(colour);
    object.stop();
    object.unload();
    EXPECT_EQ(owner.count('-'), 1);
}

TEST_F(SkinnedObject, UpdateMsAdvancesThePlayerBySeconds) {
    SkinnedDrawObject object(&owner);
    object.setupLayers("drc/skin0.drc", "anim/bar", 1);
    object.load();
    object.start();
    // The player is fetched after load, and the clip is set before the update so that the whole
    // step counts towards it.
    object.getAnimPlayer()->setLayerClip(0, H("Long"));
    // 1000 milliseconds must reach the player as 1.0 second. The clip's time of exactly 1.0 below
    // also shows that it neither wrapped nor stopped earlier.
    EXPECT_EQ(object.updateMs(1000.0f, true), -1);
    const AnimClipInstance* top = object.getAnimPlayer()->getLayerCurrentClip(0);
    ASSERT_NE(top, nullptr);
    EXPECT_FLOAT_EQ(top->time, 1.0f);
    // The pose reached is written into the bones of the active draw object.
    EXPECT_EQ(parameterBytes(object.getActiveDrawObject(), "BoneMatrices", 128),
              floatBytes(object.getAnimPlayer()->getBoneMatrices(), 32));
    object.unload();
}

TEST_F(SkinnedObject, BoneWorldMatrixHasNoRotation) {
    SkinnedDrawObject object(&owner), still(&owner);
    object.setupSkeleton("drc/skin0.drc", "skel/bar.skel");
    still.setupStatic("drc/skin0.drc");
    object.load();
    still.load();
    object.update(true, 0.0f);
    // The world matrix gets both a rotation and a translation, so the test can tell which part
    // survives: the bone query drops the first and keeps the second.
    Matrix44 world = Matrix44::makeRotationZ(90.0f);
    world.setTranslation(1.0f, 2.0f, 3.0f);
    object.setWorldMatrix(world.m);
    still.setWorldMatrix(world.m);

    const Matrix44 bone = object.getBoneWorldMatrix(H("tip"));
    // A name that matches no bone is not an error. It gives the same kind of result as a known
    // bone, here even the same values.
    const Matrix44 unknown = object.getBoneWorldMatrix(H("nobody"));
    for (const Matrix44* m : {&bone, &unknown}) {
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(m->at(r, c), r == c ? 1.0f : 0.0f, 1e-6f);
        // The bind pose keeps every bone at the model's origin: the world position is the object's.
        EXPECT_NEAR(m->m[3], 1.0f, 1e-5f);
        // Matrices are stored row by row with the translation in the last column, so x, y and z
        // sit at elements 3, 7 and 11.
        EXPECT_NEAR(m->m[7], 2.0f, 1e-5f);
        EXPECT_NEAR(m->m[11], 3.0f, 1e-5f);
    }
    // Without a player: the world matrix itself, rotation included.
    EXPECT_EQ(still.getBoneWorldMatrix(H("tip")), world);
    object.unload();
    still.unload();
}

TEST_F(SkinnedObject, WorldMatrixIsWrittenTransposedAndMovesTheBounds) {
    SkinnedDrawObject object(&owner);
    object.setupStatic("drc/skin0.drc");
    object.load();
    Matrix44 world;
    world.setTranslation(10.0f, 0.0f, -5.0f);
    // The object is loaded but not started, so the writes checked below do not depend on its being
    // shown.
    object.setWorldMatrix(world.m);
    const DrawObject* drawObject = object.getActiveDrawObject();
    ASSERT_NE(drawObject, nullptr);
    // Transposing moves the translation from elements 3, 7 and 11 to 12, 13 and 14. An
    // untransposed write would fail here because the translation is not zero.
    EXPECT_EQ(parameterBytes(drawObject, "WorldMatrix", 64), floatBytes(world.transposed().m, 16));
    // The mesh's box (-1, -2, -3)-(1, 2, 3) moved by the translation.
    const float* box = drawObject->getInstanceBounds(0);
    // Minimum corner first, then maximum: x runs from -1 + 10 = 9 to 1 + 10 = 11, and z from -3 -
    // 5 = -8 to 3 - 5 = -2.
    const float expected[6] = {9.0f, -2.0f, -8.0f, 11.0f, 2.0f, -2.0f};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(box[i], expected[i], 1e-5f) << i;
    const float colour[4] = {0.25f, 0.5f, 0.75f, 0.5f};
    object.setColorAlpha(colour);
    EXPECT_EQ(parameterBytes(drawObject, "ColorAlpha", 16), floatBytes(colour, 4));
    object.unload();
}

TEST_F(SkinnedObject, APoseShorterThanTheResourceGivesOnlyItsBones) {
    Brim::SkeletonPose pose;
    pose.setBoneCount(1);
    // The values 1 to 16 all differ, so a shifted or transposed copy of the matrix would show.
    for (int i = 0; i < 16; ++i) pose.getMatrices()[i] = float(i + 1);
    SkinnedDrawObject object(&owner);
    object.setupSharedPose("drc/skin0.drc", &pose);
    object.load();
    const std::vector<uint8_t> before = parameterBytes(object.getActiveDrawObject(), "BoneMatrices", 128);
    // Guards the arithmetic below, which takes the bytes from offset 64 onwards as the second
    // bone.
    ASSERT_EQ(before.size(), 128u);
    // No player exists in this mode and the step is zero, yet update still copies the shared pose
    // into the draw object.
    object.update(true, 0.0f);
    // The first bone from the pose, the second left as it was.
    std::vector<uint8_t> expected = floatBytes(pose.getMatrices(), 16);
    expected.insert(expected.end(), before.begin() + 64, before.end());
    EXPECT_EQ(parameterBytes(object.getActiveDrawObject(), "BoneMatrices", 128), expected);
    object.unload();
}

struct RefusedPath {
    const char* name;
    const char* path;
};

class SkinnedRefusedPaths : public SkinnedObject, public testing::WithParamInterface<RefusedPath> {};

// The same bad path is given as draw resource and as clip database, so one run covers the check on
// both.
TEST_P(SkinnedRefusedPaths, LeaveNoResourceAndSayWhy) {
    LogCapture log;
    SkinnedDrawObject object(&owner);
    object.setupLayers(GetParam().path, GetParam().path, 1);
    // A refused path is stored as an empty string and not dropped, so the entries after it keep
    // their indices.
    EXPECT_EQ(object.getDrawResourcePaths(), std::vector<std::string>{""});
    EXPECT_EQ(object.getClipDataBasePaths(), std::vector<std::string>{""});
    // The refusal touches only its own entry: the good path beside it still loads at index 1.
    object.setDrawResources({GetParam().path, "drc/skin1.drc"});
    object.load();
    EXPECT_EQ(object.getDrawObject(0), nullptr);
    EXPECT_NE(object.getDrawObject(1), nullptr);
    EXPECT_NE(log.text().find("leads out of the resource root"), std::string::npos);
    object.unload();
}

// Paths are judged by the depth they reach, not only by how they begin: "drc/../../skin.drc" goes
// down one level and up two, ending above the root. Backslashes count as separators in the same
// way.
INSTANTIATE_TEST_SUITE_P(Paths, SkinnedRefusedPaths,
                         testing::Values(RefusedPath{"Parent", "../secret/skin.drc"},
                                         RefusedPath{"Inner", "drc/../../skin.drc"},
                                         RefusedPath{"Absolute", "/etc/skin.drc"},
                                         RefusedPath{"Backslashes", "drc\\..\\..\\skin.drc"}),
                         [](const testing::TestParamInfo<RefusedPath>& info) { return std::string(info.param.name); });

} // namespace
