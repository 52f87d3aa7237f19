// The material file: the writer's output read back field by field, and hand-made byte fixtures for
// the numbers of the format (versions, value sizes, defines, slots).

#include <gtest/gtest.h>

#include <cstring>

#include "engine/reflection/ReadBin.h"
#include "engine/reflection/WriteBin.h"
#include "engine/renderer/MaterialReflect.h"
#include "tests/engine/renderer/MaterialFixtures.h"

using namespace Kesto;
using namespace Kesto::BrimCpu;
using namespace KestoTest;

namespace {

// Returns true if T was read from the bytes without the reader failing. When left is given, it
// receives the unread byte count before the verdict is returned, so it is set on a failed read
// too. Tests that care start it at a wrong value to prove that it was written.
template <class T>
bool readBytes(const std::vector<uint8_t>& bytes, T& object, size_t* left = nullptr) {
    ReadBin reader;
    reader.setSource(bytes.data(), bytes.size());
    reflectTop(reader, object, nullptr);
    if (left) *left = reader.bytesLeft();
    return !reader.failed();
}

// Compares one field at a time with EXPECT, so a mismatch names its field and the remaining fields
// are still checked. A field added to GraphicStates has to be added here as well, or the round
// trip will pass without covering it.
void expectSameStates(const GraphicStates& a, const GraphicStates& b) {
    EXPECT_EQ(a.depthTest, b.depthTest);
    EXPECT_EQ(a.depthWrite, b.depthWrite);
    EXPECT_EQ(a.depthFunc, b.depthFunc);
    EXPECT_EQ(a.stencilTest, b.stencilTest);
    EXPECT_EQ(a.stencilRef, b.stencilRef);
    EXPECT_EQ(a.stencilReadMask, b.stencilReadMask);
    EXPECT_EQ(a.stencilWriteMask, b.stencilWriteMask);
    EXPECT_EQ(a.stencilFunc, b.stencilFunc);
    EXPECT_EQ(a.stencilDepthFailOp, b.stencilDepthFailOp);
    EXPECT_EQ(a.stencilFailOp, b.stencilFailOp);
    EXPECT_EQ(a.stencilPassOp, b.stencilPassOp);
    EXPECT_EQ(a.blend, b.blend);
    EXPECT_EQ(a.blendRgbSrcFactor, b.blendRgbSrcFactor);
    EXPECT_EQ(a.blendRgbDstFactor, b.blendRgbDstFactor);
    EXPECT_EQ(a.blendAlphaSrcFactor, b.blendAlphaSrcFactor);
    EXPECT_EQ(a.blendAlphaDstFactor, b.blendAlphaDstFactor);
    EXPECT_EQ(a.blendMode, b.blendMode);
    EXPECT_EQ(a.redWrite, b.redWrite);
    EXPECT_EQ(a.greenWrite, b.greenWrite);
    EXPECT_EQ(a.blueWrite, b.blueWrite);
    EXPECT_EQ(a.alphaWrite, b.alphaWrite);
    EXPECT_EQ(a.cullMode, b.cullMode);
    EXPECT_EQ(a.depthBias, b.depthBias);
    EXPECT_EQ(a.depthBiasFactor, b.depthBiasFactor);
    for (int i = 0; i < GraphicStates::kClipDistanceCount; ++i) EXPECT_EQ(a.clipDistances[i], b.clipDistances[i]);
}

// Covers what the file stores for a pass. The fault text and the binding tables are not compared,
// because reading produces them and the written description never had them filled in.
void expectSamePass(const PassVariantReflect& a, const PassVariantReflect& b) {
    for (uint32_t s = 0; s < ShaderStage::kCount; ++s) {
        EXPECT_EQ(a.program.stage(s).path, b.program.stage(s).path);
        EXPECT_EQ(a.program.stage(s).defines, b.program.stage(s).defines);
        EXPECT_EQ(a.program.stage(s).defineValues, b.program.stage(s).defineValues);
    }
    expectSameStates(a.states, b.states);
    EXPECT_EQ(a.priority, b.priority);
    EXPECT_EQ(a.instanceBufferCount, b.instanceBufferCount);
    EXPECT_EQ(a.materialBufferCount, b.materialBufferCount);
    EXPECT_EQ(a.bufferSlots, b.bufferSlots);
    EXPECT_EQ(a.bufferNames, b.bufferNames);
    EXPECT_EQ(a.bufferVarNames, b.bufferVarNames);
    EXPECT_EQ(a.rwBufferSlots, b.rwBufferSlots);
    EXPECT_EQ(a.rwBufferNames, b.rwBufferNames);
    EXPECT_EQ(a.rwBufferVarNames, b.rwBufferVarNames);
    EXPECT_EQ(a.materialTextureCount, b.materialTextureCount);
    EXPECT_EQ(a.textureSlots, b.textureSlots);
    EXPECT_EQ(a.textureNames, b.textureNames);
    EXPECT_EQ(a.textureVarNames, b.textureVarNames);
    EXPECT_EQ(a.samplerVarNames, b.samplerVarNames);
}

} // namespace

