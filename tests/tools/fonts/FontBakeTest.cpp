// The fonts the baker made at build time from DejaVu Sans at 32 px, read back with the engine's
// font parser and texture loader and compared with FreeType's own rendering.
#include "engine/text/FontFixture.h"

#include "engine/graphics/Texture.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <sys/wait.h>

using namespace Kesto;
using namespace KestoTest;

namespace {

// Both sides use this one face: FreeType opens it here for the expected values, and runBaker
// passes the same path to the tool, which must name it when a character is missing.
const char kFace[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class BakedFont : public FontTestBase {
protected:
    // A fatal assertion only leaves SetUp, and gtest still calls TearDown. The library and the
    // face start as null so that TearDown can tell what was opened.
    void SetUp() override {
        FontTestBase::SetUp();
        const char* binary = std::getenv("GULPER_BINARY_ROOT");
        ASSERT_NE(binary, nullptr);
        folder = std::filesystem::path(binary) / "test-data" / "fonts" / "gfx" / "Fonts";
        for (const char* name : {"dejavu_sans_32.fnt", "dejavu_sans_32_0.png", "dejavu_sans_arabic_32.fnt",
                                 "dejavu_sans_arabic_32_0.png"}) {
            // readFile gives an empty vector for a file that cannot be opened, so one check covers
            // a missing file and an empty one.
            std::vector<uint8_t> data = readFile(folder / name);
            ASSERT_FALSE(data.empty()) << name;
            files.add(std::string("gfx/Fonts/") + name, std::move(data));
        }
        ASSERT_EQ(FT_Init_FreeType(&library), 0);
        ASSERT_EQ(FT_New_Face(library, kFace, 0, &face), 0);
        ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, 32), 0);
    }
    // The face goes first: FT_Done_FreeType also destroys the faces still open in the library, so
    // the reverse order would free the face twice.
    void TearDown() override {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
        FontTestBase::TearDown();
    }
    static std::vector<uint8_t> readFile(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    std::filesystem::path folder;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

TEST_F(BakedFont, HoldsEveryPrintableAsciiGlyphWithFreeTypeMetricsAndKerning) {
    FontResource* font = FontResourceMgr::getInstance()->useAndLoad("gfx/Fonts/dejavu_sans_32.fnt");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->getState(), 0);
    EXPECT_EQ(font->getSize(), 32.0f);
    // FreeType holds the scaled metrics in 1/64 pixel, so the shift by 6 leaves whole pixels.
    EXPECT_EQ(font->getBase(), float(face->size->metrics.ascender >> 6));
    ASSERT_EQ(font->getPageCount(), 1u);
    Texture* page = font->getPage(0);
    ASSERT_NE(page, nullptr);
    for (int32_t c = 32; c < 127; ++c) {
        ASSERT_TRUE(font->hasGlyph(c)) << c;
        const FontGlyph& g = font->findGlyph(c);
        ASSERT_EQ(FT_Load_Char(face, FT_ULong(c), FT_LOAD_RENDER), 0);
        // Adding 32, half a pixel in these units, rounds to the nearest pixel: 1306 (about 20.4
        // px) gives 1338 >> 6 = 20, and 1312 (20.5 px) gives 1344 >> 6 = 21.
        EXPECT_EQ(g.xadvance, (face->glyph->advance.x + 32) >> 6) << c;
        EXPECT_EQ(g.width, int(face->glyph->bitmap.width)) << c;
        EXPECT_EQ(g.xoffset, face->glyph->bitmap_left) << c;
        EXPECT_EQ(g.channelMask, 0) << c; // chnl 15: all four channels
        EXPECT_LE(g.x + g.width, page->getWidth());
        EXPECT_LE(g.y + g.height, page->getHeight());
    }
    FT_Vector kern{};
    FT_Get_Kerning(face, FT_Get_Char_Index(face, 'A'), FT_Get_Char_Index(face, 'V'), FT_KERNING_DEFAULT, &kern);
    // The pair must be kerned in the face, or the equality below would also hold for a font
    // without kerning. The amount is made positive before it is rounded: a kern.x of -128 gives
    // (128 + 32) >> 6 = 2, so the advance shrinks by 2.
    ASSERT_LT(kern.x, 0);
    const FontGlyph& a = font->findGlyph('A');
    EXPECT_EQ(a.getAdvance('V'), float(a.xadvance) - float((-kern.x + 32) >> 6));
    EXPECT_LT(a.getAdvance('V'), float(a.xadvance));
    Resource::release(font);
    Resource::unuse(font);
}

TEST_F(BakedFont, PagesAreWhiteWithTheCoverageInAlpha) {
    const std::vector<uint8_t> png = readFile(folder / "dejavu_sans_32_0.png");
    std::vector<uint8_t> rgba;
    unsigned w = 0, h = 0;
    lodepng::State state;
    // The stored format is read from the header, because decode converts to 8-bit RGBA by default
    // and its result would look the same for a grey or palette file.
    ASSERT_EQ(lodepng_inspect(&w, &h, &state, png.data(), png.size()), 0u);
    EXPECT_EQ(state.info_png.color.colortype, LCT_RGBA);
    EXPECT_EQ(state.info_png.color.bitdepth, 8u);
    ASSERT_EQ(lodepng::decode(rgba, w, h, png), 0u);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        // The AND of the three colour bytes is 255 only when each of them is 255. Transparent
        // pixels count too, as alpha is not looked at.
        ASSERT_EQ(rgba[i] & rgba[i + 1] & rgba[i + 2], 255) << "pixel " << i / 4;
    }
    FontResource* font = FontResourceMgr::getInstance()->useAndLoad("gfx/Fonts/dejavu_sans_32.fnt");
    for (int32_t c : {'A', 'g', '@'}) {
        const FontGlyph& g = font->findGlyph(c);
        ASSERT_EQ(FT_Load_Char(face, FT_ULong(c), FT_LOAD_RENDER), 0);
        // This refers to the face's single glyph slot, which the next FT_Load_Char overwrites.
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        ASSERT_EQ(int(bitmap.rows), g.height);
        // Alpha is the fourth byte of a pixel. On a page 256 wide, a glyph at (10, 20) has its
        // pixel x 1, y 2 at (22 * 256 + 11) * 4 + 3 = 22575. FreeType's rows are pitch bytes
        // apart, which can be more than the width.
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < g.width; ++x)
                ASSERT_EQ(rgba[((size_t(g.y) + size_t(y)) * w + size_t(g.x) + size_t(x)) * 4 + 3],
                          bitmap.buffer[y * bitmap.pitch + x])
                    << char(c) << " at " << x << "," << y;
    }
    Resource::release(font);
    Resource::unuse(font);
}

