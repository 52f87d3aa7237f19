// The first real picture: the program runs two frames of a test state that clears the frame and
// draws a red rectangle, a half-transparent white quad and a textured sprite, and writes a
// screenshot whose pixels are checked. Once headless and once in a window (under xvfb-run), with
// validation on.

#include "app/AppDelegate.h"
#include "app/CommandLine.h"
#include "engine/app/GameState.h"
#include "engine/core/device/DeviceMgr.h"
#include "engine/graphics/Graphic.h"
#include "engine/graphics/GraphicsBackend.h"
#include "engine/graphics/ShaderProgResMgr.h"
#include "engine/graphics/SpriteBatcher.h"
#include "engine/graphics/TextureData.h"
#include "engine/graphics/TextureFormat.h"
#include "engine/vulkan/VKGraphicContext.h"
#include "game/root/GAMEApplication.h"
#include "game/root/GameStartupServices.h"

#include "support/BasicProgramServices.h"
#include "support/ShellScreenshot.h"

#include <gtest/gtest.h>
#include <lodepng.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

using namespace Kesto;

namespace {

using DrawingServices = KestoTest::BasicProgramServices;

// Where the shapes go, in fractions of the screen.
struct Box {
    float x0, y0, x1, y1;
};
constexpr Box kRed{0.10f, 0.10f, 0.40f, 0.50f};
constexpr Box kWhite{0.30f, 0.30f, 0.60f, 0.70f};
constexpr Box kSprite{0.70f, 0.10f, 0.90f, 0.40f};

class DrawingState : public GameState {
public:
    ~DrawingState() override { destroyTexture(m_texture); }

    void paintState(Graphic* graphic) override {
        // 2x2 texels: a green top row over a yellow bottom row, sampled nearest and clamped.
        if (!m_texture) {
            static const uint8_t kTexels[16] = {0, 255, 0, 255, 0, 255, 0, 255, 255, 255, 0, 255, 255, 255, 0, 255};
            TextureData data;
            data.width = 2;
            data.height = 2;
            data.format = TextureFormat::RGBA8;
            data.setLayerCount(1);
            data.layer(0).data[0] = kTexels;
            data.layer(0).size[0] = sizeof(kTexels);
            m_texture = createTextureFromData(data, kNearestClamped);
        }
        const float w = static_cast<float>(DeviceMgr::getSingleton()->getLogicalWidth());
        const float h = static_cast<float>(DeviceMgr::getSingleton()->getLogicalHeight());
        graphic->clear(Color4{0.0f, 0.0f, 0.5f, 1.0f}, 1, true, true);
        graphic->pushState();
        graphic->setColor(1.0f, 0.0f, 0.0f);
        graphic->drawRect(kRed.x0 * w, kRed.y0 * h, (kRed.x1 - kRed.x0) * w, (kRed.y1 - kRed.y0) * h, 0.0f);
        graphic->setColor(1.0f, 1.0f, 1.0f);
        graphic->setAlpha(0.5f);
        graphic->drawRect(kWhite.x0 * w, kWhite.y0 * h, (kWhite.x1 - kWhite.x0) * w, (kWhite.y1 - kWhite.y0) * h, 0.0f);
        graphic->popState();

        VertexBufferSpritesGraphic batcher(graphic, 16);
        batcher.beginPaint();
        batcher.drawQuad(m_texture, kSprite.x0 * w, kSprite.y0 * h, (kSprite.x1 - kSprite.x0) * w,
                         (kSprite.y1 - kSprite.y0) * h, 0.0f, 0.0f, 2.0f, 2.0f, 0.0f);
        batcher.endPaint();
    }

private:
    // Clamp to edge in u and v, nearest minification, magnification and mip selection.
    static constexpr uint32_t kNearestClamped = 0x8 | 0x20 | 0x100 | 0x400 | 0x1000;
    Texture* m_texture = nullptr;
};

class DrawingApplication : public GAMEApplication {
public:
    GameState* createState(int32_t kind) override {
        return kind == 0 ? new DrawingState() : GAMEApplication::createState(kind);
    }
};

using Image = KestoTest::ShotImage;

// Runs the program for two frames and returns the decoded screenshot.
Image runTwoFrames(bool headless, const char* name) {
    DrawingServices services;
    return KestoTest::runShellScreenshot(headless, "drawing", name, "2", services,
                                         []() -> GAMEApplication* { return new DrawingApplication(); });
}

void expectPicture(const Image& image) {
    KestoTest::expectPixels(image,
                            {
                                {"cleared frame", 0.05f, 0.90f, 0, 0, 128},
                                {"red rectangle", 0.20f, 0.20f, 255, 0, 0},
                                {"white over red", 0.35f, 0.40f, 255, 128, 128},
                                {"white over the cleared frame", 0.50f, 0.60f, 128, 128, 191},
                                {"textured sprite, top texel row", 0.80f, 0.17f, 0, 255, 0},
                                {"textured sprite, bottom texel row", 0.80f, 0.33f, 255, 255, 0},
                                {"beside the sprite", 0.95f, 0.25f, 0, 0, 128},
                            },
                            4);
}

} // namespace

TEST(Screenshot, HeadlessFramesGiveTheExpectedPicture) { expectPicture(runTwoFrames(true, "headless.png")); }

TEST(Screenshot, WindowFramesGiveTheExpectedPicture) { expectPicture(runTwoFrames(false, "window.png")); }
