#pragma once
// Creation and destruction of the engine's GPU objects. Every call goes to the installed graphics
// backend (the Vulkan context installs its own); without one, a small default keeps buffers in CPU
// memory, which serves tools and tests that run without a GPU. Destruction through the backend is
// deferred until the GPU can no longer use the object.

#include <cstdint>

#include "engine/graphics/GpuBuffer.h"
#include "engine/graphics/RenderStates.h"

namespace Kesto {

class FrameBuffer;
class Texture;
class TextureData;
struct TextureDesc;

class GraphicsBackend {
public:
    virtual ~GraphicsBackend() = default;

    virtual VertexBuffer* createVertexBuffer(uint8_t declarationId, uint32_t count, uint32_t flags);
    virtual VertexBuffer* createRawVertexBuffer(uint32_t bytes, uint32_t flags);
    virtual IndexBuffer* createIndexBuffer(uint32_t count, uint32_t flags);
    virtual ConstantBuffer* createConstantBuffer(uint32_t size, uint32_t flags);
    // The default destroys at once; a GPU backend queues the object on the current frame slot.
    virtual void destroyVertexBuffer(VertexBuffer* buffer) { delete buffer; }
    virtual void destroyIndexBuffer(IndexBuffer* buffer) { delete buffer; }
    virtual void destroyConstantBuffer(ConstantBuffer* buffer) { delete buffer; }

    // Textures: the default describes them only (no pixels are kept).
    virtual Texture* createTextureFromDesc(const TextureDesc& desc);
    virtual Texture* createTextureFromData(const TextureData& data, uint32_t flags);
    virtual void destroyTexture(Texture* texture);
    // In place, for reloading: release the GPU objects now / rebuild from new pixels.
    virtual void destroyTextureInPlace(Texture* texture);
    virtual void reinitTexture(Texture* texture, const TextureData& data, uint32_t flags);

    // Frame buffers over up to 8 colour textures plus depth and stencil ones, each at mip 0 and
    // layer 0; with owns set the frame buffer disposes of its textures. The default has none.
    virtual FrameBuffer* createFrameBuffer(Texture* const* /*textures*/, uint32_t /*count*/, bool /*owns*/) {
        return nullptr;
    }
    virtual void destroyFrameBuffer(FrameBuffer* frameBuffer);

    // Offset alignments of transient memory for the buffer flags.
    virtual uint32_t uniformAlignment(uint32_t) { return 256; }
    virtual uint32_t vertexAlignment(uint32_t flags) { return (flags & 3) ? 16 : 4; }
    virtual uint32_t indexAlignment(uint32_t flags) { return (flags & 3) ? 16 : 4; }

    // Starts recording the next frame; the default has no frames to record.
    virtual void beginFrame() {}
};

// The backend in use (the default one until another is installed; null restores the default).
GraphicsBackend* getGraphicsBackend();
void setGraphicsBackend(GraphicsBackend* backend);

// Registers the declaration, then makes a buffer of count vertices.
VertexBuffer* createVertexBuffer(const VertexElement* elements, uint32_t count, uint32_t flags);
VertexBuffer* createVertexBufferById(uint8_t declarationId, uint32_t count, uint32_t flags);
IndexBuffer* createIndexBuffer(uint32_t count, uint32_t flags);
ConstantBuffer* createConstantBuffer(uint32_t size, uint32_t flags);
// Null does nothing; otherwise deferred until the frames that may use the buffer are done.
void destroyVertexBuffer(VertexBuffer* buffer);
void destroyIndexBuffer(IndexBuffer* buffer);
void destroyConstantBuffer(ConstantBuffer* buffer);

Texture* createTextureFromDesc(const TextureDesc& desc);
Texture* createTextureFromData(const TextureData& data, uint32_t flags);
// An empty texture of one mip level (render targets).
Texture* createRenderTexture(uint16_t width, uint16_t height, uint8_t format, uint32_t flags);
// Null does nothing; otherwise deferred until the frames that may use the texture are done.
void destroyTexture(Texture* texture);
void destroyTextureInPlace(Texture* texture);
void reinitTexture(Texture* texture, const TextureData& data, uint32_t flags);

// count 0 to 10: colour textures and at most one depth and one stencil texture (more are refused
// with a warning: null).
FrameBuffer* createFrameBuffer(Texture* const* textures, uint32_t count, bool owns);
// Null does nothing; otherwise deferred.
void destroyFrameBuffer(FrameBuffer* frameBuffer);

} // namespace Kesto
