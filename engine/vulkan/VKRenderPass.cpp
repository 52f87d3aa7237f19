// Vulkan structures are written as {sType} with every other member zero.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include "engine/vulkan/VKRenderPass.h"

#include <cstring>

#include "engine/vulkan/VKGraphicContext.h"

namespace Kesto {

// Turns a list of attachment formats and layouts into a Vulkan render pass and keeps the result
// for reuse. A request goes from the cache lookup to makeRenderPassLayout, which expands the
// description into plain create data, and then to createRenderPass, which hands that data to
// Vulkan. Clearing variants start from the same data and change load operations alone. Both caches
// share m_renderPassMutex, which the getters lock themselves, so none of them may be called with
// it already held.
uint64_t RenderPassDescription::hash() const {
    uint64_t h = 0xCBF29CE484222325ull;
    for (const RenderPassAttachment& a : attachments) {
        int32_t words[2] = {int32_t(a.format), int32_t(a.layout)};
        uint8_t bytes[8];
        std::memcpy(bytes, words, 8);
        for (uint8_t b : bytes) {
            h ^= b;
            h *= 0x100000001B3ull;
        }
    }
    return h;
}

RenderPassLayout makeRenderPassLayout(const RenderPassDescription& description) {
    RenderPassLayout layout;
    for (uint32_t i = 0; i < description.attachments.size(); ++i) {
        // Reference numbers are positions in the whole attachment list, not among the colours:
        // entries colour, depth, colour give colour references 0 and 2 and depth reference 1, so
        // fragment output 1 writes attachment 2.
        const RenderPassAttachment& entry = description.attachments[i];
        VkAttachmentDescription a{};
        a.format = entry.format;
        a.samples = VK_SAMPLE_COUNT_1_BIT;
        a.loadOp = VK_ATTACHMENT_LOAD_OP_LOAD;
        a.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
        a.stencilLoadOp = VK_ATTACHMENT_LOAD_OP_LOAD;
        a.stencilStoreOp = VK_ATTACHMENT_STORE_OP_STORE;
        // With equal initial and final layouts the pass hands an image back in the layout it
        // arrived in. The image must already be in entry.layout when the pass begins.
        a.initialLayout = entry.layout;
        a.finalLayout = entry.layout;
        layout.attachments.push_back(a);
        if (isDepthStencilFormat(entry.format)) {
            layout.hasDepthStencil = true;
            layout.depthStencilReference = {i, VK_IMAGE_LAYOUT_GENERAL};
        } else {
            layout.colourReferences.push_back({i, VK_IMAGE_LAYOUT_GENERAL});
        }
    }
    VkSubpassDependency& external = layout.dependencies[0];
    external.srcSubpass = VK_SUBPASS_EXTERNAL;
    external.dstSubpass = 0;
    external.srcStageMask = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT;
    external.dstStageMask = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT;
    external.srcAccessMask = 0;
    external.dstAccessMask = VK_ACCESS_COLOR_ATTACHMENT_READ_BIT | VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT;
    VkSubpassDependency& self = layout.dependencies[1];
    self.srcSubpass = 0;
    self.dstSubpass = 0;
    self.srcStageMask = VK_PIPELINE_STAGE_ALL_GRAPHICS_BIT;
    self.dstStageMask = VK_PIPELINE_STAGE_ALL_GRAPHICS_BIT;
    self.srcAccessMask = 0x7FF;
    self.dstAccessMask = 0x7FF;
    self.dependencyFlags = 0;
    // Everything the subpass did comes before every later command, and its attachment writes are
    // made visible to them, whatever reads or writes them next (sampling, copies, the next pass).
    VkSubpassDependency& out = layout.dependencies[2];
    out.srcSubpass = 0;
    out.dstSubpass = VK_SUBPASS_EXTERNAL;
    out.srcStageMask = VK_PIPELINE_STAGE_ALL_GRAPHICS_BIT;
    out.dstStageMask = VK_PIPELINE_STAGE_ALL_COMMANDS_BIT;
    out.srcAccessMask = VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT | VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_WRITE_BIT;
    out.dstAccessMask = VK_ACCESS_INPUT_ATTACHMENT_READ_BIT | VK_ACCESS_SHADER_READ_BIT |
                        VK_ACCESS_COLOR_ATTACHMENT_READ_BIT | VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT |
                        VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_READ_BIT | VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_WRITE_BIT |
                        VK_ACCESS_TRANSFER_READ_BIT | VK_ACCESS_TRANSFER_WRITE_BIT | VK_ACCESS_MEMORY_READ_BIT;
    out.dependencyFlags = 0;
    return layout;
}

namespace {

// The create info points into layout's vectors and its array of three dependencies, so layout must
// stay alive and unchanged until the call returns; Vulkan keeps none of these pointers.
VkRenderPass createRenderPass(VkDevice device, const RenderPassLayout& layout) {
    VkSubpassDescription subpass{};
    subpass.pipelineBindPoint = VK_PIPELINE_BIND_POINT_GRAPHICS;
    subpass.colorAttachmentCount = uint32_t(layout.colourReferences.size());
    subpass.pColorAttachments = layout.colourReferences.data();
    subpass.pDepthStencilAttachment = layout.hasDepthStencil ? &layout.depthStencilReference : nullptr;
    VkRenderPassCreateInfo info{VK_STRUCTURE_TYPE_RENDER_PASS_CREATE_INFO};
    info.attachmentCount = uint32_t(layout.attachments.size());
    info.pAttachments = layout.attachments.data();
    info.subpassCount = 1;
    info.pSubpasses = &subpass;
    info.dependencyCount = 3;
    info.pDependencies = layout.dependencies;
    VkRenderPass renderPass = VK_NULL_HANDLE;
    KESTO_VK_CHECK(vkCreateRenderPass(device, &info, nullptr, &renderPass));
    return renderPass;
}

} // namespace

VkRenderPass VKGraphicContext::getRenderPass(const RenderPassDescription& description) {
    // Held during creation as well, so two threads asking for the same new description cannot both
    // miss and create it twice.
    std::lock_guard<std::mutex> lock(m_renderPassMutex);
    auto it = m_renderPasses.find(description);
    if (it != m_renderPasses.end()) return it->second;
    VkRenderPass renderPass = createRenderPass(m_device, makeRenderPassLayout(description));
    m_renderPasses.emplace(description, renderPass);
    return renderPass;
}

VkRenderPass VKGraphicContext::getClearingRenderPass(const RenderPassDescription& description, uint32_t clearMask) {
    // Decided before locking: getRenderPass takes the same non-recursive mutex and would deadlock
    // if called under it.
    if (clearMask == 0) return getRenderPass(description);
    std::lock_guard<std::mutex> lock(m_renderPassMutex);
    for (const ClearingRenderPass& pass : m_clearingRenderPasses)
        if (pass.clearMask == clearMask && pass.description == description) return pass.renderPass;
    RenderPassLayout layout = makeRenderPassLayout(description);
    // Bit i of the mask clears the colour or depth of attachment i, bit 16 + i its stencil. Mask
    // 0x00020003 clears attachments 0 and 1 and the stencil of attachment 1. Stopping at 16 keeps
    // the two halves apart and the largest shift at 31.
    for (uint32_t i = 0; i < layout.attachments.size() && i < 16; ++i) {
        if (clearMask & (1u << i)) layout.attachments[i].loadOp = VK_ATTACHMENT_LOAD_OP_CLEAR;
        if (clearMask & (1u << (16 + i))) layout.attachments[i].stencilLoadOp = VK_ATTACHMENT_LOAD_OP_CLEAR;
    }
    // Load operations do not affect render pass compatibility, so pipelines built against the
    // plain pass of this description also work inside the clearing one.
    VkRenderPass renderPass = createRenderPass(m_device, layout);
    m_clearingRenderPasses.push_back({description, clearMask, renderPass});
    return renderPass;
}

// Reverse lookup by linear scan over the plain passes. A handle from getClearingRenderPass with a
// non-zero mask is not among them and yields an empty description, as does an unknown handle.
RenderPassDescription VKGraphicContext::getRenderPassDescription(VkRenderPass renderPass) {
    std::lock_guard<std::mutex> lock(m_renderPassMutex);
    for (const auto& [description, pass] : m_renderPasses)
        if (pass == renderPass) return description;
    return {};
}

size_t VKGraphicContext::getRenderPassCount() {
    std::lock_guard<std::mutex> lock(m_renderPassMutex);
    return m_renderPasses.size();
}

} // namespace Kesto
