// Materials built from their descriptions: binding blocks, buffers, variants, material sets,
// reloading, and the files that are refused whole.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "engine/files/FileResMgr.h"
#include "engine/graphics/GraphicsBackend.h"
#include "engine/graphics/ShaderProgResMgr.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureLoader.h"
#include "engine/graphics/TextureMgr.h"
#include "engine/graphics/TextureTestFiles.h"
#include "engine/reflection/WriteBin.h"
#include "engine/renderer/Material.h"
#include "tests/engine/renderer/MaterialFixtures.h"

using namespace Kesto;
using namespace Kesto::BrimCpu;
using namespace KestoTest;

namespace {

// Gives each test its own managers and an in-memory file store, and points the global handles at
// them. Tests then write a description as a file, load it through the material manager, and give
// it back with drop() before the fixture goes away.
class MaterialTest : public testing::Test {
protected:
    void SetUp() override {
        setGraphicsBackend(&backend);
        TexResH::s_customResMgr = &textures;
        FileResMgrHandle::s_customResMgr = &fileResources;
        MaterialResH::s_customResMgr = &materials;
        textures.setFlags(0);
        fileResources.setFlags(0);
        materials.setFlags(0);
        // Two by two pixels of four bytes each: 16 bytes, all 0xFF. The three paths share this
        // image, since the tests tell textures apart by name and pointer only.
        const std::vector<uint8_t> png = makePng(2, 2, LCT_RGBA, 8, std::vector<uint8_t>(16, 0xFF));
        for (const char* name : {"tex/albedo.png", "tex/other.png", "tex/normal.png"}) files.add(name, png);
    }
    // The handles and the backend pointer are global, while their targets are members of this
    // fixture. They are cleared here, before the members are destroyed, so that nothing is left
    // pointing at them between tests.
    void TearDown() override {
        MaterialResH::s_customResMgr = nullptr;
        FileResMgrHandle::s_customResMgr = nullptr;
        TexResH::s_customResMgr = nullptr;
        setGraphicsBackend(nullptr);
    }

    // Takes a copy, so that a const description can be given to reflectTop as an object it may
    // change.
    static std::vector<uint8_t> bytesOf(MaterialReflect m) {
        WriteBin writer;
        reflectTop(writer, m, nullptr);
        return writer.getBytes();
    }
    // The material at path, its file written from the description, used and loaded.
    Material* load(const char* path, const MaterialReflect& m) {
        // The material's path has no extension; its file is the path with ".bin" added. Adding a
        // file under the same path again is how the reload test changes it.
        files.add(std::string(path) + ".bin", bytesOf(m));
        return materials.useAndLoad(path);
    }
    // Gives back the load and then the use that useAndLoad() took. A material whose load failed
    // needs this as well.
    void drop(Material* m) {
        Resource::release(m);
        Resource::unuse(m);
    }
    // Copies the whole buffer out while it is mapped, because the pointer is not to be used after
    // unmap().
    static std::vector<uint8_t> mapped(ConstantBuffer* buffer) {
        const uint8_t* bytes = buffer->map(0, kMapToEnd);
        std::vector<uint8_t> out(bytes, bytes + buffer->getByteSize());
        buffer->unmap();
        return out;
    }
    static std::vector<uint8_t> floatBytes(std::initializer_list<float> values) {
        std::vector<uint8_t> out(values.size() * 4);
        std::memcpy(out.data(), values.begin(), out.size());
        return out;
    }

    // Members are destroyed in reverse order, so the materials go first while the textures, files
    // and backend that they refer to still exist.
    GraphicsBackend backend;
    MemoryFileMgr files;
    IPTextureLoader loader;
    TexResourceMgr textures;
    FileResMgr fileResources;
    MaterialResourceMgr materials;
};

} // namespace

