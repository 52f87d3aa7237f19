// Vulkan structures are written as {sType} with every other member zero.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include "engine/vulkan/VKTexture.h"

#include <string>

#include "engine/core/log/Log.h"
#include "engine/vulkan/VKGraphicContext.h"

namespace Kesto {

VkImageAspectFlags VKTexture::aspectOfFormat(uint8_t format) {
    switch (format) {
    case TextureFormat::D24:
    case TextureFormat::D32F: return VK_IMAGE_ASPECT_DEPTH_BIT;
    case TextureFormat::D0S8: return VK_IMAGE_ASPECT_STENCIL_BIT;
    case TextureFormat::D24S8:
    case TextureFormat::D32FS8: return VK_IMAGE_ASPECT_DEPTH_BIT | VK_IMAGE_ASPECT_STENCIL_BIT;
    default: return VK_IMAGE_ASPECT_COLOR_BIT;
    }
}

VKTexture::VKTexture(uint16_t width, uint16_t height, VkImage image, VkFormat vkFormat, uint32_t flags) {
    m_width = width;
    m_height = height;
    m_format = TextureFormat::RGBA8;
    m_flags = flags;
    m_image = image;
    m_vkFormat = vkFormat;
    m_aspect = VK_IMAGE_ASPECT_COLOR_BIT;
    m_wrapped = true;
    // The image is undefined until its first acquisition, which moves it to its resting layout.
    m_layout = VK_IMAGE_LAYOUT_UNDEFINED;
    createDefaultView();
}

VKTexture::VKTexture(uint16_t width, uint16_t height, uint8_t format, uint8_t mipCount, uint16_t layerCount,
                     uint32_t flags) {
    VKGraphicContext* context = VKGraphicContext::get();
    m_width = width;
    m_height = height;
    m_mipCount = mipCount ? mipCount : 1;
    m_layerCount = layerCount ? layerCount : 1;
    m_kind = m_layerCount >= 2 ? 1 : 0;
    m_flags = flags;
    m_format = format;
    if (format >= TextureFormat::D24 && format <= TextureFormat::D32FS8) m_flags |= TextureFlags::kRenderTarget;
    m_vkFormat = format < TextureFormat::kCount ? VKGraphicContext::toVkFormat(format) : VK_FORMAT_UNDEFINED;
    m_aspect = aspectOfFormat(format);

    const bool renderTarget = (m_flags & TextureFlags::kRenderTarget) != 0;
    const bool depthStencil = (m_aspect & (VK_IMAGE_ASPECT_DEPTH_BIT | VK_IMAGE_ASPECT_STENCIL_BIT)) != 0;
    const bool linear = (m_flags & TextureFlags::kLinearTiling) != 0;
    bool usable = m_vkFormat != VK_FORMAT_UNDEFINED && context->isFormatSupported(format, m_flags);
    if (usable && renderTarget) {
        VkFormatProperties properties;
        vkGetPhysicalDeviceFormatProperties(context->getPhysicalDevice(), m_vkFormat, &properties);
        const VkFormatFeatureFlags features = linear ? properties.linearTilingFeatures : properties.optimalTilingFeatures;
        const VkFormatFeatureFlags needed =
            depthStencil ? VK_FORMAT_FEATURE_DEPTH_STENCIL_ATTACHMENT_BIT : VK_FORMAT_FEATURE_COLOR_ATTACHMENT_BIT;
        usable = (features & needed) == needed;
    }
    if (!usable) {
        printText("Texture format %s (%u) is not supported by the device for flags 0x%x; the texture is invalid\n",
                  textureFormatName(format), unsigned(format), m_flags);
        m_format = TextureFormat::Invalid;
        return;
    }

    VkImageCreateInfo info{VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO};
    info.imageType = VK_IMAGE_TYPE_2D;
    info.format = m_vkFormat;
    info.extent = {width, height, 1};
    info.mipLevels = m_mipCount;
    info.arrayLayers = m_layerCount;
    info.samples = VK_SAMPLE_COUNT_1_BIT;
    info.tiling = linear ? VK_IMAGE_TILING_LINEAR : VK_IMAGE_TILING_OPTIMAL;
    info.usage = VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_TRANSFER_SRC_BIT;
    if (renderTarget)
        info.usage |= depthStencil ? VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT : VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
    if (m_flags & TextureFlags::kStorageMask) info.usage |= VK_IMAGE_USAGE_STORAGE_BIT;
    info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    info.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    KESTO_VK_CHECK(context->getAllocator()->createImage(info, VKMemoryUsage::GpuOnly, &m_image, &m_allocation, renderTarget));
    createDefaultView();

    VkCommandBuffer commandBuffer = context->lockTransferCommandBuffer();
    transition(commandBuffer, getRestingLayout());
    context->unlockTransferCommandBuffer();
}

VKTexture::~VKTexture() {
    VKGraphicContext* context = VKGraphicContext::get();
    VkDevice device = context->getDevice();
    if (device == VK_NULL_HANDLE) return;
    for (auto& [key, view] : m_attachmentViews) vkDestroyImageView(device, view, nullptr);
    if (m_defaultView) vkDestroyImageView(device, m_defaultView, nullptr);
    if (!m_wrapped && m_image) context->getAllocator()->destroyImage(m_image, m_allocation);
}

void VKTexture::createDefaultView() {
    if (m_aspect == VK_IMAGE_ASPECT_STENCIL_BIT) return;
    VkImageViewCreateInfo info{VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO};
    info.image = m_image;
    info.viewType = m_layerCount < 2 ? VK_IMAGE_VIEW_TYPE_2D : VK_IMAGE_VIEW_TYPE_2D_ARRAY;
    info.format = m_vkFormat;
    info.subresourceRange = {m_aspect & ~VkImageAspectFlags(VK_IMAGE_ASPECT_STENCIL_BIT), 0, m_mipCount, 0, m_layerCount};
    KESTO_VK_CHECK(vkCreateImageView(VKGraphicContext::get()->getDevice(), &info, nullptr, &m_defaultView));
}

VkImageLayout VKTexture::getRestingLayout() const {
    return (m_wrapped && (m_flags & TextureFlags::kPresentable)) ? VK_IMAGE_LAYOUT_PRESENT_SRC_KHR
                                                                  : VK_IMAGE_LAYOUT_GENERAL;
}

VkImageView VKTexture::getAttachmentView(uint16_t mip, uint16_t layer) {
    const uint32_t key = uint32_t(mip) << 16 | layer;
    auto it = m_attachmentViews.find(key);
    if (it != m_attachmentViews.end()) return it->second;
    VkImageViewCreateInfo info{VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO};
    info.image = m_image;
    info.viewType = VK_IMAGE_VIEW_TYPE_2D;
    info.format = m_vkFormat;
    info.subresourceRange = {m_aspect, mip, 1, layer, 1};
    VkImageView view = VK_NULL_HANDLE;
    KESTO_VK_CHECK(vkCreateImageView(VKGraphicContext::get()->getDevice(), &info, nullptr, &view));
    m_attachmentViews.emplace(key, view);
    VKGraphicContext::get()->setObjectName(uint64_t(view), VK_OBJECT_TYPE_IMAGE_VIEW,
                                            ("Attachment View: " + getName()).c_str());
    return view;
}

void VKTexture::transition(VkCommandBuffer commandBuffer, VkImageLayout newLayout) {
    if (!m_image) return;
    VkImageMemoryBarrier barrier{VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER};
    barrier.srcAccessMask = VK_ACCESS_MEMORY_WRITE_BIT;
    barrier.dstAccessMask = VK_ACCESS_MEMORY_READ_BIT | VK_ACCESS_MEMORY_WRITE_BIT;
    barrier.oldLayout = m_layout;
    barrier.newLayout = newLayout;
    barrier.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.image = m_image;
    barrier.subresourceRange = {m_aspect, 0, m_mipCount, 0, m_layerCount};
    vkCmdPipelineBarrier(commandBuffer, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, 0, 0,
                         nullptr, 0, nullptr, 1, &barrier);
    m_layout = newLayout;
}

void VKTexture::setDebugName(const char* name) {
    Texture::setDebugName(name);
    VKGraphicContext* context = VKGraphicContext::get();
    context->setObjectName(uint64_t(m_image), VK_OBJECT_TYPE_IMAGE, ("Image: " + getName()).c_str());
    context->setObjectName(uint64_t(m_defaultView), VK_OBJECT_TYPE_IMAGE_VIEW, ("Image View: " + getName()).c_str());
}

} // namespace Kesto
