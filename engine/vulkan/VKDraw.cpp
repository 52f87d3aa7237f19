// Draw submission: the bindings of the command context, the pipeline of the current key, the
// per-draw descriptor sets written from the binding tables, and the draw command.
// Vulkan structures are written as {sType} with every other member zero.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include <cstring>

#include "engine/core/log/Log.h"
#include "engine/graphics/GraphicsSettings.h"
#include "engine/graphics/RenderStates.h"
#include "engine/vulkan/VKBuffers.h"
#include "engine/vulkan/VKCommandContext.h"
#include "engine/vulkan/VKDescriptors.h"
#include "engine/vulkan/VKGraphicContext.h"
#include "engine/vulkan/VKShader.h"
#include "engine/vulkan/VKShaderProgram.h"
#include "engine/vulkan/VKTexture.h"

namespace Kesto {

namespace {

// Records draws from state that was set beforehand. The setters only store slices, textures and
// samplers in per-stage tables and upload any CPU bytes that come along, except for storage
// buffers, whose bytes wait until a draw reads them. A draw then fetches the pipeline for the
// current key, opens the render pass, rebinds vertex and index buffers if they changed, and writes
// new descriptor sets from the tables. If a step fails, the draw is counted as skipped and no draw
// command is recorded. Shader-written buffers get a barrier after the draw, which ends the render
// pass.
VkBuffer vkBufferOf(GpuBufferBase* buffer) {
    if (!buffer) return VK_NULL_HANDLE;
    if (auto* v = dynamic_cast<VKVertexBuffer*>(buffer)) return v->storage().getBuffer();
    if (auto* i = dynamic_cast<VKIndexBuffer*>(buffer)) return i->storage().getBuffer();
    if (auto* c = dynamic_cast<VKGpuBuffer*>(buffer)) return c->storage().getBuffer();
    return VK_NULL_HANDLE;
}

// The slot of a table, grown to the settings' count; null beyond it (with a message).
template <typename T>
T* slotOf(std::vector<T>* tables, uint32_t stage, uint32_t slot, uint32_t countIndex, const char* what) {
    if (stage >= ShaderStage::kCount) return nullptr;
    // The configured counts lie in one array, one run of stages per table: constant buffers start
    // at 0, textures at 3 and storage buffers at 6. The texture count of stage 1 is therefore
    // slotCounts[4].
    const uint32_t count = getGraphicsSettings().slotCounts[countIndex + stage];
    if (slot >= count) {
        logMessage("[graphics] %s slot %u of stage %u is beyond the %u slots configured\n", what, slot, stage, count);
        return nullptr;
    }
    std::vector<T>& table = tables[stage];
    // Grows to the full count in one go, so the table stays empty until its first use and readers
    // must check its size. The returned pointer is for immediate use, as a later resize would move
    // the entries.
    if (table.size() < count) table.resize(count);
    return &table[slot];
}

} // namespace

// Forgets every binding, so that nothing from earlier recording leaks into the next draws. With
// the applied flags cleared, the next draw binds its vertex and index buffers again.
void VKCommandContext::resetBindings() {
    m_vertexSlice = BufferSlice{};
    m_indexSlice = BufferSlice{};
    m_vertexApplied = false;
    m_indexApplied = false;
    m_key.vertexDeclarationId = 255;
    m_key.dirty = 1;
    for (uint32_t s = 0; s < ShaderStage::kCount; ++s) {
        // Assigning the table's own size resets the entries but keeps the length and the memory.
        m_constantBuffers[s].assign(m_constantBuffers[s].size(), BufferSlice{});
        m_textures[s].assign(m_textures[s].size(), TextureBinding{});
        m_storageBuffers[s].assign(m_storageBuffers[s].size(), StorageBufferBinding{});
    }
}

// New bytes are uploaded even when the range is the one already bound; in that case only the
// contents change and no new bind command is needed.
void VKCommandContext::setVertexSlice(const BufferSlice& slice) {
    if (slice.data) uploadSlice(slice);
    BufferSlice bound = slice;
    // The CPU pointer is dropped before comparing and storing. It would otherwise make equal
    // ranges look different, and the caller's memory need not outlive this call.
    bound.data = nullptr;
    if (!(bound == m_vertexSlice)) {
        m_vertexSlice = bound;
        m_vertexApplied = false;
    }
    // The vertex layout is part of the pipeline key; 255 stands for no declaration and is also
    // used when the slice has no buffer.
    setKeyByte(m_key.vertexDeclarationId, slice.buffer ? slice.declarationId : uint8_t(255));
}

// Works like setVertexSlice but leaves the pipeline key alone. The index width travels in the
// slice's size as the kIndex32Bit flag, so it must survive in the stored copy.
void VKCommandContext::setIndexSlice(const BufferSlice& slice) {
    if (slice.data) uploadSlice(slice);
    BufferSlice bound = slice;
    bound.data = nullptr;
    if (!(bound == m_indexSlice)) {
        m_indexSlice = bound;
        m_indexApplied = false;
    }
}

void VKCommandContext::setConstantBuffer(uint32_t stage, uint32_t slot, const BufferSlice& slice) {
    BufferSlice* entry = slotOf(m_constantBuffers, stage, slot, 0, "constant buffer");
    if (!entry) return;
    if (slice.data) uploadSlice(slice);
    *entry = slice;
    // The bytes are already uploaded, so the table keeps only the GPU range and no pointer into
    // the caller's memory.
    entry->data = nullptr;
}

// Unlike the constant buffers, the slice keeps its CPU pointer: bindDescriptorSets uploads the
// bytes when a draw first reads the slot. The caller's memory must stay valid until then or until
// the slot is bound again.
void VKCommandContext::setStorageBuffer(uint32_t stage, uint32_t slot, const BufferSlice& slice, uint8_t access) {
    StorageBufferBinding* entry = slotOf(m_storageBuffers, stage, slot, 6, "storage buffer");
    if (!entry) return;
    entry->slice = slice;
    entry->access = slice.buffer ? access : 0;
}

void VKCommandContext::bindTexture(uint32_t stage, uint32_t slot, Texture* texture, int32_t sampler) {
    TextureBinding* entry = slotOf(m_textures, stage, slot, 3, "texture");
    if (!entry) return;
    // A texture whose format is still invalid counts as unbound, which makes a program that reads
    // the slot skip its draw.
    if (texture && texture->getFormat() == TextureFormat::Invalid) texture = nullptr;
    entry->texture = texture;
    // The old sampler may stay in an emptied slot; bindDescriptorSets checks the texture first, so
    // it is not used.
    if (!texture) return;
    // The texture's own sampler, or one shared by every binding of the same sampler state for the
    // life of the context: never a new sampler per bind.
    if (sampler == -1) {
        entry->sampler = static_cast<VKTexture*>(texture)->getSampler();
        return;
    }
    // The mip range is part of the sampler state: 10 mips give a last mip of 9. A count of 0 is
    // handled apart, since subtracting 1 would wrap round to 255.
    const uint8_t lastMip = texture->getMipCount() ? uint8_t(texture->getMipCount() - 1) : 0;
    entry->sampler = getSampler(samplerStateKey(uint32_t(sampler), 0, lastMip));
}

Texture* VKCommandContext::getTexture(uint32_t stage, uint32_t slot) const {
    // A table that has not grown yet has size 0, so a slot that was never bound reads as null
    // instead of out of range.
    if (stage >= ShaderStage::kCount || slot >= m_textures[stage].size()) return nullptr;
    return m_textures[stage][slot].texture;
}

// Brings the command buffer to the point where only the draw command is missing. False means that
// the draw must not be recorded; the render pass may have been opened all the same, because the
// descriptor sets come last.
bool VKCommandContext::prepareDraw(VKShaderProgram* program, uint8_t primitiveKind) {
    if (!program || !m_recording) return false;
    // Has to precede getPipeline, as the primitive kind is part of the key the pipeline is looked
    // up by.
    setKeyByte(m_key.primitiveKind, primitiveKind);
    VkPipeline pipeline = program->getPipeline(m_key);
    // Leaving here, before the render pass is begun, keeps a program without a pipeline from
    // opening a pass for nothing.
    if (!pipeline) return false;
    if (!beginRenderPassIfNeeded()) return false;
    applyViewportAndScissor();
    if (!m_vertexApplied) {
        if (VkBuffer buffer = vkBufferOf(m_vertexSlice.buffer)) {
            const VkDeviceSize offset = m_vertexSlice.offset;
            vkCmdBindVertexBuffers(m_mainCommandBuffer, 0, 1, &buffer, &offset);
        }
        // Set even when there is no buffer to bind, so the lookup is not repeated on each draw;
        // the next changed slice clears it.
        m_vertexApplied = true;
    }
    if (!m_indexApplied) {
        if (VkBuffer buffer = vkBufferOf(m_indexSlice.buffer))
            vkCmdBindIndexBuffer(m_mainCommandBuffer, buffer, m_indexSlice.offset,
                                 (m_indexSlice.size & BufferSlice::kIndex32Bit) ? VK_INDEX_TYPE_UINT32
                                                                                : VK_INDEX_TYPE_UINT16);
        m_indexApplied = true;
    }
    vkCmdBindPipeline(m_mainCommandBuffer, VK_PIPELINE_BIND_POINT_GRAPHICS, pipeline);
    return bindDescriptorSets(program);
}

// Allocates new sets for each draw instead of rewriting old ones, because sets used by commands
// already recorded must not change before the GPU has run them. Returns false, with nothing bound,
// if a layout, a set or a binding the program reads is missing.
bool VKCommandContext::bindDescriptorSets(VKShaderProgram* program) {
    VkDevice device = VKGraphicContext::get()->getDevice();
    const bool compute = program->isCompute();
    VkDescriptorSetLayout layouts[2] = {};
    uint32_t setCount = 0;
    // Set numbers follow the stages: a compute program has set 0 alone, a graphics program has its
    // vertex bindings in set 0 and its fragment bindings in set 1. A graphics program must
    // therefore have both shaders.
    if (compute) {
        layouts[setCount++] = program->getStageShader(ShaderStage::kCompute)->getDescriptorSetLayout();
    } else {
        layouts[setCount++] = program->getStageShader(ShaderStage::kVertex)->getDescriptorSetLayout();
        layouts[setCount++] = program->getStageShader(ShaderStage::kFragment)->getDescriptorSetLayout();
    }
    for (uint32_t i = 0; i < setCount; ++i)
        if (!layouts[i] || !program->getPipelineLayout()) return false;
    VkDescriptorSetAllocateInfo allocate{VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO};
    allocate.descriptorPool = m_descriptorPool;
    allocate.descriptorSetCount = setCount;
    allocate.pSetLayouts = layouts;
    VkDescriptorSet sets[2] = {};
    const VkResult result = vkAllocateDescriptorSets(device, &allocate, sets);
    if (result != VK_SUCCESS || !sets[0] || (setCount == 2 && !sets[1])) {
        // An exhausted pool would fail for each remaining draw of the frame, so the message is
        // held back once it has been logged.
        if (!m_poolExhaustionReported) {
            logMessage(
                "[graphics] descriptor sets cannot be allocated (%s); draws are skipped until the frame slot "
                "comes round again\n",
                VKGraphicContext::getResultName(result));
            m_poolExhaustionReported = true;
        }
        return false;
    }

    // Also discards barriers collected for an earlier draw that was then skipped.
    m_bufferBarriers.clear();
    m_writes.clear();
    m_bufferInfos.clear();
    m_imageInfos.clear();
    // Reserved up front: the writes point into these vectors.
    m_bufferInfos.reserve(program->getBufferDescriptorCount());
    m_imageInfos.reserve(program->getImageDescriptorCount());
    m_writes.reserve(program->getBufferDescriptorCount() + program->getImageDescriptorCount());
    // A missing binding only clears this flag and the loop goes on; the decision falls after all
    // stages have been visited.
    bool complete = true;
    auto addBuffer = [&](VkDescriptorSet set, uint32_t binding, VkDescriptorType type, const BufferSlice& slice) {
        VkBuffer buffer = vkBufferOf(slice.buffer);
        // Pushing beyond the reserved capacity would reallocate the vector and leave earlier
        // writes pointing at freed memory, so a surplus descriptor makes the draw incomplete
        // instead.
        if (!buffer || m_bufferInfos.size() >= m_bufferInfos.capacity()) {
            complete = false;
            return;
        }
        // Vulkan does not allow a range of 0, so a slice without a size covers the buffer from its
        // offset to the end.
        m_bufferInfos.push_back({buffer, slice.offset, slice.byteSize() ? slice.byteSize() : VK_WHOLE_SIZE});
        VkWriteDescriptorSet w{VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET};
        w.dstSet = set;
        w.dstBinding = binding;
        w.descriptorCount = 1;
        w.descriptorType = type;
        w.pBufferInfo = &m_bufferInfos.back();
        m_writes.push_back(w);
    };
    for (uint32_t s = 0; s < ShaderStage::kCount; ++s) {
        if (!program->getStageShader(s)) continue;
        // Vertex and compute stages both write to set 0; they never meet, since a program is
        // either graphics or compute.
        VkDescriptorSet set = (s == ShaderStage::kFragment) ? sets[1] : sets[0];
        for (const ShaderSlotBinding& b : program->getConstantBufferSlots(s)) {
            const BufferSlice empty;
            // A slot beyond the grown table yields an empty slice, which addBuffer reports as
            // missing.
            const BufferSlice& slice = b.slot < m_constantBuffers[s].size() ? m_constantBuffers[s][b.slot] : empty;
            addBuffer(set, b.binding, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, slice);
        }
        for (const ShaderSlotBinding& b : program->getTextureSlots(s)) {
            const TextureBinding* entry = b.slot < m_textures[s].size() ? &m_textures[s][b.slot] : nullptr;
            auto* texture = entry ? static_cast<VKTexture*>(entry->texture) : nullptr;
            if (!texture || !texture->getDefaultView() || !entry->sampler ||
                m_imageInfos.size() >= m_imageInfos.capacity()) {
                complete = false;
                continue;
            }
            // The layout named here must be the one the image is in when the shader samples it, so
            // textures have to be back in their resting layout before the draw.
            m_imageInfos.push_back({entry->sampler, texture->getDefaultView(), texture->getRestingLayout()});
            VkWriteDescriptorSet w{VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET};
            w.dstSet = set;
            w.dstBinding = b.binding;
            w.descriptorCount = 1;
            w.descriptorType = VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER;
            w.pImageInfo = &m_imageInfos.back();
            m_writes.push_back(w);
        }
        for (const ShaderSlotBinding& b : program->getStorageBufferSlots(s)) {
            StorageBufferBinding empty;
            StorageBufferBinding& entry = b.slot < m_storageBuffers[s].size() ? m_storageBuffers[s][b.slot] : empty;
            // The entry is a reference into the table, so clearing the pointer after the upload
            // means that later draws with the same binding do not copy the bytes again.
            if (entry.slice.data && entry.slice.buffer) {
                uploadSlice(entry.slice);
                entry.slice.data = nullptr;
            }
            addBuffer(set, b.binding, VK_DESCRIPTOR_TYPE_STORAGE_BUFFER, entry.slice);
            // The barrier is only collected here; draw records it after the draw command, so that
            // later shader reads and writes wait for this draw's writes.
            if (entry.slice.buffer && (entry.access == 1 || entry.access == 2)) {
                VkBufferMemoryBarrier barrier{VK_STRUCTURE_TYPE_BUFFER_MEMORY_BARRIER};
                barrier.srcAccessMask = VK_ACCESS_SHADER_WRITE_BIT;
                barrier.dstAccessMask = VK_ACCESS_SHADER_READ_BIT | VK_ACCESS_SHADER_WRITE_BIT;
                barrier.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
                barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
                barrier.buffer = vkBufferOf(entry.slice.buffer);
                barrier.offset = entry.slice.offset;
                barrier.size = entry.slice.byteSize() ? entry.slice.byteSize() : VK_WHOLE_SIZE;
                m_bufferBarriers.push_back(barrier);
            }
        }
        // Storage images are not bound by this context yet: programs reading them are not drawn.
        if (!program->getStorageImageSlots(s).empty()) complete = false;
        // 0xFFFFFFFF means that the stage has no loose uniforms. Otherwise their buffer comes from
        // the program itself and not from the context's tables.
        if (program->getLooseUniformBinding(s) != 0xFFFFFFFFu)
            addBuffer(set, program->getLooseUniformBinding(s), VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER,
                      program->getLooseUniformBuffer(s));
    }
    // Up to here nothing has been written to the sets or recorded, so an incomplete draw leaves
    // the previously bound sets in place.
    if (!complete) return false;
    // The sets must be written before they are bound, because updating a set after its binding is
    // recorded would invalidate the command buffer.
    vkUpdateDescriptorSets(device, uint32_t(m_writes.size()), m_writes.data(), 0, nullptr);
    vkCmdBindDescriptorSets(m_mainCommandBuffer, compute ? VK_PIPELINE_BIND_POINT_COMPUTE : VK_PIPELINE_BIND_POINT_GRAPHICS,
                            program->getPipelineLayout(), 0, setCount, sets, 0, nullptr);
    return true;
}

// Draws the whole bound range: the count comes from the slice sizes, with indices if an index
// buffer is bound and plain vertices otherwise.
void VKCommandContext::draw(VKShaderProgram* program, uint8_t primitiveKind, uint32_t instanceCount) {
    if (!prepareDraw(program, primitiveKind)) {
        ++m_skippedDraws;
        return;
    }
    m_lastDraw = VkDrawIndexedIndirectCommand{};
    m_lastDraw.instanceCount = instanceCount;
    if (vkBufferOf(m_indexSlice.buffer)) {
        // The width flag shares the size field and must be masked out first. 72 bytes make 36
        // indices of 16 bits or 18 of 32 bits.
        const uint32_t bytes = m_indexSlice.size & ~BufferSlice::kIndex32Bit;
        m_lastDraw.indexCount = bytes / ((m_indexSlice.size & BufferSlice::kIndex32Bit) ? 4u : 2u);
        vkCmdDrawIndexed(m_mainCommandBuffer, m_lastDraw.indexCount, instanceCount, 0, 0, 0);
    } else {
        const uint32_t stride = m_key.vertexDeclarationId != 255 ? getVertexStride(m_key.vertexDeclarationId) : 0;
        // Without indices the indexCount field holds the vertex count: 96 bytes at a stride of 24
        // give 4. With no declaration the stride is 0, and the test avoids dividing by it and
        // draws no vertices.
        m_lastDraw.indexCount = stride ? m_vertexSlice.size / stride : 0;
        vkCmdDraw(m_mainCommandBuffer, m_lastDraw.indexCount, instanceCount, 0, 0);
    }
    ++m_drawCount;
    if (!m_bufferBarriers.empty()) {
        // Buffer barriers are not allowed inside a render pass, so the pass is closed first; the
        // next draw or clear opens it again. Programs that write storage buffers thus split the
        // pass at each draw.
        endRenderPass();
        vkCmdPipelineBarrier(m_mainCommandBuffer, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT,
                             0, 0, nullptr, uint32_t(m_bufferBarriers.size()), m_bufferBarriers.data(), 0, nullptr);
        m_bufferBarriers.clear();
    }
}

} // namespace Kesto