// A pass keeps its bindings in one block with six sections, A to F. The entries of all sections
// come first at 8 bytes each, followed by their slots at 2 bytes each.
TEST(MaterialPass, BindingBlockOffsets) {
    struct Case {
        uint32_t a, b, c, d, e, f;
        // Each number is where an area ends: six for the entries of A to F, then six for their
        // slots.
        uint16_t offsets[12];
    };
    // First case: the entries end at 8, then 8 + 2 * 8 = 24, and so on up to 168. The slots go on
    // from there with 168 + 2 = 170 and 170 + 4 = 174, up to 210. An empty section repeats the end
    // before it, as the zeros in the other cases show.
    const Case cases[] = {
        {1, 2, 3, 4, 5, 6, {8, 24, 48, 80, 120, 168, 170, 174, 180, 188, 198, 210}},
        {0, 3, 0, 2, 1, 0, {0, 24, 24, 40, 48, 48, 48, 54, 54, 58, 60, 60}},
        {2, 0, 1, 0, 0, 1, {16, 16, 24, 24, 24, 32, 36, 36, 38, 38, 38, 40}},
    };
    for (const Case& c : cases) {
        Material::Pass pass;
        pass.allocateBindings(c.a, c.b, c.c, c.d, c.e, c.f);
        for (int i = 0; i < 12; ++i) EXPECT_EQ(pass.offsets[i], c.offsets[i]) << "offset " << i << " of case a=" << c.a;
        // The block begins with 8-byte entries, some of them pointers, so its start has to be
        // aligned for them.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(pass.bindings) % 8, 0u);
        // The name areas of B, D and E start zeroed.
        for (uint32_t s : {1u, 3u, 4u}) {
            const uint32_t n = pass.count(s);
            for (uint32_t i = 0; i < n; ++i) EXPECT_EQ(pass.names(s)[i], 0u) << "section " << s;
        }
    }
}

// Follows one description through the build: clamped priorities, the bytes of the constant buffer,
// and which section of the pass each texture and buffer ends up in.
TEST_F(MaterialTest, BuildsPassesBuffersAndTextures) {
    MaterialReflect m = baseMaterial();
    // One priority on each side of the range 0 to 15. Loading clamps 20 to 15 and -3 to 0 instead
    // of refusing the file.
    m.passVariants[0].priority = 20;
    m.passVariants[1].priority = -3;
    Material* material = load("m/base", m);
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->getState(), 0);
    ASSERT_EQ(material->getPasses().size(), 2u);
    EXPECT_EQ(material->getPasses()[0].priority, 15);
    EXPECT_EQ(material->getPasses()[1].priority, 0);

    // One material buffer: the values, then zero padding.
    ASSERT_EQ(material->getConstantBuffers().size(), 1u);
    EXPECT_EQ(material->getConstantBufferNames(), std::vector<uint32_t>{H("CB_MAT")});
    std::vector<uint8_t> expected = floatBytes({0.25f, 0.5f, 0.75f, 1.0f, 3.0f});
    // Five floats fill 20 bytes. The remaining 12 are the padding of "Scale" and must be zero.
    expected.resize(32, 0);
    EXPECT_EQ(mapped(material->getConstantBuffers()[0]), expected);

    // Sections: the albedo texture in A, the shadow map's name in B, the material buffer in C,
    // CB_INSTANCE in D, CB_CAMERA in E.
    const Material::Pass& pass = material->getPasses()[0];
    ASSERT_EQ(pass.count(Material::Pass::kTextures), 1u);
    // The pass refers to the same texture object that the material lists, not to one of its own.
    EXPECT_EQ(pass.textures()[0], material->getTextures()[0]);
    EXPECT_EQ(pass.slots(Material::Pass::kTextures)[0], makeSlot(1, 0));
    EXPECT_EQ(pass.names(Material::Pass::kTextureNames)[0], H("ShadowMap"));
    EXPECT_EQ(pass.buffers()[0], material->getConstantBuffers()[0]);
    EXPECT_EQ(pass.names(Material::Pass::kInstanceBuffers)[0], H("CB_INSTANCE"));
    EXPECT_EQ(pass.slots(Material::Pass::kInstanceBuffers)[0], makeSlot(0, 1));
    EXPECT_EQ(pass.names(Material::Pass::kOtherBuffers)[0], H("CB_CAMERA"));
    EXPECT_NE(pass.program, nullptr);
    EXPECT_NE(pass.rasterizerId, 255);
    drop(material);
}

