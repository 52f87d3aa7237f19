#pragma once
// The Vulkan form of a texture: image, memory, default view, per-(mip, layer) attachment views and
// the layout the image rests in between uses. Made so far: wrappers of swapchain images and empty
// images of a size and format (render targets, depth buffers, the headless colour image).

#include <vulkan/vulkan.h>

#include <map>

#include "engine/graphics/Texture.h"

namespace Kesto {

struct VKAllocation;

class VKTexture : public Texture {
public:
    // Wraps an existing swapchain image (flags 0x18000); the image is not destroyed with it.
    VKTexture(uint16_t width, uint16_t height, VkImage image, VkFormat vkFormat, uint32_t flags);
    // An empty 2D texture of an engine format. Depth and stencil formats are render targets. A
    // format the device cannot use leaves the texture with format "Invalid" and no image.
    VKTexture(uint16_t width, uint16_t height, uint8_t format, uint8_t mipCount, uint16_t layerCount, uint32_t flags);
    ~VKTexture() override;

    void setDebugName(const char* name) override;

    VkImage getImage() const { return m_image; }
    VkFormat getVkFormat() const { return m_vkFormat; }
    VkImageAspectFlags getAspect() const { return m_aspect; }
    VkImageView getDefaultView() const { return m_defaultView; }
    bool isSwapchainImage() const { return m_wrapped; }
    // Layout between uses: present-source for a swapchain image, general otherwise.
    VkImageLayout getRestingLayout() const;
    VkImageLayout getLayout() const { return m_layout; }
    void setLayout(VkImageLayout layout) { m_layout = layout; }
    // View of one mip level and layer with the full aspect (frame-buffer attachments).
    VkImageView getAttachmentView(uint16_t mip, uint16_t layer);
    // Records a barrier from the current layout to newLayout (whole image).
    void transition(VkCommandBuffer commandBuffer, VkImageLayout newLayout);

    static VkImageAspectFlags aspectOfFormat(uint8_t format);

private:
    void createDefaultView();

    VkImage m_image = VK_NULL_HANDLE;
    VKAllocation* m_allocation = nullptr;
    VkFormat m_vkFormat = VK_FORMAT_UNDEFINED;
    VkImageAspectFlags m_aspect = VK_IMAGE_ASPECT_COLOR_BIT;
    VkImageView m_defaultView = VK_NULL_HANDLE;
    VkImageLayout m_layout = VK_IMAGE_LAYOUT_UNDEFINED;
    bool m_wrapped = false;
    std::map<uint32_t, VkImageView> m_attachmentViews; // (mip << 16 | layer) -> view
};

} // namespace Kesto
