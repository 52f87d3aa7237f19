// Vulkan structures are written as {sType} with every other member zero.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include "engine/vulkan/VKTexture.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/core/log/Log.h"
#include "engine/graphics/GraphicsSettings.h"
#include "engine/vulkan/VKGraphicContext.h"

namespace Kesto {

namespace {

// Bits 2 to 12 of the texture flags, the ones createSampler decodes. getSampler compares them with
// the bits of the existing sampler to see whether it is out of date.
constexpr uint32_t kSamplerBits = 0x1ffc;
constexpr uint32_t kGenerateMips = 0x4000;

// GPU objects of a texture given up by an in-place rebuild, destroyed with the deferred lists.
struct TextureRemains {
    // These handles are moved out of the texture, which forgets them, so the record is their only
    // owner until destroyRemains runs.
    VkImage image = VK_NULL_HANDLE;
    VKAllocation* allocation = nullptr;
    VkSampler sampler = VK_NULL_HANDLE;
    std::vector<VkImageView> views;
};

void destroyRemains(void* object) {
    auto* remains = static_cast<TextureRemains*>(object);
    VKGraphicContext* context = VKGraphicContext::get();
    // Without a device the handles can no longer be destroyed, and only the record itself is
    // freed. Views go before the image they refer to.
    if (VkDevice device = context->getDevice()) {
        for (VkImageView view : remains->views) vkDestroyImageView(device, view, nullptr);
        if (remains->sampler) vkDestroySampler(device, remains->sampler, nullptr);
        if (remains->image) context->getAllocator()->destroyImage(remains->image, remains->allocation);
    }
    delete remains;
}

// Counts the halvings of the largest side down to 1, plus the top level: 300x20 goes 300, 150, 75,
// 37, 18, 9, 4, 2, 1 and gives 9. A size of zero counts as 1, so the result is at least one level.
uint8_t fullChain(uint32_t w, uint32_t h, uint32_t d) {
    uint32_t largest = std::max({w, h, d, 1u}), levels = 1;
    while (largest > 1) largest >>= 1, ++levels;
    return uint8_t(levels);
}

VkSamplerAddressMode addressMode(uint32_t bits) {
    static const VkSamplerAddressMode modes[4] = {VK_SAMPLER_ADDRESS_MODE_REPEAT,
                                                  VK_SAMPLER_ADDRESS_MODE_MIRRORED_REPEAT,
                                                  VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE,
                                                  VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_BORDER};
    // The mask keeps the index inside the table, so callers may pass the flags shifted but with
    // higher bits still set.
    return modes[bits & 3];
}

} // namespace

// The aspect decides which views and barriers are legal for the image. A stencil-only format gets
// no default view, and a combined format needs both bits in its layout barriers.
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

// Wraps an image owned by someone else: the destructor destroys the views made here but not the
// image, and getSampler returns null. The RGBA8 in the description is only a placeholder for the
// base class; the Vulkan format passed in is the one used for views.
VKTexture::VKTexture(uint16_t width, uint16_t height, VkImage image, VkFormat vkFormat, uint32_t flags) {
    TextureDesc desc = TextureDesc::make2D(width, height, TextureFormat::RGBA8, 1, flags);
    initFromDesc(desc);
    m_image = image;
    m_vkFormat = vkFormat;
    m_aspect = VK_IMAGE_ASPECT_COLOR_BIT;
    m_wrapped = true;
    // The image is undefined until its first acquisition, which moves it to its resting layout.
    m_layout = VK_IMAGE_LAYOUT_UNDEFINED;
    // Comes last because the view is built from the image, format and aspect set above.
    createDefaultView();
}

VKTexture::VKTexture(uint16_t width, uint16_t height, uint8_t format, uint8_t mipCount, uint16_t layerCount,
                     uint32_t flags) {
    TextureDesc desc = TextureDesc::make2D(width, height, format, 1, flags);
    // A count of zero is taken as one, for mips and layers alike.
    desc.mipCount = mipCount ? mipCount : 1;
    desc.layerCount = layerCount ? layerCount : 1;
    describe(desc);
}

VKTexture::VKTexture(const TextureDesc& desc) { describe(desc); }

VKTexture::VKTexture(const TextureData& data, uint32_t flags) { upload(data, flags); }

// Creates a texture without contents: description, check, Vulkan objects, then a move to the
// resting layout recorded in the shared transfer command buffer. If the check fails it stops
// early, with no image made and the format set to Invalid.
void VKTexture::describe(const TextureDesc& desc) {
    initFromDesc(desc);
    if (m_depth == 0) m_depth = 1;
    if (m_layerCount == 0) m_layerCount = 1;
    if (m_mipCount == 0) m_mipCount = 1;
    if (!checkUsable()) return;
    createVulkanObjects();
    VKGraphicContext* context = VKGraphicContext::get();
    VkCommandBuffer commandBuffer = context->lockTransferCommandBuffer();
    transition(commandBuffer, getRestingLayout());
    context->unlockTransferCommandBuffer();
}

// Works out the Vulkan format and aspect, which the creation code relies on, and then decides
// whether the device can hold such a texture. A refusal is logged and turns m_format into Invalid,
// which is how users of the texture can recognise it.
bool VKTexture::checkUsable() {
    VKGraphicContext* context = VKGraphicContext::get();
    // The range test comes first so that a format number outside the enumeration is never passed
    // to the conversion.
    m_vkFormat = m_format < TextureFormat::kCount ? VKGraphicContext::toVkFormat(m_format) : VK_FORMAT_UNDEFINED;
    m_aspect = aspectOfFormat(m_format);
    const bool renderTarget = (m_flags & TextureFlags::kRenderTarget) != 0;
    const bool depthStencil = (m_aspect & (VK_IMAGE_ASPECT_DEPTH_BIT | VK_IMAGE_ASPECT_STENCIL_BIT)) != 0;
    const bool linear = (m_flags & TextureFlags::kLinearTiling) != 0;
    bool usable = m_vkFormat != VK_FORMAT_UNDEFINED && m_width > 0 && m_height > 0 &&
                  context->isFormatSupported(m_format, m_flags);
    if (usable && renderTarget) {
        VkFormatProperties properties;
        vkGetPhysicalDeviceFormatProperties(context->getPhysicalDevice(), m_vkFormat, &properties);
        // Linear and optimal tiling have separate feature sets, so the attachment bit must be
        // looked up in the set of the tiling the image will use.
        const VkFormatFeatureFlags features = linear ? properties.linearTilingFeatures : properties.optimalTilingFeatures;
        const VkFormatFeatureFlags needed =
            depthStencil ? VK_FORMAT_FEATURE_DEPTH_STENCIL_ATTACHMENT_BIT : VK_FORMAT_FEATURE_COLOR_ATTACHMENT_BIT;
        usable = (features & needed) == needed;
    }
    // Vulkan cube images are square and come in whole sets of six faces.
    if (usable && m_kind == 3 && (m_width != m_height || m_layerCount < 6 || m_layerCount % 6 != 0)) {
        printText("Cube texture %s is %ux%u with %u layers; cube textures need square faces in sets of six\n",
                  getDebugName().c_str(), m_width, m_height, m_layerCount);
        usable = false;
    }
    if (!usable) {
        printText("Texture format %s (%u) is not supported by the device for flags 0x%x; the texture is invalid\n",
                  textureFormatName(m_format), unsigned(m_format), m_flags);
        m_format = TextureFormat::Invalid;
    }
    return usable;
}

// Expects checkUsable to have succeeded, since it reads the format and aspect set there. It makes
// the image, the default view and, for textures without depth or stencil, the sampler; the image
// is left in the undefined layout for the caller to move on.
void VKTexture::createVulkanObjects() {
    VKGraphicContext* context = VKGraphicContext::get();
    // The requested mip count is replaced by the full chain, so upload must read m_mipCount again
    // after this call instead of relying on the number it set.
    if (m_flags & kGenerateMips) m_mipCount = fullChain(m_width, m_height, m_depth);
    const bool renderTarget = (m_flags & TextureFlags::kRenderTarget) != 0;
    const bool depthStencil = (m_aspect & (VK_IMAGE_ASPECT_DEPTH_BIT | VK_IMAGE_ASPECT_STENCIL_BIT)) != 0;

    VkImageCreateInfo info{VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO};
    info.imageType = m_depth < 2 ? VK_IMAGE_TYPE_2D : VK_IMAGE_TYPE_3D;
    // Vulkan allows a cube view only of an image created with this flag.
    if (m_kind == 3) info.flags = VK_IMAGE_CREATE_CUBE_COMPATIBLE_BIT;
    info.format = m_vkFormat;
    info.extent = {m_width, m_height, std::max<uint32_t>(m_depth, 1)};
    info.mipLevels = m_mipCount;
    info.arrayLayers = m_layerCount;
    info.samples = VK_SAMPLE_COUNT_1_BIT;
    info.tiling = (m_flags & TextureFlags::kLinearTiling) ? VK_IMAGE_TILING_LINEAR : VK_IMAGE_TILING_OPTIMAL;
    // Both transfer directions are needed: uploads write into the image, and generateMipmaps also
    // reads each level to fill the next.
    info.usage = VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_TRANSFER_SRC_BIT;
    if (renderTarget)
        info.usage |= depthStencil ? VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT : VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
    if (m_flags & TextureFlags::kStorageMask) info.usage |= VK_IMAGE_USAGE_STORAGE_BIT;
    info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    info.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    KESTO_VK_CHECK(context->getAllocator()->createImage(info, VKMemoryUsage::GpuOnly, &m_image, &m_allocation, renderTarget));
    m_layout = VK_IMAGE_LAYOUT_UNDEFINED;

    float texelBytes = getTextureFormatBytesPerPixel(m_format);
    // Compressed data is addressed in blocks of 4x4 texels, so the per-texel size is multiplied by
    // 16: 0.5 bytes per texel means 8 bytes per block. The alignment is at least 4 and spaces the
    // levels in the staging buffer.
    if (isBlockCompressedFormat(m_format)) texelBytes *= 16;
    m_blockAlignment = uint8_t(std::max(4.0f, texelBytes));
    m_minLod = 0;
    m_maxLod = uint8_t(m_mipCount - 1);
    createDefaultView();
    // A depth or stencil texture has no sampler yet at this point; getSampler makes one when first
    // asked.
    if (!m_wrapped && !depthStencil) {
        m_samplerState = m_flags & kSamplerBits;
        m_sampler = createSampler(m_flags, m_minLod, m_maxLod);
        m_samplerDirty = false;
    }
}

// The order of the tests matters: a cube also has six or more layers and would otherwise be taken
// for a 2D array.
VkImageViewType VKTexture::viewType() const {
    if (m_kind == 3) return VK_IMAGE_VIEW_TYPE_CUBE;
    if (m_depth >= 2) return VK_IMAGE_VIEW_TYPE_3D;
    return m_layerCount < 2 ? VK_IMAGE_VIEW_TYPE_2D : VK_IMAGE_VIEW_TYPE_2D_ARRAY;
}

void VKTexture::createDefaultView() {
    // With only a stencil aspect, removing the stencil bit below would leave an empty aspect mask,
    // which Vulkan does not accept.
    if (m_aspect == VK_IMAGE_ASPECT_STENCIL_BIT || !m_image) return;
    VkImageViewCreateInfo info{VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO};
    info.image = m_image;
    info.viewType = viewType();
    info.format = m_vkFormat;
    // A cube view takes the six faces of the first cube.
    const uint32_t layers = m_kind == 3 ? 6u : m_layerCount;
    // A view used for sampling may show depth or stencil but not both, so a combined format is
    // seen through its depth.
    info.subresourceRange = {m_aspect & ~VkImageAspectFlags(VK_IMAGE_ASPECT_STENCIL_BIT), 0, m_mipCount, 0, layers};
    KESTO_VK_CHECK(vkCreateImageView(VKGraphicContext::get()->getDevice(), &info, nullptr, &m_defaultView));
}

// Decodes the flags two bits at a time: address modes for U, V and W from bits 2, 4 and 6, the
// minifying and magnifying filters from bits 8 and 10, and the mip mode in bit 12. Flags of 0xA8
// put 2 in each address field, which is clamp to edge, and leave the filters linear.
VkSampler VKTexture::createSampler(uint32_t flags, uint8_t minLod, uint8_t maxLod) {
    VKGraphicContext* context = VKGraphicContext::get();
    VkSamplerCreateInfo info{VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO};
    info.addressModeU = addressMode(flags >> 2);
    info.addressModeV = addressMode(flags >> 4);
    info.addressModeW = addressMode(flags >> 6);
    const uint32_t minBits = (flags >> 8) & 3, magBits = (flags >> 10) & 3;
    // Only the value 1 means nearest. Values 2 and 3 filter linearly and also ask for anisotropy,
    // so on a device without that feature they fall back to plain linear filtering.
    info.minFilter = minBits == 1 ? VK_FILTER_NEAREST : VK_FILTER_LINEAR;
    info.magFilter = magBits == 1 ? VK_FILTER_NEAREST : VK_FILTER_LINEAR;
    info.mipmapMode = (flags & 0x1000) ? VK_SAMPLER_MIPMAP_MODE_NEAREST : VK_SAMPLER_MIPMAP_MODE_LINEAR;
    // Anisotropy only where the device has it switched on.
    const bool anisotropy = ((minBits & 2) || (magBits & 2)) && context->getEnabledFeatures().samplerAnisotropy;
    info.anisotropyEnable = anisotropy ? VK_TRUE : VK_FALSE;
    info.maxAnisotropy = anisotropy ? 4.0f : 1.0f;
    info.minLod = float(minLod);
    // Vulkan requires the maximum level to be no lower than the minimum, so a reversed range
    // collapses to the minimum.
    info.maxLod = float(std::max(minLod, maxLod));
    info.borderColor = VK_BORDER_COLOR_FLOAT_TRANSPARENT_BLACK;
    VkSampler sampler = VK_NULL_HANDLE;
    KESTO_VK_CHECK(vkCreateSampler(context->getDevice(), &info, nullptr, &sampler));
    return sampler;
}

// Returns the existing sampler as long as neither the sampler flags nor the mip range changed, and
// otherwise replaces it. The handle can therefore change between calls, so callers should ask
// again and not keep it.
VkSampler VKTexture::getSampler() {
    if (!m_image || m_wrapped) return VK_NULL_HANDLE;
    if (m_sampler && !m_samplerDirty && (m_flags & kSamplerBits) == m_samplerState) return m_sampler;
    VKGraphicContext* context = VKGraphicContext::get();
    // The old sampler is handed to the context and not destroyed on the spot, because commands
    // already recorded may still refer to it.
    if (m_sampler) context->releaseSampler(m_sampler);
    m_samplerState = m_flags & kSamplerBits;
    // The upper level is limited here and not in setMipRange, so m_maxLod keeps the value asked
    // for. On a texture with 9 levels, a range of 2 to 20 gives a sampler of 2 to 8.
    m_sampler = createSampler(m_flags, m_minLod, std::min<uint8_t>(m_maxLod, uint8_t(m_mipCount - 1)));
    m_samplerDirty = false;
    setObjectNames();
    return m_sampler;
}

// Makes no Vulkan call; the new range takes effect when getSampler is next called. A sampler
// fetched earlier keeps the old range.
void VKTexture::setMipRange(uint8_t first, uint8_t last) {
    m_minLod = first;
    m_maxLod = last;
    m_samplerDirty = true;
}

// Fills the texture from data: picks the levels to keep, creates the objects, copies the bytes to
// a staging buffer and records the copy to the image. The pixels are on the GPU only once the
// transfer command buffer has executed, though the caller's data is no longer read after this
// returns.
void VKTexture::upload(const TextureData& data, uint32_t flags) {
    VKGraphicContext* context = VKGraphicContext::get();
    initFromData(data, flags);
    if (m_layerCount == 0) m_layerCount = 1;
    // The count is held between 1 and the length of the per-level arrays, which bounds every index
    // used below.
    const uint32_t dataMips = std::min<uint32_t>(std::max<uint32_t>(data.mipCount, 1), TextureData::kMaxMips);
    const bool block = isBlockCompressedFormat(m_format);
    const uint32_t smallest = block ? 4u : 1u;

    // Drop top levels while the texture is larger than the maximum size.
    uint32_t first = 0, w = m_width, h = m_height, d = m_depth;
    const int32_t maxSize = getGraphicsSettings().maxTextureSize;
    // With a limit of 1024, a 4096x1024 texture drops two levels and becomes 1024x256, with first
    // = 2. The loop stops at the last level supplied, so a texture without mips keeps its size
    // even above the limit.
    while (maxSize >= 1 && (w > uint32_t(maxSize) || h > uint32_t(maxSize)) && first + 1 < dataMips) {
        w = std::max(smallest, w / 2);
        h = std::max(smallest, h / 2);
        d = std::max(1u, d / 2);
        ++first;
    }
    // The reduced size is stored before the check and the creation, since both read the members.
    // From here on level i of the image is level first + i of the data.
    m_width = uint16_t(w);
    m_height = uint16_t(h);
    m_depth = uint16_t(d);
    const uint32_t uploadLevels = dataMips - first;
    m_mipCount = uint8_t(uploadLevels);
    if (!checkUsable()) return;
    createVulkanObjects(); // the mip count becomes the full chain with flag 0x4000
    // Levels to copy, which may be fewer than the image has; the rest are then generated.
    const uint32_t levels = std::min<uint32_t>(uploadLevels, m_mipCount);

    // Staging layout: per kept level, every layer's bytes one after the other, padded.
    const float texel = getTextureFormatBytesPerPixel(m_format);
    uint32_t sizes[TextureData::kMaxMips] = {};
    uint64_t offsets[TextureData::kMaxMips] = {};
    uint64_t total = 0;
    for (uint32_t i = 0; i < levels; ++i) {
        const uint32_t lw = std::max(1u, w >> i), lh = std::max(1u, h >> i), ld = std::max(1u, d >> i);
        const uint32_t given = data.layer(0).size[first + i];
        // Used when the data gives no size. Compressed levels round up to whole blocks: 10x6
        // texels take 3 * 2 = 6 blocks, or 48 bytes at 8 bytes each.
        uint64_t computed = block ? uint64_t((lw + 3) / 4) * ((lh + 3) / 4) * uint64_t(texel * 16)
                                  : uint64_t(double(texel) * lw * lh * ld);
        // The size from layer 0 becomes the stride for every layer of the level, since one copy
        // region covers them all and expects them evenly spaced.
        sizes[i] = given ? given : uint32_t(computed);
        offsets[i] = total;
        const uint64_t levelBytes = uint64_t(sizes[i]) * m_layerCount;
        // Rounding by division also works for an alignment that is not a power of two. For a 4x4
        // texture of 1 byte per texel with 2 layers and 3 levels, the sizes are 16, 4 and 1, the
        // offsets 0, 32 and 40, and the total is 44 after the last 2 bytes are padded to 4.
        total += (levelBytes + m_blockAlignment - 1) / m_blockAlignment * m_blockAlignment;
    }
    m_stagingSize = uint32_t(total);
    if (total == 0) return;

    VkBufferCreateInfo bufferInfo{VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO};
    bufferInfo.size = total;
    bufferInfo.usage = VK_BUFFER_USAGE_TRANSFER_SRC_BIT;
    bufferInfo.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    VkBuffer staging = VK_NULL_HANDLE;
    VKAllocation* stagingAllocation = nullptr;
    KESTO_VK_CHECK(context->getAllocator()->createBuffer(bufferInfo, VKMemoryUsage::CpuToGpu, &staging, &stagingAllocation));
    auto* mapped = static_cast<uint8_t*>(context->getAllocator()->map(stagingAllocation));
    // Cleared first so that missing or short layers read as zeros and not as whatever the memory
    // held.
    std::memset(mapped, 0, total);
    for (uint32_t i = 0; i < levels; ++i)
        for (uint32_t l = 0; l < m_layerCount; ++l) {
            const uint8_t* source = data.layer(l).data[first + i];
            const uint32_t given = data.layer(l).size[first + i];
            // A layer whose level is missing or shorter than the level stays zero beyond its bytes.
            const uint32_t bytes = source ? (given ? std::min(given, sizes[i]) : sizes[i]) : 0;
            if (bytes) std::memcpy(mapped + offsets[i] + uint64_t(sizes[i]) * l, source, bytes);
        }
    context->getAllocator()->unmap(stagingAllocation);

    // The vector zeroes its elements, and a row length and image height of zero tell Vulkan that
    // the rows are tightly packed to the image extent, which is how the staging bytes are laid
    // out.
    std::vector<VkBufferImageCopy> regions(levels);
    for (uint32_t i = 0; i < levels; ++i) {
        VkBufferImageCopy& r = regions[i];
        r.bufferOffset = offsets[i];
        r.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, i, 0, m_layerCount};
        // For compressed formats the extent may be smaller than a block at the small levels;
        // Vulkan allows this where the region reaches the edge of the level.
        r.imageExtent = {std::max(1u, w >> i), std::max(1u, h >> i), std::max(1u, d >> i)};
    }
    VkCommandBuffer commandBuffer = context->lockTransferCommandBuffer();
    transition(commandBuffer, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL);
    vkCmdCopyBufferToImage(commandBuffer, staging, m_image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, levels,
                           regions.data());
    m_generateMips = (m_flags & kGenerateMips) && m_mipCount > levels;
    // When levels remain to be generated, the image stays in the transfer-destination layout,
    // which generateMipmaps expects. Otherwise it goes to its resting layout straight away.
    if (m_generateMips) context->queueTextureUpload(this);
    else transition(commandBuffer, getRestingLayout());
    // The copy has only been recorded, so the GPU has yet to read the staging buffer; it must
    // outlive this function and is handed to the context for that reason.
    context->deferStagingBuffer(staging);
    context->deferStagingAllocation(stagingAllocation);
    context->unlockTransferCommandBuffer();
}

