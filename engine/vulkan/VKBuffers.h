#pragma once
// The Vulkan forms of the engine's GPU buffers. Vertex, index and constant buffers that are neither
// host-visible (flag 0x08) nor GPU-only own a device-local buffer that draws read and a
// host-visible staging buffer of the same size that the CPU writes: map gives a pointer into the
// staging buffer, unmap records a copy of the mapped range into the device buffer on the transfer
// command buffer, which runs before the frame's drawing. Host-visible buffers (the transient pools'
// among them) are mapped and written in place, with no copy.

#include <vulkan/vulkan.h>

#include "engine/graphics/GpuBuffer.h"
#include "engine/graphics/GraphicsBackend.h"

namespace Kesto {

struct VKAllocation;

// The buffer and staging state shared by the three kinds.
class VKBufferStorage {
public:
    enum class Memory : uint8_t { Staged,
                                  HostVisible,
                                  DeviceOnly };

    VKBufferStorage() = default;
    ~VKBufferStorage();
    VKBufferStorage(const VKBufferStorage&) = delete;
    VKBufferStorage& operator=(const VKBufferStorage&) = delete;

    // A size of 0 makes no Vulkan buffer (Vulkan refuses empty buffers).
    void create(uint32_t size, VkBufferUsageFlags usage, Memory memory);
    uint8_t* map(uint32_t offset, uint32_t size, const char* name);
    void unmap();
    void setNames(const char* name);

    VkBuffer getBuffer() const { return m_buffer; }
    VkBuffer getStagingBuffer() const { return m_stagingBuffer; }
    uint32_t getMappedOffset() const { return m_mappedOffset; }
    uint32_t getMappedSize() const { return m_mappedSize; }
    // Copies recorded by unmap so far (tests).
    uint32_t getCopyCount() const { return m_copies; }

private:
    uint32_t m_size = 0;
    Memory m_memory = Memory::Staged;
    VkBuffer m_buffer = VK_NULL_HANDLE;
    VKAllocation* m_bufferAllocation = nullptr;
    VKAllocation* m_stagingAllocation = nullptr;
    VkBuffer m_stagingBuffer = VK_NULL_HANDLE;
    uint32_t m_mappedOffset = 0;
    uint32_t m_mappedSize = 0;
    bool m_mapped = false;
    uint32_t m_copies = 0;
};

// map, unmap and naming over the storage, for each engine buffer kind.
template <typename Base>
class VKBufferT : public Base {
public:
    uint8_t* map(uint32_t offset, uint32_t size = kMapToEnd) override {
        return m_storage.map(offset, size, this->m_debugName);
    }
    void unmap() override { m_storage.unmap(); }
    void setDebugName(const char* name) override {
        Base::setDebugName(name);
        m_storage.setNames(this->m_debugName);
    }
    const VKBufferStorage& storage() const { return m_storage; }

protected:
    VKBufferStorage m_storage;
};

class VKVertexBuffer : public VKBufferT<VertexBuffer> {
public:
    VKVertexBuffer(uint8_t declarationId, uint32_t count, uint32_t flags);
    // A raw buffer: stride 1, count = bytes, no declaration.
    VKVertexBuffer(uint32_t bytes, uint32_t flags);

private:
    void create();
};

class VKIndexBuffer : public VKBufferT<IndexBuffer> {
public:
    VKIndexBuffer(uint32_t count, uint32_t flags);
};

// Constant buffers: host-visible memory mapped directly with flag 0x08, device-local memory
// without staging (not mappable) with flag 0x10, otherwise staged like vertex buffers.
class VKGpuBuffer : public VKBufferT<ConstantBuffer> {
public:
    VKGpuBuffer(uint32_t size, uint32_t flags);
};

// The Vulkan context's implementation of the engine's creation calls; installed with the context
// (engine buffers and textures of the Vulkan backend are VKVertexBuffer, VKIndexBuffer, VKGpuBuffer
// and VKTexture).
class VKGraphicsBackend : public GraphicsBackend {
public:
    VertexBuffer* createVertexBuffer(uint8_t declarationId, uint32_t count, uint32_t flags) override;
    VertexBuffer* createRawVertexBuffer(uint32_t bytes, uint32_t flags) override;
    IndexBuffer* createIndexBuffer(uint32_t count, uint32_t flags) override;
    ConstantBuffer* createConstantBuffer(uint32_t size, uint32_t flags) override;
    void destroyVertexBuffer(VertexBuffer* buffer) override;
    void destroyIndexBuffer(IndexBuffer* buffer) override;
    void destroyConstantBuffer(ConstantBuffer* buffer) override;
    Texture* createTextureFromDesc(const TextureDesc& desc) override;
    Texture* createTextureFromData(const TextureData& data, uint32_t flags) override;
    void destroyTexture(Texture* texture) override;
    void destroyTextureInPlace(Texture* texture) override;
    void reinitTexture(Texture* texture, const TextureData& data, uint32_t flags) override;
    FrameBuffer* createFrameBuffer(Texture* const* textures, uint32_t count, bool owns) override;
    void destroyFrameBuffer(FrameBuffer* frameBuffer) override;
    uint32_t uniformAlignment(uint32_t flags) override;
    uint32_t vertexAlignment(uint32_t flags) override;
    uint32_t indexAlignment(uint32_t flags) override;
    void beginFrame() override;

    static VKGraphicsBackend* instance(); // process-wide by nature: the graphics device
};

} // namespace Kesto
