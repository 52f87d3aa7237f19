// The sprite batcher: one draw per run of compatible sprites, a flush when the array is full,
// strips turned into sprites, its own matrix, colour and blend mode, and the graphic wrapper.

#include "tests/engine/graphics/drawing/DrawingTestSupport.h"

#include "engine/core/device/DeviceMgr.h"
#include "engine/graphics/ShaderProgram.h"
#include "engine/graphics/SpriteBatcher.h"

#include <memory>

#include <unistd.h>

using namespace Kesto;
using namespace DrawingTest;

namespace {

// One program without parameters serves both vertex colour ids, with and without texture, so these
// tests see how sprites are batched and not which of the two ids was picked.
class Batching : public DrawingFixture {
protected:
    void SetUp() override {
        DrawingFixture::SetUp();
        for (uint32_t id : {1u, 5u}) Graphic::setDefaultShaderProgram(id, &basic);
    }
    // The static table must let go of basic before the fixture destroys it.
    void TearDown() override {
        for (uint32_t id : {1u, 5u}) Graphic::setDefaultShaderProgram(id, nullptr);
        DrawingFixture::TearDown();
    }
    ShaderProgram basic{ShaderProgramDescription{}};
    Graphic graphic;
    TestTexture textureA{32, 32};
    TestTexture textureB{32, 32};
};

} // namespace

TEST_F(Batching, ThreeThousandSpritesFlushOnceWhenTheArrayFills) {
    VertexBufferSpritesGraphic batcher(&graphic, 3000);
    batcher.beginPaint();
    for (int i = 0; i < 2999; ++i) batcher.drawImage(&textureA, float(i % 40) * 32, 0, 32, 32, 0, 0, 0);
    // Nothing is drawn while there is still room. The sprite that fills the array flushes it at
    // once, without waiting for the next one or for endPaint.
    EXPECT_TRUE(device.draws.empty());
    batcher.drawImage(&textureA, 0, 0, 32, 32, 0, 0, 0);
    ASSERT_EQ(device.draws.size(), 1u);
    // Each sprite takes 6 strip vertices: its 4 corners, with the first and last repeated to join
    // it to its neighbours.
    EXPECT_EQ(device.draws[0].vertexCount, 3000u * 6);
    EXPECT_EQ(device.draws[0].kind, kTriangleStrip);
    // The batch is already empty here, so ending the paint must not add an empty draw.
    batcher.endPaint();
    EXPECT_EQ(device.draws.size(), 1u);
    EXPECT_EQ(batcher.getFlushCount(), 1u);
}

TEST_F(Batching, OneDrawPerTextureRun) {
    // Sprites keep their order and are not sorted by texture, so A A B B A takes 3 draws: coming
    // back to A starts a new run. A null texture counts as a texture of its own.
    const struct {
        std::vector<Texture*> textures;
        size_t draws;
    } cases[] = {
        {{&textureA, &textureA}, 1},
        {{&textureA, &textureB}, 2},
        {{&textureA, &textureA, &textureB, &textureB, &textureA}, 3},
        {{nullptr, nullptr, &textureA}, 2},
    };
    for (const auto& c : cases) {
        device.draws.clear();
        VertexBufferSpritesGraphic batcher(&graphic, 100);
        batcher.beginPaint();
        for (Texture* t : c.textures) batcher.drawImage(t, 0, 0, 32, 32, 0, 0, 0);
        batcher.endPaint();
        ASSERT_EQ(device.draws.size(), c.draws);
        EXPECT_EQ(device.draws[0].texture, c.textures[0]);
        // A textured vertex has 3 position, 2 texture and 4 colour floats, 36 bytes. Without a
        // texture the coordinates are left out, which gives 28.
        EXPECT_EQ(device.draws[0].stride, c.textures[0] ? 36u : 28u);
    }
    // Two sprites of one texture: one strip of 12 vertices.
    device.draws.clear();
    VertexBufferSpritesGraphic batcher(&graphic, 100);
    batcher.beginPaint();
    batcher.drawImage(&textureA, 0, 0, 32, 32, 0, 0, 0);
    batcher.drawImage(&textureA, 32, 0, 32, 32, 0, 0, 0);
    batcher.endPaint();
    ASSERT_EQ(device.draws.size(), 1u);
    EXPECT_EQ(device.draws[0].vertexCount, 12u);
}

