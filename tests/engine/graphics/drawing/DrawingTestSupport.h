/*
 * Lets drawing code run without a GPU and keeps what it asked for, so tests can inspect it. The
 * device stores the current bindings and states as they are set, and draw turns them into a record
 * of that moment. The fixture installs the device together with CPU transient buffers and resets
 * the drawing interface's static settings. Tests issue drawing calls and then read the device's
 * public members.
 */
#pragma once
// A drawing device that records what the drawing interface asks of the frame, a texture of a
// given size and flags, and a fixture with CPU transient pools.

#include "engine/graphics/Graphic.h"
#include "engine/graphics/GraphicsBackend.h"
#include "engine/graphics/RenderStates.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TransientBuffers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <utility>
#include <vector>

namespace DrawingTest {

using namespace Kesto;

// A copy taken at the time of the draw, so later binds or reused transient memory don't alter it.
// The initial values mean nothing was bound.
struct RecordedDraw {
    ShaderProgram* program = nullptr;
    int32_t kind = -1;
    uint8_t declaration = 255;
    uint32_t stride = 0;
    uint32_t vertexCount = 0;
    Texture* texture = nullptr;
    int32_t sampler = -1; // the sampler state bound with the texture (-1: the texture's own)
    uint8_t blendState = 255;
    std::vector<float> vertices;
};

class RecordingDevice : public DrawDevice {
public:
    bool isRecording() override { return true; }
    void bindTexture(uint32_t stage, uint32_t slot, Texture* texture, int32_t sampler) override {
        textures[{stage, slot}] = texture;
        samplers[{stage, slot}] = sampler;
    }
    Texture* getTexture(uint32_t stage, uint32_t slot) override {
        // Looked up with find, since operator[] would add an empty entry for a slot that was never
        // bound.
        auto it = textures.find({stage, slot});
        return it == textures.end() ? nullptr : it->second;
    }
    void setVertexSlice(const BufferSlice& slice) override { vertexSlice = slice; }
    void setIndexSlice(const BufferSlice& slice) override { indexSlice = slice; }
    // Whole buffers are stored as slices too, so draw reads its vertices the same way however they
    // were bound.
    void bindVertexBuffer(VertexBuffer* buffer) override { vertexSlice = vertexBufferSlice(buffer); }
    void bindIndexBuffer(IndexBuffer* buffer) override { indexSlice = indexBufferSlice(buffer); }
    void setBlendStateId(uint8_t id) override { blendState = id; }
    uint8_t getBlendStateId() override { return blendState; }
    void setDepthStateId(uint8_t) override {}
    void setStencilStateId(uint8_t) override {}
    void setRasterizerStateId(uint8_t) override {}
    void setViewport(uint16_t, uint16_t, uint16_t, uint16_t) override {}
    void setScissor(uint16_t x, uint16_t y, uint16_t w, uint16_t h) override { scissor = {x, y, w, h}; }
    void clear(uint32_t flags, uint32_t, float, float, float, float, float) override { clears.push_back(flags); }
    void draw(ShaderProgram* program, int32_t kind, uint32_t) override {
        RecordedDraw d;
        d.program = program;
        d.kind = kind;
        d.declaration = vertexSlice.declarationId;
        d.stride = getVertexStride(d.declaration);
        // Counts the vertices in the bound slice, not the indices drawn: 80 bytes at a stride of
        // 20 give 4. A stride of 0 gives 0 and avoids the division.
        d.vertexCount = d.stride ? vertexSlice.byteSize() / d.stride : 0;
        // Only stage 1, slot 0 goes into the record; other bindings remain visible in the maps.
        d.texture = getTexture(1, 0);
        d.sampler = samplers.count({1, 0}) ? samplers[{1, 0}] : -1;
        d.blendState = blendState;
        // A slice without a CPU copy has null data, and its record then keeps an empty vertex
        // list.
        if (vertexSlice.data && vertexSlice.byteSize() > 0) {
            d.vertices.resize(vertexSlice.byteSize() / 4);
            std::memcpy(d.vertices.data(), vertexSlice.data, vertexSlice.byteSize());
        }
        draws.push_back(std::move(d));
    }

    std::map<std::pair<uint32_t, uint32_t>, Texture*> textures;
    std::map<std::pair<uint32_t, uint32_t>, int32_t> samplers; // -1: the texture's own
    BufferSlice vertexSlice;
    BufferSlice indexSlice;
    uint8_t blendState = 255;
    std::vector<uint16_t> scissor;
    std::vector<uint32_t> clears;
    std::vector<RecordedDraw> draws;
};

// Fills in only the descriptive fields; no pixels or backend object are created, which is enough
// for code that reads size, flags or format.
class TestTexture : public Texture {
public:
    TestTexture(uint16_t width, uint16_t height, uint32_t flags = 0) {
        m_width = width;
        m_height = height;
        m_flags = flags;
        m_format = TextureFormat::RGBA8;
    }
};

// CPU buffers for the transient pools and the recording device installed.
class DrawingFixture : public testing::Test {
protected:
    void SetUp() override {
        // Selects the default CPU backend before the pools are set up, so transient slices have
        // memory that draw can copy.
        setGraphicsBackend(nullptr);
        resizeTransientPools(2);
        advanceTransientPools();
        previous = setDrawDevice(&device);
        // These two settings are static and would otherwise carry over from an earlier test.
        Graphic::setVertexDeclaration(255);
        Graphic::setForcedShaderProgram(nullptr);
    }
    void TearDown() override {
        // The device is a member of the fixture, so it is uninstalled before it is destroyed.
        setDrawDevice(nullptr);
        releaseTransientPools();
    }
    RecordingDevice device;
    DrawDevice* previous = nullptr;
};

} // namespace DrawingTest
