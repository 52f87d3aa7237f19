// Skinned 3D bodies: what a definition instantiates (assembly or single object, its set-up, random
// choice, layers and bone masks, costume parts), the resources it preloads and gives back, and the
// faults mended: an entity coming back into the filter, copies onto a missing object, missing files.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/brim/AnimClipDataBase.h"
#include "engine/brim/AnimPlayer.h"
#include "engine/brim/Skeleton.h"
#include "engine/brimhigh/Brim3DA.h"
#include "engine/brimhigh/SkinnedDrawObject.h"
#include "engine/core/hash/HashedName.h"
#include "engine/reflection/ReadLua.h"
#include "game/world/Skinned3DObjectCpt.h"
#include "game/world/Skinned3DObjectCptGD.h"
#include "tests/engine/brimhigh/AssemblyFixtures.h"

using namespace Kesto;
using namespace Kesto::BrimCpu;
using namespace KestoTest;

namespace {

// Two objects: the first plays the animation, the second is skinned with its pose.
const char* kAssemblyLua =
    "assembly = {\n"
    "  anim_layers = { { name = 'body', animClipDataBasePath = 'anim/bar' } },\n"
    "  objects = {\n"
    "    { name = 'body', states = { { name = 'a', drc = 'drc/skin0.drc' } } },\n"
    "    { name = 'hat', states = { { name = 'b', drc = 'drc/skin1.drc' } } },\n"
    "  },\n"
    "}\n";

// The fixture under every test here. A test fills a definition from a line of Lua with read(),
// builds a component on it, calls reset() and then initObject(&owner), and looks at the object or
// assembly that results. The owner's call record shows registrations as '+' and removals as '-',
// so a balance of the two tells how many objects are still registered. counts() does the same for
// resources held by a manager.
class Skinned3DObjects : public AssemblyTest {
protected:
    void SetUp() override {
        AssemblyTest::SetUp();
        // Written after the base set-up and for every test, so any definition may name this path
        // in its brim3DA field without preparing the file itself.
        writeLua("models/body.lua", kAssemblyLua);
    }
    // A definition read from the Lua text of its fields.
    static void read(Skinned3DObjectCptGD& gd, const std::string& fields) {
        // The fields are wrapped in a table called gd, the same name reflectTop looks up below.
        // Empty fields give an empty table, which leaves the definition at its defaults.
        const std::string lua = "gd = { " + fields + " }";
        ReadLua reader;
        // A fatal assertion returns from this helper only, not from the calling test, so after Lua
        // that doesn't parse the test carries on with the definition as it was before the call.
        ASSERT_TRUE(reader.loadBuffer(lua.c_str(), lua.size(), "gd.lua")) << reader.errorLine();
        reflectTop(reader, gd, "gd");
        reader.close();
    }
    // Uses and loads held on a path by a manager.
    template <class Mgr>
    static std::pair<int32_t, int32_t> counts(Mgr& manager, const char* key) {
        // The managers count by id, so the path is turned into one first. Uses come first in the
        // pair and loads second: (1, 1) is a path held once and loaded once, (0, 0) one that was
        // given back entirely.
        const uint32_t id = manager.keyToId(key);
        return {manager.getUses(id), manager.getLoads(id)};
    }
};

TEST_F(Skinned3DObjects, AnAssemblyPathMakesOnlyTheAssembly) {
    Skinned3DObjectCptGD gd;
    // The draw resource and skeleton paths would be enough for a single object. They are given
    // along with brim3DA to show that the assembly path wins and no single object is made beside
    // it.
    read(gd, "brim3DA = 'models/body.lua', drawResourcePath = 'drc/skin0.drc', skeletonPath = 'skel/bar.skel'");
    // The definition is declared before the component and so is destroyed after it, which matters
    // because the component is handed its address. The other tests keep the same order.
    Skinned3DObjectCpt body(nullptr, &gd);
    body.reset();
    body.initObject(&owner);
    ASSERT_NE(body.getAssembly(), nullptr);
    EXPECT_EQ(body.getSingleObject(), nullptr);
    EXPECT_EQ(body.getAssembly()->getObjectCount(), 2u);
    EXPECT_EQ(owner.count('+'), 2) << "both objects registered by start";
    EXPECT_NE(body.getAnimPlayer(), nullptr);
}

// One row for each combination of paths, with the set-up it must lead to. The layer count is
// compared only when the mode is kLayers, so the 0 in the other rows is not checked, while masks
// is checked for every row.
struct SetupCase {
    const char* name;
    const char* fields;
    int32_t mode;
    int32_t layers; // the object's layer count in layered mode
    bool masks;     // a bone-mask list handed over
};

// WithParamInterface adds just the parameter, since the fixture already brings in testing::Test;
// TestWithParam would add a second copy of that base. The other parameterised fixtures below are
// built the same way.
class SingleObjectSetups : public Skinned3DObjects, public testing::WithParamInterface<SetupCase> {};

TEST_P(SingleObjectSetups, TheSetUpFollowsThePathsGiven) {
    Skinned3DObjectCptGD gd;
    read(gd, GetParam().fields);
    Skinned3DObjectCpt body(nullptr, &gd);
    body.reset();
    body.initObject(&owner);
    ASSERT_NE(body.getSingleObject(), nullptr);
    EXPECT_EQ(body.getAssembly(), nullptr);
    const SkinnedDrawObject& object = *body.getSingleObject();
    EXPECT_EQ(object.getMode(), GetParam().mode);
    if (GetParam().mode == SkinnedDrawObject::kLayers) {
        ASSERT_NE(object.getAnimPlayer(), nullptr);
        EXPECT_EQ(object.getAnimPlayer()->getLayerCount(), GetParam().layers);
    }
    EXPECT_EQ(object.getLayerMasks() != nullptr, GetParam().masks);
    // "Main" is enabled and start registered the object with the pipeline.
    uint32_t names[16] = {};
    // The variants come back as hashes, so "Main" is hashed for the search. Only the first n
    // entries are searched, which keeps the zeros filling the rest of the array out of the result.
    const uint32_t n = object.getActiveDrawObject()->getEnabledVariantNames(names, 16, 0);
    EXPECT_NE(std::find(names, names + n, djb2Hash("Main")), names + n);
    EXPECT_EQ(owner.count('+'), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, SingleObjectSetups,
    testing::Values(SetupCase{"NeitherSkeletonNorClips", "drawResourcePath = 'drc/skin0.drc'", SkinnedDrawObject::kStatic, 0, false},
                    SetupCase{"SkeletonWithoutClipsSharesAPlayer",
                              "drawResourcePath = 'drc/skin0.drc', skeletonPath = 'skel/bar.skel'",
                              SkinnedDrawObject::kSkeleton, 0, false},
                    SetupCase{"ClipsWithoutLayersGiveOneLayerAndNoMasks",
                              "drawResourcePath = 'drc/skin0.drc', animClipDataBasePath = 'anim/bar'",
                              SkinnedDrawObject::kLayers, 1, false},
                    SetupCase{"TwoLayersWithTheirMasks",
                              "drawResourcePath = 'drc/skin0.drc', layers = { { name = 'a', animClipDataBasePath = "
                              "'anim/bar', defaultMask = true }, { name = 'b', animClipDataBasePath = 'anim/bar', mask = "
                              "{ { bone = 'tip', enable = true } } } }",
                              SkinnedDrawObject::kLayers, 2, true}),
    [](const testing::TestParamInfo<SetupCase>& info) { return std::string(info.param.name); });

TEST_F(Skinned3DObjects, ARandomEntryIsChosenAndNamesTheDrawResource) {
    Skinned3DObjectCptGD gd;
    read(gd,
         "drawResourcePath = 'drc/skin0.drc', random = { { drawResourcePath = 'drc/skin1.drc' }, "
         "{ drawResourcePath = 'drc/skin2.drc' }, { drawResourcePath = 'drc/skin3.drc' } }");
    for (unsigned seed : {1u, 7u, 12345u}) {
        std::srand(seed);
        // The expected index is found by making the same draw the component will make. Seeding
        // again afterwards rewinds the sequence, so this holds only while the component's choice
        // is the first rand() call after the second srand and is taken modulo the three entries.
        const int expected = std::rand() % 3;
        std::srand(seed);
        Skinned3DObjectCpt body(nullptr, &gd);
        body.reset();
        body.initObject(&owner);
        EXPECT_EQ(body.randomIndex, expected) << seed;
        // Entry 0 names skin1.drc, so the file number is the index plus one: index 2 gives
        // "drc/skin3.drc". The definition's own skin0.drc must not appear, as the chosen entry
        // replaces it.
        const std::string path = "drc/skin" + std::to_string(expected + 1) + ".drc";
        EXPECT_EQ(body.getDrawResourcePath(), path);
        EXPECT_EQ(body.getSingleObject()->getDrawResourcePaths(), std::vector<std::string>{path});
    }
}

TEST_F(Skinned3DObjects, BoneMasksAreBuiltOncePerDefinition) {
    Skinned3DObjectCptGD gd;
    read(gd,
         "drawResourcePath = 'drc/skin0.drc', layers = { { animClipDataBasePath = 'anim/bar', defaultMask = false, "
         "mask = { { bone = 'tip', enable = true } } } }");
    // Two components share one definition, so a mask list built per component would show up as two
    // builds below.
    Skinned3DObjectCpt first(nullptr, &gd), second(nullptr, &gd);
    first.reset();
    second.reset();
    first.initObject(&owner);
    second.initObject(&owner);
    EXPECT_EQ(gd.getLayerMaskBuilds(), 1);
    ASSERT_NE(gd.getLayerMasks(), nullptr);
    ASSERT_EQ(gd.getLayerMasks()->size(), 1u);
    // defaultMask = false leaves every bone off that the mask list doesn't name, so the root stays
    // out and 'tip', the second bone, is switched on.
    EXPECT_FALSE((*gd.getLayerMasks())[0].test(0)); // root
    EXPECT_TRUE((*gd.getLayerMasks())[0].test(1));  // tip
    // These compare the lists' addresses, not their contents: both objects must point at the
    // definition's own list rather than hold a copy.
    EXPECT_EQ(first.getSingleObject()->getLayerMasks(), gd.getLayerMasks());
    EXPECT_EQ(second.getSingleObject()->getLayerMasks(), gd.getLayerMasks());
}

TEST_F(Skinned3DObjects, PartsStoredBeforeInstancingApplyOnceTheAssemblyLoads) {
    Skinned3DObjectCptGD gd;
    read(gd, "brim3DA = 'models/body.lua'");
    Skinned3DObjectCpt body(nullptr, &gd);
    body.reset();
    // No assembly exists yet, so the choice waits in partResources under its object index. Index 1
    // is the hat, which the model file gives skin1.drc; initObject must replace that with
    // skin3.drc and then empty the map.
    body.setPartDrawResource(1, "drc/skin3.drc");
    body.initObject(&owner);
    EXPECT_TRUE(body.partResources.empty());
    const SkinnedDrawObject* hat = body.getAssembly()->getObject(1);
    EXPECT_EQ(hat->getDrawResourcePaths(), std::vector<std::string>{"drc/skin3.drc"});
    EXPECT_EQ(hat->getMode(), SkinnedDrawObject::kSharedPose);
    // The same pose address means the hat still follows the body's animation after its draw
    // resource was changed.
    EXPECT_EQ(hat->getSkeletonPose(), body.getAssembly()->getObject(0)->getSkeletonPose());
    EXPECT_TRUE(hat->isStarted());
    // After instancing a part applies at once; -1 names no part: skipped, and the map emptied.
    body.setPartDrawResource(1, "drc/skin2.drc");
    EXPECT_EQ(body.getAssembly()->getObject(1)->getDrawResourcePaths(), std::vector<std::string>{"drc/skin2.drc"});
    body.setPartDrawResource(Skinned3DObjectCpt::kNoPart, "drc/skin0.drc");
    EXPECT_TRUE(body.partResources.empty());
    EXPECT_EQ(body.getAssembly()->getObject(1)->getDrawResourcePaths(), std::vector<std::string>{"drc/skin2.drc"});
    // The animation's own object keeps its resource (its pose is what the others share).
    body.setPartDrawResource(0, "drc/skin3.drc");
    EXPECT_EQ(body.getAssembly()->getObject(0)->getDrawResourcePaths(), std::vector<std::string>{"drc/skin0.drc"});
}

// Follows the registrations through repeated initObject calls. The first adds one, stopObjects
// removes it and the second adds another, giving two '+' and one '-'. A third call without a stop
// must remove the running object before adding its own, and releaseObjects must bring both counts
// level.
TEST_F(Skinned3DObjects, AnEntityComingBackIsMadeAgainWithoutLeakOrSecondRegistration) {
    Skinned3DObjectCptGD gd;
    read(gd, "drawResourcePath = 'drc/skin0.drc'");
    Skinned3DObjectCpt body(nullptr, &gd);
    body.reset();
    body.initObject(&owner);
    body.stopObjects(); // it left the filter
    body.initObject(&owner);
    EXPECT_EQ(owner.count('+'), 2);
    EXPECT_EQ(owner.count('-'), 1) << "one object registered";
    // Coming back while its objects still run: the old one leaves the pipeline first.
    body.initObject(&owner);
    EXPECT_EQ(owner.count('+') - owner.count('-'), 1);
    body.releaseObjects();
    EXPECT_EQ(owner.count('+'), owner.count('-'));
}

TEST_F(Skinned3DObjects, ACopyOntoAComponentWithoutObjectAssignsNothing) {
    Skinned3DObjectCptGD gd;
    read(gd, "drawResourcePath = 'drc/skin0.drc'");
    Skinned3DObjectCpt source(nullptr, &gd), empty(nullptr, &gd), held(nullptr, &gd);
    source.reset();
    empty.reset();
    held.reset();
    source.initObject(&owner);
    // This component was reset but never given an object, so the copy has nothing to assign to and
    // must not create one.
    empty.copyFrom(source);
    EXPECT_EQ(empty.getSingleObject(), nullptr);
    // A component holding one takes the source's set-up.
    read(gd, "drawResourcePath = 'drc/skin2.drc'");
    // The shared definition now names skin2.drc, while source was made when it still named
    // skin0.drc. Finding skin0.drc after the copy therefore proves that it came from the source's
    // object and not from the definition.
    held.initObject(&owner);
    held.copyFrom(source);
    ASSERT_NE(held.getSingleObject(), nullptr);
    EXPECT_EQ(held.getSingleObject()->getDrawResourcePaths(), std::vector<std::string>{"drc/skin0.drc"});
    // A source without one: this component's object goes.
    held.copyFrom(empty);
    EXPECT_EQ(held.getSingleObject(), nullptr);
}

// One row for each kind of file that can be missing. The file field holds the name as the log
// gives it, which can differ from the definition's path: 'anim/none' is reported as
// "anim/none.lua".
struct MissingCase {
    const char* name;
    const char* fields;
    const char* file; // the file the one log line names
};

class MissingFiles : public Skinned3DObjects, public testing::WithParamInterface<MissingCase> {};

TEST_P(MissingFiles, OneLineNamesTheFileAndNothingIsDrawn) {
    Skinned3DObjectCptGD gd;
    read(gd, GetParam().fields);
    // Capturing starts before the preload, so preloading, instancing and updating all fall within
    // it. A file reported at more than one of these steps would be counted more than once.
    LogCapture log;
    gd.loadResources(nullptr);
    Skinned3DObjectCpt body(nullptr, &gd);
    body.reset();
    body.initObject(&owner);
    // The rows lead to either a single object or an assembly, so each is updated only if it was
    // made. The update has to cope with the missing resource without logging it again.
    if (body.getSingleObject()) body.getSingleObject()->update(true, 0.1f);
    if (body.getAssembly()) body.getAssembly()->update(true, 0.1f);
    const std::string text = log.text();
    size_t lines = 0;
    // Counts mentions of the name, moving on one character after each hit. A line naming the file
    // twice would count as two, and an empty log gives 0 and fails the check.
    for (size_t at = text.find(GetParam().file); at != std::string::npos; at = text.find(GetParam().file, at + 1)) ++lines;
    EXPECT_EQ(lines, 1u) << text;
    // The component's objects go first, and the definition's preloaded resources are given back
    // after them.
    body.releaseObjects();
    gd.unloadResources(nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Files, MissingFiles,
    testing::Values(MissingCase{"DrawResource", "drawResourcePath = 'drc/none.drc'", "drc/none.drc"},
                    MissingCase{"Skeleton", "drawResourcePath = 'drc/skin0.drc', skeletonPath = 'skel/none.skel'", "skel/none.skel"},
                    MissingCase{"ClipDataBase", "drawResourcePath = 'drc/skin0.drc', animClipDataBasePath = 'anim/none'",
                                "anim/none.lua"},
                    MissingCase{"Assembly", "brim3DA = 'models/none.lua'", "models/none.lua"}),
    [](const testing::TestParamInfo<MissingCase>& info) { return std::string(info.param.name); });

TEST_F(Skinned3DObjects, MissingFilesLeaveTheirResourcesFailed) {
    // A missing file still yields a resource object. The failure is told by its state, so callers
    // can't rely on a null pointer to notice it.
    DrawResource* drc = DrawResH::getResourceMgr()->useAndLoad("drc/none.drc");
    ASSERT_NE(drc, nullptr);
    EXPECT_EQ(drc->getState(), kResourceStateFailed);
    AnimClipDataBase* clips = AnimClipDataBaseResH::getResourceMgr()->useAndLoad("anim/none.lua");
    ASSERT_NE(clips, nullptr);
    EXPECT_EQ(clips->getState(), kResourceStateFailed);
    Skeleton* skeleton = SkeletonResH::getResourceMgr()->useAndLoad("skel/none.skel");
    ASSERT_NE(skeleton, nullptr);
    // Skeletons report a missing file with a state of their own, not with kResourceStateFailed as
    // the others do.
    EXPECT_EQ(skeleton->getState(), Skeleton::kStateNoFile);
    Brim3DA assembly(&owner, "models/none.lua");
    assembly.load();
    EXPECT_EQ(static_cast<const Resource&>(assembly).getState(), kResourceStateFailed);
    // A single object over the failed draw resource registers nothing.
    SkinnedDrawObject object(&owner);
    // The whole setup, load and start sequence runs over the missing file. It must end with no
    // active draw object and without a single call to the owner.
    object.setupStatic("drc/none.drc");
    object.load();
    object.start();
    EXPECT_EQ(object.getActiveDrawObject(), nullptr);
    EXPECT_TRUE(owner.calls.empty());
    object.unload();
    // Pairs a drop with each useAndLoad above. The list's type is spelled out because the three
    // pointers have different types and a plain braced list couldn't deduce a common one.
    for (Resource* r : std::initializer_list<Resource*>{drc, clips, skeleton}) drop(r);
}

TEST_F(Skinned3DObjects, PreloadingTakesEveryNamedResourceAndUnloadingGivesThemBack) {
    // A second database with a skeleton of its own, so the preload has to follow a database to a
    // skeleton that the definition never names.
    writeLua("anim/other.lua", "animClips = { skeletonPath = 'skel/other.skel' }");
    files.add("skel/other.skel", skeletonFileOf({"root"}));
    Skinned3DObjectCptGD gd;
    // skin1.drc is named twice, by the assembly's hat and by a random entry. The five draw
    // resources expected below are thus skin0, skin1, skin2, skin3 and skin1 again: the list has
    // an entry for each naming, not for each file.
    read(gd,
         "brim3DA = 'models/body.lua', skeletonPath = 'skel/bar.skel', animClipDataBasePath = 'anim/other', "
         "drawResourcePath = 'drc/skin2.drc', drawResourcePathStates = { 'drc/skin3.drc' }, random = { "
         "{ drawResourcePath = 'drc/skin1.drc' }, { skeletonPath = '', animClipDataBasePath = '', drawResourcePath = '' } }");
    gd.loadResources(nullptr);
    // The assembly's two draw resources, then the path, the state and the random entry.
    EXPECT_EQ(gd.getPreloadedDrawResources().size(), 5u);
    // The assembly's layer and the definition's own database.
    EXPECT_EQ(gd.getPreloadedClipDataBases().size(), 2u);
    // "skel/bar.skel", then the two the databases name (bar's and other's).
    ASSERT_EQ(gd.getPreloadedSkeletons().size(), 3u);
    // The order is part of the check: the definition's own skeleton comes first, then those
    // reached through the databases, with the assembly's database ahead of the definition's.
    EXPECT_EQ(gd.getPreloadedSkeletons()[2]->getPath(), "skel/other.skel");
    // The three paths checked here are each named once, so one use and one load is the right count
    // for them.
    EXPECT_EQ(counts(databases, "anim/other.lua"), std::make_pair(1, 1));
    EXPECT_EQ(counts(skeletons, "skel/other.skel"), std::make_pair(1, 1));
    EXPECT_EQ(counts(resources, "drc/skin0.drc"), std::make_pair(1, 1));
    gd.unloadResources(nullptr);
    EXPECT_TRUE(gd.getPreloadedDrawResources().empty());
    // skin1.drc must also come down to (0, 0) although it was taken twice, which shows that
    // unloading gives back a use for every entry in the list.
    for (const char* key : {"drc/skin0.drc", "drc/skin1.drc", "drc/skin2.drc", "drc/skin3.drc"})
        EXPECT_EQ(counts(resources, key), std::make_pair(0, 0)) << key;
    for (const char* key : {"anim/bar.lua", "anim/other.lua"}) EXPECT_EQ(counts(databases, key), std::make_pair(0, 0)) << key;
    for (const char* key : {"skel/bar.skel", "skel/other.skel"}) EXPECT_EQ(counts(skeletons, key), std::make_pair(0, 0)) << key;
}

struct ReadCase {
    const char* name;
    const char* fields;
    float scale[3];
    float offset[3];
};

class DefinitionReads : public Skinned3DObjects, public testing::WithParamInterface<ReadCase> {};

// A list shorter than three changes only the leading values and a longer one is cut off. With
// scale = { 2 } the result is 2, 1, 1, the last two being defaults, and in { 2, 3, 4, 5 } the 5 is
// ignored.
TEST_P(DefinitionReads, ScaleAndOffsetReadAtMostThreeValues) {
    Skinned3DObjectCptGD gd;
    read(gd, GetParam().fields);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(gd.scale[i], GetParam().scale[i]) << i;
        EXPECT_FLOAT_EQ(gd.offset[i], GetParam().offset[i]) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Fields, DefinitionReads,
                         testing::Values(ReadCase{"None", "", {1, 1, 1}, {0, 0, 0}},
                                         ReadCase{"FourValuesReadThree", "scale = { 2, 3, 4, 5 }, offset = { 1, 2, 3, 4 }", {2, 3, 4}, {1, 2, 3}},
                                         ReadCase{"OneValueKeepsTheRest", "scale = { 2 }, offset = { 0.5 }", {2, 1, 1}, {0.5f, 0, 0}}),
                         [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

TEST_F(Skinned3DObjects, TheDefinitionGivesTheComponentItsScaleAnglesAndColour) {
    Skinned3DObjectCptGD gd;
    read(gd, "scale = { 2, 3, 4 }, angleX = 90, angleY = 10, angleZ = 45, color = { 255, 0, 51 }");
    // Colours are written from 0 to 255 and kept from 0 to 1: 255 becomes 1.0 and 51 becomes 51 /
    // 255 = 0.2. The fourth value isn't given here and stays at 1.
    EXPECT_FLOAT_EQ(gd.color[0], 1.0f);
    EXPECT_FLOAT_EQ(gd.color[2], 0.2f);
    EXPECT_FLOAT_EQ(gd.color[3], 1.0f);
    Skinned3DObjectCpt body(nullptr, &gd);
    // reset() alone brings over the scale and angles; initObject is not called in this test. The
    // definition has no random list, so the index stays at -1, meaning no entry chosen.
    body.reset();
    EXPECT_EQ(body.randomIndex, -1);
    EXPECT_FLOAT_EQ(body.scale[1], 3.0f);
    EXPECT_FLOAT_EQ(body.angles[0], 90.0f);
    EXPECT_FLOAT_EQ(body.angles[2], 45.0f);
}

} // namespace
