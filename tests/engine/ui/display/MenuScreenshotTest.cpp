// A layout menu in frames: the program runs headless from its own resource tree with a state that
// shows the shipped layout "test_menu", two "test_card" cards side by side, each made a card
// button whose "text0" slot holds a text of the text table. The first card has the focus; at a
// scripted frame the Right key goes down and up again on the keyboard (the desktop's controller),
// and the navigator moves the focus to the second card, whose focus view tints it. Each text's
// ink lies inside its element's rectangle; the picture is kept as test-data/ui/menu.png.

#include "engine/app/GameState.h"
#include "engine/core/device/DeviceMgr.h"
#include "engine/core/hash/HashedName.h"
#include "engine/graphics/Graphic.h"
#include "engine/graphics/SpriteBatcher.h"
#include "engine/sprites/ElementEffects.h"
#include "engine/text/TextMgr.h"
#include "engine/text/TextView.h"
#include "engine/ui/Button.h"
#include "engine/ui/DynamicDrawableButton.h"
#include "engine/ui/DynamicDrawableMenu.h"
#include "game/fonts/GameFonts.h"
#include "game/root/GAMEApplication.h"
#include "game/root/GameStartupServices.h"

#include "support/ShellScreenshot.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace Kesto;

namespace {

constexpr int kCards = 2;
constexpr int kRightDownAt = 12; // the update that pushes the key's press
constexpr int kRightUpAt = 15;   // and its release
const char* const kTextKeys[kCards] = {"Error Title", "STR_CONNECTION_FAILED_TITLE"};
const char* const kEnglishTexts[kCards] = {"Error", "Connection failed"};
// The focus view multiplies the card's colours: the panel (24, 32, 120) turns to about (24, 26, 36).
constexpr float kFocusTint[3] = {1.0f, 0.8f, 0.3f};

struct Seen {
    bool built = false;
    int focusBeforeKey = -1; // the focused card just before the key goes down
    int focusAtEnd = -1;
    bool focusedFlags[kCards] = {};
    Vector2 paintPosition[kCards];
    AARectangle textBox[kCards];
    std::string text[kCards];
    float pixelsPerUnit = 1.0f;
    int clicks = 0;
};
Seen g_seen;

class TwoCardMenu : public DynamicDrawableMenu {
public:
    TwoCardMenu() {
        setDrawable(djb2Hash("test_menu"));
        if (m_cards[0] && m_cards[1])
            getNavigator()->addLinkPair(m_cards[0]->getButton(), NavRight, m_cards[1]->getButton());
    }

    void createElement(Drawable*, uint32_t elementNameHash, GameElement*& out) override {
        for (int i = 0; i < kCards; ++i) {
            if (elementNameHash != djb2Hash(("card" + std::to_string(i)).c_str())) continue;
            auto* card = new DynamicDrawableButton();
            card->attachButton(djb2Hash("test_card"), this);
            if (TextView* text = card->setTextStyle(0, GameFonts::LUCKIEST_GUY_FONT, AlignCentreX | AlignMiddleY, FitBox, 60))
                text->setTextKey(kTextKeys[i]);
            if (Button* button = card->getButton()) {
                auto* tint = new FixedColorFX(kFocusTint[0], kFocusTint[1], kFocusTint[2], 1.0f);
                Resource::memUseOrDefault(tint);
                button->setFocusedView(tint);
                Resource::memUnuse(tint); // the button keeps its own use
                addButton(button, true);
            }
            m_cards[i] = card;
            out = card;
        }
    }

    void buttonClicked(Button*) override { ++g_seen.clicks; }

    int focusedCard() const {
        for (int i = 0; i < kCards; ++i)
            if (m_cards[i] && getNavigator()->getFocus() == m_cards[i]->getButton()) return i;
        return -1;
    }

    // Owned by the layout's view.
    DynamicDrawableButton* m_cards[kCards] = {};
};

class MenuState : public GameState {
public:
    ~MenuState() override {
        if (!m_menu) return;
        m_menu->stopNow();
        m_menu->unload();
    }

    int32_t update(int64_t) override {
        ++m_frame;
        if (!m_menu) build();
        if (!m_menu) return -1;
        if (m_frame == kRightDownAt) g_seen.focusBeforeKey = m_menu->focusedCard();
        if (m_frame == kRightDownAt || m_frame == kRightUpAt) pushRight(m_frame == kRightDownAt);
        // Fixed steps whatever the frame's time.
        m_menu->execute(16);
        g_seen.focusAtEnd = m_menu->focusedCard();
        for (int i = 0; i < kCards; ++i)
            g_seen.focusedFlags[i] = m_menu->m_cards[i] && m_menu->m_cards[i]->getButton()->isFocused();
        return -1;
    }

    void paintState(Graphic* graphic) override {
        graphic->clear(Color4{0.0f, 0.0f, 0.0f, 1.0f}, 1, true, true);
        if (!m_menu) return;
        Graphic* batcher = graphic->getSpriteBatcher();
        ASSERT_NE(batcher, nullptr);
        batcher->beginPaint();
        m_menu->paint(batcher);
        batcher->endPaint();
        for (int i = 0; i < kCards; ++i) {
            const DynamicDrawableButton* card = m_menu->m_cards[i];
            if (!card) continue;
            g_seen.paintPosition[i] = card->getPaintPosition();
            g_seen.textBox[i] = card->getTextSlot(0) ? card->getTextSlot(0)->box : AARectangle();
            const TextView* text = card->getTextView(0);
            g_seen.text[i] = text && text->getText() ? text->getText() : "";
        }
    }

private:
    // The window system's key events, as a keyboard sends them; the shell hands them to the input
    // manager at the next frame.
    static void pushRight(bool down) {
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.keysym.scancode = SDL_SCANCODE_RIGHT;
        SDL_PushEvent(&event);
    }

