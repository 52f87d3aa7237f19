/*
 * Checks how a font text becomes a FontResource: sharing by path, parsed values, line endings and
 * refused input. Most tests go through rows of small texts, which loadFont stores in the memory
 * files and loads through the manager. The row is then checked, and drop gives the font back. Rows
 * reuse one path and the manager shares fonts by path, so a font must be fully dropped before the
 * next row or its text would not be read. State 0 means loaded and 2 failed.
 */
#include "engine/text/FontFixture.h"

#include "engine/resources/Resource.h"

#include <functional>

using namespace Kesto;
using namespace KestoTest;

namespace {

class FontResourceTest : public FontTestBase {
protected:
    // The caller gets a font with one use and one load on it and must return both with a single
    // drop.
    FontResource* loadFont(const std::string& text, const char* path = "gfx/Fonts/roboto.fnt") {
        files.add(path, bytes(text));
        return FontResourceMgr::getInstance()->useAndLoad(path);
    }
    // Undoes one useAndLoad: first the load, then the use. The font may be gone after the last
    // unuse, so it must not be touched afterwards.
    static void drop(FontResource* font) {
        Resource::release(font);
        Resource::unuse(font);
    }
};

// Declares a single page, so 0 is the only page id that the rows built on it can fill.
const char kCommon[] = "common lineHeight=40 base=30 pages=1 packed=0\n";

TEST_F(FontResourceTest, ManagerSharesFontsByPathAndLoadsOnTheLoadingThreadByDefault) {
    // With the fixture's manager taken out, getInstance falls back to the default one, whose flags
    // are checked. The fixture's manager must be back before anything is loaded, as the later
    // count is read from it.
    FontResH::s_customResMgr = nullptr;
    EXPECT_EQ(FontResourceMgr::getInstance()->getFlags(), 3u);
    EXPECT_STREQ(FontResourceMgr::getInstance()->getTypeName(), "FontResource");
    FontResH::s_customResMgr = &fonts;
    FontResource* a = FontResourceMgr::getInstance()->useAndLoad("gfx/Fonts/latin.fnt");
    // The path differs only in letter case and must lead to the same font. Both calls count as
    // loads, which is why two drops follow.
    FontResource* b = FontResourceMgr::getInstance()->useAndLoad("GFX/Fonts/Latin.fnt");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(fonts.getLoads(a->getId()), 2);
    drop(a);
    drop(b);
}

// Each row parses one font text and checks what the font holds.
TEST_F(FontResourceTest, ParsesTheFontText) {
    struct Row {
        const char* name;
        std::string text;
        // Some checks capture the fixture to look up textures, so the rows are built inside the
        // test body.
        std::function<void(FontResource&)> check;
    };
    const Row rows[] = {
        {"negative size, no outline", "info size=-32 outline=0\ncommon lineHeight=40 base=30 pages=0 packed=1\n",
         [](FontResource& f) {
             // The sign in the text is dropped: size=-32 reads as 32.
             EXPECT_EQ(f.getSize(), 32.0f);
             EXPECT_FALSE(f.hasOutline());
             EXPECT_EQ(f.getLineHeight(), 40.0f);
             EXPECT_EQ(f.getBase(), 30.0f);
         }},
        {"outline with packed channels", "info size=20 outline=2\ncommon lineHeight=24 base=18 pages=0 packed=1\n",
         [](FontResource& f) { EXPECT_TRUE(f.hasOutline()); }},
        {"page beside the font", std::string(kCommon) + "page id=0 file=\"roboto_0.png\"\n",
         [this](FontResource& f) {
             ASSERT_NE(f.getPage(0), nullptr);
             EXPECT_EQ(f.getPage(0), findTexture("gfx/Fonts/roboto_0.png"));
         }},
        {"repeated char keeps the first",
         "char id=65 x=1 y=2 width=3 height=4 xoffset=5 yoffset=6 xadvance=7 page=0 chnl=4\n"
         "char id=65 x=9 y=9 width=9 height=9 xoffset=9 yoffset=9 xadvance=9 page=0 chnl=1\n",
         [](FontResource& f) {
             // The later line must change nothing: chnl=4 of the first gives mask 1, whereas
             // chnl=1 of the second would give 1 << 16.
             const FontGlyph& g = f.findGlyph('A');
             EXPECT_EQ(g.x, 1);
             EXPECT_EQ(g.xadvance, 7);
             EXPECT_EQ(g.channelMask, 1);
             EXPECT_EQ(f.getGlyphCount(), 1u);
         }},
        {"channels map to one bit each",
         "char id=1 chnl=1\nchar id=2 chnl=2\nchar id=3 chnl=4\nchar id=4 chnl=8\nchar id=5 chnl=15\n",
         [](FontResource& f) {
             // Each single channel sets the lowest bit of one byte: 1 gives bit 16, 2 bit 8, 4 bit
             // 0 and 8 bit 24. The value 15 names no single channel and gives 0.
             EXPECT_EQ(f.findGlyph(1).channelMask, 1 << 16);
             EXPECT_EQ(f.findGlyph(2).channelMask, 1 << 8);
             EXPECT_EQ(f.findGlyph(3).channelMask, 1);
             EXPECT_EQ(f.findGlyph(4).channelMask, 1 << 24);
             EXPECT_EQ(f.findGlyph(5).channelMask, 0);
         }},
        {"missing glyphs fall back to '?' or the default",
         "char id=63 xadvance=11\nchar id=-1 xadvance=3\n",
         [](FontResource& f) {
             // Neither character has a glyph, so both take that of '?' (id 63) with advance 11.
             // The line with id -1 fills the default glyph, whose advance is 3.
             EXPECT_EQ(f.findGlyph('Z').xadvance, 11);
             EXPECT_EQ(f.findGlyph(0x627).xadvance, 11);
             EXPECT_EQ(f.findGlyph('\t').xadvance, 3); // control characters take the default glyph
             EXPECT_EQ(&f.findGlyph(1), &f.getDefaultGlyph());
             // The fallback adds nothing to the font: findGlyph always answers, and hasGlyph tells
             // whether the glyph is really there.
             EXPECT_FALSE(f.hasGlyph('Z'));
         }},
        {"without '?' the default glyph", "char id=65 xadvance=11\n",
         [](FontResource& f) {
             EXPECT_EQ(&f.findGlyph('Z'), &f.getDefaultGlyph());
             EXPECT_EQ(f.getDefaultGlyph().channelMask, -1);
         }},
        {"kerning applies to its second character only",
         "char id=65 xadvance=20\nkerning first=65 second=86 amount=-2\n",
         [](FontResource& f) {
             // The advance of 20 and the amount of -2 make 18 before 'V'. The pair is kept
             // although 'V' has no glyph here.
             EXPECT_EQ(f.findGlyph('A').getAdvance('V'), 18.0f);
             EXPECT_EQ(f.findGlyph('A').getAdvance('W'), 20.0f);
         }},
        {"kerning outside 0-255 or without a glyph is dropped",
         "char id=300 xadvance=20\nkerning first=300 second=86 amount=-2\nkerning first=66 second=86 amount=-2\n",
         [](FontResource& f) {
             // The first pair has a glyph but its id 300 is out of range. The second is in range
             // but has no glyph, and the kerning line must not create one.
             EXPECT_TRUE(f.findGlyph(300).kerning.empty());
             EXPECT_FALSE(f.hasGlyph('B'));
         }},
        {"two pages", "common lineHeight=40 base=30 pages=2\npage id=0 file=\"roboto_0.png\"\npage id=1 file=\"roboto_1.png\"\n",
         [this](FontResource& f) {
             ASSERT_EQ(f.getPageCount(), 2u);
             EXPECT_EQ(f.getPage(0), findTexture("gfx/Fonts/roboto_0.png"));
             EXPECT_EQ(f.getPage(1), findTexture("gfx/Fonts/roboto_1.png"));
             EXPECT_EQ(textures.getResourceCount(), 2u);
             // Unloading directly, past the manager, shows that the font lets go of both pages
             // while it is still in use.
             f.unload();
             EXPECT_EQ(f.getPageCount(), 0u);
             EXPECT_EQ(textures.getResourceCount(), 0u);
             f.load(); // parses again for the manager's unload
         }},
        {"quoted numbers read as numbers", "char id=\"65\" x=\"3\" xadvance = \"20\"\n",
         [](FontResource& f) {
             // The text also has spaces around one equals sign, which must not hide the value.
             ASSERT_TRUE(f.hasGlyph('A'));
             EXPECT_EQ(f.findGlyph('A').x, 3);
             EXPECT_EQ(f.findGlyph('A').xadvance, 20);
         }},
        {"unquoted page file keeps every character", std::string(kCommon) + "page id=0 file=roboto_0.png\n",
         [this](FontResource& f) { EXPECT_EQ(f.getPage(0), findTexture("gfx/Fonts/roboto_0.png")); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FontResource* font = loadFont(row.text);
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->getState(), 0);
        // A failed ASSERT inside a check leaves only that lambda, so the font is still dropped and
        // the next row starts clean.
        row.check(*font);
        drop(font);
        // Checked after each row, so that a page left behind is reported under the row that caused
        // it.
        EXPECT_EQ(textures.getResourceCount(), 0u);
    }
}

TEST_F(FontResourceTest, CrLfLinesParseAsLfLines) {
    std::string crlf;
    for (const char* c = kLatinFont; *c; ++c) {
        // Only the line ends change, so every value must come out as in the font with plain line
        // feeds.
        if (*c == '\n') crlf += '\r';
        crlf += *c;
    }
    FontResource* lf = FontResourceMgr::getInstance()->useAndLoad("gfx/Fonts/latin.fnt");
    FontResource* cr = loadFont(crlf, "gfx/Fonts/latin_crlf.fnt");
    EXPECT_EQ(cr->getSize(), lf->getSize());
    EXPECT_EQ(cr->getLineHeight(), lf->getLineHeight());
    // Both texts name latin_0.png and lie in the same folder, so the two fonts share one texture.
    EXPECT_EQ(cr->getPage(0), lf->getPage(0));
    ASSERT_EQ(cr->getGlyphCount(), lf->getGlyphCount());
    // These are all the characters of kLatinFont. Only 'A' has a kerning pair; for the others both
    // tables must be empty.
    for (int32_t c : {'A', 'B', 'C', 'V', 'W', '?'}) {
        const FontGlyph& a = lf->findGlyph(c);
        const FontGlyph& b = cr->findGlyph(c);
        EXPECT_EQ(std::vector<int32_t>({a.x, a.y, a.width, a.height, a.xoffset, a.yoffset, a.xadvance, a.page,
                                        a.channelMask}),
                  std::vector<int32_t>({b.x, b.y, b.width, b.height, b.xoffset, b.yoffset, b.xadvance, b.page,
                                        b.channelMask}))
            << c;
        EXPECT_EQ(a.kerning, b.kerning);
    }
    drop(lf);
    drop(cr);
}

// Bad input: every row still loads (or fails with state 2) without touching memory it should not.
TEST_F(FontResourceTest, RefusesBadPagesAndPageCounts) {
    struct Row {
        const char* name;
        std::string text;
        int32_t state;
        uint32_t pageCount;
    };
    // A refused page leaves the font loaded with its one page slot empty. A refused page count
    // fails the whole font. A page line before the common line finds no slot to fill, and the slot
    // made later stays empty.
    const Row rows[] = {
        {"page name with a folder", std::string(kCommon) + "page id=0 file=\"../roboto_0.png\"\n", 0, 1},
        {"page name climbing", std::string(kCommon) + "page id=0 file=\"..roboto_0.png\"\n", 0, 1},
        {"absolute page path", std::string(kCommon) + "page id=0 file=\"/etc/passwd\"\n", 0, 1},
        {"backslash page path", std::string(kCommon) + "page id=0 file=\"a\\roboto_0.png\"\n", 0, 1},
        {"empty page name", std::string(kCommon) + "page id=0 file=\"\"\n", 0, 1},
        {"page id past the count", std::string(kCommon) + "page id=1 file=\"roboto_0.png\"\n", 0, 1},
        {"negative page id", std::string(kCommon) + "page id=-1 file=\"roboto_0.png\"\n", 0, 1},
        {"page before common", "page id=0 file=\"roboto_0.png\"\n" + std::string(kCommon), 0, 1},
        {"too many pages", "common lineHeight=40 pages=65\npage id=64 file=\"roboto_0.png\"\nchar id=65\n", 2, 0},
        {"negative page count", "common lineHeight=40 pages=-1\nchar id=65\n", 2, 0},
        {"unterminated quote", std::string(kCommon) + "page id=0 file=\"roboto_0.png", 0, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FontResource* font = loadFont(row.text);
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->getState(), row.state);
        EXPECT_EQ(font->getPageCount(), row.pageCount);
        // Only the unterminated quote names an acceptable page (its opening quote stripped).
        Texture* expectedPage =
            row.name == std::string("unterminated quote") ? findTexture("gfx/Fonts/roboto_0.png") : nullptr;
        // In the failed rows the page count is 0, so this also checks that asking for a page past
        // the count gives null.
        EXPECT_EQ(font->getPage(0), expectedPage);
        // The texts with a bad page count have a char line after it, which must leave no glyph
        // behind.
        if (row.state == 2) {
            EXPECT_EQ(font->getGlyphCount(), 0u);
        }
        // A failed font still carries its use and its load, so it is dropped like a loaded one.
        drop(font);
    }
}

TEST_F(FontResourceTest, AMissingFileFailsTheFont) {
    // A missing file does not give null: the caller gets a font in state 2 that answers every
    // lookup with its default glyph and has to be dropped as usual.
    FontResource* font = FontResourceMgr::getInstance()->useAndLoad("gfx/Fonts/none.fnt");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->getState(), 2);
    EXPECT_EQ(font->getGlyphCount(), 0u);
    EXPECT_EQ(&font->findGlyph('A'), &font->getDefaultGlyph());
    drop(font);
}

} // namespace
