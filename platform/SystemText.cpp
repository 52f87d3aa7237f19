/*
 * Lays out and draws text with font files installed on the system. The text is split at line
 * feeds; each line is decoded, given bidirectional levels, cut into runs of one face and level,
 * put in visual order and shaped into positioned glyphs. Rasterizing repeats that layout and then
 * draws each glyph's fill and stroke into one pixel buffer. Both entry points share a single set
 * of faces whose size is changed per call, so they hold its lock from the layout to the last use
 * of a face.
 */
#include "platform/SystemText.h"

#include "engine/core/log/Log.h"
#include "engine/core/strings/TextHelpers.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include <fribidi.h>
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

namespace Kesto {

namespace {

constexpr int32_t kFaceCount = 2;
// The order is the preference: faceOf takes the first face that has the character. Face 0 also
// supplies the line metrics, so nothing is laid out without it.
const char* const kFacePaths[kFaceCount] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
};

// The faces, opened on first use and kept for the life of the program. Every use of them holds
// the lock (the point size is set per call).
class SystemFaces {
public:
    static SystemFaces& get() {
        // The language makes this initialisation happen once even when several threads arrive
        // together, so it needs no lock of its own.
        static SystemFaces* faces = new SystemFaces(); // never destroyed: used until exit
        return *faces;
    }

    std::mutex lock;
    FT_Library library = nullptr;
    FT_Face faces[kFaceCount] = {};
    hb_font_t* fonts[kFaceCount] = {};

    bool usable(int32_t face) const { return faces[face] != nullptr; }

    // Sets every face to the point size (one point, one pixel).
    void setSize(float pointSize) {
        // FreeType takes sizes in 64ths of a point: 12.5 becomes 800. The minimum of 1 also
        // differs from the initial m_size of 0, so the first call always sets the faces.
        const FT_F26Dot6 size = std::max<FT_F26Dot6>(1, FT_F26Dot6(std::lround(pointSize * 64.0f)));
        if (size == m_size) return;
        for (int32_t i = 0; i < kFaceCount; ++i) {
            if (!faces[i]) continue;
            FT_Set_Char_Size(faces[i], 0, size, 72, 72);
            // HarfBuzz keeps its own scale taken from the face; without this call it would go on
            // shaping at the previous size.
            hb_ft_font_changed(fonts[i]);
        }
        m_size = size;
    }

    // The first face that holds the character; -1 when none does.
    int32_t faceOf(uint32_t c) const {
        for (int32_t i = 0; i < kFaceCount; ++i)
            if (faces[i] && FT_Get_Char_Index(faces[i], c)) return i;
        return -1;
    }

private:
    SystemFaces() {
        if (FT_Init_FreeType(&library)) {
            printText("Warning: the system font cannot be used: FreeType does not start\n");
            library = nullptr;
            return;
        }
        for (int32_t i = 0; i < kFaceCount; ++i) {
            if (FT_New_Face(library, kFacePaths[i], 0, &faces[i])) {
                printText("Warning: the system font face %s cannot be read\n", kFacePaths[i]);
                faces[i] = nullptr;
                continue;
            }
            fonts[i] = hb_ft_font_create_referenced(faces[i]);
            // Matches the load flags in drawGlyph, so the advances used for layout belong to the
            // same unhinted outlines that are drawn.
            hb_ft_font_set_load_flags(fonts[i], FT_LOAD_NO_HINTING);
        }
    }

    FT_F26Dot6 m_size = 0;
};

// Characters that belong with the one before them, whatever face holds them.
bool joinsPrevious(uint32_t c) {
    // Joiners, variation selectors, skin tone modifiers and non-spacing marks. If one of them fell
    // into a run of its own, the shaper could not combine it with its base character.
    return c == 0x200D || c == 0x200C || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF) ||
           (c >= 0x1F3FB && c <= 0x1F3FF) ||
           hb_unicode_general_category(hb_unicode_funcs_get_default(), c) == HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK;
}

struct Run {
    size_t start = 0, length = 0; // in code points of the line
    int32_t face = 0;
    FriBidiLevel level = 0;
};