// Starts from the shared base material and adds a third pass with unusual settings, so that fields
// left at their defaults in the first two passes are carried through the file as well.
TEST(MaterialFile, WriterOutputReadsBackFieldByField) {
    MaterialReflect written = baseMaterial();
    written.texturePaths.push_back("tex/normal.png");
    written.textureNames.push_back(H("Normal"));
    PassVariantReflect third = written.passVariants[0];
    // Two defines with different values show that names and values stay paired and in order.
    third.program.vertex.setDefine("SKINNING", 1);
    third.program.vertex.setDefine("BONES", 64);
    third.states.depthTest = true;
    third.states.blend = true;
    third.states.blendMode = 161;
    third.states.depthBias = 0.5f;
    third.states.clipDistances[1] = true;
    // The four texture lists are parallel, so all of them are replaced together. Slot (0, 0) moves
    // the texture to stage 0, where the base passes bind theirs at stage 1.
    third.textureSlots = {makeSlot(0, 0)};
    third.textureNames = {H("Albedo")};
    third.textureVarNames = {H("vsAlbedo")};
    third.samplerVarNames = {H("vsSampler")};
    written.passVariants.push_back(third);
    // The base has four variants. Cutting them to two is fine here because the description is only
    // written and read, and no material is built from it.
    written.materialVariants.resize(2);
    ASSERT_EQ(written.bufferDescriptors.size(), 2u);
    ASSERT_EQ(written.passVariants.size(), 3u);

    WriteBin writer;
    reflectTop(writer, written, nullptr);
    MaterialReflect read;
    // Starts at 1 so that the zero expected below can only come from the reader.
    size_t left = 1;
    // The rest of the test indexes into the lists that were read, so a failed read has to stop it
    // here.
    ASSERT_TRUE(readBytes(writer.getBytes(), read, &left));
    EXPECT_EQ(left, 0u);

    EXPECT_EQ(read.version, written.version);
    EXPECT_EQ(read.binaryVersion, written.binaryVersion);
    EXPECT_EQ(read.dynamicFlags, written.dynamicFlags);
    EXPECT_EQ(read.bufferDescriptorNames, written.bufferDescriptorNames);
    ASSERT_EQ(read.bufferDescriptors.size(), 2u);
    for (size_t j = 0; j < 2; ++j) {
        EXPECT_EQ(read.bufferDescriptors[j].common, written.bufferDescriptors[j].common);
        EXPECT_EQ(read.bufferDescriptors[j].perInstance, written.bufferDescriptors[j].perInstance);
    }
    // The second list is empty, since CB_INSTANCE has no values of its own. This also covers an
    // empty inner list.
    ASSERT_EQ(read.bufferData.size(), 2u);
    for (size_t j = 0; j < 2; ++j) {
        ASSERT_EQ(read.bufferData[j].size(), written.bufferData[j].size());
        for (size_t k = 0; k < read.bufferData[j].size(); ++k) {
            const BuffDataElt &r = read.bufferData[j][k], &w = written.bufferData[j][k];
            EXPECT_EQ(r.count, w.count);
            EXPECT_EQ(r.dtype, w.dtype);
            // Equal sizes are required first, so that memcmp stays inside both values.
            ASSERT_EQ(r.byteSize(), w.byteSize());
            EXPECT_EQ(std::memcmp(r.bytes(), w.bytes(), r.byteSize()), 0);
        }
    }
    EXPECT_EQ(read.textureNames, written.textureNames);
    EXPECT_EQ(read.texturePaths, written.texturePaths);
    for (size_t p = 0; p < 3; ++p) expectSamePass(read.passVariants[p], written.passVariants[p]);
    ASSERT_EQ(read.materialVariants.size(), 2u);
    for (size_t v = 0; v < 2; ++v) {
        EXPECT_EQ(read.materialVariants[v].passNames, written.materialVariants[v].passNames);
        EXPECT_EQ(read.materialVariants[v].passVariants, written.materialVariants[v].passVariants);
    }
    // Reading fills the binding tables from the slots.
    EXPECT_EQ(read.passVariants[2].program.getBinding(kBindTexture, 0, 0), H("vsAlbedo"));
    // Pass 0 lists its samplers as sAlbedo at slot (1, 0) and sShadow at slot (1, 1), so stage 1,
    // index 1 gives the second name.
    EXPECT_EQ(read.passVariants[0].program.getBinding(kBindSampler, 1, 1), H("sShadow"));
}

