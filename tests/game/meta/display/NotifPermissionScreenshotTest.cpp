// The question before the notification permission in frames: the program runs headless from its
// own resource tree with a state that opens the popup on the shipped layout "Ask_Popup" over a
// cleared frame, with the question due (a loaded progression after a meaningful game, never
// answered). The picture holds the green "BT Yes" and the red "BT No" rectangles where the layout
// puts them, the title's ink inside "title" and the question's inside "text"; the keyboard is a
// controller, so "BT Yes" carries the focus frame. The picture is kept as
// test-data/menus/notif_permission.png.

#include "engine/app/GameState.h"
#include "engine/core/device/DeviceMgr.h"
#include "engine/graphics/Graphic.h"
#include "engine/graphics/SpriteBatcher.h"
#include "engine/text/TextMgr.h"
#include "engine/text/TextView.h"
#include "game/meta/NotificationPrePermissionPopup.h"
#include "game/playerdata/SaveGame.h"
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
    float pixelsPerUnit = 1.0f;
    std::string title, text;
};
Seen g_seen;

std::string textOf(MenuUtils::MyTextLabel* label) {
    const TextView* view = label ? label->getTextView() : nullptr;
    return view && view->getText() ? view->getText() : "";
}

class QuestionState : public GameState {
public:
    ~QuestionState() override {
        if (!m_popup) return;
        m_popup->stopNow();
        m_popup->unload();
    }

    int32_t update(int64_t) override {
        if (!m_popup) build();
        if (!m_popup) return -1;
        m_popup->execute(16);
        g_seen.open = !m_popup->isStopped();
        return -1;
    }

    void paintState(Graphic* graphic) override {
        graphic->clear(Color4{0.0f, 0.0f, 0.0f, 1.0f}, 1, true, true);
        if (!m_popup) return;
        Graphic* batcher = graphic->getSpriteBatcher();
        ASSERT_NE(batcher, nullptr);
        batcher->beginPaint();
        m_popup->paint(batcher);
        batcher->endPaint();
        g_seen.title = textOf(m_popup->getTitle());
        g_seen.text = textOf(m_popup->getText());
    }

private:
    void build() {
        DeviceMgr* device = DeviceMgr::getSingleton();
        g_seen.pixelsPerUnit = float(device->getPhysicalHeight()) / float(device->getLogicalHeight());
        if (TextMgr* texts = TextMgr::getSingleton()) texts->setLanguageAt(0, TextMgr::kEnglish);
        SaveGame& save = SaveGame::get();
        save.getProgression().m_isLoaded = true;
        save.getProgression().m_hadOneMeaningfulGame = true;
        save.getSettings().m_hasSeenCustomNotificationPrompt = false;
        m_popup = std::make_unique<NotificationPrePermissionPopup>();
        ASSERT_NE(m_popup->getShownElement(), nullptr) << "the repository holds \"Ask_Popup\"";
        ASSERT_NE(m_popup->getYesButton(), nullptr);
        ASSERT_NE(m_popup->getNoButton(), nullptr);
        ASSERT_NE(m_popup->getTitle(), nullptr);
        ASSERT_NE(m_popup->getText(), nullptr);
        m_popup->load();
        m_popup->start();
        g_seen.built = true;
    }

    std::unique_ptr<NotificationPrePermissionPopup> m_popup;
};

class QuestionApplication : public GAMEApplication {
public:
    GameState* createState(int32_t kind) override { return kind == 0 ? new QuestionState() : GAMEApplication::createState(kind); }
};

