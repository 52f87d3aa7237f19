// Bakes a bitmap font from a TrueType face: the ".fnt" description in text form plus RGBA page
// images (white, the glyph coverage in alpha). Glyphs: code points 32-255 (32-126 with --ascii)
// that the face has, plus any ranges given, plus every character of the given text tables (JSON
// files of strings); kerning pairs from the face for first code points 0-255. A table character
// that the face lacks stops the bake, so that no font ships without a text it must draw.
//
//   font_bake <face.ttf> <pixel size> <out.fnt> [--ascii] [--table file.json ...] [first-last ...]
//   (ranges in hexadecimal with 0x, or decimal)

#include <ft2build.h>
#include FT_FREETYPE_H

#include <lodepng.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

// Width and height of every page in pixels. The packing, the alpha index arithmetic and the scaleW
// and scaleH fields all use it.
constexpr int kPageSize = 512;
// Empty pixels kept at the page edges and between neighbouring glyphs, so that filtered sampling
// of one glyph does not pick up the next. Also written as the spacing in the info line.
constexpr int kPadding = 1;

// Filled in two steps: the render loop in main sets the metrics and coverage, then the packing
// sets x, y and page. Coverage is row by row, exactly width * height bytes with no row padding,
// and is empty for a blank glyph such as a space.
struct BakedGlyph {
    uint32_t codePoint = 0;
    int x = 0, y = 0, width = 0, height = 0;
    int xoffset = 0, yoffset = 0, xadvance = 0, page = 0;
    std::vector<uint8_t> coverage;
};

// Base 0 lets strtoul pick the base from the prefix, so "0x400-0x4FF" gives 1024 to 1279, and a
// leading 0 means octal. The outputs may already be changed when this returns false.
bool parseRange(const char* text, uint32_t& first, uint32_t& last) {
    char* end = nullptr;
    first = uint32_t(std::strtoul(text, &end, 0));
    if (!end || *end != '-') return false;
    last = uint32_t(std::strtoul(end + 1, &end, 0));
    // Rejects trailing text, reversed ranges and anything past the last Unicode code point. That
    // limit also means the loop over a range in main cannot wrap round at the top of uint32_t.
    return end && *end == 0 && first <= last && last <= 0x10FFFF;
}

// Appends the code point of the UTF-8 character at text[i] and moves i past it; false for a byte
// sequence that is not UTF-8.
bool decodeUtf8(const std::string& text, size_t& i, uint32_t& c) {
    // Reads past the end give 0, which is not a continuation byte, so a sequence cut off by the
    // end of the text fails the check below.
    const auto byte = [&](size_t k) { return k < text.size() ? uint8_t(text[k]) : uint8_t(0); };
    const uint8_t lead = byte(i);
    int more = 0;
    if (lead < 0x80) c = lead;
    else if ((lead & 0xE0) == 0xC0) c = lead & 0x1F, more = 1;
    else if ((lead & 0xF0) == 0xE0) c = lead & 0x0F, more = 2;
    else if ((lead & 0xF8) == 0xF0) c = lead & 0x07, more = 3;
    else return false;
    // Each continuation byte adds six bits: E2 82 AC starts as 0x2, becomes 0x82, then 0x20AC. On
    // failure i still points at the lead byte, which lets the caller report its position.
    for (int k = 1; k <= more; ++k) {
        if ((byte(i + size_t(k)) & 0xC0) != 0x80) return false;
        c = (c << 6) | (byte(i + size_t(k)) & 0x3F);
    }
    i += size_t(more) + 1;
    return true;
}

