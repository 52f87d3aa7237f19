// The game frame's display pass: the view entities drawn with the scene camera in sprite units,
// each entity's view components applied in their order, the three groups painted background first
// whatever their height, and the graphic left as it was found.

#include "support/GameTestWorld.h"

#include "engine/core/device/DeviceMgr.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/Graphic.h"
#include "engine/graphics/RenderStates.h"
#include "game/world/BoundingBoxComponents.h"
#include "game/presentation/Display.h"
#include "game/presentation/PresentationSystems.h"
#include "game/root/GameWorld.h"
#include "game/world/WorldComponents.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Kesto;
using KestoTest::GameTestWorld;
using KestoTest::TestLevel;

namespace {

// Gives the display tests the same landscape screen of 1920 by 1080 on whatever machine they run.
class FullHdDevice : public DeviceMgr {
public:
    FullHdDevice() {
        setLandscape(true);
        setPhysicalSizeCurrent(1920, 1080);
    }
};

// Keeps the state ids the frame selects.
class RecordingDrawDevice : public DrawDevice {
public:
    bool isRecording() override { return true; }
    void bindTexture(uint32_t, uint32_t, Texture*, int32_t) override {}
    Texture* getTexture(uint32_t, uint32_t) override { return nullptr; }
    void setVertexSlice(const BufferSlice&) override {}
    void setIndexSlice(const BufferSlice&) override {}
    void bindVertexBuffer(VertexBuffer*) override {}
    void bindIndexBuffer(IndexBuffer*) override {}
    // Blend selections are left out of the log, so the expected list speaks only of depth, stencil
    // and rasterizer ids.
    void setBlendStateId(uint8_t) override {}
    uint8_t getBlendStateId() override { return kNoRenderState; }
    void setDepthStateId(uint8_t id) override { log.push_back("depth " + std::to_string(id)); }
    void setStencilStateId(uint8_t id) override { log.push_back("stencil " + std::to_string(id)); }
    void setRasterizerStateId(uint8_t id) override { log.push_back("rasterizer " + std::to_string(id)); }
    void setViewport(uint16_t, uint16_t, uint16_t, uint16_t) override {}
    void setScissor(uint16_t, uint16_t, uint16_t, uint16_t) override {}
    void clear(uint32_t, uint32_t, float, float, float, float, float) override {}
    void draw(ShaderProgram*, int32_t, uint32_t) override {}

    std::vector<std::string> log;
};

// Each filled rectangle with the model-view matrix and the red it was drawn with.
class RecordingGraphic : public Graphic {
public:
    struct Rect {
        Matrix44 matrix;
        float red;
    };
    // The matrix and red are copied at the moment of drawing, because the graphic's state is
    // restored once the entity is painted. The rectangle's own size is not kept.
    void drawRect(float, float, float, float, float) override { rects.push_back({getMatrix(), getRed()}); }
    std::vector<Rect> rects;
};

// The expected matrix is multiplied up separately from the drawn one, so rounding may differ and a
// small tolerance is needed.
void expectMatrix(const Matrix44& actual, const Matrix44& expected) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(actual[i], expected[i], 1e-5f) << "element " << i;
}

// One maze unit is 51 sprite units and y points the other way: the sprite point (51, 51) becomes
// (1, -1) in the maze.
Matrix44 spriteUnits() { return Matrix44::makeScaleXYZ(1.0f / 51.0f, -1.0f / 51.0f, 1.0f); }

