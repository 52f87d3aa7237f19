// The game's fonts in a frame: the program runs headless for a few frames of a state that draws
// three lines through the font registry: a Latin loading tip in LUCKIEST_GUY_FONT, an Arabic text
// of the table in SMART_OS_FONT in Arabic (drawn by ar_arial from its display form), and "Go", an
// emoji and an Arabic word in SMART_OS_FONT, which only the system font can draw. Each line must
// have ink, all of it inside its measured block; the system-font line must match a reference made
// here with HarfBuzz (run directions given by hand) and FreeType with the same stroke. The picture
// is kept as test-data/text/fonts.png.

#include "engine/app/GameState.h"
#include "engine/core/device/DeviceMgr.h"
#include "engine/graphics/Graphic.h"
#include "engine/graphics/SpriteBatcher.h"
#include "engine/text/BasicTextDrawer.h"
#include "engine/text/BidiText.h"
#include "engine/text/TextDrawerRegistry.h"
#include "engine/text/TextMgr.h"
#include "game/fonts/GameFonts.h"
#include "game/root/GAMEApplication.h"
#include "platform/IOSTextDrawer.h"
#include "platform/SystemText.h"

#include "support/BasicProgramServices.h"
#include "support/ShellScreenshot.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H
#include <hb-ft.h>
#include <hb.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace Kesto;

namespace {

const char kArabicWord[] = "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7"; // marhaba
const std::string kSystemLine = std::string("Go \xF0\x9F\x98\x80 ") + kArabicWord;

// What the last frame drew, kept for the checks after the run (the drawers go with the state).
struct LineInfo {
    float x = 0.0f, y = 0.0f; // origin, logical units
    Vector2 size;             // measured block, logical units
    float offsetY = 0.0f;     // a bitmap drawer's own offset
};
LineInfo g_lines[3];
bool g_systemLineDrawnBySystemFont = false;
bool g_arabicLineDrawnByArArial = false;
int32_t g_systemTextureWidth = 0, g_systemTextureHeight = 0, g_systemFactor = 4;
float g_systemSize = 0.0f;
float g_pixelsPerUnit = 1.0f;

class FontState : public GameState {
public:
    void paintState(Graphic* graphic) override {
        graphic->clear(Color4{0.0f, 0.0f, 0.0f, 1.0f}, 1, true, true);
        g_pixelsPerUnit = float(DeviceMgr::getSingleton()->getPhysicalHeight()) /
                          float(DeviceMgr::getSingleton()->getLogicalHeight());
        if (!m_drawers[0]) build();
        // The texts are given again each frame: a smart drawer chooses among the fonts that have
        // loaded by then.
        setTexts();
        Graphic* batcher = graphic->getSpriteBatcher();
        ASSERT_NE(batcher, nullptr);
        batcher->beginPaint();
        for (size_t i = 0; i < 3; ++i) {
            g_lines[i].size = m_drawers[i]->measureCurrentText();
            batcher->pushState();
            batcher->translate(g_lines[i].x, g_lines[i].y, 0.0f);
            m_drawers[i]->draw(*batcher);
            batcher->popState();
        }
        batcher->endPaint();
    }

private:
    void build() {
        TextMgr* texts = TextMgr::getSingleton();
        ASSERT_NE(texts, nullptr);
        const float unit = 1.0f / g_pixelsPerUnit;
        texts->setLanguageAt(0, TextMgr::kEnglish);
        m_tip = texts->getStringValue("LOADING_TIPS_001");
        m_drawers[0].reset(getTextDrawer(GameFonts::LUCKIEST_GUY_FONT));
        ASSERT_NE(m_drawers[0], nullptr);
        m_drawers[0]->setSize(28.0f * unit);
        g_lines[0].offsetY = dynamic_cast<BasicTextDrawer&>(*m_drawers[0]).offsetY;

        texts->setLanguageAt(0, TextMgr::kArabic);
        m_arabic = texts->getStringValue("STR_CONNECTION_FAILED_TITLE");
        m_arabicDisplay = bidiProcess(m_arabic.c_str(), 1);
        m_drawers[1].reset(getTextDrawer(GameFonts::SMART_OS_FONT));
        m_drawers[2].reset(getTextDrawer(GameFonts::SMART_OS_FONT));
        texts->setLanguageAt(0, TextMgr::kEnglish);
        ASSERT_NE(m_drawers[1], nullptr);
        ASSERT_NE(m_drawers[2], nullptr);
        for (size_t i = 1; i < 3; ++i) m_drawers[i]->setSize(48.0f * unit);
        const float y[3] = {80.0f, 200.0f, 340.0f};
        for (size_t i = 0; i < 3; ++i) {
            g_lines[i].x = 40.0f * unit;
            g_lines[i].y = y[i] * unit;
        }
    }