    void build() {
        DeviceMgr* device = DeviceMgr::getSingleton();
        g_seen.pixelsPerUnit = float(device->getPhysicalHeight()) / float(device->getLogicalHeight());
        if (TextMgr* texts = TextMgr::getSingleton()) texts->setLanguageAt(0, TextMgr::kEnglish);
        m_menu = std::make_unique<TwoCardMenu>();
        ASSERT_NE(m_menu->getShownElement(), nullptr) << "the repository holds \"test_menu\"";
        ASSERT_NE(m_menu->m_cards[0], nullptr);
        ASSERT_NE(m_menu->m_cards[1], nullptr);
        m_menu->load();
        m_menu->start();
        m_menu->setFocus(m_menu->m_cards[0]->getButton());
        g_seen.built = true;
    }

    std::unique_ptr<TwoCardMenu> m_menu;
    int m_frame = 0;
};

class MenuApplication : public GAMEApplication {
public:
    GameState* createState(int32_t kind) override { return kind == 0 ? new MenuState() : GAMEApplication::createState(kind); }
};

struct Rect {
    long x0, y0, x1, y1; // screen pixels, x1 and y1 excluded
    bool contains(long x, long y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

// Text ink: bright red or green, which neither the panel (tinted or not) nor the clear colour has.
bool isInk(const unsigned char* p) { return p[0] > 110 || p[1] > 110; }

} // namespace

TEST(MenuScreenshot, TextsInkInsideTheirRectanglesAndTheRightKeyFocusesTheSecondCard) {
    g_seen = Seen{};
    GameStartupServices services; // the game's own start-up, with its drawable repository and fonts
    const KestoTest::ShotImage image = KestoTest::runShellScreenshot(
        true, "ui", "menu.png", "40", services, []() -> GAMEApplication* { return new MenuApplication(); });
    ASSERT_TRUE(g_seen.built);
    ASSERT_GT(image.width, 0u);

    EXPECT_EQ(g_seen.focusBeforeKey, 0);
    EXPECT_EQ(g_seen.focusAtEnd, 1) << "Right on the first card focuses the second";
    EXPECT_FALSE(g_seen.focusedFlags[0]);
    EXPECT_TRUE(g_seen.focusedFlags[1]);
    EXPECT_EQ(g_seen.clicks, 0);

    // The cards stand at 0.3 and 0.7 of the 1920 x 1080 logical screen's width, on its middle line.
    const float ppu = g_seen.pixelsPerUnit;
    const float cardX[kCards] = {576.0f, 1344.0f};
    std::vector<Rect> boxes;
    for (int i = 0; i < kCards; ++i) {
        EXPECT_EQ(g_seen.text[i], kEnglishTexts[i]);
        EXPECT_NEAR(g_seen.paintPosition[i].x, cardX[i], 0.5f);
        EXPECT_NEAR(g_seen.paintPosition[i].y, 540.0f, 0.5f);
        EXPECT_EQ(g_seen.textBox[i], AARectangle(-200.0f, -70.0f, 200.0f, 70.0f));
        const Vector2 at = g_seen.paintPosition[i];
        const AARectangle& b = g_seen.textBox[i];
        boxes.push_back({long(std::floor((at.x + b.minX) * ppu)), long(std::floor((at.y + b.minY) * ppu)),
                         long(std::ceil((at.x + b.maxX) * ppu)), long(std::ceil((at.y + b.maxY) * ppu))});
    }

    std::vector<size_t> inkCount(kCards, 0);
    std::vector<Rect> ink(kCards, Rect{long(image.width), long(image.height), -1, -1});
    size_t outside = 0;
    for (long y = 0; y < long(image.height); ++y)
        for (long x = 0; x < long(image.width); ++x) {
            if (!isInk(&image.rgba[(size_t(y) * image.width + size_t(x)) * 4])) continue;
            bool inside = false;
            for (int i = 0; i < kCards; ++i) {
                if (!boxes[i].contains(x, y)) continue;
                inside = true;
                ++inkCount[i];
                ink[i] = {std::min(ink[i].x0, x), std::min(ink[i].y0, y), std::max(ink[i].x1, x + 1),
                          std::max(ink[i].y1, y + 1)};
            }
            outside += !inside;
        }
    for (int i = 0; i < kCards; ++i) {
        EXPECT_GT(inkCount[i], 300u) << "card " << i << ": " << g_seen.text[i];
        std::printf("card %d: box %ld,%ld-%ld,%ld ink %ld,%ld-%ld,%ld (%zu pixels): \"%s\"\n", i, boxes[i].x0,
                    boxes[i].y0, boxes[i].x1, boxes[i].y1, ink[i].x0, ink[i].y0, ink[i].x1, ink[i].y1, inkCount[i],
                    g_seen.text[i].c_str());
    }
    EXPECT_EQ(outside, 0u) << "ink outside the text rectangles";

    // The panels below the texts: the first plain, the focused second tinted.
    const int panel[3] = {24, 32, 120};
    const int tinted[3] = {24, int(std::lround(32 * kFocusTint[1])), int(std::lround(120 * kFocusTint[2]))};
    KestoTest::expectPixels(image,
                            {
                                {"first card's panel", cardX[0] / 1920.0f, 630.0f / 1080.0f, panel[0], panel[1], panel[2]},
                                {"second card's panel, tinted by the focus view", cardX[1] / 1920.0f, 630.0f / 1080.0f,
                                 tinted[0], tinted[1], tinted[2]},
                                {"clear between the cards", 960.0f / 1920.0f, 0.5f, 0, 0, 0},
                            },
                            6);
}
