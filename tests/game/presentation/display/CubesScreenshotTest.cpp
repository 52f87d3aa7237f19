// The first 3D picture: a small wall maze of lit unit cubes, one one-instance draw object per
// wall cube, all of one type in the render pipeline's dynamic group, painted through the "MAIN"
// view of the draw database each frame. The program runs headless with validation on and writes a
// screenshot, checked at the projected points of a wall, a free corridor and the corners: the cubes
// are lit by the point light of the scene's skin block, which stands in front of the maze and
// above it. Two corner cubes carry per-object state: the far left one is scared (blue), the far
// right one is a strike target about to be hit (red).

#include "engine/core/debug/DebugStats.h"
#include "game/root/GAMEApplication.h"

#include "support/BasicProgramServices.h"
#include "support/PipelineSceneState.h"
#include "support/ScreenProjection.h"
#include "support/ShellScreenshot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace Kesto;
using namespace Kesto::BrimCpu;

namespace {

// '#' a wall cube centred on (column - 2, 2 - row, 0); '.' a free corridor.
constexpr const char* kMaze[] = {
    "#####",
    "#...#",
    "#.#.#",
    "#...#",
    "#####",
};
constexpr int kRows = 5, kColumns = 5;
constexpr float kClear[4] = {0.10f, 0.10f, 0.20f, 1.0f};
constexpr float kCubeColour[4] = {0.90f, 0.55f, 0.20f, 1.0f};
// The scene's light, in front of the maze (toward the camera) and above it.
constexpr float kLight[3] = {2.0f, -8.0f, 10.0f};

// Drawn draw calls, as the database counted them in the last frame.
int32_t g_drawCalls = -1;
int32_t g_wallCount = 0;
// The camera of the last frame.
Camera3D g_camera;

class CubesState : public KestoTest::PipelineSceneState {
public:
    CubesState() : PipelineSceneState(&g_camera, Vector3{0.0f, -5.0f, 7.0f}, Vector3{0.0f, 0.0f, 0.3f}) {}

private:
    void paint(Graphic* graphic, GraphicContext& context) override {
        DebugStats::setCounter("DrawDatabase", "Draw calls", 0);
        m_pipeline.updateConstantBuffers(16.0f);
        g_drawCalls = DebugStats::getCounter("DrawDatabase", "Draw calls")->value.load();
        m_pipeline.paintView(RenderPipeLine::kMain, graphic, context, kClear);
    }

    void setUp() override {
        m_pipeline.getSkinCommon().defaultPointLightPosition = {kLight[0], kLight[1], kLight[2], 0.0f};
        DrawResource* cube = use("assets3d/Cube.drc");
        ASSERT_NE(cube, nullptr);
        const ParameterHandle world = DrawObject(cube).findParameter(djb2Hash("WorldMatrix"));
        const ParameterHandle colour = DrawObject(cube).findParameter(djb2Hash("ColorAlpha"));
        const ParameterHandle scared = DrawObject(cube).findParameter(djb2Hash("characterScared"));
        const ParameterHandle timer = DrawObject(cube).findParameter(djb2Hash("timer"));
        EXPECT_NE(scared, 0u);
        EXPECT_NE(timer, 0u);
        for (int row = 0; row < kRows; ++row)
            for (int column = 0; column < kColumns; ++column) {
                if (kMaze[row][column] != '#') continue;
                auto object = std::make_unique<DrawObject>(cube);
                object->setInstanceCount(1);
                Matrix44 matrix;
                matrix.setTranslation(float(column - 2), float(2 - row), 0.0f);
                const Matrix44 columns = matrix.transposed();
                EXPECT_TRUE(object->setParameter(world, 0, columns.m, 64));
                EXPECT_TRUE(object->setParameter(colour, 0, kCubeColour, 16));
                const float one = 1.0f;
                if (row == 0 && column == 0) {
                    EXPECT_TRUE(object->setParameter(scared, 0, &one, 4));
                }
                if (row == 0 && column == kColumns - 1) {
                    EXPECT_TRUE(object->setParameter(timer, 0, &one, 4));
                }
                keep(std::move(object));
            }
        g_wallCount = int32_t(objectCount());
    }
};

class CubesApplication : public GAMEApplication {
public:
    GameState* createState(int32_t kind) override {
        return kind == 0 ? new CubesState() : GAMEApplication::createState(kind);
    }
};

using KestoTest::project;
using KestoTest::ScreenPoint;

// A channel of the colour at the world point (x, y, z) of a face with the normal n, as the lit
// shader paints it: an ambient part and the diffuse part of the point light.
int lit(float channel, const float (&n)[3], float x, float y, float z) {
    const float to[3] = {kLight[0] - x, kLight[1] - y, kLight[2] - z};
    const float len = std::sqrt(to[0] * to[0] + to[1] * to[1] + to[2] * to[2]);
    const float diffuse = std::max((n[0] * to[0] + n[1] * to[1] + n[2] * to[2]) / len, 0.0f);
    return int(std::lround(255.0f * channel * (0.35f + 0.65f * diffuse)));
}

} // namespace

