// A scrolled list in frames: the program runs headless with a state that shows a column of ten
// buttons (a filled panel with the text "ITEM n") in a rectangle three buttons high at the centre
// of the screen. From a scripted frame the Down key is held on the keyboard (the desktop's
// controller) until the list reaches its end. Ink lies only inside the rectangle (the bar's strip
// is its right edge), the last button shows and the thumb sits at the bottom of its strip. The
// picture is kept as test-data/menus/scroll.png.

#include "engine/app/GameState.h"
#include "engine/core/device/DeviceMgr.h"
#include "engine/graphics/Graphic.h"
#include "engine/graphics/SpriteBatcher.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollableMenu.h"
#include "game/fonts/GameFonts.h"
#include "game/root/GAMEApplication.h"
#include "game/root/GameStartupServices.h"

#include "support/ShellScreenshot.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace Kesto;

namespace {

constexpr int kButtons = 10;
constexpr float kPitch = 100.0f;     // list units from one button to the next
constexpr float kHalfWidth = 150.0f; // of the rectangle
constexpr int kDownAt = 5;           // the update that pushes the key's press
constexpr int kPanel[3] = {24, 32, 120};

struct Seen {
    bool built = false;
    float logicalW = 0.0f, logicalH = 0.0f;
    float position = -1.0f, maximum = -1.0f;
};
Seen g_seen;

// A button's face: a filled panel 280 x 80 around its origin.
class Panel : public GameElement {
public:
    void paint(Graphic* graphic) override {
        graphic->setColor(kPanel[0] / 255.0f, kPanel[1] / 255.0f, kPanel[2] / 255.0f);
        graphic->fillRect(-140.0f, -40.0f, 280.0f, 80.0f);
        graphic->setColor(1.0f, 1.0f, 1.0f);
    }
    AARectangle getBoundingBox() override { return AARectangle(-140.0f, -40.0f, 140.0f, 40.0f); }
};

// The column: ten buttons, one below the other.
class Column : public GameElement {
public:
    int32_t execute(int64_t dt) override {
        for (auto& b : buttons) b->execute(dt);
        return -1;
    }
    void paint(Graphic* graphic) override {
        for (auto& b : buttons) b->paint(graphic);
    }
    AARectangle getBoundingBox() override { return AARectangle(-kHalfWidth, 0.0f, kHalfWidth, kPitch * kButtons); }
    std::vector<std::unique_ptr<Button>> buttons;
};

class ScrollState : public GameState {
public:
    ~ScrollState() override {
        for (auto& b : m_column.buttons) b->unload();
    }

    int32_t update(int64_t) override {
        ++m_frame;
        if (!m_list) build();
        if (m_frame == kDownAt) pushDown();
        m_list->execute(16);
        g_seen.position = m_list->vertical().motion.position;
        g_seen.maximum = m_list->vertical().motion.maximum;
        return -1;
    }

    void paintState(Graphic* graphic) override {
        graphic->clear(Color4{0.0f, 0.0f, 0.0f, 1.0f}, 1, true, true);
        if (!m_list) return;
        Graphic* batcher = graphic->getSpriteBatcher();
        ASSERT_NE(batcher, nullptr);
        batcher->beginPaint();
        batcher->pushState();
        batcher->translate(g_seen.logicalW * 0.5f, g_seen.logicalH * 0.5f - 1.5f * kPitch, 0.0f);
        m_list->paint(batcher);
        batcher->popState();
        batcher->endPaint();
    }

private:
    void build() {
        DeviceMgr* device = DeviceMgr::getSingleton();
        g_seen.logicalW = static_cast<float>(device->getLogicalWidth());
        g_seen.logicalH = static_cast<float>(device->getLogicalHeight());
        for (int i = 0; i < kButtons; ++i) {
            auto* panel = new Panel();
            Resource::memUseOrDefault(panel);
            const std::string text = "ITEM " + std::to_string(i + 1);
            auto button = std::make_unique<Button>(nullptr, panel, GameFonts::LUCKIEST_GUY_FONT, text.c_str(), true);
            Resource::memUnuse(panel);
            button->setPosition2D(0.0f, kPitch * (float(i) + 0.5f));
            button->load();
            button->start();
            m_column.buttons.push_back(std::move(button));
        }
        m_list = std::make_unique<ScrollableMenu>(AARectangle(-kHalfWidth, 0.0f, kHalfWidth, 3.0f * kPitch), &m_column,
                                                  ScrollableMenu::kAxisVertical, 0);
        m_list->load();
        m_list->start();
        g_seen.built = true;
    }

