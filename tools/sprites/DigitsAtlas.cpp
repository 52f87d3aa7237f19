// Draws the atlas of the party room-code screen and banner: the digits 1 to 9 in blue (the keypad
// and the entry field) and in white (the room banner), seven-segment figures in 48 x 64 cells; then,
// in 80 x 80 cells, a keypad key (a pale disc), a place of the entry field (a dark slot with a
// light rim), the delete key (an orange disc with a white arrow pointing left), the home button (a
// purple disc with a white house) and the start button's two looks (a grey disc with a pale play
// triangle, a green disc with a white one). Written as a PNG below the resource root; the file is
// only rewritten when its bytes change.
//
//   digits_atlas <output png> <stamp file>
#include "tools/sprites/AtlasCanvas.h"

#include <cmath>
#include <cstdio>

namespace {

using Atlas::Canvas;
using Atlas::disc;
using Atlas::drawSegments;
using Atlas::Rgba;

constexpr unsigned kWidth = 512;
constexpr unsigned kHeight = 256;
constexpr int kDigitW = 48, kDigitH = 64, kCell = 80, kPiecesY = 128;
// The pieces' sizes, as fractions of a cell.
constexpr float kUnit = kCell / 96.0f;

constexpr Rgba kBlue{20, 110, 230, 255};
constexpr Rgba kWhite{250, 250, 250, 255};
constexpr Rgba kKeyFace{232, 238, 250, 255};
constexpr Rgba kSlot{20, 28, 70, 255};
constexpr Rgba kSlotRim{150, 190, 255, 255};
constexpr Rgba kDelete{250, 140, 30, 255};
constexpr Rgba kHome{150, 60, 200, 255};
constexpr Rgba kStartOff{110, 110, 120, 255};
constexpr Rgba kStartOffMark{170, 170, 180, 255};
constexpr Rgba kStartOn{40, 190, 70, 255};

// The segments of the figures 1 to 9.
constexpr const char* kFigures[9] = {"bc", "abdeg", "abcdg", "bcfg", "acdfg", "acdefg", "abc", "abcdefg", "abcdfg"};

void drawDigits(Canvas& canvas, int row, Rgba colour) {
    for (int i = 0; i < 9; ++i) {
        const float x = static_cast<float>(kDigitW * i) + 10.0f;
        const float y = static_cast<float>(kDigitH * row) + 6.0f;
        drawSegments(canvas, x, y, 28.0f, 52.0f, kFigures[i], colour, 6.0f);
    }
}

auto roundedBox(float x0, float y0, float x1, float y1, float r) {
    return [=](float x, float y) {
        if (x < x0 || x > x1 || y < y0 || y > y1) return false;
        const float cx = x < x0 + r ? x0 + r : (x > x1 - r ? x1 - r : x);
        const float cy = y < y0 + r ? y0 + r : (y > y1 - r ? y1 - r : y);
        return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
    };
}

// The triangle (ax, ay), (bx, by), (cx, cy).
auto triangle(float ax, float ay, float bx, float by, float cx, float cy) {
    return [=](float x, float y) {
        const float d1 = (x - bx) * (ay - by) - (ax - bx) * (y - by);
        const float d2 = (x - cx) * (by - cy) - (bx - cx) * (y - cy);
        const float d3 = (x - ax) * (cy - ay) - (cx - ax) * (y - ay);
        const bool negative = d1 < 0 || d2 < 0 || d3 < 0;
        const bool positive = d1 > 0 || d2 > 0 || d3 > 0;
        return !(negative && positive);
    };
}

void drawPieces(Canvas& canvas) {
    const int y0 = kPiecesY, y1 = kPiecesY + kCell;
    const float cy = static_cast<float>(kPiecesY) + kCell / 2.0f;
    auto centreX = [](int cell) { return static_cast<float>(kCell * cell) + kCell / 2.0f; };
    // A keypad key.
    canvas.fill(0, y0, kCell, y1, kKeyFace, disc(centreX(0), cy, 46.0f * kUnit));
    // A place of the entry field.
    canvas.fill(kCell, y0, 2 * kCell, y1, kSlotRim, roundedBox(kCell + 4.0f * kUnit, y0 + 4.0f * kUnit, 2 * kCell - 4.0f * kUnit, y1 - 4.0f * kUnit, 14.0f * kUnit));
    canvas.fill(kCell, y0, 2 * kCell, y1, kSlot, roundedBox(kCell + 9.0f * kUnit, y0 + 9.0f * kUnit, 2 * kCell - 9.0f * kUnit, y1 - 9.0f * kUnit, 10.0f * kUnit));
    // The delete key: an arrow pointing left.
    const float dx = centreX(2);
    canvas.fill(2 * kCell, y0, 3 * kCell, y1, kDelete, disc(dx, cy, 46.0f * kUnit));
    canvas.fill(2 * kCell, y0, 3 * kCell, y1, kWhite, triangle(dx - 28.0f * kUnit, cy, dx - 4.0f * kUnit, cy - 22.0f * kUnit, dx - 4.0f * kUnit, cy + 22.0f * kUnit));
    canvas.fillBox(static_cast<int>(dx - 6.0f * kUnit), static_cast<int>(cy - 8.0f * kUnit), static_cast<int>(dx + 26.0f * kUnit), static_cast<int>(cy + 8.0f * kUnit), kWhite);
    // The home button: a house.
    const float hx = centreX(3);
    canvas.fill(3 * kCell, y0, 4 * kCell, y1, kHome, disc(hx, cy, 46.0f * kUnit));
    canvas.fill(3 * kCell, y0, 4 * kCell, y1, kWhite, triangle(hx - 28.0f * kUnit, cy - 2.0f * kUnit, hx, cy - 28.0f * kUnit, hx + 28.0f * kUnit, cy - 2.0f * kUnit));
    canvas.fillBox(static_cast<int>(hx - 18.0f * kUnit), static_cast<int>(cy - 4.0f * kUnit), static_cast<int>(hx + 18.0f * kUnit), static_cast<int>(cy + 24.0f * kUnit), kWhite);
    // The start button, off and on: a play triangle.
    for (int look = 0; look < 2; ++look) {
        const int cell = 4 + look;
        const float sx = centreX(cell);
        canvas.fill(kCell * cell, y0, kCell * (cell + 1), y1, look ? kStartOn : kStartOff, disc(sx, cy, 46.0f * kUnit));
        canvas.fill(kCell * cell, y0, kCell * (cell + 1), y1, look ? kWhite : kStartOffMark,
                    triangle(sx - 16.0f * kUnit, cy - 26.0f * kUnit, sx + 26.0f * kUnit, cy, sx - 16.0f * kUnit, cy + 26.0f * kUnit));
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: digits_atlas <output png> <stamp file>\n");
        return 2;
    }
    Canvas canvas(kWidth, kHeight);
    drawDigits(canvas, 0, kBlue);
    drawDigits(canvas, 1, kWhite);
    drawPieces(canvas);
    return Atlas::writePicture("digits_atlas", canvas, argv[1], argv[2], "room-code atlas");
}
