/*
 * Loads a bitmap font and answers glyph lookups on it. load() hands the file's bytes to a
 * FontResourceLoader, which walks them line by line and writes straight into the font's private
 * fields. The glyph map owns the glyphs, while the block table only points into it, so the two are
 * cleared together and the table is built once parsing has ended. Line order in the file matters:
 * info before common for the outline flag, common before page, and char before the kerning lines
 * that refer to it.
 */
#include "engine/text/FontResource.h"

#include "engine/core/log/Log.h"
#include "engine/files/FileResMgr.h"
#include "engine/graphics/TextureMgr.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace Kesto {

// Kerning is a flat list of second code point and amount, hence the step of 2. With xadvance 10
// and kerning {65, -2, 66, -1}, next 66 gives 10 - 1 = 9, and next 67 matches nothing and gives
// 10.
float FontGlyph::getAdvance(int32_t next) const {
    for (size_t i = 0; i + 1 < kerning.size(); i += 2) {
        if (kerning[i] == next) return float(xadvance) + float(kerning[i + 1]);
    }
    return float(xadvance);
}

FontResource::FontResource(const char* path) {
    m_glyphs.max_load_factor(1.0f);
    setPath(path);
}

FontResource::~FontResource() {
    clearGlyphs();
    releasePages(0);
}

// Gives back the load and the use held on each page from this index on. Slots with no texture are
// skipped, and the size test keeps resize from growing the list when from lies past its end.
void FontResource::releasePages(size_t from) {
    for (size_t i = from; i < m_pages.size(); ++i) {
        if (Texture* page = m_pages[i]) {
            Resource::release(page);
            Resource::unuse(page);
        }
    }
    if (from < m_pages.size()) m_pages.resize(from);
}

// The blocks hold pointers into m_glyphs, so they must go whenever the map is emptied; findGlyph
// would otherwise return freed glyphs. The default glyph and the metrics stay.
void FontResource::clearGlyphs() {
    m_glyphs.clear();
    for (auto& block : m_blocks) block.reset();
}

// Splits a code point into high byte and low byte: U+0416 goes to block 4, entry 0x16. A glyph
// added to the map after this has run is not seen by direct() until it runs again.
void FontResource::indexGlyphs() {
    for (auto& [codePoint, glyph] : m_glyphs) {
        // Larger code points have no block; findGlyph and hasGlyph look those up in the map.
        if (codePoint < 0 || codePoint > 0xFFFF) continue;
        std::unique_ptr<GlyphBlock>& block = m_blocks[codePoint >> 8];
        if (!block) {
            block = std::make_unique<GlyphBlock>();
            block->fill(nullptr);
        }
        (*block)[size_t(codePoint & 0xFF)] = &glyph;
    }
}

// Empties the font first, so a reload never mixes old and new glyphs or pages. kResourceStateNone
// stands for success here, both for this font and for the file it reads.
void FontResource::load() {
    clearGlyphs();
    releasePages(0);
    setState(kResourceStateNone);
    FileResMgr* files = FileResMgrHandle::getResourceMgr();
    File* file = files->useAndLoad(m_path.c_str());
    if (!file) {
        printText("Font %s: the file could not be read\n", m_path.c_str());
        setState(kResourceStateFailed);
        return;
    }
    if (file->getState() != kResourceStateNone) {
        printText("Font %s: the file could not be read\n", m_path.c_str());
        setState(kResourceStateFailed);
    } else {
        uint32_t size = 0;
        const uint8_t* data = file->getData(&size);
        // Null data is passed with length 0: the parse loop then never runs and the result is a
        // font without glyphs, not a failed one.
        FontResourceLoader loader(data, data ? size : 0, this, m_path.c_str());
        if (!loader.load()) setState(kResourceStateFailed);
    }
    // The parser works on views into the file's bytes, so the file is given back only after
    // parsing has finished.
    Resource::release(file);
    Resource::unuse(file);
}

void FontResource::unload() {
    clearGlyphs();
    releasePages(0);
}

// The returned reference points into the font and holds only until the glyphs are cleared by a
// reload or unload.
const FontGlyph& FontResource::findGlyph(int32_t codePoint) const {
    if (codePoint >= 0 && codePoint <= 0xFFFF) {
        if (const FontGlyph* g = direct(codePoint)) return *g;
    } else if (auto it = m_glyphs.find(codePoint); it != m_glyphs.end()) {
        return it->second;
    }
    // Reached on a miss in either range. Control codes and negative values skip the '?'
    // substitute, so a line feed without a glyph of its own yields the default glyph.
    if (codePoint >= 32) {
        if (const FontGlyph* question = direct('?')) return *question;
    }
    return m_defaultGlyph;
}

