// The win screen in a frame, headless: the program runs from its own resource tree with a state
// that shows the win screen of a couch round (four players, first to 3, slot 2 winning its second round) up to the end of its
// podium; the picture (test-data/hud/winscreen.png) holds the four card colours, both button
// rectangles, the gems "win", "on" and "off" where the layout puts them and the round caption's ink.

#include "engine/app/GameState.h"
#include "engine/core/device/DeviceMgr.h"
#include "engine/graphics/Graphic.h"
#include "engine/graphics/SpriteBatcher.h"
#include "engine/text/TextMgr.h"
#include "engine/text/TextView.h"
#include "game/hud/WinScreenMenu.h"
#include "game/hud/WinScreenMenuDrawable.h"
#include "game/playerdata/UserData.h"
#include "game/root/GAMEApplication.h"
#include "game/root/GameStartupServices.h"
#include "game/rules/PlayerSlots.h"
#include "game/widgets/MyTextLabel.h"

#include "support/ShellScreenshot.h"

#include <gtest/gtest.h>
#include <lodepng.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

using namespace Kesto;

namespace {

// The atlas colours of the cards (slots 0 to 3), the gems and the buttons.
constexpr int kCards[4][3] = {{200, 60, 60}, {60, 170, 80}, {60, 100, 200}, {220, 180, 40}};
constexpr int kWin[3] = {255, 230, 0}, kOn[3] = {0, 210, 255}, kOff[3] = {70, 70, 80};
constexpr int kHome[3] = {240, 110, 20}, kGo[3] = {30, 200, 130};

struct Seen {
    bool built = false;
    int32_t step = -1;
    bool buttonsShown = false;
    float logicalWidth = 1920.0f;
    float pixelsPerUnit = 1.0f;
    std::string round;
};
Seen g_seen;

class WinScreenState : public GameState {
public:
    ~WinScreenState() override {
        if (!m_screen) return;
        m_screen->stopNow();
        m_screen->unload();
    }

    int32_t update(int64_t) override {
        if (!m_screen) build();
        if (!m_screen) return -1;
        m_screen->execute(16);
        g_seen.step = m_screen->getSequence().step;
        g_seen.buttonsShown = m_screen->areButtonsShown();
        return -1;
    }

    void paintState(Graphic* graphic) override {
        graphic->clear(Color4{0.0f, 0.0f, 0.0f, 1.0f}, 1, true, true);
        if (!m_screen) return;
        Graphic* batcher = graphic->getSpriteBatcher();
        ASSERT_NE(batcher, nullptr);
        batcher->beginPaint();
        m_screen->paint(batcher);
        batcher->endPaint();
        MenuUtils::MyTextLabel* round = m_screen->getDrawable() ? m_screen->getDrawable()->getRoundLabel() : nullptr;
        const TextView* text = round ? round->getTextView() : nullptr;
        g_seen.round = text && text->getText() ? text->getText() : "";
    }

private:
    void build() {
        DeviceMgr* device = DeviceMgr::getSingleton();
        g_seen.pixelsPerUnit = float(device->getPhysicalHeight()) / float(device->getLogicalHeight());
        g_seen.logicalWidth = float(device->getLogicalWidth());
        if (TextMgr* texts = TextMgr::getSingleton()) texts->setLanguageAt(0, TextMgr::kEnglish);
        UserData::get().gameKind = UserData::kKindCouch;
        UserData::get().currentSetup.rules.firstTo = 3;
        PlayerSlots& slots = PlayerSlots::get();
        const int32_t wins[4] = {1, 0, 2, 0};
        for (int32_t s = 0; s < PlayerSlots::kSlotCount; ++s) {
            slots[s].connectionState = PlayerSlot::kConnected;
            slots[s].kind = PlayerSlot::kLocalHuman;
            slots[s].name = "Player " + std::to_string(s + 1);
            slots[s].roundsWon = wins[s];
            slots[s].roundWinner = s == 2;
        }
        slots.roundCounter = 5;
        m_screen = std::make_unique<WinScreenMenu>(nullptr);
        m_screen->load();
        m_screen->start();
        g_seen.built = m_screen->getDrawable() && m_screen->getDrawable()->hasLayout();
    }

