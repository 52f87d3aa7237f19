// The drawing interface: program choice by colour, texture and vertex format, the uniforms it
// sets, quads, blend modes, the matrix operations and their order, the saved-state stack and hit
// tests.

#include "tests/engine/graphics/drawing/DrawingTestSupport.h"

#include "engine/graphics/ShaderProgram.h"

#include <cmath>
#include <memory>
#include <thread>

#include <unistd.h>

using namespace Kesto;
using namespace DrawingTest;

namespace {

// A program with "uColor" and the five built-in matrices, written into CPU arrays.
struct TestProgram {
    // The parameters hold pointers into this object's own arrays, so a test reads back what was
    // set without a graphics API. The address of the object must stay fixed while its program is
    // in use, since a moved copy would leave the parameters pointing at the old arrays.
    TestProgram() : program(std::make_unique<ShaderProgram>(ShaderProgramDescription{})) {
        program->addParam(new ShaderParam("uColor", ShaderParamKind::kVec4, 1, color, 0));
        for (int i = 0; i < 5; ++i)
            program->addParam(new ShaderParam(ShaderProgram::builtInParamName(i), ShaderParamKind::kMat4, 1,
                                              matrices[i], 0));
    }
    std::unique_ptr<ShaderProgram> program;
    float color[4] = {};
    // Row i belongs to builtInParamName(i), so a test can index it with the ShaderProgram::kParam
    // constants.
    float matrices[5][16] = {};
};

// Registers a distinct program for each default id, so comparing pointers is enough to tell which
// id was chosen.
class GraphicDrawing : public DrawingFixture {
protected:
    void SetUp() override {
        DrawingFixture::SetUp();
        for (uint32_t id : kIds) Graphic::setDefaultShaderProgram(id, programs[id].program.get());
    }
    // The default programs are static and outlive the fixture. They are cleared before the
    // programs array is destroyed, or the next test would start with dangling pointers.
    void TearDown() override {
        for (uint32_t id : kIds) Graphic::setDefaultShaderProgram(id, nullptr);
        DrawingFixture::TearDown();
    }
    ShaderProgram* program(uint32_t id) { return programs[id].program.get(); }

    // The ids are sums of bits, as the cases below bear out: 1 for vertex colour, 2 for uniform
    // colour, 4 for texture, and 8 for the premultiplied case, so 13 is 1 + 4 + 8.
    static constexpr uint32_t kIds[7] = {0, 2, 1, 4, 13, 6, 5};
    // Indexed directly by id, so the largest id, 13, sets the size. Slots in between that are not
    // in kIds are never registered.
    TestProgram programs[14];
    Graphic graphic;
};

// Compares with an absolute tolerance, because matrices built by rotation or inversion carry
// rounding errors that would fail an exact comparison.
void expectMatrixNear(const Matrix44& a, const Matrix44& b) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(a[i], b[i], 1e-5f) << "element " << i;
}

} // namespace

// The index is a numbering of its own and not the id: index 3 gives id 13, and both 4 and 7 give
// id 6. Values outside the table, here 8 and -1, fall back to id 0.
TEST_F(GraphicDrawing, DefaultProgramsByIndex) {
    const struct {
        int32_t index;
        uint32_t id;
    } cases[] = {{0, 5}, {1, 1}, {2, 4}, {3, 13}, {4, 6}, {5, 0}, {6, 2}, {7, 6}, {8, 0}, {-1, 0}};
    for (const auto& c : cases) EXPECT_EQ(Graphic::getDefaultShaderProgramByIndex(c.index), program(c.id)) << c.index;
}

TEST_F(GraphicDrawing, RemovingADefaultProgramKeepsTheOthers) {
    Graphic::setDefaultShaderProgram(2, nullptr);
    EXPECT_EQ(Graphic::getDefaultShaderProgram(2), nullptr);
    for (uint32_t id : {0u, 1u, 4u, 13u, 6u, 5u}) EXPECT_EQ(Graphic::getDefaultShaderProgram(id), program(id));
    Graphic::setDefaultShaderProgram(2, program(2));
}

