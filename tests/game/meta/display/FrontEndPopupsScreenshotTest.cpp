// Two front-end popups in frames: the program runs headless from its own resource tree with a state
// that opens one popup on its shipped layout over a cleared frame, as its owner would.
// - The new week after a gift reached its seven games unclaimed, turned to its second page: the
//   purple band of the gift's page, the part's picture (the orange fallback square: no part has a
//   picture of its own yet) and the green claim button. Kept as test-data/menus/popup_week.png.
// - The yes/no warning with a question written into it: the red frame, the green "BT Yes" and red
//   "BT No" rectangles, the title's ink inside "title" and the question's inside "text". Kept as
//   test-data/menus/popup_ask.png.

#include "engine/app/GameState.h"
#include "engine/core/device/DeviceMgr.h"
#include "engine/graphics/Graphic.h"
#include "engine/graphics/SpriteBatcher.h"
#include "engine/text/TextMgr.h"
#include "engine/text/TextView.h"
#include "game/meta/AskWarningPopup.h"
#include "game/meta/NewWeekPopup.h"
#include "game/meta/SkinPartPreview.h"
#include "game/playerdata/SkinMgr.h"
#include "game/playerdata/SkinServices.h"
#include "game/root/GAMEApplication.h"
#include "game/root/GameStartupServices.h"
#include "game/widgets/MyButton.h"
#include "game/widgets/MyTextLabel.h"

#include "support/ShellScreenshot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

using namespace Kesto;

namespace {

struct Seen {
    bool built = false;
    bool open = false;
    int32_t page = 0;
    bool fallback = false;
    float pixelsPerUnit = 1.0f;
    std::string title, text, itemName, button;
};
Seen g_seen;

std::string textOf(Button* element) {
    const TextView* view = element ? element->getTextView() : nullptr;
    return view && view->getText() ? view->getText() : "";
}

// The date the week is closed on.
class WeekServices : public SkinServices {
public:
    Date getNetworkDate() override { return Date(2026, 12, 16, 12, 0, 0); }
};

void prepare() {
    DeviceMgr* device = DeviceMgr::getSingleton();
    g_seen.pixelsPerUnit = float(device->getPhysicalHeight()) / float(device->getLogicalHeight());
    if (TextMgr* texts = TextMgr::getSingleton()) texts->setLanguageAt(0, TextMgr::kEnglish);
}

// Paints the popup alone over a black frame.
void paintAlone(GameElement* popup, Graphic* graphic) {
    graphic->clear(Color4{0.0f, 0.0f, 0.0f, 1.0f}, 1, true, true);
    if (!popup) return;
    Graphic* batcher = graphic->getSpriteBatcher();
    ASSERT_NE(batcher, nullptr);
    batcher->beginPaint();
    popup->paint(batcher);
    batcher->endPaint();
}

class WeekState : public GameState, public ButtonListener {
public:
    ~WeekState() override {
        SkinServices::install(nullptr);
        if (!m_popup) return;
        m_popup->stopNow();
        m_popup->unloadPopup();
    }
    void buttonClickFinished(Button*) override {}

    int32_t update(int64_t) override {
        if (!m_popup) build();
        if (!m_popup) return -1;
        m_popup->execute(16);
        g_seen.open = !m_popup->isStopped();
        g_seen.page = m_popup->getPage();
        return -1;
    }

    void paintState(Graphic* graphic) override {
        paintAlone(m_popup.get(), graphic);
        if (!m_popup) return;
        g_seen.title = textOf(m_popup->getTitle());
        g_seen.text = textOf(m_popup->getText());
        g_seen.itemName = textOf(m_popup->getItemName());
        g_seen.button = textOf(m_popup->getYesButton());
    }

private:
    void build() {
        prepare();
        SkinServices::install(&m_services);
        SkinMgr& skins = SkinMgr::get();
        if (!skins.isCatalogueLoaded()) skins.loadCatalogue();
        SkinPlayerInProgress gift;
        gift.m_id = HashedName(SkinElement("captain", SkinElement::kArms).getTextId());
        gift.m_timestampStartUTC = encodeTimestamp(Date(2026, 12, 9, 10, 0, 0));
        gift.m_progression = SkinMgr::kGamesToUnlock;
        skins.getCurrentGift() = gift;
        m_popup = std::make_unique<NewWeekPopup>(this);
        ASSERT_NE(m_popup->getShownElement(), nullptr) << "the repository holds \"Popup_Week\"";
        ASSERT_NE(m_popup->getYesButton(), nullptr);
        ASSERT_NE(m_popup->getPreview(), nullptr);
        m_popup->loadPopup();
        m_popup->start();
        ASSERT_TRUE(m_popup->hasGiftToClaim());
        m_popup->buttonClickFinished(m_popup->getYesButton());
        g_seen.fallback = m_popup->getPreview()->isShowingFallback();
        g_seen.built = true;
    }