// The two leading numbers play different parts: an unexpected binaryVersion stops the read after
// them, while an older version with the known layout is read to the end.
TEST(MaterialFile, VersionsDecideHowMuchIsRead) {
    // binaryVersion 11: only the two versions are read, whatever follows.
    Bytes other;
    // Sixteen bytes in all. The two versions take 8, so 8 must be left, and the flag "Main" must
    // not show up in dynamicFlags.
    other.i32(5).i32(11).u32(1).u32(H("Main"));
    MaterialReflect a;
    size_t left = 0;
    ASSERT_TRUE(readBytes(other.b, a, &left));
    EXPECT_EQ(left, 8u);
    EXPECT_EQ(a.binaryVersion, 11);
    EXPECT_TRUE(a.dynamicFlags.empty());

    // version 4 with the right layout: everything is read (eight empty lists).
    Bytes older;
    // Two versions and eight zero counts make 40 bytes, all of which must be consumed.
    older.i32(4).i32(10);
    for (int i = 0; i < 8; ++i) older.u32(0);
    MaterialReflect b;
    // left still holds 8 from the first read, so the zero below proves that this read set it.
    ASSERT_TRUE(readBytes(older.b, b, &left));
    EXPECT_EQ(left, 0u);
    EXPECT_EQ(b.version, 4);
}