TEST_F(GraphicDrawing, ProgramChoiceByColourTextureAndDeclaration) {
    TestTexture plain(32, 32);
    TestTexture premultiplied(32, 32, kTexturePremultipliedFlag);
    const uint8_t withColor = Graphic::setVertexFormat(LegacyVertex::kPosition | LegacyVertex::kFloatColor);
    const uint8_t withoutColor = Graphic::setVertexFormat(LegacyVertex::kPosition);
    // The same premultiplied texture gives 13 with blend state 0 but 5 with 255, so the blend
    // state takes part in the choice. Declaration 255 counts as one without vertex colour and
    // gives id 0.
    const struct {
        uint8_t declaration;
        Texture* texture;
        float alpha;
        uint8_t blendState;
        uint32_t id;
    } cases[] = {
        {withColor, nullptr, 1.0f, 0, 1},
        {withColor, &plain, 1.0f, 0, 5},
        {withColor, &premultiplied, 1.0f, 0, 13},
        {withColor, &premultiplied, 1.0f, 255, 5},
        {withoutColor, nullptr, 1.0f, 0, 0},
        {withoutColor, &plain, 1.0f, 0, 4},
        {withoutColor, nullptr, 0.5f, 0, 2},
        {withoutColor, &plain, 0.5f, 0, 6},
        {255, nullptr, 1.0f, 0, 0},
    };
    for (const auto& c : cases) {
        // The choice takes only the graphic as an argument. The declaration, texture and blend
        // state come from the current drawing state, so each case sets all of them and inherits
        // nothing from the one before.
        Graphic::setVertexDeclaration(c.declaration);
        device.bindTexture(1, 0, c.texture, -1);
        device.blendState = c.blendState;
        graphic.setAlpha(c.alpha);
        EXPECT_EQ(Graphic::chooseDefaultProgramId(&graphic), c.id);
        EXPECT_EQ(Graphic::chooseDefaultProgram(&graphic), program(c.id));
    }
}

TEST_F(GraphicDrawing, UniformColourIsPremultipliedForPremultipliedTextures) {
    Graphic::setVertexFormat(LegacyVertex::kPosition);
    // Alpha stays 1 here. A colour other than white is enough to select the uniform colour
    // program, id 2.
    graphic.setColor(1.0f, 0.0f, 0.0f);
    // Choosing the program also writes its uniforms, which is why the colour can be checked
    // without a draw.
    EXPECT_EQ(Graphic::chooseDefaultProgram(&graphic), program(2));
    EXPECT_EQ(std::vector<float>(programs[2].color, programs[2].color + 4), (std::vector<float>{1, 0, 0, 1}));

    TestTexture premultiplied(8, 8, kTexturePremultipliedFlag);
    device.bindTexture(1, 0, &premultiplied, -1);
    device.blendState = 0;
    graphic.setColor(1.0f, 0.5f, 0.0f);
    graphic.setAlpha(0.5f);
    EXPECT_EQ(Graphic::chooseDefaultProgram(&graphic), program(6));
    // Red, green and blue are multiplied by the alpha before upload: 1 * 0.5, 0.5 * 0.5 and 0 *
    // 0.5. The alpha itself stays 0.5. The id is plain 6, with no separate premultiplied bit.
    EXPECT_EQ(std::vector<float>(programs[6].color, programs[6].color + 4), (std::vector<float>{0.5f, 0.25f, 0, 0.5f}));
}

