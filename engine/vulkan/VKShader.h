#pragma once
// The Vulkan form of one shader stage: loading reads the compiled SPIR-V file of its description,
// creates the shader module and reflects the module's interface (vertex inputs, colour outputs,
// descriptor bindings with their hashed names, the members of the "LooseUniforms" block and the
// stage's descriptor-set layout). A missing or malformed file leaves the shader failed.

#include <vulkan/vulkan.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/graphics/Shader.h"

namespace Kesto {

struct ShaderBinding {
    uint32_t descriptorType; // VkDescriptorType: 6 uniform buffer, 1 combined image sampler, 7 storage buffer, 3 storage image
    uint32_t nameHash;
    uint32_t binding;
};

struct ShaderVertexInput {
    uint32_t nameHash;
    uint32_t location;
    uint32_t fallbackFormat; // VK_FORMAT_R8G8B8A8_UINT for integer inputs, else VK_FORMAT_R8G8B8A8_SNORM
};

struct ShaderUniformMember {
    char name[32];
    uint32_t kind;       // shader parameter kind
    uint32_t arrayCount; // 1 when not an array
    uint32_t offset;
};

// What reflection found in one module.
struct ShaderReflection {
    std::vector<ShaderBinding> bindings;
    std::vector<ShaderVertexInput> vertexInputs;
    uint32_t looseUniformSize = 0;
    uint32_t looseUniformBinding = 0xFFFFFFFFu;
    std::vector<ShaderUniformMember> looseUniforms;
    uint8_t outputCount = 0;
};

// Reflects SPIR-V words of a stage; false (nothing filled) when the library refuses the module.
bool reflectSpirv(const uint32_t* words, size_t wordCount, uint8_t stage, ShaderReflection& out);
// Checks the size (a non-zero multiple of 4), the magic number and the module itself (the SPIR-V
// validator, for Vulkan 1.0); the reason when refused.
bool checkSpirv(const uint8_t* bytes, size_t size, std::string& reason);
// The largest numbers a module may use: descriptor binding numbers and vertex input locations
// below these, a loose-uniform block of at most this many bytes (a device's smallest uniform range).
constexpr uint32_t kMaxShaderBindingNumber = 64;
constexpr uint32_t kMaxShaderInputLocation = 16;
constexpr uint32_t kMaxLooseUniformSize = 16384;
// checkSpirv, then reflectSpirv, then the limits above: what a shader's load does before it makes
// a module.
bool readSpirvModule(const uint8_t* bytes, size_t size, uint8_t stage, ShaderReflection& out, std::string& reason);

extern const uint32_t kLooseUniformsHash;

// The bytes of a resource file (through the file resource manager when a file manager exists,
// else from the resource root); false when it cannot be read.
bool readResourceBytes(const char* path, std::vector<uint8_t>& out);

class VKShader : public Shader {
public:
    VKShader(uint8_t stage, const ShaderDescription& description) : Shader(stage, description) {}
    ~VKShader() override;

    void load() override;
    void unload() override;
    bool isCreated() const override { return m_module != VK_NULL_HANDLE; }
    bool isLoaded() const { return m_module != VK_NULL_HANDLE; }

    // Loads from SPIR-V bytes in memory (the file's bytes); the name labels the module.
    bool loadFromBytes(const uint8_t* bytes, size_t size, const char* fileName);

    VkShaderModule getModule() const { return m_module; }
    VkDescriptorSetLayout getDescriptorSetLayout() const { return m_descriptorSetLayout; }
    const std::vector<ShaderBinding>& getBindings() const { return m_reflection.bindings; }
    const std::vector<ShaderVertexInput>& getVertexInputs() const { return m_reflection.vertexInputs; }
    uint32_t getLooseUniformSize() const { return m_reflection.looseUniformSize; }
    uint32_t getLooseUniformBinding() const { return m_reflection.looseUniformBinding; }
    const std::vector<ShaderUniformMember>& getLooseUniforms() const { return m_reflection.looseUniforms; }
    uint8_t getOutputCount() const { return m_reflection.outputCount; }

private:
    void fail(const char* fileName, const char* reason);

    VkShaderModule m_module = VK_NULL_HANDLE;
    VkDescriptorSetLayout m_descriptorSetLayout = VK_NULL_HANDLE;
    ShaderReflection m_reflection;
};

} // namespace Kesto