// Checks two special ways of sizing a buffer: members that all share offset 0, and a descriptor
// whose value list is empty.
TEST_F(MaterialTest, BufferSizesAndEmptyData) {
    MaterialReflect m = baseMaterial();
    // Members all at offset 0: the first member's size + padding.
    m.bufferDescriptors[0].common = {member("A", 0, 8, 8), member("B", 0, 4, 0)};
    // One value for each member, since a differing count would have the file refused.
    m.bufferData[0] = {floats({1.0f, 2.0f}, 1), floats({5.0f}, 0)};
    Material* material = load("m/sizes", m);
    ASSERT_EQ(material->getConstantBuffers().size(), 1u);
    // 8 bytes of size and 8 of padding in "A" give 16; "B" adds nothing.
    EXPECT_EQ(material->getConstantBuffers()[0]->getByteSize(), 16u);
    drop(material);

    // An empty entry makes no buffer, and its name is skipped.
    MaterialReflect empty = baseMaterial();
    empty.bufferData[0].clear();
    // With no buffer made, the passes may not claim a material buffer, so their count goes to zero
    // too.
    for (PassVariantReflect& pass : empty.passVariants) pass.materialBufferCount = 0;
    material = load("m/empty", empty);
    EXPECT_EQ(material->getState(), 0);
    EXPECT_TRUE(material->getConstantBuffers().empty());
    EXPECT_TRUE(material->getConstantBufferNames().empty());
    // CB_MAT is now outside the material's own buffers, so the pass keeps only its name, in the
    // section for other buffers.
    EXPECT_EQ(material->getPasses()[0].names(Material::Pass::kOtherBuffers)[0], H("CB_MAT"));
    drop(material);
}

// Two lookups are covered: a pass by name inside a variant, and a variant by the set of flags
// asked for.
TEST_F(MaterialTest, VariantsSortPassesAndFollowFlags) {
    MaterialReflect m = baseMaterial();
    // A third pass, so that indices 0, 1 and 2 are all valid and a wrong pairing shows up as a
    // wrong address.
    m.passVariants.push_back(m.passVariants[0]);
    // The names are deliberately out of order. Sorting must carry the indices along: 10 goes with
    // pass 1, 20 with pass 2 and 30 with pass 0.
    m.materialVariants[3].passNames = {30, 10, 20};
    m.materialVariants[3].passVariants = {0, 1, 2};
    Material* material = load("m/variants", m);
    ASSERT_EQ(material->getState(), 0);
    const std::vector<Material::Pass>& passes = material->getPasses();
    const Material::Variant& both = material->getVariants()[3];
    EXPECT_EQ(both.passNames, (std::vector<uint32_t>{10, 20, 30}));
    EXPECT_EQ(both.findPass(10), &passes[1]);
    EXPECT_EQ(both.findPass(20), &passes[2]);
    EXPECT_EQ(both.findPass(30), &passes[0]);
    // 15 lies between two existing names, so a search that returns the nearest entry would be
    // caught.
    EXPECT_EQ(both.findPass(15), nullptr);

    // Bits follow the file's flag order, whatever order they are asked in.
    const uint32_t menuMain[] = {H("Menu"), H("Main")}, mainMenu[] = {H("Main"), H("Menu")},
                   menu[] = {H("Menu"), H("Unknown")};
    EXPECT_EQ(&material->getVariant(menuMain, 2), &both);
    EXPECT_EQ(&material->getVariant(mainMenu, 2), &both);
    // "Menu" is the second flag of the file and sets bit 1, which gives index 2. The unknown flag
    // adds no bit.
    EXPECT_EQ(&material->getVariant(menu, 2), &material->getVariants()[2]);
    EXPECT_EQ(&material->getVariant(nullptr, 0), &material->getVariants()[0]);
    drop(material);

    MaterialReflect flagless = baseMaterial();
    flagless.dynamicFlags.clear();
    material = load("m/flagless", flagless);
    // Without flags in the file no bit can be set, so any request gives variant 0, even though
    // four variants are stored.
    EXPECT_EQ(&material->getVariant(menuMain, 2), &material->getVariants()[0]);
    drop(material);
}

