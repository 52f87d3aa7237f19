#pragma once
// The Vulkan form of a frame buffer: the render pass of its attachments' formats and layouts (from
// the context's cache) and its VkFramebuffer.

#include <vulkan/vulkan.h>

#include "engine/graphics/FrameBuffer.h"
#include "engine/vulkan/VKRenderPass.h"

namespace Kesto {

class VKTexture;

class VKFrameBuffer : public FrameBuffer {
public:
    static constexpr uint32_t kOwnsAttachments = 1;

    // Attachments in order; depth and stencil textures become the depth and stencil attachment,
    // the others colour attachments. No VkFramebuffer is made when a texture is "Invalid".
    VKFrameBuffer(const FrameBufferAttachment* attachments, uint32_t count, uint32_t flags);
    ~VKFrameBuffer() override;

    void setDebugName(const char* name);
    VkRenderPass getRenderPass() const { return m_renderPass; }
    VkFramebuffer getFramebuffer() const { return m_framebuffer; }
    uint32_t getAttachmentCount() const { return m_attachmentCount; }
    const RenderPassDescription& getDescription() const { return m_description; }
    VKTexture* colourTexture(uint32_t i) const;
    VKTexture* depthTexture() const;
    VKTexture* stencilTexture() const;

private:
    VkRenderPass m_renderPass = VK_NULL_HANDLE;
    VkFramebuffer m_framebuffer = VK_NULL_HANDLE;
    uint32_t m_attachmentCount = 0;
    RenderPassDescription m_description;
    FrameBufferAttachment m_ordered[FrameBuffer::kMaxColourAttachments + 2];
};

} // namespace Kesto
