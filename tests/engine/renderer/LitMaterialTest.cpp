// The lit materials that the model build writes into the resource tree, loaded on the real Vulkan
// device (validation on): their passes hold ready programs whose reflected bindings cover every
// slot the pass binds. The unit cube's mesh and draw resource load there as well.

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/files/FileMgr.h"
#include "engine/graphics/GpuBuffer.h"
#include "engine/graphics/RenderStates.h"
#include "engine/renderer/DrawResource.h"
#include "engine/renderer/Material.h"
#include "engine/renderer/Mesh.h"
#include "engine/vulkan/VKShaderProgram.h"
#include "platform/IPFileMgr.h"
#include "tests/engine/renderer/MaterialFixtures.h"
#include "tests/engine/vulkan/shaders/ShaderTestSupport.h"

using namespace Kesto;
using namespace Kesto::BrimCpu;
using namespace KestoTest;

namespace {

// Runs each test on a Vulkan context with the file root pointed at the built resource tree, so
// paths such as "assets3d/Lit" resolve there.
class LitMaterial : public VulkanTest {
protected:
    void SetUp() override {
        startContext(nullptr, 2, 64, 64);
        // The root is static state shared by all tests of the process, so it is copied before
        // being replaced and put back in TearDown.
        savedRoot = FileMgr::getRoot();
        FileMgr::setRoot((sourceRoot() + "/resIOS/").c_str());
        useResourceRoot();
    }
    void TearDown() override {
        FileMgr::setRoot(savedRoot.c_str());
        VulkanTest::TearDown();
    }

    // Compares slot numbers only. The stage is settled by the caller, which passes the list
    // reflected for that stage.
    static bool covers(const std::vector<ShaderSlotBinding>& reflected, uint32_t index) {
        return std::any_of(reflected.begin(), reflected.end(),
                           [&](const ShaderSlotBinding& b) { return b.slot == index; });
    }

    std::string savedRoot;
    IPFileMgr files;
};

} // namespace

namespace {

struct BoundPassCase {
    const char* name;
    const char* material;
    const char* pass;
    std::vector<const char*> buffers; // every buffer the pass binds, by name
};

// Joins the device fixture with the case table, so each case gets its own context and its own
// SetUp and TearDown.
class LitPasses : public LitMaterial, public ::testing::WithParamInterface<BoundPassCase> {};

} // namespace

// Each pass of the lit materials holds a ready program whose reflected bindings cover every slot it
// binds, and binds just the buffers its program reads: its light's block (the skin's in the scene,
// the menus' in the menu), and the jelly skin's block only in the wall cubes' scene pass, so that
// the jelly skin's cube colour colours nothing else.
TEST_P(LitPasses, HoldReadyProgramsBindingWhatTheyRead) {
    const BoundPassCase& c = GetParam();
    MaterialResourceMgr* materials = MaterialResH::getResourceMgr();
    Material* material = materials->useAndLoad(c.material);
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->getState(), 0);
    // Both flags are given so that the variant offers "FORWARD" and "MENU" together; the case
    // picks one by name, and the priority check at the end needs both.
    const uint32_t flags[] = {H("Main"), H("Menu")};
    const Material::Variant& variant = material->getVariant(flags, 2);
    const Material::Pass* pass = variant.findPass(H(c.pass));
    ASSERT_NE(pass, nullptr);
    // The pass holds its program by a more general type. The cast is unchecked and holds because
    // the fixture runs on the Vulkan backend.
    auto* program = static_cast<VKShaderProgram*>(pass->program);
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(program->getState(), 0);
    std::vector<uint32_t> bound;
    // All three groups are checked for coverage, but names are gathered from the instance and
    // other groups only. The expected list has each buffer once, so a name gathered twice would
    // fail the comparison.
    for (uint32_t s : {uint32_t(Material::Pass::kBuffers), uint32_t(Material::Pass::kInstanceBuffers),
                       uint32_t(Material::Pass::kOtherBuffers)})
        for (uint32_t i = 0; i < pass->count(s); ++i) {
            const uint16_t slot = pass->slots(s)[i];
            // A slot value packs stage and index: the stage selects the reflected list and the
            // index is looked up in it.
            EXPECT_TRUE(covers(program->getConstantBufferSlots(slotStage(slot)), slotIndex(slot))) << "buffer slot " << slot;
            if (s != uint32_t(Material::Pass::kBuffers)) bound.push_back(pass->names(s)[i]);
        }
    // The lit passes bind no textures, neither directly nor by name.
    EXPECT_EQ(pass->count(Material::Pass::kTextures) + pass->count(Material::Pass::kTextureNames), 0u);
    // Neither "Main" nor "Menu" switches skinning on, so even the skinned material binds a single
    // per-instance buffer here.
    EXPECT_EQ(pass->count(Material::Pass::kInstanceBuffers), 1u);
    std::vector<uint32_t> expected;
    for (const char* name : c.buffers) expected.push_back(H(name));
    // The order of binding is not part of the check, so both lists are sorted; comparing whole
    // vectors then catches missing, extra and repeated buffers alike.
    std::sort(bound.begin(), bound.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(bound, expected);
    // The scene pass must have the lower priority number of the two, whichever pass the case
    // itself looks at.
    EXPECT_LT(variant.findPass(H("FORWARD"))->priority, variant.findPass(H("MENU"))->priority);
    Resource::release(material);
    Resource::unuse(material);
}

