// Text views in a frame: the program runs headless for a few frames of a state that paints three
// views through the game's fonts: an English loading tip wrapped and shrunk into a box, an Arabic
// title of the ar table aligned naturally (right to left, so against the box's right edge) and a
// truncated label. Once the fonts have loaded the state lays every view out again through the
// application's registry, as a change of language does. Each view's ink must lie inside its box
// (a truncated text may pass it by its last kept character, as truncation allows), the Arabic ink
// must end at the box's right edge and the label must end in the marker's two dots. The picture is
// kept as test-data/text/textview.png.

#include "engine/app/GameState.h"
#include "engine/core/device/DeviceMgr.h"
#include "engine/graphics/Graphic.h"
#include "engine/graphics/SpriteBatcher.h"
#include "engine/text/FontResource.h"
#include "engine/text/TextDrawer.h"
#include "engine/text/TextMgr.h"
#include "engine/text/TextView.h"
#include "game/fonts/GameFonts.h"
#include "game/root/GAMEApplication.h"

#include "support/BasicProgramServices.h"
#include "support/ShellScreenshot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace Kesto;

namespace {

enum { kParagraph,
       kArabic,
       kLabel,
       kViewCount };

// What the last frame painted, kept for the checks after the run.
struct ViewInfo {
    float anchorX = 0.0f, anchorY = 0.0f;
    AARectangle box;
    std::string source;       // the view's text
    std::string shown;        // the drawer's text
    float markerWidth = 0.0f; // the truncation marker's width, logical units, as drawn
    float overshoot = 0.0f;   // how far a truncated text may pass the box: its last kept character
};
ViewInfo g_views[kViewCount];
float g_pixelsPerUnit = 1.0f;
bool g_reloaded = false;
bool g_registryMade = false;

class ViewState : public GameState {
public:
    void paintState(Graphic* graphic) override {
        graphic->clear(Color4{0.0f, 0.0f, 0.0f, 1.0f}, 1, true, true);
        g_pixelsPerUnit = float(DeviceMgr::getSingleton()->getPhysicalHeight()) /
                          float(DeviceMgr::getSingleton()->getLogicalHeight());
        ++m_frame;
        if (!m_views[0]) build();
        // The fonts load on the loading thread: once they have, every view is laid out again.
        if (!g_reloaded && m_frame >= 2 && FontResourceMgr::getInstance()->getPendingRequestCount() == 0) {
            TextView::reloadAll();
            g_reloaded = true;
        }
        Graphic* batcher = graphic->getSpriteBatcher();
        ASSERT_NE(batcher, nullptr);
        batcher->beginPaint();
        for (size_t i = 0; i < kViewCount; ++i) {
            m_views[i]->paint(batcher);
            ViewInfo& info = g_views[i];
            info.box = m_views[i]->getBoundingBox();
            info.source = m_views[i]->getText() ? m_views[i]->getText() : "";
            TextDrawer* drawer = m_views[i]->getDrawer();
            info.shown = drawer && drawer->getText() ? drawer->getText() : "";
            info.markerWidth = drawer ? drawer->getTextWidth(truncationMarker) * m_views[i]->getScaleX() : 0.0f;
            // Truncation appends characters while the text is narrower than the width less the
            // marker, so the last one kept may reach past the box (ASCII here).
            const size_t cut = info.shown.size() >= 3 ? info.shown.size() - 3 : 0;
            info.overshoot = drawer && m_views[i]->getLayoutMode() == TruncateEnd
                                 ? drawer->getTextWidth(info.shown.substr(cut, 1).c_str()) * m_views[i]->getScaleX()
                                 : 0.0f;
        }
        batcher->endPaint();
    }

private:
    void build() {
        g_registryMade = TextViewRegistry::getInstance() != nullptr;
        TextMgr* texts = TextMgr::getSingleton();
        ASSERT_NE(texts, nullptr);
        const float unit = 1.0f / g_pixelsPerUnit; // one screen pixel
        const struct {
            uint32_t font;
            int32_t language;
            const char* key;
            uint32_t flags;
            int32_t mode;
            float size, x, y, w, h; // screen pixels
        } specs[kViewCount] = {
            {GameFonts::LUCKIEST_GUY_FONT, TextMgr::kEnglish, "LOADING_TIPS_001", 0, WrappedShrink, 40, 40, 30, 330,
             110},
            // The baked Arabic glyphs keep three font units (of 48) right of their ink: at 30 px
            // that is under two pixels.
            {GameFonts::SMART_OS_FONT, TextMgr::kArabic, "STR_CONNECTION_FAILED_TITLE", AlignNatural, Block, 30, 40,
             190, 500, 60},
            {GameFonts::LUCKIEST_GUY_FONT, TextMgr::kEnglish, "STR_CONNECTION_FAILED_TEXT", 0, TruncateEnd, 40, 40,
             300, 300, 60},
        };
        for (size_t i = 0; i < kViewCount; ++i) {
            const auto& s = specs[i];
            texts->setLanguageAt(0, s.language);
            m_views[i] = std::make_unique<TextView>(s.font, nullptr, s.flags, s.mode, int32_t(s.size * unit),
                                                    AARectangle(0.0f, 0.0f, s.w * unit, s.h * unit));
            m_views[i]->setTextKey(s.key);
            m_views[i]->setAnchor(s.x * unit, s.y * unit);
            g_views[i].anchorX = s.x * unit;
            g_views[i].anchorY = s.y * unit;
        }
        texts->setLanguageAt(0, TextMgr::kEnglish);
        for (auto& view : m_views) {
            view->load();
            view->start();
        }
    }