// Completes what upload left open. Calling it again is harmless: m_generateMips is cleared by then
// and the image already rests, so transition returns without recording anything.
void VKTexture::finishUpload(VkCommandBuffer commandBuffer) {
    if (m_generateMips) generateMipmaps(commandBuffer);
    else transition(commandBuffer, getRestingLayout());
}

// Fills each level by shrinking the one above it, from level 1 down. Every level must be in the
// transfer-destination layout on entry, as upload leaves them, because the barriers name that as
// the old layout.
void VKTexture::generateMipmaps(VkCommandBuffer commandBuffer) {
    m_generateMips = false;
    if (!m_image) return;
    const VkImageLayout resting = getRestingLayout();
    VkFormatProperties properties;
    vkGetPhysicalDeviceFormatProperties(VKGraphicContext::get()->getPhysicalDevice(), m_vkFormat, &properties);
    // Vulkan permits a linear blit only if the format supports linear filtering; otherwise the
    // nearest texel is taken.
    const VkFilter filter = (properties.optimalTilingFeatures & VK_FORMAT_FEATURE_SAMPLED_IMAGE_FILTER_LINEAR_BIT)
                                ? VK_FILTER_LINEAR
                                : VK_FILTER_NEAREST;
    VkImageMemoryBarrier barrier{VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER};
    barrier.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.image = m_image;
    barrier.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, m_layerCount};
    // Changes the layout of one level across all layers. The source stage is fixed to transfer,
    // because each use here follows a copy or a blit.
    auto levelBarrier = [&](uint32_t level, VkImageLayout from, VkImageLayout to, VkAccessFlags srcAccess,
                            VkAccessFlags dstAccess, VkPipelineStageFlags dstStage) {
        barrier.subresourceRange.baseMipLevel = level;
        barrier.oldLayout = from;
        barrier.newLayout = to;
        barrier.srcAccessMask = srcAccess;
        barrier.dstAccessMask = dstAccess;
        vkCmdPipelineBarrier(commandBuffer, VK_PIPELINE_STAGE_TRANSFER_BIT, dstStage, 0, 0, nullptr, 0, nullptr, 1,
                             &barrier);
    };
    int32_t w = m_width, h = m_height;
    for (uint32_t i = 1; i < m_mipCount; ++i) {
        // Level i - 1 has just been written, by the upload or by the previous blit. The barrier
        // makes that write visible before the blit reads it.
        levelBarrier(i - 1, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL,
                     VK_ACCESS_TRANSFER_WRITE_BIT, VK_ACCESS_TRANSFER_READ_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT);
        VkImageBlit blit{};
        blit.srcSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, i - 1, 0, m_layerCount};
        blit.srcOffsets[1] = {w, h, 1};
        blit.dstSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, i, 0, m_layerCount};
        // Sides are halved and kept at 1 or more, so 8x4 goes to 4x2, 2x1 and 1x1.
        blit.dstOffsets[1] = {std::max(1, w / 2), std::max(1, h / 2), 1};
        vkCmdBlitImage(commandBuffer, m_image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, m_image,
                       VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &blit, filter);
        // The level has served as a source for the last time and can go to its resting layout.
        levelBarrier(i - 1, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, resting, VK_ACCESS_TRANSFER_READ_BIT,
                     VK_ACCESS_SHADER_READ_BIT, VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT);
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
    }
    // The last level is never a source, so it is still in the destination layout and needs a
    // barrier of its own. With a single level the loop does not run and this is the only barrier.
    levelBarrier(m_mipCount - 1, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, resting, VK_ACCESS_TRANSFER_WRITE_BIT,
                 VK_ACCESS_SHADER_READ_BIT, VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT);
    // These barriers bypass transition, so the tracked layout has to be set by hand or the next
    // transition would start from the wrong one.
    m_layout = resting;
}

