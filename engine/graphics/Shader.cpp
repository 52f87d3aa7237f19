#include "engine/graphics/Shader.h"

#include <cstdio>

#include "engine/core/files/File.h"
#include "engine/resources/LoadingThread.h"

namespace Kesto {

Shader::Shader(uint8_t stage, const ShaderDescription& description)
    : m_stage(stage), m_description(description), m_id(description.hash()) {}

std::string Shader::getDebugName() const {
    char text[64];
    std::snprintf(text, sizeof(text), "Shader Id %u", m_id);
    return text;
}

const char* Shader::stageSuffix(uint8_t stage) {
    static const char* const kSuffixes[ShaderStage::kCount] = {"_vs", "_ps", "_cs"};
    return stage < ShaderStage::kCount ? kSuffixes[stage] : "";
}

void Shader::makeCompiledFileName(const ShaderDescription& description, uint8_t stage, const char* extension,
                                  ShortString& out) {
    Path path(description.path.c_str());
    const std::string current = path.getExtension();
    if (current == extension) {
        out.assign(path.getPath().c_str());
        return;
    }
    if (!description.hasDefines()) {
        path.setExtension(extension);
        out.assign(path.getPath().c_str());
        return;
    }
    path.setExtension(nullptr);
    out.format("%s_%08x%s.%s", path.getPath().c_str(), description.hash(), stageSuffix(stage), extension);
}

ShaderResMgr* ShaderResMgr::getInstance(uint8_t stage) {
    // Built by the first call, made on the main thread at start-up before other threads use shaders.
    static ShaderResMgr* const s_managers[ShaderStage::kCount] = {new ShaderResMgr(0), new ShaderResMgr(1),
                                                                   new ShaderResMgr(2)};
    return s_managers[stage < ShaderStage::kCount ? stage : 0];
}

Shader* ShaderResMgr::useShader(uint8_t stage, const ShaderDescription& description) {
    return getInstance(stage)->use(&description);
}

const char* ShaderResMgr::getTypeName() {
    static const char* const kNames[ShaderStage::kCount] = {"Vertex Shader", "Fragment Shader", "Compute Shader"};
    return kNames[m_stage < ShaderStage::kCount ? m_stage : 0];
}

bool ShaderResMgr::reload(uint32_t id) {
    Shader* shader = find(id);
    if (!shader) return false;
    const int32_t loads = getLoads(id);
    if (LoadingThread* loading = LoadingThread::getInstance(); loading && loading->isRunning() &&
                                                               !LoadingThread::isLoadingThread())
        loading->waitUntilIdle();
    if (loads > 0) shader->unload();
    const ShaderDescription description = shader->getDescription();
    destroyShaderInPlace(shader);
    reinitShader(shader, m_stage, description);
    if (loads > 0) shader->load();
    shader->setOwner(this);
    return true;
}

} // namespace Kesto