    void setTexts() {
        m_drawers[0]->setText(m_tip.c_str());
        m_drawers[1]->setDisplayText(m_arabicDisplay.c_str(), m_arabic.c_str());
        auto& arabic = dynamic_cast<SmartTextDrawer&>(*m_drawers[1]);
        g_arabicLineDrawnByArArial = arabic.getCurrent() == arabic.getDrawers()[1];
        if (auto* basic = dynamic_cast<BasicTextDrawer*>(arabic.getCurrent())) g_lines[1].offsetY = basic->offsetY;
        m_drawers[2]->setText(kSystemLine.c_str());
        auto* system = dynamic_cast<IOSTextDrawer*>(dynamic_cast<SmartTextDrawer&>(*m_drawers[2]).getCurrent());
        g_systemLineDrawnBySystemFont = system != nullptr;
        if (system) {
            g_systemTextureWidth = system->getTextureWidth();
            g_systemTextureHeight = system->getTextureHeight();
            g_systemFactor = system->getFactor();
            g_systemSize = system->getSize();
        }
    }

    std::unique_ptr<TextDrawer> m_drawers[3];
    std::string m_tip, m_arabic, m_arabicDisplay;
};

class FontApplication : public GAMEApplication {
public:
    GameState* createState(int32_t kind) override { return kind == 0 ? new FontState() : GAMEApplication::createState(kind); }
};

// The system-font line rendered straight with HarfBuzz and FreeType at the raster's point size:
// "Go <emoji> " shaped left to right, then the Arabic word shaped right to left, stroked and
// filled as the platform layer does. Coverage per texel, w x h.
std::vector<uint8_t> referenceRaster(float pointSize, int32_t w, int32_t h) {
    std::vector<uint8_t> mask(size_t(w) * size_t(h), 0);
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    EXPECT_EQ(FT_Init_FreeType(&library), 0);
    EXPECT_EQ(FT_New_Face(library, systemTextFacePath(0), 0, &face), 0);
    FT_Set_Char_Size(face, 0, FT_F26Dot6(pointSize * 64.0f), 72, 72);
    hb_font_t* font = hb_ft_font_create_referenced(face);
    hb_ft_font_set_load_flags(font, FT_LOAD_NO_HINTING);
    FT_Stroker stroker = nullptr;
    FT_Stroker_New(library, &stroker);
    FT_Stroker_Set(stroker, FT_Fixed(std::lround(pointSize * 0.015f * 64.0f)), FT_STROKER_LINECAP_ROUND,
                   FT_STROKER_LINEJOIN_ROUND, 0);
    const int32_t baseline = int32_t(std::lround(float(face->size->metrics.ascender) / 64.0f));
    float pen = pointSize * 0.015f;
    const struct {
        std::string text;
        hb_direction_t direction;
    } runs[] = {{"Go \xF0\x9F\x98\x80 ", HB_DIRECTION_LTR}, {kArabicWord, HB_DIRECTION_RTL}};
    for (const auto& run : runs) {
        hb_buffer_t* buffer = hb_buffer_create();
        hb_buffer_add_utf8(buffer, run.text.c_str(), -1, 0, -1);
        hb_buffer_set_direction(buffer, run.direction);
        hb_buffer_guess_segment_properties(buffer);
        hb_shape(font, buffer, nullptr, 0);
        unsigned count = 0;
        const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
        const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
        for (unsigned i = 0; i < count; ++i) {
            FT_Load_Glyph(face, infos[i].codepoint, FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING);
            FT_Vector origin{FT_Pos(std::lround((pen + float(positions[i].x_offset) / 64.0f) * 64.0f)), 0};
            for (int stroke = 0; stroke < 2; ++stroke) {
                FT_Glyph glyph = nullptr;
                FT_Get_Glyph(face->glyph, &glyph);
                if (stroke) FT_Glyph_Stroke(&glyph, stroker, 1);
                FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, &origin, 1);
                const FT_BitmapGlyph bitmap = reinterpret_cast<FT_BitmapGlyph>(glyph);
                for (int32_t y = 0; y < int32_t(bitmap->bitmap.rows); ++y)
                    for (int32_t x = 0; x < int32_t(bitmap->bitmap.width); ++x) {
                        const int32_t px = bitmap->left + x, py = baseline - bitmap->top + y;
                        if (px < 0 || py < 0 || px >= w || py >= h) continue;
                        uint8_t& m = mask[size_t(py) * size_t(w) + size_t(px)];
                        m = std::max(m, bitmap->bitmap.buffer[y * bitmap->bitmap.pitch + x]);
                    }
                FT_Done_Glyph(glyph);
            }
            pen += float(positions[i].x_advance) / 64.0f;
        }
        hb_buffer_destroy(buffer);
    }
    FT_Stroker_Done(stroker);
    hb_font_destroy(font);
    FT_Done_FreeType(library);
    return mask;
}