TEST_F(Batching, SpriteVerticesAndDegenerateJoins) {
    VertexBufferSpritesGraphic batcher(&graphic, 10);
    batcher.beginPaint();
    // The batcher applies its own matrix to the corners as they are added, so x is stored as 100
    // and 100 + 16 = 116.
    batcher.translate(100, 0, 0);
    batcher.setAlpha(0.5f);
    batcher.drawImage(&textureA, 0, 0, 16, 32, 0, 0, 0);
    batcher.endPaint();
    ASSERT_EQ(device.draws.size(), 1u);
    const std::vector<float>& v = device.draws[0].vertices;
    ASSERT_EQ(v.size(), 6u * 9);
    // Corners 0, 0, 2, 1, 3, 3 with (x, y, z, u, v, r, g, b, a).
    const float xs[6] = {100, 100, 100, 116, 116, 116}, ys[6] = {0, 0, 32, 0, 32, 32};
    // The repeated first and last vertices keep alpha 1 instead of 0.5. They only belong to
    // triangles without area, so their colour is never seen.
    const float alphas[6] = {1, 0.5f, 0.5f, 0.5f, 0.5f, 1};
    for (int i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(v[i * 9 + 0], xs[i]);
        EXPECT_FLOAT_EQ(v[i * 9 + 1], ys[i]);
        EXPECT_FLOAT_EQ(v[i * 9 + 8], alphas[i]);
    }
    // Vertex 3 of the strip holds corner 1. Its 9 floats start at 27, and u follows the 3 position
    // floats.
    EXPECT_FLOAT_EQ(v[3 * 9 + 3], 0.5f); // corner 1: u = 16 / 32
    // The wrapped graphic drew the batch with the identity matrix and got its state back.
    EXPECT_EQ(graphic.getMatrix(), Matrix44());
    EXPECT_EQ(graphic.getStateDepth(), 0);
}

// All three sprites share one texture and would normally make one draw. With a forced program set,
// each is drawn on its own.
TEST_F(Batching, ForcedProgramDrawsEachSprite) {
    ShaderProgram forced{ShaderProgramDescription{}};
    VertexBufferSpritesGraphic batcher(&graphic, 10);
    batcher.beginPaint();
    Graphic::setForcedShaderProgram(&forced);
    for (int i = 0; i < 3; ++i) batcher.drawImage(&textureA, 0, 0, 32, 32, 0, 0, 0);
    batcher.endPaint();
    // Reset before the assertions, since a failed ASSERT would return and leave the static setting
    // pointing at a local.
    Graphic::setForcedShaderProgram(nullptr);
    ASSERT_EQ(device.draws.size(), 3u);
    EXPECT_EQ(device.draws[2].program, &forced);
}

TEST_F(Batching, StripVerticesBecomeSprites) {
    // A sprite covers two triangles of the strip, and an odd triangle left over takes a sprite of
    // its own. So 4 vertices (2 triangles) give 1 sprite, 5 (3 triangles) give 2, 3 give 1, and 2
    // contain no triangle.
    const struct {
        uint32_t count;
        uint32_t vertices;
    } cases[] = {{4, 6}, {5, 12}, {3, 6}, {2, 0}};
    // Five vertices of x, y, z, u, v.
    const float strip[5 * 5] = {0, 0, 0, 0, 0, 0, 10, 0, 0, 1, 10, 0, 0, 1, 0, 10, 10, 0, 1, 1, 20, 0, 0, 1, 0};
    for (const auto& c : cases) {
        device.draws.clear();
        // drawVertices has no texture argument, so the sprites take the texture bound on the
        // device.
        device.bindTexture(1, 0, &textureA, -1);
        VertexBufferSpritesGraphic batcher(&graphic, 10);
        batcher.beginPaint();
        batcher.drawVertices(kTriangleStrip, strip, c.count);
        batcher.endPaint();
        // Two strip vertices add nothing to the batch, so there may be no draw to read from.
        const uint32_t drawn = device.draws.empty() ? 0 : device.draws[0].vertexCount;
        EXPECT_EQ(drawn, c.vertices) << c.count << " strip vertices";
    }
}

