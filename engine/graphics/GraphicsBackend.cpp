/*
 * Supplies the default backend, whose buffers live in CPU memory, and the free functions through
 * which GPU objects are created and destroyed. Each of those functions fetches the installed
 * backend at the moment of the call and hands the work to it, after dealing with null objects and
 * oversized frame buffers itself. Buffers get their format at creation, before anyone can map
 * them, because mapping checks its range against the size that follows from the format.
 */
#include "engine/graphics/GraphicsBackend.h"

#include "engine/core/log/Log.h"
#include "engine/graphics/FrameBuffer.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureData.h"

#include <atomic>
#include <vector>

namespace Kesto {

// Turns a requested range into a byte count, or logs and returns false with the result left
// unwritten. With 256 bytes in total, offset 64 and kMapToEnd give 192; offset 200 with size 100
// ends at 300 and is refused.
bool resolveMapRange(uint32_t offset, uint32_t size, uint32_t total, const char* name, uint32_t* resolved) {
    // The sum is taken in 64 bits because in 32 bits offset 0xFFFFFFF0 plus size 0x20 would wrap
    // to 0x10 and pass the check.
    const uint64_t end = size == kMapToEnd ? total : uint64_t(offset) + size;
    // The offset needs its own test: with kMapToEnd the end equals the total, so the second test
    // alone would accept an offset beyond it and the subtraction below would wrap. An offset equal
    // to the total is allowed and gives 0 bytes.
    if (offset > total || end > total) {
        printText("GPU buffer \"%s\": map of %u bytes at offset %u is outside its %u bytes; refused\n",
                  name ? name : "", size == kMapToEnd ? 0u : size, offset, total);
        return false;
    }
    *resolved = uint32_t(end - offset);
    return true;
}

void VertexBuffer::setFormat(uint8_t declarationId, uint32_t count, uint32_t flags) {
    m_declarationId = declarationId;
    m_stride = getVertexStride(declarationId);
    m_count = count;
    m_flags = flags;
}

// No vertex declaration applies, so the stride is 1 and the count is the length in bytes.
void VertexBuffer::setRawFormat(uint32_t bytes, uint32_t flags) {
    m_declarationId = kNoRenderState;
    m_stride = 1;
    m_count = bytes;
    m_flags = flags;
}

void IndexBuffer::setFormat(uint32_t count, uint32_t flags) {
    m_count = count;
    m_flags = flags;
}

namespace {

// Buffers of the default backend: plain CPU memory.
template <typename Base>
class CpuBuffer : public Base {
public:
    uint8_t* map(uint32_t offset, uint32_t size) override {
        uint32_t bytes = 0;
        if (!resolveMapRange(offset, size, this->getByteSize(), this->getDebugName(), &bytes)) return nullptr;
        // Storage is first allocated here, at the full size whatever range was asked for, so that
        // the offset is valid and bytes written through earlier maps are kept. While the size
        // stays the same, later calls do not move the data.
        m_bytes.resize(this->getByteSize());
        return m_bytes.data() + offset;
    }
    // Nothing to hand over: writes through the mapped pointer went straight into the buffer's
    // bytes.
    void unmap() override {}

private:
    std::vector<uint8_t> m_bytes;
};

GraphicsBackend s_defaultBackend;
std::atomic<GraphicsBackend*> s_backend{&s_defaultBackend};

} // namespace

VertexBuffer* GraphicsBackend::createVertexBuffer(uint8_t declarationId, uint32_t count, uint32_t flags) {
    auto* buffer = new CpuBuffer<VertexBuffer>();
    buffer->setFormat(declarationId, count, flags);
    buffer->setDebugName("Vertex Buffer");
    return buffer;
}

VertexBuffer* GraphicsBackend::createRawVertexBuffer(uint32_t bytes, uint32_t flags) {
    auto* buffer = new CpuBuffer<VertexBuffer>();
    buffer->setRawFormat(bytes, flags);
    buffer->setDebugName("Vertex Buffer");
    return buffer;
}

IndexBuffer* GraphicsBackend::createIndexBuffer(uint32_t count, uint32_t flags) {
    auto* buffer = new CpuBuffer<IndexBuffer>();
    buffer->setFormat(count, flags);
    buffer->setDebugName("Index Buffer");
    return buffer;
}

ConstantBuffer* GraphicsBackend::createConstantBuffer(uint32_t size, uint32_t flags) {
    auto* buffer = new CpuBuffer<ConstantBuffer>();
    buffer->setFormat(size, flags);
    buffer->setDebugName("Constant Buffer");
    return buffer;
}

Texture* GraphicsBackend::createTextureFromDesc(const TextureDesc& desc) {
    auto* texture = new Texture();
    texture->initFromDesc(desc);
    return texture;
}

Texture* GraphicsBackend::createTextureFromData(const TextureData& data, uint32_t flags) {
    auto* texture = new Texture();
    texture->initFromData(data, flags);
    return texture;
}

void GraphicsBackend::destroyTexture(Texture* texture) { delete texture; }
void GraphicsBackend::destroyFrameBuffer(FrameBuffer* frameBuffer) { delete frameBuffer; }
// The object stays alive, so pointers to it remain valid and reinitTexture can fill it again.
void GraphicsBackend::destroyTextureInPlace(Texture*) {}
void GraphicsBackend::reinitTexture(Texture* texture, const TextureData& data, uint32_t flags) {
    texture->initFromData(data, flags);
}

GraphicsBackend* getGraphicsBackend() { return s_backend.load(std::memory_order_acquire); }
// Null brings back the default, so the getter never returns null. The release store pairs with the
// acquire load above: a thread that sees the new pointer also sees the backend's finished setup.
// Objects are destroyed by the backend installed at that time, not the one that made them, so mind
// live objects when switching.
void setGraphicsBackend(GraphicsBackend* backend) {
    s_backend.store(backend ? backend : &s_defaultBackend, std::memory_order_release);
}

VertexBuffer* createVertexBuffer(const VertexElement* elements, uint32_t count, uint32_t flags) {
    return createVertexBufferById(registerVertexDeclaration(elements), count, flags);
}
VertexBuffer* createVertexBufferById(uint8_t declarationId, uint32_t count, uint32_t flags) {
    return getGraphicsBackend()->createVertexBuffer(declarationId, count, flags);
}
IndexBuffer* createIndexBuffer(uint32_t count, uint32_t flags) {
    return getGraphicsBackend()->createIndexBuffer(count, flags);
}
ConstantBuffer* createConstantBuffer(uint32_t size, uint32_t flags) {
    return getGraphicsBackend()->createConstantBuffer(size, flags);
}
void destroyVertexBuffer(VertexBuffer* buffer) {
    if (buffer) getGraphicsBackend()->destroyVertexBuffer(buffer);
}
void destroyIndexBuffer(IndexBuffer* buffer) {
    if (buffer) getGraphicsBackend()->destroyIndexBuffer(buffer);
}
void destroyConstantBuffer(ConstantBuffer* buffer) {
    if (buffer) getGraphicsBackend()->destroyConstantBuffer(buffer);
}

Texture* createTextureFromDesc(const TextureDesc& desc) { return getGraphicsBackend()->createTextureFromDesc(desc); }
Texture* createTextureFromData(const TextureData& data, uint32_t flags) {
    return getGraphicsBackend()->createTextureFromData(data, flags);
}
// Reduced to a description, so a backend's createTextureFromDesc handles render textures too.
Texture* createRenderTexture(uint16_t width, uint16_t height, uint8_t format, uint32_t flags) {
    return createTextureFromDesc(TextureDesc::make2D(width, height, format, 1, flags));
}
void destroyTexture(Texture* texture) {
    if (texture) getGraphicsBackend()->destroyTexture(texture);
}
void destroyTextureInPlace(Texture* texture) {
    if (texture) getGraphicsBackend()->destroyTextureInPlace(texture);
}
void reinitTexture(Texture* texture, const TextureData& data, uint32_t flags) {
    if (texture) getGraphicsBackend()->reinitTexture(texture, data, flags);
}

FrameBuffer* createFrameBuffer(Texture* const* textures, uint32_t count, bool owns) {
    // Refused before the backend is called, so the textures stay with the caller even when owns is
    // true. A count equal to the limit passes.
    if (count > FrameBuffer::kMaxColourAttachments + 2) {
        printText("Frame buffer: %u attachments asked for, at most %u; refused\n", count,
                  FrameBuffer::kMaxColourAttachments + 2);
        return nullptr;
    }
    return getGraphicsBackend()->createFrameBuffer(textures, count, owns);
}
void destroyFrameBuffer(FrameBuffer* frameBuffer) {
    if (frameBuffer) getGraphicsBackend()->destroyFrameBuffer(frameBuffer);
}

} // namespace Kesto
