// Draws the battle HUD's atlas: the four cartridge backgrounds, the character icon looks, the
// gauge fills and the gauge back, the countdown's digits and "go", the pause button, the snow and
// the round label's panel, each in its own plain colour so that a screenshot tells them apart.
// Written as a 128 x 128 PNG below the resource root; the file is only rewritten when its bytes
// change. resIOS/gfx/hud/battle.xml cuts it into sub-images by the rectangles noted below.
//
//   hud_atlas_build <output png> <stamp file>
#include <lodepng.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr unsigned kSize = 128;
constexpr int kSamples = 4; // per axis, for smooth edges

struct Rgba {
    uint8_t r, g, b, a;
};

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

class Canvas {
public:
    Canvas() : m_pixels(kSize * kSize * 4, 0) {}

    // Paints colour over every pixel of the box (x0, y0)-(x1, y1) by the share of its samples
    // inside(x, y) accepts.
    template <class Inside>
    void fill(int x0, int y0, int x1, int y1, Rgba colour, Inside inside) {
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                int hits = 0;
                for (int sy = 0; sy < kSamples; ++sy)
                    for (int sx = 0; sx < kSamples; ++sx)
                        if (inside(x + (sx + 0.5f) / kSamples, y + (sy + 0.5f) / kSamples)) ++hits;
                if (hits) blend(x, y, colour, static_cast<float>(hits) / (kSamples * kSamples));
            }
        }
    }
    void fillBox(int x0, int y0, int x1, int y1, Rgba colour) {
        fill(x0, y0, x1, y1, colour, [](float, float) { return true; });
    }

    const std::vector<unsigned char>& pixels() const { return m_pixels; }

private:
    void blend(int x, int y, Rgba c, float coverage) {
        unsigned char* p = &m_pixels[(static_cast<size_t>(y) * kSize + static_cast<size_t>(x)) * 4];
        const float a = coverage * c.a / 255.0f;
        const float under = p[3] / 255.0f;
        const float out = a + under * (1.0f - a);
        const uint8_t src[3] = {c.r, c.g, c.b};
        for (int i = 0; i < 3; ++i) {
            const float mixed = out > 0.0f ? (src[i] * a + p[i] * under * (1.0f - a)) / out : 0.0f;
            p[i] = static_cast<unsigned char>(std::lround(mixed));
        }
        p[3] = static_cast<unsigned char>(std::lround(out * 255.0f));
    }

    std::vector<unsigned char> m_pixels;
};

auto disc(float cx, float cy, float r) {
    return [=](float x, float y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; };
}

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

// Seven segments in the box (x0, y0)-(x0 + w, y0 + h): a top, b top right, c bottom right,
// d bottom, e bottom left, f top left, g middle.
void drawSegments(Canvas& canvas, float x0, float y0, float w, float h, const char* segments, Rgba colour) {
    constexpr float t = 3.0f; // stroke
    const float midY = y0 + h / 2.0f;
    for (const char* s = segments; *s; ++s) {
        float ax = 0, ay = 0, bx = 0, by = 0;
        switch (*s) {
        case 'a': ax = x0, ay = y0, bx = x0 + w, by = y0 + t; break;
        case 'b': ax = x0 + w - t, ay = y0, bx = x0 + w, by = midY; break;
        case 'c': ax = x0 + w - t, ay = midY, bx = x0 + w, by = y0 + h; break;
        case 'd': ax = x0, ay = y0 + h - t, bx = x0 + w, by = y0 + h; break;
        case 'e': ax = x0, ay = midY, bx = x0 + t, by = y0 + h; break;
        case 'f': ax = x0, ay = y0, bx = x0 + t, by = midY; break;
        case 'g': ax = x0, ay = midY - t / 2.0f, bx = x0 + w, by = midY + t / 2.0f; break;
        default: continue;
        }
        canvas.fill(static_cast<int>(ax), static_cast<int>(ay), static_cast<int>(std::ceil(bx)), static_cast<int>(std::ceil(by)),
                    colour, [=](float x, float y) { return x >= ax && x <= bx && y >= ay && y <= by; });
    }
}

void drawCountdown(Canvas& canvas) {
    drawSegments(canvas, 8.0f, 84.0f, 16.0f, 24.0f, "abcdg", kCountdown[0]);        // 3
    drawSegments(canvas, 40.0f, 84.0f, 16.0f, 24.0f, "abdeg", kCountdown[1]);       // 2
    drawSegments(canvas, 72.0f, 84.0f, 16.0f, 24.0f, "bc", kCountdown[2]);          // 1
    drawSegments(canvas, 97.0f, 88.0f, 12.0f, 18.0f, "acdef", kCountdown[3]);       // G
    drawSegments(canvas, 113.0f, 88.0f, 12.0f, 18.0f, "abcdef", kCountdown[3]);     // O
}

void drawSmallPieces(Canvas& canvas) {
    canvas.fillBox(0, 112, 16, 128, kPause);
    canvas.fillBox(4, 115, 7, 125, kPauseBars);
    canvas.fillBox(9, 115, 12, 125, kPauseBars);
    constexpr float flakes[3][2] = {{20.0f, 116.0f}, {27.0f, 121.0f}, {22.0f, 125.0f}};
    for (const auto& flake : flakes) canvas.fill(16, 112, 32, 128, kSnow, disc(flake[0], flake[1], 1.6f));
    canvas.fillBox(32, 112, 48, 128, kLabelPanel);
}

bool sameBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    const std::vector<unsigned char> old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return old == bytes;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: hud_atlas_build <output png> <stamp file>\n");
        return 2;
    }
    Canvas canvas;
    drawCartridges(canvas);
    drawIcons(canvas);
    drawGauges(canvas);
    drawCountdown(canvas);
    drawSmallPieces(canvas);
    // Stored as 8-bit RGBA whatever the colours: the engine reads palette images as one channel.
    lodepng::State state;
    state.encoder.auto_convert = 0;
    state.info_png.color.colortype = LCT_RGBA;
    state.info_png.color.bitdepth = 8;
    std::vector<unsigned char> png;
    if (const unsigned error = lodepng::encode(png, canvas.pixels(), kSize, kSize, state)) {
        std::fprintf(stderr, "hud_atlas_build: %s\n", lodepng_error_text(error));
        return 1;
    }
    const std::string output = argv[1];
    if (!sameBytes(output, png)) {
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(output).parent_path(), ec);
        std::ofstream out(output, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        if (!out) {
            std::fprintf(stderr, "hud_atlas_build: cannot write %s\n", output.c_str());
            return 1;
        }
    }
    std::ofstream(argv[2]) << "hud atlas\n";
    return 0;
}