struct Rect {
    long x0, y0, x1, y1; // screen pixels, x1 and y1 excluded
    bool contains(long x, long y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

// The focus frame's cyan, also where its edges blend: blue at least as strong as green, red under
// half the green.
bool isFrame(const unsigned char* p) { return p[2] >= p[1] && 2 * p[0] < p[1]; }
// Text ink and the answer rectangles; neither the panel, the clear colour nor the focus frame.
bool isBright(const unsigned char* p) { return (p[0] > 110 || p[1] > 110) && !isFrame(p); }

} // namespace

TEST(NotifPermissionScreenshot, TheAnswerRectanglesAndTheInkOfTitleAndText) {
    g_seen = Seen{};
    GameStartupServices services;
    const KestoTest::ShotImage image = KestoTest::runShellScreenshot(
        true, "menus", "notif_permission.png", "30", services, []() -> GAMEApplication* { return new QuestionApplication(); });
    ASSERT_TRUE(g_seen.built);
    ASSERT_GT(image.width, 0u);
    EXPECT_TRUE(g_seen.open);
    EXPECT_EQ(g_seen.title, "Stay in the loop?");
    EXPECT_EQ(g_seen.text, "Can we remind you of your daily bonus, your weekly gift and the end of the league?");

    // On the 1920 x 1080 logical screen: "title" 900 x 50 around (960, 324), "text" 800 x 300
    // around (960, 502), "BT Yes" and "BT No" 288 x 120 around (768, 713) and (1152, 713).
    const float ppu = g_seen.pixelsPerUnit;
    auto rect = [ppu](float cx, float cy, float hw, float hh) {
        return Rect{long(std::floor((cx - hw) * ppu)), long(std::floor((cy - hh) * ppu)), long(std::ceil((cx + hw) * ppu)),
                    long(std::ceil((cy + hh) * ppu))};
    };
    const Rect title = rect(960.0f, 324.0f, 450.0f, 25.0f);
    const Rect text = rect(960.0f, 502.2f, 400.0f, 150.0f);
    const Rect yes = rect(768.0f, 712.8f, 144.0f, 60.0f);
    const Rect no = rect(1152.0f, 712.8f, 144.0f, 60.0f);
    size_t titleInk = 0, textInk = 0, outside = 0, frame = 0;
    long frameX0 = long(image.width), frameY0 = long(image.height), frameX1 = -1, frameY1 = -1;
    for (long y = 0; y < long(image.height); ++y)
        for (long x = 0; x < long(image.width); ++x) {
            const unsigned char* p = &image.rgba[(size_t(y) * image.width + size_t(x)) * 4];
            if (isFrame(p)) {
                ++frame;
                frameX0 = std::min(frameX0, x), frameX1 = std::max(frameX1, x + 1);
                frameY0 = std::min(frameY0, y), frameY1 = std::max(frameY1, y + 1);
            }
            if (!isBright(p)) continue;
            if (title.contains(x, y)) ++titleInk;
            else if (text.contains(x, y)) ++textInk;
            else if (!yes.contains(x, y) && !no.contains(x, y)) ++outside;
        }
    std::printf("title ink: %zu, text ink: %zu, bright elsewhere: %zu\n", titleInk, textInk, outside);
    EXPECT_GT(titleInk, 200u) << "the title is written inside \"title\"";
    EXPECT_GT(textInk, 500u) << "the question is written inside \"text\"";
    EXPECT_EQ(outside, 0u) << "nothing bright outside the texts and the answer rectangles";
    ASSERT_GT(frame, 500u) << "the focused answer carries the focus frame";
    EXPECT_NEAR(double(frameX0 + frameX1) / 2.0, 768.0 * ppu, 3.0) << "the frame is centred on \"BT Yes\"";
    EXPECT_NEAR(double(frameY0 + frameY1) / 2.0, 712.8 * ppu, 3.0);

    KestoTest::expectPixels(image,
                            {
                                {"BT Yes, left of its text", 633.0f / 1920.0f, 712.8f / 1080.0f, 40, 200, 60},
                                {"BT No, right of its text", 1287.0f / 1920.0f, 712.8f / 1080.0f, 230, 40, 40},
                                {"panel between the answers", 960.0f / 1920.0f, 712.8f / 1080.0f, 24, 32, 120},
                                {"panel above the title", 960.0f / 1920.0f, 285.0f / 1080.0f, 24, 32, 120},
                                {"clear left of the panel", 300.0f / 1920.0f, 0.5f, 0, 0, 0},
                            },
                            8);
}
