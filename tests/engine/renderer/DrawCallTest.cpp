/*
 * Pins down the draw call record, the bindings block it owns and the key it is sorted by.
 * allocateBindings lays out one block of ten sections, five of resources and then five of two-byte
 * binding pairs, with sectionEnd telling where each stops. Small blocks sit inside the record and
 * larger ones on the heap, so copies and reallocations must keep ownership straight. apply sends
 * states, bindings and buffers to a recording context, and execute also draws. The sort key is
 * built up from depth bits, pipeline hash and priority.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/core/hash/HashedName.h"
#include "engine/graphics/GraphicContext.h"
#include "engine/renderer/DrawCall.h"
#include "RecordingContext.h"

using namespace Kesto;
using namespace Kesto::BrimCpu;
using KestoTest::fakePointer;
using KestoTest::RecordingContext;

namespace {

TEST(DrawCall, FreshRecord) {
    DrawCall call;
    EXPECT_EQ(call.program, nullptr);
    EXPECT_EQ(call.vertexBuffer, nullptr);
    EXPECT_EQ(call.indexBuffer, nullptr);
    EXPECT_EQ(call.bindings, nullptr);
    EXPECT_EQ(call.instanceCount, 1);
    EXPECT_EQ(call.blendStateId, 0xFF);
    EXPECT_EQ(call.depthStateId, 0xFF);
    EXPECT_EQ(call.stencilStateId, 0xFF);
    EXPECT_EQ(call.rasterizerStateId, 0xFF);
    for (uint16_t end : call.sectionEnd) EXPECT_EQ(end, 0);
}

// counts holds textures, texture references, constant buffers, constant buffer references and
// samplers, in that order. The size follows as 10 bytes per pointer entry (8 and a 2-byte pair)
// and 42 per constant buffer (a 40-byte slice and its pair), so two of each give 80 + 84 = 164.
struct BlockCase {
    uint16_t counts[5];
    uint32_t size;
    bool inlineBlock;
};

TEST(DrawCall, BlocksOfUpTo80BytesAreInlineLargerOnesOnTheHeap) {
    const BlockCase cases[] = {
        {{0, 0, 0, 0, 0}, 0, true},
        {{8, 0, 0, 0, 0}, 80, true},  // 8 pointers + 8 pairs
        {{1, 1, 1, 1, 0}, 72, true},  // 3 pointers + 40-byte slice + 4 pairs
        {{4, 0, 1, 0, 0}, 82, false}, // the smallest block above 80
        {{2, 2, 2, 2, 2}, 164, false},
        {{0, 0, 1560, 0, 0}, 65520, false},
    };
    for (const BlockCase& c : cases) {
        DrawCall call;
        ASSERT_TRUE(call.allocateBindings(c.counts[0], c.counts[1], c.counts[2], c.counts[3], c.counts[4])) << c.size;
        EXPECT_EQ(call.blockSize(), c.size);
        EXPECT_EQ(call.bindings == call.inlineBlock, c.inlineBlock) << c.size;
        // Even a block of 0 bytes has a non-null pointer, unlike a record that was never given
        // one.
        EXPECT_NE(call.bindings, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(call.bindings) % 8, 0u);
        EXPECT_EQ(call.textureCount(), c.counts[0]);
        EXPECT_EQ(call.textureRefCount(), c.counts[1]);
        EXPECT_EQ(call.constantBufferCount(), c.counts[2]);
        EXPECT_EQ(call.constantBufferRefCount(), c.counts[3]);
        EXPECT_EQ(call.samplerCount(), c.counts[4]);
        // The whole block is writable (the sanitizer checks the heap block's size).
        if (c.size) std::memset(call.bindings, 0xAB, c.size);
    }
}

// With 8-byte pointers and 40-byte slices these counts end the resources at bytes 8, 24, 144, 176
// and 216 and the pairs at 218, 222, 228, 236 and 246, so the last end is the block's size.
TEST(DrawCall, SectionEndsAreRunningSumsInSectionOrder) {
    DrawCall call;
    ASSERT_TRUE(call.allocateBindings(1, 2, 3, 4, 5));
    const uint16_t P = sizeof(void*);
    const uint16_t S = sizeof(BufferSlice);
    const uint16_t expected[10] = {uint16_t(P),
                                   uint16_t(3 * P),
                                   uint16_t(3 * P + 3 * S),
                                   uint16_t(7 * P + 3 * S),
                                   uint16_t(12 * P + 3 * S),
                                   uint16_t(12 * P + 3 * S + 2),
                                   uint16_t(12 * P + 3 * S + 6),
                                   uint16_t(12 * P + 3 * S + 12),
                                   uint16_t(12 * P + 3 * S + 20),
                                   uint16_t(12 * P + 3 * S + 30)};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(call.sectionEnd[i], expected[i]) << i;
}

// An end is 16 bits wide, so a block may not pass 65,535 bytes: 1560 constant buffers need 65,520
// and fit, 1561 do not. A refusal also drops the old block and leaves the record empty, so earlier
// bindings are gone after a false.
TEST(DrawCall, CountsWhoseBlockPassesTheSixteenBitEndsAreRefused) {
    DrawCall call;
    ASSERT_TRUE(call.allocateBindings(0, 0, 2, 0, 0));     // a heap block, freed by the refusal
    EXPECT_FALSE(call.allocateBindings(0, 0, 1561, 0, 0)); // 65,562 bytes
    EXPECT_EQ(call.bindings, nullptr);
    for (uint16_t end : call.sectionEnd) EXPECT_EQ(end, 0);
    EXPECT_FALSE(call.allocateBindings(65535, 65535, 65535, 65535, 65535));
    EXPECT_EQ(call.bindings, nullptr);
    EXPECT_EQ(call.blockSize(), 0u);
}

TEST(DrawCall, ReallocatingAndCopyingOverAHeapBlockFreeItFirst) {
    // Leaks would be reported by the leak checker at exit.
    DrawCall call;
    ASSERT_TRUE(call.allocateBindings(0, 0, 3, 0, 0));
    ASSERT_TRUE(call.hasHeapBlock());
    ASSERT_TRUE(call.allocateBindings(0, 0, 4, 0, 0));
    ASSERT_TRUE(call.allocateBindings(1, 0, 0, 0, 0));
    EXPECT_FALSE(call.hasHeapBlock());
    ASSERT_TRUE(call.allocateBindings(0, 0, 3, 0, 0));
    DrawCall small;
    ASSERT_TRUE(small.allocateBindings(2, 0, 0, 0, 0));
    call.copyFrom(small);
    EXPECT_EQ(call.bindings, call.inlineBlock);
    EXPECT_EQ(call.blockSize(), small.blockSize());
}

TEST(DrawCall, CopiesTakeAPrivateBlock) {
    DrawCall inlineSource;
    ASSERT_TRUE(inlineSource.allocateBindings(2, 0, 0, 0, 0));
    inlineSource.textures()[0] = fakePointer<Texture>(0x100);
    inlineSource.textures()[1] = fakePointer<Texture>(0x200);
    inlineSource.bindingPairs(0)[0] = 1;
    inlineSource.instanceCount = 7;
    inlineSource.depthStateId = 3;
    DrawCall copy(inlineSource);
    // An inline block lies in the record itself, so a plain copy of the pointer would leave the
    // new record aimed at the source's storage.
    EXPECT_EQ(copy.bindings, copy.inlineBlock);
    EXPECT_NE(copy.bindings, inlineSource.bindings);
    EXPECT_EQ(copy.textures()[1], fakePointer<Texture>(0x200));
    EXPECT_EQ(copy.bindingPairs(0)[0], 1);
    EXPECT_EQ(copy.instanceCount, 7);
    EXPECT_EQ(copy.depthStateId, 3);

    // A hand-made 81-byte block: the copy's threshold is the block size, not the counts.
    DrawCall heapSource;
    // These counts allocate 82 bytes, so lowering the last end to 81 stays inside the block. It is
    // the first size past the inline limit, and one that no counts give, since their sizes are
    // even.
    ASSERT_TRUE(heapSource.allocateBindings(4, 0, 1, 0, 0));
    heapSource.sectionEnd[9] = 81;
    DrawCall heapCopy;
    heapCopy.copyConstruct(heapSource);
    EXPECT_TRUE(heapCopy.hasHeapBlock());
    EXPECT_NE(heapCopy.bindings, heapSource.bindings);
    EXPECT_EQ(std::memcmp(heapCopy.bindings, heapSource.bindings, 81), 0);

    DrawCall noBlock;
    DrawCall noBlockCopy(noBlock);
    EXPECT_EQ(noBlockCopy.bindings, nullptr);

    // Copying a record onto itself keeps its block.
    uint8_t* const block = heapSource.bindings;
    // A copy frees the target's old block first, so without a self-copy check the source would be
    // gone before it is read.
    heapSource.copyFrom(heapSource);
    EXPECT_EQ(heapSource.bindings, block);
}

TEST(DrawCall, EmptyBlockBindsOnlyStatesAndBuffers) {
    RecordingContext rec;
    DrawCall call;
    ASSERT_TRUE(call.allocateBindings(0, 0, 0, 0, 0));
    for (uint16_t end : call.sectionEnd) EXPECT_EQ(end, 0);
    EXPECT_EQ(call.bindings, call.inlineBlock);
    call.apply(rec.context);
    const std::vector<std::string> expected{"blend 255", "depth 255", "stencil 255",
                                            "rasterizer 255", "vertices (nil)", "indices (nil)"};
    EXPECT_EQ(rec.log, expected);
}

TEST(DrawCall, ApplyFollowsTheSevenStepsInOrder) {
    RecordingContext rec;
    DrawCall call;
    call.blendStateId = 1;
    call.depthStateId = 2;
    call.stencilStateId = 3;
    call.rasterizerStateId = 4;
    call.program = fakePointer<ShaderProgram>(0x9000);
    call.instanceCount = 3;
    ASSERT_TRUE(call.allocateBindings(2, 2, 1, 2, 2));
    Texture* referenced = fakePointer<Texture>(0x3000);
    BufferSlice referencedSlice;
    referencedSlice.offset = 77;
    const Sampler sampler{0x24};
    call.textures()[0] = fakePointer<Texture>(0x1000);
    call.textures()[1] = nullptr; // bound: unbinds the slot
    // A null reference is skipped, while the null texture above is bound as null. A set reference
    // is followed only at execute, so referenced has to live until then.
    call.textureRefs()[0] = nullptr;
    call.textureRefs()[1] = &referenced;
    call.constantBuffers()[0] = BufferSlice{};
    call.constantBuffers()[0].offset = 16;
    call.constantBufferRefs()[0] = &referencedSlice;
    call.constantBufferRefs()[1] = nullptr;
    call.samplers()[0] = nullptr;
    call.samplers()[1] = &sampler;
    const uint8_t pairs[5][4] = {{1, 0, 1, 1}, {0, 2, 1, 2}, {0, 3, 0, 0}, {1, 4, 1, 5}, {1, 6, 1, 2}};
    // The third section has one constant buffer and so one 2-byte pair; copying 4 bytes would run
    // into the next section.
    for (int s = 0; s < 5; ++s) std::memcpy(call.bindingPairs(s), pairs[s], s == 2 ? 2 : 4);

    call.execute(rec.context, call.instanceCount);
    // Samplers come after textures because their step binds the texture already at the slot again,
    // now with the sampler; the null sampler at (1, 6) leaves no line.
    const std::vector<std::string> expected{
        "blend 1",
        "depth 2",
        "stencil 3",
        "rasterizer 4",
        "texture 1 0 0x1000 sampler -1",
        "texture 1 1 (nil) sampler -1",
        "texture 1 2 0x3000 sampler -1",
        "constants 0 3 offset 16",
        "constants 1 4 offset 77",
        "texture 1 2 0x3000 sampler 36", // the sampler of the texture at (1, 2)
        "vertices (nil)",
        "indices (nil)",
        "draw 0x9000 0 3",
    };
    EXPECT_EQ(rec.log, expected);
}

struct DepthCase {
    float squaredDistance;
    uint32_t mode;
    uint16_t bits;
};

// The keys equal the float's bits less those of 2^-15, shifted right by 13, which leaves 6
// exponent and 10 mantissa bits: 100.0f is 0x42C80000, less 0x38000000 is 0x0AC80000, shifted
// 0x5640. Mode 2 inverts the key so that far sorts first: 0x3C00 becomes 0xC3FF.
TEST(SortKey, DepthBits) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const DepthCase cases[] = {
        {1.0f, 1, 0x3C00},
        {2.0f, 1, 0x4000},
        {100.0f, 1, 0x5640},
        {1.0f, 2, 0xC3FF},
        {100.0f, 7, 0x5640}, // other modes act as 1
        {100.0f, 0, 0},
        {0x1p-15f, 1, 0x0000}, // first exact key
        {0.0f, 1, 0x0000},     // below the range: clamped to the first key
        {0x1p-20f, 1, 0x0000},
        {std::nextafter(0x1p49f, 0.0f), 1, 0xFFFF}, // last exact key
        {0x1p49f, 1, 0xFFFF},                       // beyond: clamped to the last key
        {1e30f, 1, 0xFFFF},
        {inf, 1, 0xFFFF},
        {nan, 1, 0xFFFF}, // NaN sorts as far
        {nan, 2, 0x0000}, // far first: NaN first
        {0.0f, 2, 0xFFFF},
        {inf, 2, 0x0000},
    };
    for (const DepthCase& c : cases)
        EXPECT_EQ(depthBits(c.squaredDistance, c.mode), c.bits) << c.squaredDistance << " mode " << c.mode;
}

TEST(SortKey, DepthBitsNeverDecreaseWithTheDistance) {
    uint16_t previous = 0;
    // The sweep starts below 2^-15 (about 3.1e-5) and ends above 2^49 (about 5.6e14), so it
    // crosses both clamped ends, where neighbours share a key; hence GE and not GT.
    for (float d = 1e-8f; d < 1e18f; d *= 1.01f) {
        const uint16_t bits = depthBits(d, 1);
        ASSERT_GE(bits, previous) << d;
        previous = bits;
        ASSERT_EQ(depthBits(d, 2), uint16_t(~bits));
    }
}

TEST(SortKey, PipelineHashCoversProgramAndStatesInItsOrder) {
    const uint8_t bytes[8] = {0x01, 0x02, 0x03, 0x04, 5, 6, 7, 8}; // id lowest first, blend, raster, stencil, depth
    EXPECT_EQ(pipelineHash(0x04030201u, 5, 6, 7, 8), fnv1a32(bytes, 8));
    DrawCall a, b;
    // Only the depth byte differs, 0 against the default 0xFF, and it is hashed last. FNV-1a then
    // multiplies by an odd prime modulo 2^32, which is one to one, so the two hashes cannot
    // collide.
    b.depthStateId = 0;
    EXPECT_NE(a.pipelineHash(), b.pipelineHash());
}

// The template key holds the priority in bits 44 to 47, clamped to 0 to 15 (99 becomes 15, -4
// becomes 0), and the hash in the low 32. makeSortKey moves both up by 16 bits and puts the depth
// below them.
TEST(SortKey, KeyLayout) {
    EXPECT_EQ(makeTemplateKey(3, 0xDEADBEEFu), 0x0000'3000'DEAD'BEEFull);
    EXPECT_EQ(makeTemplateKey(99, 1), 0x0000'F000'0000'0001ull);
    EXPECT_EQ(makeTemplateKey(-4, 1), 1ull);
    EXPECT_EQ(makeSortKey(makeTemplateKey(3, 0xDEADBEEFu), 0x1234), 0x3000'DEAD'BEEF'1234ull);
    // A lower priority always sorts first, whatever the hash and depth.
    EXPECT_LT(makeSortKey(makeTemplateKey(0, 0xFFFFFFFFu), 0xFFFF), makeSortKey(makeTemplateKey(1, 0), 0));
}

} // namespace