class DisplayPaintTest : public testing::Test {
protected:
    // The prototype must be complete before any spawn, as each entity is made from it. The level
    // is loaded before the camera is placed and the level started.
    void SetUp() override {
        Entity* prototype = game.makeLayout("box");
        prototype->addComponent<TransformCpt>(nullptr, false);
        prototype->addComponent<ViewLayerCpt>(nullptr, false);
        prototype->addComponent<ViewBoundingBoxCpt>(nullptr, false)->box = AARectangle(-0.5f, -0.5f, 0.5f, 0.5f);
        prototype->addComponent<BoundingBoxCpt>(nullptr, false)->box = AARectangle(-10.0f, -10.0f, 10.0f, 10.0f);
        prototype->addComponent<FillRectViewCpt>(nullptr, false);
        game.engine->setLevel(&level);
        game.engine->loadLevel(0, nullptr, 1.0f);
        game.engine->getCamera().setPosition(Vector2(10.0f, 5.0f));
        game.engine->startLevel();
        views = game.world().m_viewSystem;
        display.setSystems(nullptr, views);
        display.createRenderStates();
        // The view both moves and tilts, and the projection scales each axis differently, so
        // matrices multiplied in the wrong order cannot give the expected result by chance.
        camera.view = Matrix44::makeTranslation({-5.0f, -2.0f, -30.0f}) * Matrix44::makeRotationX(20.0f);
        camera.projection = Matrix44::makeScaleXYZ(0.5f, 0.8f, -0.1f);
    }
    void TearDown() override {
        // The recording device is a local of its test and already gone by now, so the global
        // pointer to it is cleared before the level is unloaded.
        setDrawDevice(nullptr);
        game.engine->unloadLevel();
    }

    // The red value serves as the entity's label: it comes back from the recorded rectangle and
    // tells which entity was painted.
    Entity* spawn(float x, float y, int32_t layerType, float red) {
        Entity* e = game.spawnActive("box", x, y);
        e->getComponent<ViewLayerCpt>()->layerType = layerType;
        e->getComponent<FillRectViewCpt>()->color[0] = red;
        return e;
    }
    // The order matters: positions go into the quad tree, culling works from it and sorting
    // arranges what is left. A test needs this before display.paint, but not before
    // paintEntityView, which is handed its entity directly.
    void cullAndSort() {
        views->updateQuadTree();
        views->culling();
        views->sort();
    }

    // Declared before game, so the screen size is set when the game world is built and the device
    // outlives it.
    FullHdDevice device;
    GameTestWorld game;
    TestLevel level{28, 31};
    ViewSystem* views = nullptr;
    Display display;
    Camera3D camera;
    RecordingGraphic graphic;
};

TEST_F(DisplayPaintTest, AnEntityIsDrawnWithTheSceneCameraAtItsPositionAndDepthInSpriteUnits) {
    Entity* e = spawn(3.0f, 4.0f, GPE, 1.0f);
    // The layer's delta becomes the z of the drawn entity, as the 0.2 in the expected translation
    // shows.
    e->getComponent<ViewLayerCpt>()->delta = 0.2f;
    Graphic* g = &graphic;
    {
        // The pass lives only in this inner block: the scene camera's projection is in force while
        // it exists, and the rectangles are checked after it has ended.
        DisplayPass pass(display, &g, false, &camera);
        EXPECT_EQ(graphic.getProjection(), camera.projection);
        ViewSystem::paintEntityView(e, g);
    }
    ASSERT_EQ(graphic.rects.size(), 1u);
    // Read from the right: a sprite point is scaled to maze units, moved to the entity's position
    // and depth, then brought into the camera's view.
    expectMatrix(graphic.rects[0].matrix, camera.view * Matrix44::makeTranslation({3.0f, 4.0f, 0.2f}) * spriteUnits());
}

TEST_F(DisplayPaintTest, AFlippedTurnedEntityIsRotatedThenMirroredThenOffset) {
    Entity* e = spawn(3.0f, 4.0f, GPE, 1.0f);
    auto* transform = e->getComponent<TransformCpt>();
    transform->orientation = 90.0f;
    transform->horizontalFlipped = true;
    e->addComponent<ViewOffsetCpt>(nullptr, false)->offset = Vector2(1.0f, 0.5f);
    Graphic* g = &graphic;
    {
        DisplayPass pass(display, &g, false, &camera);
        ViewSystem::paintEntityView(e, g);
    }
    ASSERT_EQ(graphic.rects.size(), 1u);
    // The offset is applied nearest the sprite, so the mirror acts on it too: (1, 0.5) becomes
    // (-1, 0.5) and is then turned by 90 degrees around the entity's position. With another order
    // the sprite would land elsewhere.
    const Matrix44 expected = camera.view * Matrix44::makeTranslation({3.0f, 4.0f, 0.0f}) * Matrix44::makeRotationZ(90.0f) *
                              Matrix44::makeScaleXYZ(-1.0f, 1.0f, 1.0f) * Matrix44::makeTranslation({1.0f, 0.5f, 0.0f}) *
                              spriteUnits();
    expectMatrix(graphic.rects[0].matrix, expected);
}