TEST(Cubes, LitWallMazeThroughTheMainView) {
    KestoTest::BasicProgramServices services;
    const KestoTest::ShotImage image = KestoTest::runShellScreenshot(
        true, "3d", "cubes.png", "3", services, []() -> GAMEApplication* { return new CubesApplication(); });
    ASSERT_GT(image.width, 0u);
    EXPECT_EQ(g_wallCount, 17);
    // One instanced draw call draws every cube of the type.
    EXPECT_EQ(g_drawCalls, 1);

    const Camera3D& camera = g_camera;
    const int clear[3] = {int(std::lround(255 * kClear[0])), int(std::lround(255 * kClear[1])),
                          int(std::lround(255 * kClear[2]))};
    // The top of the middle wall (column 2, row 2) and the front face of the bottom-row wall below
    // it, the face turned toward the camera: the near faces are drawn, lit by their own normals.
    const ScreenPoint top = project(camera, 0.0f, 0.0f, 0.5f);
    const ScreenPoint front = project(camera, 0.0f, -2.5f, 0.0f);
    const ScreenPoint corridor = project(camera, -1.0f, 0.0f, -0.5f);
    constexpr float up[3] = {0.0f, 0.0f, 1.0f}, south[3] = {0.0f, -1.0f, 0.0f};
    int topColour[3], sideColour[3];
    for (int c = 0; c < 3; ++c) {
        topColour[c] = lit(kCubeColour[c], up, 0.0f, 0.0f, 0.5f);
        sideColour[c] = lit(kCubeColour[c], south, 0.0f, -2.5f, 0.0f);
    }
    KestoTest::expectPixels(image,
                            {
                                {"lit top of a wall", top.fx, top.fy, topColour[0], topColour[1], topColour[2]},
                                {"front face of a wall", front.fx, front.fy, sideColour[0], sideColour[1],
                                 sideColour[2]},
                                {"free corridor", corridor.fx, corridor.fy, clear[0], clear[1], clear[2]},
                                {"top left corner", 0.02f, 0.02f, clear[0], clear[1], clear[2]},
                                {"bottom right corner", 0.97f, 0.97f, clear[0], clear[1], clear[2]},
                            },
                            6);
    const unsigned char* topPixel = image.at(top.fx, top.fy);
    const unsigned char* frontPixel = image.at(front.fx, front.fy);
    EXPECT_GT(topPixel[0] + topPixel[1] + topPixel[2], frontPixel[0] + frontPixel[1] + frontPixel[2] + 60);

    // The per-object state reaches the lit shader: the scared cube's top is blue, the strike
    // target's red, where the others are orange.
    const ScreenPoint scaredTop = project(camera, -2.0f, 2.0f, 0.5f);
    const ScreenPoint targetTop = project(camera, 2.0f, 2.0f, 0.5f);
    const unsigned char* blue = image.at(scaredTop.fx, scaredTop.fy);
    const unsigned char* red = image.at(targetTop.fx, targetTop.fy);
    EXPECT_GT(int(blue[2]), int(blue[0]) + 80) << "scared cube";
    EXPECT_GT(int(blue[2]), int(blue[1]) + 60) << "scared cube";
    EXPECT_GT(int(red[0]), int(red[1]) + 120) << "strike target";
    EXPECT_GT(int(red[0]), int(red[2]) + 120) << "strike target";
}
