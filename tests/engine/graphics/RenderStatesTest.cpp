/*
 * Registers render state records and checks the ids that come back: records equal in the fields
 * that count share one, and a difference that counts gives another. It also builds vertex element
 * lists from flag words and follows them through registration to their stride. Ids depend on what
 * was registered earlier in the process, so the tests compare ids with one another. The checks on
 * first ids and on a full table run in death test child processes, which leaves the parent's
 * tables untouched.
 */
#include "engine/graphics/RenderStates.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>
#include <vector>

using namespace Kesto;

namespace {

TEST(RenderStates, EqualRecordsShareAnIdAndIgnoredBitsDoNotCount) {
    BlendState alpha{kBlendSrcAlpha, kBlendInvSrcAlpha, kBlendOne, kBlendInvSrcAlpha, kBlendOpAdd, 0x0F};
    const uint8_t id = registerBlendState(alpha);
    EXPECT_EQ(registerBlendState(alpha), id);
    BlendState highBits = alpha;
    highBits.writeMask = 0xFF; // bits 4-7 mean nothing
    EXPECT_EQ(registerBlendState(highBits), id);
    BlendState noAlphaWrite = alpha;
    // 0x07 clears bit 3, which is among the low four bits that count, so this record needs its own
    // id.
    noAlphaWrite.writeMask = 0x07;
    EXPECT_NE(registerBlendState(noAlphaWrite), id);

    // The first field counts as zero or nonzero: 0xFF and 0x01 share an id, while 0x00 gets a
    // different one.
    EXPECT_EQ(registerDepthState({0xFF, kCompareLess}), registerDepthState({0x01, kCompareLess}));
    EXPECT_NE(registerDepthState({0x00, kCompareLess}), registerDepthState({0x01, kCompareLess}));

    RasterizerState a;
    RasterizerState b;
    b.clipDistanceMask = 0xC0; // bits 6 and 7 mean nothing
    // Padding bytes must stay out of the comparison too, or equal states could get separate ids.
    b.padding[0] = 7;
    EXPECT_EQ(registerRasterizerState(a), registerRasterizerState(b));
    b.depthBiasSlope = 1.5f;
    EXPECT_NE(registerRasterizerState(a), registerRasterizerState(b));
    EXPECT_EQ(getRasterizerStateRecord(registerRasterizerState(b)).depthBiasSlope, 1.5f);
}

bool firstRecordsAreZero() {
    // A zeroed element is an end marker, so this array is an empty declaration with stride 0.
    const VertexElement empty[1] = {};
    return registerBlendState(BlendState{}) == 0 && registerDepthState(DepthState{}) == 0 &&
           registerStencilState(StencilState{}) == 0 && registerRasterizerState(RasterizerState{}) == 0 &&
           registerVertexDeclaration(empty) == 0 && getVertexStride(0) == 0 && getVertexStride(kNoRenderState) == 0;
}

TEST(RenderStatesDeathTest, FirstRecordOfEachKindIsZero) {
    // Re-run in a fresh process: the tables live for the whole run.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child reports through its exit code, 0 if every check held. The threadsafe style starts
    // the program anew for this test, so no earlier test has taken id 0.
    EXPECT_EXIT(std::exit(firstRecordsAreZero() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

struct LegacyCase {
    const char* name;
    uint32_t flags;
    uint32_t stride;
    std::vector<VertexElement> elements;
};

// Cases print as their names.
void PrintTo(const LegacyCase& c, std::ostream* os) { *os << c.name; }

class LegacyFormat : public ::testing::TestWithParam<LegacyCase> {};

TEST_P(LegacyFormat, BuildsElementsInOrder) {
    // The extra slot leaves room for the end marker after a list of the greatest length.
    VertexElement elements[kMaxVertexElements + 1];
    EXPECT_EQ(buildLegacyVertexFormat(GetParam().flags, elements), GetParam().stride);
    size_t i = 0;
    for (; i < GetParam().elements.size(); ++i) {
        const VertexElement& want = GetParam().elements[i];
        EXPECT_EQ(elements[i].offset, want.offset) << i;
        EXPECT_EQ(elements[i].semantic, want.semantic) << i;
        EXPECT_EQ(elements[i].type, want.type) << i;
        EXPECT_EQ(elements[i].count, want.count) << i;
    }
    // The loop leaves i at the expected element count, so this finds a missing end marker or a
    // surplus element. For the empty case it looks at slot 0.
    EXPECT_TRUE(elements[i].isEnd());
    EXPECT_EQ(getVertexStride(registerVertexDeclaration(elements)), GetParam().stride);
}

// Offsets are running sums of element sizes. Flags 0x13 give 12 + 4 + 8 = 24 with the byte colour
// before the texcoord, while 0x0B gives 12 + 8 + 16 = 36 with the float colour after it.
INSTANTIATE_TEST_SUITE_P(
    Flags, LegacyFormat,
    ::testing::Values(LegacyCase{"Empty", 0x00, 0, {}}, LegacyCase{"Position", 0x01, 12, {{0, kSemPosition, kElemF32, 3}}},
                      LegacyCase{"PositionColourTexcoord", 0x13, 24, {{0, kSemPosition, kElemF32, 3}, {12, kSemColor, kElemU8, 4}, {16, kSemTexcoord0, kElemF32, 2}}},
                      LegacyCase{"PositionTexcoordFloatColour", 0x0B, 36, {{0, kSemPosition, kElemF32, 3}, {12, kSemTexcoord0, kElemF32, 2}, {20, kSemColor, kElemF32, 4}}},
                      LegacyCase{"PositionBones", 0xE1, 36, {{0, kSemPosition, kElemF32, 3}, {12, kSemBoneIndices0, kElemF32, 3}, {24, kSemBoneWeights0, kElemF32, 3}}}),
    [](const ::testing::TestParamInfo<LegacyCase>& info) { return std::string(info.param.name); });

TEST(RenderStates, StrideComesFromTheLastElementInListOrder) {
    // The last entry before the end marker starts at 0 and takes 12 bytes, so the stride is 12
    // even though the first entry reaches byte 24.
    const VertexElement list[] = {{16, kSemTexcoord0, kElemF32, 2}, {0, kSemPosition, kElemF32, 3}, {}};
    EXPECT_EQ(computeVertexStride(list), 12u);
    const uint8_t id = registerVertexDeclaration(list);
    EXPECT_EQ(getVertexElements(id)[0].offset, 16);
    EXPECT_TRUE(getVertexElements(id)[2].isEnd());
}

TEST(RenderStates, SemanticNames) {
    EXPECT_STREQ(getSemanticName(kSemPosition), "Position");
    EXPECT_STREQ(getSemanticName(kSemBoneIndices1), "BoneIndices1");
    EXPECT_STREQ(getSemanticName(12), "Padding");
    EXPECT_STREQ(getSemanticName(13), "");
}

TEST(RenderStatesDeathTest, AFullTableStopsWithItsName) {
    // EXPECT_DEATH matches stderr, so the child first points stdout there. The values 100 to 116
    // make 17 distinct records; any already in the table only make it fill sooner.
    EXPECT_DEATH(
        {
            dup2(2, 1);
            for (int i = 0; i < 17; ++i) registerDepthState({1, uint8_t(100 + i)});
        },
        "the depth state table is full");
}

} // namespace