// Lays one line (bytes [begin, end) of the text) out from pen x = left at the baseline; returns
// the line's advance width.
float layoutLine(SystemFaces& faces, const char* text, size_t begin, size_t end, int32_t line, float left,
                 float baseline, std::vector<SystemTextGlyph>& out) {
    std::vector<uint32_t> codePoints;
    std::vector<uint32_t> offsets; // byte offset of each code point
    for (size_t i = begin; i < end;) {
        // Stored before decoding, because utf8DecodeAt has to move i on: the loop has no step of
        // its own.
        offsets.push_back(uint32_t(i));
        codePoints.push_back(utf8DecodeAt(text, i, end));
    }
    const size_t count = codePoints.size();
    // An empty line has no width and no glyphs, but layoutLocked still counts its height.
    if (!count) return 0.0f;

    // Levels of the paragraph; its direction from its first strong character (left to right when
    // it has none).
    std::vector<FriBidiCharType> types(count);
    std::vector<FriBidiBracketType> brackets(count);
    std::vector<FriBidiLevel> levels(count);
    const FriBidiChar* chars = reinterpret_cast<const FriBidiChar*>(codePoints.data());
    fribidi_get_bidi_types(chars, FriBidiStrIndex(count), types.data());
    fribidi_get_bracket_types(chars, FriBidiStrIndex(count), types.data(), brackets.data());
    FriBidiParType direction = FRIBIDI_PAR_ON;
    // A zero return means failure, and the whole line is then treated as left to right.
    if (!fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), FriBidiStrIndex(count), &direction,
                                             levels.data()))
        std::fill(levels.begin(), levels.end(), FriBidiLevel(0));

    // Runs of one level and one face, in logical order.
    std::vector<Run> runs;
    int32_t previousFace = 0;
    for (size_t i = 0; i < count; ++i) {
        int32_t face = faces.faceOf(codePoints[i]);
        // A character that no face holds stays with its neighbour's face rather than splitting the
        // run; at the start of a line it takes face 0.
        if (face < 0 || (i > 0 && joinsPrevious(codePoints[i]))) face = i > 0 ? previousFace : 0;
        if (!faces.usable(face)) face = 0;
        if (runs.empty() || runs.back().face != face || runs.back().level != levels[i])
            runs.push_back({i, 0, face, levels[i]});
        ++runs.back().length;
        previousFace = face;
    }

    // Visual order of the runs: from the highest level down to the lowest odd one, every sequence
    // of runs at that level or above is reversed.
    int highest = 0, lowestOdd = 256;
    for (const Run& run : runs) {
        highest = std::max(highest, int(run.level));
        if (run.level & 1) lowestOdd = std::min(lowestOdd, int(run.level));
    }
    // Runs A B C D with levels 0 1 2 1: level 2 reverses C alone, level 1 reverses B C D, and the
    // order becomes A D C B. Only whole runs move here; the glyphs inside a run are ordered by the
    // shaper.
    for (int level = highest; level >= lowestOdd && level > 0; --level) {
        for (size_t i = 0; i < runs.size();) {
            if (int(runs[i].level) < level) {
                ++i;
                continue;
            }
            size_t j = i;
            while (j < runs.size() && int(runs[j].level) >= level) ++j;
            std::reverse(runs.begin() + long(i), runs.begin() + long(j));
            i = j;
        }
    }

    float x = left;
    hb_buffer_t* buffer = hb_buffer_create();
    for (const Run& run : runs) {
        if (!faces.usable(run.face)) continue;
        hb_buffer_clear_contents(buffer);
        // The whole line is passed with the run as a window into it, so letters at a run's edge,
        // as in Arabic, are shaped with their neighbours in view. It also makes the clusters count
        // from the start of the line, as the lookup in offsets expects.
        hb_buffer_add_codepoints(buffer, codePoints.data(), int(count), unsigned(run.start), int(run.length));
        const bool rightToLeft = run.level & 1;
        hb_buffer_set_direction(buffer, rightToLeft ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
        // Fills in only what is still unset, script and language, so the direction has to be set
        // before it.
        hb_buffer_guess_segment_properties(buffer);
        hb_shape(faces.fonts[run.face], buffer, nullptr, 0);
        unsigned glyphCount = 0;
        const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &glyphCount);
        const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &glyphCount);
        for (unsigned g = 0; g < glyphCount; ++g) {
            SystemTextGlyph glyph;
            glyph.glyphIndex = infos[g].codepoint;
            glyph.face = run.face;
            // Turns a code point index into a byte offset in the full text. Several glyphs may
            // share one cluster, and one glyph may stand for several characters.
            glyph.cluster = offsets[std::min<size_t>(infos[g].cluster, count - 1)];
            glyph.x = x + float(positions[g].x_offset) / 64.0f;
            // HarfBuzz offsets point up while the raster's rows count down, hence the subtraction.
            glyph.baseline = baseline - float(positions[g].y_offset) / 64.0f;
            glyph.line = line;
            glyph.rightToLeft = rightToLeft;
            out.push_back(glyph);
            // Right-to-left glyphs also come out in left-to-right visual order, so one pen moving
            // right serves both directions.
            x += float(positions[g].x_advance) / 64.0f;
        }
    }
    hb_buffer_destroy(buffer);
    return x - left;
}

