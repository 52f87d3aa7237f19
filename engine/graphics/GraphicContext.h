#pragma once
// The per-frame graphic context through which state setting, targets and clears go. One exists per
// frame in flight; the backend begins one at every frame start and makes it current. It forwards
// to the backend's command context, which it owns. (Buffer, texture binding and draws come with the
// drawing work.)

#include <cstdint>

namespace Kesto {

class FrameBuffer;
class VKCommandContext;
struct GraphicFrame;

class GraphicContext {
public:
    explicit GraphicContext(GraphicFrame* frame = nullptr);
    ~GraphicContext();
    GraphicContext(const GraphicContext&) = delete;
    GraphicContext& operator=(const GraphicContext&) = delete;

    // Starts the frame: backend recording, state reset, the screen as target.
    void begin();
    void resetState();
    // Null binds the screen. The viewport becomes the target's size, the scissor the viewport.
    void bindFrameBuffer(FrameBuffer* frameBuffer);
    FrameBuffer* getFrameBuffer() const;

    void setViewport(uint16_t x, uint16_t y, uint16_t width, uint16_t height);
    void setScissor(uint16_t x, uint16_t y, uint16_t width, uint16_t height);
    void setBlendStateId(uint8_t id);
    void setDepthStateId(uint8_t id);
    void setStencilStateId(uint8_t id);
    void setRasterizerStateId(uint8_t id);
    uint8_t getBlendStateId() const;
    // flags: 1 colour, 2 depth, 4 stencil.
    void clear(uint32_t flags, uint32_t stencilValue, float red, float green, float blue, float alpha, float depthValue);

    uint64_t getFrameNumber() const { return m_frameNumber; }
    void setFrameNumber(uint64_t frameNumber) { m_frameNumber = frameNumber; }
    VKCommandContext* getCommandContext() const { return m_command; }

private:
    uint64_t m_frameNumber = 0;
    VKCommandContext* m_command = nullptr;
};

// The context of the frame being recorded (set by the backend at every frame start).
void setCurrentGraphicContext(GraphicContext* context);
GraphicContext* getCurrentGraphicContext();

} // namespace Kesto
