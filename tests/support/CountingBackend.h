/*
 * Passes each buffer creation on to the base backend and deletes buffers itself, counting both, so
 * a test can compare the totals after the code under test has released its buffers.
 */
#pragma once
// The default CPU graphics backend, counting the buffers it makes and destroys.

#include "engine/graphics/GraphicsBackend.h"

namespace KestoTest {

class CountingBackend : public Kesto::GraphicsBackend {
public:
    Kesto::VertexBuffer* createVertexBuffer(uint8_t declaration, uint32_t count, uint32_t flags) override {
        // Counted before the base call, so a creation that yields no buffer would count too.
        ++created;
        return GraphicsBackend::createVertexBuffer(declaration, count, flags);
    }
    Kesto::VertexBuffer* createRawVertexBuffer(uint32_t bytes, uint32_t flags) override {
        ++created;
        return GraphicsBackend::createRawVertexBuffer(bytes, flags);
    }
    Kesto::IndexBuffer* createIndexBuffer(uint32_t count, uint32_t flags) override {
        ++created;
        return GraphicsBackend::createIndexBuffer(count, flags);
    }
    Kesto::ConstantBuffer* createConstantBuffer(uint32_t size, uint32_t flags) override {
        ++created;
        return GraphicsBackend::createConstantBuffer(size, flags);
    }
    void destroyVertexBuffer(Kesto::VertexBuffer* b) override { ++destroyed, delete b; }
    void destroyIndexBuffer(Kesto::IndexBuffer* b) override { ++destroyed, delete b; }
    void destroyConstantBuffer(Kesto::ConstantBuffer* b) override { ++destroyed, delete b; }
    // Vertex, index and constant buffers share these totals: two vertex buffers and one index
    // buffer make created 3.
    int created = 0;
    int destroyed = 0;
};

} // namespace KestoTest