// Loading a material takes one use and one load of each program, and dropping it must return both
// so that the program goes away.
TEST_F(MaterialTest, UnloadGivesBackTheProgramsAndBuffers) {
    Material* material = load("m/programs", baseMaterial());
    ShaderProgram* program = material->getPasses()[0].program;
    ASSERT_NE(program, nullptr);
    ShaderProgResMgr* programs = ShaderProgResMgrHandle::getResourceMgr();
    // The id is kept because the program may no longer be touched after the drop; the manager is
    // asked by id instead.
    const uint32_t id = program->getId();
    // The two passes have different vertex shaders and so different programs, which is why the
    // count here is 1.
    EXPECT_EQ(programs->getUses(id), 1);
    EXPECT_EQ(programs->getLoads(id), 1);
    drop(material);
    EXPECT_EQ(programs->find(id), nullptr);
    EXPECT_EQ(textures.getResourceCount(), 0u);
}

// Each case breaks a single rule in an otherwise valid description. The material must then hold no
// passes, variants, textures or buffers, and the log must name the reason once.
TEST_F(MaterialTest, RefusedFilesKeepNothing) {
    using Edit = std::function<void(MaterialReflect&)>;
    struct Case {
        const char* name;
        Edit edit;
        const char* reason;
    };
    // Some numbers behind the cases: 3 material textures exceed the two that the pass lists; index
    // 2 is one past the two passes; and two flags can select variant 3, which does not exist once
    // the list is cut to three.
    const Case cases[] = {
        {"materialTextureCount above the textures", [](MaterialReflect& m) { m.passVariants[0].materialTextureCount = 3; },
         "\"materialTextureCount\" 3"},
        {"pass index out of range", [](MaterialReflect& m) { m.materialVariants[1].passVariants = {2}; }, "names pass 2"},
        {"flags past the variants", [](MaterialReflect& m) { m.materialVariants.resize(3); }, "dynamic flags lies past"},
        {"texturePaths shorter", [](MaterialReflect& m) { m.texturePaths.clear(); }, "\"texturePaths\""},
        {"bufferData count unlike the members", [](MaterialReflect& m) { m.bufferData[0].pop_back(); },
         "has 1 values for 2"},
        {"names and slots of unequal length", [](MaterialReflect& m) { m.passVariants[1].bufferNames.pop_back(); },
         "differ in length"},
        {"a slot past the binding table",
         [](MaterialReflect& m) { m.passVariants[0].bufferSlots[0] = makeSlot(1, 40); }, "outside the binding table"},
        {"a stage above 2", [](MaterialReflect& m) { m.passVariants[0].textureSlots[1] = makeSlot(3, 0); },
         "outside the binding table"},
        {"a first texture that is not a material texture",
         [](MaterialReflect& m) { std::swap(m.passVariants[0].textureNames[0], m.passVariants[0].textureNames[1]); },
         "malformed"},
        {"a state code outside its family", [](MaterialReflect& m) { m.passVariants[0].states.cullMode = 7; },
         "outside its family"},
        {"a texture path leaving the root", [](MaterialReflect& m) { m.texturePaths[0] = "../secret.png"; },
         "leaves the resource root"},
        {"a shader path leaving the root", [](MaterialReflect& m) { m.passVariants[1].program.vertex.path = "/etc/x.shl"; },
         "leaves the resource root"},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MaterialReflect m = baseMaterial();
        c.edit(m);
        // A path per case lets the log check look for exactly this material's message.
        const std::string path = "bad/m" + std::to_string(i++);
        files.add(path + ".bin", bytesOf(m));
        // Set up before loading and destroyed at the end of each round, so messages of one case
        // are not counted in the next.
        LogCapture log;
        Material* material = materials.useAndLoad(path.c_str());
        EXPECT_EQ(material->getState(), 2);
        EXPECT_TRUE(material->getPasses().empty());
        EXPECT_TRUE(material->getVariants().empty());
        EXPECT_TRUE(material->getTextures().empty());
        EXPECT_TRUE(material->getConstantBuffers().empty());
        // Exactly one line for the material: the refusal is reported once and not once for each
        // thing that depends on it.
        EXPECT_EQ(log.count("Material " + path + ".bin: "), 1u) << log.text();
        EXPECT_EQ(log.count(c.reason), 1u) << log.text();
        drop(material);
    }
    // Checked after all the cases: a texture taken before the fault was found would still be
    // listed in the manager.
    EXPECT_EQ(textures.getResourceCount(), 0u);
}

