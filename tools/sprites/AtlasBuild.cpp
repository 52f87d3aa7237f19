// Draws the sprite atlas of the start-up screen: the logos picture (a cube-shaped gulper on a dark panel, eating
// its way along a row of pellets), a single pellet for the menus, a spark for particle effects, a row
// of plain swatches (the three lights of the signal animation and the two looks of the toggle), a
// row of dark backdrops for the menus' shared background, the
// controller focus frame of the menu buttons, the two looks of the options' check box and a square of
// four coloured quarters that a bendable mesh image is laid over, and the two pictures of the menus'
// gauge (the bar and the part about to be filled). Written as
// a PNG below the resource root; the file is only rewritten when its bytes change.
//
//   atlas_build <output png> <stamp file>
#include "tools/sprites/AtlasCanvas.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>

namespace {

using Atlas::Canvas;
using Atlas::disc;
using Atlas::Rgba;

constexpr unsigned kWidth = 256;
constexpr unsigned kHeight = 256;


constexpr Rgba kPanel{24, 32, 120, 255};
constexpr Rgba kGulper{255, 214, 0, 255};
constexpr Rgba kEye{20, 20, 20, 255};
constexpr Rgba kPellet{250, 250, 250, 255};
constexpr Rgba kSpark{255, 230, 70, 255};
// The swatches, left to right along the bottom row: (32 * i, 96)-(32 * i + 32, 128).
constexpr Rgba kSwatches[] = {
    {230, 40, 40, 255},  // signal_red
    {40, 200, 60, 255},  // signal_green
    {40, 80, 230, 255},  // signal_blue
    {250, 150, 20, 255}, // toggle_off
    {160, 60, 200, 255}, // toggle_on
};

// The quarters of (224, 96)-(256, 128): top left, top right, bottom left, bottom right.
constexpr Rgba kQuarters[] = {
    {230, 40, 40, 255},  // red
    {40, 200, 60, 255},  // green
    {40, 80, 230, 255},  // blue
    {250, 220, 30, 255}, // yellow
};

// The menus' backdrops, one per look of the shared menu background (the lesson, the main menu,
// the couch game, the league and the party game), left to right: (32 * i, 128)-(32 * i + 32, 160).
constexpr Rgba kBackdrops[] = {
    {18, 62, 72, 255}, // lesson: dark teal
    {16, 22, 72, 255}, // main menu: navy
    {18, 62, 34, 255}, // couch game: dark green
    {52, 24, 80, 255}, // league: dark purple
    {80, 24, 36, 255}, // party game: maroon
};

constexpr Rgba kFocusFrame{0, 230, 255, 255};
constexpr Rgba kBoxOff{96, 96, 110, 255};
constexpr Rgba kBoxOn{40, 190, 70, 255};
constexpr Rgba kTick{250, 250, 250, 255};


void drawLogos(Canvas& canvas) {
    // The panel: (0, 0)-(192, 96) with rounded corners.
    constexpr float w = 192.0f, h = 96.0f, corner = 12.0f;
    canvas.fill(0, 0, 192, 96, kPanel, [=](float x, float y) {
        const float dx = x < corner ? corner - x : (x > w - corner ? x - (w - corner) : 0.0f);
        const float dy = y < corner ? corner - y : (y > h - corner ? y - (h - corner) : 0.0f);
        return dx * dx + dy * dy <= corner * corner;
    });
    // The gulper, a soft cube with its mouth open towards the pellets.
    constexpr float cx = 48.0f, cy = 48.0f, half = 32.0f, round = 14.0f, mouth = 35.0f * 3.14159265f / 180.0f;
    canvas.fill(10, 10, 86, 86, kGulper, [=](float x, float y) {
        const float dx = std::fabs(x - cx) - (half - round), dy = std::fabs(y - cy) - (half - round);
        const float ox = dx > 0.0f ? dx : 0.0f, oy = dy > 0.0f ? dy : 0.0f;
        if (dx > round || dy > round || ox * ox + oy * oy > round * round) return false;
        return std::fabs(std::atan2(y - cy, x - cx)) > mouth;
    });
    canvas.fill(40, 20, 60, 36, kEye, disc(50.0f, 28.0f, 4.0f));
    for (float px : {104.0f, 136.0f, 168.0f})
        canvas.fill(static_cast<int>(px) - 8, 40, static_cast<int>(px) + 8, 56, kPellet, disc(px, 48.0f, 6.0f));
}

void drawMenuPellet(Canvas& canvas) {
    // (192, 0)-(224, 32): one large pellet on a clear background.
    canvas.fill(192, 0, 224, 32, kPellet, disc(208.0f, 16.0f, 10.0f));
}

void drawSpark(Canvas& canvas) {
    // (224, 0)-(256, 32): a round spark on a clear background, tinted by the effects that use it.
    canvas.fill(224, 0, 256, 32, kSpark, disc(240.0f, 16.0f, 11.0f));
}

void drawSwatchRow(Canvas& canvas, const Rgba* colours, int count, int top) {
    for (int i = 0; i < count; ++i)
        canvas.fill(32 * i, top, 32 * i + 32, top + 32, colours[i], [](float, float) { return true; });
}

void drawSwatches(Canvas& canvas) {
    drawSwatchRow(canvas, kSwatches, static_cast<int>(std::size(kSwatches)), 96);
    drawSwatchRow(canvas, kBackdrops, static_cast<int>(std::size(kBackdrops)), 128);
}

// Inside the rounded rectangle (x0, y0)-(x1, y1) of corner radius r.
auto roundedBox(float x0, float y0, float x1, float y1, float r) {
    return [=](float x, float y) {
        if (x < x0 || x > x1 || y < y0 || y > y1) return false;
        const float dx = x < x0 + r ? x0 + r - x : (x > x1 - r ? x - (x1 - r) : 0.0f);
        const float dy = y < y0 + r ? y0 + r - y : (y > y1 - r ? y - (y1 - r) : 0.0f);
        return dx * dx + dy * dy <= r * r;
    };
}

void drawFocusFrame(Canvas& canvas) {
    // (192, 32)-(256, 96): a rounded frame 5 texels thick, clear inside and around.
    const auto outer = roundedBox(193.0f, 33.0f, 255.0f, 95.0f, 10.0f);
    const auto inner = roundedBox(198.0f, 38.0f, 250.0f, 90.0f, 5.0f);
    canvas.fill(192, 32, 256, 96, kFocusFrame, [=](float x, float y) { return outer(x, y) && !inner(x, y); });
}

// Whether (x, y) lies within half of width of the segment (ax, ay)-(bx, by).
bool nearSegment(float x, float y, float ax, float ay, float bx, float by, float width) {
    const float vx = bx - ax, vy = by - ay;
    float t = ((x - ax) * vx + (y - ay) * vy) / (vx * vx + vy * vy);
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    const float dx = x - (ax + t * vx), dy = y - (ay + t * vy);
    return dx * dx + dy * dy <= width * width * 0.25f;
}

void drawCheckBoxes(Canvas& canvas) {
    // The empty box (160, 96)-(192, 128) and the ticked one (192, 96)-(224, 128).
    canvas.fill(160, 96, 192, 128, kBoxOff, roundedBox(162.0f, 98.0f, 190.0f, 126.0f, 5.0f));
    canvas.fill(192, 96, 224, 128, kBoxOn, roundedBox(194.0f, 98.0f, 222.0f, 126.0f, 5.0f));
    canvas.fill(192, 96, 224, 128, kTick, [](float x, float y) {
        return nearSegment(x, y, 199.0f, 112.0f, 205.0f, 119.0f, 4.0f) ||
               nearSegment(x, y, 205.0f, 119.0f, 217.0f, 104.0f, 4.0f);
    });
}

void drawQuarters(Canvas& canvas) {
    for (int i = 0; i < 4; ++i) {
        const int x = 224 + 16 * (i % 2), y = 96 + 16 * (i / 2);
        canvas.fill(x, y, x + 16, y + 16, kQuarters[i], [](float, float) { return true; });
    }
}

// The gauge pictures: bars of 256 x 16 texels whose first 68 texels are the rounded start of the
// bar and whose last 68 are left clear (the end margin), so that the ink of a fill ends where the
// fill ends. The bar itself is 12 texels high, 2 clear texels above and below.
constexpr Rgba kGaugeBar{60, 220, 90, 255};
constexpr Rgba kPregaugeBar{250, 240, 200, 255};
constexpr int kGaugeMargin = 68;

void drawGauges(Canvas& canvas) {
    const int rows[2] = {224, 240};
    const Rgba colours[2] = {kGaugeBar, kPregaugeBar};
    for (int i = 0; i < 2; ++i) {
        const float top = static_cast<float>(rows[i] + 2), bottom = static_cast<float>(rows[i] + 14);
        const auto start = roundedBox(4.0f, top, 80.0f, bottom, 6.0f);
        canvas.fill(0, rows[i], static_cast<int>(kWidth) - kGaugeMargin, rows[i] + 16, colours[i], [=](float x, float y) {
            return x < 60.0f ? start(x, y) : (y >= top && y <= bottom);
        });
    }
}


} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: atlas_build <output png> <stamp file>\n");
        return 2;
    }
    Canvas canvas(kWidth, kHeight);
    drawLogos(canvas);
    drawMenuPellet(canvas);
    drawSpark(canvas);
    drawSwatches(canvas);
    drawFocusFrame(canvas);
    drawCheckBoxes(canvas);
    drawQuarters(canvas);
    drawGauges(canvas);
    return Atlas::writePicture("atlas_build", canvas, argv[1], argv[2], "atlas");
}
