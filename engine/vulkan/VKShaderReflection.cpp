// Vulkan structures are written as {sType} with every other member zero.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

// The device-free half of shader loading: the checks a SPIR-V module must pass (size, magic, the
// SPIR-V validator) and its reflection. Kept apart so that it can be fuzzed on its own.
#include <spirv-tools/libspirv.h>
#include <spirv_cross/spirv_cross_c.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/hash/HashedName.h"
#include "engine/vulkan/VKShader.h"

namespace Kesto {

// This hash marks the block that addBindings unpacks member by member. The lambda hashes the name
// and registers it once, during static initialisation, so no call has to set it up.
const uint32_t kLooseUniformsHash = [] {
    const uint32_t h = djb2Hash("LooseUniforms");
    registerHashedName(h, "LooseUniforms");
    return h;
}();

namespace {

// A hash of zero is still returned, but it is not entered in the name registry. Bindings and
// vertex inputs both take their name hashes from here, so equal names give equal hashes across
// stages.
uint32_t hashName(const char* name) {
    const uint32_t h = djb2Hash(name);
    if (h) registerHashedName(h, name);
    return h;
}

// The parameter kind of a block member's type, and its array count.
void memberKind(spvc_type type, uint32_t& kind, uint32_t& arrayCount) {
    // Only dimension 0 of an array type is read. A type that is not an array reports a count of 1,
    // so the count alone cannot tell a plain member from a one-element array; the kind does.
    const bool array = spvc_type_get_num_array_dimensions(type) > 0;
    arrayCount = array ? uint32_t(spvc_type_get_array_dimension(type, 0)) : 1u;
    const spvc_basetype base = spvc_type_get_basetype(type);
    const uint32_t n = spvc_type_get_vector_size(type);
    const uint32_t columns = spvc_type_get_columns(type);
    // Zero is what an unhandled type ends with, and it is also the kind of a single float, so a
    // kind of 0 does not by itself prove that the member is a float.
    kind = 0;
    if (n < 1 || n > 4) return;
    if (columns > 1) {
        // Of the matrices, just the 4x4 and 2x2 float ones have kinds: 32 and 34, or 33 and 35 as
        // arrays. Another shape returns with the kind still 0.
        if (base == SPVC_BASETYPE_FP32 && columns == 4 && n == 4) kind = array ? 33 : 32;
        else if (base == SPVC_BASETYPE_FP32 && columns == 2 && n == 2) kind = array ? 35 : 34;
        return;
    }
    switch (base) {
    // Each base type owns eight consecutive kinds, four for plain vectors of 1 to 4 components and
    // then four for arrays of them: floats from 0, booleans from 8, signed integers from 16,
    // unsigned from 24. A signed vector of 3 gives 3 + 15 = 18, and an array of it 3 + 19 = 22.
    case SPVC_BASETYPE_FP32: kind = array ? n + 3 : n - 1; break;
    case SPVC_BASETYPE_BOOLEAN: kind = array ? n + 11 : n + 7; break;
    case SPVC_BASETYPE_INT32: kind = array ? n + 19 : n + 15; break;
    case SPVC_BASETYPE_UINT32: kind = array ? n + 27 : n + 23; break;
    default: kind = 0; break;
    }
}

// Appends one entry per resource of the given kind to out.bindings, and for the loose-uniform
// block also fills its size, binding and member list. If the library cannot give the list, nothing
// is added for that kind and the caller is not told.
void addBindings(spvc_compiler compiler, spvc_resources resources, spvc_resource_type type, uint32_t descriptorType,
                 ShaderReflection& out) {
    const spvc_reflected_resource* list = nullptr;
    size_t count = 0;
    if (spvc_resources_get_resource_list_for_type(resources, type, &list, &count) != SPVC_SUCCESS) return;
    for (size_t i = 0; i < count; ++i) {
        const uint32_t nameHash = hashName(list[i].name);
        const uint32_t binding = spvc_compiler_get_decoration(compiler, list[i].id, SpvDecorationBinding);
        out.bindings.push_back({descriptorType, nameHash, binding});
        if (descriptorType != VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER || nameHash != kLooseUniformsHash) continue;
        spvc_type blockType = spvc_compiler_get_type_handle(compiler, list[i].base_type_id);
        size_t size = 0;
        // The size covers the whole declared block, while the ranges fetched below cover just the
        // members the shader reads. A vec4 at 0 followed by a float at 16 gives size 20; if only
        // the float is used, the list holds one member, still at offset 16.
        spvc_compiler_get_declared_struct_size(compiler, blockType, &size);
        out.looseUniformSize = uint32_t(size);
        out.looseUniformBinding = binding;
        const spvc_buffer_range* ranges = nullptr;
        size_t rangeCount = 0;
        spvc_compiler_get_active_buffer_ranges(compiler, list[i].id, &ranges, &rangeCount);
        // If a second block has the same name, its members replace the first one's instead of
        // being added to them, in step with the size and binding overwritten above.
        out.looseUniforms.clear();
        for (size_t r = 0; r < rangeCount; ++r) {
            ShaderUniformMember member{};
            const char* name = spvc_compiler_get_member_name(compiler, list[i].base_type_id, ranges[r].index);
            // The name is copied because the library's string dies with its context. A longer name
            // is cut to fit and stays terminated, and a null one becomes an empty string.
            std::snprintf(member.name, sizeof(member.name), "%s", name ? name : "");
            member.offset = uint32_t(ranges[r].offset);
            spvc_type memberType =
                spvc_compiler_get_type_handle(compiler, spvc_type_get_member_type(blockType, ranges[r].index));
            memberKind(memberType, member.kind, member.arrayCount);
            out.looseUniforms.push_back(member);
        }
    }
}

} // namespace

// Expects words that have already passed checkSpirv. On failure out keeps its former contents; on
// success it is replaced as a whole, so nothing from an earlier module stays in it.
bool reflectSpirv(const uint32_t* words, size_t wordCount, uint8_t stage, ShaderReflection& out) {
    spvc_context context = nullptr;
    if (spvc_context_create(&context) != SPVC_SUCCESS) return false;
    // The callback discards the library's messages, so a failure shows only in the false result.
    spvc_context_set_error_callback(
        context, [](void*, const char*) {}, nullptr);
    spvc_parsed_ir ir = nullptr;
    spvc_compiler compiler = nullptr;
    spvc_resources all = nullptr;
    spvc_resources active = nullptr;
    spvc_set activeSet = nullptr;
    // Each step uses the handle made by the one before it, and && stops at the first failure. Two
    // resource lists result: "all" holds everything declared, "active" just what the entry point
    // uses.
    bool ok = spvc_context_parse_spirv(context, words, wordCount, &ir) == SPVC_SUCCESS &&
              spvc_context_create_compiler(context, SPVC_BACKEND_NONE, ir, SPVC_CAPTURE_MODE_TAKE_OWNERSHIP,
                                           &compiler) == SPVC_SUCCESS &&
              spvc_compiler_create_shader_resources(compiler, &all) == SPVC_SUCCESS &&
              spvc_compiler_get_active_interface_variables(compiler, &activeSet) == SPVC_SUCCESS &&
              spvc_compiler_create_shader_resources_for_active_variables(compiler, &active, activeSet) == SPVC_SUCCESS;
    if (ok) {
        out = ShaderReflection{};
        const spvc_reflected_resource* list = nullptr;
        size_t count = 0;
        // Vertex inputs come from the full list, so a declared input that the shader never reads
        // is still reported. Other stages leave vertexInputs empty.
        if (stage == ShaderStage::kVertex &&
            spvc_resources_get_resource_list_for_type(all, SPVC_RESOURCE_TYPE_STAGE_INPUT, &list, &count) ==
                SPVC_SUCCESS) {
            for (size_t i = 0; i < count; ++i) {
                spvc_type type = spvc_compiler_get_type_handle(compiler, list[i].type_id);
                const spvc_basetype base = spvc_type_get_basetype(type);
                const bool integer = base == SPVC_BASETYPE_INT32 || base == SPVC_BASETYPE_UINT32 ||
                                     base == SPVC_BASETYPE_INT64 || base == SPVC_BASETYPE_UINT64;
                // The format depends only on whether the input is an integer; width and component
                // count are not looked at. A vec3 gets the SNORM format and a uvec4 the UINT one.
                out.vertexInputs.push_back({hashName(list[i].name),
                                            spvc_compiler_get_decoration(compiler, list[i].id, SpvDecorationLocation),
                                            uint32_t(integer ? VK_FORMAT_R8G8B8A8_UINT : VK_FORMAT_R8G8B8A8_SNORM)});
            }
        }
        if (spvc_resources_get_resource_list_for_type(all, SPVC_RESOURCE_TYPE_STAGE_OUTPUT, &list, &count) ==
            SPVC_SUCCESS)
            out.outputCount = uint8_t(count);
        // Descriptors come from the active list, so an unused resource takes up no binding entry.
        // The entries end up grouped by kind in the order of these four calls.
        addBindings(compiler, active, SPVC_RESOURCE_TYPE_UNIFORM_BUFFER, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, out);
        addBindings(compiler, active, SPVC_RESOURCE_TYPE_SAMPLED_IMAGE, VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, out);
        addBindings(compiler, active, SPVC_RESOURCE_TYPE_STORAGE_BUFFER, VK_DESCRIPTOR_TYPE_STORAGE_BUFFER, out);
        addBindings(compiler, active, SPVC_RESOURCE_TYPE_STORAGE_IMAGE, VK_DESCRIPTOR_TYPE_STORAGE_IMAGE, out);
    }
    // The context owns the parsed module, the compiler, both lists and their strings, so this one
    // call frees them on success and failure alike. What out keeps must be copied before this
    // point.
    spvc_context_destroy(context);
    return ok;
}

// The cheap checks run first and protect the later ones: a non-zero size that is a multiple of 4
// means that the magic number can be read and that the words fill the buffer exactly. The reason
// is written only on refusal.
bool checkSpirv(const uint8_t* bytes, size_t size, std::string& reason) {
    if (!bytes || size == 0) {
        reason = "the file is missing or empty";
        return false;
    }
    if (size % 4 != 0) {
        reason = "its size is not a multiple of 4";
        return false;
    }
    uint32_t magic = 0;
    // The bytes may not be aligned for a 32-bit read, hence the copy. The comparison is in the
    // host's byte order, so a module stored in the opposite order is refused.
    std::memcpy(&magic, bytes, 4);
    if (magic != 0x07230203u) {
        reason = "it does not start with the SPIR-V magic number";
        return false;
    }
    // The reflection library trusts its input: only a module the validator accepts reaches it.
    std::vector<uint32_t> words(size / 4);
    std::memcpy(words.data(), bytes, size);
    // One validator context for the process: it only holds the grammar tables, which validation
    // reads, so the loading thread and others may share it.
    static const spv_context context = spvContextCreate(SPV_ENV_VULKAN_1_0);
    if (!context) {
        reason = "the SPIR-V validator could not start";
        return false;
    }
    spv_diagnostic diagnostic = nullptr;
    const spv_result_t result = spvValidateBinary(context, words.data(), words.size(), &diagnostic);
    if (result != SPV_SUCCESS) {
        reason = "it is not a valid SPIR-V module";
        // The diagnostic text has to be copied into the reason before spvDiagnosticDestroy frees
        // it.
        if (diagnostic && diagnostic->error) {
            reason += " (";
            reason += diagnostic->error;
            reason += ")";
        }
    }
    spvDiagnosticDestroy(diagnostic);
    return result == SPV_SUCCESS;
}

// Runs the checks, then the reflection, then the engine's limits. A module refused by a limit has
// already filled out, so callers must go by the return value and not by what out holds.
bool readSpirvModule(const uint8_t* bytes, size_t size, uint8_t stage, ShaderReflection& out, std::string& reason) {
    if (!checkSpirv(bytes, size, reason)) return false;
    std::vector<uint32_t> words(size / 4);
    std::memcpy(words.data(), bytes, size);
    if (!reflectSpirv(words.data(), words.size(), stage, out)) {
        reason = "it is not a module the reflection can read";
        return false;
    }
    // A valid module can still ask for what no device gives (a binding number in the billions
    // makes the driver size its tables by it): numbers beyond the engine's limits are refused.
    for (const ShaderBinding& b : out.bindings)
        if (b.binding >= kMaxShaderBindingNumber) {
            reason = "a descriptor binding number is " + std::to_string(b.binding) + ", beyond " +
                     std::to_string(kMaxShaderBindingNumber - 1);
            return false;
        }
    for (const ShaderVertexInput& v : out.vertexInputs)
        if (v.location >= kMaxShaderInputLocation) {
            reason = "a vertex input location is " + std::to_string(v.location) + ", beyond " +
                     std::to_string(kMaxShaderInputLocation - 1);
            return false;
        }
    // This limit is inclusive, a block of exactly the maximum size passes, whereas the binding and
    // location limits above are the first refused number.
    if (out.looseUniformSize > kMaxLooseUniformSize) {
        reason = "its loose uniforms take " + std::to_string(out.looseUniformSize) + " bytes, more than " +
                 std::to_string(kMaxLooseUniformSize);
        return false;
    }
    return true;
}

} // namespace Kesto