TEST_F(Batching, OwnMatrixColourAndBlendMode) {
    VertexBufferSpritesGraphic batcher(&graphic, 10);
    Graphic plain;
    batcher.beginPaint();
    batcher.rotateX(90);
    plain.rotateX(90);
    // The batcher turns about x in the opposite direction to Graphic, so the two sine elements
    // change sign. The turn about z below is the same in both.
    EXPECT_NEAR(batcher.getMatrix().at(1, 2), -plain.getMatrix().at(1, 2), 1e-6f);
    EXPECT_NEAR(batcher.getMatrix().at(2, 1), -plain.getMatrix().at(2, 1), 1e-6f);
    batcher.loadMatrix(Matrix44());
    plain.loadMatrix(Matrix44());
    batcher.rotateZ(30);
    plain.rotateZ(30);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(batcher.getMatrix()[i], plain.getMatrix()[i], 1e-6f);

    batcher.setAlpha(0.25f);
    EXPECT_FLOAT_EQ(batcher.getColor().a, 1.0f);
    // setBlendMode is forwarded to the wrapped graphic and leaves the batcher's own mode alone,
    // while setAdditive changes the own mode. Only the own mode is checked across pushState and
    // popState.
    batcher.setBlendMode(kBlendModeAdditive);
    EXPECT_EQ(graphic.getBlendMode(), kBlendModeAdditive);
    EXPECT_EQ(batcher.getOwnBlendMode(), kBlendModeNormal);
    batcher.setAdditive(true);
    EXPECT_EQ(batcher.getOwnBlendMode(), kBlendModeAdditive);
    batcher.pushState();
    batcher.setAdditive(false);
    batcher.popState();
    EXPECT_EQ(batcher.getOwnBlendMode(), kBlendModeAdditive);
    batcher.endPaint();
}

// The batcher has a saved-state stack of its own with a limit of 30, lower than the 50 of Graphic.
// The loop pushes once more than that.
TEST_F(Batching, BatcherStateStackStopsAtItsCapacity) {
    EXPECT_DEATH(
        {
            dup2(2, 1);
            VertexBufferSpritesGraphic batcher(&graphic, 4);
            for (int i = 0; i <= VertexBufferSpritesGraphic::kSavedStateCapacity; ++i) batcher.pushState();
        },
        "pushed past its capacity of 30");
    EXPECT_DEATH(
        {
            dup2(2, 1);
            VertexBufferSpritesGraphic batcher(&graphic, 4);
            batcher.popState();
        },
        "popped with no saved state");
}

TEST(GraphicWrapperTest, ForwardsAllButItsOwnParts) {
    Graphic wrapped;
    GraphicWrapper wrapper(&wrapped);
    // The texture matrix belongs to the wrapper and never reaches the wrapped graphic. The colour,
    // blend mode and matrix calls below go straight through.
    wrapper.setTextureMatrix(Matrix44::makeScaleXYZ(2, 2, 2));
    EXPECT_EQ(wrapper.getTextureMatrix(), Matrix44::makeScaleXYZ(2, 2, 2));
    EXPECT_EQ(wrapped.getTextureMatrix(), Matrix44());
    wrapper.setColor(0.5f, 0.25f, 1);
    EXPECT_FLOAT_EQ(wrapped.getRed(), 0.5f);
    wrapper.setRGB(0.75f, 0, 0);
    EXPECT_FLOAT_EQ(wrapped.getRed(), 0.75f);
    EXPECT_FALSE(wrapper.isAdditive());
    // Changed on the wrapped graphic directly, which shows that the wrapper asks it each time and
    // keeps no copy of the flag.
    wrapped.setAdditive(true);
    EXPECT_TRUE(wrapper.isAdditive());
    wrapper.translate(1, 2, 3);
    EXPECT_EQ(wrapped.getMatrix().getTranslation(), (Vector3{1, 2, 3}));
}