TEST_F(DisplayPaintTest, BackgroundPaintsBeforeGameplayAndForegroundLastWhateverTheirHeight) {
    // Reds name the groups: 0.2 background, 0.5 gameplay, 0.8 foreground.
    spawn(3.0f, 1.0f, DECO_FG, 0.8f);
    // Both the spawn order and the heights are mixed on purpose: the backgrounds lie at 12 and
    // 0.5, the foregrounds at 1 and 13. Sorting by height alone, or not at all, would interleave
    // the groups.
    spawn(4.0f, 12.0f, DECO_BG, 0.2f);
    spawn(5.0f, 2.0f, GPE, 0.5f);
    spawn(6.0f, 13.0f, DECO_FG, 0.8f);
    spawn(7.0f, 0.5f, DECO_BG, 0.2f);
    spawn(8.0f, 9.0f, GPE, 0.5f);
    cullAndSort();
    display.paint(&graphic);
    std::vector<float> reds;
    for (const RecordingGraphic::Rect& r : graphic.rects) reds.push_back(r.red);
    // The reds pass through unchanged, so they can be compared exactly. An entity lost in culling
    // would also show, as a list that is too short.
    EXPECT_EQ(reds, (std::vector<float>{0.2f, 0.2f, 0.5f, 0.5f, 0.8f, 0.8f}));
}

TEST_F(DisplayPaintTest, AnEmptyFrameResetsTheStateIdsAndLeavesTheGraphicAsItWas) {
    RecordingDrawDevice ids;
    setDrawDevice(&ids);
    // The graphic starts with a matrix and a projection other than the identity, so a frame that
    // merely reset them would fail the checks below.
    graphic.translate(1.0f, 2.0f, 3.0f);
    graphic.setProjection(Matrix44::makeScaleXYZ(2.0f, 2.0f, 2.0f));
    const Matrix44 matrix = graphic.getMatrix();
    const Matrix44 projection = graphic.getProjection();
    const size_t depth = graphic.getMatrixDepth();
    cullAndSort();
    display.paint(&graphic);
    EXPECT_TRUE(graphic.rects.empty());
    EXPECT_EQ(graphic.getMatrix(), matrix);
    EXPECT_EQ(graphic.getProjection(), projection);
    // An unchanged depth shows that each matrix pushed during the frame was popped again.
    EXPECT_EQ(graphic.getMatrixDepth(), depth);
    // The whole log is compared in order: three ids are reset to 255 first, then the display
    // selects its own depth state, and no other logged selection may occur.
    const std::vector<std::string> expected = {"depth 255", "rasterizer 255", "stencil 255",
                                               "depth " + std::to_string(display.getDepthStateId())};
    EXPECT_EQ(ids.log, expected);
    EXPECT_EQ(DisplayPass::getCurrent(), nullptr);
}

TEST_F(DisplayPaintTest, TheRenderStatesAreOneDepthStateWithoutWritesComparingLessOrEqual) {
    DepthState state;
    state.flags = 0;
    state.compare = 3;
    // Registering an equal state gives back the id it already has, so matching ids prove that the
    // display's state has these flags and this comparison.
    EXPECT_EQ(display.getDepthStateId(), registerDepthState(state));
    const uint8_t id = display.getDepthStateId();
    // Creating the states a second time must find the registered one again instead of using up
    // another id.
    display.createRenderStates();
    EXPECT_EQ(display.getDepthStateId(), id);
    EXPECT_NE(id, kNoRenderState);
}

} // namespace