    WeekServices m_services;
    std::unique_ptr<NewWeekPopup> m_popup;
};

class AskState : public GameState, public ButtonListener {
public:
    ~AskState() override {
        if (!m_popup) return;
        m_popup->stopNow();
        m_popup->unload();
    }
    void buttonClickFinished(Button*) override {}

    int32_t update(int64_t) override {
        if (!m_popup) build();
        if (!m_popup) return -1;
        m_popup->execute(16);
        g_seen.open = !m_popup->isStopped();
        return -1;
    }

    void paintState(Graphic* graphic) override {
        paintAlone(m_popup.get(), graphic);
        if (!m_popup) return;
        g_seen.title = textOf(m_popup->getTitle());
        g_seen.text = textOf(m_popup->getText());
    }

private:
    void build() {
        prepare();
        m_popup = std::make_unique<AskWarningPopup>(false);
        ASSERT_NE(m_popup->getShownElement(), nullptr) << "the repository holds \"Ask_Popup_warning\"";
        ASSERT_NE(m_popup->getTitle(), nullptr);
        ASSERT_NE(m_popup->getText(), nullptr);
        m_popup->load();
        m_popup->setHandler(this);
        m_popup->getTitle()->setTextKey("STR_UI_EXIT");
        m_popup->getText()->setTextKey("STR_UI_QUITSCREEN_CONFIRMATION_02");
        m_popup->start();
        g_seen.built = true;
    }