// Destroys the objects at once, unlike releaseInPlace, so the GPU must have finished with the
// texture. If the device is already gone, there is nothing left to destroy them with.
VKTexture::~VKTexture() {
    VKGraphicContext* context = VKGraphicContext::get();
    VkDevice device = context->getDevice();
    if (device == VK_NULL_HANDLE) return;
    for (auto& [key, view] : m_attachmentViews) vkDestroyImageView(device, view, nullptr);
    // The list has a slot per level, and slots that getMipView never filled are null.
    for (VkImageView view : m_mipViews)
        if (view) vkDestroyImageView(device, view, nullptr);
    if (m_defaultView) vkDestroyImageView(device, m_defaultView, nullptr);
    if (m_sampler) vkDestroySampler(device, m_sampler, nullptr);
    if (!m_wrapped && m_image) context->getAllocator()->destroyImage(m_image, m_allocation);
}

// Moves the GPU objects into a record for deferred destruction, so that the texture can be rebuilt
// while earlier commands still use the old image. The caches are emptied too, since their views
// belong to the old image and would otherwise be returned for the new one.
void VKTexture::releaseInPlace() {
    if (m_wrapped) return;
    auto* remains = new TextureRemains();
    remains->image = m_image;
    remains->allocation = m_allocation;
    remains->sampler = m_sampler;
    for (auto& [key, view] : m_attachmentViews) remains->views.push_back(view);
    for (VkImageView view : m_mipViews)
        if (view) remains->views.push_back(view);
    if (m_defaultView) remains->views.push_back(m_defaultView);
    m_attachmentViews.clear();
    m_mipViews.clear();
    m_image = VK_NULL_HANDLE;
    m_allocation = nullptr;
    m_sampler = VK_NULL_HANDLE;
    m_defaultView = VK_NULL_HANDLE;
    m_layout = VK_IMAGE_LAYOUT_UNDEFINED;
    m_generateMips = false;
    VKGraphicContext::get()->deferDestroy(DeferredDestructionBlock::kTextures, remains, destroyRemains);
}

