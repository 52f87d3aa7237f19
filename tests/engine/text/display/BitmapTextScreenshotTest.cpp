// Real text in a frame: the program runs headless for a few frames of a state that draws one line
// with the bitmap drawer through the game's sprite batcher, in the font baked from DejaVu Sans at
// 32 px. The ink must lie inside the glyph quads and match FreeType's own rendering of the line.
// The picture is kept as test-data/text/bitmap.png.

#include "engine/app/GameState.h"
#include "engine/core/device/DeviceMgr.h"
#include "engine/files/FileMgr.h"
#include "engine/graphics/Graphic.h"
#include "engine/graphics/GraphicWrapper.h"
#include "engine/graphics/SpriteBatcher.h"
#include "engine/text/BasicTextDrawer.h"
#include "engine/text/FontResource.h"
#include "game/root/GAMEApplication.h"
#include "game/root/GameStartupServices.h"

#include "support/BasicProgramServices.h"
#include "support/ShellScreenshot.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace Kesto;

namespace {

const char kLine[] = "Gulper AVWA 42 quick!";
constexpr float kPixelSize = 32.0f;
constexpr float kOriginX = 60.0f, kOriginY = 200.0f; // screen pixels

// Passes every call on to the batcher and keeps the glyph quads (logical units).
class QuadRecorder : public GraphicWrapper {
public:
    using GraphicWrapper::GraphicWrapper;
    void drawQuad(Texture* texture, float x, float y, float w, float h, float tu0, float tv0, float tu1, float tv1,
                  float z) override {
        quads.push_back({x, y, w, h});
        GraphicWrapper::drawQuad(texture, x, y, w, h, tu0, tv0, tu1, tv1, z);
    }
    struct Rect {
        float x, y, w, h;
    };
    std::vector<Rect> quads;
};

std::vector<QuadRecorder::Rect> g_quads; // of the last frame
float g_pixelsPerUnit = 1.0f;

class TextState : public GameState {
public:
    void paintState(Graphic* graphic) override {
        graphic->clear(Color4{0.0f, 0.0f, 0.0f, 1.0f}, 1, true, true);
        const float pixelHeight = float(DeviceMgr::getSingleton()->getPhysicalHeight());
        const float logicalHeight = float(DeviceMgr::getSingleton()->getLogicalHeight());
        g_pixelsPerUnit = pixelHeight / logicalHeight;
        if (!m_drawer) {
            // The baked fonts live in the build's test data, not in the resource tree.
            const std::string root = FileMgr::getRoot();
            FileMgr::setRoot((std::string(std::getenv("GULPER_BINARY_ROOT")) + "/test-data/fonts/").c_str());
            m_drawer = std::make_unique<BasicTextDrawer>("gfx/Fonts/dejavu_sans_32.fnt");
            FileMgr::setRoot(root.c_str());
            m_drawer->setText(kLine);
        }
        // 32 screen pixels high, whatever the logical size.
        m_drawer->setSize(kPixelSize / g_pixelsPerUnit);
        m_drawer->offsetX = kOriginX / g_pixelsPerUnit;
        m_drawer->offsetY = kOriginY / g_pixelsPerUnit;
        Graphic* batcher = graphic->getSpriteBatcher();
        ASSERT_NE(batcher, nullptr);
        QuadRecorder recorder(batcher);
        batcher->beginPaint();
        m_drawer->draw(recorder);
        batcher->endPaint();
        g_quads = recorder.quads;
    }

private:
    std::unique_ptr<BasicTextDrawer> m_drawer;
};

class TextApplication : public GAMEApplication {
public:
    GameState* createState(int32_t kind) override { return kind == 0 ? new TextState() : GAMEApplication::createState(kind); }
};

// FreeType's rendering of the line at the same pen positions as the baker's metrics give.
std::vector<uint8_t> freeTypeMask(unsigned width, unsigned height) {
    std::vector<uint8_t> mask(size_t(width) * height, 0);
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    EXPECT_EQ(FT_Init_FreeType(&library), 0);
    EXPECT_EQ(FT_New_Face(library, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0, &face), 0);
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(kPixelSize));
    const int ascender = int(face->size->metrics.ascender >> 6);
    int pen = 0;
    for (size_t i = 0; kLine[i]; ++i) {
        FT_Load_Char(face, FT_ULong(kLine[i]), FT_LOAD_RENDER);
        const FT_GlyphSlot slot = face->glyph;
        for (unsigned y = 0; y < slot->bitmap.rows; ++y)
            for (unsigned x = 0; x < slot->bitmap.width; ++x) {
                const long px = long(kOriginX) + pen + slot->bitmap_left + long(x);
                const long py = long(kOriginY) + ascender - slot->bitmap_top + long(y);
                if (px >= 0 && py >= 0 && px < long(width) && py < long(height) &&
                    slot->bitmap.buffer[y * unsigned(slot->bitmap.pitch) + x] > 64)
                    mask[size_t(py) * width + size_t(px)] = 1;
            }
        int advance = int((slot->advance.x + 32) >> 6);
        if (kLine[i + 1]) {
            FT_Vector kern{};
            FT_Get_Kerning(face, FT_Get_Char_Index(face, FT_ULong(kLine[i])), FT_Get_Char_Index(face, FT_ULong(kLine[i + 1])),
                           FT_KERNING_DEFAULT, &kern);
            advance += int(kern.x >= 0 ? (kern.x + 32) >> 6 : -((-kern.x + 32) >> 6));
        }
        pen += advance;
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return mask;
}

TEST(BitmapTextScreenshot, InkLiesInTheGlyphQuadsAndMatchesFreeType) {
    KestoTest::BasicProgramServices services;
    const KestoTest::ShotImage image = KestoTest::runShellScreenshot(
        true, "text", "bitmap.png", "3", services, []() -> GAMEApplication* { return new TextApplication(); });
    ASSERT_GT(image.width, 0u);
    ASSERT_EQ(g_quads.size(), std::string(kLine).size()); // one quad per glyph, empty ones for spaces
    std::vector<uint8_t> inQuad(size_t(image.width) * image.height, 0);
    for (const auto& q : g_quads) {
        const long x0 = long(std::floor(q.x * g_pixelsPerUnit)) - 1, y0 = long(std::floor(q.y * g_pixelsPerUnit)) - 1;
        const long x1 = long(std::ceil((q.x + q.w) * g_pixelsPerUnit)) + 1;
        const long y1 = long(std::ceil((q.y + q.h) * g_pixelsPerUnit)) + 1;
        for (long y = std::max(0L, y0); y < std::min(long(image.height), y1); ++y)
            for (long x = std::max(0L, x0); x < std::min(long(image.width), x1); ++x) inQuad[size_t(y) * image.width + size_t(x)] = 1;
    }
    const std::vector<uint8_t> expected = freeTypeMask(image.width, image.height);
    size_t ink = 0, outside = 0, both = 0, either = 0;
    for (size_t i = 0; i < inQuad.size(); ++i) {
        const unsigned char* p = &image.rgba[i * 4];
        const bool drawn = p[0] > 64 || p[1] > 64 || p[2] > 64;
        ink += drawn;
        if (drawn && !inQuad[i]) ++outside;
        both += drawn && expected[i];
        either += drawn || expected[i];
    }
    EXPECT_GT(ink, 500u);
    EXPECT_EQ(outside, 0u) << "ink outside the glyph quads";
    const double iou = either ? double(both) / double(either) : 0.0;
    EXPECT_GE(iou, 0.8) << "intersection over union with FreeType's rendering";
    std::printf("bitmap text: %zu ink pixels, intersection over union %.3f\n", ink, iou);
}

} // namespace
