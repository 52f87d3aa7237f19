/*
 * Stands in for a graphics back end in tests: RecordingCommands turns binding, state and draw
 * calls into text lines, and RecordingContext holds the log together with the context that writes
 * to it. Code under test draws through context, and the test then reads or clears log. Targets,
 * viewport, scissor and clear leave no line. Bound textures are remembered as well as logged, for
 * getTexture().
 */
#pragma once
// A graphic context whose command recording writes one line per call, for tests that check what
// a draw call binds and in which order.

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/graphics/CommandContext.h"
#include "engine/graphics/GraphicContext.h"
#include "engine/graphics/TransientBuffers.h"

namespace KestoTest {

class RecordingCommands final : public Kesto::CommandContext {
public:
    explicit RecordingCommands(std::vector<std::string>* log) : m_log(log) {}

    void beginRecording() override {}
    void resetState() override {}
    void bindTarget(Kesto::FrameBuffer*) override {}
    Kesto::FrameBuffer* getBoundTarget() const override { return nullptr; }
    void setViewport(uint16_t, uint16_t, uint16_t, uint16_t) override {}
    void setScissor(uint16_t, uint16_t, uint16_t, uint16_t) override {}
    void setBlendStateId(uint8_t id) override { line("blend %u", id); }
    void setDepthStateId(uint8_t id) override { line("depth %u", id); }
    void setStencilStateId(uint8_t id) override { line("stencil %u", id); }
    void setRasterizerStateId(uint8_t id) override { line("rasterizer %u", id); }
    // Gives 255 whatever was set before; state ids are logged, not remembered.
    uint8_t getBlendStateId() const override { return 255; }
    void clear(uint32_t, uint32_t, float, float, float, float, float) override {}
    void setVertexSlice(const Kesto::BufferSlice& slice) override { line("vertices %p", (void*)slice.buffer); }
    void setIndexSlice(const Kesto::BufferSlice& slice) override { line("indices %p", (void*)slice.buffer); }
    void setConstantBuffer(uint32_t stage, uint32_t slot, const Kesto::BufferSlice& slice) override {
        line("constants %u %u offset %u", stage, slot, slice.offset);
    }
    void bindTexture(uint32_t stage, uint32_t slot, Kesto::Texture* texture, int32_t sampler) override {
        m_textures[{stage, slot}] = texture;
        line("texture %u %u %p sampler %d", stage, slot, (void*)texture, sampler);
    }
    Kesto::Texture* getTexture(uint32_t stage, uint32_t slot) const override {
        auto it = m_textures.find({stage, slot});
        return it == m_textures.end() ? nullptr : it->second;
    }
    void drawProgram(Kesto::ShaderProgram* program, uint8_t kind, uint32_t instances) override {
        line("draw %p %u %u", (void*)program, kind, instances);
    }

private:
    template <typename... A>
    void line(const char* format, A... args) {
        // Longer lines are cut to 159 characters. Pointers arrive here cast to void*, as %p
        // requires.
        char text[160];
        std::snprintf(text, sizeof(text), format, args...);
        m_log->push_back(text);
    }
    // Not owned; it must outlive the commands.
    std::vector<std::string>* m_log;
    std::map<std::pair<uint32_t, uint32_t>, Kesto::Texture*> m_textures;
};

// A graphic context over a recording; the log is kept by the caller.
struct RecordingContext {
    // Declared before context, so it exists when the commands take its address and is destroyed
    // after them. The commands keep that address, so the object has to stay where it was created.
    std::vector<std::string> log;
    Kesto::GraphicContext context{new RecordingCommands(&log)};
};

// The result is for comparing and printing; it points at no object and must not be dereferenced.
template <typename T>
T* fakePointer(uintptr_t value) {
    return reinterpret_cast<T*>(value);
}

} // namespace KestoTest
