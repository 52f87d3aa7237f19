// Vulkan structures are written as {sType} with every other member zero.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include "engine/vulkan/VKCommandContext.h"

#include <cstring>

#include "engine/graphics/GraphicContext.h"
#include "engine/vulkan/VKFrameBuffer.h"
#include "engine/vulkan/VKGraphicContext.h"
#include "engine/vulkan/VKShaderProgram.h"
#include "engine/vulkan/VKTexture.h"

namespace Kesto {

// Records a frame's graphics commands into one main command buffer, delaying each render pass
// until something needs it. Binding a target, viewport or scissor only changes stored state;
// opening a pass compares the bound target with the open one and ends the old pass if they differ.
// An opened pass is not written to the command buffer at once, so clears that arrive first become
// its load operations, while later ones are recorded as commands inside it. Recording must be
// begun before a pass can open, and ending it closes the open pass. The pipeline key follows the
// bound target and fixed-function state, and caches its hash until marked dirty.
uint32_t PipelineStateKey::getHash() {
    if (!dirty) return hash;
    // This is the 32-bit FNV-1a hash, fed one byte at a time. Feeding named fields instead of the
    // raw structure keeps the cached hash and the dirty mark out of the result. A new key field
    // has to be added here too, or keys differing only in it will hash alike.
    uint32_t h = 0x811C9DC5u;
    auto add = [&h](uint8_t b) {
        h ^= b;
        h *= 16777619u;
    };
    add(primitiveKind);
    add(blendStateId);
    add(depthStateId);
    add(stencilStateId);
    add(rasterizerStateId);
    add(vertexDeclarationId);
    const uint64_t pass = uint64_t(renderPass);
    // The handle goes in low byte first, all eight bytes, so two targets sharing a render pass
    // handle contribute the same bytes.
    for (int i = 0; i < 8; ++i) add(uint8_t(pass >> (8 * i)));
    add(targetIsSwapchain);
    add(polygonMode);
    hash = h;
    dirty = 0;
    return hash;
}

VKCommandContext::VKCommandContext(GraphicFrame* frame) : m_frame(frame) {
    VKGraphicContext* context = VKGraphicContext::get();
    VkDevice device = context->getDevice();

    VkCommandPoolCreateInfo poolInfo{VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO};
    // Lets each command buffer be reset individually, which is what allows vkBeginCommandBuffer to
    // restart the main buffer without resetting the whole pool.
    poolInfo.flags = VK_COMMAND_POOL_CREATE_RESET_COMMAND_BUFFER_BIT;
    poolInfo.queueFamilyIndex = uint32_t(context->getQueueFamilies().graphics);
    KESTO_VK_CHECK(vkCreateCommandPool(device, &poolInfo, nullptr, &m_commandPool));
    context->setObjectName(uint64_t(m_commandPool), VK_OBJECT_TYPE_COMMAND_POOL, "Graphic Context Command Pool");

    VkCommandBufferAllocateInfo allocInfo{VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO};
    allocInfo.commandPool = m_commandPool;
    allocInfo.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
    allocInfo.commandBufferCount = 1;
    KESTO_VK_CHECK(vkAllocateCommandBuffers(device, &allocInfo, &m_mainCommandBuffer));
    context->setObjectName(uint64_t(m_mainCommandBuffer), VK_OBJECT_TYPE_COMMAND_BUFFER,
                           "Graphic Context Main Command Buffer");
    KESTO_VK_CHECK(vkAllocateCommandBuffers(device, &allocInfo, &m_initCommandBuffer));
    context->setObjectName(uint64_t(m_initCommandBuffer), VK_OBJECT_TYPE_COMMAND_BUFFER,
                           "Graphic Context Initialisation Command Buffer");

    // These are totals for everything allocated between two pool resets: at most 25000 sets, and
    // 25000 descriptors of each type across them.
    VkDescriptorPoolSize sizes[4] = {{VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, 25000},
                                     {VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, 25000},
                                     {VK_DESCRIPTOR_TYPE_STORAGE_BUFFER, 25000},
                                     {VK_DESCRIPTOR_TYPE_STORAGE_IMAGE, 25000}};
    VkDescriptorPoolCreateInfo descriptorInfo{VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO};
    descriptorInfo.maxSets = 25000;
    descriptorInfo.poolSizeCount = 4;
    descriptorInfo.pPoolSizes = sizes;
    KESTO_VK_CHECK(vkCreateDescriptorPool(device, &descriptorInfo, nullptr, &m_descriptorPool));
}

VKCommandContext::~VKCommandContext() {
    VkDevice device = VKGraphicContext::get()->getDevice();
    if (device == VK_NULL_HANDLE) return;
    // Pools may not be destroyed while the GPU still uses what came from them, so the device is
    // drained first. Destroying the command pool also frees both command buffers.
    vkDeviceWaitIdle(device);
    vkDestroyDescriptorPool(device, m_descriptorPool, nullptr);
    vkDestroyCommandPool(device, m_commandPool, nullptr);
}

void VKCommandContext::beginRecording() {
    if (!m_recording) {
        VkDevice device = VKGraphicContext::get()->getDevice();
        // The reset frees every descriptor set taken from the pool, so sets from an earlier
        // recording must not be used again. Vulkan also requires that the GPU has finished with
        // them and with the main command buffer by this point.
        KESTO_VK_CHECK(vkResetDescriptorPool(device, m_descriptorPool, 0));
        VkCommandBufferBeginInfo begin{VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO};
        begin.flags = VK_COMMAND_BUFFER_USAGE_SIMULTANEOUS_USE_BIT;
        KESTO_VK_CHECK(vkBeginCommandBuffer(m_mainCommandBuffer, &begin));
        m_recording = true;
    }
    m_openPassTarget = nullptr;
    m_forceViewportScissor = true;
    m_vertexApplied = false;
    m_indexApplied = false;
    resetState();
    // Null selects the frame's own target. This runs after resetState so that viewport and scissor
    // end up covering that target, not whatever was bound before.
    bindFrameBuffer(nullptr);
}

void VKCommandContext::endRecording() {
    if (!m_recording) return;
    // A command buffer cannot be ended inside a render pass. This also writes out a pass that was
    // opened only by a clear.
    endRenderPass();
    KESTO_VK_CHECK(vkEndCommandBuffer(m_mainCommandBuffer));
    m_recording = false;
}

void VKCommandContext::resetState() {
    setKeyByte(m_key.blendStateId, 255);
    setKeyByte(m_key.depthStateId, 255);
    setKeyByte(m_key.stencilStateId, 255);
    setKeyByte(m_key.rasterizerStateId, 255);
    setKeyByte(m_key.polygonMode, 0);
    // The viewport itself is kept; only the scissor is widened back to it.
    m_scissor = m_viewport;
    resetBindings();
}

void VKCommandContext::bindTarget(FrameBuffer* frameBuffer) { bindFrameBuffer(static_cast<VKFrameBuffer*>(frameBuffer)); }
FrameBuffer* VKCommandContext::getBoundTarget() const { return getFrameBuffer(); }
void VKCommandContext::drawProgram(ShaderProgram* program, uint8_t primitiveKind, uint32_t instanceCount) {
    draw(static_cast<VKShaderProgram*>(program), primitiveKind, instanceCount);
}

VKCommandContext* vkCommands(const GraphicContext* context) {
    // The cast is unchecked, so the context must hold a Vulkan command context.
    return static_cast<VKCommandContext*>(context->getCommandContext());
}

// Does not end the open pass; openRenderPass notices the change later. Binding A, clearing,
// binding B, then binding A and clearing again therefore stays in one pass, since nothing opened a
// pass on B.
void VKCommandContext::bindFrameBuffer(VKFrameBuffer* frameBuffer) {
    VKGraphicContext* context = VKGraphicContext::get();
    m_target = frameBuffer ? frameBuffer : context->getFrameTarget(m_frame);
    m_key.renderPass = m_target ? m_target->getRenderPass() : VK_NULL_HANDLE;
    m_key.targetIsSwapchain = frameBuffer ? 0 : 1;
    m_key.dirty = 1;
    if (m_target) setViewport(0, 0, m_target->getWidth(), m_target->getHeight());
    // Four zeros make the scissor equal to the viewport, so this must follow setViewport or it
    // would pick up the previous target's size.
    setScissor(0, 0, 0, 0);
}

void VKCommandContext::setViewport(uint16_t x, uint16_t y, uint16_t width, uint16_t height) {
    m_viewport = {x, y, width, height};
}

void VKCommandContext::setScissor(uint16_t x, uint16_t y, uint16_t width, uint16_t height) {
    // The viewport is copied at this moment, so a later setViewport does not move the scissor.
    // Only all four zeros mean this; a zero width with a nonzero x is stored as given.
    if (x == 0 && y == 0 && width == 0 && height == 0) m_scissor = m_viewport;
    else m_scissor = {x, y, width, height};
}

// Opens the pass in bookkeeping only and returns false when nothing can be recorded. The previous
// target's pass is ended before the new target is checked, so it is closed even if the new one
// cannot open.
bool VKCommandContext::openRenderPass() {
    if (m_openPassTarget) {
        if (m_openPassTarget == m_target) return true;
        endRenderPass();
    }
    if (!m_target || m_target->getFramebuffer() == VK_NULL_HANDLE || !m_recording) return false;
    ++m_renderPassBegins;
    ++VKGraphicContext::get()->stats().renderPassBegins;
    m_openPassTarget = m_target;
    m_passRecorded = false;
    m_passClearMask = 0;
    // The viewport's vertical direction depends on the target, so it must be recorded again even
    // if its rectangle is unchanged.
    m_forceViewportScissor = true;
    return true;
}

void VKCommandContext::recordRenderPassBegin() {
    if (!m_openPassTarget || m_passRecorded) return;
    VKGraphicContext* context = VKGraphicContext::get();
    VkRenderPassBeginInfo begin{VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO};
    // The render pass is chosen here, once the set of folded clears is known. Pipelines are keyed
    // on the target's own render pass, and Vulkan's compatibility rules ignore load operations, so
    // a variant differing only in those still accepts them.
    begin.renderPass = context->getClearingRenderPass(m_openPassTarget->getDescription(), m_passClearMask);
    begin.framebuffer = m_openPassTarget->getFramebuffer();
    begin.renderArea = {{0, 0}, {m_openPassTarget->getWidth(), m_openPassTarget->getHeight()}};
    if (m_passClearMask) {
        // Clear values are indexed by attachment number, so the count covers all attachments.
        // Slots whose attachment is not cleared are ignored.
        begin.clearValueCount = m_openPassTarget->getAttachmentCount();
        begin.pClearValues = m_passClearValues;
    }
    vkCmdBeginRenderPass(m_mainCommandBuffer, &begin, VK_SUBPASS_CONTENTS_INLINE);
    m_passRecorded = true;
    VkBuffer defaultVertexBuffer = context->getDefaultVertexBuffer();
    if (defaultVertexBuffer) {
        const VkDeviceSize offset = 0;
        // Fills binding 1 alone, at the start of each recorded pass.
        vkCmdBindVertexBuffers(m_mainCommandBuffer, 1, 1, &defaultVertexBuffer, &offset);
    }
}

// Unlike openRenderPass, this writes the pass to the command buffer, after which clears can no
// longer become load operations.
bool VKCommandContext::beginRenderPassIfNeeded() {
    if (!openRenderPass()) return false;
    recordRenderPassBegin();
    return true;
}

void VKCommandContext::endRenderPass() {
    if (!m_openPassTarget) return;
    // A pass that only clears still clears.
    recordRenderPassBegin();
    // The pass's outgoing dependency publishes its attachments to every later command (see
    // makeRenderPassLayout): no barrier is recorded after it.
    vkCmdEndRenderPass(m_mainCommandBuffer);
    m_openPassTarget = nullptr;
}

void VKCommandContext::clear(uint32_t flags, uint32_t stencilValue, float red, float green, float blue, float alpha,
                             float depthValue) {
    if (!openRenderPass()) return;
    VkClearValue colourValue{};
    colourValue.color.float32[0] = red;
    colourValue.color.float32[1] = green;
    colourValue.color.float32[2] = blue;
    colourValue.color.float32[3] = alpha;
    VkClearValue depthStencilValue{};
    depthStencilValue.depthStencil = {depthValue, stencilValue};
    // Bit 1 of flags asks for colour, 2 for depth and 4 for stencil; colour counts only if the
    // target has colour attachments.
    const bool colour = (flags & 1) && m_target->getColourCount() > 0;
    // A depth-stencil texture is cleared whole when either aspect is asked for.
    VkImageAspectFlags depthStencil = 0;
    if (flags & 6) {
        const FrameBufferAttachment& depth = m_target->getDepth();
        const FrameBufferAttachment& stencil = m_target->getStencil();
        if (depth.texture && depth.texture == stencil.texture)
            depthStencil = VK_IMAGE_ASPECT_DEPTH_BIT | VK_IMAGE_ASPECT_STENCIL_BIT;
        else if (depth.texture && (flags & 2))
            depthStencil = VK_IMAGE_ASPECT_DEPTH_BIT;
        else if ((flags & 4) && stencil.texture)
            depthStencil = VK_IMAGE_ASPECT_STENCIL_BIT;
    }
    if (!colour && !depthStencil) return;

    if (!m_passRecorded) {
        // Nothing is recorded in the pass yet: the clear becomes its load operations.
        const RenderPassDescription& description = m_target->getDescription();
        // The low 16 mask bits stand for colour or depth of attachment i and the high 16 for
        // stencil, hence the limit of 16. Two colour attachments followed by a combined
        // depth-stencil one, cleared with flags 7, set bits 0, 1, 2 and 18, giving 0x40007. The
        // mask accumulates, so a colour clear and then a depth clear share one pass begin, and a
        // repeated clear just replaces the value.
        for (uint32_t i = 0; i < description.attachments.size() && i < 16; ++i) {
            if (isDepthStencilFormat(description.attachments[i].format)) {
                if (!depthStencil) continue;
                if (depthStencil & VK_IMAGE_ASPECT_DEPTH_BIT) m_passClearMask |= 1u << i;
                if (depthStencil & VK_IMAGE_ASPECT_STENCIL_BIT) m_passClearMask |= 1u << (16 + i);
                m_passClearValues[i] = depthStencilValue;
            } else if (colour) {
                m_passClearMask |= 1u << i;
                m_passClearValues[i] = colourValue;
            }
        }
        return;
    }

    // The pass has already begun, so the clear must be a command that takes its place among those
    // recorded so far. There is one entry per colour attachment and one for depth-stencil.
    VkClearAttachment entries[FrameBuffer::kMaxColourAttachments + 1];
    uint32_t count = 0;
    if (colour) {
        for (uint32_t i = 0; i < m_target->getColourCount(); ++i) {
            VkClearAttachment& e = entries[count++];
            e.aspectMask = VK_IMAGE_ASPECT_COLOR_BIT;
            e.colorAttachment = i;
            e.clearValue = colourValue;
        }
    }
    if (depthStencil) {
        VkClearAttachment& e = entries[count++];
        e = VkClearAttachment{};
        e.aspectMask = depthStencil;
        e.clearValue = depthStencilValue;
    }
    VkClearRect rect{};
    // Covers the full target whatever the current scissor, which vkCmdClearAttachments does not
    // apply.
    rect.rect = {{0, 0}, {m_target->getWidth(), m_target->getHeight()}};
    rect.baseArrayLayer = 0;
    rect.layerCount = 1;
    vkCmdClearAttachments(m_mainCommandBuffer, count, entries, 1, &rect);
}

void VKCommandContext::applyViewportAndScissor() {
    if (m_viewport != m_appliedViewport || m_forceViewportScissor) {
        VkViewport v{};
        const VKTexture* first = m_target && m_target->getColourCount() ? m_target->colourTexture(0) : nullptr;
        const bool flip = first && (first->getFlags() & TextureFlags::kPresentable);
        v.x = m_viewport.x;
        v.width = m_viewport.width;
        // A negative height turns the image upside down, with y moved to the opposite edge so the
        // same area is covered. A viewport at y 0 with height 720 is recorded as y 720 and height
        // -720.
        if (flip) {
            v.y = float(m_viewport.y) + float(m_viewport.height);
            v.height = -float(m_viewport.height);
        } else {
            v.y = m_viewport.y;
            v.height = m_viewport.height;
        }
        v.minDepth = 0.0f;
        v.maxDepth = 1.0f;
        vkCmdSetViewport(m_mainCommandBuffer, 0, 1, &v);
        m_recordedViewport = v;
        m_appliedViewport = m_viewport;
    }
    if (m_scissor != m_appliedScissor || m_forceViewportScissor) {
        VkRect2D s{{m_scissor.x, m_scissor.y}, {m_scissor.width, m_scissor.height}};
        vkCmdSetScissor(m_mainCommandBuffer, 0, 1, &s);
        m_appliedScissor = m_scissor;
    }
    // Cleared only after both checks, since the viewport and the scissor each depend on it.
    m_forceViewportScissor = false;
}

} // namespace Kesto
