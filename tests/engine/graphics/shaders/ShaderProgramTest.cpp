/*
 * Checks how shader parameters copy values to their destinations and how a shader program stores
 * and finds its parameters. The parameter tests write into plain local arrays and compare what
 * arrived there. The program tests build a program from a description with just a vertex stage,
 * then query it by index, name and stage.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>

#include "engine/graphics/ShaderProgram.h"

using namespace Kesto;

namespace {

class TestParam : public ShaderParam {
public:
    using ShaderParam::ShaderParam;
};

ShaderProgramDescription vertexOnly() {
    ShaderProgramDescription d;
    d.vertex = ShaderDescription("tests/shaders/Param_vs.shl");
    return d;
}

} // namespace

TEST(ShaderParam, ElementSizesByKind) {
    const std::pair<uint32_t, uint32_t> cases[] = {{0, 4}, {3, 16}, {6, 12}, {8, 1}, {11, 4}, {14, 3}, {19, 16}, {24, 4}, {31, 16}, {32, 64}, {35, 16}, {36, 0}};
    for (const auto& [kind, size] : cases) EXPECT_EQ(shaderParamElementSize(kind), size) << kind;
}

TEST(ShaderParam, SetValuesHonoursTheDestinationStride) {
    const float values[3] = {1.0f, 2.0f, 3.0f};
    float strided[12] = {};
    // A stride of 16 bytes is four floats, so value i lands at strided[4 * i] and the floats
    // between keep their zeros.
    TestParam spaced("uWeights", ShaderParamKind::kFloatArray, 3, strided, 16);
    spaced.setValues(values, 3);
    EXPECT_EQ(strided[0], 1.0f);
    EXPECT_EQ(strided[4], 2.0f);
    EXPECT_EQ(strided[8], 3.0f);
    EXPECT_EQ(strided[1], 0.0f);
    EXPECT_EQ(spaced.getWrittenCount(), 3u);
    EXPECT_TRUE(spaced.isDirty());

    float packed[3] = {};
    float second[3] = {};
    // Stride 0 means tightly packed: three floats fill 12 bytes. One setValues call must reach
    // both the constructor's destination and the added one.
    TestParam tight("uWeights", ShaderParamKind::kFloatArray, 3, packed, 0);
    EXPECT_TRUE(tight.addDestination(second));
    tight.setValues(values, 3);
    EXPECT_EQ(std::memcmp(packed, values, sizeof(values)), 0);
    EXPECT_EQ(std::memcmp(second, values, sizeof(values)), 0);
}

TEST(ShaderParam, MatrixWithStride16IsOneBlockAndNamesAreCut) {
    float matrix[16];
    for (int i = 0; i < 16; ++i) matrix[i] = float(i);
    float out[16] = {};
    // The stride of 16 is smaller than the 64-byte matrix, yet the matrix has to arrive as one
    // unbroken block.
    TestParam p("a_name_that_is_much_longer_than_thirty_one", ShaderParamKind::kMat4, 1, out, 16);
    p.setMatrix(matrix);
    EXPECT_EQ(std::memcmp(out, matrix, 64), 0);
    EXPECT_EQ(std::strlen(p.getName()), 31u);
    // The constructor's destination and two more fill the list, so the next is refused with false.
    // Nothing is set afterwards, so the type of dummy doesn't matter.
    int dummy[3];
    EXPECT_TRUE(p.addDestination(&dummy[0]));
    EXPECT_TRUE(p.addDestination(&dummy[1]));
    EXPECT_FALSE(p.addDestination(&dummy[2]));
}

TEST(ShaderParamDeathTest, SetValuesBeyondTheArrayStops) {
    float out[2] = {};
    const float values[3] = {1, 2, 3};
    TestParam p("uPair", ShaderParamKind::kFloatArray, 2, out, 0);
    // EXPECT_DEATH matches stderr alone, so stdout is redirected there first. This runs in the
    // child process and leaves the test's own output as it was.
    EXPECT_DEATH((dup2(2, 1), p.setValues(values, 3)), "3 values for an array of 2");
}

TEST(ShaderProgram, BuiltInsGoToFixedIndicesAndLaterNamesWin) {
    ShaderProgram program(vertexOnly());
    EXPECT_EQ(program.getParamCount(), 6u);
    EXPECT_EQ(program.findParam("uProjection"), -1);
    float a[4], b[4], m[16];
    // Six slots exist from the start, so new names begin at 6. A repeated name gets its own index,
    // while a built-in name goes to its reserved slot, here 2 instead of 8.
    EXPECT_EQ(program.addParam(new TestParam("uColor", 3, 1, a, 0)), 6);
    EXPECT_EQ(program.addParam(new TestParam("uColor", 3, 1, b, 0)), 7);
    EXPECT_EQ(program.addParam(new TestParam("uModelViewProjection", 32, 1, m, 0)), 2);
    EXPECT_EQ(program.findParam("uColor"), 7);
    EXPECT_EQ(program.findParam("uModelViewProjection"), 2);
    EXPECT_EQ(program.getParam("uModelViewProjection"), program.getParam(ShaderProgram::kParamModelViewProjection));
}

TEST(ShaderProgram, AbsentStagesTakeNoShader) {
    ShaderProgramDescription d = vertexOnly();
    ShaderProgram program(d);
    ASSERT_NE(program.getShader(0), nullptr);
    EXPECT_EQ(program.getShader(1), nullptr);
    EXPECT_EQ(program.getShader(2), nullptr);
    EXPECT_EQ(program.getId(), d.hash());
    // The manager outlives a single program, so a count of 1 also relies on earlier programs with
    // this vertex shader having given back their use.
    EXPECT_EQ(ShaderResMgr::getInstance(0)->getUses(program.getShader(0)->getId()), 1);
    EXPECT_STREQ(ShaderResMgr::getInstance(1)->getTypeName(), "Fragment Shader");
}