    // The window system's key event, as a keyboard sends it; the key stays down to the end.
    static void pushDown() {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.keysym.scancode = SDL_SCANCODE_DOWN;
        SDL_PushEvent(&event);
    }

    Column m_column;
    std::unique_ptr<ScrollableMenu> m_list;
    int m_frame = 0;
};

class ScrollApplication : public GAMEApplication {
public:
    GameState* createState(int32_t kind) override {
        return kind == 0 ? new ScrollState() : GAMEApplication::createState(kind);
    }
};

bool inked(const unsigned char* p) { return p[0] + p[1] + p[2] > 30; }

} // namespace

TEST(ScrollScreenshot, ScrolledToTheEndByKeysInkStaysInsideAndTheThumbIsAtTheBottom) {
    g_seen = Seen{};
    GameStartupServices services;
    const KestoTest::ShotImage image = KestoTest::runShellScreenshot(
        true, "menus", "scroll.png", "300", services, []() -> GAMEApplication* { return new ScrollApplication(); });
    ASSERT_TRUE(g_seen.built);
    ASSERT_GT(image.width, 0u);
    EXPECT_FLOAT_EQ(g_seen.maximum, kPitch * (kButtons - 3));
    EXPECT_FLOAT_EQ(g_seen.position, g_seen.maximum);

    // The rectangle in pixels, a pixel of slack for filtering at its edges.
    const float ppu = float(image.width) / g_seen.logicalW;
    const float left = (g_seen.logicalW * 0.5f - kHalfWidth) * ppu - 1.0f;
    const float right = (g_seen.logicalW * 0.5f + kHalfWidth) * ppu + 1.0f;
    const float top = (g_seen.logicalH * 0.5f - 1.5f * kPitch) * ppu - 1.0f;
    const float bottom = (g_seen.logicalH * 0.5f + 1.5f * kPitch) * ppu + 1.0f;
    int outside = 0, inside = 0;
    for (unsigned y = 0; y < image.height; ++y) {
        for (unsigned x = 0; x < image.width; ++x) {
            const unsigned char* p = &image.rgba[(size_t(y) * image.width + x) * 4];
            if (!inked(p)) continue;
            const bool in = float(x) >= left && float(x) <= right && float(y) >= top && float(y) <= bottom;
            (in ? inside : outside) += 1;
        }
    }
    EXPECT_EQ(outside, 0);
    EXPECT_GT(inside, 0);

    // The last button's centre lies a pitch above the bottom, halfway down the last slot: its text
    // is ink that is neither the panel nor the clear colour.
    const float cx = g_seen.logicalW * 0.5f, lastY = g_seen.logicalH * 0.5f + kPitch;
    int text = 0;
    for (float dx = -120.0f; dx <= 120.0f; dx += 1.0f) {
        const unsigned char* p = image.at((cx + dx) / g_seen.logicalW, lastY / g_seen.logicalH);
        const bool panel = std::abs(p[0] - kPanel[0]) < 8 && std::abs(p[1] - kPanel[1]) < 8 &&
                           std::abs(p[2] - kPanel[2]) < 8;
        if (inked(p) && !panel) ++text;
    }
    EXPECT_GT(text, 0) << "the last button's text";

    // The thumb (90 units of the 300) in the strip right of the panels, at the bottom.
    const float stripX = (cx + kHalfWidth - 5.0f) / g_seen.logicalW;
    EXPECT_TRUE(inked(image.at(stripX, (g_seen.logicalH * 0.5f + 1.4f * kPitch) / g_seen.logicalH)));
    EXPECT_TRUE(inked(image.at(stripX, (g_seen.logicalH * 0.5f + 0.7f * kPitch) / g_seen.logicalH)));
    EXPECT_FALSE(inked(image.at(stripX, (g_seen.logicalH * 0.5f + 0.5f * kPitch) / g_seen.logicalH)));
    EXPECT_FALSE(inked(image.at(stripX, (g_seen.logicalH * 0.5f - 1.4f * kPitch) / g_seen.logicalH)));
}