// Googletest builds the test names from each case's name, so the names have to be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Materials, LitPasses,
    ::testing::Values(BoundPassCase{"LitScene", "assets3d/Lit", "FORWARD", {"CB_CAMERA", "CB_INSTANCE", "CB_SKIN_COMMON"}},
                      BoundPassCase{"LitMenu", "assets3d/Lit", "MENU", {"CB_CAMERA", "CB_INSTANCE", "CB_MENUS_COMMON"}},
                      BoundPassCase{"SkinnedScene", "assets3d/LitSkinned", "FORWARD", {"CB_CAMERA", "CB_INSTANCE", "CB_SKIN_COMMON"}},
                      BoundPassCase{"SkinnedMenu", "assets3d/LitSkinned", "MENU", {"CB_CAMERA", "CB_INSTANCE", "CB_MENUS_COMMON"}},
                      BoundPassCase{"WallCubeScene",
                                    "assets3d/LitCube",
                                    "FORWARD",
                                    {"CB_CAMERA", "CB_INSTANCE", "CB_SKIN_COMMON", "CB_SKIN_PLAYMO", "CB_GLOBAL_PARAMS"}},
                      BoundPassCase{"WallCubeMenu", "assets3d/LitCube", "MENU", {"CB_CAMERA", "CB_INSTANCE", "CB_MENUS_COMMON"}}),
    [](const ::testing::TestParamInfo<BoundPassCase>& info) { return info.param.name; });

TEST_F(LitMaterial, CubeMeshLoadsOnTheDevice) {
    Mesh* cube = MeshResH::getResourceMgr()->useAndLoad("assets3d/Cube.mesh");
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->getState(), 0);
    // Asserted rather than expected, as the next line takes a reference to element 0.
    ASSERT_EQ(cube->getSubMeshes().size(), 1u);
    const SubMeshGpu& sub = cube->getSubMeshes()[0];
    // Six faces with four corners each make 24 vertices, so the faces do not share corners; two
    // triangles per face make 12 triangles and 36 indices.
    EXPECT_EQ(sub.vertexBuffer->getCount(), 24u);
    EXPECT_EQ(sub.vertexBuffer->getStride(), 24u);
    EXPECT_EQ(sub.indexBuffer->getCount(), 36u);
    EXPECT_EQ(sub.materialIndex, 0);
    // Each 1 by 1 face is split into two triangles, so every triangle, and hence the mean, has an
    // area of 0.5.
    EXPECT_FLOAT_EQ(cube->getMeanTriangleArea(), 0.5f);
    Resource::release(cube);
    Resource::unuse(cube);
}

