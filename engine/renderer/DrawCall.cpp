/*
 * Builds, copies and issues one draw call, and computes the keys that order draw calls.
 * allocateBindings sets the section ends and picks inline or heap storage, after which the caller
 * fills in the entries and their (stage, slot) pairs; execute has apply send states, bindings and
 * buffers to the context before it draws. The pipeline hash goes into the template key, and the
 * depth bits later take the place below it. The bindings pointer also decides ownership: null, the
 * record's own inlineBlock, or a heap block it must free.
 */
#include "engine/renderer/DrawCall.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "engine/core/hash/HashedName.h"
#include "engine/core/memory/Memory.h"
#include "engine/graphics/GraphicContext.h"
#include "engine/graphics/ShaderProgram.h"

namespace Kesto::BrimCpu {

namespace {
// The slices lie between pointer sections, so a slice size off the 8-byte grid would misalign the
// references and samplers behind them.
static_assert(sizeof(BufferSlice) % 8 == 0, "constant-buffer entries keep the later sections 8-byte aligned");
} // namespace

// Leaves sectionEnd as it was; copyFrom and allocateBindings write new ends afterwards.
void DrawCall::freeBlock() {
    if (hasHeapBlock()) memFreeChecked(bindings, "BrimDrawCall", __LINE__);
    bindings = nullptr;
}

void DrawCall::copyFrom(const DrawCall& source) {
    if (&source == this) return;
    freeBlock();
    program = source.program;
    indexBuffer = source.indexBuffer;
    vertexBuffer = source.vertexBuffer;
    std::memcpy(sectionEnd, source.sectionEnd, sizeof(sectionEnd));
    instanceCount = source.instanceCount;
    blendStateId = source.blendStateId;
    depthStateId = source.depthStateId;
    stencilStateId = source.stencilStateId;
    rasterizerStateId = source.rasterizerStateId;
    if (!source.bindings) return;
    const uint32_t size = source.blockSize();
    // The pointer itself is not copied: the source's inlineBlock belongs to the source, and a
    // shared heap block would be freed twice.
    bindings = size <= kInlineBlockSize ? inlineBlock
                                        : static_cast<uint8_t*>(memAlignedAlloc(size, 8, "BrimDrawCall", __LINE__));
    if (bindings && size) std::memcpy(bindings, source.bindings, size);
}

bool DrawCall::allocateBindings(uint16_t textures, uint16_t textureRefs, uint16_t constantBuffers,
                                uint16_t constantBufferRefs, uint16_t samplers) {
    freeBlock();
    constexpr uint64_t P = sizeof(void*);
    const uint64_t counts[5] = {textures, textureRefs, constantBuffers, constantBufferRefs, samplers};
    const uint64_t entry[5] = {P, P, sizeof(BufferSlice), P, P};
    uint64_t ends[kSectionCount];
    uint64_t end = 0;
    // Entries come first and the two-byte pairs last, so the pairs cannot disturb the entries'
    // alignment. With 8-byte pointers, 3 textures and 1 sampler give the ends 24, 24, 24, 24, 32,
    // 38, 38, 38, 38, 40: 40 bytes, held inline.
    for (int s = 0; s < 5; ++s) ends[s] = end += counts[s] * entry[s];
    for (int s = 0; s < 5; ++s) ends[s + 5] = end += counts[s] * 2;
    // Tested on the 64-bit sums, before the ends are narrowed to 16 bits. All counts zero pass and
    // give an empty inline block.
    if (end > kMaxBlockSize) {
        std::memset(sectionEnd, 0, sizeof(sectionEnd));
        return false;
    }
    for (int s = 0; s < kSectionCount; ++s) sectionEnd[s] = static_cast<uint16_t>(ends[s]);
    bindings = end <= kInlineBlockSize ? inlineBlock
                                       : static_cast<uint8_t*>(memAlignedAlloc(end, 8, "BrimDrawCall", __LINE__));
    return bindings != nullptr;
}

void DrawCall::apply(GraphicContext& context) {
    context.setBlendStateId(blendStateId);
    context.setDepthStateId(depthStateId);
    context.setStencilStateId(stencilStateId);
    context.setRasterizerStateId(rasterizerStateId);
    if (bindings) {
        const uint32_t nTextures = textureCount();
        const uint8_t* pairs = bindingPairs(0);
        for (uint32_t k = 0; k < nTextures; ++k) context.bindTexture(pairs[2 * k], pairs[2 * k + 1], textures()[k], -1);

        const uint32_t nTextureRefs = textureRefCount();
        pairs = bindingPairs(1);
        // A reference is followed at this moment, so the draw binds whatever texture the
        // pointed-to variable holds now; a null reference leaves its slot untouched.
        for (uint32_t k = 0; k < nTextureRefs; ++k)
            if (Texture** ref = textureRefs()[k]) context.bindTexture(pairs[2 * k], pairs[2 * k + 1], *ref, -1);

        const uint32_t nBuffers = constantBufferCount();
        pairs = bindingPairs(2);
        for (uint32_t k = 0; k < nBuffers; ++k)
            context.setConstantBuffer(pairs[2 * k], pairs[2 * k + 1], constantBuffers()[k]);

        const uint32_t nBufferRefs = constantBufferRefCount();
        pairs = bindingPairs(3);
        for (uint32_t k = 0; k < nBufferRefs; ++k)
            if (const BufferSlice* ref = constantBufferRefs()[k]) context.setConstantBuffer(pairs[2 * k], pairs[2 * k + 1], *ref);

        const uint32_t nSamplers = samplerCount();
        pairs = bindingPairs(4);
        for (uint32_t k = 0; k < nSamplers; ++k)
            if (const Sampler* sampler = samplers()[k]) context.setSampler(pairs[2 * k], pairs[2 * k + 1], sampler, 0);
    }
    context.setVertexSlice(vertexBufferSlice(vertexBuffer));
    context.setIndexSlice(indexBufferSlice(indexBuffer));
}

void DrawCall::execute(GraphicContext& context, uint16_t instances) {
    apply(context);
    context.draw(program, 0, instances);
}

uint32_t DrawCall::pipelineHash() const {
    // The qualifier is needed: inside the class the plain name finds this member, not the free
    // function.
    return BrimCpu::pipelineHash(program ? program->getId() : 0u, blendStateId, rasterizerStateId, stencilStateId,
                                 depthStateId);
}

uint32_t pipelineHash(uint32_t programId, uint8_t blend, uint8_t rasterizer, uint8_t stencil, uint8_t depth) {
    const uint8_t bytes[8] = {uint8_t(programId), uint8_t(programId >> 8), uint8_t(programId >> 16),
                              uint8_t(programId >> 24), blend, rasterizer, stencil, depth};
    return fnv1a32(bytes, sizeof(bytes));
}

TemplateKey makeTemplateKey(int32_t priority, uint32_t hash) {
    // Priority 20 becomes 15 and -3 becomes 0. Unclamped, 16 would set bit 48, which the sort
    // key's shift by 16 pushes out, so it would sort like 0.
    const uint64_t p = static_cast<uint64_t>(priority < 0 ? 0 : (priority > 15 ? 15 : priority));
    return (p << 44) | hash;
}

uint16_t depthBits(float squaredDistance, uint32_t mode) {
    if (mode == 0) return 0;
    uint16_t bits;
    // The pattern is exact from 2^-15 up to (not including) 2^49; outside it would wrap.
    if (!(squaredDistance < 0x1p49f)) {
        bits = 0xFFFF; // far: 2^49 and more, infinity, NaN
    } else if (!(squaredDistance >= 0x1p-15f)) {
        bits = 0x0000;
    } else {
        const uint32_t b = std::bit_cast<uint32_t>(squaredDistance);
        // Adding 0x4000 rebases the exponent modulo 16 bits: 1.0 (0x3F800000) gives 0xFC00 +
        // 0x4000 = 0x3C00, and 4.0 gives 0x4400.
        bits = static_cast<uint16_t>(((b >> 16) & 0x8000u) | ((b >> 13) & 0x3ffu) | (((b >> 13) & 0xfc00u) + 0x4000u));
    }
    return mode == 2 ? static_cast<uint16_t>(~bits) : bits;
}

} // namespace Kesto::BrimCpu