TEST_F(MaterialTest, MoreThanThreeShadersAreRefused) {
    // The count comes from the file (the fourth stage is read and dropped); built directly here.
    MaterialReflect m = baseMaterial();
    m.passVariants[1].shaderCount = 4;
    // Made on the stack and built without the manager, so there is no use or load to give back and
    // drop() is not called.
    Material material("direct/m");
    LogCapture log;
    material.build(m);
    EXPECT_EQ(material.getState(), 2);
    EXPECT_TRUE(material.getPasses().empty());
    EXPECT_TRUE(material.getTextures().empty());
    // The message gives the index of the pass, 1, along with the count and the limit.
    EXPECT_EQ(log.count("Material direct/m.bin: pass 1: 4 shaders, at most 3"), 1u) << log.text();
}

// Separates the two failing states: 2 for a file that is cut short or absent, 3 for one that is
// readable but has another version or layout.
TEST_F(MaterialTest, TruncatedAndOtherVersionFiles) {
    std::vector<uint8_t> bytes = bytesOf(baseMaterial());
    bytes.resize(bytes.size() - 3);
    files.add("trunc/m.bin", bytes);
    LogCapture log;
    Material* material = materials.useAndLoad("trunc/m");
    EXPECT_EQ(material->getState(), 2);
    EXPECT_TRUE(material->getPasses().empty());
    EXPECT_EQ(log.count("Material trunc/m.bin: the file is truncated"), 1u) << log.text();
    drop(material);

    Bytes older;
    // The same bytes read without error in the file tests. It is the material that turns version 4
    // down, with state 3 and not 2.
    older.i32(4).i32(10);
    for (int i = 0; i < 8; ++i) older.u32(0);
    files.add("old/m.bin", older.b);
    material = materials.useAndLoad("old/m");
    EXPECT_EQ(material->getState(), 3);
    drop(material);

    Bytes newer;
    // Eight bytes are enough, because reading stops after an unexpected binaryVersion and so this
    // does not count as truncated.
    newer.i32(5).i32(11);
    files.add("new/m.bin", newer.b);
    material = materials.useAndLoad("new/m");
    EXPECT_EQ(material->getState(), 3);
    drop(material);

    // useAndLoad() still returns a material when there is no file, so there is one to drop.
    material = materials.useAndLoad("missing/m");
    EXPECT_EQ(material->getState(), 2);
    drop(material);
}

// A reload changes a live material in place, so its buffers and passes stay valid for whoever
// holds them. It is either applied in full or refused without any effect.
TEST_F(MaterialTest, Reload) {
    Material* material = load("m/reload", baseMaterial());
    ASSERT_EQ(material->getState(), 0);
    Texture* albedo = material->getTextures()[0];
    ConstantBuffer* buffer = material->getConstantBuffers()[0];
    const std::vector<uint8_t> before = mapped(buffer);

    // A file that adds a texture: refused, nothing changes.
    MaterialReflect added = baseMaterial();
    added.textureNames.push_back(H("Normal"));
    added.texturePaths.push_back("tex/normal.png");
    // The refused file also changes a value, so that a reload which writes the buffers before
    // checking the textures would show up in the bytes.
    added.bufferData[0][0] = floats({9.0f, 9.0f, 9.0f, 9.0f}, 2);
    files.add("m/reload.bin", bytesOf(added));
    EXPECT_FALSE(materials.reload(material->getId()));
    EXPECT_EQ(mapped(buffer), before);
    EXPECT_EQ(material->getTextures().size(), 1u);

    // A changed value rewrites the buffer; a new texture path swaps section A of every pass.
    MaterialReflect changed = baseMaterial();
    // Only "Scale" changes, from 3 to 6. Together with the new path this checks both kinds of
    // permitted change in one reload.
    changed.bufferData[0][1] = floats({6.0f}, 0);
    changed.texturePaths[0] = "tex/other.png";
    files.add("m/reload.bin", bytesOf(changed));
    EXPECT_TRUE(materials.reload(material->getId()));
    std::vector<uint8_t> expected = floatBytes({0.25f, 0.5f, 0.75f, 1.0f, 6.0f});
    expected.resize(32, 0);
    EXPECT_EQ(mapped(buffer), expected);
    // The buffer object is the same one as before, with its contents rewritten.
    EXPECT_EQ(material->getConstantBuffers()[0], buffer);
    Texture* other = material->getTextures()[0];
    EXPECT_NE(other, albedo);
    EXPECT_EQ(other->getName(), "tex/other.png");
    for (const Material::Pass& pass : material->getPasses()) EXPECT_EQ(pass.textures()[0], other);
    // The material held the only use of the old texture, so swapping it out must remove it from
    // the manager.
    EXPECT_EQ(textures.find(hashTexturePath("tex/albedo.png")), nullptr);
    EXPECT_EQ(material->getState(), 0);
    // An id that no material has is answered with false.
    EXPECT_FALSE(materials.reload(12345u));
    drop(material);
}

