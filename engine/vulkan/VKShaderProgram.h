#pragma once
// The Vulkan form of a shader program: at construction it loads its stage shaders, joins their
// reflected bindings to the engine's slots by name, creates parameters for the stages' loose
// uniforms (with a zeroed CPU copy of each stage's block), creates the pipeline layout and the
// pipelines the pipeline database lists for it. Draws ask it for the pipeline of the current
// pipeline state key, found in its own map or built on first use.

#include <vulkan/vulkan.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/graphics/ShaderProgram.h"
#include "engine/graphics/TransientBuffers.h"
#include "engine/vulkan/VKCommandContext.h"

namespace Kesto {

class VKShader;

class VKShaderParam : public ShaderParam {
public:
    using ShaderParam::ShaderParam;
};

// Engine slot and Vulkan binding of one reflected resource.
struct ShaderSlotBinding {
    uint32_t slot;
    uint32_t binding;
};

class VKShaderProgram : public ShaderProgram {
public:
    explicit VKShaderProgram(const ShaderProgramDescription& description);
    ~VKShaderProgram() override;

    // The pipeline of the key (null: the draw is skipped). Created once per key hash.
    VkPipeline getPipeline(PipelineStateKey& key);
    VkPipeline createPipeline(PipelineStateKey& key);
    // A transient constant slice holding the stage's loose-uniform block.
    BufferSlice getLooseUniformBuffer(uint32_t stage);

    VKShader* getStageShader(uint32_t stage) const;
    bool isCompute() const { return m_shaders[ShaderStage::kCompute] != nullptr; }
    const std::vector<ShaderSlotBinding>& getConstantBufferSlots(uint32_t stage) const { return m_constantBufferSlots[stage]; }
    const std::vector<ShaderSlotBinding>& getTextureSlots(uint32_t stage) const { return m_textureSlots[stage]; }
    const std::vector<ShaderSlotBinding>& getStorageBufferSlots(uint32_t stage) const { return m_storageBufferSlots[stage]; }
    const std::vector<ShaderSlotBinding>& getStorageImageSlots(uint32_t stage) const { return m_storageImageSlots[stage]; }
    uint32_t getBufferDescriptorCount() const { return m_bufferDescriptorCount; }
    uint32_t getImageDescriptorCount() const { return m_imageDescriptorCount; }
    uint32_t getLooseUniformBinding(uint32_t stage) const { return m_looseUniformBinding[stage]; }
    const uint8_t* getLooseUniformData(uint32_t stage) const { return m_looseUniformData[stage].data(); }
    VkPipelineLayout getPipelineLayout() const { return m_pipelineLayout; }
    VkPipeline getLastPipeline() const { return m_lastPipeline; }
    const std::string& getName() const { return m_name; }
    // Pipelines created so far (null results included).
    uint32_t getPipelineCount() const { return uint32_t(m_pipelines.size()); }
    // Pipelines this program asked Vulkan for (tests: prewarming against drawing).
    uint32_t getCreatedPipelineCount() const { return m_createdPipelines; }

    // Destroys the pipelines and the layout (the context is going away while the program lives on).
    void releaseGpuObjects();

private:
    void bindSlots();
    void createLooseParams();

    std::vector<ShaderSlotBinding> m_constantBufferSlots[ShaderStage::kCount];
    std::vector<ShaderSlotBinding> m_textureSlots[ShaderStage::kCount];
    std::vector<ShaderSlotBinding> m_storageBufferSlots[ShaderStage::kCount];
    std::vector<ShaderSlotBinding> m_storageImageSlots[ShaderStage::kCount];
    uint32_t m_bufferDescriptorCount = 0;
    uint32_t m_imageDescriptorCount = 0;
    uint32_t m_looseUniformBinding[ShaderStage::kCount] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    std::unordered_map<uint32_t, VkPipeline> m_pipelines;
    uint32_t m_lastHash = 0;
    VkPipeline m_lastPipeline = VK_NULL_HANDLE;
    VkPipelineLayout m_pipelineLayout = VK_NULL_HANDLE;
    std::vector<uint8_t> m_looseUniformData[ShaderStage::kCount];
    std::string m_name;
    uint32_t m_createdPipelines = 0;
};

// At the context's shutdown: frees the GPU objects of every shader program and shader the
// resource managers still hold, so that nothing outlives the device.
void releaseShaderGpuObjects();

} // namespace Kesto