TEST_F(GraphicDrawing, QuadVertexLayoutAndProgram) {
    graphic.drawRect(10, 20, 30, 40, 0);
    // Any alpha below 1 makes the quad carry its colour in the vertices. The stride grows from 3
    // floats (12 bytes) to 7 floats (28 bytes), and program 1 is used instead of the uniform
    // colour program 2.
    graphic.setAlpha(0.5f);
    graphic.drawRect(10, 20, 30, 40, 0);
    ASSERT_EQ(device.draws.size(), 2u);
    EXPECT_EQ(device.draws[0].stride, 12u);
    EXPECT_EQ(device.draws[0].program, program(0));
    EXPECT_EQ(device.draws[0].kind, kTriangleStrip);
    EXPECT_EQ(device.draws[0].vertexCount, 4u);
    // Strip order is top left, top right, bottom left, bottom right. The right edge is 10 + 30 =
    // 40 and the bottom edge is 20 + 40 = 60.
    EXPECT_EQ(device.draws[0].vertices, (std::vector<float>{10, 20, 0, 40, 20, 0, 10, 60, 0, 40, 60, 0}));
    EXPECT_EQ(device.draws[1].stride, 28u);
    EXPECT_EQ(device.draws[1].program, program(1));
    // Floats 0 to 2 of a vertex are its position and 3 to 6 its colour, so float 6 is the alpha of
    // the first vertex.
    EXPECT_FLOAT_EQ(device.draws[1].vertices[6], 0.5f);
    EXPECT_FLOAT_EQ(graphic.getAlpha(), 0.5f);
    EXPECT_FLOAT_EQ(graphic.getRed(), 1.0f);
    // The quad leaves no texture and no declaration behind.
    EXPECT_EQ(device.getTexture(1, 0), nullptr);
    EXPECT_EQ(getVertexStride(Graphic::getVertexDeclaration()), 0u);
}

TEST_F(GraphicDrawing, TexturedQuadCoordinatesAreTexels) {
    TestTexture texture(64, 32);
    // The last coordinates are the source offset in texels. On a 64 by 32 texture, u runs from 16
    // / 64 = 0.25 to (16 + 32) / 64 = 0.75, and v from 8 / 32 = 0.25 to (8 + 16) / 32 = 0.75.
    graphic.drawImage(&texture, 0, 0, 32, 16, 16, 8, 0);
    ASSERT_EQ(device.draws.size(), 1u);
    const RecordedDraw& d = device.draws[0];
    EXPECT_EQ(d.stride, 20u);
    EXPECT_EQ(d.program, program(4));
    EXPECT_EQ(d.texture, &texture);
    const float expected[4][2] = {{0.25f, 0.25f}, {0.75f, 0.25f}, {0.25f, 0.75f}, {0.75f, 0.75f}};
    for (int v = 0; v < 4; ++v) {
        EXPECT_FLOAT_EQ(d.vertices[v * 5 + 3], expected[v][0]);
        EXPECT_FLOAT_EQ(d.vertices[v * 5 + 4], expected[v][1]);
    }
}

// With no program registered for the chosen id, the draw is dropped and no other default program
// stands in.
TEST_F(GraphicDrawing, DrawWithoutProgramDrawsNothing) {
    Graphic::setDefaultShaderProgram(0, nullptr);
    graphic.drawRect(0, 0, 1, 1, 0);
    EXPECT_TRUE(device.draws.empty());
    Graphic::setDefaultShaderProgram(0, program(0));
}

TEST_F(GraphicDrawing, ForcedProgramWins) {
    TestProgram forced;
    Graphic::setForcedShaderProgram(forced.program.get());
    graphic.drawRect(0, 0, 1, 1, 0);
    // Cleared before the assertion below, which returns from the test on failure. The setting is
    // static and would otherwise keep pointing at the destroyed local program.
    Graphic::setForcedShaderProgram(nullptr);
    ASSERT_EQ(device.draws.size(), 1u);
    EXPECT_EQ(device.draws[0].program, forced.program.get());
}

