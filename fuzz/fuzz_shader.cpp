// Shader loading before the device: the checks (size, magic, the SPIR-V validator, the engine's
// limits) and the reflection. Whatever the bytes, the reader must not crash, and what it accepts
// must lie inside the limits it promises.
#include <cstdlib>
#include <string>

#include "engine/vulkan/VKShader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (uint8_t stage : {Kesto::ShaderStage::kVertex, Kesto::ShaderStage::kFragment}) {
        Kesto::ShaderReflection reflection;
        std::string reason;
        if (!Kesto::readSpirvModule(data, size, stage, reflection, reason)) {
            if (reason.empty()) std::abort();
            continue;
        }
        for (const Kesto::ShaderBinding& b : reflection.bindings)
            if (b.binding >= Kesto::kMaxShaderBindingNumber) std::abort();
        for (const Kesto::ShaderVertexInput& v : reflection.vertexInputs)
            if (v.location >= Kesto::kMaxShaderInputLocation) std::abort();
        if (reflection.looseUniformSize > Kesto::kMaxLooseUniformSize) std::abort();
    }
    return 0;
}