// A set takes a use of each material it holds, and a load as well once it is loaded. The counts
// below start at 1 for the test's own hold on a, and each set adds to that.
TEST_F(MaterialTest, MaterialSets) {
    Material* a = load("set/a", baseMaterial());
    Material* b = load("set/b", baseMaterial());
    const uint32_t aId = a->getId();
    {
        MaterialSet owning;
        owning.set(7, nullptr); // absent key, null: nothing
        EXPECT_EQ(owning.getCount(), 0u);
        owning.set(1, a);
        owning.set(2, b);
        // Two entries in room for four: an owning set's capacity is not its count, which matters
        // for assign() below.
        EXPECT_EQ(owning.getCapacity(), 4u);
        EXPECT_EQ(materials.getUses(aId), 2);
        owning.load();
        // One load from the test and one from the set.
        EXPECT_EQ(materials.getLoads(aId), 2);

        // An external set whose capacity is not the owning set's count is left as it was.
        uint32_t keys[3] = {};
        // An external set keeps its keys and materials in arrays supplied by the caller, so its
        // capacity is fixed. Here 3 places against a count of 2 is refused, although the entries
        // would fit.
        Material* held[3] = {};
        MaterialSet external(keys, held, 3);
        external.assign(owning);
        EXPECT_EQ(external.getCount(), 0u);
        EXPECT_EQ(materials.getUses(aId), 2);
        MaterialSet fitting(keys, held, 2);
        fitting.assign(owning);
        EXPECT_EQ(fitting.getCount(), 2u);
        // The source was loaded, so the copy becomes loaded too and takes a load of its own
        // besides the use: 2 + 1 = 3 for both counts.
        EXPECT_TRUE(fitting.isLoaded());
        EXPECT_EQ(keys[1], 2u);
        EXPECT_EQ(materials.getUses(aId), 3);
        EXPECT_EQ(materials.getLoads(aId), 3);

        // Removing moves the last entry into the hole.
        owning.set(1, nullptr);
        EXPECT_EQ(owning.getCount(), 1u);
        // The set held keys 1 and 2. Removing key 1 moves key 2 to index 0, so an index kept
        // across a removal may name another entry or none.
        EXPECT_EQ(owning.keyAt(0), 2u);
        // Down from 3 to 2: the owning set gave its use back, while the fitting set and the test
        // still have theirs.
        EXPECT_EQ(materials.getUses(aId), 2);
        EXPECT_EQ(owning.getErrorState(), 0);
    }
    // Both sets have ended with the block and returned what they took, leaving only the hold of
    // the test.
    EXPECT_EQ(materials.getUses(aId), 1);
    EXPECT_EQ(materials.getLoads(aId), 1);

    // The first non-zero state.
    Material* missing = materials.useAndLoad("set/missing");
    MaterialSet set;
    set.set(0, a);
    set.set(1, missing);
    set.set(2, b);
    // The entries are in states 0, 2 and 0, so the search has to pass over a good one before it
    // finds the missing material.
    EXPECT_EQ(set.getErrorState(), 2);
    // Takes the failed material out first, so that the drop after it gives back the last use.
    set.set(1, nullptr);
    drop(missing);
    // The set still holds its own uses of a and b here. It returns them when it goes out of scope
    // at the end of the test, before TearDown() clears the handles.
    drop(a);
    drop(b);
}
