// The start-up screen: the game runs its first frames from its own resource tree, where the meta state
// shows the view of the drawable "logos" from "gfx/sprites.xml" through the application's sprite
// batcher, and the screenshot is checked by pixel: the atlas colours where the picture is, and
// around it the clear colour or, once the start-up loading has begun, the menus' shared background
// (its first backdrop, dark teal). Once headless and once in a window (under xvfb-run), with validation on.

#include "game/root/GAMEApplication.h"
#include "game/root/GameStartupServices.h"

#include "support/ShellScreenshot.h"

#include <gtest/gtest.h>

namespace {

// The picture: texels (0, 0)-(192, 96) of the atlas, anchored at (96, 48) and scaled by 4,
// centred on the 1920 x 1080 logical screen.
float screenX(float texelX) { return (960.0f + (texelX - 96.0f) * 4.0f) / 1920.0f; }
float screenY(float texelY) { return (540.0f + (texelY - 48.0f) * 4.0f) / 1080.0f; }

void expectLogos(const KestoTest::ShotImage& image) {
    ASSERT_EQ(image.width * 9, image.height * 16) << "a 16:9 frame";
    KestoTest::expectPixels(image,
                            {
                                {"gulper", screenX(30.0f), screenY(60.0f), 255, 214, 0},
                                {"pellet", screenX(136.0f), screenY(48.0f), 250, 250, 250},
                                {"panel below the gulper", screenX(80.0f), screenY(88.0f), 24, 32, 120},
                                {"panel between the pellets", screenX(152.0f), screenY(48.0f), 24, 32, 120},
                            },
                            4);
    // Around the picture: one colour everywhere, black or the backdrop.
    const unsigned char* around = image.at(0.5f, 0.15f);
    const bool black = around[0] < 5 && around[1] < 5 && around[2] < 5;
    const int expected[3] = {black ? 0 : 18, black ? 0 : 62, black ? 0 : 72};
    KestoTest::expectPixels(image,
                            {
                                {"around, above", 0.5f, 0.15f, expected[0], expected[1], expected[2]},
                                {"around, left", 0.05f, 0.5f, expected[0], expected[1], expected[2]},
                                {"around, below right", 0.95f, 0.9f, expected[0], expected[1], expected[2]},
                                {"around, at a rounded corner", screenX(0.5f), screenY(0.5f), expected[0], expected[1], expected[2]},
                            },
                            4);
}

// Frames take the time they took, up to the bound of 150 ms per frame, and the start-up leaves its
// loading screen for the title after 2.5 s in it: 15 frames stay on the start-up screens however slow
// the machine is.
KestoTest::ShotImage runFifteenFrames(bool headless, const char* name) {
    GameStartupServices services; // the game's own start-up
    return KestoTest::runShellScreenshot(headless, "logos", name, "15", services,
                                         []() -> GAMEApplication* { return new GAMEApplication(); });
}

} // namespace

TEST(LogosScreenshot, HeadlessFramesShowTheLogosPicture) { expectLogos(runFifteenFrames(true, "headless.png")); }

TEST(LogosScreenshot, WindowFramesShowTheLogosPicture) { expectLogos(runFifteenFrames(false, "window.png")); }