// The caller must hold faces.lock. The faces stay at this point size afterwards, which drawGlyph
// relies on.
SystemTextLayout layoutLocked(SystemFaces& faces, const char* text, float pointSize) {
    SystemTextLayout layout;
    // Written as a negated comparison so that a NaN size is refused along with zero and negative
    // ones.
    if (!text || !*text || !faces.usable(0) || !(pointSize > 0.0f)) return layout;
    faces.setSize(pointSize);
    const FT_Size_Metrics& metrics = faces.faces[0]->size->metrics;
    const float ascender = float(metrics.ascender) / 64.0f;
    const float lineHeight = float(metrics.height) / 64.0f;
    // Half the stroke lies outside the outline, so this much is kept free on the left and, through
    // the width below, on the right.
    const float margin = systemTextStrokeWidth(pointSize) * 0.5f;
    const size_t length = std::strlen(text);
    float widest = 0.0f;
    int32_t line = 0;
    for (size_t begin = 0;; ++line) {
        const char* feed = static_cast<const char*>(std::memchr(text + begin, '\n', length - begin));
        const size_t end = feed ? size_t(feed - text) : length;
        widest = std::max(widest, layoutLine(faces, text, begin, end, line, margin,
                                             float(line) * lineHeight + ascender, layout.glyphs));
        if (!feed) break;
        // A trailing line feed opens one more, empty line: "a\n" leaves the loop with line at 1
        // and counts two line heights.
        begin = end + 1;
    }
    layout.width = widest + 2.0f * margin;
    layout.height = float(line + 1) * lineHeight;
    return layout;
}

// Coverage of a glyph bitmap taken into the raster by maximum.
void blend(const FT_Bitmap& bitmap, int32_t left, int32_t top, SystemTextRaster& raster) {
    for (int32_t row = 0; row < int32_t(bitmap.rows); ++row) {
        const int32_t y = top + row;
        if (y < 0 || y >= raster.height) continue;
        for (int32_t col = 0; col < int32_t(bitmap.width); ++col) {
            const int32_t x = left + col;
            if (x < 0 || x >= raster.width) continue;
            // Rows are pitch bytes apart, which can be more than the bitmap's width.
            const uint8_t value = bitmap.buffer[row * bitmap.pitch + col];
            uint8_t* pixel = &raster.pixels[(size_t(y) * size_t(raster.width) + size_t(x)) * 4];
            if (value > pixel[3]) pixel[0] = pixel[1] = pixel[2] = pixel[3] = value;
        }
    }
}

