// Vulkan structures are written as {sType} with every other member zero.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include "engine/vulkan/VKShader.h"

#include <spirv_cross/spirv_cross_c.h>

#include <cstdio>
#include <cstring>
#include <new>

#include "engine/files/FileMgr.h"
#include "engine/files/FileResMgr.h"
#include "engine/core/log/Log.h"
#include "engine/reflection/ReflectionFiles.h"
#include "engine/vulkan/VKDescriptors.h"
#include "engine/vulkan/VKGraphicContext.h"

namespace Kesto {

const uint32_t kLooseUniformsHash = [] {
    const uint32_t h = djb2Hash("LooseUniforms");
    registerHashedName(h, "LooseUniforms");
    return h;
}();

namespace {

uint32_t hashName(const char* name) {
    const uint32_t h = djb2Hash(name);
    if (h) registerHashedName(h, name);
    return h;
}

// The parameter kind of a block member's type, and its array count.
void memberKind(spvc_type type, uint32_t& kind, uint32_t& arrayCount) {
    const bool array = spvc_type_get_num_array_dimensions(type) > 0;
    arrayCount = array ? uint32_t(spvc_type_get_array_dimension(type, 0)) : 1u;
    const spvc_basetype base = spvc_type_get_basetype(type);
    const uint32_t n = spvc_type_get_vector_size(type);
    const uint32_t columns = spvc_type_get_columns(type);
    kind = 0;
    if (n < 1 || n > 4) return;
    if (columns > 1) {
        if (base == SPVC_BASETYPE_FP32 && columns == 4 && n == 4) kind = array ? 33 : 32;
        else if (base == SPVC_BASETYPE_FP32 && columns == 2 && n == 2) kind = array ? 35 : 34;
        return;
    }
    switch (base) {
    case SPVC_BASETYPE_FP32: kind = array ? n + 3 : n - 1; break;
    case SPVC_BASETYPE_BOOLEAN: kind = array ? n + 11 : n + 7; break;
    case SPVC_BASETYPE_INT32: kind = array ? n + 19 : n + 15; break;
    case SPVC_BASETYPE_UINT32: kind = array ? n + 27 : n + 23; break;
    default: kind = 0; break;
    }
}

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
        spvc_compiler_get_declared_struct_size(compiler, blockType, &size);
        out.looseUniformSize = uint32_t(size);
        out.looseUniformBinding = binding;
        const spvc_buffer_range* ranges = nullptr;
        size_t rangeCount = 0;
        spvc_compiler_get_active_buffer_ranges(compiler, list[i].id, &ranges, &rangeCount);
        out.looseUniforms.clear();
        for (size_t r = 0; r < rangeCount; ++r) {
            ShaderUniformMember member{};
            const char* name = spvc_compiler_get_member_name(compiler, list[i].base_type_id, ranges[r].index);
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

bool checkSpirv(const uint8_t* bytes, size_t size, const char** reason) {
    if (!bytes || size == 0) {
        *reason = "the file is missing or empty";
        return false;
    }
    if (size % 4 != 0) {
        *reason = "its size is not a multiple of 4";
        return false;
    }
    uint32_t magic = 0;
    std::memcpy(&magic, bytes, 4);
    if (magic != 0x07230203u) {
        *reason = "it does not start with the SPIR-V magic number";
        return false;
    }
    return true;
}

bool reflectSpirv(const uint32_t* words, size_t wordCount, uint8_t stage, ShaderReflection& out) {
    spvc_context context = nullptr;
    if (spvc_context_create(&context) != SPVC_SUCCESS) return false;
    spvc_context_set_error_callback(context, [](void*, const char*) {}, nullptr);
    spvc_parsed_ir ir = nullptr;
    spvc_compiler compiler = nullptr;
    spvc_resources all = nullptr;
    spvc_resources active = nullptr;
    spvc_set activeSet = nullptr;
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
        if (stage == ShaderStage::kVertex &&
            spvc_resources_get_resource_list_for_type(all, SPVC_RESOURCE_TYPE_STAGE_INPUT, &list, &count) ==
                SPVC_SUCCESS) {
            for (size_t i = 0; i < count; ++i) {
                spvc_type type = spvc_compiler_get_type_handle(compiler, list[i].type_id);
                const spvc_basetype base = spvc_type_get_basetype(type);
                const bool integer = base == SPVC_BASETYPE_INT32 || base == SPVC_BASETYPE_UINT32 ||
                                     base == SPVC_BASETYPE_INT64 || base == SPVC_BASETYPE_UINT64;
                out.vertexInputs.push_back({hashName(list[i].name),
                                            spvc_compiler_get_decoration(compiler, list[i].id, SpvDecorationLocation),
                                            uint32_t(integer ? VK_FORMAT_R8G8B8A8_UINT : VK_FORMAT_R8G8B8A8_SNORM)});
            }
        }
        if (spvc_resources_get_resource_list_for_type(all, SPVC_RESOURCE_TYPE_STAGE_OUTPUT, &list, &count) ==
            SPVC_SUCCESS)
            out.outputCount = uint8_t(count);
        addBindings(compiler, active, SPVC_RESOURCE_TYPE_UNIFORM_BUFFER, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, out);
        addBindings(compiler, active, SPVC_RESOURCE_TYPE_SAMPLED_IMAGE, VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, out);
        addBindings(compiler, active, SPVC_RESOURCE_TYPE_STORAGE_BUFFER, VK_DESCRIPTOR_TYPE_STORAGE_BUFFER, out);
        addBindings(compiler, active, SPVC_RESOURCE_TYPE_STORAGE_IMAGE, VK_DESCRIPTOR_TYPE_STORAGE_IMAGE, out);
    }
    spvc_context_destroy(context);
    return ok;
}

VKShader::~VKShader() { unload(); }

void VKShader::unload() {
    if (m_module == VK_NULL_HANDLE) return;
    if (VkDevice device = VKGraphicContext::get()->getDevice()) vkDestroyShaderModule(device, m_module, nullptr);
    m_module = VK_NULL_HANDLE;
}

void VKShader::fail(const char* fileName, const char* reason) {
    logMessage("[graphics] shader %s: %s; draws with it are skipped\n", fileName, reason);
    m_state = kResourceStateFailed;
    m_module = VK_NULL_HANDLE;
}

bool readResourceBytes(const char* path, std::vector<uint8_t>& out) {
    out.clear();
    if (FileMgr::getSingleton()) {
        FileResMgr* files = FileResMgrHandle::getResourceMgr();
        auto* file = static_cast<File*>(ResourceMgr::useAndLoad(files, path));
        if (!file) return false;
        uint32_t size = 0;
        const uint8_t* data = file->getData(&size);
        if (data) {
            out.assign(data, data + size);
            Resource::release(file);
        }
        Resource::unuse(file);
        return data != nullptr;
    }
    std::string bytes;
    if (!ReflectionFiles::readWhole(ReflectionFiles::rootedPath(path), bytes)) return false;
    out.assign(bytes.begin(), bytes.end());
    return true;
}

void VKShader::load() {
    unload();
    ShortString fileName;
    makeSpirvFileName(m_description, m_stage, fileName);
    const char* name = fileName.c_str() ? fileName.c_str() : "";
    std::vector<uint8_t> bytes;
    readResourceBytes(name, bytes);
    loadFromBytes(bytes.data(), bytes.size(), name);
}

bool VKShader::loadFromBytes(const uint8_t* bytes, size_t size, const char* fileName) {
    unload();
    const char* reason = nullptr;
    if (!checkSpirv(bytes, size, &reason)) {
        fail(fileName, reason);
        return false;
    }
    // Words aligned for the library and the driver.
    std::vector<uint32_t> words(size / 4);
    std::memcpy(words.data(), bytes, size);
    ShaderReflection reflection;
    if (!reflectSpirv(words.data(), words.size(), m_stage, reflection)) {
        fail(fileName, "it is not a module the reflection can read");
        return false;
    }
    VKGraphicContext* context = VKGraphicContext::get();
    if (context->getDevice() == VK_NULL_HANDLE) {
        fail(fileName, "there is no graphics device");
        return false;
    }
    VkShaderModuleCreateInfo info{VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO};
    info.codeSize = size;
    info.pCode = words.data();
    vkCreateShaderModule(context->getDevice(), &info, nullptr, &m_module);
    char label[1100];
    if (m_description.hasDefines())
        std::snprintf(label, sizeof(label), "Shader: %s %x", m_description.path.c_str(), m_id);
    else
        std::snprintf(label, sizeof(label), "Shader: %s", m_description.path.c_str());
    context->setObjectName(uint64_t(m_module), VK_OBJECT_TYPE_SHADER_MODULE, label);
    // A reload starts from the new module's reflection alone.
    m_reflection = std::move(reflection);
    m_descriptorSetLayout = Kesto::getDescriptorSetLayout(m_reflection.bindings, m_stage);
    m_state = kResourceStateNone;
    return true;
}

// The backend's shader creation.
Shader* createShader(uint8_t stage, const ShaderDescription& description) { return new VKShader(stage, description); }
void destroyShader(Shader* shader) { delete shader; }
void destroyShaderInPlace(Shader* shader) { static_cast<VKShader*>(shader)->~VKShader(); }
void reinitShader(Shader* shader, uint8_t stage, const ShaderDescription& description) {
    new (shader) VKShader(stage, description);
}

} // namespace Kesto