FontResourceMgr* FontResourceMgr::getInstance() { return FontResH::getResourceMgr(); }

// ---------------------------------------------------------------------------------------------
// The parser

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

void skipSpace(const char*& p, const char* end) {
    while (p < end && isSpace(*p)) ++p;
}

// A token: from a double quote to the next one inclusive (or the end of the line), otherwise up
// to white space or '='.
std::string_view readToken(const char*& p, const char* end) {
    const char* start = p;
    if (p < end && *p == '"') {
        ++p;
        while (p < end && *p != '"') ++p;
        if (p < end) ++p;
    } else {
        while (p < end && !isSpace(*p) && *p != '=') ++p;
    }
    // The token is a view into the input, not a copy, and is empty when the text starts with '='.
    return std::string_view(start, size_t(p - start));
}

// Without its surrounding double quotes (an unterminated quote loses only the opening one).
std::string_view unquote(std::string_view v) {
    if (!v.empty() && v.front() == '"') {
        v.remove_prefix(1);
        if (!v.empty() && v.back() == '"') v.remove_suffix(1);
    }
    return v;
}

// strtol needs a terminator that the file's bytes lack, so at most 31 characters are copied to a
// local buffer. Reading stops at the first character that is no digit: "12,5" gives 12, and empty
// or non-numeric text gives 0.
int32_t toNumber(std::string_view v) {
    v = unquote(v);
    char buffer[32];
    const size_t n = v.size() < sizeof(buffer) - 1 ? v.size() : sizeof(buffer) - 1;
    if (n) std::memcpy(buffer, v.data(), n);
    buffer[n] = 0;
    return int32_t(std::strtol(buffer, nullptr, 10));
}

} // namespace

// The key=value pairs of one line, as views into the file's bytes. Only the first count entries
// are filled, and pairs beyond kMaxPairs are dropped.
struct FontResourceLoader::Line {
    static constexpr int kMaxPairs = 32;
    std::string_view keys[kMaxPairs];
    std::string_view values[kMaxPairs];
    int count = 0;

    // The last value of the key; empty when the line has none.
    std::string_view value(const char* key) const {
        for (int i = count - 1; i >= 0; --i) {
            if (keys[i] == key) return values[i];
        }
        return {};
    }
    // A key the line lacks reads as 0, the same as an explicit 0.
    int32_t number(const char* key) const { return toNumber(value(key)); }
};

// Neither the bytes nor the path is copied, so both must outlive the loader.
FontResourceLoader::FontResourceLoader(const uint8_t* data, uint32_t length, FontResource* font, const char* path)
    : m_data(data), m_length(data ? length : 0), m_font(font), m_path(path ? path : "") {}

bool FontResourceLoader::load() {
    const char* text = reinterpret_cast<const char*>(m_data);
    m_position = 0;
    while (m_position < m_length && !m_refused) {
        const char* p = text + m_position;
        const char* end = static_cast<const char*>(std::memchr(p, '\n', m_length - m_position));
        if (!end) end = text + m_length;
        // Steps over the line feed when there is one. For "ab\ncd" the first line ends at 2 and
        // the next starts at 3; the last ends at 5, the length, which stops the loop.
        m_position = uint32_t(end - text) + (end < text + m_length ? 1 : 0);

        skipSpace(p, end);
        const std::string_view kind = readToken(p, end);
        Line line;
        while (line.count < Line::kMaxPairs) {
            skipSpace(p, end);
            if (p >= end) break;
            const std::string_view key = readToken(p, end);
            skipSpace(p, end);
            // A token without '=' ends the line but keeps the pairs before it.
            if (p >= end || *p != '=') break;
            ++p;
            skipSpace(p, end);
            line.keys[line.count] = key;
            line.values[line.count] = readToken(p, end);
            ++line.count;
        }

        if (kind == "info") {
            // Kept for setCommon, which combines it with the packed value.
            m_outline = int16_t(line.number("outline"));
            const int32_t size = line.number("size");
            // A negative size counts by its magnitude, so -32 gives 32. Widening to 64 bits first
            // keeps the negation of the lowest 32-bit value from overflowing.
            m_font->m_size = float(size < 0 ? -int64_t(size) : int64_t(size));
        } else if (kind == "common") {
            setCommon(line.number("lineHeight"), line.number("base"), line.number("pages"), line.number("packed"));
        } else if (kind == "char") {
            // addChar reads these values by index, so the order here and there must stay the same.
            static const char* const kKeys[] = {"id", "x", "y", "width", "height",
                                                "xoffset", "yoffset", "xadvance", "page", "chnl"};
            int32_t values[10];
            for (int i = 0; i < 10; ++i) values[i] = line.number(kKeys[i]);
            addChar(values);
        } else if (kind == "kerning") {
            addKerningPair(line.number("first"), line.number("second"), line.number("amount"));
        } else if (kind == "page") {
            const std::string_view file = unquote(line.value("file"));
            loadPage(line.number("id"), file.data(), file.size());
        }
    }
    // Lines before the refused one may already have added glyphs and loaded pages, so both are
    // dropped here.
    if (m_refused) {
        m_font->clearGlyphs();
        m_font->releasePages(0);
        return false;
    }
    m_font->indexGlyphs();
    return true;
}