TEST_F(GraphicDrawing, PrimitiveVertexCounts) {
    // Two primitives are turned into a vertex count for each kind. Kind 7 is not a known one and
    // gives 0 vertices, yet the draw still reaches the device.
    const struct {
        int32_t kind;
        uint32_t primitives, vertices;
    } cases[] = {{0, 2, 6}, {1, 2, 4}, {2, 2, 4}, {3, 2, 3}, {4, 2, 2}, {7, 2, 0}};
    // Room for the largest case, 6 vertices of 3 floats.
    const float data[18] = {};
    for (const auto& c : cases) {
        device.draws.clear();
        // A draw unbinds its vertices, which leaves no declaration current.
        Graphic::setVertexFormat(LegacyVertex::kPosition);
        graphic.drawPrimitives(c.kind, c.primitives, data);
        ASSERT_EQ(device.draws.size(), 1u);
        EXPECT_EQ(device.draws[0].vertexCount, c.vertices) << "kind " << c.kind;
    }
}

TEST_F(GraphicDrawing, IndexedDrawsBindBothSlicesThenUnbind) {
    const float vertices[12] = {};
    const uint16_t indices16[6] = {0, 1, 2, 2, 1, 3};
    const uint32_t indices32[6] = {0, 1, 2, 2, 1, 3};
    struct Seen {
        uint32_t indexSize = 0;
        uint32_t vertexBytes = 0;
    };
    struct Recorder : RecordingDevice {
        // The slices are read at the moment of the draw, since drawIndexed unbinds both buffers
        // before it returns and nothing would be left to inspect.
        void draw(ShaderProgram* program, int32_t kind, uint32_t count) override {
            seen.push_back({indexSlice.size, vertexSlice.byteSize()});
            RecordingDevice::draw(program, kind, count);
        }
        std::vector<Seen> seen;
    } recorder;
    setDrawDevice(&recorder);
    Graphic::setVertexFormat(LegacyVertex::kPosition);
    graphic.drawIndexed(kTriangleList, vertices, 4, indices16, 6);
    // The first draw left no declaration current, so the format has to be set again or the second
    // would have no vertex stride.
    Graphic::setVertexFormat(LegacyVertex::kPosition);
    graphic.drawIndexed32(kTriangleList, vertices, 4, indices32, 6);
    // The fixture's device is put back before the assertions, because recorder is a local and must
    // not stay installed if one of them returns early.
    setDrawDevice(&device);
    ASSERT_EQ(recorder.seen.size(), 2u);
    EXPECT_EQ(recorder.seen[0].indexSize, 12u);
    // Six 32-bit indices take 24 bytes, and the index width is stored as a flag in the same size
    // field. The 16-bit draw has 12 bytes and no flag.
    EXPECT_EQ(recorder.seen[1].indexSize, 24u | BufferSlice::kIndex32Bit);
    EXPECT_EQ(recorder.seen[0].vertexBytes, 48u);
    // Both buffers are unbound after the draw.
    EXPECT_EQ(recorder.indexSlice.buffer, nullptr);
    EXPECT_EQ(recorder.vertexSlice.buffer, nullptr);
}

TEST_F(GraphicDrawing, MatrixUniformsAreUploadedColumnMajor) {
    Graphic::setVertexFormat(LegacyVertex::kPosition);
    // A projection other than identity makes the order of the product visible: projection times
    // model-view scales the translation to (2, 4, 3), while the reverse order would leave it at
    // (1, 2, 3).
    graphic.setProjection(Matrix44::makeScaleXYZ(2, 2, 1));
    graphic.translate(1, 2, 3);
    const float data[9] = {};
    graphic.drawVertices(kTriangleList, data, 3);
    const TestProgram& p = programs[0];
    Matrix44 mvp;
    std::memcpy(mvp.m, p.matrices[ShaderProgram::kParamModelViewProjection], 64);
    // The engine's matrix is transposed on its way to the uniform, so the expected product is
    // transposed as well.
    expectMatrixNear(mvp, (Matrix44::makeScaleXYZ(2, 2, 1) * Matrix44::makeTranslation({1, 2, 3})).transposed());
    Matrix44 it;
    std::memcpy(it.m, p.matrices[ShaderProgram::kParamModelViewIT], 64);
    // The uniform is the inverse transpose, and the upload transposes it once more. What arrives
    // is the plain inverse, a translation by (-1, -2, -3).
    expectMatrixNear(it, Matrix44::makeTranslation({-1, -2, -3}));
}

