// Vulkan structures are written as {sType} with every other member zero.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include "engine/vulkan/VKBuffers.h"

#include <string>

#include "engine/core/log/Log.h"
#include "engine/vulkan/VKFrameBuffer.h"
#include "engine/vulkan/VKGraphicContext.h"
#include "engine/vulkan/VKTexture.h"

namespace Kesto {

// Gives the engine's vertex, index and constant buffers their Vulkan memory and routes the
// backend's creation and destruction calls. A buffer object first sets its format, then its
// storage creates the Vulkan buffers from the resulting size and flags, and only then is it named.
// After that the CPU writes through map and unmap, and unmap records a copy when the storage is
// staged. The backend keeps no state of its own: it builds objects directly or forwards to the
// shared graphic context, which must exist first. Buffers are not deleted on the spot but handed
// to the context for deferred destruction.
VKBufferStorage::~VKBufferStorage() {
    VKGraphicContext* context = VKGraphicContext::get();
    // With no device left the allocator is not touched, so a storage destroyed after the device
    // handle has gone null makes no Vulkan calls.
    if (context->getDevice() == VK_NULL_HANDLE) return;
    if (m_buffer) context->getAllocator()->destroyBuffer(m_buffer, m_bufferAllocation);
    if (m_stagingBuffer) context->getAllocator()->destroyBuffer(m_stagingBuffer, m_stagingAllocation);
}

void VKBufferStorage::create(uint32_t size, VkBufferUsageFlags usage, Memory memory) {
    // Size and memory kind are kept even when no buffer is made, because map checks its range
    // against m_size and picks its allocation from m_memory.
    m_size = size;
    m_memory = memory;
    if (size == 0) return;
    VKGraphicContext* context = VKGraphicContext::get();
    VkBufferCreateInfo info{VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO};
    info.size = size;
    info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    if (memory == Memory::HostVisible) {
        // Transfer source as well, so that tools and tests can read the buffer back.
        info.usage = usage | VK_BUFFER_USAGE_TRANSFER_SRC_BIT;
        context->getAllocator()->createBuffer(info, VKMemoryUsage::CpuToGpu, &m_buffer, &m_bufferAllocation);
        return;
    }
    // Transfer source as well, so that tools and tests can read the buffer back.
    info.usage = usage | VK_BUFFER_USAGE_TRANSFER_DST_BIT | VK_BUFFER_USAGE_TRANSFER_SRC_BIT;
    context->getAllocator()->createBuffer(info, VKMemoryUsage::GpuOnly, &m_buffer, &m_bufferAllocation);
    if (memory == Memory::DeviceOnly) return;
    // The same info is reused, so the staging buffer has exactly the device buffer's size. That
    // lets unmap use one offset for both sides of the copy. Only the usage changes, since this
    // buffer is just a copy source.
    info.usage = VK_BUFFER_USAGE_TRANSFER_SRC_BIT;
    context->getAllocator()->createBuffer(info, VKMemoryUsage::CpuOnly, &m_stagingBuffer, &m_stagingAllocation);
}

uint8_t* VKBufferStorage::map(uint32_t offset, uint32_t size, const char* name) {
    uint32_t bytes = 0;
    if (!resolveMapRange(offset, size, m_size, name, &bytes)) return nullptr;
    // Device-only storage also takes the staging branch, where the allocation pointer is still
    // null because create returned before making one.
    VKAllocation* allocation = m_memory == Memory::HostVisible ? m_bufferAllocation : m_stagingAllocation;
    auto* base = static_cast<uint8_t*>(VKGraphicContext::get()->getAllocator()->map(allocation));
    if (!base) {
        printText("GPU buffer \"%s\" has no CPU-visible memory; map refused\n", name ? name : "");
        return nullptr;
    }
    // Only one range is remembered. Each map must be followed by its unmap, because another
    // successful map replaces the range that unmap will copy.
    m_mappedOffset = offset;
    m_mappedSize = bytes;
    m_mapped = true;
    // The allocator maps the whole allocation, so the offset is added here. With offset 256 and a
    // resolved length of 64, the caller writes at base + 256 and a staged unmap later copies bytes
    // 256 to 319.
    return base + offset;
}

void VKBufferStorage::unmap() {
    // m_mapped is set only when map succeeds, so calling unmap after a refused map, or twice in a
    // row, does nothing.
    if (!m_mapped) return;
    m_mapped = false;
    VKGraphicContext* context = VKGraphicContext::get();
    if (m_memory == Memory::HostVisible) {
        context->getAllocator()->unmap(m_bufferAllocation);
        return;
    }
    context->getAllocator()->unmap(m_stagingAllocation);
    if (m_mappedSize == 0) return; // Vulkan refuses empty copies
    // Source and destination offsets are equal because staging mirrors the device buffer byte for
    // byte. Bytes outside the mapped range keep their contents on the device.
    VkBufferCopy region{m_mappedOffset, m_mappedOffset, m_mappedSize};
    // The copy must be recorded between lock and unlock, and every lock needs its unlock.
    VkCommandBuffer commandBuffer = context->lockTransferCommandBuffer();
    vkCmdCopyBuffer(commandBuffer, m_stagingBuffer, m_buffer, 1, &region);
    context->unlockTransferCommandBuffer();
    ++m_copies;
}

// Names whichever handles exist, so it has an effect only after create. A null name becomes an
// empty string, and the staging buffer gets a prefix to tell the two apart in debugging tools.
void VKBufferStorage::setNames(const char* name) {
    VKGraphicContext* context = VKGraphicContext::get();
    const std::string text = name ? name : "";
    if (m_buffer) context->setObjectName(uint64_t(m_buffer), VK_OBJECT_TYPE_BUFFER, text.c_str());
    if (m_stagingBuffer)
        context->setObjectName(uint64_t(m_stagingBuffer), VK_OBJECT_TYPE_BUFFER, ("Transfer - " + text).c_str());
}

namespace {
VkBufferUsageFlags storageUsage(uint32_t flags) {
    // Any one bit of the mask is enough to add storage usage.
    return (flags & BufferFlags::kStorageMask) ? VK_BUFFER_USAGE_STORAGE_BUFFER_BIT : 0;
}

// Vertex and index buffers asked for host-visible memory (the transient pools, rewritten every
// frame) are written in place; the others get a device buffer and staging.
VKBufferStorage::Memory vertexMemory(uint32_t flags) {
    return (flags & BufferFlags::kHostVisible) ? VKBufferStorage::Memory::HostVisible : VKBufferStorage::Memory::Staged;
}
} // namespace

VKVertexBuffer::VKVertexBuffer(uint8_t declarationId, uint32_t count, uint32_t flags) {
    // The format has to be set first: create reads the byte size and m_flags that it establishes.
    setFormat(declarationId, count, flags);
    create();
}

VKVertexBuffer::VKVertexBuffer(uint32_t bytes, uint32_t flags) {
    setRawFormat(bytes, flags);
    create();
}

void VKVertexBuffer::create() {
    m_storage.create(getByteSize(), VK_BUFFER_USAGE_VERTEX_BUFFER_BIT | storageUsage(m_flags), vertexMemory(m_flags));
    // Naming comes after the storage is created, because setDebugName passes the name on to the
    // Vulkan handles.
    setDebugName("Vertex Buffer");
}

VKIndexBuffer::VKIndexBuffer(uint32_t count, uint32_t flags) {
    setFormat(count, flags);
    m_storage.create(getByteSize(), VK_BUFFER_USAGE_INDEX_BUFFER_BIT | storageUsage(flags), vertexMemory(flags));
    setDebugName("Index Buffer");
}

VKGpuBuffer::VKGpuBuffer(uint32_t size, uint32_t flags) {
    setFormat(size, flags);
    // Host-visible is tested first and wins when both flags are set: flags 0x18 give host-visible
    // memory, 0x10 alone gives device-only and neither gives staged.
    const VKBufferStorage::Memory memory = (flags & BufferFlags::kHostVisible) ? VKBufferStorage::Memory::HostVisible
                                           : (flags & BufferFlags::kNoCpuCopy) ? VKBufferStorage::Memory::DeviceOnly
                                                                               : VKBufferStorage::Memory::Staged;
    m_storage.create(size, VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT | storageUsage(flags), memory);
    setDebugName("Constant Buffer");
}

VertexBuffer* VKGraphicsBackend::createVertexBuffer(uint8_t declarationId, uint32_t count, uint32_t flags) {
    return new VKVertexBuffer(declarationId, count, flags);
}
VertexBuffer* VKGraphicsBackend::createRawVertexBuffer(uint32_t bytes, uint32_t flags) {
    return new VKVertexBuffer(bytes, flags);
}
IndexBuffer* VKGraphicsBackend::createIndexBuffer(uint32_t count, uint32_t flags) {
    return new VKIndexBuffer(count, flags);
}
ConstantBuffer* VKGraphicsBackend::createConstantBuffer(uint32_t size, uint32_t flags) {
    return new VKGpuBuffer(size, flags);
}
void VKGraphicsBackend::destroyVertexBuffer(VertexBuffer* buffer) {
    // The callback receives a void pointer and must cast it back to the same base type that was
    // passed in, here VertexBuffer. The index and constant versions follow the same rule with
    // their own types.
    VKGraphicContext::get()->deferDestroy(DeferredDestructionBlock::kVertexBuffers, buffer,
                                          [](void* o) { delete static_cast<VertexBuffer*>(o); });
}
void VKGraphicsBackend::destroyIndexBuffer(IndexBuffer* buffer) {
    VKGraphicContext::get()->deferDestroy(DeferredDestructionBlock::kIndexBuffers, buffer,
                                          [](void* o) { delete static_cast<IndexBuffer*>(o); });
}
void VKGraphicsBackend::destroyConstantBuffer(ConstantBuffer* buffer) {
    VKGraphicContext::get()->deferDestroy(DeferredDestructionBlock::kConstantBuffers, buffer,
                                          [](void* o) { delete static_cast<ConstantBuffer*>(o); });
}
Texture* VKGraphicsBackend::createTextureFromDesc(const TextureDesc& desc) { return new VKTexture(desc); }
Texture* VKGraphicsBackend::createTextureFromData(const TextureData& data, uint32_t flags) {
    return new VKTexture(data, flags);
}
void VKGraphicsBackend::destroyTexture(Texture* texture) {
    VKGraphicContext::get()->releaseTexture(static_cast<VKTexture*>(texture));
}
// Goes straight to the texture instead of through the context as destroyTexture does, and does not
// delete the object here.
void VKGraphicsBackend::destroyTextureInPlace(Texture* texture) { static_cast<VKTexture*>(texture)->releaseInPlace(); }
void VKGraphicsBackend::reinitTexture(Texture* texture, const TextureData& data, uint32_t flags) {
    static_cast<VKTexture*>(texture)->reinit(data, flags);
}
FrameBuffer* VKGraphicsBackend::createFrameBuffer(Texture* const* textures, uint32_t count, bool owns) {
    FrameBufferAttachment attachments[FrameBuffer::kMaxColourAttachments + 2];
    for (uint32_t i = 0; i < count && i < FrameBuffer::kMaxColourAttachments + 2; ++i) attachments[i].texture = textures[i];
    // Ownership of the textures is expressed as a flag: with owns false the frame buffer is
    // created without kOwnsAttachments.
    return VKGraphicContext::get()->createFrameBuffer(attachments, count,
                                                      owns ? VKFrameBuffer::kOwnsAttachments : 0u);
}
void VKGraphicsBackend::destroyFrameBuffer(FrameBuffer* frameBuffer) {
    VKGraphicContext::get()->releaseFrameBuffer(static_cast<VKFrameBuffer*>(frameBuffer));
}
uint32_t VKGraphicsBackend::uniformAlignment(uint32_t flags) {
    return uint32_t(VKGraphicContext::get()->getConstantBufferAlignment(flags));
}
uint32_t VKGraphicsBackend::vertexAlignment(uint32_t flags) {
    return VKGraphicContext::get()->getVertexBufferAlignment(flags);
}
uint32_t VKGraphicsBackend::indexAlignment(uint32_t flags) {
    return VKGraphicContext::get()->getIndexBufferAlignment(flags);
}

void VKGraphicsBackend::beginFrame() { VKGraphicContext::get()->beginFrame(); }

VKGraphicsBackend* VKGraphicsBackend::instance() {
    // Constructed on the first call and shared by all callers, who must not delete the returned
    // pointer.
    static VKGraphicsBackend backend;
    return &backend;
}

} // namespace Kesto