TEST_F(Batching, ABatchOfQuadsOnWholePixelsOneTexelEachIsSampledNearest) {
    // Texture addressing clamped (bits 2-5), linear filters: nearest replaces only the filters.
    TestTexture atlas{256, 128, 0x8 | 0x20};
    // The atlas's two addressing bits are kept unchanged, and the other three flags take the place
    // of its filters.
    constexpr int32_t kNearestClamped = 0x8 | 0x20 | 0x100 | 0x400 | 0x1000;
    // At a viewport of 640, one logical unit is half a pixel. The 32 units of a quad then cover 16
    // pixels for 32 texels, and scale 2 brings it back to 32 pixels, with x at 10 * 0.5 = 5, a
    // whole pixel. A turn of 90 degrees is refused even though the corners still land on whole
    // pixels.
    const struct {
        const char* what;
        int32_t viewport; // pixels across a 1280-unit logical screen
        float x, scale, turn;
        int32_t sampler;
    } cases[] = {
        {"1:1 on whole pixels", 1280, 10.0f, 1.0f, 0.0f, kNearestClamped},
        {"half a pixel off", 1280, 10.5f, 1.0f, 0.0f, -1},
        {"scaled", 1280, 10.0f, 2.0f, 0.0f, -1},
        {"turned", 1280, 10.0f, 1.0f, 90.0f, -1},
        {"logical units smaller than pixels", 640, 10.0f, 1.0f, 0.0f, -1},
        {"scaled back onto pixels", 640, 10.0f, 2.0f, 0.0f, kNearestClamped},
    };
    DeviceMgr screen;
    for (const auto& c : cases) {
        screen.setLogicalSize(1280, 720);
        screen.setViewport(0, 0, c.viewport, c.viewport * 720 / 1280);
        device.draws.clear();
        VertexBufferSpritesGraphic batcher(&graphic, 16);
        batcher.beginPaint();
        batcher.translate(c.x, 20.0f, 0.0f);
        batcher.scale(c.scale, c.scale, 1.0f);
        batcher.rotateZ(c.turn);
        // The source runs from texel 192 to 224, so 32 texels cover a quad of 32 units. Both quads
        // must qualify, as they share a single draw and therefore a single sampler.
        batcher.drawQuad(&atlas, 0, 0, 32, 32, 192, 0, 224, 32, 0);
        batcher.drawQuad(&atlas, 32, 0, 32, 32, 192, 0, 224, 32, 0);
        batcher.endPaint();
        ASSERT_EQ(device.draws.size(), 1u) << c.what;
        EXPECT_EQ(device.draws[0].sampler, c.sampler) << c.what;
    }
    // One quad off the pixel grid keeps the whole batch filtered.
    screen.setViewport(0, 0, 1280, 720);
    device.draws.clear();
    VertexBufferSpritesGraphic batcher(&graphic, 16);
    batcher.beginPaint();
    batcher.drawQuad(&atlas, 0, 0, 32, 32, 0, 0, 32, 32, 0);
    // The first quad lies on whole pixels, but 40.25 does not, and that is enough to keep the
    // override off for both.
    batcher.drawQuad(&atlas, 40.25f, 0, 32, 32, 0, 0, 32, 32, 0);
    batcher.endPaint();
    ASSERT_EQ(device.draws.size(), 1u);
    EXPECT_EQ(device.draws[0].sampler, -1);
}

TEST_F(Batching, ABatchOfOneColourIsDrawnWithTheColourAsAProgramParameter) {
    float color[4] = {};
    ShaderProgram uniform{ShaderProgramDescription{}};
    uniform.addParam(new ShaderParam("uColor", ShaderParamKind::kVec4, 1, color, 0));
    // The fixture registers no program under this id, so only this test gives the batcher a
    // uniform colour program to switch to.
    Graphic::setDefaultShaderProgram(DefaultProgram::kTexture | DefaultProgram::kUniformColor, &uniform);
    TestTexture premultiplied{32, 32, kTexturePremultipliedFlag};
    // Sprites with different alphas still share one draw but keep the vertex colour program. For
    // the premultiplied texture, the colour is multiplied by the alpha before upload: 1, 0.5 and
    // 0.25 become 0.5, 0.25 and 0.125.
    const struct {
        const char* what;
        Texture* texture;
        std::vector<float> alphas;
        bool uniformColor;
        float expected[4];
    } cases[] = {
        {"one colour", &textureA, {0.5f, 0.5f, 0.5f}, true, {1.0f, 0.5f, 0.25f, 0.5f}},
        {"two alphas", &textureA, {0.5f, 0.25f}, false, {}},
        {"premultiplied texture, blended", &premultiplied, {0.5f}, true, {0.5f, 0.25f, 0.125f, 0.5f}},
    };
    for (const auto& c : cases) {
        device.draws.clear();
        // Cleared for each case, so that a value written by the previous one cannot pass the
        // check.
        std::fill(std::begin(color), std::end(color), 0.0f);
        VertexBufferSpritesGraphic batcher(&graphic, 16);
        batcher.beginPaint();
        batcher.setColor(1.0f, 0.5f, 0.25f);
        for (float alpha : c.alphas) {
            batcher.setAlpha(alpha);
            batcher.drawImage(c.texture, 0, 0, 32, 32, 0, 0, 0);
        }
        // Asked before endPaint, while the sprites are still waiting in the batch.
        EXPECT_EQ(batcher.isBatchOneColor(), c.uniformColor) << c.what;
        batcher.endPaint();
        ASSERT_EQ(device.draws.size(), 1u) << c.what;
        // The vertices keep their layout and colours whichever program draws them.
        EXPECT_EQ(device.draws[0].stride, 36u) << c.what;
        EXPECT_EQ(device.draws[0].vertices[5], 1.0f) << c.what;
        EXPECT_EQ(device.draws[0].program, c.uniformColor ? &uniform : &basic) << c.what;
        for (int i = 0; i < 4 && c.uniformColor; ++i) EXPECT_FLOAT_EQ(color[i], c.expected[i]) << c.what << " " << i;
        // The forced program of the moment is given back.
        EXPECT_EQ(Graphic::getForcedShaderProgram(), nullptr) << c.what;
    }
    // Without that program, the vertex colours draw a batch of one colour too.
    Graphic::setDefaultShaderProgram(DefaultProgram::kTexture | DefaultProgram::kUniformColor, nullptr);
    device.draws.clear();
    VertexBufferSpritesGraphic batcher(&graphic, 16);
    batcher.beginPaint();
    batcher.setAlpha(0.5f);
    batcher.drawImage(&textureA, 0, 0, 32, 32, 0, 0, 0);
    batcher.endPaint();
    ASSERT_EQ(device.draws.size(), 1u);
    EXPECT_EQ(device.draws[0].program, &basic);
}

