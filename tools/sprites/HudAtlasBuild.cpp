// Draws the battle HUD's atlas: the four cartridge backgrounds, the character icon looks, the
// gauge fills and the gauge back, the countdown's digits and "go", the pause button, the snow, the
// round label's panel and the hurry-up banner, each in its own plain colour so that a screenshot
// tells them apart. Written as a 128 x 256 PNG below the resource root; the file is only rewritten
// when its bytes change. resIOS/gfx/hud/battle.xml cuts it into sub-images by the rectangles noted
// below.
//
//   hud_atlas_build <output png> <stamp file>
#include "tools/sprites/AtlasCanvas.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

using Atlas::Canvas;
using Atlas::disc;
using Atlas::drawSegments;
using Atlas::Rgba;

constexpr unsigned kWidth = 128;
constexpr unsigned kHeight = 256;


// (32 * i, 0)-(32 * i + 32, 32): the cartridge backgrounds of the players 1 to 4.
constexpr Rgba kCartridges[4] = {{220, 50, 50, 255}, {50, 190, 70, 255}, {50, 90, 220, 255}, {235, 200, 40, 255}};
// (16 * i, 32)-(16 * i + 16, 48), then (16 * (i - 8), 48)-(.., 64): the icon looks, each a disc.
constexpr Rgba kIcons[12] = {
    {255, 120, 120, 255}, // player 1
    {120, 255, 140, 255}, // player 2
    {120, 160, 255, 255}, // player 3
    {255, 240, 120, 255}, // player 4
    {255, 140, 0, 255},   // powered up
    {0, 220, 230, 255},   // someone else is powered
    {200, 200, 200, 255}, // ghost
    {20, 30, 110, 255},   // ghost while someone is powered
    {90, 0, 0, 255},      // out of the game
    {130, 90, 160, 255},  // disconnected
    {40, 40, 40, 255},    // out of the game and disconnected
    {150, 90, 30, 255},   // powered down
};
// Gauge bars of 64 x 8 texels: the fills at (0, 64), (64, 64), (0, 72) and the back at (64, 72).
constexpr Rgba kEnergizedFill{255, 170, 0, 255};
constexpr Rgba kPowerdownFill{220, 0, 200, 255};
constexpr Rgba kDotsFill{0, 230, 255, 255};
constexpr Rgba kGaugeBack{30, 30, 36, 255};
// (32 * i, 80)-(32 * i + 32, 112): "3", "2", "1" and "go".
constexpr Rgba kCountdown[4] = {{255, 60, 60, 255}, {255, 150, 30, 255}, {255, 235, 40, 255}, {60, 230, 80, 255}};
// (0, 112)-(16, 128) the pause button, (16, 112) the snow, (32, 112) the round label's panel.
constexpr Rgba kPause{110, 110, 120, 255};
constexpr Rgba kPauseBars{250, 250, 250, 255};
constexpr Rgba kSnow{255, 255, 255, 200};
constexpr Rgba kLabelPanel{16, 16, 24, 160};
// (0, 128)-(128, 176): the hurry-up banner, "HURRY UP" in light letters on a red band with a darker
// rim.
constexpr Rgba kBannerRim{110, 10, 20, 240};
constexpr Rgba kBanner{200, 30, 40, 235};
constexpr Rgba kBannerLetters{255, 225, 60, 255};


void drawCartridges(Canvas& canvas) {
    for (int i = 0; i < 4; ++i) canvas.fillBox(32 * i, 0, 32 * i + 32, 32, kCartridges[i]);
}

void drawIcons(Canvas& canvas) {
    for (int i = 0; i < 12; ++i) {
        const int x = 16 * (i % 8), y = 32 + 16 * (i / 8);
        canvas.fill(x, y, x + 16, y + 16, kIcons[i], disc(x + 8.0f, y + 8.0f, 7.0f));
    }
}

void drawGauges(Canvas& canvas) {
    canvas.fillBox(0, 64, 64, 72, kEnergizedFill);
    canvas.fillBox(64, 64, 128, 72, kPowerdownFill);
    canvas.fillBox(0, 72, 64, 80, kDotsFill);
    canvas.fillBox(64, 72, 128, 80, kGaugeBack);
}

void drawCountdown(Canvas& canvas) {
    drawSegments(canvas, 8.0f, 84.0f, 16.0f, 24.0f, "abcdg", kCountdown[0]);    // 3
    drawSegments(canvas, 40.0f, 84.0f, 16.0f, 24.0f, "abdeg", kCountdown[1]);   // 2
    drawSegments(canvas, 72.0f, 84.0f, 16.0f, 24.0f, "bc", kCountdown[2]);      // 1
    drawSegments(canvas, 97.0f, 88.0f, 12.0f, 18.0f, "acdef", kCountdown[3]);   // G
    drawSegments(canvas, 113.0f, 88.0f, 12.0f, 18.0f, "abcdef", kCountdown[3]); // O
}

void drawSmallPieces(Canvas& canvas) {
    canvas.fillBox(0, 112, 16, 128, kPause);
    canvas.fillBox(4, 115, 7, 125, kPauseBars);
    canvas.fillBox(9, 115, 12, 125, kPauseBars);
    constexpr float flakes[3][2] = {{20.0f, 116.0f}, {27.0f, 121.0f}, {22.0f, 125.0f}};
    for (const auto& flake : flakes) canvas.fill(16, 112, 32, 128, kSnow, disc(flake[0], flake[1], 1.6f));
    canvas.fillBox(32, 112, 48, 128, kLabelPanel);
}

void drawHurryUpBanner(Canvas& canvas) {
    canvas.fillBox(0, 128, 128, 176, kBannerRim);
    canvas.fillBox(2, 130, 126, 174, kBanner);
    // Seven-segment letters, 12 x 28 texels, 16 apart; the space between the words is a letter wide.
    const struct {
        int cell;
        const char* segments;
    } letters[] = {{0, "bcefg"}, {1, "bcdef"}, {2, "eg"}, {3, "eg"}, {4, "bcdfg"}, {6, "bcdef"}, {7, "abefg"}};
    for (const auto& letter : letters)
        drawSegments(canvas, 16.0f * static_cast<float>(letter.cell) + 2.0f, 138.0f, 12.0f, 28.0f, letter.segments,
                     kBannerLetters);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: hud_atlas_build <output png> <stamp file>\n");
        return 2;
    }
    Canvas canvas(kWidth, kHeight);
    drawCartridges(canvas);
    drawIcons(canvas);
    drawGauges(canvas);
    drawCountdown(canvas);
    drawSmallPieces(canvas);
    drawHurryUpBanner(canvas);
    return Atlas::writePicture("hud_atlas_build", canvas, argv[1], argv[2], "hud atlas");
}