TEST_F(GraphicDrawing, UniformsOfAnotherKindAreLeftAlone) {
    // A shader that declares the built-in names with smaller kinds, and "uColor" as a matrix.
    ShaderProgram odd{ShaderProgramDescription{}};
    // Only four floats long, so writing a 16-float matrix here would run past the end. The value
    // -1 shows whether anything was written at all.
    float small[4] = {-1, -1, -1, -1};
    float matrix[16] = {};
    odd.addParam(new ShaderParam("uModelViewProjection", ShaderParamKind::kVec4, 1, small, 0));
    odd.addParam(new ShaderParam("uColor", ShaderParamKind::kMat4, 1, matrix, 0));
    // Put under id 2 because the red colour set below selects the uniform colour program.
    Graphic::setDefaultShaderProgram(2, &odd);
    Graphic::setVertexFormat(LegacyVertex::kPosition);
    graphic.setColor(1, 0, 0);
    const float data[9] = {};
    graphic.drawVertices(kTriangleList, data, 3);
    ASSERT_EQ(device.draws.size(), 1u);
    EXPECT_EQ(device.draws[0].program, &odd);
    EXPECT_EQ(small[0], -1.0f);
    EXPECT_EQ(matrix[0], 0.0f);
    Graphic::setDefaultShaderProgram(2, program(2));
}

TEST_F(GraphicDrawing, BlendModes) {
    TestTexture premultiplied(4, 4, kTexturePremultipliedFlag);
    // Each state lists the colour factors, then the alpha factors. For a premultiplied texture,
    // the source colour factor of modes 1 and 3 is one instead of source alpha, as its colour
    // already contains the alpha.
    const struct {
        int32_t mode;
        bool premultiplied;
        BlendState state;
    } cases[] = {
        {2, false, {kBlendSrcAlpha, kBlendInvSrcAlpha, kBlendOne, kBlendInvSrcAlpha, kBlendOpAdd, 0x0F}},
        {1, true, {kBlendOne, kBlendInvSrcAlpha, kBlendOne, kBlendInvSrcAlpha, kBlendOpAdd, 0x0F}},
        {3, false, {kBlendSrcAlpha, kBlendOne, kBlendOne, kBlendOne, kBlendOpAdd, 0x0F}},
        {3, true, {kBlendOne, kBlendOne, kBlendOne, kBlendOne, kBlendOpAdd, 0x0F}},
        {4, true, {kBlendInvDstColor, kBlendOne, kBlendDstAlpha, kBlendZero, kBlendOpAdd, 0x0F}},
        {5, false, {kBlendDstColor, kBlendZero, kBlendDstAlpha, kBlendZero, kBlendOpAdd, 0x0F}},
    };
    for (const auto& c : cases) {
        // Whether the colours are premultiplied is taken from the texture bound when the mode is
        // applied, so the texture must be bound first.
        device.bindTexture(1, 0, c.premultiplied ? &premultiplied : nullptr, -1);
        graphic.setBlendMode(c.mode);
        graphic.applyBlendMode();
        // The device keeps only an index. The comparison relies on registering an equal state
        // again returning the same index.
        EXPECT_EQ(device.blendState, registerBlendState(c.state)) << "mode " << c.mode;
    }
    // Zero and values outside the known modes switch blending off instead of keeping the previous
    // state.
    for (int32_t off : {0, 7, -1}) {
        graphic.setBlendMode(off);
        graphic.applyBlendMode();
        EXPECT_EQ(device.blendState, kNoRenderState);
    }
}

