#include "engine/graphics/GraphicsBackend.h"

#include "engine/core/log/Log.h"

#include <atomic>
#include <vector>

namespace Kesto {

bool resolveMapRange(uint32_t offset, uint32_t size, uint32_t total, const char* name, uint32_t* resolved) {
    const uint64_t end = size == kMapToEnd ? total : uint64_t(offset) + size;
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
        m_bytes.resize(this->getByteSize());
        return m_bytes.data() + offset;
    }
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

GraphicsBackend* getGraphicsBackend() { return s_backend.load(std::memory_order_acquire); }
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

} // namespace Kesto
