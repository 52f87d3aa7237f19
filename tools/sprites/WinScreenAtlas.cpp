// Draws the win screen's atlas: the four player cards, the three gem looks ("win", "on", "off"),
// the two buttons, the background, the round caption's panel, the two medals, the winner's
// backdrop, the sparkle of the particles, the local player's marker, the snow and the confetti and
// fireworks, each in its own plain colour so that a screenshot tells them apart. Written as a
// 128 x 64 PNG below the resource root; the file is only rewritten when its bytes change.
// resIOS/gfx/hud/winscreen.xml cuts it into sub-images by the rectangles noted below.
//
//   winscreen_atlas <output png> <stamp file>
#include "tools/sprites/AtlasCanvas.h"

#include <cstdio>

namespace {

using Atlas::Canvas;
using Atlas::disc;
using Atlas::Rgba;

constexpr unsigned kWidth = 128;
constexpr unsigned kHeight = 64;

// (32 * i, 0)-(32 * i + 32, 32): the cards of the slots 0 to 3.
constexpr Rgba kCards[4] = {{200, 60, 60, 255}, {60, 170, 80, 255}, {60, 100, 200, 255}, {220, 180, 40, 255}};
// 16 x 16 swatches along y = 32: the gems "win", "on", "off", "BT Home", "BT Go", the background,
// the round panel and the winner's medal; along y = 48: the loser's medal, the winner's backdrop,
// the sparkle, the marker, the snow, the confetti and the fireworks.
constexpr Rgba kGemWin{255, 230, 0, 255};
constexpr Rgba kGemOn{0, 210, 255, 255};
constexpr Rgba kGemOff{70, 70, 80, 255};
constexpr Rgba kHome{240, 110, 20, 255};
constexpr Rgba kGo{30, 200, 130, 255};
constexpr Rgba kBackground{40, 24, 70, 255};
constexpr Rgba kRoundPanel{12, 12, 20, 200};
constexpr Rgba kWinnerMedal{255, 190, 0, 255};
constexpr Rgba kLoserMedal{150, 150, 165, 255};
constexpr Rgba kBackdrop{255, 250, 200, 110};
constexpr Rgba kSparkle{255, 255, 255, 255};
constexpr Rgba kMarker{255, 0, 255, 255};
constexpr Rgba kSnow{255, 255, 255, 210};
constexpr Rgba kConfetti{255, 100, 180, 255};
constexpr Rgba kFireworks{255, 150, 0, 255};

void swatch(Canvas& canvas, int column, int row, Rgba colour) {
    const int x = 16 * column, y = 32 + 16 * row;
    canvas.fillBox(x, y, x + 16, y + 16, colour);
}

void round(Canvas& canvas, int column, int row, Rgba colour) {
    const int x = 16 * column, y = 32 + 16 * row;
    canvas.fill(x, y, x + 16, y + 16, colour, disc(float(x) + 8.0f, float(y) + 8.0f, 7.0f));
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: winscreen_atlas <output png> <stamp file>\n");
        return 2;
    }
    Canvas canvas(kWidth, kHeight);
    for (int i = 0; i < 4; ++i) canvas.fillBox(32 * i, 0, 32 * i + 32, 32, kCards[i]);
    swatch(canvas, 0, 0, kGemWin);
    swatch(canvas, 1, 0, kGemOn);
    swatch(canvas, 2, 0, kGemOff);
    swatch(canvas, 3, 0, kHome);
    swatch(canvas, 4, 0, kGo);
    swatch(canvas, 5, 0, kBackground);
    swatch(canvas, 6, 0, kRoundPanel);
    round(canvas, 7, 0, kWinnerMedal);
    round(canvas, 0, 1, kLoserMedal);
    round(canvas, 1, 1, kBackdrop);
    round(canvas, 2, 1, kSparkle);
    swatch(canvas, 3, 1, kMarker);
    round(canvas, 4, 1, kSnow);
    swatch(canvas, 5, 1, kConfetti);
    round(canvas, 6, 1, kFireworks);
    return Atlas::writePicture("winscreen_atlas", canvas, argv[1], argv[2], "win screen atlas");
}
