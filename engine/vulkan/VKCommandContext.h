#pragma once
// The Vulkan command context of one frame in flight: its command pool, main and initialisation
// command buffers and descriptor pool, the render target, viewport, scissor and the pipeline state
// key. Render passes are opened lazily before the first clear or draw on a target, kept open while
// the target stays and closed (publishing the attachments with a barrier) when it changes and at
// the end of the frame.

#include <vulkan/vulkan.h>

#include <cstdint>
#include <vector>

#include "engine/graphics/CommandContext.h"
#include "engine/graphics/FrameBuffer.h"
#include "engine/graphics/ShaderDesc.h"
#include "engine/graphics/TransientBuffers.h"

namespace Kesto {

class FrameBuffer;
class ShaderProgram;
class Texture;
class VKFrameBuffer;
class VKShaderProgram;
struct GraphicFrame;

// A texture bound to a stage's slot with the sampler it is read through.
struct TextureBinding {
    Texture* texture = nullptr;
    VkSampler sampler = VK_NULL_HANDLE;
};

// A storage buffer bound to a stage's slot; access 1 or 2 (written by the shader) adds a barrier
// after the draw.
struct StorageBufferBinding {
    BufferSlice slice;
    uint8_t access = 0;
};

// The state a graphics pipeline is built from.
struct PipelineStateKey {
    uint8_t blendStateId = 255;
    uint8_t depthStateId = 255;
    uint8_t stencilStateId = 255;
    uint8_t rasterizerStateId = 255;
    uint8_t vertexDeclarationId = 255;
    uint8_t primitiveKind = 0;
    VkRenderPass renderPass = VK_NULL_HANDLE;
    uint32_t hash = 0;
    uint8_t targetIsSwapchain = 0;
    uint8_t polygonMode = 0; // VkPolygonMode, 0 = fill
    uint8_t dirty = 1;

    // 32-bit FNV-1a over the primitive kind, the four state ids, the vertex declaration id, the
    // render-pass handle (8 bytes, little-endian), the swapchain flag and the polygon mode; cached
    // until a field changes.
    uint32_t getHash();
};

struct Rect16 {
    uint16_t x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Rect16& o) const { return x == o.x && y == o.y && width == o.width && height == o.height; }
    bool operator!=(const Rect16& o) const { return !(*this == o); }
};

class VKCommandContext final : public CommandContext {
public:
    explicit VKCommandContext(GraphicFrame* frame);
    ~VKCommandContext() override;
    VKCommandContext(const VKCommandContext&) = delete;
    VKCommandContext& operator=(const VKCommandContext&) = delete;

    // Prepares the frame's command buffer (and, for a reused slot, its descriptor pool), resets
    // the state and targets the swapchain image of the frame.
    void beginRecording() override;
    // Closes the open render pass and the main command buffer (end of frame).
    void endRecording();
    bool isRecording() const { return m_recording; }
    // State ids 255, polygon mode fill, scissor = viewport.
    void resetState() override;
    // Null targets the swapchain image of the current frame.
    void bindFrameBuffer(VKFrameBuffer* frameBuffer);
    // The bound off-screen target, null when it is the swapchain's.
    VKFrameBuffer* getFrameBuffer() const { return m_key.targetIsSwapchain ? nullptr : m_target; }
    // The frame buffer really drawn into (the swapchain's when none is bound).
    VKFrameBuffer* getTarget() const { return m_target; }
    void bindTarget(FrameBuffer* frameBuffer) override;
    FrameBuffer* getBoundTarget() const override;

    void setBlendStateId(uint8_t id) override { setKeyByte(m_key.blendStateId, id); }
    void setDepthStateId(uint8_t id) override { setKeyByte(m_key.depthStateId, id); }
    void setStencilStateId(uint8_t id) override { setKeyByte(m_key.stencilStateId, id); }
    void setRasterizerStateId(uint8_t id) override { setKeyByte(m_key.rasterizerStateId, id); }
    uint8_t getBlendStateId() const override { return m_key.blendStateId; }
    void setPolygonMode(uint8_t mode) { setKeyByte(m_key.polygonMode, mode); }
    void setViewport(uint16_t x, uint16_t y, uint16_t width, uint16_t height) override;
    // All zero: the scissor becomes the viewport.
    void setScissor(uint16_t x, uint16_t y, uint16_t width, uint16_t height) override;
    const Rect16& getViewport() const { return m_viewport; }
    const Rect16& getScissor() const { return m_scissor; }

    // flags: 1 colour, 2 depth, 4 stencil. Clears inside the target's render pass. A clear that
    // comes before anything else is recorded in the pass becomes the pass's load operation (clears
    // in a row are merged), so the attachments are cleared as the pass begins instead of by a
    // separate command inside it.
    void clear(uint32_t flags, uint32_t stencilValue, float red, float green, float blue, float alpha,
               float depthValue) override;
    // Opens the target's render pass unless it is open and records its beginning, so that the
    // caller may record commands into it; false when the target has no framebuffer.
    bool beginRenderPassIfNeeded();
    void endRenderPass();
    // Attachments (bit = index in the target's order; stencil aspects at bit 16 + index) that the
    // open pass clears as it begins, while nothing else has been recorded in it; 0 otherwise.
    uint32_t getPendingPassClears() const { return m_passRecorded ? 0u : m_passClearMask; }
    // Records the viewport (flipped on a presentable target) and the scissor when they changed.
    void applyViewportAndScissor();

