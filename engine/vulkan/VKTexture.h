#pragma once
// The Vulkan form of a texture: image, memory, default view, sampler, per-mip and per-(mip, layer)
// views made on demand, and the layout the image rests in between uses. Made from pixels (uploaded
// through a staging buffer on the transfer command buffer, the mip chain optionally generated on
// the GPU at the next frame start), from a description (render targets, depth buffers), or around
// a swapchain image.

#include <vulkan/vulkan.h>

#include <map>
#include <vector>

#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureData.h"

namespace Kesto {

struct VKAllocation;

class VKTexture : public Texture {
public:
    // Wraps an existing swapchain image (flags 0x18000); the image is not destroyed with it.
    VKTexture(uint16_t width, uint16_t height, VkImage image, VkFormat vkFormat, uint32_t flags);
    // An empty 2D texture of an engine format. Depth and stencil formats are render targets. A
    // format the device cannot use leaves the texture with format "Invalid" and no image.
    VKTexture(uint16_t width, uint16_t height, uint8_t format, uint8_t mipCount, uint16_t layerCount, uint32_t flags);
    explicit VKTexture(const TextureDesc& desc);
    // Uploads the pixels. Top levels are dropped while the texture is larger than the settings'
    // maximum texture size; flag 0x4000 generates the whole mip chain from level 0.
    VKTexture(const TextureData& data, uint32_t flags);
    ~VKTexture() override;

    void setName(const char* name) override;
    void setDebugName(const char* name) override;
    void setMipRange(uint8_t first, uint8_t last) override;

    // In place (resource reloading): hands the GPU objects to the deferred destruction, then
    // rebuilds the texture from new pixels under the same object.
    void releaseInPlace();
    void reinit(const TextureData& data, uint32_t flags);

    VkImage getImage() const { return m_image; }
    VkFormat getVkFormat() const { return m_vkFormat; }
    VkImageAspectFlags getAspect() const { return m_aspect; }
    VkImageView getDefaultView() const { return m_defaultView; }
    bool isSwapchainImage() const { return m_wrapped; }
    // Layout between uses: present-source for a swapchain image, general otherwise.
    VkImageLayout getRestingLayout() const;
    VkImageLayout getLayout() const { return m_layout; }
    void setLayout(VkImageLayout layout) { m_layout = layout; }
    // The texture's own sampler, made again when its flag bits or its mip range changed (the old
    // one is destroyed once the frames that may use it are done). None for swapchain images.
    VkSampler getSampler();
    // View of one mip level (all layers).
    VkImageView getMipView(uint8_t mip);
    // View of one mip level and layer with the full aspect (frame-buffer attachments).
    VkImageView getAttachmentView(uint16_t mip, uint16_t layer);
    VkImageView getSubresourceView(uint16_t mip, uint16_t layer) { return getAttachmentView(mip, layer); }
    // Records a barrier from the current layout to newLayout (whole image).
    void transition(VkCommandBuffer commandBuffer, VkImageLayout newLayout);
    // Called at the frame start for a texture queued after its upload: generates the mip chain
    // when it was asked for, then moves the image to its resting layout.
    void finishUpload(VkCommandBuffer commandBuffer);
    void generateMipmaps(VkCommandBuffer commandBuffer);
    uint8_t getBlockAlignment() const { return m_blockAlignment; }
    // Bytes of the staging buffer of the last upload (tests).
    uint32_t getStagingSize() const { return m_stagingSize; }

    static VkImageAspectFlags aspectOfFormat(uint8_t format);
    // A sampler for the texture flag bits 2-12 and a mip range.
    static VkSampler createSampler(uint32_t flags, uint8_t minLod, uint8_t maxLod);

private:
    void describe(const TextureDesc& desc);
    bool checkUsable();
    void createVulkanObjects();
    void createDefaultView();
    VkImageViewType viewType() const;
    void upload(const TextureData& data, uint32_t flags);
    void setObjectNames();

    VkImage m_image = VK_NULL_HANDLE;
    VKAllocation* m_allocation = nullptr;
    VkFormat m_vkFormat = VK_FORMAT_UNDEFINED;
    VkImageAspectFlags m_aspect = VK_IMAGE_ASPECT_COLOR_BIT;
    VkImageView m_defaultView = VK_NULL_HANDLE;
    VkImageLayout m_layout = VK_IMAGE_LAYOUT_UNDEFINED;
    VkSampler m_sampler = VK_NULL_HANDLE;
    uint32_t m_samplerState = 0;
    bool m_samplerDirty = false;
    uint8_t m_minLod = 0;
    uint8_t m_maxLod = 0;
    uint8_t m_blockAlignment = 4;
    bool m_wrapped = false;
    bool m_generateMips = false;
    uint32_t m_stagingSize = 0;
    std::vector<VkImageView> m_mipViews;
    std::map<uint32_t, VkImageView> m_attachmentViews; // (mip << 16 | layer) -> view
};

} // namespace Kesto