TEST_F(Batching, ABatchWhoseColourIsWhiteButForItsAlphaIsDrawnWithTheAlphaOnlyVariant) {
    using namespace DefaultProgram;
    float color[4] = {}, alphaColor[4] = {};
    ShaderProgram uniform{ShaderProgramDescription{}}, alphaOnly{ShaderProgramDescription{}};
    uniform.addParam(new ShaderParam("uColor", ShaderParamKind::kVec4, 1, color, 0));
    alphaOnly.addParam(new ShaderParam("uColor", ShaderParamKind::kVec4, 1, alphaColor, 0));
    Graphic::setDefaultShaderProgram(kTexture | kUniformColor, &uniform);
    // The variant has its own id, with the alpha-only bit added to the id of the full program, so
    // both can be registered side by side.
    Graphic::setDefaultShaderProgram(kTexture | kUniformColor | kAlphaOnly, &alphaOnly);
    TestTexture premultiplied{32, 32, kTexturePremultipliedFlag};
    // The variant is taken only if red, green and blue of the uploaded colour are all 1, whatever
    // the alpha, so opaque white uses it too. For the premultiplied texture, white at alpha 0.5 is
    // uploaded as 0.5 in all four parts, which needs the full program.
    const struct {
        const char* what;
        Texture* texture;
        float red, alpha;
        ShaderProgram* program;
        float expected[4];
    } cases[] = {
        {"white, half alpha", &textureA, 1.0f, 0.5f, &alphaOnly, {1.0f, 1.0f, 1.0f, 0.5f}},
        {"white, opaque", &textureA, 1.0f, 1.0f, &alphaOnly, {1.0f, 1.0f, 1.0f, 1.0f}},
        {"red below 1", &textureA, 0.75f, 0.5f, &uniform, {0.75f, 1.0f, 1.0f, 0.5f}},
        // Premultiplied, the colour given is white times the alpha: all four are multiplied.
        {"premultiplied texture, blended", &premultiplied, 1.0f, 0.5f, &uniform, {0.5f, 0.5f, 0.5f, 0.5f}},
    };
    for (const auto& c : cases) {
        device.draws.clear();
        std::fill(std::begin(color), std::end(color), 0.0f);
        std::fill(std::begin(alphaColor), std::end(alphaColor), 0.0f);
        VertexBufferSpritesGraphic batcher(&graphic, 16);
        batcher.beginPaint();
        batcher.setColor(c.red, 1.0f, 1.0f);
        batcher.setAlpha(c.alpha);
        batcher.drawImage(c.texture, 0, 0, 32, 32, 0, 0, 0);
        batcher.drawImage(c.texture, 32, 0, 32, 32, 0, 0, 0);
        batcher.endPaint();
        ASSERT_EQ(device.draws.size(), 1u) << c.what;
        EXPECT_EQ(device.draws[0].program, c.program) << c.what;
        // Each program writes to its own array, so the colour is read from the one that belongs to
        // the expected program.
        const float* given = c.program == &alphaOnly ? alphaColor : color;
        for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(given[i], c.expected[i]) << c.what << " " << i;
    }
    // Both entries point at locals of this test, and the fixture's TearDown clears only ids 1 and
    // 5.
    Graphic::setDefaultShaderProgram(kTexture | kUniformColor | kAlphaOnly, nullptr);
    Graphic::setDefaultShaderProgram(kTexture | kUniformColor, nullptr);
}