TEST_F(BakedFont, TheArabicBakeAddsTheArabicBlocksAndKeepsKerningToLatin1) {
    FontResource* font = FontResourceMgr::getInstance()->useAndLoad("gfx/Fonts/dejavu_sans_arabic_32.fnt");
    ASSERT_NE(font, nullptr);
    // The first two Arabic values are base letters, the last two are presentation forms, which sit
    // in a block of their own.
    for (int32_t c : {int32_t('A'), 0x627, 0x628, 0xFE8F, 0xFEFB}) EXPECT_TRUE(font->hasGlyph(c)) << c;
    EXPECT_FALSE(font->hasGlyph(0x4E00));
    for (int32_t c : {0x627, 0xFE8F}) EXPECT_TRUE(font->findGlyph(c).kerning.empty());
    Resource::release(font);
    Resource::unuse(font);
}

} // namespace

namespace {

// A status of -1 means that there is no exit code: the environment variable is not set, the pipe
// did not open, or the process ended by a signal.
struct BakeRun {
    int status = -1;
    std::string output;
};

// Runs the baker with arguments into a fresh folder; its standard error is captured.
BakeRun runBaker(const std::string& arguments) {
    const char* binary = std::getenv("GULPER_BINARY_ROOT");
    BakeRun run;
    if (!binary) return run;
    // The shell splits the arguments at spaces, so one string can carry several. Leak detection is
    // off so that a leak report cannot change the exit status under test.
    const std::string command = std::string("ASAN_OPTIONS=detect_leaks=0 ") + binary + "/tools/fonts/font_bake " +
                                arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) run.output += buffer;
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(FontBakeTables, TableCharactersAreBakedAndOneTheFaceLacksStopsTheBake) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "gulper-font-bake-tables";
    // A bad.fnt left by an interrupted run would fail the last existence check.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::filesystem::path table = folder / "xx.json";
    // One character is written as a JSON escape and two as raw UTF-8, so both spellings are read.
    // The temporary stream closes at the end of the statement, before the tool opens the table.
    std::ofstream(table) << "{\"LANG_ID\": \"xx\", \"A\": \"\\u011f \xC5\x9F \xE2\x80\x94\"}";
    // ASCII only, plus the table: g with breve, s with cedilla and the em dash.
    const BakeRun good = runBaker(std::string(kFace) + " 16 " + (folder / "ok.fnt").string() + " --ascii --table " +
                                  table.string());
    ASSERT_EQ(good.status, 0) << good.output;
    std::ifstream in(folder / "ok.fnt");
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The space after each number keeps a longer id with the same first digits from matching.
    for (const char* id : {"char id=287 ", "char id=351 ", "char id=8212 ", "char id=126 "})
        EXPECT_NE(text.find(id), std::string::npos) << id;
    EXPECT_EQ(text.find("char id=233 "), std::string::npos) << "Latin-1 letters are left out with --ascii";

    // A Chinese character: DejaVu Sans has none.
    std::ofstream(table) << "{\"A\": \"ok \xE6\xBC\xA2\"}";
    const BakeRun bad = runBaker(std::string(kFace) + " 16 " + (folder / "bad.fnt").string() + " --table " +
                                 table.string());
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.output.find("U+6F22"), std::string::npos) << bad.output;
    EXPECT_NE(bad.output.find(table.string()), std::string::npos) << bad.output;
    EXPECT_NE(bad.output.find(kFace), std::string::npos) << bad.output;
    EXPECT_FALSE(std::filesystem::exists(folder / "bad.fnt"));
    std::filesystem::remove_all(folder);
}

} // namespace
