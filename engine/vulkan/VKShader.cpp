// Vulkan structures are written as {sType} with every other member zero.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include "engine/vulkan/VKShader.h"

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

// Loads a shader stage from SPIR-V into a Vulkan module and manages that module's lifetime. load
// derives the file name, readResourceBytes fetches the bytes, and loadFromBytes checks and
// reflects them before it creates the module; a refusal ends in fail. unload runs before every
// load and again on destruction, so it has to tolerate being repeated. The functions at the end
// create and destroy shaders for the backend, on the heap or in existing storage.
VKShader::~VKShader() { unload(); }

void VKShader::unload() {
    // Only the module goes. The reflection and the descriptor set layout stay, so their getters
    // still answer after an unload.
    if (m_module == VK_NULL_HANDLE) return;
    if (VkDevice device = VKGraphicContext::get()->getDevice()) vkDestroyShaderModule(device, m_module, nullptr);
    m_module = VK_NULL_HANDLE;
}

void VKShader::fail(const char* fileName, const char* reason) {
    printText("Warning: shader %s: %s; draws with it are skipped\n", fileName, reason);
    m_state = kResourceStateFailed;
    // Drops the handle without destroying it, so a live module must be unloaded before this is
    // called.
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
            // The bytes are copied before the file is released and unused, so the caller's vector
            // does not depend on the file resource.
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
    // The result can be ignored: a failed read leaves bytes empty, and loadFromBytes refuses a
    // size of zero and marks the shader failed.
    readResourceBytes(name, bytes);
    loadFromBytes(bytes.data(), bytes.size(), name);
}

bool VKShader::loadFromBytes(const uint8_t* bytes, size_t size, const char* fileName) {
    unload();
    std::string reason;
    // Filled as a local, so a refused module leaves the previous reflection in place.
    ShaderReflection reflection;
    if (!readSpirvModule(bytes, size, m_stage, reflection, reason)) {
        fail(fileName, reason.c_str());
        return false;
    }
    // Words aligned for the driver.
    std::vector<uint32_t> words(size / 4);
    // readSpirvModule has accepted only a multiple of 4, so size / 4 words hold exactly these
    // bytes.
    std::memcpy(words.data(), bytes, size);
    VKGraphicContext* context = VKGraphicContext::get();
    if (context->getDevice() == VK_NULL_HANDLE) {
        fail(fileName, "there is no graphics device");
        return false;
    }
    VkShaderModuleCreateInfo info{VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO};
    info.codeSize = size;
    info.pCode = words.data();
    if (!KESTO_VK_REPORT(vkCreateShaderModule(context->getDevice(), &info, nullptr, &m_module))) {
        fail(fileName, "the graphics device refused its module");
        return false;
    }
    char label[1100];
    if (m_description.hasDefines())
        std::snprintf(label, sizeof(label), "Shader: %s %x", m_description.path.c_str(), m_id);
    else
        std::snprintf(label, sizeof(label), "Shader: %s", m_description.path.c_str());
    context->setObjectName(uint64_t(m_module), VK_OBJECT_TYPE_SHADER_MODULE, label);
    // A reload starts from the new module's reflection alone.
    m_reflection = std::move(reflection);
    m_descriptorSetLayout = Kesto::getDescriptorSetLayout(m_reflection.bindings, m_stage);
    // Clears a failed state left by an earlier attempt.
    m_state = kResourceStateNone;
    return true;
}

// The backend's shader creation.
Shader* createShader(uint8_t stage, const ShaderDescription& description) { return new VKShader(stage, description); }
void destroyShader(Shader* shader) { delete shader; }
void destroyShaderInPlace(Shader* shader) { static_cast<VKShader*>(shader)->~VKShader(); }
// Builds a new shader at the same address, so pointers to it stay usable. The old object must have
// gone through destroyShaderInPlace first.
void reinitShader(Shader* shader, uint8_t stage, const ShaderDescription& description) {
    new (shader) VKShader(stage, description);
}

} // namespace Kesto
