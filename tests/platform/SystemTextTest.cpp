// The system-font text engine (bidirectional order, shaping, fallback face, raster) and the
// system-font drawer over it, with Debian's DejaVu Sans Bold and WenQuanYi Micro Hei faces.
#include "platform/IOSTextDrawer.h"
#include "platform/SystemText.h"

#include "engine/graphics/Graphic.h"
#include "engine/graphics/Texture.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace Kesto;

namespace {

const char kArabicWord[] = "\xD8\xA8\xD8\xA7\xD8\xA8";         // beh alef beh, 6 bytes
const char kHebrewWord[] = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D"; // shin lamed vav final-mem, 8 bytes

// The nominal glyph of a code point in one of the engine's faces.
uint32_t glyphOf(int32_t face, uint32_t codePoint) {
    FT_Library library = nullptr;
    FT_Face ftFace = nullptr;
    uint32_t index = 0;
    if (!FT_Init_FreeType(&library) && !FT_New_Face(library, systemTextFacePath(face), 0, &ftFace)) {
        index = FT_Get_Char_Index(ftFace, codePoint);
        FT_Done_Face(ftFace);
    }
    if (library) FT_Done_FreeType(library);
    return index;
}

std::vector<uint32_t> clustersOf(const SystemTextLayout& layout) {
    std::vector<uint32_t> clusters;
    for (const SystemTextGlyph& g : layout.glyphs) clusters.push_back(g.cluster);
    return clusters;
}

size_t inkOf(const SystemTextRaster& raster) {
    size_t ink = 0;
    for (size_t i = 3; i < raster.pixels.size(); i += 4) ink += raster.pixels[i] > 127;
    return ink;
}

TEST(SystemText, LatinArabicAndDigitsTakeTheirVisualOrder) {
    const std::string text = std::string("abc") + kArabicWord + " 123";
    const SystemTextLayout layout = layoutSystemText(text.c_str(), 48.0f);
    ASSERT_EQ(layout.glyphs.size(), 10u);
    for (size_t i = 1; i < layout.glyphs.size(); ++i) EXPECT_GT(layout.glyphs[i].x, layout.glyphs[i - 1].x) << i;
    // abc first; the digits, which the bidirectional algorithm keeps with the right-to-left run
    // of the Arabic word before them, in their own order; the Arabic clusters right to left.
    EXPECT_EQ(clustersOf(layout), (std::vector<uint32_t>{0, 1, 2, 10, 11, 12, 9, 7, 5, 3}));
    EXPECT_FALSE(layout.glyphs[0].rightToLeft);
    // Forms from the shaper, left to right: the last beh alone, alef joined to the beh before it,
    // the first beh joined to the alef.
    EXPECT_EQ(layout.glyphs[7].glyphIndex, glyphOf(0, 0x0628)); // alone: the letter's own glyph
    EXPECT_EQ(layout.glyphs[8].glyphIndex, glyphOf(0, 0xFE8E));
    EXPECT_EQ(layout.glyphs[9].glyphIndex, glyphOf(0, 0xFE91));
    EXPECT_TRUE(layout.glyphs[9].rightToLeft);
}

TEST(SystemText, ParagraphDirectionComesFromTheFirstStrongCharacter) {
    const std::string hebrewFirst = std::string(kHebrewWord) + " abc";
    const SystemTextLayout layout = layoutSystemText(hebrewFirst.c_str(), 48.0f);
    ASSERT_EQ(layout.glyphs.size(), 8u);
    // Right to left: "abc" on the left, then the space, then the Hebrew word read from the right.
    EXPECT_EQ(clustersOf(layout), (std::vector<uint32_t>{9, 10, 11, 8, 6, 4, 2, 0}));
    // Neutral text leads the paragraph to its first strong character.
    const SystemTextLayout digitsFirst = layoutSystemText((std::string("12 ") + kHebrewWord).c_str(), 48.0f);
    ASSERT_EQ(digitsFirst.glyphs.size(), 7u);
    // Right to left: the Hebrew word, the space, then "12" in its own order on the right.
    EXPECT_EQ(clustersOf(digitsFirst), (std::vector<uint32_t>{9, 7, 5, 3, 2, 0, 1}));
}

TEST(SystemText, LineFeedsStartNewLinesAndSizesFollowTheLines) {
    const SystemTextLayout one = layoutSystemText("Hello", 144.0f);
    const SystemTextLayout two = layoutSystemText("Hi\nHello", 144.0f);
    EXPECT_GT(one.width, 144.0f);
    EXPECT_GT(one.height, 144.0f);
    EXPECT_FLOAT_EQ(two.width, one.width);
    EXPECT_FLOAT_EQ(two.height, 2.0f * one.height);
    ASSERT_EQ(two.glyphs.size(), 7u);
    EXPECT_EQ(two.glyphs[1].line, 0);
    EXPECT_EQ(two.glyphs[2].line, 1);
    EXPECT_EQ(two.glyphs[2].cluster, 3u);
    EXPECT_FLOAT_EQ(two.glyphs[2].x, two.glyphs[0].x);
    EXPECT_FLOAT_EQ(two.glyphs[2].baseline - two.glyphs[0].baseline, one.height);
    // Width and height grow with the point size.
    const SystemTextLayout small = layoutSystemText("Hello", 72.0f);
    EXPECT_NEAR(small.width * 2.0f, one.width, 2.0f);
    EXPECT_NEAR(small.height * 2.0f, one.height, 2.0f);
}

TEST(SystemText, CharactersTheBoldFaceLacksComeFromTheFallbackFace) {
    const struct {
        const char* text;
        std::vector<int32_t> faces;
    } rows[] = {
        {"A\xE6\xBC\xA2\xE5\xAD\x97", {0, 1, 1}}, // A, two Chinese characters
        {"\xE3\x81\x8B\xED\x95\x9C!", {1, 1, 0}}, // kana, hangul, '!'
        {"\xF0\x9F\x98\x80", {0}},                // U+1F600: in the bold face
    };
    for (const auto& row : rows) {
        const SystemTextLayout layout = layoutSystemText(row.text, 48.0f);
        std::vector<int32_t> faces;
        for (const SystemTextGlyph& g : layout.glyphs) {
            faces.push_back(g.face);
            EXPECT_NE(g.glyphIndex, 0u) << row.text;
        }
        EXPECT_EQ(faces, row.faces) << row.text;
    }
}

TEST(SystemText, BadInputGivesReplacementsAndMissingGlyphBoxes) {
    // Invalid UTF-8 reads as U+FFFD, one per byte that starts no character.
    const SystemTextLayout bad = layoutSystemText(
        "a\xFF"
        "b",
        48.0f);
    const SystemTextLayout replaced = layoutSystemText(
        "a\xEF\xBF\xBD"
        "b",
        48.0f);
    ASSERT_EQ(bad.glyphs.size(), 3u);
    EXPECT_EQ(bad.glyphs[1].glyphIndex, replaced.glyphs[1].glyphIndex);
    EXPECT_FLOAT_EQ(bad.width, replaced.width);
    // A private-use character that no face holds: the bold face's missing-glyph box, with ink.
    const char privateUse[] = "\xEE\x80\x80";
    const SystemTextLayout missing = layoutSystemText(privateUse, 48.0f);
    ASSERT_EQ(missing.glyphs.size(), 1u);
    EXPECT_EQ(missing.glyphs[0].glyphIndex, 0u);
    EXPECT_EQ(missing.glyphs[0].face, 0);
    EXPECT_GT(inkOf(rasterizeSystemText(privateUse, 48.0f)), 0u);
    // Nothing to lay out.
    for (const char* nothing : {static_cast<const char*>(nullptr), ""}) {
        const SystemTextLayout none = layoutSystemText(nothing, 48.0f);
        EXPECT_TRUE(none.glyphs.empty());
        EXPECT_EQ(none.width, 0.0f);
        EXPECT_TRUE(rasterizeSystemText(nothing, 48.0f).pixels.empty());
    }
}

TEST(SystemText, RasterIsWhitePremultipliedAndStrokeThickensTheGlyphs) {
    const SystemTextRaster raster = rasterizeSystemText("l", 144.0f);
    const SystemTextLayout layout = layoutSystemText("l", 144.0f);
    ASSERT_EQ(raster.width, int32_t(layout.width));
    ASSERT_EQ(raster.height, int32_t(layout.height));
    ASSERT_EQ(raster.pixels.size(), size_t(raster.width) * size_t(raster.height) * 4);
    bool partial = false;
    for (size_t i = 0; i < raster.pixels.size(); i += 4) {
        const uint8_t* p = &raster.pixels[i];
        ASSERT_TRUE(p[0] == p[3] && p[1] == p[3] && p[2] == p[3]) << "pixel " << i / 4;
        partial |= p[3] > 0 && p[3] < 255;
    }
    EXPECT_TRUE(partial) << "edges are smoothed";

    // The stem of 'l' drawn by FreeType without a stroke is narrower by the stroke width (3% of
    // the point size, half of it on each side).
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    ASSERT_EQ(FT_New_Face(library, systemTextFacePath(0), 0, &face), 0);
    FT_Set_Char_Size(face, 0, 144 * 64, 72, 72);
    ASSERT_EQ(FT_Load_Char(face, 'l', FT_LOAD_RENDER | FT_LOAD_NO_HINTING), 0);
    const FT_Bitmap& plain = face->glyph->bitmap;
    auto rowInk = [](const uint8_t* row, int32_t count, int32_t step) {
        int32_t ink = 0;
        for (int32_t i = 0; i < count; ++i) ink += row[i * step] > 127;
        return ink;
    };
    const int32_t plainStem = rowInk(plain.buffer + (plain.rows / 2) * plain.pitch, int32_t(plain.width), 1);
    const int32_t middleRow = int32_t(layout.glyphs[0].baseline) - int32_t(face->glyph->bitmap_top) + int32_t(plain.rows / 2);
    const int32_t strokedStem =
        rowInk(&raster.pixels[size_t(middleRow) * size_t(raster.width) * 4 + 3], raster.width, 4);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    const float strokeWidth = systemTextStrokeWidth(144.0f);
    EXPECT_NEAR(float(strokedStem - plainStem), strokeWidth, 1.5f);
}

TEST(SystemText, ARasterWiderThanTheLargestTextureIsCut) {
    const std::string longText(400, 'W');
    const SystemTextLayout layout = layoutSystemText(longText.c_str(), 144.0f);
    ASSERT_GT(layout.width, float(kSystemTextMaxSide));
    const SystemTextRaster raster = rasterizeSystemText(longText.c_str(), 144.0f);
    EXPECT_EQ(raster.width, kSystemTextMaxSide);
    EXPECT_EQ(raster.height, int32_t(layout.height));
    EXPECT_EQ(raster.pixels.size(), size_t(raster.width) * size_t(raster.height) * 4);
    EXPECT_GT(inkOf(raster), 0u);
}

// Keeps what the drawer asks of the graphic.
class QuadGraphic : public Graphic {
public:
    void multiplyColor(float r, float g, float b) override { colours.push_back({r, g, b}); }
    void drawQuad(Texture* texture, float x, float y, float w, float h, float tu0, float tv0, float tu1, float tv1,
                  float) override {
        quads.push_back({x, y, w, h, tu0, tv0, tu1, tv1});
        textures.push_back(texture);
    }
    std::vector<std::vector<float>> colours, quads;
    std::vector<Texture*> textures;
};

TEST(SystemFontDrawer, RastersAtFourTimesThreeQuartersOfTheSizeAndDrawsAQuarterSizedQuad) {
    IOSTextDrawer drawer(1.0f, 1.0f, 1.0f, 1.0f);
    drawer.setSize(48.0f);
    drawer.setText("Hello");
    const IOSTextDrawer::Bitmap bitmap = IOSTextDrawer::rasterizeText("Hello", 144.0f);
    ASSERT_NE(drawer.getTexture(), nullptr);
    EXPECT_EQ(drawer.getTextureWidth(), bitmap.width);
    EXPECT_EQ(drawer.getTextureHeight(), bitmap.height);
    EXPECT_EQ(drawer.getTexture()->getWidth(), bitmap.width);
    EXPECT_NE(drawer.getTexture()->getFlags() & 0x2000u, 0u) << "marked premultiplied";
    QuadGraphic graphic;
    drawer.draw(graphic);
    const float w = float(bitmap.width) / 4.0f, h = float(bitmap.height) / 4.0f;
    ASSERT_EQ(graphic.quads.size(), 1u);
    EXPECT_EQ(graphic.quads[0], (std::vector<float>{0.0f, 0.0f, w, h, 0.0f, 0.0f, float(bitmap.width),
                                                    float(bitmap.height)}));
    EXPECT_EQ(graphic.textures[0], drawer.getTexture());
    // Measures are the platform's at the same point size, divided by four.
    const Vector2 measured = drawer.measureText("Hello");
    const Vector2 platform = IOSTextDrawer::measureSystemText("Hello", 144.0f);
    EXPECT_FLOAT_EQ(measured.x, platform.x / 4.0f);
    EXPECT_FLOAT_EQ(measured.y, platform.y / 4.0f);
    EXPECT_FLOAT_EQ(drawer.getTextWidth("Hello"), measured.x);
    EXPECT_FLOAT_EQ(drawer.getTextHeight("Hello"), measured.y);
    float lineWidth = 0.0f;
    const char* text = "Hi\nthere";
    EXPECT_EQ(drawer.measureLine(text, lineWidth), text + std::strlen(text));
    EXPECT_FLOAT_EQ(lineWidth, drawer.measureText(text).x);
    EXPECT_FLOAT_EQ(drawer.getLineAdvance(), IOSTextDrawer::measureSystemText("one line", 144.0f).y / 4.0f);
    EXPECT_FLOAT_EQ(drawer.getLineHeight(), 48.0f);
    EXPECT_TRUE(drawer.canRender("\xEE\x80\x80"));
}

TEST(SystemFontDrawer, AlignmentAndColour) {
    IOSTextDrawer drawer(1.0f, 1.0f, 1.0f, 1.0f);
    drawer.setSize(48.0f);
    drawer.setText("Align");
    const float w = float(drawer.getTextureWidth()) / 4.0f, h = float(drawer.getTextureHeight()) / 4.0f;
    const struct {
        uint32_t flags;
        float x, y;
    } rows[] = {
        {0, 0.0f, 0.0f},
        {TextDrawer::AlignRight | TextDrawer::AlignCentreX, float(int32_t(-w)), 0.0f},
        {TextDrawer::AlignCentreX, float(int32_t(-0.5f * w)), 0.0f},
        {TextDrawer::AlignBottom | TextDrawer::AlignMiddleY, 0.0f, float(int32_t(-h))},
        {TextDrawer::AlignMiddleY, 0.0f, float(int32_t(-0.5f * h))},
    };
    const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    drawer.setColor(red);
    for (const auto& row : rows) {
        drawer.setFlags(row.flags);
        QuadGraphic graphic;
        drawer.draw(graphic);
        ASSERT_EQ(graphic.quads.size(), 1u) << row.flags;
        EXPECT_EQ(graphic.quads[0][0], row.x) << row.flags;
        EXPECT_EQ(graphic.quads[0][1], row.y) << row.flags;
        // The colour set on the drawer takes no part: the draw colour (white) does.
        EXPECT_EQ(graphic.colours, (std::vector<std::vector<float>>{{1.0f, 1.0f, 1.0f}}));
    }
}

TEST(SystemFontDrawer, NullEmptyAndOneSpaceLeaveNoTexture) {
    IOSTextDrawer drawer(1.0f, 1.0f, 1.0f, 1.0f);
    drawer.setSize(48.0f);
    for (const char* text : {static_cast<const char*>(nullptr), "", " "}) {
        drawer.setText("before");
        ASSERT_NE(drawer.getTexture(), nullptr);
        drawer.setText(text);
        EXPECT_EQ(drawer.getTexture(), nullptr);
        EXPECT_STREQ(drawer.getText(), text ? text : "");
        QuadGraphic graphic;
        drawer.draw(graphic);
        EXPECT_TRUE(graphic.quads.empty());
        EXPECT_TRUE(graphic.colours.empty());
    }
    // The display form is ignored: the engine shapes the source form itself.
    drawer.setDisplayText("display", "source");
    EXPECT_STREQ(drawer.getText(), "source");
}

} // namespace
