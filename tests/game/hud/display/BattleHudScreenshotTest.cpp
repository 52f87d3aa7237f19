// The battle HUD in frames: the program runs headless from its own resource tree with a state that
// starts the HUD on the shipped layout "BATTLE_UI_set" for four players over a cleared frame. The
// picture holds the four cartridges' colours where the layout puts them and the round label's ink
// in its box. The picture is kept as test-data/hud/battle.png.

#include "engine/app/GameState.h"
#include "engine/core/device/DeviceMgr.h"
#include "engine/graphics/Graphic.h"
#include "engine/graphics/SpriteBatcher.h"
#include "engine/text/TextMgr.h"
#include "engine/text/TextView.h"
#include "game/hud/GameUIBattle.h"
#include "game/hud/PlayerCartridge.h"
#include "game/rules/PlayerSlots.h"
#include "game/root/GAMEApplication.h"
#include "game/root/GameStartupServices.h"
#include "game/widgets/MyTextLabel.h"

#include "support/ShellScreenshot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

using namespace Kesto;

namespace {

struct Seen {
    bool built = false;
    int cartridges = 0;
    float pixelsPerUnit = 1.0f;
    float logicalWidth = 1920.0f;
    std::string round;
};
Seen g_seen;

class HudState : public GameState {
public:
    ~HudState() override {
        if (!m_hud) return;
        m_hud->stopNow();
        m_hud->unload();
    }

    int32_t update(int64_t) override {
        if (!m_hud) build();
        if (!m_hud) return -1;
        m_hud->execute(16);
        return -1;
    }

    void paintState(Graphic* graphic) override {
        graphic->clear(Color4{0.0f, 0.0f, 0.0f, 1.0f}, 1, true, true);
        if (!m_hud) return;
        Graphic* batcher = graphic->getSpriteBatcher();
        ASSERT_NE(batcher, nullptr);
        batcher->beginPaint();
        m_hud->paint(batcher);
        batcher->endPaint();
        const TextView* text = m_hud->getRoundLabel() ? m_hud->getRoundLabel()->getTextView() : nullptr;
        g_seen.round = text && text->getText() ? text->getText() : "";
    }

private:
    void build() {
        DeviceMgr* device = DeviceMgr::getSingleton();
        g_seen.pixelsPerUnit = float(device->getPhysicalHeight()) / float(device->getLogicalHeight());
        g_seen.logicalWidth = float(device->getLogicalWidth());
        if (TextMgr* texts = TextMgr::getSingleton()) texts->setLanguageAt(0, TextMgr::kEnglish);
        PlayerSlots& slots = PlayerSlots::get();
        for (int32_t s = 0; s < PlayerSlots::kSlotCount; ++s) {
            slots[s].connectionState = PlayerSlot::kConnected;
            slots[s].kind = PlayerSlot::kLocalHuman;
            slots[s].name = "Player " + std::to_string(s + 1);
        }
        slots.roundCounter = 2;
        m_hud = std::make_unique<GameUIBattle>();
        ASSERT_NE(m_hud->getShownElement(), nullptr) << "the repository holds \"BATTLE_UI_set\"";
        m_hud->load();
        m_hud->start();
        for (int32_t i = 0; i < GameUIBattle::kCartridgeCount; ++i)
            if (m_hud->getCartridge(i) && m_hud->getCartridge(i)->getSlot() == i) ++g_seen.cartridges;
        g_seen.built = true;
    }

    std::unique_ptr<GameUIBattle> m_hud;
};

class HudApplication : public GAMEApplication {
public:
    GameState* createState(int32_t kind) override { return kind == 0 ? new HudState() : GAMEApplication::createState(kind); }
};

// Bright pixels: the label's ink; the label's panel and the clear colour are dark.
bool isBright(const unsigned char* p) { return p[0] > 110 && p[1] > 110 && p[2] > 110; }

} // namespace

TEST(BattleHudScreenshot, TheFourCartridgeColoursAtTheirPlacesAndTheRoundLabelsInk) {
    g_seen = Seen{};
    GameStartupServices services; // the game's own start-up, with its drawable repository and fonts
    const KestoTest::ShotImage image = KestoTest::runShellScreenshot(
        true, "hud", "battle.png", "30", services, []() -> GAMEApplication* { return new HudApplication(); });
    ASSERT_TRUE(g_seen.built);
    ASSERT_GT(image.width, 0u);
    EXPECT_EQ(g_seen.cartridges, 4);
    EXPECT_EQ(g_seen.round, "Round 2");

    // The cartridges (360 x 120 units) are centred 80 units above the bottom, 615 and 175 units left
    // and 265 and 705 units right of the middle; each is sampled 150 units right of and 30 units
    // below its centre, clear of its icon, name and gauges.
    const float w = g_seen.logicalWidth, h = 1080.0f;
    auto at = [w, h](float dx) { return (w * 0.5f + dx + 150.0f) / w; };
    const float y = (h - 80.0f + 30.0f) / h;
    KestoTest::expectPixels(image,
                            {
                                {"cartridge 1, red", at(-615.0f), y, 220, 50, 50},
                                {"cartridge 2, green", at(-175.0f), y, 50, 190, 70},
                                {"cartridge 3, blue", at(265.0f), y, 50, 90, 220},
                                {"cartridge 4, yellow", at(705.0f), y, 235, 200, 40},
                                {"clear above the cartridges", 0.5f, 0.5f, 0, 0, 0},
                            },
                            10);

    // The round label's box: 450 x 60 units, 60 units below the top, in the middle.
    const float ppu = g_seen.pixelsPerUnit;
    const long x0 = long(std::floor((w * 0.5f - 225.0f) * ppu)), x1 = long(std::ceil((w * 0.5f + 225.0f) * ppu));
    const long y0 = long(std::floor(30.0f * ppu)), y1 = long(std::ceil(90.0f * ppu));
    size_t ink = 0;
    for (long py = y0; py < y1 && py < long(image.height); ++py)
        for (long px = x0; px < x1 && px < long(image.width); ++px)
            if (isBright(&image.rgba[(size_t(py) * image.width + size_t(px)) * 4])) ++ink;
    std::printf("round label ink: %zu pixels\n", ink);
    EXPECT_GT(ink, 100u) << "\"Round 2\" is written in its box";
}
