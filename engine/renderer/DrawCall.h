#pragma once
// The draw call: the smallest unit the 3D renderer hands to the graphic context (one program,
// one vertex buffer, an optional index buffer, four interned state ids, a block of resource
// bindings and an instance count), and the 64-bit sort key that orders draw calls in a pass row.
//
// The binding block is one contiguous block of ten sections: textures, texture references,
// constant-buffer slices (by value), constant-buffer references, samplers, then one (stage, slot)
// byte pair per entry of each of those five, in the same order. sectionEnd[i] is the byte offset
// at which section i + 1 ends; counts follow from the ends. A block of up to 80 bytes lives inside
// the record; a larger one is a heap block the record owns.
//
// Sort key (compared unsigned, ascending = painted first): pass priority in bits 60-63, pipeline
// hash in bits 16-47, depth bits in bits 0-15. The template key holds the priority in bits 44-47
// and the pipeline hash in bits 0-31; a sort key is the template key shifted left by 16, OR the
// depth bits.

#include <cstddef>
#include <cstdint>

#include "engine/graphics/TransientBuffers.h"

namespace Kesto {
class GraphicContext;
class IndexBuffer;
class ShaderProgram;
class Texture;
class VertexBuffer;
struct Sampler;
} // namespace Kesto

namespace Kesto::BrimCpu {

using SortKey = uint64_t;
using TemplateKey = uint64_t;

class DrawCall {
public:
    static constexpr size_t kInlineBlockSize = 80;
    static constexpr int kSectionCount = 10;
    // Largest block the 16-bit section ends can describe.
    static constexpr uint32_t kMaxBlockSize = 0xFFFF;

    ShaderProgram* program = nullptr;
    IndexBuffer* indexBuffer = nullptr;
    VertexBuffer* vertexBuffer = nullptr;
    uint8_t* bindings = nullptr;
    uint16_t sectionEnd[kSectionCount] = {};
    uint16_t instanceCount = 1;
    uint8_t blendStateId = 0xFF;
    uint8_t depthStateId = 0xFF;
    uint8_t stencilStateId = 0xFF;
    uint8_t rasterizerStateId = 0xFF;
    alignas(8) uint8_t inlineBlock[kInlineBlockSize];

    DrawCall() = default;
    ~DrawCall() { freeBlock(); }
    // Copies take a private copy of the source's block (inline when it fits).
    DrawCall(const DrawCall& source) { copyFrom(source); }
    DrawCall& operator=(const DrawCall& source) {
        if (this != &source) copyFrom(source);
        return *this;
    }
    void copyConstruct(const DrawCall& source) { copyFrom(source); }
    // Copies every field of the source; a heap block this record held is freed first.
    void copyFrom(const DrawCall& source);

    // Lays out a block for the counts (textures, texture references, constant buffers,
    // constant-buffer references, samplers): inline when at most 80 bytes, else on the heap; a
    // heap block held before is freed; the entries are not cleared. Counts whose block would pass
    // 65,535 bytes are refused: false, no block and all ends 0.
    bool allocateBindings(uint16_t textures, uint16_t textureRefs, uint16_t constantBuffers, uint16_t constantBufferRefs,
                          uint16_t samplers);
    bool hasHeapBlock() const { return bindings && bindings != inlineBlock; }
    uint32_t blockSize() const { return sectionEnd[kSectionCount - 1]; }

    uint32_t textureCount() const { return count(0, sizeof(void*)); }
    uint32_t textureRefCount() const { return count(1, sizeof(void*)); }
    uint32_t constantBufferCount() const { return count(2, sizeof(BufferSlice)); }
    uint32_t constantBufferRefCount() const { return count(3, sizeof(void*)); }
    uint32_t samplerCount() const { return count(4, sizeof(void*)); }

    // Entries of the block (the counts above bound their indices).
    Texture** textures() { return section<Texture*>(0); }
    Texture*** textureRefs() { return section<Texture**>(1); }
    BufferSlice* constantBuffers() { return section<BufferSlice>(2); }
    const BufferSlice** constantBufferRefs() { return section<const BufferSlice*>(3); }
    const Sampler** samplers() { return section<const Sampler*>(4); }
    // (stage, slot) pairs of section s (0 textures .. 4 samplers): pair k at [2k], [2k + 1].
    uint8_t* bindingPairs(int s) { return section<uint8_t>(s + 5); }

    // States, textures, texture references, constant buffers, references, samplers, then buffers.
    void apply(GraphicContext& context);
    // apply, then draws the program as a triangle list with the instance count.
    void execute(GraphicContext& context, uint16_t instances);

    // FNV-1a over the program's id (four bytes, lowest first; 0 without program), then the blend,
    // rasterizer, stencil and depth state ids.
    uint32_t pipelineHash() const;

private:
    void freeBlock();
    uint32_t sectionStart(int s) const { return s == 0 ? 0u : sectionEnd[s - 1]; }
    uint32_t count(int s, size_t entry) const { return (sectionEnd[s] - sectionStart(s)) / uint32_t(entry); }
    template <typename E>
    E* section(int s) {
        return reinterpret_cast<E*>(bindings + sectionStart(s));
    }
};

uint32_t pipelineHash(uint32_t programId, uint8_t blend, uint8_t rasterizer, uint8_t stencil, uint8_t depth);

// Priority clamped to 0..15 in bits 44-47, the pipeline hash in bits 0-31.
TemplateKey makeTemplateKey(int32_t priority, uint32_t pipelineHash);
inline SortKey makeSortKey(TemplateKey templateKey, uint16_t depth) { return (templateKey << 16) | depth; }

// Depth bits of a squared distance: a truncating half-precision pattern that grows with the
// distance. Squared distances below 2^-15 (zero included) take the first key 0x0000, those from
// 2^49 up, infinity and NaN the last key 0xFFFF, so near-first and far-first orders hold over the
// whole range. mode 0 gives 0; mode 2 inverts the 16 bits (far first); other modes act as 1.
uint16_t depthBits(float squaredDistance, uint32_t mode);

} // namespace Kesto::BrimCpu
