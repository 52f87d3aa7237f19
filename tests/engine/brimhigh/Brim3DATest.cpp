// 3D assemblies read from Lua: their objects and players, the bone-controller map, state bones
// choosing the shown state, a child following its parent, and files that give nothing.

#include <gtest/gtest.h>

#include <string>

#include "engine/brim/AnimClipInstance.h"
#include "engine/brim/PoseStack.h"
#include "engine/brimhigh/Brim3DA.h"
#include "tests/engine/brimhigh/AssemblyFixtures.h"

using namespace Kesto;
using namespace Kesto::BrimCpu;
using namespace KestoTest;

namespace {

// Two objects (a bar and a prop of four states driven by the bone "state"), two layers: the first
// animates only "root", the second every bone but "root". The map sends "state" to the first
// layer, whose mask excludes it.
std::string assemblyLua() {
    // Bones listed in a mask get the opposite of the layer's default. With defaultMask = false
    // only "root" is on in 'body'; 'face' names no default, so its mask switches "root" off and
    // leaves the others on. The controller hash is written as a decimal number because the loaded
    // map is keyed by H("state"). 'anim/bar' carries no extension, while the fixture writes the
    // database as anim/bar.lua.
    return "assembly = {\n"
           "  anim_layers = {\n"
           "    { name = 'body', animClipDataBasePath = 'anim/bar', defaultMask = false, mask = { { bone = 'root' } } },\n"
           "    { name = 'face', animClipDataBasePath = 'anim/bar', mask = { { bone = 'root' } } },\n"
           "  },\n"
           "  objects = {\n"
           "    { name = 'bar', states = { { name = 'a', drc = 'drc/skin0.drc' } } },\n"
           "    { name = 'prop', state_bone_controller = 'state', states = {\n"
           "        { name = 's0', drc = 'drc/skin0.drc' }, { name = 's1', drc = 'drc/skin1.drc' },\n"
           "        { name = 's2', drc = 'drc/skin2.drc' }, { name = 's3', drc = 'drc/skin3.drc' } } },\n"
           "  },\n"
           "  boneControllersHashesArray = { " +
           std::to_string(H("state")) +
           " },\n"
           "  boneControllersLayersArray = { 0 },\n"
           "}\n";
}

class Assembly : public AssemblyTest {
protected:
    void SetUp() override {
        // Must run first: it empties the test folder and makes it the resource root, so a Lua file
        // written earlier would be deleted.
        AssemblyTest::SetUp();
        writeLua("models/prop.lua", assemblyLua());
    }
};

// Follows one assembly from load to stop: loading builds the objects and masks but shows nothing,
// start adds the objects in Lua order, updates write the same pose into both, and stop removes
// them.
TEST_F(Assembly, LoadsTwoObjectsThatStartAndWriteBones) {
    Brim3DA assembly(&owner, "models/prop.lua");
    assembly.load();
    ASSERT_EQ(assembly.getObjectCount(), 2u);
    // The first object runs the layers and the second takes over its pose, which is why one player
    // serves both.
    EXPECT_EQ(assembly.getObject(0)->getMode(), SkinnedDrawObject::kLayers);
    EXPECT_EQ(assembly.getObject(1)->getMode(), SkinnedDrawObject::kSharedPose);
    ASSERT_NE(assembly.getAnimPlayer(), nullptr);
    EXPECT_EQ(assembly.getAnimPlayer()->getLayerCount(), 2);
    ASSERT_EQ(assembly.getLayerMasks().size(), 2u);
    // Mask bits are skeleton bone indices, in the order the fixture lists the bones: 0 root, 1
    // tip, 2 state.
    EXPECT_TRUE(assembly.getLayerMasks()[0].test(0));  // root
    EXPECT_FALSE(assembly.getLayerMasks()[0].test(2)); // state
    EXPECT_FALSE(assembly.getLayerMasks()[1].test(0));
    EXPECT_TRUE(assembly.getLayerMasks()[1].test(2));
    EXPECT_TRUE(owner.calls.empty());
    EXPECT_TRUE(assembly.isFinished());

    assembly.start();
    EXPECT_EQ(assembly.getAssemblyState(), 0);
    ASSERT_EQ(owner.calls.size(), 2u);
    EXPECT_EQ(owner.calls[0].second, assembly.getObject(0)->getActiveDrawObject());
    EXPECT_EQ(owner.calls[1].second, assembly.getObject(1)->getActiveDrawObject());

    // Layer 0 animates only "root", so this clip moves just that bone. Clips hold a constant pose,
    // so a time step of 0 is enough to see it.
    assembly.setClip(0, H("At14"));
    assembly.update(true, 0.0f);
    assembly.update(true, 0.0f);
    // 32 floats are two 4x4 matrices, the same 128 bytes read back from BoneMatrices below. The
    // mesh uses 2 bones although the skeleton has 3.
    const std::vector<uint8_t> bones = floatBytes(assembly.getAnimPlayer()->getBoneMatrices(), 32);
    // The pose moved away from the identity, and both objects carry it.
    std::vector<uint8_t> identities = floatBytes(Matrix44().m, 16);
    identities.insert(identities.end(), identities.begin(), identities.end());
    EXPECT_NE(bones, identities);
    for (uint32_t i = 0; i < 2; ++i)
        EXPECT_EQ(parameterBytes(assembly.getObject(i)->getActiveDrawObject(), "BoneMatrices", 128), bones) << i;
    // Elements 12 to 14 of the first matrix are its translation. The clip puts 1.4 on z, and the
    // change of axes moves it to y (element 13); abs leaves the sign open.
    EXPECT_NEAR(assembly.getAnimPlayer()->getBoneMatrices()[14], 0.0f, 1e-5f); // z turned into render space
    EXPECT_NEAR(std::abs(assembly.getAnimPlayer()->getBoneMatrices()[13]), 1.4f, 1e-3f);

    assembly.stop();
    EXPECT_EQ(owner.count('-'), 2);
    EXPECT_TRUE(assembly.isStopped());
}

// The Lua asks for layer 0, but that layer's mask leaves "state" out. Loading therefore rewrites
// the entry to layer 1, which does animate the bone.
TEST_F(Assembly, TheControllerMovesToTheLayerThatAnimatesItsBone) {
    Brim3DA assembly(&owner, "models/prop.lua");
    assembly.load();
    const auto& map = assembly.getDescription().boneControllers;
    ASSERT_EQ(map.count(H("state")), 1u);
    EXPECT_EQ(map.at(H("state")), 1);
}

// The first two numbers are the lengths of the Lua lists, and pairs is the number of map entries
// expected: the smallest of hashes, layers and 100.
struct PairsCase {
    const char* name;
    int hashes;
    int layers;
    size_t pairs;
};

class AssemblyPairs : public Assembly, public testing::WithParamInterface<PairsCase> {};

TEST_P(AssemblyPairs, ReadAtMostAHundredAndNoMoreThanTheLayers) {
    std::string hashes, layers;
    // The keys 1000, 1001 and so on are distinct, so no two pairs fall on one map entry and the
    // map size equals the pairs read.
    for (int i = 0; i < GetParam().hashes; ++i) hashes += std::to_string(1000 + i) + ",";
    for (int i = 0; i < GetParam().layers; ++i) layers += std::to_string(i % 2) + ",";
    const std::string lua = "assembly = { boneControllersHashesArray = {" + hashes + "}, boneControllersLayersArray = {" +
                            layers + "} }";
    // No path is needed, as the Lua text is handed over directly.
    Brim3DA assembly(&owner, "");
    EXPECT_TRUE(assembly.loadText(lua.data(), lua.size(), "pairs.lua"));
    const auto& map = assembly.getDescription().boneControllers;
    EXPECT_EQ(map.size(), GetParam().pairs);
    // The map is ordered, so its last key tells which pairs were kept: the leading ones. For 120
    // hashes it is 1099, for 10 hashes with 4 layers 1003. An empty map has no last entry to read.
    if (!map.empty()) {
        EXPECT_EQ(map.rbegin()->first, uint32_t(1000 + GetParam().pairs - 1));
    }
}

INSTANTIATE_TEST_SUITE_P(Lists, AssemblyPairs,
                         testing::Values(PairsCase{"HundredAndTwenty", 120, 120, 100}, PairsCase{"FewerLayers", 10, 4, 4},
                                         PairsCase{"Equal", 7, 7, 7}, PairsCase{"NoLayers", 5, 0, 0}),
                         [](const testing::TestParamInfo<PairsCase>& info) { return std::string(info.param.name); });

// The state is the index of the prop's draw resource expected after the last clip.
struct StateCase {
    const char* name;
    std::vector<const char*> clips; // played one after the other on the controller's layer
    uint32_t state;
};

class AssemblyStates : public Assembly, public testing::WithParamInterface<StateCase> {};

// The expected states fit rounding the bone's z to the nearest whole number and subtracting one:
// 2.6 gives 3, so state 2; 1.4 gives 1, so state 0. 0.2 gives 0 and 5.0 gives 5, which fall
// outside the four states, and the shown state stays.
TEST_P(AssemblyStates, FollowTheStateBone) {
    Brim3DA assembly(&owner, "models/prop.lua");
    assembly.load();
    assembly.start();
    SkinnedDrawObject* prop = assembly.getObject(1);
    for (const char* clip : GetParam().clips) {
        // Layer 1 has to play the clip, because layer 0 masks "state" out and would leave the bone
        // unmoved.
        assembly.setClip(1, H(clip));
        assembly.update(true, 0.0f);
    }
    EXPECT_EQ(prop->getActiveDrawResource(), GetParam().state);
    // The owner shows the two active draw objects and nothing else.
    EXPECT_EQ(owner.count('+') - owner.count('-'), 2);
    // Start makes the first two calls, so more mean the prop has switched. The new draw object's
    // add must come last, after the old one's removal.
    if (owner.calls.size() > 2) {
        EXPECT_EQ(owner.calls.back(), std::make_pair('+', prop->getActiveDrawObject()));
    }
}

// Where a second clip follows, "At26" first brings the prop to state 2, so a state left alone
// reads 2 and differs from one reset to 0.
INSTANTIATE_TEST_SUITE_P(
    Samples, AssemblyStates,
    testing::Values(StateCase{"TwoPointSixShowsStateTwo", {"At26"}, 2},
                    StateCase{"OnePointFourShowsStateZero", {"At26", "At14"}, 0},
                    StateCase{"ZeroPointTwoLeavesTheState", {"At26", "At02"}, 2},
                    StateCase{"PastTheStatesChangesNothing", {"At26", "At50"}, 2}),
    [](const testing::TestParamInfo<StateCase>& info) { return std::string(info.param.name); });

TEST_F(Assembly, AChildFollowsItsParentInTheSameUpdate) {
    Brim3DA parent(&owner, "models/prop.lua");
    Brim3DA child(&owner, "models/prop.lua");
    // The parent is set before either assembly loads; the child then builds no player or state
    // bone workspace of its own and its objects share the parent's pose.
    child.setParentAssembly(&parent);
    parent.load();
    child.load();
    ASSERT_EQ(child.getObjectCount(), 2u);
    EXPECT_EQ(child.getAnimPlayer(), nullptr);
    EXPECT_EQ(child.getObject(0)->getSkeletonPose(), parent.getObject(0)->getSkeletonPose());
    EXPECT_EQ(child.getStateBoneMemorySize(), 0u);
    parent.start();
    child.start();
    parent.setClip(1, H("At36"));
    // The parent updates first, so the child reads this round's pose. A z of 3.6 rounds to 4,
    // which is state 3 in both.
    parent.update(true, 0.0f);
    child.update(true, 0.0f);
    EXPECT_EQ(parent.getObject(1)->getActiveDrawResource(), 3u);
    EXPECT_EQ(child.getObject(1)->getActiveDrawResource(), 3u);
    // The child is unloaded first, while the parent's pose that its objects share still exists.
    // Unloading without a stop must also remove what is shown.
    child.unload();
    parent.unload();
    EXPECT_EQ(owner.count('+'), owner.count('-'));
}

// Only layers 0 and 1 exist. The two calls on layer 7 have no result to check; they pass by
// returning.
TEST_F(Assembly, LayerQueriesOutOfRangeGiveNone) {
    Brim3DA assembly(&owner, "models/prop.lua");
    assembly.load();
    assembly.start();
    EXPECT_NE(assembly.getLayerCurrentClip(0), nullptr);
    EXPECT_EQ(assembly.getLayerCurrentClip(5), nullptr);
    EXPECT_EQ(assembly.getLayerCurrentClip(-1), nullptr);
    assembly.setClip(7, H("At14"));
    assembly.transitionToClip(7, H("At14"));
}

// Renaming removes the shown objects and drops them without loading the new path, for which no
// file is written here. The id follows the name as its hash.
TEST_F(Assembly, SetNameUnloadsALoadedAssembly) {
    Brim3DA assembly(&owner, "models/prop.lua");
    assembly.load();
    assembly.start();
    assembly.setName("models/other.lua");
    EXPECT_FALSE(assembly.isLoaded());
    EXPECT_EQ(assembly.getObjectCount(), 0u);
    EXPECT_EQ(owner.count('-'), 2);
    EXPECT_EQ(assembly.getDebugName(), "models/other.lua");
    EXPECT_EQ(assembly.getId(), H("models/other.lua"));
}

TEST_F(Assembly, TheStateBoneWorkspaceHoldsTwoPoses) {
    Brim3DA assembly(&owner, "models/prop.lua");
    assembly.load();
    // The 3 is the bone count of skel/bar.skel; the workspace is two poses of that layout's
    // stride.
    EXPECT_EQ(assembly.getStateBoneMemorySize(), size_t(Brim::PoseLayout::of(3, 0, 0).stride) * 2);
}

// The object without states is skipped with a message and leaves no gap: the second Lua object
// becomes object 0.
TEST_F(Assembly, AFirstObjectWithoutStatesIsNotCreated) {
    LogCapture log;
    const std::string lua =
        "assembly = { objects = { { name = 'empty' }, { name = 'prop', states = { { drc = "
        "'drc/skin1.drc' } } } } }";
    Brim3DA assembly(&owner, "");
    assembly.loadText(lua.data(), lua.size(), "nostates.lua");
    ASSERT_EQ(assembly.getObjectCount(), 1u);
    EXPECT_EQ(assembly.getObject(0)->getDrawResourcePaths(), std::vector<std::string>{"drc/skin1.drc"});
    EXPECT_NE(log.text().find("first object has no state"), std::string::npos);
}

// The field is Lua text spliced in before "states", so it is either empty or ends with a comma.
struct ColourCase {
    const char* name;
    const char* field;
    float red; // the first object's red after load
};

class AssemblyColours : public Assembly, public testing::WithParamInterface<ColourCase> {};

// A list of three is ignored as a whole, so red stays at the default 1 instead of 0.25. A list of
// five is cut to its first four, and the 9 is dropped.
TEST_P(AssemblyColours, OnlyAListOfFourColoursTheObject) {
    const std::string lua = std::string("assembly = { objects = { { name = 'prop', ") + GetParam().field +
                            " states = { { drc = 'drc/skin1.drc' } } } } }";
    Brim3DA assembly(&owner, "");
    assembly.loadText(lua.data(), lua.size(), "colour.lua");
    ASSERT_EQ(assembly.getObjectCount(), 1u);
    EXPECT_FLOAT_EQ(assembly.getColorAlpha()[0], GetParam().red);
    EXPECT_FLOAT_EQ(assembly.getColorAlpha()[3], 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Fields, AssemblyColours,
                         testing::Values(ColourCase{"None", "", 1.0f},
                                         ColourCase{"Four", "color_alpha = { 0.25, 0.5, 0.75, 1 },", 0.25f},
                                         ColourCase{"Three", "color_alpha = { 0.25, 0.5, 0.75 },", 1.0f},
                                         ColourCase{"FiveKeepsFour", "color_alpha = { 0.5, 0.5, 0.5, 1, 9 },", 0.5f}),
                         [](const testing::TestParamInfo<ColourCase>& info) { return std::string(info.param.name); });

struct EmptyCase {
    const char* name;
    const char* path;
    const char* lua; // null: no such file
};

class AssemblyWithoutObjects : public Assembly, public testing::WithParamInterface<EmptyCase> {};

// A file that gives no objects still leaves the assembly loaded. Every later call must then do
// nothing: the owner hears nothing, the queries return null, identity or the default colour, and
// no further message is logged.
TEST_P(AssemblyWithoutObjects, IgnoresEveryCallAfterOneMessage) {
    if (GetParam().lua) writeLua(GetParam().path, GetParam().lua);
    LogCapture log;
    Brim3DA assembly(&owner, GetParam().path);
    assembly.load();
    EXPECT_TRUE(assembly.isLoaded());
    EXPECT_EQ(assembly.getObjectCount(), 0u);
    assembly.start();
    assembly.update(true, 0.5f);
    assembly.setClip(0, H("At14"));
    assembly.transitionToClip(0, H("At14"));
    assembly.setStateByName(H("At14"));
    const float colour[4] = {1, 0, 0, 1};
    assembly.setColorAlpha(colour);
    assembly.setWorldMatrix(Matrix44().m);
    EXPECT_EQ(assembly.getAnimPlayer(), nullptr);
    EXPECT_EQ(assembly.getLayerCurrentClip(0), nullptr);
    EXPECT_EQ(assembly.getBoneWorldMatrix(H("root")), Matrix44());
    EXPECT_EQ(assembly.getColorAlpha()[0], 1.0f);
    assembly.stop();
    EXPECT_TRUE(owner.calls.empty());
    const std::string text = log.text();
    size_t lines = 0;
    // Counts each occurrence of the message prefix in the whole captured log, so a second message
    // from load or from any later call fails the test.
    for (size_t at = text.find("Assembly "); at != std::string::npos; at = text.find("Assembly ", at + 1)) ++lines;
    EXPECT_EQ(lines, 1u) << text;
}

// "NoAssemblyTable" is valid Lua that sets another global, and "Broken" lacks its closing brace.
// In the io and os cases the call stands before the assignment, so an error raised there ends the
// chunk before the table exists.
INSTANTIATE_TEST_SUITE_P(
    Files, AssemblyWithoutObjects,
    testing::Values(EmptyCase{"Missing", "models/none.lua", nullptr},
                    EmptyCase{"NoAssemblyTable", "models/other.lua", "something = { objects = {} }"},
                    EmptyCase{"OpensAFile", "models/io.lua", "io.open('/etc/passwd') assembly = {}"},
                    EmptyCase{"RunsACommand", "models/os.lua", "os.execute('true') assembly = {}"},
                    EmptyCase{"Broken", "models/broken.lua", "assembly = {"}),
    [](const testing::TestParamInfo<EmptyCase>& info) { return std::string(info.param.name); });

} // namespace
