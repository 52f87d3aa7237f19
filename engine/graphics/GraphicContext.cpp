/*
 * Passes a frame's state changes, bindings and draws straight to one command context and keeps no
 * copy of them, so getters such as getBlendStateId ask the command context again. A frame starts
 * with begin; later calls are forwarded at once in the order they arrive, so states and bindings
 * must be set before the draw that uses them. Which context is current is held apart in a
 * file-level pointer that begin does not touch.
 */
#include "engine/graphics/GraphicContext.h"

#include "engine/graphics/CommandContext.h"

namespace Kesto {

namespace {
// Not owned, and null until a context is first set. Deleting a context does not reset it, so
// replace it before the context it points to goes away.
GraphicContext* s_current = nullptr;
}

GraphicContext::GraphicContext(CommandContext* commands) : m_command(commands) {}
GraphicContext::~GraphicContext() { delete m_command; }

void GraphicContext::begin() {
    m_command->beginRecording();
    // The target is bound after the reset because binding also sets the viewport and scissor,
    // which a later reset could undo.
    resetState();
    bindFrameBuffer(nullptr);
}

void GraphicContext::resetState() { m_command->resetState(); }
void GraphicContext::bindFrameBuffer(FrameBuffer* frameBuffer) {
    m_command->bindTarget(frameBuffer);
}
FrameBuffer* GraphicContext::getFrameBuffer() const { return m_command->getBoundTarget(); }
void GraphicContext::setViewport(uint16_t x, uint16_t y, uint16_t width, uint16_t height) {
    m_command->setViewport(x, y, width, height);
}
void GraphicContext::setScissor(uint16_t x, uint16_t y, uint16_t width, uint16_t height) {
    m_command->setScissor(x, y, width, height);
}
void GraphicContext::setBlendStateId(uint8_t id) { m_command->setBlendStateId(id); }
void GraphicContext::setDepthStateId(uint8_t id) { m_command->setDepthStateId(id); }
void GraphicContext::setStencilStateId(uint8_t id) { m_command->setStencilStateId(id); }
void GraphicContext::setRasterizerStateId(uint8_t id) { m_command->setRasterizerStateId(id); }
uint8_t GraphicContext::getBlendStateId() const { return m_command->getBlendStateId(); }
void GraphicContext::clear(uint32_t flags, uint32_t stencilValue, float red, float green, float blue, float alpha,
                           float depthValue) {
    m_command->clear(flags, stencilValue, red, green, blue, alpha, depthValue);
}

void GraphicContext::setVertexSlice(const BufferSlice& slice) { m_command->setVertexSlice(slice); }
void GraphicContext::setIndexSlice(const BufferSlice& slice) { m_command->setIndexSlice(slice); }
void GraphicContext::setConstantBuffer(uint32_t stage, uint32_t slot, const BufferSlice& slice) {
    m_command->setConstantBuffer(stage, slot, slice);
}
void GraphicContext::bindTexture(uint32_t stage, uint32_t slot, Texture* texture, int32_t sampler) {
    m_command->bindTexture(stage, slot, texture, sampler);
}
Texture* GraphicContext::getTexture(uint32_t stage, uint32_t slot) const { return m_command->getTexture(stage, slot); }
void GraphicContext::setSampler(uint32_t stage, uint32_t slot, const Sampler* sampler, uint32_t flags) {
    (void)flags;
    if (!sampler) return;
    // Binding the slot's present texture again changes only its sampler. A state of -1 selects the
    // texture's own sampler state, as in bindTexture.
    m_command->bindTexture(stage, slot, m_command->getTexture(stage, slot), sampler->state);
}
void GraphicContext::draw(ShaderProgram* program, uint8_t primitiveKind, uint32_t instanceCount) {
    m_command->drawProgram(program, primitiveKind, instanceCount);
}

void setCurrentGraphicContext(GraphicContext* context) { s_current = context; }
GraphicContext* getCurrentGraphicContext() { return s_current; }

} // namespace Kesto
