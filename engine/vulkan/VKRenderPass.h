#pragma once
// Render passes are cached by the list of their attachments' formats and layouts.

#include <vulkan/vulkan.h>

#include <cstdint>
#include <vector>

namespace Kesto {

struct RenderPassAttachment {
    VkFormat format = VK_FORMAT_UNDEFINED;
    VkImageLayout layout = VK_IMAGE_LAYOUT_UNDEFINED;
    bool operator==(const RenderPassAttachment& o) const { return format == o.format && layout == o.layout; }
};
static_assert(sizeof(RenderPassAttachment) == 8, "an attachment entry is 8 bytes");

struct RenderPassDescription {
    std::vector<RenderPassAttachment> attachments;
    bool operator==(const RenderPassDescription& o) const { return attachments == o.attachments; }
    // 64-bit FNV-1a over the bytes of every entry in order.
    uint64_t hash() const;
};

struct RenderPassDescriptionHash {
    size_t operator()(const RenderPassDescription& d) const { return size_t(d.hash()); }
};

inline bool isDepthStencilFormat(VkFormat format) {
    return format >= VK_FORMAT_D16_UNORM && format <= VK_FORMAT_D32_SFLOAT_S8_UINT;
}

// Everything vkCreateRenderPass is given for a description: attachments loaded and stored, the
// depth or stencil entry (the last one) as depth-stencil reference, every other entry a colour
// reference, one graphics subpass and its three dependencies: into the pass, within it, and out of
// it (the last publishes what the pass wrote to every later command, as a barrier after the pass
// would).
struct RenderPassLayout {
    std::vector<VkAttachmentDescription> attachments;
    std::vector<VkAttachmentReference> colourReferences;
    bool hasDepthStencil = false;
    VkAttachmentReference depthStencilReference{};
    VkSubpassDependency dependencies[3]{};
};
RenderPassLayout makeRenderPassLayout(const RenderPassDescription& description);

} // namespace Kesto