// Rebuilds the contents behind the same object, so pointers to the texture stay valid while its
// image, views and sampler handles change. The names are set again because they belong to the old
// handles.
void VKTexture::reinit(const TextureData& data, uint32_t flags) {
    if (m_image) releaseInPlace();
    upload(data, flags);
    setObjectNames();
}

// The layout in which the texture waits between uses. Apart from presentable wrapped images it is
// the general layout, which serves both sampling and storage access without a change in between.
VkImageLayout VKTexture::getRestingLayout() const {
    return (m_wrapped && (m_flags & TextureFlags::kPresentable)) ? VK_IMAGE_LAYOUT_PRESENT_SRC_KHR
                                                                 : VK_IMAGE_LAYOUT_GENERAL;
}

// Views of single levels are made on first request and kept. An index beyond the chain, or a
// texture without an image, gives null.
VkImageView VKTexture::getMipView(uint8_t mip) {
    if (!m_image || mip >= m_mipCount) return VK_NULL_HANDLE;
    if (m_mipViews.size() < m_mipCount) m_mipViews.resize(m_mipCount, VK_NULL_HANDLE);
    if (m_mipViews[mip]) return m_mipViews[mip];
    VkImageViewCreateInfo info{VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO};
    info.image = m_image;
    info.viewType = viewType();
    info.format = m_vkFormat;
    info.subresourceRange = {m_aspect, mip, 1, 0, m_kind == 3 ? 6u : m_layerCount};
    KESTO_VK_CHECK(vkCreateImageView(VKGraphicContext::get()->getDevice(), &info, nullptr, &m_mipViews[mip]));
    return m_mipViews[mip];
}