TEST_F(GraphicDrawing, BeginPaintResetsMatricesAndClears) {
    graphic.translate(5, 5, 0);
    graphic.beginPaint();
    EXPECT_EQ(graphic.getMatrix(), Matrix44());
    EXPECT_EQ(device.clears, (std::vector<uint32_t>{7}));
    graphic.setClearOnBeginPaint(false);
    graphic.beginPaint();
    // The count is still 1 from the first call, so the second beginPaint did not clear.
    EXPECT_EQ(device.clears.size(), 1u);
}

TEST(GraphicMatrices, RotationsAndOrder) {
    Graphic g;
    g.rotateY(90);
    const Matrix44 y = g.getMatrix();
    // Angles are in degrees. Row 0 shows that a positive turn about y takes +z to -x, and row 2
    // that it takes +x to +z.
    const float row0[4] = {0, 0, -1, 0}, row2[4] = {1, 0, 0, 0};
    for (int j = 0; j < 4; ++j) {
        EXPECT_NEAR(y.at(0, j), row0[j], 1e-6f);
        EXPECT_NEAR(y.at(2, j), row2[j], 1e-6f);
    }
    g.loadMatrix(Matrix44());
    g.rotate({0, 90, 0});
    expectMatrixNear(g.getMatrix(), y);

    g.loadMatrix(Matrix44());
    g.scale(2, 2, 2);
    g.translate(1, 2, 3);
    // Each operation is multiplied on the right of the current matrix, so an earlier scale also
    // scales a later translation: (1, 2, 3) becomes (2, 4, 6).
    EXPECT_EQ(g.getMatrix().getTranslation(), (Vector3{2, 4, 6}));

    g.loadMatrix(Matrix44());
    g.multMatrix(Matrix44::makeTranslation({1, 0, 0}));
    g.multMatrix(Matrix44::makeScaleXYZ(3, 3, 3));
    expectMatrixNear(g.getMatrix(), Matrix44::makeTranslation({1, 0, 0}) * Matrix44::makeScaleXYZ(3, 3, 3));
}

TEST(GraphicMatrices, RemoveRotationKeepsPositionAndScale) {
    Graphic g;
    // The order matters: with the scale applied after the rotation, the columns of the product
    // keep the lengths 2, 3 and 1, so the scale can still be told apart from the rotation.
    g.translate(4, 5, 6);
    g.rotateZ(30);
    g.scale(2, 3, 1);
    g.removeRotation();
    expectMatrixNear(g.getMatrix(), Matrix44::makeTranslation({4, 5, 6}) * Matrix44::makeScaleXYZ(2, 3, 1));
}

TEST(GraphicMatrices, HitTestIsInclusiveAndFollowsTheMatrix) {
    Graphic g;
    const struct {
        float x, y;
        bool hit;
    } identity[] = {{0, 0, true}, {10, 0, true}, {0, 20, true}, {10, 20, true}, {10.01f, 5, false}, {5, -0.01f, false}};
    for (const auto& c : identity) EXPECT_EQ(g.hitTest(c.x, c.y, 0, 0, 10, 20), c.hit) << c.x << "," << c.y;
    g.translate(100, 100, 0);
    g.scale(2, 2, 1);
    // The point is compared in the rectangle's own space: (120 - 100) / 2 = 10 and (140 - 100) / 2
    // = 20, which is exactly the inclusive far corner.
    EXPECT_TRUE(g.hitTest(120, 140, 0, 0, 10, 20));
    EXPECT_FALSE(g.hitTest(5, 5, 0, 0, 10, 20));
}

TEST(GraphicMatrices, ProjectPointDividesByW) {
    Graphic g;
    Matrix44 m;
    m.at(3, 3) = 2.0f;
    g.loadMatrix(m);
    // x, y and z come back divided by w, here 2, while w itself is returned undivided.
    const Vector4 p = g.projectPoint(2, 4, 6);
    EXPECT_FLOAT_EQ(p.x, 1);
    EXPECT_FLOAT_EQ(p.y, 2);
    EXPECT_FLOAT_EQ(p.z, 3);
    EXPECT_FLOAT_EQ(p.w, 2);
}

