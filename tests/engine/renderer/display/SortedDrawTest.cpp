// The renderer's first sorted draws on screen: a pass row holds two overlapping triangles of the
// vertex-colour basic program, red added first and green second, keyed so that the green one
// paints first. The program runs headless with validation on and writes a screenshot; where the
// triangles overlap it shows red, the one painted last.

#include "app/AppDelegate.h"
#include "engine/app/GameState.h"
#include "engine/core/device/DeviceMgr.h"
#include "engine/graphics/GpuBuffer.h"
#include "engine/graphics/Graphic.h"
#include "engine/graphics/GraphicContext.h"
#include "engine/graphics/GraphicsBackend.h"
#include "engine/graphics/RenderStates.h"
#include "engine/renderer/DrawCall.h"
#include "engine/renderer/GraphicStates.h"
#include "engine/renderer/PassRow.h"
#include "game/root/GAMEApplication.h"

#include "support/BasicProgramServices.h"
#include "support/ShellScreenshot.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Kesto;
using namespace Kesto::BrimCpu;

namespace {

// Triangles in fractions of the screen: red covers x, y >= 0.1, x + y <= 0.8; green x, y >= 0.3,
// x + y <= 1.2.
struct Triangle {
    float x[3], y[3];
    float r, g, b;
};
constexpr Triangle kRedFirst{{0.10f, 0.70f, 0.10f}, {0.10f, 0.10f, 0.70f}, 1.0f, 0.0f, 0.0f};
constexpr Triangle kGreenSecond{{0.30f, 0.90f, 0.30f}, {0.30f, 0.30f, 0.90f}, 0.0f, 1.0f, 0.0f};

class SortedDrawState : public GameState {
public:
    ~SortedDrawState() override {
        for (VertexBuffer* buffer : m_buffers) destroyVertexBuffer(buffer);
    }

    void paintState(Graphic* graphic) override {
        graphic->clear(Color4{0.0f, 0.0f, 0.5f, 1.0f}, 1, true, true);
        GraphicContext* context = getCurrentGraphicContext();
        ShaderProgram* program = Graphic::getDefaultShaderProgram(1); // vertex colour
        ASSERT_NE(context, nullptr);
        ASSERT_NE(program, nullptr);
        // Positions in logical pixels through the screen's own matrices.
        Graphic::setMatrixUniforms(graphic, program);
        if (!m_buffers[0]) {
            m_buffers[0] = makeTriangle(kRedFirst);
            m_buffers[1] = makeTriangle(kGreenSecond);
        }

        // The material default: no depth, stencil or blend state, no face culling.
        const uint8_t rasterizer = GraphicStates().getRasterizerStateId();
        DrawCall calls[2];
        PassRow row;
        for (int i = 0; i < 2; ++i) {
            calls[i].program = program;
            calls[i].rasterizerStateId = rasterizer;
            calls[i].vertexBuffer = m_buffers[i];
            ASSERT_TRUE(calls[i].allocateBindings(0, 0, 0, 0, 0));
            // The second-added triangle has the lower pass priority: it paints first.
            const float centre[3] = {0.0f, 0.0f, 0.0f};
            row.add(&calls[i], centre, makeTemplateKey(i == 0 ? 1 : 0, calls[i].pipelineHash()));
        }
        row.sortAndPaint(*context, "SortedDraw");
        ASSERT_EQ(row.pairs[0].drawCall, &calls[1]);
        graphic->bindVertexBuffer(nullptr);
        graphic->bindIndexBuffer(nullptr);
    }

private:
    static VertexBuffer* makeTriangle(const Triangle& t) {
        VertexElement elements[kMaxVertexElements + 1];
        buildLegacyVertexFormat(LegacyVertex::kPosition | LegacyVertex::kFloatColor, elements);
        VertexBuffer* buffer = createVertexBuffer(elements, 3, 0);
        const float w = static_cast<float>(DeviceMgr::getSingleton()->getLogicalWidth());
        const float h = static_cast<float>(DeviceMgr::getSingleton()->getLogicalHeight());
        float vertices[3 * 7];
        for (int v = 0; v < 3; ++v) {
            const float vertex[7] = {t.x[v] * w, t.y[v] * h, 0.0f, t.r, t.g, t.b, 1.0f};
            std::memcpy(vertices + 7 * v, vertex, sizeof(vertex));
        }
        EXPECT_EQ(buffer->getStride(), 7 * sizeof(float));
        uint8_t* bytes = buffer->map(0, kMapToEnd);
        if (bytes) std::memcpy(bytes, vertices, sizeof(vertices));
        buffer->unmap();
        return buffer;
    }

    VertexBuffer* m_buffers[2] = {nullptr, nullptr};
};

class SortedDrawApplication : public GAMEApplication {
public:
    GameState* createState(int32_t kind) override {
        return kind == 0 ? new SortedDrawState() : GAMEApplication::createState(kind);
    }
};

} // namespace

TEST(SortedDraw, OverlapShowsThePairPaintedLast) {
    KestoTest::BasicProgramServices services;
    const KestoTest::ShotImage image = KestoTest::runShellScreenshot(
        true, "3d", "sorted.png", "2", services, []() -> GAMEApplication* { return new SortedDrawApplication(); });
    KestoTest::expectPixels(image, {
                                       {"red alone", 0.15f, 0.20f, 255, 0, 0},
                                       {"green alone", 0.60f, 0.50f, 0, 255, 0},
                                       {"overlap: red, painted after green", 0.35f, 0.35f, 255, 0, 0},
                                       {"cleared frame", 0.85f, 0.85f, 0, 0, 128},
                                   },
                            4);
}