    std::unique_ptr<TextView> m_views[kViewCount];
    int m_frame = 0;
};

class ViewApplication : public GAMEApplication {
public:
    GameState* createState(int32_t kind) override { return kind == 0 ? new ViewState() : GAMEApplication::createState(kind); }
};

TEST(TextViewScreenshot, InkStaysInsideTheBoxesArabicEndsAtTheRightEdgeTheLabelEndsInDots) {
    KestoTest::BasicProgramServices services;
    const KestoTest::ShotImage image = KestoTest::runShellScreenshot(
        true, "text", "textview.png", "8", services, []() -> GAMEApplication* { return new ViewApplication(); });
    ASSERT_GT(image.width, 0u);
    EXPECT_TRUE(g_registryMade) << "the application makes the registry of text views";
    EXPECT_TRUE(g_reloaded);
    const float ppu = g_pixelsPerUnit;
    auto drawn = [&](long x, long y) {
        const unsigned char* p = &image.rgba[(size_t(y) * image.width + size_t(x)) * 4];
        return p[0] > 64 || p[1] > 64 || p[2] > 64;
    };
    struct Rect {
        long x0, y0, x1, y1; // screen pixels, x1 and y1 excluded
    };
    std::vector<Rect> boxes;
    for (const ViewInfo& v : g_views)
        boxes.push_back({long(std::floor((v.anchorX + v.box.minX) * ppu)), long(std::floor((v.anchorY + v.box.minY) * ppu)),
                         long(std::ceil((v.anchorX + v.box.maxX + v.overshoot) * ppu)),
                         long(std::ceil((v.anchorY + v.box.maxY) * ppu))});
    // Ink per view and ink outside every box.
    std::vector<Rect> ink(kViewCount, Rect{long(image.width), long(image.height), -1, -1});
    std::vector<size_t> inkCount(kViewCount, 0);
    size_t outside = 0;
    Rect outsideInk{long(image.width), long(image.height), -1, -1};
    for (long y = 0; y < long(image.height); ++y)
        for (long x = 0; x < long(image.width); ++x) {
            if (!drawn(x, y)) continue;
            bool inside = false;
            for (size_t i = 0; i < kViewCount; ++i) {
                const Rect& b = boxes[i];
                if (x < b.x0 || x >= b.x1 || y < b.y0 || y >= b.y1) continue;
                inside = true;
                ++inkCount[i];
                ink[i] = {std::min(ink[i].x0, x), std::min(ink[i].y0, y), std::max(ink[i].x1, x + 1), std::max(ink[i].y1, y + 1)};
            }
            if (!inside) {
                ++outside;
                outsideInk = {std::min(outsideInk.x0, x), std::min(outsideInk.y0, y), std::max(outsideInk.x1, x + 1),
                              std::max(outsideInk.y1, y + 1)};
            }
        }
    for (size_t i = 0; i < kViewCount; ++i) {
        EXPECT_GT(inkCount[i], 300u) << "view " << i << ": " << g_views[i].source;
        std::printf("view %zu: box %ld,%ld-%ld,%ld ink %ld,%ld-%ld,%ld (%zu pixels): \"%s\"\n", i, boxes[i].x0,
                    boxes[i].y0, boxes[i].x1, boxes[i].y1, ink[i].x0, ink[i].y0, ink[i].x1, ink[i].y1, inkCount[i],
                    g_views[i].shown.c_str());
    }
    EXPECT_EQ(outside, 0u) << "ink outside the views' boxes, within " << outsideInk.x0 << "," << outsideInk.y0 << "-"
                           << outsideInk.x1 << "," << outsideInk.y1;

    // The paragraph needed more than one line.
    EXPECT_NE(g_views[kParagraph].shown.find('\n'), std::string::npos);
    // Right to left against the right edge.
    EXPECT_NEAR(double(ink[kArabic].x1), double(boxes[kArabic].x1), 2.0);

    // The label was cut: its text ends in the marker, and the ink of the marker's width at its
    // right end lies in the lower half of the line: dots, not letters.
    const ViewInfo& label = g_views[kLabel];
    ASSERT_GE(label.shown.size(), 2u);
    EXPECT_EQ(label.shown.substr(label.shown.size() - 2), "..");
    EXPECT_NE(label.shown, label.source);
    const Rect& b = boxes[kLabel];
    const long dotsFrom = ink[kLabel].x1 - long(0.8f * label.markerWidth * ppu);
    const long middle = (ink[kLabel].y0 + ink[kLabel].y1) / 2;
    size_t dotInk = 0, highInk = 0;
    for (long y = b.y0; y < b.y1; ++y)
        for (long x = dotsFrom; x < ink[kLabel].x1; ++x) {
            if (!drawn(x, y)) continue;
            ++dotInk;
            highInk += y < middle;
        }
    EXPECT_GT(dotInk, 20u);
    EXPECT_EQ(highInk, 0u) << "ink above the middle of the line among the dots";
}

} // namespace