TEST(GameFontsScreenshot, ThreeLinesHaveInkInsideTheirBlocksAndTheSystemLineMatchesTheReference) {
    KestoTest::BasicProgramServices services;
    const KestoTest::ShotImage image = KestoTest::runShellScreenshot(
        true, "text", "fonts.png", "8", services, []() -> GAMEApplication* { return new FontApplication(); });
    ASSERT_GT(image.width, 0u);
    EXPECT_TRUE(g_arabicLineDrawnByArArial);
    EXPECT_TRUE(g_systemLineDrawnBySystemFont);
    const float ppu = g_pixelsPerUnit;
    auto drawn = [&](long x, long y) {
        const unsigned char* p = &image.rgba[(size_t(y) * image.width + size_t(x)) * 4];
        return p[0] > 64 || p[1] > 64 || p[2] > 64;
    };

    // Blocks in screen pixels, two pixels of slack; the bitmap drawers' offsets move theirs.
    struct Block {
        long x0, y0, x1, y1;
    };
    std::vector<Block> blocks;
    for (const LineInfo& line : g_lines) {
        const float top = line.y + line.offsetY;
        blocks.push_back({long(std::floor(line.x * ppu)) - 2, long(std::floor(top * ppu)) - 2,
                          long(std::ceil((line.x + line.size.x) * ppu)) + 2,
                          long(std::ceil((top + line.size.y) * ppu)) + 2});
    }
    std::vector<size_t> inkPerLine(3, 0);
    size_t outside = 0;
    for (long y = 0; y < long(image.height); ++y)
        for (long x = 0; x < long(image.width); ++x) {
            if (!drawn(x, y)) continue;
            bool inside = false;
            for (size_t i = 0; i < blocks.size(); ++i)
                if (x >= blocks[i].x0 && x < blocks[i].x1 && y >= blocks[i].y0 && y < blocks[i].y1) {
                    ++inkPerLine[i];
                    inside = true;
                }
            outside += !inside;
        }
    for (size_t i = 0; i < 3; ++i) EXPECT_GT(inkPerLine[i], 300u) << "line " << i;
    EXPECT_EQ(outside, 0u) << "ink outside the measured blocks";

    // The system-font line against the reference, texel by screen pixel.
    const int32_t w = g_systemTextureWidth, h = g_systemTextureHeight;
    ASSERT_GT(w, 0);
    const std::vector<uint8_t> reference = referenceRaster(float(g_systemFactor) * g_systemSize * 0.75f, w, h);
    const float texelsPerPixel = float(g_systemFactor) / ppu;
    size_t both = 0, either = 0;
    const Block& b = blocks[2];
    for (long y = std::max(0L, b.y0); y < std::min(long(image.height), b.y1); ++y)
        for (long x = std::max(0L, b.x0); x < std::min(long(image.width), b.x1); ++x) {
            const long tx = long((float(x) + 0.5f - g_lines[2].x * ppu) * texelsPerPixel);
            const long ty = long((float(y) + 0.5f - g_lines[2].y * ppu) * texelsPerPixel);
            const bool expected = tx >= 0 && ty >= 0 && tx < w && ty < h && reference[size_t(ty) * size_t(w) + size_t(tx)] > 64;
            const bool ink = drawn(x, y);
            both += ink && expected;
            either += ink || expected;
        }
    const double iou = either ? double(both) / double(either) : 0.0;
    EXPECT_GE(iou, 0.8) << "intersection over union with the reference";
    std::printf("game fonts: ink per line %zu %zu %zu, system line intersection over union %.3f\n", inkPerLine[0],
                inkPerLine[1], inkPerLine[2], iou);
}

} // namespace
