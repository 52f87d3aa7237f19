// Draws the pictures of the title characters' trails and ground marks into their own atlas of
// 128 x 128 texels, cut into sub-images by resIOS/gfx/trails/trails.xml:
//   (32 i, 0)-(32 i + 32, 32), i = 0..3: the direction arrow pointing right, up, left, down;
//   (32 i, 32)-(32 i + 32, 64): the same arrows in the inverted-controls colour;
//   (0, 64)-(32, 96): the death mark;
//   (32, 64)-(96, 80): the trail band, clear at its left end and full at its right end;
//   (32, 80)-(96, 96): the same band fainter (a segment that turned);
//   (96, 64)-(128, 96): the Energizer glow;
//   (32 i, 96)-(32 i + 32, 128), i = 0..2: the running dust, small to large;
//   (96, 96)-(128, 128): the laser's spark, a soft core with a four-pointed flare.
// The band, the dust, the glow and the spark are white: the trail and the views tint them. Written as a PNG;
// the file is only rewritten when its bytes change.
//
//   trails_atlas <output png> <stamp file>
#include "tools/sprites/AtlasCanvas.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>

namespace {

using Atlas::Canvas;
using Atlas::Rgba;

constexpr unsigned kSize = 128;


constexpr Rgba kArrow{250, 250, 250, 235};
constexpr Rgba kArrowEdge{30, 30, 40, 235};
constexpr Rgba kInvertedArrow{205, 70, 255, 235};
constexpr Rgba kDeathMark{60, 60, 70, 220};
constexpr Rgba kWhite{255, 255, 255, 255};


// The arrow of a 32 x 32 cell at (ox, oy) pointing right (turns 0) or turned by quarter turns
// counter-clockwise as seen on screen (1 up, 2 left, 3 down); scale shrinks it about the centre.
std::function<bool(float, float)> arrow(float ox, float oy, int turns, float scale) {
    return [=](float x, float y) {
        // Into the cell's frame, centred, y upward, then turned back to the right-pointing arrow.
        float u = (x - ox - 16.0f) / scale;
        float v = (16.0f - (y - oy)) / scale;
        for (int i = 0; i < turns; ++i) {
            const float t = u;
            u = v;
            v = -t;
        }
        const bool shaft = u >= -11.0f && u <= 2.0f && std::fabs(v) <= 4.0f;
        const bool head = u >= 1.0f && u <= 12.0f && std::fabs(v) <= (12.0f - u) * 0.95f;
        return shaft || head;
    };
}

void drawArrows(Canvas& canvas) {
    for (int i = 0; i < 4; ++i) {
        const float x = 32.0f * static_cast<float>(i);
        canvas.fill(i * 32, 0, i * 32 + 32, 32, kArrowEdge, arrow(x, 0.0f, i, 1.15f));
        canvas.fill(i * 32, 0, i * 32 + 32, 32, kArrow, arrow(x, 0.0f, i, 1.0f));
        canvas.fill(i * 32, 32, i * 32 + 32, 64, kArrowEdge, arrow(x, 32.0f, i, 1.15f));
        canvas.fill(i * 32, 32, i * 32 + 32, 64, kInvertedArrow, arrow(x, 32.0f, i, 1.0f));
    }
}

void drawDeathMark(Canvas& canvas) {
    // A cross of two bars inside a ring.
    auto ring = [](float x, float y) {
        const float d = std::hypot(x - 16.0f, y - 80.0f);
        return d <= 14.5f && d >= 11.5f;
    };
    auto cross = [](float x, float y) {
        const float u = x - 16.0f, v = y - 80.0f;
        const bool inDisc = u * u + v * v <= 10.0f * 10.0f;
        return inDisc && (std::fabs(u - v) <= 3.0f || std::fabs(u + v) <= 3.0f);
    };
    canvas.fill(0, 64, 32, 96, kDeathMark, ring);
    canvas.fill(0, 64, 32, 96, kDeathMark, cross);
}

void drawBands(Canvas& canvas) {
    // Rounded at its right end, thinning and clearing towards its left end.
    auto band = [](float top) {
        return [top](float x, float y) {
            const float t = (x - 32.0f) / 64.0f; // 0 at the tail, 1 at the head
            const float half = 3.0f + 4.0f * t;  // half thickness
            const float centre = top + 8.0f;
            if (x > 96.0f - 7.0f) return std::hypot(x - (96.0f - 7.0f), y - centre) <= 7.0f;
            return std::fabs(y - centre) <= half;
        };
    };
    auto fade = [](float strength) {
        return [strength](float x, float) { return strength * (0.35f + 0.65f * (x - 32.0f) / 64.0f * 1.3f); };
    };
    canvas.fill(32, 64, 96, 80, kWhite, band(64.0f), fade(1.0f));
    canvas.fill(32, 80, 96, 96, kWhite, band(80.0f), fade(0.45f));
}

void drawGlowAndDust(Canvas& canvas) {
    auto disc = [](float cx, float cy, float r) {
        return [=](float x, float y) { return std::hypot(x - cx, y - cy) <= r; };
    };
    auto soft = [](float cx, float cy, float r) {
        return [=](float x, float y) { return 1.0f - std::hypot(x - cx, y - cy) / r; };
    };
    canvas.fill(96, 64, 128, 96, kWhite, disc(112.0f, 80.0f, 15.5f), soft(112.0f, 80.0f, 15.5f));
    const float radii[] = {5.0f, 8.5f, 12.0f};
    for (int i = 0; i < 3; ++i) {
        const float cx = 32.0f * static_cast<float>(i) + 16.0f;
        canvas.fill(i * 32, 96, i * 32 + 32, 128, kWhite, disc(cx, 112.0f, radii[i]), soft(cx, 112.0f, radii[i] * 1.3f));
    }
}

void drawLaserSpark(Canvas& canvas) {
    constexpr float cx = 112.0f, cy = 112.0f;
    // The flare: two thin diamonds crossing at the centre, fading towards their tips.
    auto flare = [](float x, float y) {
        const float u = std::fabs(x - cx), v = std::fabs(y - cy);
        return u / 15.0f + v / 2.5f <= 1.0f || v / 15.0f + u / 2.5f <= 1.0f;
    };
    auto fading = [](float x, float y) { return 1.0f - std::max(std::fabs(x - cx), std::fabs(y - cy)) / 15.0f; };
    canvas.fill(96, 96, 128, 128, kWhite, flare, fading);
    // The core: a disc, opaque in its middle and soft at its edge.
    auto core = [](float x, float y) { return std::hypot(x - cx, y - cy) <= 6.5f; };
    auto soft = [](float x, float y) { return 1.6f * (1.0f - std::hypot(x - cx, y - cy) / 6.5f); };
    canvas.fill(96, 96, 128, 128, kWhite, core, soft);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: trails_atlas <output png> <stamp file>\n");
        return 2;
    }
    Canvas canvas(kSize, kSize);
    drawArrows(canvas);
    drawDeathMark(canvas);
    drawBands(canvas);
    drawGlowAndDust(canvas);
    drawLaserSpark(canvas);
    return Atlas::writePicture("trails_atlas", canvas, argv[1], argv[2], "trails");
}