// Renders one glyph (filled, and its stroke) at whole pixels of the pen into the raster.
void drawGlyph(SystemFaces& faces, FT_Stroker stroker, const SystemTextGlyph& glyph, SystemTextRaster& raster) {
    FT_Face face = faces.faces[glyph.face];
    if (FT_Load_Glyph(face, glyph.glyphIndex, FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING)) return;
    // The x position keeps its fraction: 10.25 becomes 656 in 64ths, and the pen's whole pixels
    // come back within bitmap->left. Only the baseline is rounded to a full pixel.
    FT_Vector origin{FT_Pos(std::lround(glyph.x * 64.0f)), 0};
    const int32_t baseline = int32_t(std::lround(glyph.baseline));
    for (int pass = 0; pass < 2; ++pass) {
        FT_Glyph shape = nullptr;
        // Each pass needs a fresh copy, since the conversion replaces the outline with a bitmap.
        // Pass 0 gives the fill, pass 1 the stroke.
        if (FT_Get_Glyph(face->glyph, &shape)) return;
        // The final 1 in both calls lets them free the glyph they replace. On failure shape still
        // holds a valid glyph, so a single FT_Done_Glyph is right in either case; a failed stroke
        // leaves the fill already drawn.
        if (shape->format != FT_GLYPH_FORMAT_OUTLINE || (pass == 1 && FT_Glyph_Stroke(&shape, stroker, 1)) ||
            FT_Glyph_To_Bitmap(&shape, FT_RENDER_MODE_NORMAL, &origin, 1)) {
            FT_Done_Glyph(shape);
            return;
        }
        const FT_BitmapGlyph bitmap = reinterpret_cast<FT_BitmapGlyph>(shape);
        // FreeType counts top upwards from the baseline: baseline 20 and top 15 start the bitmap
        // at row 5.
        blend(bitmap->bitmap, bitmap->left, baseline - bitmap->top, raster);
        FT_Done_Glyph(shape);
    }
}

} // namespace

const char* systemTextFacePath(int32_t face) { return face >= 0 && face < kFaceCount ? kFacePaths[face] : nullptr; }

SystemTextLayout layoutSystemText(const char* text, float pointSize) {
    SystemFaces& faces = SystemFaces::get();
    std::lock_guard<std::mutex> hold(faces.lock);
    return layoutLocked(faces, text, pointSize);
}

SystemTextRaster rasterizeSystemText(const char* text, float pointSize) {
    SystemFaces& faces = SystemFaces::get();
    std::lock_guard<std::mutex> hold(faces.lock);
    // Calls the inner function because the mutex is already held and is not recursive;
    // layoutSystemText would lock it a second time.
    const SystemTextLayout layout = layoutLocked(faces, text, pointSize);
    SystemTextRaster raster;
    // The cap comes before the cast, as converting a float beyond the range of int32_t is
    // undefined. The fraction is dropped: 10.9 gives 10.
    raster.width = int32_t(std::min(layout.width, 1e9f));
    raster.height = int32_t(std::min(layout.height, 1e9f));
    if (raster.width > kSystemTextMaxSide || raster.height > kSystemTextMaxSide) {
        printText("Warning: a system-font text of %d x %d pixels is cut to %d pixels a side\n", raster.width,
                  raster.height, kSystemTextMaxSide);
        raster.width = std::min(raster.width, kSystemTextMaxSide);
        raster.height = std::min(raster.height, kSystemTextMaxSide);
    }
    if (raster.width <= 0 || raster.height <= 0) return {};
    raster.pixels.assign(size_t(raster.width) * size_t(raster.height) * 4, 0);

    FT_Stroker stroker = nullptr;
    // Without a stroker the caller gets a fully transparent raster of the right size, not an empty
    // one.
    if (FT_Stroker_New(faces.library, &stroker)) return raster;
    // The stroker takes a radius in 64ths of a pixel: a stroke 2 pixels wide gives 64.
    FT_Stroker_Set(stroker, FT_Fixed(std::lround(systemTextStrokeWidth(pointSize) * 0.5f * 64.0f)),
                   FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
    for (const SystemTextGlyph& glyph : layout.glyphs) {
        // Glyphs past a cut raster are not drawn at all.
        if (glyph.x - pointSize >= float(raster.width) || glyph.baseline - pointSize * 2.0f >= float(raster.height))
            continue;
        drawGlyph(faces, stroker, glyph, raster);
    }
    FT_Stroker_Done(stroker);
    return raster;
}

} // namespace Kesto