// Loading the draw resource has to bring in its mesh and material too, so the states of all three
// are checked. The counts are asserted first because the lines after them index into LOD 0, its
// entry and its material set.
TEST_F(LitMaterial, CubeDrawResourceLoadsOnTheDevice) {
    DrawResource* cube = DrawResH::getResourceMgr()->useAndLoad("assets3d/Cube.drc");
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->getState(), 0);
    ASSERT_EQ(cube->getLodCount(), 1u);
    ASSERT_EQ(cube->getEntryCount(0), 1u);
    EXPECT_EQ(cube->getMesh(0)->getState(), 0);
    ASSERT_EQ(cube->getMaterials(0).getCount(), 1u);
    EXPECT_EQ(cube->getMaterials(0).materialAt(0)->getState(), 0);
    // Block 0 holds the lit material's per-instance members: the world matrix, the colour and the
    // per-object parameters, 144 bytes as the lit shaders' instance.
    EXPECT_EQ(cube->getInstanceBlockSize(), 144u);
    EXPECT_NE(cube->findParameterRecord(H("WorldMatrix")), nullptr);
    EXPECT_NE(cube->findParameterRecord(H("characterScared")), nullptr);
    // Index 0 is the minimum x and index 5 the maximum z, two opposite ends of a unit cube centred
    // on the origin.
    EXPECT_EQ(cube->getBounds()[0], -0.5f);
    EXPECT_EQ(cube->getBounds()[5], 0.5f);
    Resource::release(cube);
    Resource::unuse(cube);
}

namespace {

// One choice of material flags and what the skinned material must offer for it. The passes list
// has to be complete, since a pass that is offered but not listed fails the test as well.
struct SkinnedVariantCase {
    const char* name;
    std::vector<const char*> flags;
    std::vector<const char*> passes; // the passes the variant offers
    bool skinned;                    // its scene passes bind the bones
};

class LitSkinnedVariants : public LitMaterial, public ::testing::WithParamInterface<SkinnedVariantCase> {};

} // namespace

// The mirrored copy of a model enables "Mirror" alone and shows only in the reflection; the
// menu and main scene flags keep what they offered before the flag was added.
TEST_P(LitSkinnedVariants, OfferTheirPasses) {
    const SkinnedVariantCase& c = GetParam();
    Material* material = MaterialResH::getResourceMgr()->useAndLoad("assets3d/LitSkinned");
    ASSERT_NE(material, nullptr);
    ASSERT_EQ(material->getState(), 0);
    std::vector<uint32_t> flags;
    for (const char* flag : c.flags) flags.push_back(H(flag));
    // The case without flags passes a count of 0, for which the pointer of the empty vector is not
    // to be read.
    const Material::Variant& variant = material->getVariant(flags.data(), uint32_t(flags.size()));
    // Together with the loop below, which looks for each known pass and expects it present or
    // absent, this fixes the exact set: a pass under some fourth name would raise the count.
    EXPECT_EQ(variant.passNames.size(), c.passes.size());
    for (const char* passName : {"FORWARD", "MENU", "FORWARD_MIRROR"}) {
        SCOPED_TRACE(passName);
        const Material::Pass* pass = variant.findPass(H(passName));
        // Compares text, as two string literals with the same letters need not share an address.
        const bool offered = std::find_if(c.passes.begin(), c.passes.end(), [&](const char* p) {
                                 return std::string(p) == passName;
                             }) != c.passes.end();
        // Checked in both directions, so a pass offered by mistake fails just like a missing one.
        // Being an assertion, it also ensures that a null pass below is one the case does not
        // expect.
        ASSERT_EQ(pass != nullptr, offered);
        if (!pass) continue;
        EXPECT_EQ(static_cast<VKShaderProgram*>(pass->program)->getState(), 0);
        // With "Skinning" a second per-instance buffer joins the first; without it the skinned
        // material must draw with one, like an unskinned one.
        EXPECT_EQ(pass->count(Material::Pass::kInstanceBuffers), c.skinned ? 2u : 1u);
    }
    // Only the cases that enable "Mirror" get here. The mirror pass tests the stencil and the
    // ground pass writes it, so the two materials have to agree on the value, and the checks below
    // hold both to it.
    if (const Material::Pass* mirror = variant.findPass(H("FORWARD_MIRROR"))) {
        // The reflection lies under the floor, whose depth would hide it: it ignores depth and
        // paints, blended, only where the ground pass marked the stencil with 1.
        EXPECT_EQ(mirror->depthId, kNoRenderState);
        EXPECT_NE(mirror->blendId, kNoRenderState);
        ASSERT_NE(mirror->stencilId, kNoRenderState);
        const StencilState& test = getStencilStateRecord(mirror->stencilId);
        // Has to equal the reference that the ground pass writes: with the equal comparison, any
        // other number would hide the reflection.
        EXPECT_EQ(test.reference, 1);
        EXPECT_EQ(test.compare, kCompareEqual);
        // The reflection only reads the mark. Writing could change it under the first reflected
        // body and cut off others drawn over the same spot.
        EXPECT_EQ(test.writeMask, 0);
        // Loaded inside the branch and given back before it ends, apart from the lit material,
        // which is still in use.
        Material* ground = MaterialResH::getResourceMgr()->useAndLoad("assets3d/Ground");
        ASSERT_NE(ground, nullptr);
        const uint32_t main = H("Main");
        // The ground's marking pass belongs to its "Main" variant, so the mark exists when the
        // main scene's flag is on.
        const Material::Pass* marks = ground->getVariant(&main, 1).findPass(H("GROUND_STENCIL"));
        ASSERT_NE(marks, nullptr);
        ASSERT_NE(marks->stencilId, kNoRenderState);
        const StencilState& mark = getStencilStateRecord(marks->stencilId);
        EXPECT_EQ(mark.reference, 1);
        // Always passing and replacing puts the reference in the stencil whatever value was there
        // before.
        EXPECT_EQ(mark.compare, kCompareAlways);
        EXPECT_EQ(mark.passOp, kStencilReplace);
        // The value 1 is bit 0, so that bit must be writable: with a mask of 0xFE the replace
        // would leave it as it was and no mark would appear. The other bits are left open.
        EXPECT_EQ(mark.writeMask & 1, 1);
        Resource::release(ground);
        Resource::unuse(ground);
    }
    Resource::release(material);
    Resource::unuse(material);
}