// Every printable character inside the strings of a JSON text table (keys included; escapes
// \uXXXX decoded, other escapes taken as the character they stand for). False with a message
// when the file cannot be read or is not UTF-8.
bool readTableCharacters(const std::string& path, std::set<uint32_t>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "font_bake: cannot read the text table %s\n", path.c_str());
        return false;
    }
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Only quotes and backslashes are followed; the JSON structure itself is not checked.
    bool inString = false;
    for (size_t i = 0; i < text.size();) {
        uint32_t c = 0;
        if (!decodeUtf8(text, i, c)) {
            std::fprintf(stderr, "font_bake: the text table %s is not UTF-8 (byte %zu)\n", path.c_str(), i);
            return false;
        }
        if (c == '"') {
            inString = !inString;
            continue;
        }
        if (!inString) continue;
        // The escaped character is consumed here, so that \" does not reach the quote test and end
        // the string early.
        if (c == '\\' && i < text.size()) {
            const char escaped = text[i++];
            if (escaped == 'u' && i + 4 <= text.size()) {
                c = uint32_t(std::strtoul(text.substr(i, 4).c_str(), nullptr, 16));
                i += 4;
            } else {
                // Control escapes become 0, which the c >= 32 test below then drops.
                c = escaped == 'n' || escaped == 't' || escaped == 'r' || escaped == 'b' || escaped == 'f'
                        ? 0
                        : uint32_t(uint8_t(escaped));
            }
        }
        if (c >= 32) out.insert(c);
    }
    return true;
}

// Strips the folder and the last extension: "out/body.v2.fnt" gives "body.v2".
std::string baseName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

} // namespace

