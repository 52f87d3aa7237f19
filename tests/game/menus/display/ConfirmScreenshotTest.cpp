// The yes/no popup in frames: the program runs headless from its own resource tree with a state
// that opens a confirmation popup on the shipped layout "QuitPopup_set" over a cleared frame. The
// picture holds the green "BT Yes" and the red "BT No" rectangles where the layout puts them, and
// the question's ink lies inside "title" (or on the buttons, which carry their own texts). The
// keyboard is a controller, so the focused answer ("No" at first) carries the cyan focus frame,
// centred on it. The picture is kept as test-data/ui/confirm.png.

#include "engine/app/GameState.h"
#include "engine/core/device/DeviceMgr.h"
#include "engine/core/hash/HashedName.h"
#include "engine/graphics/Graphic.h"
#include "engine/graphics/SpriteBatcher.h"
#include "engine/text/TextMgr.h"
#include "engine/text/TextView.h"
#include "game/menus/ConfirmationPopup.h"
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
#include <vector>

using namespace Kesto;

namespace {

struct Seen {
    bool built = false;
    int answers = 0;
    int32_t state = -1;
    float pixelsPerUnit = 1.0f;
    std::string title;
};
Seen g_seen;

class CountingHandler : public ConfirmationPopup::ConfirmPopupHandler {
public:
    void onConfirm() override { ++g_seen.answers; }
    void onCancel() override { ++g_seen.answers; }
};

class PopupState : public GameState {
public:
    ~PopupState() override {
        if (!m_popup) return;
        m_popup->stopNow();
        m_popup->unload();
    }

    int32_t update(int64_t) override {
        if (!m_popup) build();
        if (!m_popup) return -1;
        m_popup->execute(16);
        g_seen.state = m_popup->getState();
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
        const TextView* text = m_popup->getTitle() ? m_popup->getTitle()->getTextView() : nullptr;
        g_seen.title = text && text->getText() ? text->getText() : "";
    }

private:
    void build() {
        DeviceMgr* device = DeviceMgr::getSingleton();
        g_seen.pixelsPerUnit = float(device->getPhysicalHeight()) / float(device->getLogicalHeight());
        if (TextMgr* texts = TextMgr::getSingleton()) texts->setLanguageAt(0, TextMgr::kEnglish);
        m_popup = std::make_unique<ConfirmationPopup>(&m_handler, djb2Hash("QuitPopup_set"));
        ASSERT_NE(m_popup->getShownElement(), nullptr) << "the repository holds \"QuitPopup_set\"";
        ASSERT_NE(m_popup->getYesButton(), nullptr);
        ASSERT_NE(m_popup->getNoButton(), nullptr);
        ASSERT_NE(m_popup->getTitle(), nullptr);
        m_popup->load();
        m_popup->start();
        g_seen.built = true;
    }

