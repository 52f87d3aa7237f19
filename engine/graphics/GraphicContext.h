#pragma once
// The per-frame graphic context through which state setting, targets and clears go. One exists per
// frame in flight; the backend begins one at every frame start and makes it current. It forwards
// to the backend's command context, which it owns and which the backend creates. (Buffer, texture binding and draws come with the
// drawing work.)

#include <cstdint>

namespace Kesto {

class FrameBuffer;
class ShaderProgram;
class Texture;
class CommandContext;
struct BufferSlice;

// A sampler state a draw binds to a texture slot: the sampler flag word of bindTexture (the
// texture flag bits 0x1ffc: filtering, address modes and mipmapping).
struct Sampler {
    int32_t state = 0;
};

class GraphicContext {
public:
    explicit GraphicContext(CommandContext* commands);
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

    // Vertex and index data for the next draws: a slice with CPU bytes is copied into its buffer
    // first. Index slices carry 32-bit indices when the top bit of their size is set.
    void setVertexSlice(const BufferSlice& slice);
    void setIndexSlice(const BufferSlice& slice);
    // Constant buffer of a stage (0 vertex, 1 fragment, 2 compute) and slot of the binding table.
    void setConstantBuffer(uint32_t stage, uint32_t slot, const BufferSlice& slice);
    // Null (or a texture of the "Invalid" format) unbinds. sampler -1: the texture's own sampler
    // state, otherwise a sampler flag word (the texture flag bits 0x1ffc).
    void bindTexture(uint32_t stage, uint32_t slot, Texture* texture, int32_t sampler = -1);
    Texture* getTexture(uint32_t stage, uint32_t slot) const;
    // Reads the texture bound at (stage, slot) through the sampler from now on (null changes
    // nothing). Slots pair a texture with its sampler, so the texture is bound first. flags: 0.
    void setSampler(uint32_t stage, uint32_t slot, const Sampler* sampler, uint32_t flags = 0);
    // Draws the bound vertices (or indices) with the program under the current states. primitive
    // kind: 0 triangle list, 1 triangle strip, 2 line list, 3 line strip, 4 point list. Skipped
    // when the program has no pipeline or a binding it reads is missing.
    void draw(ShaderProgram* program, uint8_t primitiveKind, uint32_t instanceCount = 1);

    uint64_t getFrameNumber() const { return m_frameNumber; }
    void setFrameNumber(uint64_t frameNumber) { m_frameNumber = frameNumber; }
    CommandContext* getCommandContext() const { return m_command; }

private:
    uint64_t m_frameNumber = 0;
    CommandContext* m_command = nullptr;
};

// The context of the frame being recorded (set by the backend at every frame start).
void setCurrentGraphicContext(GraphicContext* context);
GraphicContext* getCurrentGraphicContext();

} // namespace Kesto