    std::unique_ptr<AskWarningPopup> m_popup;
};

template <class State>
class PopupApplication : public GAMEApplication {
public:
    GameState* createState(int32_t kind) override { return kind == 0 ? new State() : GAMEApplication::createState(kind); }
};

struct Rect {
    long x0, y0, x1, y1; // screen pixels, x1 and y1 excluded
    bool contains(long x, long y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

Rect rectOf(float cx, float cy, float hw, float hh) {
    const float ppu = g_seen.pixelsPerUnit;
    return Rect{long(std::floor((cx - hw) * ppu)), long(std::floor((cy - hh) * ppu)), long(std::ceil((cx + hw) * ppu)),
                long(std::ceil((cy + hh) * ppu))};
}

// The focus frame's cyan, also where its edges blend: blue at least as strong as green, red under
// half the green.
bool isFrame(const unsigned char* p) { return p[2] >= p[1] && 2 * p[0] < p[1]; }
// Text ink and the coloured parts; neither the panel, the clear colour nor the focus frame.
bool isBright(const unsigned char* p) { return (p[0] > 110 || p[1] > 110) && !isFrame(p); }

KestoTest::PixelSample at(const char* what, float x, float y, int r, int g, int b) {
    return {what, x / 1920.0f, y / 1080.0f, r, g, b};
}

} // namespace

TEST(FrontEndPopupsScreenshot, TheNewWeeksGiftPage) {
    g_seen = Seen{};
    GameStartupServices services;
    const KestoTest::ShotImage image = KestoTest::runShellScreenshot(
        true, "menus", "popup_week.png", "30", services, []() -> GAMEApplication* { return new PopupApplication<WeekState>(); });
    ASSERT_TRUE(g_seen.built);
    ASSERT_GT(image.width, 0u);
    EXPECT_TRUE(g_seen.open);
    EXPECT_EQ(g_seen.page, 2);
    EXPECT_TRUE(g_seen.fallback) << "no part has a picture of its own yet";
    EXPECT_EQ(g_seen.title, "New item!");
    EXPECT_EQ(g_seen.text, "You won last week's gift. Here it is:");
    EXPECT_EQ(g_seen.itemName, "Captain's arms");
    EXPECT_EQ(g_seen.button, "Claim");

    // On the 1920 x 1080 logical screen: the panel 912 x 550 in the middle, the gift page's band
    // 864 x 96 around (960, 335), the picture 96 x 96 around (960, 540) (its lower part under the focus frame), "BT Yes" 288 x 120 around
    // (960, 745).
    KestoTest::expectPixels(image,
                            {
                                at("the gift page's band, left of the title", 560.0f, 335.0f, 52, 24, 80),
                                at("the part's picture", 960.0f, 510.0f, 250, 150, 20),
                                at("BT Yes, left of its text", 835.0f, 745.2f, 40, 200, 60),
                                at("panel beside the picture", 700.0f, 490.0f, 24, 32, 120),
                                at("clear left of the panel", 300.0f, 540.0f, 0, 0, 0),
                            },
                            8);
    const Rect title = rectOf(960.0f, 334.8f, 420.0f, 40.0f);
    size_t titleInk = 0;
    for (long y = title.y0; y < title.y1; ++y)
        for (long x = title.x0; x < title.x1; ++x)
            if (isBright(&image.rgba[(size_t(y) * image.width + size_t(x)) * 4])) ++titleInk;
    EXPECT_GT(titleInk, 200u) << "the title is written on the band";
}

TEST(FrontEndPopupsScreenshot, TheWarningsAnswersTitleAndText) {
    g_seen = Seen{};
    GameStartupServices services;
    const KestoTest::ShotImage image = KestoTest::runShellScreenshot(
        true, "menus", "popup_ask.png", "30", services, []() -> GAMEApplication* { return new PopupApplication<AskState>(); });
    ASSERT_TRUE(g_seen.built);
    ASSERT_GT(image.width, 0u);
    EXPECT_TRUE(g_seen.open);
    EXPECT_EQ(g_seen.title, "Leave the game?");
    EXPECT_EQ(g_seen.text, "Leave the party? The others play on without you.");

    // "title" 900 x 50 around (960, 324), "text" 800 x 300 around (960, 502), "BT Yes" and "BT No"
    // 288 x 120 around (768, 713) and (1152, 713), the red frame 24 units around the panel.
    const Rect title = rectOf(960.0f, 324.0f, 450.0f, 25.0f);
    const Rect text = rectOf(960.0f, 502.2f, 400.0f, 150.0f);
    const Rect yes = rectOf(768.0f, 712.8f, 144.0f, 60.0f);
    const Rect no = rectOf(1152.0f, 712.8f, 144.0f, 60.0f);
    const Rect panel = rectOf(960.0f, 540.0f, 450.0f, 270.0f);
    size_t titleInk = 0, textInk = 0, outside = 0;
    for (long y = panel.y0; y < panel.y1; ++y)
        for (long x = panel.x0; x < panel.x1; ++x) {
            const unsigned char* p = &image.rgba[(size_t(y) * image.width + size_t(x)) * 4];
            if (!isBright(p)) continue;
            if (title.contains(x, y)) ++titleInk;
            else if (text.contains(x, y)) ++textInk;
            else if (!yes.contains(x, y) && !no.contains(x, y)) ++outside;
        }
    std::printf("title ink: %zu, text ink: %zu, bright elsewhere on the panel: %zu\n", titleInk, textInk, outside);
    EXPECT_GT(titleInk, 200u) << "the title is written inside \"title\"";
    EXPECT_GT(textInk, 500u) << "the question is written inside \"text\"";
    EXPECT_EQ(outside, 0u) << "nothing bright on the panel outside the texts and the answers";

    KestoTest::expectPixels(image,
                            {
                                at("BT Yes, left of its text", 633.0f, 712.8f, 40, 200, 60),
                                at("BT No, right of its text", 1287.0f, 712.8f, 230, 40, 40),
                                at("the warning's frame above the panel", 960.0f, 253.0f, 230, 40, 40),
                                at("the warning's frame left of the panel", 492.0f, 540.0f, 230, 40, 40),
                                at("panel between the answers", 960.0f, 712.8f, 24, 32, 120),
                                at("clear left of the frame", 300.0f, 540.0f, 0, 0, 0),
                            },
                            8);
}