void FontResourceLoader::setCommon(int32_t lineHeight, int32_t base, int32_t pages, int32_t packed) {
    m_font->m_base = float(base);
    m_font->m_lineHeight = float(lineHeight);
    m_font->m_hasOutline = packed != 0 && m_outline != 0;
    if (pages < 0 || pages > FontResource::kMaxPages) {
        printText("Font %s: %d pages refused (at most %d)\n", m_path, pages, FontResource::kMaxPages);
        m_refused = true;
        return;
    }
    // A repeated common line may change the page count: going from 4 to 2 releases slots 2 and 3,
    // while going up adds null slots that wait for their page lines.
    m_font->releasePages(size_t(pages));
    m_font->m_pages.resize(size_t(pages), nullptr);
    m_haveCommon = true;
}

void FontResourceLoader::addChar(const int32_t* v) {
    FontGlyph g;
    g.x = int16_t(v[1]);
    g.y = int16_t(v[2]);
    g.width = int16_t(v[3]);
    g.height = int16_t(v[4]);
    g.xoffset = int16_t(v[5]);
    g.yoffset = int16_t(v[6]);
    g.xadvance = int16_t(v[7]);
    g.page = int16_t(v[8]);
    // Each single channel gets the lowest bit of its own byte in the mask; other values, such as
    // 15, give 0.
    switch (v[9]) {
    case 1: g.channelMask = 1 << 16; break;
    case 2: g.channelMask = 1 << 8; break;
    case 4: g.channelMask = 1; break;
    case 8: g.channelMask = 1 << 24; break;
    default: g.channelMask = 0; break;
    }
    const int32_t id = v[0];
    if (id >= 0) {
        // The first char line of an id wins; a later duplicate changes nothing. For id -1, the
        // default glyph, the last line wins instead.
        m_font->m_glyphs.try_emplace(id, std::move(g));
    } else if (id == -1) {
        g.kerning = std::move(m_font->m_defaultGlyph.kerning);
        m_font->m_defaultGlyph = std::move(g);
    }
}

// Pairs are kept only for a first code point of 0 to 255 whose char line has already been read. A
// repeated pair is appended too, but getAdvance stops at the earlier one.
void FontResourceLoader::addKerningPair(int32_t first, int32_t second, int32_t amount) {
    if (first < 0 || first > 255) return;
    auto it = m_font->m_glyphs.find(first);
    if (it == m_font->m_glyphs.end()) return;
    it->second.kerning.push_back(second);
    it->second.kerning.push_back(amount);
}

void FontResourceLoader::loadPage(int32_t id, const char* file, size_t fileLength) {
    const std::string name(file, fileLength);
    if (!m_haveCommon || id < 0 || id >= int32_t(m_font->m_pages.size())) {
        printText("Font %s: page %d ignored (the font has %u pages)\n", m_path, id,
                  m_haveCommon ? unsigned(m_font->m_pages.size()) : 0u);
        return;
    }
    // A page lies beside its font: a bare file name only.
    if (name.empty() || name.find_first_of("/\\:") != std::string::npos || name.find("..") != std::string::npos ||
        name.find('\0') != std::string::npos) {
        printText("Font %s: page file \"%s\" refused (a file name beside the font is expected)\n", m_path,
                  name.c_str());
        return;
    }
    // Keeps the font's directory with its slash: "fonts/a.fnt" and "a_0.png" give "fonts/a_0.png".
    // Without a slash the name stands alone.
    const char* slash = std::strrchr(m_path, '/');
    std::string path(m_path, slash ? size_t(slash - m_path + 1) : 0);
    path += name;
    Texture*& slot = m_font->m_pages[size_t(id)];
    // A second page line for the same id replaces the texture, so the old one's load and use are
    // given back first.
    if (slot) {
        Resource::release(slot);
        Resource::unuse(slot);
    }
    slot = fetchPage(path.c_str());
}

Texture* FontResourceLoader::fetchPage(const char* path) { return TexResourceMgr::getTexture(path); }

} // namespace Kesto
