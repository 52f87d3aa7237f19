/*
 * Checks how a shader's path and defines become a hash, and how that hash becomes the name of a
 * compiled file. The describe helper builds a description and compiledName turns it into a file
 * name for one stage. The last test joins both steps and looks for the resulting files on disk, so
 * a change to the hashing or naming rules shows up there as missing files. The tests in between
 * cover the program hash, the default binding names and creation through reflection.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <vector>

#include "engine/core/hash/HashedName.h"
#include "engine/core/strings/ShortString.h"
#include "engine/graphics/GraphicsSettings.h"
#include "engine/graphics/Shader.h"
#include "engine/graphics/ShaderDesc.h"
#include "engine/graphics/ShaderDescHash.h"
#include "engine/reflection/Reflective.h"
#include "game/root/GameStartupServices.h"

using namespace Kesto;

namespace {

// Defines are set in the order of the list, which lets a test build the same set in two different
// orders.
ShaderDescription describe(const char* path, std::initializer_list<std::pair<const char*, int32_t>> defines) {
    ShaderDescription d(path);
    for (const auto& [name, value] : defines) d.setDefine(name, value);
    return d;
}

// Stage 0 is the vertex stage and 1 the fragment stage. The result is copied into a std::string
// because the ShortString ends with the call.
std::string compiledName(const ShaderDescription& d, uint8_t stage) {
    ShortString out;
    Shader::makeSpirvFileName(d, stage, out);
    return out.c_str();
}

} // namespace

TEST(ShaderDescription, DefineOrderDoesNotChangeTheHashButAValueDoes) {
    const ShaderDescription a = describe("shaders/Basic_vs.shl", {{"TEXTURE", 1}, {"VERTEX_COLOR", 1}});
    const ShaderDescription b = describe("shaders/Basic_vs.shl", {{"VERTEX_COLOR", 1}, {"TEXTURE", 1}});
    const ShaderDescription c = describe("shaders/Basic_vs.shl", {{"VERTEX_COLOR", 2}, {"TEXTURE", 1}});
    EXPECT_EQ(a.hash(), b.hash());
    EXPECT_NE(a.hash(), c.hash());
}

TEST(ShaderDescription, HashFollowsTheSteps) {
    // djb2 of "shaders/basic_vs", then the one (define, value) pair folded with FNV-1a.
    const uint32_t pair = fnv1aFold32(djb2Hash("TEXTURE"), 1);
    // The path enters the hash in lower case and without its extension, and the pair's hash is
    // then folded into it.
    const uint32_t expected = fnv1aFold32(djb2Hash("shaders/basic_vs"), pair);
    EXPECT_EQ(describe("shaders/Basic_vs.shl", {{"TEXTURE", 1}}).hash(), expected);
    EXPECT_EQ(ShaderDescription("").hash(), 0u);
    // A path that is only an extension has nothing left to hash and counts as empty. Both give 0,
    // not the start value of djb2.
    EXPECT_EQ(ShaderDescription(".shl").hash(), 0u);
}

TEST(ShaderDescription, PathsHashAlikeWhateverTheirCaseSlashesAndExtension) {
    const uint32_t h = ShaderDescription("shaders/Basic_vs.shl").hash();
    for (const char* path : {"Shaders\\Basic_VS.shl", "shaders/basic_vs.spv", "shaders/basic_vs"})
        EXPECT_EQ(ShaderDescription(path).hash(), h) << path;
    EXPECT_NE(ShaderDescription("shaders/Basic_fs.shl").hash(), h);
}

TEST(ShaderDescription, SettingADefineTwiceKeepsOneEntryWithTheLastValue) {
    ShaderDescription d("a.shl");
    d.setDefine("X", 1);
    d.setDefine("X", 5);
    // An empty name is ignored, so the count stays at 1. Names and values sit in two parallel
    // lists that must be cleared together.
    d.setDefine("", 3);
    ASSERT_EQ(d.defines.size(), 1u);
    EXPECT_EQ(d.defineValues[0], 5);
    d.clearDefines();
    EXPECT_FALSE(d.hasDefines());
    EXPECT_TRUE(d.defineValues.empty());
}

TEST(Shader, CompiledFileNames) {
    const ShaderDescription withDefines = describe("shaders/Basic_vs.shl", {{"TEXTURE", 1}});
    char hashed[64];
    std::snprintf(hashed, sizeof(hashed), "shaders/Basic_vs_%08x_vs.spv", withDefines.hash());
    char hashedFragment[64];
    std::snprintf(hashedFragment, sizeof(hashedFragment), "shaders/Basic_vs_%08x_ps.spv", withDefines.hash());
    // Without defines only the extension changes. With defines, the hash and a stage suffix are
    // added, so both stages of one description get different names. A path that already ends in
    // .spv is used as it is, even with defines. The name keeps the path's case, although the hash
    // ignores it.
    struct Case {
        ShaderDescription description;
        uint8_t stage;
        std::string expected;
    } cases[] = {
        {ShaderDescription("shaders/Basic_vs.shl"), 0, "shaders/Basic_vs.spv"},
        {ShaderDescription("shaders\\Basic_vs.shl"), 0, "shaders/Basic_vs.spv"},
        {ShaderDescription("shaders/Pre.spv"), 1, "shaders/Pre.spv"},
        {describe("shaders/Pre.spv", {{"A", 1}}), 1, "shaders/Pre.spv"},
        {withDefines, 0, hashed},
        {withDefines, 1, hashedFragment},
    };
    for (const Case& c : cases) EXPECT_EQ(compiledName(c.description, c.stage), c.expected) << c.description.path;
}

TEST(ShaderProgramDescription, HashCoversOnlyPresentStages) {
    ShaderProgramDescription empty;
    // The FNV-1a start value, unchanged because no stage was folded in.
    EXPECT_EQ(empty.hash(), 0x811c9dc5u);
    ShaderProgramDescription p;
    p.vertex = ShaderDescription("v.shl");
    p.compute = ShaderDescription("c.shl");
    // The stages are folded in a fixed order, vertex before compute. The fragment stage is left
    // out altogether, not folded in as 0.
    const uint32_t expected = fnv1aFold32(fnv1aFold32(0x811c9dc5u, p.vertex.hash()), p.compute.hash());
    EXPECT_EQ(p.hash(), expected);
}

TEST(BindingTable, DefaultsFollowTheSlotCounts) {
    GraphicsSettings settings;
    configureGraphics(settings);
    BindingTable table;
    EXPECT_EQ(table.size(kBindTexture, 0), 1u);
    EXPECT_EQ(table.size(kBindTexture, 1), 8u);
    EXPECT_EQ(table.size(kBindTexture, 2), 0u);
    EXPECT_EQ(table.size(kBindAttribute, 0), 13u);
    EXPECT_EQ(table.size(kBindAttribute, 1), 0u);
    EXPECT_EQ(table.get(kBindTexture, 0, 0), djb2Hash("vsTexture0"));
    EXPECT_EQ(table.get(kBindTexture, 1, 7), djb2Hash("uTexture7"));
    EXPECT_EQ(table.get(kBindConstantBuffer, 2, 3), djb2Hash("uCBuffer3"));
    EXPECT_EQ(table.get(kBindAttribute, 0, 0), djb2Hash("aPosition"));
    EXPECT_EQ(table.get(kBindAttribute, 0, 11), djb2Hash("aBoneIndices1"));
    // The table has 13 attribute slots, but the last one has no default name, which is stored as
    // hash 0.
    EXPECT_EQ(table.get(kBindAttribute, 0, 12), 0u);
    EXPECT_STREQ(lookupHashedName(djb2Hash("uRWBuffer31")), "uRWBuffer31");
    ShaderProgramDescription p;
    p.setBinding(kBindTexture, 1, 2, djb2Hash("uAlbedo"));
    EXPECT_EQ(p.getBinding(kBindTexture, 1, 2), djb2Hash("uAlbedo"));
}

TEST(ShaderDescription, IsAReflectiveClass) {
    std::string error;
    Reflective* object = createReflective(&ClassesSet::staticDefault(), djb2Hash("Kesto::ShaderDescription"), nullptr, &error);
    ASSERT_NE(object, nullptr) << error;
    EXPECT_TRUE(static_cast<ShaderDescription*>(object)->path.empty());
    // The object was created through the class description and is given back the same way, not
    // with delete.
    ShaderDescription::classDesc().destroy(object);
    EXPECT_EQ(ShaderDescription::getVersionTag().version, 1u);
    EXPECT_STREQ(ShaderDescription::getVersionTag().name, "Kesto::ShaderDescription");
}

TEST(Shader, EveryBasicProgramStageHasItsCompiledFile) {
    const char* root = std::getenv("GULPER_SOURCE_ROOT");
    // The test fails, and is not skipped, when the variable is not set, so whoever runs it must
    // provide the source root.
    ASSERT_NE(root, nullptr);
    std::vector<BasicShaderProgram> programs(std::begin(kBasicShaderPrograms), std::end(kBasicShaderPrograms));
    // The alpha-only program is kept outside the array of basic programs and has to be added by
    // hand to be checked too.
    programs.push_back(kAlphaOnlyShaderProgram);
    for (const BasicShaderProgram& program : programs) {
        ShaderDescription stages[2] = {ShaderDescription("shaders/Basic_vs.shl"), ShaderDescription("shaders/Basic_fs.shl")};
        // Unused places in the define lists are null and are skipped. Each define is set to 1, and
        // since values are part of the hash, the compiled files must have been named with the same
        // value.
        for (const char* name : program.vertexDefines)
            if (name) stages[0].setDefine(name, 1);
        for (const char* name : program.fragmentDefines)
            if (name) stages[1].setDefine(name, 1);
        for (uint8_t stage = 0; stage < 2; ++stage) {
            const std::string path = std::string(root) + "/resIOS/" + compiledName(stages[stage], stage);
            // An expectation and not an assertion, so one run reports every missing file.
            EXPECT_TRUE(std::filesystem::exists(path)) << "program " << program.id << ": " << path;
        }
    }
}