VkImageView VKTexture::getAttachmentView(uint16_t mip, uint16_t layer) {
    // The level sits in the upper 16 bits and the layer in the lower, so pairs cannot collide:
    // level 2, layer 5 gives 0x00020005.
    const uint32_t key = uint32_t(mip) << 16 | layer;
    auto it = m_attachmentViews.find(key);
    if (it != m_attachmentViews.end()) return it->second;
    VkImageViewCreateInfo info{VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO};
    info.image = m_image;
    info.viewType = m_depth >= 2 ? VK_IMAGE_VIEW_TYPE_3D : VK_IMAGE_VIEW_TYPE_2D;
    info.format = m_vkFormat;
    // An attachment view covers exactly one level and one layer. It keeps the full aspect, depth
    // and stencil together, unlike the default view used for sampling.
    info.subresourceRange = {m_aspect, mip, 1, layer, 1};
    VkImageView view = VK_NULL_HANDLE;
    KESTO_VK_CHECK(vkCreateImageView(VKGraphicContext::get()->getDevice(), &info, nullptr, &view));
    m_attachmentViews.emplace(key, view);
    // Named here because setObjectNames does not visit these views; a later rename leaves them
    // with the old name.
    VKGraphicContext::get()->setObjectName(uint64_t(view), VK_OBJECT_TYPE_IMAGE_VIEW,
                                           ("Attachment View: " + getDebugName()).c_str());
    return view;
}

