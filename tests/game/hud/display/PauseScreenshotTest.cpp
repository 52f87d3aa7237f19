// The battle's pause menu in frames, headless: a shipped level played by four bots and painted
// through the game engine, held at one moment, once as it is (test-data/hud/pause_under.png) and
// once with the pause menu open over it (test-data/hud/pause.png). The paused frame keeps about
// 30% of the unpaused brightness around the menu (the dim), shows the resume button's green and the
// quit button's red where the shipped layout puts them, ink in the title's box, the title's English
// text, and the four indicators in the state of their players (bots: 3).

#include "engine/core/device/DeviceMgr.h"
#include "engine/text/TextMgr.h"
#include "engine/text/TextView.h"
#include "game/hud/GameUI.h"
#include "game/hud/PauseMenu.h"
#include "game/root/GameStartupServices.h"
#include "game/root/GameEngine.h"
#include "game/widgets/MyTextLabel.h"

#include "support/BattleShellState.h"
#include "support/ShellScreenshot.h"

#include <gtest/gtest.h>
#include <lodepng.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

using namespace Kesto;

namespace {

// The battle runs this many painted frames, then holds; the paused run pauses there.
constexpr int kHoldFrame = 200;
constexpr const char* kFrames = "230";

struct PauseSeen {
    bool started = false;
    std::string error;
    bool paused = false;
    int32_t uiState = -1;
    float dim = 0.0f;
    std::string title;
    std::vector<int32_t> indicators;
    float pixelsPerUnit = 1.0f;
    float logicalWidth = 1920.0f;
};
PauseSeen g_seen;
bool g_pause = false;

class PauseBattleState : public GulperTest::BattleShellState {
public:
    PauseBattleState() : BattleShellState(5, g_seen.started, g_seen.error) {}

private:
    void beforeLoad() override {
        if (TextMgr* texts = TextMgr::getSingleton()) texts->setLanguageAt(0, TextMgr::kEnglish);
        DeviceMgr* device = DeviceMgr::getSingleton();
        g_seen.pixelsPerUnit = float(device->getPhysicalHeight()) / float(device->getLogicalHeight());
        g_seen.logicalWidth = float(device->getLogicalWidth());
    }
    bool keepsStepping(GameEngine&) const override { return m_frames < kHoldFrame; }
    void record(GameEngine& engine) override {
        auto running = engine.run();
        ++m_frames;
        if (g_pause && m_frames == kHoldFrame) g_seen.paused = engine.setUIStateWith(GameEngine::kUIPaused, -1);
        // The interface runs each frame as the game's view manager runs it.
        if (GameUI* ui = engine.getGameUI()) {
            ui->execute(16);
            PauseMenu* menu = ui->getPauseMenu();
            g_seen.dim = menu->getDimAlpha();
            const TextView* text = menu->getTitle() ? menu->getTitle()->getTextView() : nullptr;
            g_seen.title = text && text->getText() ? text->getText() : "";
            g_seen.indicators.clear();
            for (int32_t slot = 0; slot < PauseMenu::kIndicatorCount; ++slot) {
                GameElement* indicator = menu->getIndicator(slot);
                g_seen.indicators.push_back(indicator && !indicator->isStopped() ? indicator->getState() : 0);
            }
        }
        g_seen.uiState = engine.getUIState();
    }
    int m_frames = 0;
};

using PauseBattleApplication = GulperTest::BattleShellApplication<PauseBattleState>;

KestoTest::ShotImage shoot(bool pause, const char* name) {
    g_seen = PauseSeen{};
    g_pause = pause;
    GameStartupServices services;
    return KestoTest::runShellScreenshot(true, "hud", name, kFrames, services,
                                         []() -> GAMEApplication* { return new PauseBattleApplication(); });
}

// Mean brightness (0..255) of the picture's left and right strips beside the menu's panel, between
// the round label and the cartridges.
double besideThePanel(const KestoTest::ShotImage& image) {
    double sum = 0.0;
    size_t count = 0;
    for (unsigned y = unsigned(0.15f * float(image.height)); y < unsigned(0.8f * float(image.height)); ++y)
        for (unsigned x = 0; x < image.width; ++x) {
            const float fx = float(x) / float(image.width);
            if (fx > 0.2f && fx < 0.8f) continue;
            const unsigned char* p = &image.rgba[(size_t(y) * image.width + x) * 4];
            sum += (p[0] + p[1] + p[2]) / 3.0;
            ++count;
        }
    return count ? sum / double(count) : 0.0;
}

} // namespace

