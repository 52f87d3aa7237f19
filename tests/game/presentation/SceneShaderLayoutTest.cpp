// The compiled 3D shaders declare the scene's constant blocks exactly as the render pipeline lays
// them out: each block's size and every member's offset in the SPIR-V reflection match the C++
// blocks. Their per-instance block matches the shipped materials' "CB_INSTANCE" description, which
// places the render pipeline's per-object parameters.

#include <gtest/gtest.h>
#include <spirv_cross_c.h>

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "engine/core/hash/HashedName.h"
#include "engine/reflection/ReadBin.h"
#include "engine/renderer/GraphicStates.h"
#include "engine/renderer/MaterialReflect.h"
#include "game/presentation/RenderPipeLine.h"
#include "game/presentation/SceneConstantBlocks.h"
#include "engine/files/ResourceRoot.h"

namespace {

// Compiled modules from the built resource folder are read as SPIR-V words, reflected with
// SPIRV-Cross and compared with tables of sizes and offsets. Layout serves both sides of the
// uniform block comparison, with offsets in member order; InstanceLayout describes one element of
// the instance array and is compared with the materials by member name. Reflection that fails
// yields an empty map or false instead of an error, so the tests also require certain blocks and a
// fixed number of modules. Adding or removing a shader variant or a block member means updating
// these expectations too.
struct Layout {
    size_t size;
    std::vector<size_t> offsets;
};

// Shortens the table below and is undefined right after it.
#define AT(S, field) offsetof(S, field)
// The table is a function-local static, built on the first call, so the returned reference stays
// valid for the rest of the run.
const std::map<std::string, Layout>& expectedLayouts() {
    using M = MenusCommonBlock;
    using C = SkinCommonBlock;
    using P = SkinPlaymoBlock;
    using T = SkinTotemBlock;
    using R = SkinRetroBlock;
    using X = SkinChristmasBlock;
    using G = GlobalParamsBlock;
    // The first six members are listed by name because they are not spaced 4 bytes apart. The
    // order must be the shader's member order, since the offsets are later compared as a sequence.
    std::vector<size_t> common = {AT(C, defaultPointLightPosition), AT(C, sonarWavePosition), AT(C, sonarWaveColor),
                                  AT(C, groundColor), AT(C, characterPosition), AT(C, characterLightColor)};
    // From defaultPointLightRadius to the end of the block, one member is expected every 4 bytes.
    // A wider member added in that range would need its own entry in place of this loop.
    for (size_t offset = AT(C, defaultPointLightRadius); offset < sizeof(C); offset += 4) common.push_back(offset);
    // Two members, at 0 and 8, fill the first 16 bytes. The loop then adds slots 4 to 17, which
    // are bytes 16 to 68, so the block has 16 members and ends at 72.
    std::vector<size_t> power = {0, 8};
    for (size_t slot = 4; slot < 18; ++slot) power.push_back(slot * 4);
    // CB_CAMERA is the one row whose size and offsets are all plain numbers: six members 64 bytes
    // apart from 0 to 320, then seven 4 bytes apart from 384 to 408, ending at 412. The other rows
    // take their size from the C++ struct, so a changed struct shows up against the shaders.
    static const std::map<std::string, Layout> layouts = {
        {"CB_CAMERA", {412, {0, 64, 128, 192, 256, 320, 384, 388, 392, 396, 400, 404, 408}}},
        {"CB_MENUS_COMMON",
         {sizeof(M),
          {AT(M, defaultPointLightPosition), AT(M, lightFogColor), AT(M, defaultPointLightRadius), AT(M, ambientMultiplier),
           AT(M, outlineWidth), AT(M, flagPointLightRadius), AT(M, unused)}}},
        {"CB_SKIN_COMMON", {sizeof(C), common}},
        {"CB_SKIN_PLAYMO",
         {sizeof(P),
          {AT(P, backgroundColor), AT(P, backgroundColorDark), AT(P, cubeColor), AT(P, specularColor), AT(P, backlightColor),
           AT(P, dangerColor), AT(P, lightFactor), AT(P, lightWhiteness)}}},
        {"CB_SKIN_TOTEM",
         {sizeof(T), {AT(T, baseCubeColor), AT(T, secondCubeColor), AT(T, dangerColor), AT(T, glowRadius), AT(T, glowFactor)}}},
        {"CB_SKIN_RETRO",
         {sizeof(R),
          {AT(R, backgroundColor), AT(R, backgroundColorDark), AT(R, cubeColor), AT(R, specularColor), AT(R, backlightColor),
           AT(R, glowColor), AT(R, dangerColor), AT(R, lightFactor), AT(R, lightWhiteness), AT(R, glowWallFactor)}}},
        {"CB_SKIN_CHRISTMAS",
         {sizeof(X),
          {AT(X, backgroundColor), AT(X, backgroundColorDark), AT(X, specularColor), AT(X, backlightColor), AT(X, dangerColor),
           AT(X, lightFactor), AT(X, lightWhiteness)}}},
        {"CB_GLOBAL_PARAMS",
         {sizeof(G),
          {AT(G, playTimeMs), AT(G, cubeSkinKind), AT(G, cubeSkinColorVariant), AT(G, glitchProgress), AT(G, musicBeatPosition),
           AT(G, glitchSeconds), AT(G, botsUseBotSkins)}}},
        {"CB_POWERUP_PARAMS", {sizeof(PowerUpParamsBlock), power}},
    };
    return layouts;
}
#undef AT

// Returns an empty vector for a file that cannot be opened, which then fails to parse as SPIR-V.
std::vector<uint32_t> readWords(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Bytes that do not fill a word are dropped: 10 bytes give 2 words. Copying into a vector of
    // words also gives the parser properly aligned data.
    std::vector<uint32_t> words(bytes.size() / 4);
    std::memcpy(words.data(), bytes.data(), words.size() * 4);
    return words;
}

// Every uniform block of the module: its declared size and member offsets.
std::map<std::string, Layout> reflectBlocks(const std::vector<uint32_t>& words) {
    std::map<std::string, Layout> blocks;
    spvc_context context = nullptr;
    spvc_context_create(&context);
    spvc_parsed_ir ir = nullptr;
    spvc_compiler compiler = nullptr;
    spvc_resources resources = nullptr;
    const spvc_reflected_resource* list = nullptr;
    size_t count = 0;
    // Each step needs the handle made by the one before, and && stops at the first failure. The
    // map then stays empty, and the caller notices when it looks up a block.
    if (spvc_context_parse_spirv(context, words.data(), words.size(), &ir) == SPVC_SUCCESS &&
        spvc_context_create_compiler(context, SPVC_BACKEND_NONE, ir, SPVC_CAPTURE_MODE_TAKE_OWNERSHIP, &compiler) == SPVC_SUCCESS &&
        spvc_compiler_create_shader_resources(compiler, &resources) == SPVC_SUCCESS &&
        spvc_resources_get_resource_list_for_type(resources, SPVC_RESOURCE_TYPE_UNIFORM_BUFFER, &list, &count) == SPVC_SUCCESS) {
        for (size_t i = 0; i < count; ++i) {
            // The base type is the struct itself, without pointer or array around it, which is
            // where member offsets are recorded.
            spvc_type type = spvc_compiler_get_type_handle(compiler, list[i].base_type_id);
            Layout layout{};
            // This size ends with the last member and is not rounded up to 16, so a block of 28
            // bytes gives 28 and can be compared with sizeof.
            spvc_compiler_get_declared_struct_size(compiler, type, &layout.size);
            for (unsigned m = 0; m < spvc_type_get_num_member_types(type); ++m) {
                unsigned offset = 0;
                spvc_compiler_type_struct_member_offset(compiler, type, m, &offset);
                layout.offsets.push_back(offset);
            }
            // The name is copied into the map's key, since the reflected string belongs to the
            // context destroyed below.
            blocks[list[i].name] = layout;
        }
    }
    // Frees the parsed module, the compiler and the resource list together, also when one of the
    // steps failed.
    spvc_context_destroy(context);
    return blocks;
}

// One instance of a module's CB_INSTANCE array: its stride and its members by name (offset, size
// from the next member's offset or the stride).
struct InstanceLayout {
    uint32_t stride = 0;
    // Keyed by member name; the pair holds the offset and then the declared size as SPIRV-Cross
    // reports it, both in bytes.
    std::map<std::string, std::pair<uint32_t, uint32_t>> members;
};

// Returns false both when reflection fails and when the module has no CB_INSTANCE block; out is
// written only when the block is found.
bool reflectInstance(const std::vector<uint32_t>& words, InstanceLayout& out) {
    bool found = false;
    spvc_context context = nullptr;
    spvc_context_create(&context);
    spvc_parsed_ir ir = nullptr;
    spvc_compiler compiler = nullptr;
    spvc_resources resources = nullptr;
    const spvc_reflected_resource* list = nullptr;
    size_t count = 0;
    if (spvc_context_parse_spirv(context, words.data(), words.size(), &ir) == SPVC_SUCCESS &&
        spvc_context_create_compiler(context, SPVC_BACKEND_NONE, ir, SPVC_CAPTURE_MODE_TAKE_OWNERSHIP, &compiler) == SPVC_SUCCESS &&
        spvc_compiler_create_shader_resources(compiler, &resources) == SPVC_SUCCESS &&
        spvc_resources_get_resource_list_for_type(resources, SPVC_RESOURCE_TYPE_UNIFORM_BUFFER, &list, &count) == SPVC_SUCCESS) {
        for (size_t i = 0; i < count && !found; ++i) {
            if (std::string(list[i].name) != "CB_INSTANCE") continue;
            spvc_type block = spvc_compiler_get_type_handle(compiler, list[i].base_type_id);
            unsigned stride = 0;
            // The block's member 0 is the array of instances, and the stride is recorded on that
            // member, not on the element type.
            spvc_compiler_type_struct_member_array_stride(compiler, block, 0, &stride);
            const spvc_type array = spvc_compiler_get_type_handle(compiler, spvc_type_get_member_type(block, 0));
            // Member names and offsets belong to the element struct, so the array type is first
            // reduced to its base type id. Querying the array type itself would not reach them.
            const spvc_type_id elementId = spvc_type_get_base_type_id(array);
            const spvc_type element = spvc_compiler_get_type_handle(compiler, elementId);
            const unsigned n = spvc_type_get_num_member_types(element);
            std::vector<unsigned> offsets(n);
            for (unsigned m = 0; m < n; ++m) spvc_compiler_type_struct_member_offset(compiler, element, m, &offsets[m]);
            out.stride = stride;
            for (unsigned m = 0; m < n; ++m) {
                size_t size = 0;
                spvc_compiler_get_declared_struct_member_size(compiler, element, m, &size);
                out.members[spvc_compiler_get_member_name(compiler, elementId, m)] = {offsets[m], uint32_t(size)};
            }
            found = true;
        }
    }
    spvc_context_destroy(context);
    return found;
}

// The "CB_INSTANCE" description of every shipped material (the compiled material files below
// assets3d/), by file.
std::map<std::string, Kesto::BrimCpu::BufferDescription> shippedInstanceDescriptions() {
    std::map<std::string, Kesto::BrimCpu::BufferDescription> found;
    const std::filesystem::path root = std::filesystem::path(Kesto::builtResourceRoot()) / "assets3d";
    for (const auto& file : std::filesystem::recursive_directory_iterator(root)) {
        // The folder is walked with its subfolders, and other kinds of files are passed over.
        if (file.path().extension() != ".bin") continue;
        std::ifstream in(file.path(), std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        Kesto::BrimCpu::MaterialReflect description;
        Kesto::ReadBin reader;
        std::string error;
        // Not a fatal check, because GoogleTest's ASSERT macros cannot be used in a function that
        // returns a value. The message names the file that failed.
        EXPECT_TRUE(Kesto::BrimCpu::readMaterialReflect(reader, bytes.data(), bytes.size(), description, &error))
            << file.path() << ": " << error;
        // Names and descriptors are parallel lists, so index i belongs to the same buffer in both.
        // Results are keyed by path relative to assets3d, which is why the test can ask for
        // "Lit.bin".
        for (size_t i = 0; i < description.bufferDescriptorNames.size(); ++i)
            if (description.bufferDescriptorNames[i] == Kesto::BrimCpu::cbInstanceName.value)
                found[std::filesystem::relative(file.path(), root).string()] = description.bufferDescriptors[i];
    }
    return found;
}

} // namespace

// Every scene vertex stage reads its instances as every shipped material lays them out (one
// layout for all: a draw resource's passes share its instance rows), so the parameters the game
// writes by name land where the shaders read them: the same stride, and each member of the
// materials at the shader member of that name with that offset and size; the render pipeline's
// per-object parameters are all among them.
TEST(SceneShaderLayout, TheInstanceBlockIsEveryShippedMaterialsPerInstanceLayout) {
    const std::map<std::string, Kesto::BrimCpu::BufferDescription> materials = shippedInstanceDescriptions();
    // These three entries must exist; without them an empty map would let the loop below pass with
    // nothing compared.
    EXPECT_EQ(materials.count("Lit.bin"), 1u);
    EXPECT_EQ(materials.count("LitSkinned.bin"), 1u);
    EXPECT_EQ(materials.count("LitCube.bin"), 1u);
    for (const auto& [material, description] : materials) {
        SCOPED_TRACE(material);
        for (const char* parameter : RenderPipeLine::kParameterNames) {
            bool declared = false;
            // The material stores names as hashes, so the parameter's name is hashed before
            // comparing.
            for (const auto& member : description.perInstance) declared = declared || member.name == Kesto::HashedName(parameter).value;
            EXPECT_TRUE(declared) << parameter;
        }
        // Counted afresh for each material, so every material has to be compared with the full set
        // of vertex stages.
        int checked = 0;
        for (const auto& file : std::filesystem::directory_iterator(std::filesystem::path(Kesto::builtResourceRoot()) / "shaders")) {
            const std::string name = file.path().filename().string();
            if (file.path().extension() != ".spv" || name.find("_vs") == std::string::npos) continue;
            InstanceLayout layout;
            // Vertex stages without an instance block are not part of this comparison and do not
            // count towards the total.
            if (!reflectInstance(readWords(file.path()), layout)) continue;
            SCOPED_TRACE(name);
            EXPECT_EQ(layout.stride, description.getPerInstanceSize());
            // Equal counts, together with a match for each shader member below, leave no member of
            // the material without a counterpart in the shader.
            EXPECT_EQ(layout.members.size(), description.perInstance.size());
            for (const auto& [memberName, placement] : layout.members) {
                bool matched = false;
                for (const auto& member : description.perInstance)
                    if (member.name == Kesto::HashedName(memberName.c_str()).value) {
                        EXPECT_EQ(member.offset, placement.first) << memberName;
                        EXPECT_EQ(member.size, placement.second) << memberName;
                        matched = true;
                    }
                EXPECT_TRUE(matched) << memberName;
            }
            ++checked;
        }
        // The lit vertex stage (plain and skinned), three outline forms, the ground stencil and the
        // alpha/additive one.
        EXPECT_EQ(checked, 7);
    }
}

TEST(SceneShaderLayout, EveryScenePassDeclaresTheBlocksAtThePipelineOffsets) {
    const std::filesystem::path folder = std::filesystem::path(Kesto::builtResourceRoot()) / "shaders";
    // The underscore belongs to the prefix, so a name that merely begins with the same word, with
    // other letters following, is not taken for a scene pass.
    const char* const kPrefixes[] = {"Lit_", "Outline_", "GroundStencil_", "Blend_"};
    // The total checked at the end guards against a renamed or missing module, which the filter
    // below would otherwise leave out silently.
    int checked = 0;
    for (const auto& file : std::filesystem::directory_iterator(folder)) {
        const std::string name = file.path().filename().string();
        bool scene = false;
        // rfind with position 0 can match only at the start of the name, which makes it a prefix
        // test.
        for (const char* prefix : kPrefixes) scene = scene || name.rfind(prefix, 0) == 0;
        if (!scene || file.path().extension() != ".spv") continue;
        SCOPED_TRACE(name);
        const std::map<std::string, Layout> blocks = reflectBlocks(readWords(file.path()));
        // Each module must declare all nine blocks, whichever stage it is, because the views bind
        // the same set for every pass.
        for (const auto& [block, expected] : expectedLayouts()) {
            SCOPED_TRACE(block);
            const auto found = blocks.find(block);
            // Fatal, because the iterator is dereferenced next.
            ASSERT_NE(found, blocks.end());
            EXPECT_EQ(found->second.size, expected.size);
            // Comparing whole sequences also catches a missing, extra or reordered member, not
            // just a shifted one.
            EXPECT_EQ(found->second.offsets, expected.offsets);
        }
        ++checked;
    }
    // Lit (2, the vertex stage's skinned form, the fragment stage's reflection, menu and wall
    // cubes' forms), outlines (3 vertex, 1 fragment), ground stencil (2), alpha and additive (1
    // vertex, 2 fragment).
    EXPECT_EQ(checked, 15);
    // The nine names the views declare are these blocks.
    for (const char* buffer : RenderPipeLine::kSceneBufferOrder) EXPECT_EQ(expectedLayouts().count(buffer), 1u) << buffer;
}
