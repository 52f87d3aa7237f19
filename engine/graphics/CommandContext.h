#pragma once
// What the graphic context of a frame asks of a backend's command recording: targets, states,
// clears, bindings and draws. The backend that owns the frames creates one per frame in flight.

#include <cstdint>

namespace Kesto {

class FrameBuffer;
class ShaderProgram;
class Texture;
struct BufferSlice;

class CommandContext {
public:
    virtual ~CommandContext() = default;

    virtual void beginRecording() = 0;
    virtual void resetState() = 0;
    // Null binds the screen.
    virtual void bindTarget(FrameBuffer* frameBuffer) = 0;
    virtual FrameBuffer* getBoundTarget() const = 0;
    virtual void setViewport(uint16_t x, uint16_t y, uint16_t width, uint16_t height) = 0;
    virtual void setScissor(uint16_t x, uint16_t y, uint16_t width, uint16_t height) = 0;
    virtual void setBlendStateId(uint8_t id) = 0;
    virtual void setDepthStateId(uint8_t id) = 0;
    virtual void setStencilStateId(uint8_t id) = 0;
    virtual void setRasterizerStateId(uint8_t id) = 0;
    virtual uint8_t getBlendStateId() const = 0;
    virtual void clear(uint32_t flags, uint32_t stencilValue, float red, float green, float blue, float alpha,
                       float depthValue) = 0;
    virtual void setVertexSlice(const BufferSlice& slice) = 0;
    virtual void setIndexSlice(const BufferSlice& slice) = 0;
    virtual void setConstantBuffer(uint32_t stage, uint32_t slot, const BufferSlice& slice) = 0;
    virtual void bindTexture(uint32_t stage, uint32_t slot, Texture* texture, int32_t sampler) = 0;
    virtual Texture* getTexture(uint32_t stage, uint32_t slot) const = 0;
    virtual void drawProgram(ShaderProgram* program, uint8_t primitiveKind, uint32_t instanceCount) = 0;
};

} // namespace Kesto