    std::unique_ptr<WinScreenMenu> m_screen;
};

class WinScreenApplication : public GAMEApplication {
public:
    GameState* createState(int32_t kind) override { return kind == 0 ? new WinScreenState() : GAMEApplication::createState(kind); }
};

bool isBright(const unsigned char* p) { return p[0] > 150 && p[1] > 150 && p[2] > 150; }


} // namespace

TEST(WinScreenScreenshot, TheCardsTheButtonsTheGemsAndTheRoundCaptionOfACouchRound) {
    g_seen = Seen{};
    GameStartupServices services;
    const KestoTest::ShotImage image = KestoTest::runShellScreenshot(
        true, "hud", "winscreen.png", "240", services, []() -> GAMEApplication* { return new WinScreenApplication(); });
    ASSERT_TRUE(g_seen.built) << "the repository holds \"NewWinScreen\"";
    ASSERT_GT(image.width, 0u);
    EXPECT_EQ(g_seen.step, 5) << "the podium is done";
    EXPECT_TRUE(g_seen.buttonsShown);
    EXPECT_EQ(g_seen.round, "Round 4");

    // The cards (300 x 210 units) are 360 units apart around the middle, 540 units below the top;
    // each is sampled 110 units right of and 85 units below its centre, clear of its name and gems.
    const float w = g_seen.logicalWidth, h = 1080.0f;
    auto fx = [w](float dx) { return (w * 0.5f + dx) / w; };
    auto cardX = [](int i) { return (float(i) - 1.5f) * 360.0f; };
    std::vector<KestoTest::PixelSample> samples;
    const char* const names[4] = {"card 1", "card 2", "card 3", "card 4"};
    for (int i = 0; i < 4; ++i)
        samples.push_back({names[i], fx(cardX(i) + 110.0f), (540.0f + 85.0f) / h, kCards[i][0], kCards[i][1], kCards[i][2]});
    // The gems: three a card, 40 units apart, 45 units below the card's centre. Slot 2 won its
    // second round: "on", "win", "off"; slot 0 has one win: "on", "off", "off".
    const float gy = (540.0f + 45.0f) / h;
    samples.push_back({"slot 2, gem 1 on", fx(cardX(2) - 40.0f), gy, kOn[0], kOn[1], kOn[2]});
    samples.push_back({"slot 2, gem 2 win", fx(cardX(2)), gy, kWin[0], kWin[1], kWin[2]});
    samples.push_back({"slot 2, gem 3 off", fx(cardX(2) + 40.0f), gy, kOff[0], kOff[1], kOff[2]});
    samples.push_back({"slot 0, gem 1 on", fx(cardX(0) - 40.0f), gy, kOn[0], kOn[1], kOn[2]});
    samples.push_back({"slot 0, gem 2 off", fx(cardX(0)), gy, kOff[0], kOff[1], kOff[2]});
    // The buttons (280 x 112 units), 250 units left and right of the middle, 960 units below the
    // top; each sampled at four points inside its rectangle.
    for (const float dx : {-80.0f, 80.0f})
        for (const float dy : {-35.0f, 35.0f}) {
            samples.push_back({"BT Home", fx(-250.0f + dx), (960.0f + dy) / h, kHome[0], kHome[1], kHome[2]});
            samples.push_back({"BT Go", fx(250.0f + dx), (960.0f + dy) / h, kGo[0], kGo[1], kGo[2]});
        }
    KestoTest::expectPixels(image, samples, 12);

    // The round caption's box: 600 x 120 units, 110 units below the top, in the middle.
    const float ppu = g_seen.pixelsPerUnit;
    const long x0 = long(std::floor((w * 0.5f - 300.0f) * ppu)), x1 = long(std::ceil((w * 0.5f + 300.0f) * ppu));
    const long y0 = long(std::floor(50.0f * ppu)), y1 = long(std::ceil(170.0f * ppu));
    size_t ink = 0;
    for (long py = y0; py < y1 && py < long(image.height); ++py)
        for (long px = x0; px < x1 && px < long(image.width); ++px)
            if (isBright(&image.rgba[(size_t(py) * image.width + size_t(px)) * 4])) ++ink;
    std::printf("round caption ink: %zu pixels\n", ink);
    EXPECT_GT(ink, 100u) << "\"Round 4\" is written in its box";
}