// An element is its count, its dtype, then for types with a value a word count and the words. Each
// case checks how many bytes are consumed, how large the value becomes in memory, and where it is
// stored.
TEST(MaterialFile, ValueSizesOfEachType) {
    struct Case {
        const char* name;
        int32_t dtype;
        uint32_t count;
        uint32_t dataWords; // words in the file's "data" (none when dtype has no value)
        uint32_t size;
        // Whether the value is too large for the element's own storage. Among these cases 48 bytes
        // still fit inside and 128 do not.
        bool heap;
        size_t tailAfter; // bytes read from the element
    };
    // Sizes worked out: two mat4 take 2 * 64 = 128 bytes; a float with count 0 still gets one
    // word; a uint array of 3 takes 48 bytes, because each entry fills 16 bytes and not 4.
    const Case cases[] = {
        {"mat4 array of 2 on the heap", 3, 2, 32, 128, true, 4 + 4 + 4 + 128},
        {"float with count 0", 0, 0, 1, 4, false, 4 + 4 + 4 + 4},
        {"vec2", 1, 1, 2, 8, false, 4 + 4 + 4 + 8},
        {"uint array of 3", 4, 3, 12, 48, false, 4 + 4 + 4 + 48},
        {"type 7 has no data", 7, 1, 0, 0, false, 4 + 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes file;
        file.u32(c.count).i32(c.dtype);
        // A type without a value has no word count in the file either. Were one read for type 7,
        // it would swallow the marker that follows.
        if (c.dtype <= 4) {
            file.u32(c.dataWords);
            // Words are written as the floats 1, 2, 3 and so on, even for the uint type. Only
            // their bits matter, since the check below copies them back into a float.
            for (uint32_t i = 0; i < c.dataWords; ++i) file.f32(float(i + 1));
        }
        file.u32(0xABCDEF01); // what follows the element
        BuffDataElt e;
        size_t left = 0;
        ASSERT_TRUE(readBytes(file.b, e, &left));
        // For the vec2 the file has 24 bytes and the 4-byte marker stays unread, so 20 bytes
        // belong to the element.
        EXPECT_EQ(file.b.size() - left, c.tailAfter);
        EXPECT_EQ(e.byteSize(), c.size);
        EXPECT_EQ(e.isOnHeap(), c.heap);
        for (uint32_t i = 0; i < e.wordCount(); ++i) {
            float v;
            std::memcpy(&v, &e.words()[i], 4);
            EXPECT_EQ(v, float(i + 1));
        }
    }
}

// The word count in the file may exceed what dtype and count call for. The surplus has to be
// consumed, or each later element would start at the wrong byte.
TEST(MaterialFile, DataLongerThanTheValueIsReadAndDropped) {
    // A float (one word) given three words, then a second element: the second reads intact.
    Bytes file;
    file.u32(2);
    // The float keeps 1.0 and drops 2.0 and 3.0. If those two words were left unread, the next
    // element would take the bits of 2.0 as its count.
    file.u32(1).i32(0).u32(3).f32(1.0f).f32(2.0f).f32(3.0f);
    file.u32(1).i32(4).u32(1).u32(77);
    std::vector<BuffDataElt> values;
    ReadBin reader;
    reader.setSource(file.b.data(), file.b.size());
    // Reads the list as a field, beginning with its own count of 2, instead of going through
    // readBytes.
    reflectField(reader, values, "bufferData");
    ASSERT_FALSE(reader.failed());
    EXPECT_EQ(reader.bytesLeft(), 0u);
    ASSERT_EQ(values.size(), 2u);
    float first;
    std::memcpy(&first, values[0].words(), 4);
    EXPECT_EQ(first, 1.0f);
    EXPECT_EQ(values[1].dtype, 4);
    // The value 77 arrives only if the second element began exactly after the three words of the
    // first.
    EXPECT_EQ(values[1].words()[0], 77u);
}

// After reading, defineValues has one entry per define whatever the file held, so code that walks
// both lists by one index stays in range.
TEST(MaterialFile, DefineValuesFollowTheDefines) {
    struct Case {
        const char* name;
        std::vector<int32_t> values;
        std::vector<int32_t> expected;
    };
    const Case cases[] = {
        {"shorter: zero-padded", {7}, {7, 0}},
        {"longer: cut", {7, 8, 9}, {7, 8}},
        {"equal", {7, 8}, {7, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes file;
        // The file order is the path, the define names, then the values with a count of their own.
        // That separate count is what allows the two lengths to differ.
        file.str("shaders/Lit_vs.shl").u32(2).str("A").str("B").u32(uint32_t(c.values.size()));
        for (int32_t v : c.values) file.i32(v);
        ShaderDescription d;
        ASSERT_TRUE(readBytes(file.b, d));
        EXPECT_EQ(d.defineValues, c.expected);
    }
}

// 769 = 3 * 256 + 1, so the low byte gives stage 1 and the high byte gives index 3.
TEST(MaterialFile, SlotHoldsStageInTheLowByte) {
    // One texture at slot 769: stage 1, index 3.
    Bytes file;
    // A pass without shaders: a zero shader count, the states, then three integers, the first of
    // which is the priority.
    file.u32(0).states().i32(0).i32(0).i32(0);
    for (int i = 0; i < 6; ++i) file.u32(0); // buffer and read-write lists
    // One material texture, then the four parallel lists with one entry each: slots, texture
    // names, texture variables, sampler variables.
    file.i32(1).u32(1).u16(769).u32(1).u32(H("Albedo")).u32(1).u32(H("uAlbedo")).u32(1).u32(H("sAlbedo"));
    PassVariantReflect pass;
    size_t left = 1;
    ASSERT_TRUE(readBytes(file.b, pass, &left));
    EXPECT_EQ(left, 0u);
    EXPECT_TRUE(pass.fault.empty()) << pass.fault;
    EXPECT_EQ(slotStage(769), 1u);
    EXPECT_EQ(slotIndex(769), 3u);
    // The tables hold the shader's variable names, not the texture name "Albedo".
    EXPECT_EQ(pass.program.getBinding(kBindTexture, 1, 3), H("uAlbedo"));
    EXPECT_EQ(pass.program.getBinding(kBindSampler, 1, 3), H("sAlbedo"));
}

// Bad slots and uneven lists do not fail the reader, because the bytes themselves are well formed.
// The pass records the problem in its fault text and leaves the binding out, and building a
// material later refuses it.
TEST(MaterialFile, BadSlotsAndListsBindNothing) {
    struct Case {
        const char* name;
        uint16_t slot;
        // With two variable names against one slot, one texture name and one sampler, the lists no
        // longer pair up.
        uint32_t varNames; // entries of "textureVarNames"
        const char* fault;
    };
    const Case cases[] = {
        {"stage above 2", makeSlot(3, 0), 1, "outside the binding table"},
        {"index past the table", makeSlot(1, 200), 1, "outside the binding table"},
        {"unequal parallel lists", makeSlot(1, 0), 2, "differ in length"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes file;
        file.u32(0).states().i32(0).i32(0).i32(0);
        for (int i = 0; i < 6; ++i) file.u32(0);
        file.i32(1).u32(1).u16(c.slot).u32(1).u32(H("Albedo")).u32(c.varNames);
        for (uint32_t i = 0; i < c.varNames; ++i) file.u32(H("uAlbedo"));
        file.u32(1).u32(H("sAlbedo"));
        PassVariantReflect pass;
        ASSERT_TRUE(readBytes(file.b, pass));
        EXPECT_NE(pass.fault.find(c.fault), std::string::npos) << pass.fault;
        // Searches every texture entry of all stages, since a bad slot could have been written to
        // some other place than the one it names.
        for (uint32_t s = 0; s < ShaderStage::kCount; ++s)
            for (uint32_t i = 0; i < pass.program.bindings.size(kBindTexture, s); ++i)
                EXPECT_NE(pass.program.getBinding(kBindTexture, s, i), H("uAlbedo"));
    }
}

// A pass has room for three shaders, yet the file may list more. The extra ones must still be
// consumed so that the states after them are read from the right place.
TEST(MaterialFile, ShadersPastTheThirdAreReadAndCounted) {
    Bytes file;
    file.u32(4);
    for (int i = 0; i < 4; ++i) file.str("shaders/S" + std::to_string(i) + ".shl").u32(0).u32(0);
    // A priority of 9, checked at the end, arrives only if the fourth shader was consumed whole.
    file.states().i32(9).i32(0).i32(0);
    for (int i = 0; i < 6; ++i) file.u32(0);
    file.i32(0).u32(0).u32(0).u32(0).u32(0);
    PassVariantReflect pass;
    size_t left = 1;
    ASSERT_TRUE(readBytes(file.b, pass, &left));
    EXPECT_EQ(left, 0u);
    EXPECT_EQ(pass.shaderCount, 4u);
    // Shaders fill the stages in file order, so the third one, S2, is the compute shader. S3 is
    // counted in shaderCount but kept nowhere.
    EXPECT_EQ(pass.program.compute.path, "shaders/S2.shl");
    EXPECT_EQ(pass.priority, 9);
}
