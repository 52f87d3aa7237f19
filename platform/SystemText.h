#pragma once
// The platform's text engine for the system font: lines split at line feeds, each line a
// paragraph whose direction comes from its first strong character, levels and visual run order
// from FriBidi, each run shaped by HarfBuzz in its direction, glyphs drawn by FreeType. The face is
// DejaVu Sans Bold; characters it lacks (Chinese, Japanese, Korean) come from the WenQuanYi Micro Hei
// fallback face. Glyphs are stroked and filled with a stroke 3% of the point size wide, in white.
// One point is one pixel.

#include <cstdint>
#include <vector>

namespace Kesto {

struct SystemTextGlyph {
    uint32_t glyphIndex = 0; // in its face (0: the face's missing-glyph box)
    int32_t face = 0;        // 0 the bold face, 1 the fallback face
    uint32_t cluster = 0;    // byte offset in the text of the first character the glyph draws
    float x = 0.0f;          // pen position of the glyph origin, pixels from the block's left edge
    float baseline = 0.0f;   // pixels from the block's top edge
    int32_t line = 0;
    bool rightToLeft = false; // shaped in a right-to-left run
};

struct SystemTextLayout {
    std::vector<SystemTextGlyph> glyphs; // left to right, line by line
    float width = 0.0f;                  // the widest line, stroke included
    float height = 0.0f;                 // line count x line height
};

struct SystemTextRaster {
    std::vector<uint8_t> pixels; // width x height x 4 bytes: white, premultiplied alpha, alpha last
    int32_t width = 0;
    int32_t height = 0;
};

// The largest texture side every device takes; a raster is never larger.
constexpr int32_t kSystemTextMaxSide = 4096;

// The glyphs of a text (null or empty: none) at a point size, placed in visual order. Invalid
// UTF-8 gives U+FFFD; a character that no face holds gives the bold face's missing-glyph box.
SystemTextLayout layoutSystemText(const char* text, float pointSize);

// The text drawn by its layout into a new zero-filled raster of (int) width x (int) height pixels;
// a side above kSystemTextMaxSide is cut to it, with a message.
SystemTextRaster rasterizeSystemText(const char* text, float pointSize);

// The file of a face (0 bold, 1 fallback).
const char* systemTextFacePath(int32_t face);
// The stroke width at a point size (3% of it); glyphs grow by half of it on every side.
inline float systemTextStrokeWidth(float pointSize) { return pointSize * 0.03f; }

} // namespace Kesto