    // Bindings of the draws (VKDraw.cpp). Slices with CPU bytes are copied into their buffer.
    void setVertexSlice(const BufferSlice& slice) override;
    void setIndexSlice(const BufferSlice& slice) override;
    void setConstantBuffer(uint32_t stage, uint32_t slot, const BufferSlice& slice) override;
    void setStorageBuffer(uint32_t stage, uint32_t slot, const BufferSlice& slice, uint8_t access);
    // sampler -1: the sampler state of the texture's flags; otherwise a sampler state word.
    void bindTexture(uint32_t stage, uint32_t slot, Texture* texture, int32_t sampler) override;
    Texture* getTexture(uint32_t stage, uint32_t slot) const override;
    // Records one draw; skipped when the program has no pipeline for the key or a binding it reads
    // is missing.
    void draw(VKShaderProgram* program, uint8_t primitiveKind, uint32_t instanceCount);
    void drawProgram(ShaderProgram* program, uint8_t primitiveKind, uint32_t instanceCount) override;
    bool prepareDraw(VKShaderProgram* program, uint8_t primitiveKind);
    bool bindDescriptorSets(VKShaderProgram* program);
    // Draw commands recorded and draws skipped since the context was made.
    uint64_t getDrawCount() const { return m_drawCount; }
    uint64_t getSkippedDrawCount() const { return m_skippedDraws; }
    const VkDrawIndexedIndirectCommand& getLastDraw() const { return m_lastDraw; }

    PipelineStateKey& getKey() { return m_key; }
    VkCommandBuffer getMainCommandBuffer() const { return m_mainCommandBuffer; }
    VkCommandBuffer getInitCommandBuffer() const { return m_initCommandBuffer; }
    VkCommandPool getCommandPool() const { return m_commandPool; }
    VkDescriptorPool getDescriptorPool() const { return m_descriptorPool; }
    VKFrameBuffer* getOpenPassTarget() const { return m_openPassTarget; }
    uint64_t getRenderPassBegins() const { return m_renderPassBegins; }
    // The viewport last recorded, as given to Vulkan (height negative when flipped).
    const VkViewport& getRecordedViewport() const { return m_recordedViewport; }

private:
    void resetBindings();
    // Opens the target's render pass (ending another open one) without recording its beginning.
    bool openRenderPass();
    // Records the beginning of the open pass with its load-operation clears, once.
    void recordRenderPassBegin();
    void setKeyByte(uint8_t& field, uint8_t value) {
        if (field != value) {
            field = value;
            m_key.dirty = 1;
        }
    }

    GraphicFrame* m_frame;
    Rect16 m_scissor;
    Rect16 m_viewport;
    VKFrameBuffer* m_target = nullptr;
    Rect16 m_appliedScissor;
    Rect16 m_appliedViewport;
    VKFrameBuffer* m_openPassTarget = nullptr;
    // Whether the open pass's vkCmdBeginRenderPass is recorded; until then the clears asked of it
    // are kept here and become its load operations.
    bool m_passRecorded = false;
    uint32_t m_passClearMask = 0;
    VkClearValue m_passClearValues[FrameBuffer::kMaxColourAttachments + 2] = {};
    VkCommandBuffer m_mainCommandBuffer = VK_NULL_HANDLE;
    VkCommandPool m_commandPool = VK_NULL_HANDLE;
    VkCommandBuffer m_initCommandBuffer = VK_NULL_HANDLE;
    PipelineStateKey m_key;
    VkDescriptorPool m_descriptorPool = VK_NULL_HANDLE;
    bool m_forceViewportScissor = true;
    bool m_recording = false;
    uint64_t m_renderPassBegins = 0;
    VkViewport m_recordedViewport{};

    BufferSlice m_vertexSlice;
    BufferSlice m_indexSlice;
    bool m_vertexApplied = false;
    bool m_indexApplied = false;
    std::vector<BufferSlice> m_constantBuffers[ShaderStage::kCount];
    std::vector<TextureBinding> m_textures[ShaderStage::kCount];
    std::vector<StorageBufferBinding> m_storageBuffers[ShaderStage::kCount];
    std::vector<VkWriteDescriptorSet> m_writes;
    std::vector<VkDescriptorBufferInfo> m_bufferInfos;
    std::vector<VkDescriptorImageInfo> m_imageInfos;
    std::vector<VkBufferMemoryBarrier> m_bufferBarriers;
    uint64_t m_drawCount = 0;
    uint64_t m_skippedDraws = 0;
    bool m_poolExhaustionReported = false;
    VkDrawIndexedIndirectCommand m_lastDraw{};
};

class GraphicContext;
// The Vulkan command context of a graphic context made by the Vulkan backend.
VKCommandContext* vkCommands(const GraphicContext* context);

} // namespace Kesto