TEST(PauseScreenshot, MidBattleThePauseMenuDimsTheGameAndShowsItsButtonsTitleAndIndicators) {
    const KestoTest::ShotImage under = shoot(false, "pause_under.png");
    ASSERT_TRUE(g_seen.started) << g_seen.error;
    EXPECT_EQ(g_seen.uiState, GameEngine::kUIRunning);
    const KestoTest::ShotImage image = shoot(true, "pause.png");
    ASSERT_TRUE(g_seen.started) << g_seen.error;
    ASSERT_TRUE(g_seen.paused);
    EXPECT_EQ(g_seen.uiState, GameEngine::kUIPaused);
    ASSERT_EQ(image.width, under.width);
    ASSERT_EQ(image.height, under.height);

    // The dim: black at 0.7 over the frame leaves about 30% of its brightness.
    EXPECT_FLOAT_EQ(g_seen.dim, PauseMenuFrame::kDimAlpha);
    const double bright = besideThePanel(under), dimmed = besideThePanel(image);
    std::printf("beside the panel: %.1f unpaused, %.1f paused\n", bright, dimmed);
    ASSERT_GT(bright, 5.0) << "the unpaused frame shows something beside the panel";
    EXPECT_NEAR(dimmed / bright, 0.3, 0.08);

    // The buttons (shipped layout: 360 x 120 units, 0.6 of the height down; resume 100 units right
    // of the middle, quit 300 units left), sampled inside their lower left corner, clear of the text.
    const float w = g_seen.logicalWidth, h = 1080.0f;
    auto fx = [w](float dx) { return (w * 0.5f + dx) / w; };
    const float fy = (0.6f * h + 45.0f) / h;
    const unsigned char* resume = image.at(fx(100.0f - 165.0f), fy);
    const unsigned char* quit = image.at(fx(-300.0f - 165.0f), fy);
    EXPECT_GT(resume[1], resume[0] + 40) << "resume is green";
    EXPECT_GT(quit[0], quit[1] + 40) << "quit is red";
    EXPECT_GT(int(resume[1]), 100) << "the menu is drawn over the dim, not under it";

    // The title's ink: its text box (600 x 120 units) 0.3 of the height down, in the middle.
    const float ppu = g_seen.pixelsPerUnit;
    const long x0 = long(std::floor((w * 0.5f - 300.0f) * ppu)), x1 = long(std::ceil((w * 0.5f + 300.0f) * ppu));
    const long y0 = long(std::floor((0.3f * h - 60.0f) * ppu)), y1 = long(std::ceil((0.3f * h + 60.0f) * ppu));
    size_t ink = 0;
    for (long py = y0; py < y1 && py < long(image.height); ++py)
        for (long px = x0; px < x1 && px < long(image.width); ++px) {
            const unsigned char* p = &image.rgba[(size_t(py) * image.width + size_t(px)) * 4];
            if (p[0] > 150 && p[1] > 150 && p[2] > 150) ++ink;
        }
    std::printf("title ink: %zu pixels\n", ink);
    EXPECT_GT(ink, 100u);
    EXPECT_EQ(g_seen.title, "Pause");

    // Four bots: each indicator shows a bot.
    EXPECT_EQ(g_seen.indicators, (std::vector<int32_t>{3, 3, 3, 3}));
}