TEST(GraphicState, PushAndPopRestoreColourBlendAndMatrixDepth) {
    Graphic g;
    g.setColor(0.1f, 0.2f, 0.3f);
    g.setAlpha(0.4f);
    g.pushState();
    // The matrix stack starts at depth 1, and pushState pushes a matrix along with the colour and
    // blend mode.
    EXPECT_EQ(g.getMatrixDepth(), 2u);
    g.setColor(1, 1, 1);
    g.setAlpha(1);
    g.setAdditive(true);
    g.translate(3, 0, 0);
    g.popState();
    EXPECT_FLOAT_EQ(g.getRed(), 0.1f);
    EXPECT_FLOAT_EQ(g.getBlue(), 0.3f);
    EXPECT_FLOAT_EQ(g.getAlpha(), 0.4f);
    EXPECT_EQ(g.getBlendMode(), kBlendModeNormal);
    EXPECT_EQ(g.getMatrixDepth(), 1u);
    EXPECT_EQ(g.getMatrix(), Matrix44());
    // Popping the last matrix is ignored, so there is always a current matrix. popState, in
    // contrast, stops the program when its stack is empty.
    g.popMatrix();
    EXPECT_EQ(g.getMatrixDepth(), 1u);
    // Alpha is held apart from the colour: getAlpha() gives 0.4 here while the colour's own a
    // remains 1.
    EXPECT_FLOAT_EQ(g.getColor().a, 1.0f);
}

TEST(GraphicState, AdditiveAndUserValues) {
    Graphic g;
    g.enableAdditive(false);
    EXPECT_EQ(g.getBlendMode(), kBlendModeNormal);
    g.enableAdditive(true);
    EXPECT_EQ(g.getBlendMode(), kBlendModeAdditive);
    g.setAdditive(false);
    EXPECT_EQ(g.getBlendMode(), kBlendModeNormal);
    g.multiplyRGB(0.5f, 0.5f, 0.5f);
    g.multiplyAlpha(0.5f);
    EXPECT_FLOAT_EQ(g.getGreen(), 0.5f);
    EXPECT_FLOAT_EQ(g.getAlpha(), 0.5f);
    EXPECT_TRUE(g.getUserFlagB());
    int value = 0;
    g.setUserPointer(&value);
    g.setUserValue(7);
    EXPECT_EQ(g.getUserPointer(), &value);
    EXPECT_EQ(g.getUserValue(), 7);
}

TEST(GraphicStateDeath, StateStackOverflowAndEmptyPopStop) {
    // A death test runs its block in a child process and matches only stderr, so dup2 sends stdout
    // there as well. The loop runs to i <= capacity, so the 51st push is the one that stops.
    EXPECT_DEATH(
        {
            dup2(2, 1);
            Graphic g;
            for (int i = 0; i <= Graphic::kSavedStateCapacity; ++i) g.pushState();
        },
        "pushed past its capacity of 50");
    EXPECT_DEATH(
        {
            dup2(2, 1);
            Graphic g;
            g.popState();
        },
        "popped with no saved state");
}

TEST(GraphicCurrent, PerThread) {
    Graphic g;
    Graphic* before = Graphic::getCurrent();
    Graphic::setCurrent(&g);
    EXPECT_EQ(Graphic::getCurrent(), &g);
    // Starts as non-null, so the null found afterwards can only have been written by the thread.
    // The join makes that write visible before it is read.
    Graphic* seen = &g;
    std::thread([&] { seen = Graphic::getCurrent(); }).join();
    EXPECT_EQ(seen, nullptr);
    // The previous graphic is put back because g ends with this test.
    Graphic::setCurrent(before);
}
