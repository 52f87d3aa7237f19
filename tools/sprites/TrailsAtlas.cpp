// Draws the pictures of the title characters' trails and ground marks into their own atlas of
// 128 x 128 texels, cut into sub-images by resIOS/gfx/trails/trails.xml:
//   (32 i, 0)-(32 i + 32, 32), i = 0..3: the direction arrow pointing right, up, left, down;
//   (32 i, 32)-(32 i + 32, 64): the same arrows in the inverted-controls colour;
//   (0, 64)-(32, 96): the death mark;
//   (32, 64)-(96, 80): the trail band, clear at its left end and full at its right end;
//   (32, 80)-(96, 96): the same band fainter (a segment that turned);
//   (96, 64)-(128, 96): the Energizer glow;
//   (32 i, 96)-(32 i + 32, 128), i = 0..2: the running dust, small to large.
// The band, the dust and the glow are white: the trail and the views tint them. Written as a PNG;
// the file is only rewritten when its bytes change.
//
//   trails_atlas <output png> <stamp file>
#include <lodepng.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr unsigned kSize = 128;
constexpr int kSamples = 4; // per axis, for smooth edges

struct Rgba {
    uint8_t r, g, b, a;
};

constexpr Rgba kArrow{250, 250, 250, 235};
constexpr Rgba kArrowEdge{30, 30, 40, 235};
constexpr Rgba kInvertedArrow{205, 70, 255, 235};
constexpr Rgba kDeathMark{60, 60, 70, 220};
constexpr Rgba kWhite{255, 255, 255, 255};

class Canvas {
public:
    Canvas() : m_pixels(kSize * kSize * 4, 0) {}

    // Paints colour, scaled in alpha by opacity(x, y), over the box by the share of its samples
    // inside(x, y) accepts.
    void fill(int x0, int y0, int x1, int y1, Rgba colour, const std::function<bool(float, float)>& inside,
              const std::function<float(float, float)>& opacity = {}) {
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                int hits = 0;
                for (int sy = 0; sy < kSamples; ++sy)
                    for (int sx = 0; sx < kSamples; ++sx)
                        if (inside(x + (sx + 0.5f) / kSamples, y + (sy + 0.5f) / kSamples)) ++hits;
                if (!hits) continue;
                const float o = opacity ? std::clamp(opacity(x + 0.5f, y + 0.5f), 0.0f, 1.0f) : 1.0f;
                blend(x, y, colour, o * static_cast<float>(hits) / (kSamples * kSamples));
            }
        }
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
            const float t = (x - 32.0f) / 64.0f;                // 0 at the tail, 1 at the head
            const float half = 3.0f + 4.0f * t;                 // half thickness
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

bool sameBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    const std::vector<unsigned char> old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return old == bytes;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: trails_atlas <output png> <stamp file>\n");
        return 2;
    }
    Canvas canvas;
    drawArrows(canvas);
    drawDeathMark(canvas);
    drawBands(canvas);
    drawGlowAndDust(canvas);
    lodepng::State state;
    state.encoder.auto_convert = 0;
    state.info_png.color.colortype = LCT_RGBA;
    state.info_png.color.bitdepth = 8;
    std::vector<unsigned char> png;
    if (const unsigned error = lodepng::encode(png, canvas.pixels(), kSize, kSize, state)) {
        std::fprintf(stderr, "trails_atlas: %s\n", lodepng_error_text(error));
        return 1;
    }
    const std::string output = argv[1];
    if (!sameBytes(output, png)) {
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(output).parent_path(), ec);
        std::ofstream out(output, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        if (!out) {
            std::fprintf(stderr, "trails_atlas: cannot write %s\n", output.c_str());
            return 1;
        }
    }
    std::ofstream(argv[2]) << "trails\n";
    return 0;
}
