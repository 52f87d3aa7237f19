#pragma once
// What the sprite atlas tools share: an RGBA canvas painted by shapes with smooth edges, and the
// PNG written below the resource root only when its bytes change (so a rebuild leaves an unchanged
// picture, and everything that depends on it, alone).
#include <lodepng.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace Atlas {

struct Rgba {
    uint8_t r, g, b, a;
};

class Canvas {
public:
    static constexpr int kSamples = 4; // per axis, for smooth edges

    Canvas(unsigned width, unsigned height)
        : m_width(width), m_height(height), m_pixels(static_cast<size_t>(width) * height * 4, 0) {}

    // Paints colour over every pixel of the box (x0, y0)-(x1, y1) by the share of its samples
    // inside(x, y) accepts, its alpha scaled by opacity at the pixel's centre (clamped to 0..1).
    template <class Inside, class Opacity>
    void fill(int x0, int y0, int x1, int y1, Rgba colour, Inside inside, Opacity opacity) {
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                int hits = 0;
                for (int sy = 0; sy < kSamples; ++sy)
                    for (int sx = 0; sx < kSamples; ++sx)
                        if (inside(x + (sx + 0.5f) / kSamples, y + (sy + 0.5f) / kSamples)) ++hits;
                if (!hits) continue;
                const float o = std::clamp(static_cast<float>(opacity(x + 0.5f, y + 0.5f)), 0.0f, 1.0f);
                blend(x, y, colour, o * static_cast<float>(hits) / (kSamples * kSamples));
            }
        }
    }
    template <class Inside>
    void fill(int x0, int y0, int x1, int y1, Rgba colour, Inside inside) {
        fill(x0, y0, x1, y1, colour, inside, [](float, float) { return 1.0f; });
    }
    void fillBox(int x0, int y0, int x1, int y1, Rgba colour) {
        fill(x0, y0, x1, y1, colour, [](float, float) { return true; });
    }

    unsigned width() const { return m_width; }
    unsigned height() const { return m_height; }
    const std::vector<unsigned char>& pixels() const { return m_pixels; }

private:
    void blend(int x, int y, Rgba c, float coverage) {
        unsigned char* p = &m_pixels[(static_cast<size_t>(y) * m_width + static_cast<size_t>(x)) * 4];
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

    unsigned m_width, m_height;
    std::vector<unsigned char> m_pixels;
};

inline auto disc(float cx, float cy, float r) {
    return [=](float x, float y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; };
}

// Seven segments in the box (x0, y0)-(x0 + w, y0 + h): a top, b top right, c bottom right,
// d bottom, e bottom left, f top left, g middle; strokes t wide.
inline void drawSegments(Canvas& canvas, float x0, float y0, float w, float h, const char* segments, Rgba colour,
                         float t = 3.0f) {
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

// Encodes the canvas as 8-bit RGBA whatever the colours (the engine reads palette images as one
// channel), writes it to output unless the file already holds those bytes, then writes the stamp.
// Returns the tool's exit status; errors are printed with the tool's name.
inline int writePicture(const char* tool, const Canvas& canvas, const std::string& output, const std::string& stamp,
                        const char* stampText) {
    lodepng::State state;
    state.encoder.auto_convert = 0;
    state.info_png.color.colortype = LCT_RGBA;
    state.info_png.color.bitdepth = 8;
    std::vector<unsigned char> png;
    if (const unsigned error = lodepng::encode(png, canvas.pixels(), canvas.width(), canvas.height(), state)) {
        std::fprintf(stderr, "%s: %s\n", tool, lodepng_error_text(error));
        return 1;
    }
    std::ifstream in(output, std::ios::binary);
    const std::vector<unsigned char> old =
        in ? std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>())
           : std::vector<unsigned char>();
    if (!in || old != png) {
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(output).parent_path(), ec);
        std::ofstream out(output, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        if (!out) {
            std::fprintf(stderr, "%s: cannot write %s\n", tool, output.c_str());
            return 1;
        }
    }
    std::ofstream(stamp) << stampText << "\n";
    return 0;
}

} // namespace Atlas