// "Main", "Menu" and "Mirror" each bring one pass, and combinations offer the union. No flags at
// all fall back to "FORWARD", but "Mirror" alone does not, so a mirrored copy is absent from the
// scene itself. "Skinning" adds no pass and only changes the buffers. "MainSkinning" lists its
// flags the other way round, so their order must not matter.
INSTANTIATE_TEST_SUITE_P(
    Flags, LitSkinnedVariants,
    ::testing::Values(SkinnedVariantCase{"None", {}, {"FORWARD"}, false},
                      SkinnedVariantCase{"Main", {"Main"}, {"FORWARD"}, false},
                      SkinnedVariantCase{"Menu", {"Menu"}, {"MENU"}, false},
                      SkinnedVariantCase{"MainMenu", {"Main", "Menu"}, {"FORWARD", "MENU"}, false},
                      SkinnedVariantCase{"MenuSkinning", {"Menu", "Skinning"}, {"MENU"}, true},
                      SkinnedVariantCase{"MainSkinning", {"Skinning", "Main"}, {"FORWARD"}, true},
                      SkinnedVariantCase{"Mirror", {"Mirror"}, {"FORWARD_MIRROR"}, false},
                      SkinnedVariantCase{"MirrorSkinning", {"Mirror", "Skinning"}, {"FORWARD_MIRROR"}, true},
                      SkinnedVariantCase{"MainMirror", {"Main", "Mirror"}, {"FORWARD", "FORWARD_MIRROR"}, false},
                      SkinnedVariantCase{"MenuMirror", {"Menu", "Mirror"}, {"MENU", "FORWARD_MIRROR"}, false},
                      SkinnedVariantCase{"AllFour",
                                         {"Main", "Menu", "Skinning", "Mirror"},
                                         {"FORWARD", "MENU", "FORWARD_MIRROR"},
                                         true}),
    [](const ::testing::TestParamInfo<SkinnedVariantCase>& info) { return info.param.name; });

namespace {

// Unlike the skinned cases, this one also names the material, so the same checks run over the
// plain, cube and skinned versions.
struct ParameterVariantCase {
    const char* name;
    const char* material;
    std::vector<const char*> flags;
    std::vector<const char*> passes; // the passes the variant offers
};

class LitParameterVariants : public LitMaterial, public ::testing::WithParamInterface<ParameterVariantCase> {};

// The per-object parameters the game writes into a body's instance each frame.
const char* const kObjectParameters[] = {
    "flattenRefPosition",
    "characterScared",
    "characterScaredAlmostFinished",
    "gulperEnergizerAlmostFinished",
    "characterInvincible",
    "gulperIsMoving",
    "gulperHasPowerUp",
    "gulperHasPowerDown",
    "gulperInvicibilityTimer",
    "timer",
    "explosionAppearProgression",
    "explosionActiveProgression",
    "explosionDisappearProgression",
};

} // namespace

