/*
 * Checks how material state fields become graphics state records. GraphicStates holds raw codes
 * from the material file; its getters convert them, build a record and return the id under which
 * that record is interned, or kNoRenderState. That id alone is ambiguous, so the getters also
 * report through a flag whether the fields were valid: a state that is switched off is valid, a
 * bad code is not. The last test feeds the fields from a binary block laid out by hand and shows
 * that reading keeps the codes unconverted.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/graphics/RenderStates.h"
#include "engine/reflection/ReadBin.h"
#include "engine/renderer/GraphicStates.h"

using namespace Kesto;
using namespace Kesto::BrimCpu;

namespace {

// The hashes are written out as numbers because comparing with the hash function itself would pass
// even if that function changed.
TEST(GraphicStates, SharedNamesHashes) {
    const std::pair<const HashedName*, uint32_t> names[] = {
        {&cbInstanceName, 0xb249f89eu},
        {&cbSkinningName, 0xee3476eau},
        {&boneMatricesName, 0xcdb505e1u},
        {&worldMatrixName, 0x562a3b42u},
    };
    for (const auto& [name, hash] : names) EXPECT_EQ(name->value, hash) << name->c_str();
    EXPECT_STREQ(worldMatrixName.c_str(), "WorldMatrix");
}

// Codes come in families, each counted from its own base: 0 and 8 for two runs of eight, 80 for
// eleven codes, 160 for five and 240 for three. The result is the distance from the base, so 84
// and 164 both give 4, and the family is lost. Codes in the gaps between families give -1.
TEST(GraphicStates, StateCodeConversion) {
    const std::pair<int32_t, int32_t> cases[] = {
        {0, 0},
        {7, 7},
        {8, 0},
        {15, 7},
        {16, -1},
        {79, -1},
        {80, 0},
        {84, 4},
        {90, 10},
        {91, -1},
        {160, 0},
        {164, 4},
        {165, -1},
        {239, -1},
        {240, 0},
        {242, 2},
        {243, -1},
        {-1, -1},
    };
    for (const auto& [code, graphic] : cases) EXPECT_EQ(toGraphicStateCode(code), graphic) << code;
}

// Depth, stencil and blend are off by default and need no record, which is valid. The rasterizer
// always has a cull mode and clip distances to state, so it gets a record even from the defaults.
TEST(GraphicStates, DefaultsGiveOnlyARasterizerState) {
    GraphicStates states;
    bool valid = false;
    EXPECT_EQ(states.getDepthStateId(&valid), kNoRenderState);
    EXPECT_TRUE(valid);
    EXPECT_EQ(states.getStencilStateId(&valid), kNoRenderState);
    EXPECT_TRUE(valid);
    EXPECT_EQ(states.getBlendStateId(&valid), kNoRenderState);
    EXPECT_TRUE(valid);
    const uint8_t id = states.getRasterizerStateId(&valid);
    ASSERT_TRUE(valid);
    ASSERT_NE(id, kNoRenderState);
    const RasterizerState& record = getRasterizerStateRecord(id);
    EXPECT_EQ(record.cull, kCullNone);
    // 63 has the low six bits set, one for each of the six clip distances.
    EXPECT_EQ(record.clipDistanceMask, 63);
    // Records are matched by their bytes, so stray padding would give equal states different ids.
    EXPECT_EQ(record.padding[0], 0);
    EXPECT_EQ(record.padding[1], 0);
    EXPECT_EQ(record.depthBiasConstant, 0.0f);
    EXPECT_EQ(record.depthBiasSlope, 0.0f);
    // Interned: the same bytes give the same id.
    EXPECT_EQ(GraphicStates().getRasterizerStateId(), id);
}

TEST(GraphicStates, RecordsFromTheFields) {
    GraphicStates states;
    states.depthWrite = true; // without the depth test: no depth state
    EXPECT_EQ(states.getDepthStateId(), kNoRenderState);

    states.depthTest = true;
    states.depthFunc = 84; // a blend-factor code: only the value counts
    const DepthState& depth = getDepthStateRecord(states.getDepthStateId());
    EXPECT_EQ(depth.flags, 1);
    // 84 is 4 past the base of 80, the same value that code 4 or 12 would give.
    EXPECT_EQ(depth.compare, 4);

    states.stencilTest = true;
    states.stencilRef = 0x1FF;
    states.stencilReadMask = 0x12;
    states.stencilWriteMask = 0x134;
    states.stencilPassOp = 10;
    const StencilState& stencil = getStencilStateRecord(states.getStencilStateId());
    // Reference and masks keep their low byte: 0x1FF becomes 0xFF and 0x134 becomes 0x34.
    EXPECT_EQ(stencil.reference, 0xFF);
    EXPECT_EQ(stencil.readMask, 0x12);
    EXPECT_EQ(stencil.writeMask, 0x34);
    EXPECT_EQ(stencil.compare, kCompareAlways);
    EXPECT_EQ(stencil.passOp, kStencilReplace);

    states.redWrite = states.greenWrite = states.blueWrite = states.alphaWrite = false;
    EXPECT_EQ(states.getBlendStateId(), kNoRenderState); // blend off ignores the writes
    states.blend = true;
    states.blendRgbSrcFactor = 86;
    states.blendRgbDstFactor = 87;
    states.blendMode = 161;
    BlendState built;
    ASSERT_TRUE(states.buildBlendState(built));
    // The high four bits are set in the built record whatever the channels are; with all four
    // writes off nothing else remains.
    EXPECT_EQ(built.writeMask, 0xF0);
    // The graphics table keeps the four channel bits.
    const BlendState& off = getBlendStateRecord(states.getBlendStateId());
    EXPECT_EQ(off.writeMask, 0x00);
    EXPECT_EQ(off.srcColor, kBlendSrcAlpha);
    EXPECT_EQ(off.dstColor, kBlendInvSrcAlpha);
    // Only the colour factors were set above, so the two alpha factors show their defaults.
    EXPECT_EQ(off.srcAlpha, kBlendZero);
    EXPECT_EQ(off.dstAlpha, kBlendOne);
    EXPECT_EQ(off.op, kBlendOpSubtract);
    states.redWrite = states.alphaWrite = true;
    ASSERT_TRUE(states.buildBlendState(built));
    // Red is bit 0 and alpha bit 3, which makes 0x09, and the high bits bring it to 0xF9. The
    // interned record holds 0x09 alone.
    EXPECT_EQ(built.writeMask, 0xF9);
    EXPECT_EQ(getBlendStateRecord(states.getBlendStateId()).writeMask, 0x09);

    states.cullMode = 240;
    states.depthBias = 1.5f;
    states.depthBiasFactor = -2.0f;
    const RasterizerState& raster = getRasterizerStateRecord(states.getRasterizerStateId());
    EXPECT_EQ(raster.cull, kCullBack);
    EXPECT_EQ(raster.depthBiasConstant, 1.5f);
    EXPECT_EQ(raster.depthBiasSlope, -2.0f);
}

TEST(GraphicStates, CodesOutsideTheirFamilyAreRefusedNotInterned) {
    struct Case {
        const char* name;
        // Each case pairs a change to the fields with the getter that has to refuse it, kept as a
        // member pointer so that one loop serves all four getters.
        void (*set)(GraphicStates&);
        uint8_t (GraphicStates::*get)(bool*) const;
    };
    // The first five codes belong to no family. The last three do convert, to 5, 8 and 9, but lie
    // beyond the end of the smaller table they are meant for, so a check for -1 alone would let
    // them through.
    const Case cases[] = {
        {"blend factor", [](GraphicStates& s) { s.blend = true, s.blendAlphaDstFactor = 95; }, &GraphicStates::getBlendStateId},
        {"blend op", [](GraphicStates& s) { s.blend = true, s.blendMode = 170; }, &GraphicStates::getBlendStateId},
        {"depth func", [](GraphicStates& s) { s.depthTest = true, s.depthFunc = 20; }, &GraphicStates::getDepthStateId},
        {"stencil op", [](GraphicStates& s) { s.stencilTest = true, s.stencilFailOp = -3; }, &GraphicStates::getStencilStateId},
        {"cull outside every family", [](GraphicStates& s) { s.cullMode = 250; }, &GraphicStates::getRasterizerStateId},
        // Codes of another family that pass the smaller tables' ends.
        {"cull given as a compare code", [](GraphicStates& s) { s.cullMode = 5; }, &GraphicStates::getRasterizerStateId},
        {"blend op given as a factor", [](GraphicStates& s) { s.blend = true, s.blendMode = 88; }, &GraphicStates::getBlendStateId},
        {"depth func given as a factor", [](GraphicStates& s) { s.depthTest = true, s.depthFunc = 89; }, &GraphicStates::getDepthStateId},
    };
    for (const Case& c : cases) {
        GraphicStates states;
        c.set(states);
        // Starts as true, so that the false expected below must have been written by the getter.
        bool valid = true;
        // The refusal is printed to standard output, so capture has to begin before the getter
        // runs.
        testing::internal::CaptureStdout();
        EXPECT_EQ((states.*c.get)(&valid), kNoRenderState) << c.name;
        EXPECT_NE(testing::internal::GetCapturedStdout().find("names no entry of its table"), std::string::npos)
            << c.name;
        EXPECT_FALSE(valid) << c.name;
        // The flag is optional: without it the getter must give the same refusal and not write
        // through the null pointer.
        EXPECT_EQ((states.*c.get)(nullptr), kNoRenderState) << c.name;
    }
}

// The binary "states" block: 72 fixed bytes, the clip-distance count and one byte per element.
struct StatesBlock {
    std::vector<uint8_t> bytes;
    void u8(uint8_t v) { bytes.push_back(v); }
    void u32(uint32_t v) {
        // Lowest byte first: 0x1FF is stored as FF 01 00 00.
        for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(v >> (8 * i)));
    }
    void f32(float v) {
        uint32_t b;
        std::memcpy(&b, &v, 4);
        u32(b);
    }
    // Writes the fields in the order in which reflect reads them, with no padding: 6 bytes of
    // depth, 29 of stencil, 21 of blend, 4 of channel writes and 12 of cull mode and bias make the
    // fixed 72.
    StatesBlock(uint32_t depthFunc, uint32_t cullMode, std::vector<uint8_t> clip, float depthBiasFactor) {
        u8(1), u8(0), u32(depthFunc);                                             // depth
        u8(1), u32(0x1FF), u32(0xFF), u32(0xF0), u32(3), u32(9), u32(8), u32(10); // stencil
        u8(1), u32(86), u32(87), u32(81), u32(80), u32(160);                      // blend
        u8(1), u8(0), u8(1), u8(0);                                               // writes
        u32(cullMode), f32(0.25f), f32(depthBiasFactor);
        u32(uint32_t(clip.size()));
        for (uint8_t c : clip) u8(c);
        u32(0xC0FFEE); // what the file holds next
    }
};

TEST(GraphicStates, ReadsTheBinaryBlock) {
    struct Case {
        std::vector<uint8_t> clip;
        bool expected[6];
    };
    const Case cases[] = {
        {{1, 1}, {true, true, false, false, false, false}}, // exactly two bytes read
        {{}, {false, false, false, false, false, false}},
        {{0, 1, 0, 1, 0, 1}, {false, true, false, true, false, true}},
        {{1, 1, 1, 1, 1, 1, 1, 1}, {true, true, true, true, true, true}}, // extras read and dropped
    };
    for (const Case& c : cases) {
        // 3, 241 and -4 are not the fields' defaults alone but values checked again below, so a
        // field read from the wrong place shows up.
        const StatesBlock block(3, 241, c.clip, -4.0f);
        ASSERT_EQ(block.bytes.size(), 72u + 4u + c.clip.size() + 4u);
        GraphicStates states;
        ReadBin reader;
        reader.setSource(block.bytes.data(), block.bytes.size());
        states.reflect(reader);
        ASSERT_FALSE(reader.failed()) << reader.getErrorText();
        // Just the trailing four bytes may remain. Eight clip elements fill only six fields, but
        // the other two must still be consumed, or the next reader would start two bytes early.
        EXPECT_EQ(reader.bytesLeft(), 4u) << c.clip.size();
        // Elements missing from a short list read as false, so the list {1, 1} switches the last
        // four off.
        for (int i = 0; i < 6; ++i) EXPECT_EQ(states.clipDistances[i], c.expected[i]) << c.clip.size() << " " << i;
        EXPECT_TRUE(states.depthTest);
        EXPECT_FALSE(states.depthWrite);
        EXPECT_EQ(states.depthFunc, 3);
        // Kept at its full 0x1FF, as narrowing to a byte happens when the record is built and not
        // when the block is read.
        EXPECT_EQ(states.stencilRef, 0x1FFu);
        EXPECT_EQ(states.stencilPassOp, 10);
        EXPECT_EQ(states.blendMode, 160);
        EXPECT_TRUE(states.redWrite);
        EXPECT_FALSE(states.greenWrite);
        EXPECT_EQ(states.cullMode, 241);
        EXPECT_EQ(states.depthBias, 0.25f);
        EXPECT_EQ(states.depthBiasFactor, -4.0f);
    }
}

} // namespace
