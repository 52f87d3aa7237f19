// A button in frames: the program runs headless from its own resource tree with a state that shows
// a button made of the drawable "logos_picture" (a sub-image of the start-up atlas, 768 x 384 units) and
// the text "PLAY", at the centre of the screen. A scripted touch goes down on it and is either held
// to the last frame, which then shows the button at the pressed scale of 0.8 (kept as
// test-data/ui/button.png), or lifted halfway, which clicks it and shows it at full size again
// (test-data/ui/button-released.png). Pixels near the panel's edges and on a pellet tell the two
// sizes apart.

#include "engine/app/GameState.h"
#include "engine/core/device/DeviceMgr.h"
#include "engine/core/hash/HashedName.h"
#include "engine/graphics/Graphic.h"
#include "engine/graphics/SpriteBatcher.h"
#include "engine/ui/Button.h"
#include "game/fonts/GameFonts.h"
#include "game/root/GAMEApplication.h"
#include "game/root/GameStartupServices.h"
#include "platform/TouchState.h"

#include "support/ShellScreenshot.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Kesto;

namespace {

constexpr uint32_t kLogos = djb2Hash("logos_picture");
constexpr int kTouchFrom = 5; // the frame the finger goes down
int g_liftAt = 0;             // the frame it is lifted; 0: never

struct Seen {
    bool built = false;
    bool pressedAtEnd = false;
    float logicalW = 0.0f, logicalH = 0.0f;
    std::vector<std::string> calls;
};
Seen g_seen;

class Recorder : public ButtonListener {
public:
    void buttonClicked(Button*) override { g_seen.calls.push_back("clicked"); }
    void buttonClickFinished(Button*) override { g_seen.calls.push_back("clickFinished"); }
    void buttonPressed(Button*) override { g_seen.calls.push_back("pressed"); }
    void buttonReleased(Button*) override { g_seen.calls.push_back("released"); }
};

class ButtonState : public GameState {
public:
    ~ButtonState() override {
        sharedTouch().down = 0;
        if (m_button) m_button->unload();
    }

    int32_t update(int64_t) override {
        ++m_frame;
        if (!m_button) build();
        // The scripted finger, in logical units, read by the input manager's next update.
        SharedTouchState& touch = sharedTouch();
        const bool down = m_frame >= kTouchFrom && (g_liftAt == 0 || m_frame < g_liftAt);
        touch.x = static_cast<int32_t>(g_seen.logicalW * 0.5f);
        touch.y = static_cast<int32_t>(g_seen.logicalH * 0.5f);
        if (down && !touch.down) touch.tapped = 1;
        touch.down = down ? 1 : 0;
        // Fixed steps whatever the frame's time.
        m_button->execute(16);
        g_seen.pressedAtEnd = m_button->isPressed();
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
        g_seen.logicalW = static_cast<float>(device->getLogicalWidth());
        g_seen.logicalH = static_cast<float>(device->getLogicalHeight());
        m_button = std::make_unique<Button>(&m_recorder, kLogos, GameFonts::LUCKIEST_GUY_FONT, "PLAY", true, nullptr);
        ASSERT_NE(m_button->getDrawable(), nullptr) << "the repository holds \"logos_picture\"";
        m_button->setPosition2D(g_seen.logicalW * 0.5f, g_seen.logicalH * 0.5f);
        m_button->load();
        m_button->start();
        g_seen.built = true;
    }

    Recorder m_recorder;
    std::unique_ptr<Button> m_button;
    int m_frame = 0;
};

class ButtonApplication : public GAMEApplication {
public:
    GameState* createState(int32_t kind) override { return kind == 0 ? new ButtonState() : GAMEApplication::createState(kind); }
};

KestoTest::ShotImage runButton(int liftAt, const char* name) {
    g_liftAt = liftAt;
    g_seen = Seen{};
    GameStartupServices services; // the game's own start-up, with its drawable repository and fonts
    return KestoTest::runShellScreenshot(true, "ui", name, "40", services,
                                         []() -> GAMEApplication* { return new ButtonApplication(); });
}

// The atlas colours (tools/sprites): the panel and the pellets.
constexpr int kPanel[3] = {24, 32, 120};
constexpr int kPellet[3] = {250, 250, 250};

// A point at `dx` logical units right of the screen's centre, on its middle line.
KestoTest::PixelSample at(const char* what, float dx, const int* colour) {
    const int black[3] = {0, 0, 0};
    const int* c = colour ? colour : black;
    return {what, (g_seen.logicalW * 0.5f + dx) / g_seen.logicalW, 0.5f, c[0], c[1], c[2]};
}

} // namespace

// At full size the panel spans 384 units either side of the centre and the last pellet lies 288
// units right of it; at 0.8 the panel spans 307.2 units and that pellet lies 230.4 units right.
TEST(ButtonScreenshot, HeldItShowsAtThePressedScaleLiftedAtFullSize) {
    const KestoTest::ShotImage pressed = runButton(0, "button.png");
    ASSERT_TRUE(g_seen.built);
    EXPECT_TRUE(g_seen.pressedAtEnd);
    EXPECT_EQ(g_seen.calls, (std::vector<std::string>{"pressed"}));
    KestoTest::expectPixels(pressed,
                            {
                                at("clear beyond the pressed panel's right edge", 340.0f, nullptr),
                                at("clear beyond the pressed panel's left edge", -340.0f, nullptr),
                                at("the last pellet, moved in", 230.0f, kPellet),
                                at("panel inside the right edge", 290.0f, kPanel),
                            },
                            6);

    const KestoTest::ShotImage released = runButton(20, "button-released.png");
    EXPECT_FALSE(g_seen.pressedAtEnd);
    EXPECT_EQ(g_seen.calls, (std::vector<std::string>{"pressed", "clicked", "clickFinished", "released"}));
    KestoTest::expectPixels(released,
                            {
                                at("panel near the right edge", 340.0f, kPanel),
                                at("panel near the left edge", -340.0f, kPanel),
                                at("panel between two pellets", 230.0f, kPanel),
                                at("the last pellet", 288.0f, kPellet),
                                at("clear beyond the panel", 400.0f, nullptr),
                            },
                            6);
}
