// The controller focus frame in frames: the program runs headless from its own resource tree with
// a state that shows a game button made of the drawable "logos_picture" (768 x 384 units) with every
// standard effect, at the centre of the screen, and gives it the focus. Its focus view draws the
// button as usual with the "controler_set" frame (806 x 434 units, a cyan border five texels of
// thirteen by seven units thick) on top. The picture is kept as test-data/ui/focus.png.

#include "engine/app/GameState.h"
#include "engine/core/device/DeviceMgr.h"
#include "engine/core/hash/HashedName.h"
#include "engine/graphics/Graphic.h"
#include "engine/graphics/SpriteBatcher.h"
#include "game/fonts/GameFonts.h"
#include "game/root/GAMEApplication.h"
#include "game/root/GameStartupServices.h"
#include "game/widgets/GameFocusFX.h"
#include "game/widgets/MyButton.h"

#include "support/ShellScreenshot.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Kesto;

namespace {

struct Seen {
    bool built = false;
    bool frameShown = false; // the focus view was current at the last frame
    bool overlayFound = false;
};
Seen g_seen;

class FocusState : public GameState {
public:
    ~FocusState() override {
        if (m_button) m_button->unload();
    }

    int32_t update(int64_t) override {
        if (!m_button) build();
        if (!m_button) return -1;
        m_button->execute(16);
        auto* focus = dynamic_cast<GameFocusFX*>(m_button->getFocusedView());
        g_seen.frameShown = focus && m_button->getCurrentView() == focus;
        g_seen.overlayFound = focus && focus->getOverlay();
        return -1;
    }

    void paintState(Graphic* graphic) override {
        graphic->clear(Color4{0.0f, 0.0f, 0.0f, 1.0f}, 1, true, true);
        if (!m_button) return;
        Graphic* batcher = graphic->getSpriteBatcher();
        ASSERT_NE(batcher, nullptr);
        batcher->beginPaint();
        m_button->paint(batcher);
        batcher->endPaint();
    }

private:
    void build() {
        DeviceMgr* device = DeviceMgr::getSingleton();
        m_button = std::make_unique<MenuUtils::MyButton>(nullptr, djb2Hash("logos_picture"), GameFonts::LUCKIEST_GUY_FONT, "");
        ASSERT_NE(m_button->getDrawable(), nullptr) << "the repository holds \"logos_picture\"";
        m_button->setEffects(0xFF);
        m_button->setPosition2D(float(device->getLogicalWidth()) * 0.5f, float(device->getLogicalHeight()) * 0.5f);
        m_button->load();
        m_button->start();
        m_button->setFocused(true);
        g_seen.built = true;
    }

    std::unique_ptr<MenuUtils::MyButton> m_button;
};

class FocusApplication : public GAMEApplication {
public:
    GameState* createState(int32_t kind) override { return kind == 0 ? new FocusState() : GAMEApplication::createState(kind); }
};

// The atlas colours (tools/sprites): the panel, the pellets and the frame.
constexpr int kPanel[3] = {24, 32, 120};
constexpr int kPellet[3] = {250, 250, 250};
constexpr int kFrame[3] = {0, 230, 255};
constexpr int kClear[3] = {0, 0, 0};

// A point (dx, dy) logical units from the centre of the 1920 x 1080 screen.
KestoTest::PixelSample at(const char* what, float dx, float dy, const int* c) {
    return {what, (960.0f + dx) / 1920.0f, (540.0f + dy) / 1080.0f, c[0], c[1], c[2]};
}

} // namespace

// The frame's border runs from 403 to 338 units either side of the centre (texels 1 to 6 of 64,
// 13 units each) and from 217 to 182 units above and below it (7 units each).
TEST(FocusScreenshot, AFocusedButtonShowsTheFrameOverItsContent) {
    g_seen = Seen{};
    GameStartupServices services; // the game's own start-up, with its drawable repository and fonts
    const KestoTest::ShotImage image = KestoTest::runShellScreenshot(
        true, "ui", "focus.png", "20", services, []() -> GAMEApplication* { return new FocusApplication(); });
    ASSERT_TRUE(g_seen.built);
    EXPECT_TRUE(g_seen.overlayFound) << "the repository holds \"controler_set\"";
    EXPECT_TRUE(g_seen.frameShown);
    KestoTest::expectPixels(image,
                            {
                                at("the frame over the panel's left edge", -370.0f, 0.0f, kFrame),
                                at("the frame over the panel's right edge", 370.0f, 0.0f, kFrame),
                                at("the frame above the panel", 0.0f, -200.0f, kFrame),
                                at("the frame below the panel", 0.0f, 200.0f, kFrame),
                                at("the panel inside the frame", 300.0f, 120.0f, kPanel),
                                at("the last pellet inside the frame", 288.0f, 0.0f, kPellet),
                                at("clear beyond the frame", 450.0f, 0.0f, kClear),
                                at("clear above the frame", 0.0f, -260.0f, kClear),
                            },
                            8);
}