    CountingHandler m_handler;
    std::unique_ptr<ConfirmationPopup> m_popup;
};

class PopupApplication : public GAMEApplication {
public:
    GameState* createState(int32_t kind) override { return kind == 0 ? new PopupState() : GAMEApplication::createState(kind); }
};

struct Rect {
    long x0, y0, x1, y1; // screen pixels, x1 and y1 excluded
    bool contains(long x, long y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

// The focus frame's cyan (0, 230, 255), also where its edges blend into the panel or the clear
// colour: blue at least as strong as green, red under half the green.
bool isFrame(const unsigned char* p) { return p[2] >= p[1] && 2 * p[0] < p[1]; }
// Bright pixels: text ink and the two answer rectangles; neither the panel, the clear colour nor
// the focus frame.
bool isBright(const unsigned char* p) { return (p[0] > 110 || p[1] > 110) && !isFrame(p); }

} // namespace

TEST(ConfirmScreenshot, TheAnswerRectanglesAndTheQuestionInkInsideTitle) {
    g_seen = Seen{};
    GameStartupServices services; // the game's own start-up, with its drawable repository and fonts
    const KestoTest::ShotImage image = KestoTest::runShellScreenshot(
        true, "ui", "confirm.png", "30", services, []() -> GAMEApplication* { return new PopupApplication(); });
    ASSERT_TRUE(g_seen.built);
    ASSERT_GT(image.width, 0u);
    EXPECT_EQ(g_seen.answers, 0);
    EXPECT_EQ(g_seen.state, 0) << "open";
    EXPECT_EQ(g_seen.title, "Leave the party? The others play on without you.") << "the English text of the party question";

    // On the 1920 x 1080 logical screen: "title" 800 x 180 around (960, 432); "BT Yes" and
    // "BT No" 288 x 120 around (768, 648) and (1152, 648); the panel 912 x 550 around the centre.
    const float ppu = g_seen.pixelsPerUnit;
    auto rect = [ppu](float cx, float cy, float hw, float hh) {
        return Rect{long(std::floor((cx - hw) * ppu)), long(std::floor((cy - hh) * ppu)), long(std::ceil((cx + hw) * ppu)),
                    long(std::ceil((cy + hh) * ppu))};
    };
    const Rect title = rect(960.0f, 432.0f, 400.0f, 90.0f);
    const Rect yes = rect(768.0f, 648.0f, 144.0f, 60.0f);
    const Rect no = rect(1152.0f, 648.0f, 144.0f, 60.0f);
    size_t titleInk = 0, outside = 0, frame = 0;
    long frameX0 = long(image.width), frameY0 = long(image.height), frameX1 = -1, frameY1 = -1;
    for (long y = 0; y < long(image.height); ++y)
        for (long x = 0; x < long(image.width); ++x) {
            if (isFrame(&image.rgba[(size_t(y) * image.width + size_t(x)) * 4])) {
                ++frame;
                frameX0 = std::min(frameX0, x), frameX1 = std::max(frameX1, x + 1);
                frameY0 = std::min(frameY0, y), frameY1 = std::max(frameY1, y + 1);
            }
            if (!isBright(&image.rgba[(size_t(y) * image.width + size_t(x)) * 4])) continue;
            if (title.contains(x, y)) ++titleInk;
            else if (!yes.contains(x, y) && !no.contains(x, y)) ++outside;
        }
    std::printf("title ink: %zu pixels, bright pixels elsewhere: %zu\n", titleInk, outside);
    EXPECT_GT(titleInk, 300u) << "the question is written inside \"title\"";
    EXPECT_EQ(outside, 0u) << "nothing bright outside the title and the answer rectangles";
    ASSERT_GT(frame, 1000u) << "the focused answer carries the focus frame";
    EXPECT_NEAR(double(frameX0 + frameX1) / 2.0, 1152.0 * ppu, 3.0) << "the frame is centred on \"BT No\"";
    EXPECT_NEAR(double(frameY0 + frameY1) / 2.0, 648.0 * ppu, 3.0);

    KestoTest::expectPixels(image,
                            {
                                {"BT Yes, left of its text", 633.0f / 1920.0f, 648.0f / 1080.0f, 40, 200, 60},
                                {"BT Yes, right of its text", 903.0f / 1920.0f, 648.0f / 1080.0f, 40, 200, 60},
                                {"BT No, left of its text", 1017.0f / 1920.0f, 648.0f / 1080.0f, 230, 40, 40},
                                {"BT No, right of its text", 1287.0f / 1920.0f, 648.0f / 1080.0f, 230, 40, 40},
                                {"panel left of BT Yes", 610.0f / 1920.0f, 648.0f / 1080.0f, 24, 32, 120},
                                {"panel between the answers", 960.0f / 1920.0f, 648.0f / 1080.0f, 24, 32, 120},
                                {"panel below the answers", 960.0f / 1920.0f, 760.0f / 1080.0f, 24, 32, 120},
                                {"clear left of the panel", 300.0f / 1920.0f, 0.5f, 0, 0, 0},
                            },
                            8);
}