// Returns 2 for bad arguments and 1 for a failure while reading, baking or writing. The page
// images are written before the .fnt, so a failed page stops the run before the description is
// opened.
int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr,
                     "usage: font_bake <face.ttf> <pixel size> <out.fnt> [--ascii] [--table file.json ...] "
                     "[first-last ...]\n");
        return 2;
    }
    const std::string facePath = argv[1];
    const int pixelSize = std::atoi(argv[2]);
    const std::string outPath = argv[3];
    // atoi gives 0 for text that is not a number, so that is refused here as well.
    if (pixelSize <= 0 || pixelSize > 200) {
        std::fprintf(stderr, "font_bake: pixel size %s out of range\n", argv[2]);
        return 2;
    }
    // The first entry is the default range, which --ascii replaces in place; ranges from the
    // command line are only appended, so the position of --ascii among them does not matter.
    std::vector<std::pair<uint32_t, uint32_t>> ranges = {{32, 255}};
    // Characters every one of which the face must have, with the table each came from.
    std::vector<std::pair<uint32_t, std::string>> required;
    for (int i = 4; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--ascii") {
            ranges[0] = {32, 126};
            continue;
        }
        // A --table with no file after it falls through to parseRange and is reported as a bad
        // range.
        if (arg == "--table" && i + 1 < argc) {
            std::set<uint32_t> characters;
            if (!readTableCharacters(argv[++i], characters)) return 1;
            for (uint32_t c : characters) required.push_back({c, argv[i]});
            continue;
        }
        uint32_t first = 0, last = 0;
        if (!parseRange(argv[i], first, last)) {
            std::fprintf(stderr, "font_bake: bad range %s\n", argv[i]);
            return 2;
        }
        ranges.push_back({first, last});
    }

    FT_Library library = nullptr;
    FT_Face face = nullptr;
    // FreeType calls return 0 on success, and the || chain stops at the first failure, so the face
    // is used only once it is open.
    if (FT_Init_FreeType(&library) || FT_New_Face(library, facePath.c_str(), 0, &face) ||
        FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixelSize))) {
        std::fprintf(stderr, "font_bake: cannot open %s at %d px\n", facePath.c_str(), pixelSize);
        return 1;
    }
    // Needs the open face, hence the separate pass after argument parsing. Characters that are
    // present become one-character ranges and take the same path as the rest.
    for (const auto& [c, table] : required) {
        if (FT_Get_Char_Index(face, c)) {
            ranges.push_back({c, c});
            continue;
        }
        // Encodes the character back to UTF-8 for the message. At most four bytes are set, so the
        // zeros after them end the string.
        char utf8[8] = {};
        if (c < 0x80) utf8[0] = char(c);
        else if (c < 0x800) utf8[0] = char(0xC0 | (c >> 6)), utf8[1] = char(0x80 | (c & 0x3F));
        else if (c < 0x10000)
            utf8[0] = char(0xE0 | (c >> 12)), utf8[1] = char(0x80 | ((c >> 6) & 0x3F)), utf8[2] = char(0x80 | (c & 0x3F));
        else
            utf8[0] = char(0xF0 | (c >> 18)), utf8[1] = char(0x80 | ((c >> 12) & 0x3F)),
            utf8[2] = char(0x80 | ((c >> 6) & 0x3F)), utf8[3] = char(0x80 | (c & 0x3F));
        std::fprintf(stderr, "font_bake: the character U+%04X (%s) of the text table %s is not in the face %s\n", c,
                     utf8, table.c_str(), facePath.c_str());
        return 1;
    }
    // FreeType metrics are in 1/64 pixel. The line height rounds up: 1217 gives (1217 + 63) >> 6 =
    // 20.
    const int ascender = int(face->size->metrics.ascender >> 6);
    const int lineHeight = int((face->size->metrics.height + 63) >> 6);

    std::vector<BakedGlyph> glyphs;
    // Ranges and table characters may overlap; this keeps each code point to a single char line.
    std::vector<uint32_t> seen;
    for (const auto& [first, last] : ranges) {
        for (uint32_t c = first; c <= last; ++c) {
            if (std::find(seen.begin(), seen.end(), c) != seen.end()) continue;
            // A code point from a range that the face lacks is skipped silently, unlike a table
            // character.
            if (!FT_Get_Char_Index(face, c) || FT_Load_Char(face, c, FT_LOAD_RENDER)) continue;
            seen.push_back(c);
            const FT_GlyphSlot slot = face->glyph;
            BakedGlyph g;
            g.codePoint = c;
            g.width = int(slot->bitmap.width);
            g.height = int(slot->bitmap.rows);
            g.xoffset = slot->bitmap_left;
            // Distance from the top of the line down to the top of the bitmap: with an ascender of
            // 20 and a bitmap_top of 14 it is 6.
            g.yoffset = ascender - slot->bitmap_top;
            g.xadvance = int((slot->advance.x + 32) >> 6);
            // The glyph slot is reused by the next FT_Load_Char, so the pixels must be copied now.
            // Source rows are pitch bytes apart, which can differ from the width.
            g.coverage.resize(size_t(g.width) * size_t(g.height));
            for (int row = 0; row < g.height; ++row)
                for (int col = 0; col < g.width; ++col)
                    g.coverage[size_t(row * g.width + col)] = slot->bitmap.buffer[row * slot->bitmap.pitch + col];
            glyphs.push_back(std::move(g));
        }
    }

    // Shelf packing, tallest first, into pages of kPageSize squared.
    std::vector<BakedGlyph*> order;
    // These pointers lead into glyphs, which must not grow from here on. Sorting them leaves
    // glyphs itself in bake order for the output.
    for (BakedGlyph& g : glyphs) order.push_back(&g);
    std::stable_sort(order.begin(), order.end(), [](const BakedGlyph* a, const BakedGlyph* b) { return a->height > b->height; });
    int page = 0, penX = kPadding, penY = kPadding, shelf = 0;
    for (BakedGlyph* g : order) {
        // Tested before placing, since a glyph wider or taller than 510 would not fit even on a
        // fresh page.
        if (g->width + 2 * kPadding > kPageSize || g->height + 2 * kPadding > kPageSize) {
            std::fprintf(stderr, "font_bake: glyph %u does not fit a page\n", g->codePoint);
            return 1;
        }
        // Starts a new shelf when the glyph and its right padding would cross the edge: at penX
        // 500 a width of 12 needs 513. With penY 1 and a shelf 20 high, the next shelf starts at
        // 22.
        if (penX + g->width + kPadding > kPageSize) {
            penX = kPadding;
            penY += shelf + kPadding;
            shelf = 0;
        }
        // Must follow the shelf step, which may just have moved penY down.
        if (penY + g->height + kPadding > kPageSize) {
            ++page;
            penX = kPadding;
            penY = kPadding;
            shelf = 0;
        }
        g->page = page;
        g->x = penX;
        g->y = penY;
        penX += g->width + kPadding;
        shelf = std::max(shelf, g->height);
    }
    const int pageCount = glyphs.empty() ? 1 : page + 1;

    // With no slash, find_last_of gives npos and npos + 1 wraps to 0, so the folder is empty and
    // the pages go to the current directory.
    const std::string folder = outPath.substr(0, outPath.find_last_of('/') + 1);
    const std::string base = baseName(outPath);
    std::vector<std::vector<uint8_t>> pages(size_t(pageCount), std::vector<uint8_t>(kPageSize * kPageSize * 4, 0));
    // Transparent pixels are white too, so that filtering at glyph edges does not blend in a dark
    // fringe.
    for (auto& p : pages)
        for (size_t i = 0; i < p.size(); i += 4) p[i] = p[i + 1] = p[i + 2] = 255;
    for (const BakedGlyph& g : glyphs)
        for (int row = 0; row < g.height; ++row)
            for (int col = 0; col < g.width; ++col)
                pages[size_t(g.page)][size_t(((g.y + row) * kPageSize + g.x + col) * 4 + 3)] =
                    g.coverage[size_t(row * g.width + col)];
    for (int p = 0; p < pageCount; ++p) {
        const std::string file = folder + base + "_" + std::to_string(p) + ".png";
        // Kept as 8-bit RGBA (no palette or grey form), as the texture loader takes it.
        lodepng::State state;
        state.encoder.auto_convert = 0;
        std::vector<uint8_t> png;
        if (lodepng::encode(png, pages[size_t(p)], kPageSize, kPageSize, state) || lodepng::save_file(png, file)) {
            std::fprintf(stderr, "font_bake: cannot write %s\n", file.c_str());
            return 1;
        }
    }

    // Collected first because the count line comes before the pairs in the file.
    std::vector<std::string> kerning;
    if (FT_HAS_KERNING(face)) {
        for (const BakedGlyph& a : glyphs) {
            if (a.codePoint > 255) continue;
            for (const BakedGlyph& b : glyphs) {
                FT_Vector delta{};
                if (FT_Get_Kerning(face, FT_Get_Char_Index(face, a.codePoint), FT_Get_Char_Index(face, b.codePoint),
                                   FT_KERNING_DEFAULT, &delta))
                    continue;
                // Rounds to the nearest pixel alike for both signs: 32 gives 1 and -32 gives -1,
                // where a plain (-32 + 32) >> 6 would give 0. Pairs that round to 0 are left out.
                const long amount = delta.x >= 0 ? (delta.x + 32) >> 6 : -((-delta.x + 32) >> 6);
                if (amount)
                    kerning.push_back("kerning first=" + std::to_string(a.codePoint) + " second=" +
                                      std::to_string(b.codePoint) + " amount=" + std::to_string(amount));
            }
        }
    }

    FILE* out = std::fopen(outPath.c_str(), "wb");
    if (!out) {
        std::fprintf(stderr, "font_bake: cannot write %s\n", outPath.c_str());
        return 1;
    }
    std::fprintf(out,
                 "info face=\"%s %s\" size=-%d bold=0 italic=0 unicode=1 smooth=1 aa=1 padding=0,0,0,0 "
                 "spacing=%d,%d outline=0\n",
                 face->family_name ? face->family_name : "", face->style_name ? face->style_name : "", pixelSize,
                 kPadding, kPadding);
    std::fprintf(out, "common lineHeight=%d base=%d scaleW=%d scaleH=%d pages=%d packed=0\n", lineHeight, ascender,
                 kPageSize, kPageSize, pageCount);
    // Page names carry no folder, and must match the names the images were saved under above.
    for (int p = 0; p < pageCount; ++p) std::fprintf(out, "page id=%d file=\"%s_%d.png\"\n", p, base.c_str(), p);
    std::fprintf(out, "chars count=%zu\n", glyphs.size());
    for (const BakedGlyph& g : glyphs)
        std::fprintf(out, "char id=%u x=%d y=%d width=%d height=%d xoffset=%d yoffset=%d xadvance=%d page=%d chnl=15\n",
                     g.codePoint, g.x, g.y, g.width, g.height, g.xoffset, g.yoffset, g.xadvance, g.page);
    std::fprintf(out, "kernings count=%zu\n", kerning.size());
    for (const std::string& k : kerning) std::fprintf(out, "%s\n", k.c_str());
    // Buffered output may reach the disk only at fclose, so a late write error can show up here.
    const bool written = std::fclose(out) == 0;
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    if (!written) {
        std::fprintf(stderr, "font_bake: cannot write %s\n", outPath.c_str());
        return 1;
    }
    return 0;
}
