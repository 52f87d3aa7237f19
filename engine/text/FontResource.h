#pragma once
// Bitmap fonts: a ".fnt" description in the text form of the font baker (info, common, page, char
// and kerning lines of key=value pairs) plus page images beside it. FontResource holds one parsed
// font; FontResourceMgr shares fonts by path so every drawer of a font uses one FontResource;
// FontResourceLoader parses the text.

#include "engine/resources/Resource.h"
#include "engine/resources/ThreadSafeResourceMgr.h"

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace Kesto {

class Texture;

struct FontGlyph {
    int16_t x = 0, y = 0;             // top-left corner in the page image (texels)
    int16_t width = 0, height = 0;    // size of the glyph rectangle (texels)
    int16_t xoffset = 0, yoffset = 0; // rectangle offset from the pen (font units)
    int16_t xadvance = 0;             // pen advance (font units)
    int16_t page = 0;                 // index into the page textures
    int32_t channelMask = -1;         // one bit for chnl 1, 2, 4 or 8; -1 for an entry no line filled
    std::vector<int32_t> kerning;     // pairs (second code point, amount), in file order

    // xadvance plus the amount of the first kerning pair whose second code point is next.
    float getAdvance(int32_t next) const;
};

class FontResource : public PathBasedResource {
public:
    static constexpr int32_t kMaxPages = 64;

    explicit FontResource(const char* path);
    ~FontResource() override;

    void load() override;
    void unload() override;

    // The code point's own glyph; else the glyph of '?' for a printable code point (32 or more)
    // when the font has one; else the default glyph.
    const FontGlyph& findGlyph(int32_t codePoint) const;
    bool hasGlyph(int32_t codePoint) const {
        if (codePoint >= 0 && codePoint <= 0xFFFF) return direct(codePoint) != nullptr;
        return m_glyphs.find(codePoint) != m_glyphs.end();
    }

    float getSize() const { return m_size; }
    float getBase() const { return m_base; }
    float getLineHeight() const { return m_lineHeight; }
    bool hasOutline() const { return m_hasOutline; }
    const FontGlyph& getDefaultGlyph() const { return m_defaultGlyph; }
    uint32_t getGlyphCount() const { return uint32_t(m_glyphs.size()); }
    uint32_t getPageCount() const { return uint32_t(m_pages.size()); }
    // The texture of a page; null for an id outside the list or a page no line loaded.
    Texture* getPage(int32_t id) const {
        return id >= 0 && id < int32_t(m_pages.size()) ? m_pages[size_t(id)] : nullptr;
    }

private:
    friend class FontResourceLoader;
    void releasePages(size_t from);
    void clearGlyphs();
    void indexGlyphs();

    float m_size = 0.0f;
    float m_base = 0.0f;
    float m_lineHeight = 0.0f;
    bool m_hasOutline = false;
    FontGlyph m_defaultGlyph;
    std::unordered_map<int32_t, FontGlyph> m_glyphs;
    // Once the font is parsed, the glyphs of code points up to U+FFFF are also found without
    // hashing: a block of 256 entries per high byte that has glyphs, pointing into m_glyphs (its
    // nodes do not move).
    using GlyphBlock = std::array<const FontGlyph*, 256>;
    std::unique_ptr<GlyphBlock> m_blocks[256];
    const FontGlyph* direct(int32_t codePoint) const {
        const GlyphBlock* block = m_blocks[codePoint >> 8].get();
        return block ? (*block)[size_t(codePoint & 0xFF)] : nullptr;
    }
    std::vector<Texture*> m_pages;
};

// Parses the text of one font into a FontResource. Every read stays inside the given bytes, which
// need not be terminated.
class FontResourceLoader {
public:
    FontResourceLoader(const uint8_t* data, uint32_t length, FontResource* font, const char* path);
    virtual ~FontResourceLoader() = default;
    // False when the font is refused (too many pages); the font then keeps no glyphs or pages.
    virtual bool load();

protected:
    // The texture of a page file (one use and one load); the texture manager's by default.
    virtual Texture* fetchPage(const char* path);

private:
    struct Line;
    void setCommon(int32_t lineHeight, int32_t base, int32_t pages, int32_t packed);
    void addChar(const int32_t* values);
    void addKerningPair(int32_t first, int32_t second, int32_t amount);
    void loadPage(int32_t id, const char* file, size_t fileLength);

    const uint8_t* m_data;
    uint32_t m_length;
    uint32_t m_position = 0;
    FontResource* m_font;
    const char* m_path;
    int16_t m_outline = 0;
    bool m_haveCommon = false;
    bool m_refused = false;
};

class FontResourceMgr : public ThreadSafeResourceMgrT_NoCreate<FontResource, const char*> {
public:
    FontResource* create(const char* key) override { return new FontResource(key); }
    void destroy(Resource* r) override { delete r; }
    const char* getTypeName() override { return "FontResource"; }

    // The manager in use: a custom one when installed, else the default (created and loaded on
    // the loading thread).
    static FontResourceMgr* getInstance(); // process-wide by nature: the loaded fonts every view shares
};

using FontResH = TResH<FontResourceMgr, 3u>;

} // namespace Kesto
