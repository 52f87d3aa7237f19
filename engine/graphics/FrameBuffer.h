#pragma once
// A render target: up to eight colour attachments and a depth and a stencil attachment, each a
// texture with a mip level and a layer. The graphics backend's frame buffer derives from it.

#include <cstdint>

namespace Kesto {

class Texture;

struct FrameBufferAttachment {
    Texture* texture = nullptr;
    uint16_t mipLevel = 0;
    uint16_t layer = 0;
};

class FrameBuffer {
public:
    static constexpr uint32_t kMaxColourAttachments = 8;

    FrameBuffer() = default;
    virtual ~FrameBuffer() = default;
    FrameBuffer(const FrameBuffer&) = delete;
    FrameBuffer& operator=(const FrameBuffer&) = delete;

    uint8_t getColourCount() const { return m_colourCount; }
    const FrameBufferAttachment& getColour(uint32_t i) const { return m_colour[i]; }
    const FrameBufferAttachment& getDepth() const { return m_depth; }
    const FrameBufferAttachment& getStencil() const { return m_stencil; }
    uint16_t getWidth() const { return m_width; }
    uint16_t getHeight() const { return m_height; }

protected:
    uint8_t m_ownsAttachments = 0;
    uint8_t m_colourCount = 0;
    uint16_t m_width = 0;
    uint16_t m_height = 0;
    FrameBufferAttachment m_colour[kMaxColourAttachments];
    FrameBufferAttachment m_depth;
    FrameBufferAttachment m_stencil;
};

} // namespace Kesto