// Moves the whole image, every level and layer, from the tracked layout to the new one. The
// tracking advances when the barrier is recorded, not when it runs, so command buffers must
// execute in the order in which they were recorded.
void VKTexture::transition(VkCommandBuffer commandBuffer, VkImageLayout newLayout) {
    if (!m_image) return;
    // Read-only layouts are folded into the general one, so a request for them on a resting
    // texture costs no barrier.
    if (newLayout == VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL ||
        newLayout == VK_IMAGE_LAYOUT_DEPTH_STENCIL_READ_ONLY_OPTIMAL)
        newLayout = VK_IMAGE_LAYOUT_GENERAL;
    // No barrier means no synchronisation either: two uses in the same layout, such as a storage
    // write and then a read, need a barrier from elsewhere.
    if (newLayout == m_layout) return;
    VkImageMemoryBarrier barrier{VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER};
    // The earlier and later uses are not known here, so the barrier waits for all commands and
    // covers all memory writes. An old layout of undefined lets Vulkan discard the contents, which
    // suits a fresh image.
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

// Names belong to handles, so this must run again whenever a handle is replaced, as getSampler and
// reinit do. Handles that do not exist yet are skipped.
void VKTexture::setObjectNames() {
    VKGraphicContext* context = VKGraphicContext::get();
    const std::string name = getDebugName();
    if (m_image) context->setObjectName(uint64_t(m_image), VK_OBJECT_TYPE_IMAGE, ("Image: " + name).c_str());
    if (m_defaultView)
        context->setObjectName(uint64_t(m_defaultView), VK_OBJECT_TYPE_IMAGE_VIEW, ("Image View: " + name).c_str());
    if (m_sampler && !(m_flags & TextureFlags::kPresentable))
        context->setObjectName(uint64_t(m_sampler), VK_OBJECT_TYPE_SAMPLER, ("Sampler: " + name).c_str());
}

void VKTexture::setName(const char* name) {
    // The base class goes first, because setObjectNames reads the name back through getDebugName.
    Texture::setName(name);
    setObjectNames();
}

void VKTexture::setDebugName(const char* name) {
    Texture::setDebugName(name);
    setObjectNames();
}

} // namespace Kesto
