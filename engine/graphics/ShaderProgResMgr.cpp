/*
 * Hands out shared shader programs by description and rebuilds one in place, trying the new build
 * on a throwaway object first so that a failed build leaves the current program alone.
 */
#include "engine/graphics/ShaderProgResMgr.h"

#include "engine/resources/LoadingThread.h"

namespace Kesto {

ShaderProgram* ShaderProgResMgr::getProgram(const ShaderProgramDescription& description) {
    return ShaderProgResMgrHandle::getResourceMgr()->useAndLoad(&description);
}

bool ShaderProgResMgr::reload(uint32_t id) {
    ShaderProgram* program = find(id);
    if (!program) return false;
    ShaderProgramDescription description;
    for (uint8_t s = 0; s < ShaderStage::kCount; ++s)
        if (Shader* shader = program->getShader(s)) description.stage(s) = shader->getDescription();
    description.bindings = program->getBindings();
    const int32_t loads = getLoads(id);
    // Lets pending loads finish before the program is touched. The loading thread skips this,
    // since it would be waiting for itself.
    if (LoadingThread* loading = LoadingThread::getInstance(); loading && loading->isRunning() &&
                                                               !LoadingThread::isLoadingThread())
        loading->waitUntilIdle();

    ShaderProgram* trial = createShaderProgram(description);
    const int32_t state = trial ? trial->getState() : kResourceStateFailed;
    destroyShaderProgram(trial);
    if (state != kResourceStateNone) return false;

    if (loads > 0) program->unload();
    // Rebuilt at the same address, so pointers already handed out still reach the program.
    destroyShaderProgramInPlace(program);
    reinitShaderProgram(program, description);
    if (loads > 0) program->load();
    program->setOwner(this);
    return true;
}

} // namespace Kesto
