/*
 * Implements the backend-independent part of shaders: their ids, compiled file names and the
 * per-stage managers that share them. A shader's id is the hash of its description, and the same
 * hash goes into building the compiled file name. Reloading rebuilds a shader at its old address,
 * so its order of steps matters.
 */
#include "engine/graphics/Shader.h"

#include <cstdio>

#include "engine/graphics/ShaderDescHash.h"
#include "engine/resources/LoadingThread.h"

namespace Kesto {

// The stage is not part of the id, so equal descriptions in two stages have the same id and are
// kept apart by their managers.
Shader::Shader(uint8_t stage, const ShaderDescription& description)
    : m_stage(stage), m_description(description), m_id(description.hash()) {}

std::string Shader::getDebugName() const {
    char text[64];
    std::snprintf(text, sizeof(text), "Shader Id %u", m_id);
    return text;
}

const char* Shader::stageSuffix(uint8_t stage) { return shaderStageSuffix(stage); }

void Shader::makeCompiledFileName(const ShaderDescription& description, uint8_t stage, const char* extension,
                                  ShortString& out) {
    const std::string name = compiledShaderFileName(description.path.c_str(), description.hasDefines(),
                                                    description.hash(), stageSuffix(stage), extension);
    out.assign(name.c_str());
}

ShaderResMgr* ShaderResMgr::getInstance(uint8_t stage) {
    // Built by the first call, made on the main thread at start-up before other threads use shaders.
    static ShaderResMgr* const s_managers[ShaderStage::kCount] = {new ShaderResMgr(0), new ShaderResMgr(1),
                                                                  new ShaderResMgr(2)};
    // An unknown stage falls back to the vertex manager.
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
    // Lets pending loading work finish before the shader is torn down. The loading thread itself
    // skips this, as it would be waiting for its own work.
    if (LoadingThread* loading = LoadingThread::getInstance(); loading && loading->isRunning() &&
                                                               !LoadingThread::isLoadingThread())
        loading->waitUntilIdle();
    if (loads > 0) shader->unload();
    // Has to be a copy: the original is a member of the shader destroyed on the next line.
    const ShaderDescription description = shader->getDescription();
    destroyShaderInPlace(shader);
    reinitShader(shader, m_stage, description);
    // Loads once, however high the count read at the start was.
    if (loads > 0) shader->load();
    shader->setOwner(this);
    return true;
}

} // namespace Kesto
