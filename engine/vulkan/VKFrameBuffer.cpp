// Vulkan structures are written as {sType} with every other member zero.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include "engine/vulkan/VKFrameBuffer.h"

#include <algorithm>
#include <vector>

#include "engine/vulkan/VKGraphicContext.h"
#include "engine/vulkan/VKTexture.h"

namespace Kesto {

// Sorts the attachments by the aspect of their format, then builds the framebuffer from the
// accepted ones. Null textures are skipped without leaving a gap, so later attachments move down
// an index.
VKFrameBuffer::VKFrameBuffer(const FrameBufferAttachment* attachments, uint32_t count, uint32_t flags) {
    m_ownsAttachments = (flags & kOwnsAttachments) ? 1 : 0;
    bool invalid = false;
    for (uint32_t i = 0; i < count && m_attachmentCount < FrameBuffer::kMaxColourAttachments + 2; ++i) {
        const FrameBufferAttachment& a = attachments[i];
        auto* texture = static_cast<VKTexture*>(a.texture);
        if (!texture) continue;
        const VkImageAspectFlags aspect = VKTexture::aspectOfFormat(texture->getFormat());
        if (texture->getFormat() == TextureFormat::Invalid) invalid = true;
        // A combined depth and stencil format fills both m_depth and m_stencil but takes a single
        // place in m_ordered.
        if (aspect & (VK_IMAGE_ASPECT_DEPTH_BIT | VK_IMAGE_ASPECT_STENCIL_BIT)) {
            if (aspect & VK_IMAGE_ASPECT_DEPTH_BIT) m_depth = a;
            if (aspect & VK_IMAGE_ASPECT_STENCIL_BIT) m_stencil = a;
        } else if (m_colourCount < FrameBuffer::kMaxColourAttachments) {
            m_colour[m_colourCount++] = a;
        } else {
            continue;
        }
        // The first accepted attachment sets the size, taken at its mip level. The lower bound of
        // 1 covers small mips: a width of 5 at level 3 shifts to 0 and becomes 1.
        if (m_attachmentCount == 0) {
            m_width = uint16_t(std::max(1, texture->getWidth() >> a.mipLevel));
            m_height = uint16_t(std::max(1, texture->getHeight() >> a.mipLevel));
        }
        // m_ordered and the description grow together, because Vulkan pairs view i of the
        // framebuffer with attachment i of the render pass.
        m_ordered[m_attachmentCount++] = a;
        m_description.attachments.push_back({texture->getVkFormat(), texture->getRestingLayout()});
    }
    VKGraphicContext* context = VKGraphicContext::get();
    // Leaves both handles null, yet the textures stay recorded, so the destructor can still delete
    // owned ones.
    if (m_attachmentCount == 0 || invalid) return;
    m_renderPass = context->getRenderPass(m_description);
    std::vector<VkImageView> views;
    for (uint32_t i = 0; i < m_attachmentCount; ++i)
        views.push_back(static_cast<VKTexture*>(m_ordered[i].texture)->getAttachmentView(m_ordered[i].mipLevel, m_ordered[i].layer));
    VkFramebufferCreateInfo info{VK_STRUCTURE_TYPE_FRAMEBUFFER_CREATE_INFO};
    info.renderPass = m_renderPass;
    info.attachmentCount = m_attachmentCount;
    info.pAttachments = views.data();
    info.width = m_width;
    info.height = m_height;
    info.layers = 1;
    KESTO_VK_CHECK(vkCreateFramebuffer(context->getDevice(), &info, nullptr, &m_framebuffer));
}

// The framebuffer goes before the textures whose views it refers to. The render pass is left alone
// because it belongs to the context's cache.
VKFrameBuffer::~VKFrameBuffer() {
    VKGraphicContext* context = VKGraphicContext::get();
    if (m_framebuffer && context->getDevice()) vkDestroyFramebuffer(context->getDevice(), m_framebuffer, nullptr);
    if (m_ownsAttachments) {
        // Walking m_ordered visits a combined depth and stencil texture once, although two members
        // refer to it.
        for (uint32_t i = 0; i < m_attachmentCount; ++i) delete m_ordered[i].texture;
    }
}

void VKFrameBuffer::setDebugName(const char* name) {
    VKGraphicContext::get()->setObjectName(uint64_t(m_framebuffer), VK_OBJECT_TYPE_FRAMEBUFFER, name);
}

// The index counts colour attachments only, not positions in the original list.
VKTexture* VKFrameBuffer::colourTexture(uint32_t i) const { return static_cast<VKTexture*>(m_colour[i].texture); }
VKTexture* VKFrameBuffer::depthTexture() const { return static_cast<VKTexture*>(m_depth.texture); }
VKTexture* VKFrameBuffer::stencilTexture() const { return static_cast<VKTexture*>(m_stencil.texture); }

} // namespace Kesto