// The scene and reflection variants of both lit materials draw with the per-instance block that
// holds every per-object parameter, and only in the passes their flags name.
TEST_P(LitParameterVariants, BindTheInstanceBlockWithTheObjectParameters) {
    const ParameterVariantCase& c = GetParam();
    Material* material = MaterialResH::getResourceMgr()->useAndLoad(c.material);
    ASSERT_NE(material, nullptr);
    ASSERT_EQ(material->getState(), 0);
    // The description belongs to the material as a whole, so it is looked up once, before any
    // variant is chosen.
    const BufferDescription* instance = material->findBufferDescription(H("CB_INSTANCE"));
    ASSERT_NE(instance, nullptr);
    // Members are stored by the hash of their name, so each parameter is hashed for the search and
    // its plain name is printed on failure.
    for (const char* parameter : kObjectParameters)
        EXPECT_TRUE(std::any_of(instance->perInstance.begin(), instance->perInstance.end(),
                                [&](const BufferDescription::Member& m) { return m.name == H(parameter); }))
            << parameter;
    // The same 144 bytes that the cube's draw resource reports for its block 0. The size is
    // checked apart from the names, since a member added or grown would pass the search above.
    EXPECT_EQ(instance->getPerInstanceSize(), 144u);
    std::vector<uint32_t> flags;
    for (const char* flag : c.flags) flags.push_back(H(flag));
    const Material::Variant& variant = material->getVariant(flags.data(), uint32_t(flags.size()));
    // The loop below finds each listed pass, and this count rules out any further one.
    ASSERT_EQ(variant.passNames.size(), c.passes.size());
    for (const char* passName : c.passes) {
        SCOPED_TRACE(passName);
        const Material::Pass* pass = variant.findPass(H(passName));
        ASSERT_NE(pass, nullptr);
        // Names and count describe a plain array. "CB_INSTANCE" may stand anywhere in it, as a
        // skinned pass binds two per-instance buffers and their order is not fixed here.
        const uint32_t* names = pass->names(Material::Pass::kInstanceBuffers);
        EXPECT_TRUE(std::find(names, names + pass->count(Material::Pass::kInstanceBuffers), H("CB_INSTANCE")) !=
                    names + pass->count(Material::Pass::kInstanceBuffers));
    }
    Resource::release(material);
    Resource::unuse(material);
}

// The skinned material appears both with and without "Skinning", since its unskinned variants must
// bind the instance block too. "LitMenuMirror" gives "Mirror" before "Menu", which again must make
// no difference to the passes offered.
INSTANTIATE_TEST_SUITE_P(
    Flags, LitParameterVariants,
    ::testing::Values(ParameterVariantCase{"LitMain", "assets3d/Lit", {"Main"}, {"FORWARD"}},
                      ParameterVariantCase{"LitMirror", "assets3d/Lit", {"Mirror"}, {"FORWARD_MIRROR"}},
                      ParameterVariantCase{"LitMainMirror", "assets3d/Lit", {"Main", "Mirror"}, {"FORWARD", "FORWARD_MIRROR"}},
                      ParameterVariantCase{"LitMenuMirror", "assets3d/Lit", {"Mirror", "Menu"}, {"MENU", "FORWARD_MIRROR"}},
                      ParameterVariantCase{"WallCubeMain", "assets3d/LitCube", {"Main"}, {"FORWARD"}},
                      ParameterVariantCase{"SkinnedMain", "assets3d/LitSkinned", {"Main", "Skinning"}, {"FORWARD"}},
                      ParameterVariantCase{"SkinnedMirror", "assets3d/LitSkinned", {"Mirror", "Skinning"}, {"FORWARD_MIRROR"}},
                      ParameterVariantCase{"SkinnedMainMirror",
                                           "assets3d/LitSkinned",
                                           {"Main", "Mirror"},
                                           {"FORWARD", "FORWARD_MIRROR"}}),
    [](const ::testing::TestParamInfo<ParameterVariantCase>& info) { return info.param.name; });
