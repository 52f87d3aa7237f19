// The loading screens: the overlay's percentage, title and tips, the quit button of a cancellable
// screen (shown after 3 s; the back input, Enter and a click), layouts without an overlay or a quit
// button, and the black screen's one rectangle.

#include "game/meta/LoadingMenu.h"

#include "engine/core/hash/HashedName.h"
#include "engine/sprites/DrawableRepository.h"
#include "engine/text/TextView.h"
#include "engine/ui/ButtonsNavigator.h"
#include "game/meta/BlackScreen.h"
#include "game/meta/LoadingOverlayDrawable.h"
#include "game/sound/LevelSFXMgr.h"
#include "game/widgets/MyButton.h"
#include "game/widgets/MyTextLabel.h"
#include "tests/engine/sprites/SpriteTestFiles.h"
#include "tests/engine/ui/UiTestSupport.h"
#include "tests/game/menus/MenuFrameSupport.h"
#include "tests/game/widgets/WidgetsSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace Kesto;

namespace {

// Device half of the (device, code) pairs given to frame(), and also the key under which the tests
// mark the keyboard as connected.
constexpr int32_t kKeys = InputDevice::kKeyboard;
// Hash under which the audio double notes the back sound; backSounds() counts its occurrences.
const uint32_t kBackSound = djb2Hash("onBackPressed");

// Builds one child entry that reuses the "face" image under its own name. Only the vertical
// position varies, so x is left out of the markup.
std::string element(const char* name, int y = 0) {
    return std::string("<ELEMENT ref=\"face\" name=\"") + name + "\" y=\"" + std::to_string(y) + "\"/>";
}

// Layouts used by the tests: the full one nests the overlay set as a child called "Overlay", while
// MENU_Bare_set has just the band, which leaves getOverlay() null. The raw string is closed and
// reopened so that the generated elements can be spliced in. The same small face image stands for
// the band and the three overlay texts.
std::string repositoryText() {
    return std::string(R"(<DrawableRep><drawables>
        <ELEMENT name="face" __type__="Kesto::SubImage" clipWidth="30" clipHeight="30" anchorX="15" anchorY="15"/>
        <ELEMENT name="MENU_loading_overlay_set" __type__="Kesto::ImagesAssembly"><elements>)") +
           element("Loading_text", -150) + element("Loading_percentage") + element("Tips_text", 300) +
           R"(</elements></ELEMENT>
        <ELEMENT name="NEW_MENU_Loading_set" __type__="Kesto::ImagesAssembly"><elements>
            <ELEMENT ref="face" name="band"/><ELEMENT ref="MENU_loading_overlay_set" name="Overlay"/>
        </elements></ELEMENT>
        <ELEMENT name="MENU_Bare_set" __type__="Kesto::ImagesAssembly"><elements>
            <ELEMENT ref="face" name="band"/>
        </elements></ELEMENT>
        <ELEMENT name="MENU_Loading_quit_set" __type__="Kesto::ImagesAssembly"><elements>)" +
           MenuFrameTest::boxedElement("BT Back", -100, -40, 100, 40) + R"(</elements></ELEMENT>
    </drawables></DrawableRep>)";
}

// Fixture that owns the resources, the input and audio doubles and one menu at a time. A test
// calls menu() first, then usually start(), and moves time on with frame(); overlay(), frame() and
// quitShown() dereference m_menu without a check.
class Loading : public SpriteTest::ResourceRoot {
protected:
    // The sprite file has to be on disk before the repository is constructed from it, and the
    // repository has to exist before a test calls menu(), which loads the layout by name.
    void SetUp() override {
        SpriteTest::ResourceRoot::SetUp();
        write("gfx/sprites.xml", repositoryText());
        m_repository = std::make_unique<DrawableRepository>("gfx", "sprites.xml", DrawableRepository::kModeXml);
        m_sounds = std::make_unique<LevelSFXMgr>();
        m_sounds->load();
    }
    // Takes things down in the reverse order of their creation: the menu is unloaded while the
    // repository and the sounds still exist. The check covers a test that ends before it has made
    // a menu.
    void TearDown() override {
        if (m_menu) m_menu->unload();
        m_menu.reset();
        m_sounds->unload();
        m_sounds.reset();
        m_repository.reset();
        SpriteTest::ResourceRoot::TearDown();
    }

    // Loads the menu but does not start it, so that a test can still call setCancellable() before
    // start(). The returned reference is good until the next menu() call or TearDown().
    LoadingMenu& menu(const char* layout = "NEW_MENU_Loading_set") {
        m_menu = std::make_unique<LoadingMenu>(layout);
        m_menu->load();
        return *m_menu;
    }
    LoadingOverlayDrawable& overlay() { return *m_menu->getOverlay(); }
    // One frame of ms with these (device, code) values down.
    void frame(int64_t ms, std::initializer_list<std::pair<int32_t, int32_t>> down = {}) {
        // Dropping the previous frame's keys is what turns a call without keys into a release:
        // frame(100, {key}) followed by frame(100) makes one full press.
        ui.input.next.clear();
        for (const auto& key : down) ui.input.next[key] = 1.0f;
        // The input is updated before the menu runs, so execute() sees the keys of this same
        // frame.
        ui.input.update(ms);
        m_menu->execute(ms);
    }
    int backSounds() const { return int(std::count(audio.played.begin(), audio.played.end(), kBackSound)); }
    // Reads visibility from the drawable's running state: the quit button counts as shown while
    // its drawable is not stopped.
    bool quitShown() { return !m_menu->getQuitDrawable().isStopped(); }

    MenuFrameTest::KeyTexts texts;
    WidgetsTest::NotingAudio audio;
    WidgetsTest::CountingHaptics haptics;
    // These doubles are members declared before the owned objects, so they exist before SetUp()
    // runs and are destroyed after the menu, sounds and repository.
    UiTest::Screen ui;
    std::unique_ptr<DrawableRepository> m_repository;
    std::unique_ptr<LevelSFXMgr> m_sounds;
    std::unique_ptr<LoadingMenu> m_menu;
};

// --- The overlay ---

struct PercentCase {
    const char* name;
    // Progress in thousandths, so one unit is a tenth of a percent: 425 is shown as 42.5%.
    uint32_t thousandths;
    const char* text;
};

class Percentage : public Loading, public testing::WithParamInterface<PercentCase> {};

// The label pointer is fetched once and used across the restart, so the test also relies on
// restartOverlay() keeping the same label object and merely hiding it.
TEST_P(Percentage, ShowsTenthsOfAPercentAndIsHiddenAfterEachStartUntilSet) {
    menu().start();
    MenuUtils::MyTextLabel* label = overlay().getPercentageLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_FALSE(label->isVisible()) << "hidden after the start";
    m_menu->setPercentage(GetParam().thousandths);
    EXPECT_STREQ(label->getTextView()->getText(), GetParam().text);
    EXPECT_TRUE(label->isVisible());
    m_menu->restartOverlay();
    EXPECT_FALSE(label->isVisible()) << "hidden after the next start";
}

// Covers both ends of the range and the value just below the top: 999 has to read 99.9% and must
// not be rounded up to 100.0%.
INSTANTIATE_TEST_SUITE_P(Values, Percentage,
                         testing::Values(PercentCase{"None", 0, "0.0%"}, PercentCase{"Part", 425, "42.5%"},
                                         PercentCase{"AlmostAll", 999, "99.9%"}, PercentCase{"All", 1000, "100.0%"}),
                         [](const testing::TestParamInfo<PercentCase>& info) { return std::string(info.param.name); });

TEST_F(Loading, TheTitleShowsTheKeysTextAndTheLabelsAreLaidOutAsTheirBoxes) {
    menu().start();
    m_menu->setTitleKey("STR_UI_LOADING_PERCENTAGE");
    // The text double answers a key with a question mark and the key itself, so the leading "?"
    // proves that the title went through the text lookup instead of being shown raw.
    EXPECT_STREQ(overlay().getTitleLabel()->getTextView()->getText(), "?STR_UI_LOADING_PERCENTAGE");
    EXPECT_EQ(m_menu->getTitleKey(), "STR_UI_LOADING_PERCENTAGE");
    struct Box {
        MenuUtils::MyTextLabel* label;
        int32_t mode, size;
        float width, height;
    };
    // Title and percentage share one set of values; the tip differs in layout mode, has a smaller
    // size and a much wider box.
    for (const Box& box : {Box{overlay().getTitleLabel(), 0, 120, 500, 100}, Box{overlay().getPercentageLabel(), 0, 120, 500, 100},
                           Box{overlay().getTipLabel(), 6, 70, 1600, 200}}) {
        TextView* text = box.label->getTextView();
        EXPECT_EQ(text->getLayoutMode(), box.mode);
        EXPECT_EQ(text->getSize(), box.size);
        EXPECT_EQ(text->getFlags(), 12u);
        EXPECT_FLOAT_EQ(box.label->getBoundingBox().getWidth(), box.width);
    }
}

// getTipOrder() holds the tips still to come in the current pass. The start takes one of 22, the
// change at 10 s a second, and the loop twenty more (2 to 21), so shown ends with 22 entries. A
// set of the same size proves that none was repeated.
TEST_F(Loading, TwentyTwoTipsInARowAreAllDifferentThenTheNextPassBegins) {
    menu().start();
    std::vector<std::string> shown{overlay().getTipKey()};
    overlay().updateTips(9999);
    EXPECT_EQ(overlay().getTipKey(), shown.back()) << "not before 10 s";
    // Elapsed time adds up over calls: 9999 + 1 reaches the 10000 ms at which the tip changes.
    overlay().updateTips(1);
    shown.push_back(overlay().getTipKey());
    for (int change = 2; change < 22; ++change) {
        overlay().updateTips(10000);
        shown.push_back(overlay().getTipKey());
    }
    EXPECT_EQ(std::set<std::string>(shown.begin(), shown.end()).size(), 22u);
    EXPECT_STREQ(overlay().getTipLabel()->getTextView()->getText(), ("?" + shown.back()).c_str());
    // The order is refilled as soon as its last tip is taken, not at the next change, so it is
    // back at 22 here and falls to 21 with the following tip.
    EXPECT_EQ(overlay().getTipOrder().size(), 22u) << "every tip shown: a new pass";
    overlay().updateTips(10000);
    EXPECT_EQ(overlay().getTipOrder().size(), 21u);
}

TEST_F(Loading, ASecondStartKeepsTheTipAndAStopLetsTheNextStartChooseAgain) {
    menu().start();
    const std::string first = overlay().getTipKey();
    // Starting an overlay that already runs must not use up a tip: the order stays at 21. The
    // restart below stops it first, so another tip is taken and 20 remain.
    m_menu->startOverlay();
    EXPECT_EQ(overlay().getTipKey(), first);
    EXPECT_EQ(overlay().getTipOrder().size(), 21u);
    m_menu->restartOverlay();
    EXPECT_NE(overlay().getTipKey(), first) << "a tip is not shown twice in a pass";
    EXPECT_EQ(overlay().getTipOrder().size(), 20u);
}

TEST_F(Loading, ALayoutWithoutOverlaySkipsEveryOverlayCall) {
    LoadingMenu& bare = menu("MENU_Bare_set");
    bare.start();
    EXPECT_EQ(bare.getOverlay(), nullptr);
    // Without an overlay the answer is false, not true, so a caller that starts a stopped overlay
    // finds nothing to do.
    EXPECT_FALSE(bare.isOverlayStopped()) << "nothing for the meta state to start";
    bare.restartOverlay();
    bare.startOverlay();
    bare.hidePercentage();
    bare.setPercentage(500);
    bare.setTitleKey("STR_UI_LOADING_PERCENTAGE");
    bare.updateTips(20000);
    // The menu keeps the title key itself, so it can be read back even when there is no label to
    // show it.
    EXPECT_EQ(bare.getTitleKey(), "STR_UI_LOADING_PERCENTAGE");
    bare.stop();
    EXPECT_TRUE(bare.isStopped());
}

// --- The quit button ---

struct QuitCase {
    const char* name;
    bool cancellable;
    std::pair<int32_t, int32_t> key; // pushed and released on every frame pair
    // Expected outcome: whether the key ends in a quit request, and so whether the back sound is
    // heard once or not at all.
    bool requested;
};

class Quit : public Loading, public testing::WithParamInterface<QuitCase> {};

// Focus and visibility are separate here: the quit button has the focus right after the start,
// even while hidden and on a screen that cannot be cancelled.
TEST_P(Quit, TheBackInputLeavesOnlyACancellableScreenOnceItsButtonIsUp) {
    const QuitCase& c = GetParam();
    ui.input.connected[kKeys] = true;
    menu().setCancellable(c.cancellable);
    m_menu->start();
    EXPECT_EQ(m_menu->getNavigator().getFocus(), m_menu->getQuitButton()) << "the keyboard is connected";
    // 3000 ms in frames of 100 ms with the key pressed and released: the button stays hidden.
    for (int f = 0; f < 15; ++f) {
        frame(100, {c.key});
        frame(100);
    }
    EXPECT_FALSE(quitShown());
    EXPECT_FALSE(m_menu->isQuitRequested()) << "a press before the button is up is ignored";
    frame(100);
    EXPECT_EQ(quitShown(), c.cancellable) << "shown the frame after 3000 ms";
    // Another 35 rounds add 7000 ms, for 10100 ms in total. The key is pressed 35 times, yet one
    // back sound is expected: after the first accepted press the later ones do nothing.
    for (int f = 0; f < 35; ++f) {
        frame(100, {c.key});
        frame(100);
    }
    EXPECT_EQ(m_menu->isQuitRequested(), c.requested);
    EXPECT_EQ(backSounds(), c.requested ? 1 : 0);
    EXPECT_EQ(quitShown(), c.cancellable) << "10 s on";
}

INSTANTIATE_TEST_SUITE_P(Cases, Quit,
                         testing::Values(QuitCase{"NotCancellableEscape", false, {kKeys, 106}, false},
                                         QuitCase{"NotCancellablePadB", false, {0, 17}, false},
                                         QuitCase{"CancellableEscape", true, {kKeys, 106}, true},
                                         QuitCase{"CancellablePadB", true, {3, 17}, true}),
                         [](const testing::TestParamInfo<QuitCase>& info) { return std::string(info.param.name); });

TEST_F(Loading, AClickLeavesDisablesTheButtonAndClearsTheFocus) {
    ui.input.connected[kKeys] = true;
    menu().setCancellable(true);
    m_menu->start();
    // 31 frames of 100 ms make 3100 ms, the first frame at which the button is up.
    for (int f = 0; f < 31; ++f) frame(100);
    ASSERT_TRUE(quitShown());
    MenuUtils::MyButton* quit = m_menu->getQuitButton();
    quit->onClicked();
    EXPECT_TRUE(m_menu->isQuitRequested());
    EXPECT_FALSE(quit->isEnabled());
    EXPECT_EQ(m_menu->getNavigator().getFocus(), nullptr);
    // A full press and release after the click: the back input must not act a second time through
    // the disabled button.
    frame(100, {{0, 17}});
    frame(100);
    EXPECT_EQ(backSounds(), 0) << "the button is disabled: no back sound";
}

TEST_F(Loading, EnterOnTheFocusedButtonLeavesOnceItIsShown) {
    ui.input.connected[kKeys] = true;
    menu().setCancellable(true);
    m_menu->start();
    frame(100, {{kKeys, 107}});
    frame(100);
    EXPECT_FALSE(m_menu->isQuitRequested()) << "the focused button is not shown yet";
    // With the two frames above this makes 3200 ms, past the 3000 ms wait, so the second Enter
    // meets a visible button.
    for (int f = 0; f < 30; ++f) frame(100);
    frame(16, {{kKeys, 107}});
    frame(16);
    EXPECT_TRUE(m_menu->isQuitRequested());
}

// The focus is re-evaluated while the menu runs: one 16 ms frame after a controller appears or
// goes away is enough to set or clear it.
TEST_F(Loading, TheFocusFollowsTheControllersAndATouchOnlyStartHasNone) {
    menu().setCancellable(true);
    m_menu->start();
    EXPECT_EQ(m_menu->getNavigator().getFocus(), nullptr) << "no controller";
    ui.input.connected[0] = true;
    frame(16);
    EXPECT_EQ(m_menu->getNavigator().getFocus(), m_menu->getQuitButton());
    ui.input.connected.erase(0);
    frame(16);
    EXPECT_EQ(m_menu->getNavigator().getFocus(), nullptr);
}

TEST_F(Loading, WithoutBackButtonThereIsNoQuit) {
    write("gfx/sprites.xml", R"(<DrawableRep><drawables>
        <ELEMENT name="face" __type__="Kesto::SubImage" clipWidth="30" clipHeight="30"/>
        <ELEMENT name="NEW_MENU_Loading_set" __type__="Kesto::ImagesAssembly"><elements><ELEMENT ref="face"/></elements></ELEMENT>
    </drawables></DrawableRep>)");
    // The old repository is destroyed before the new one is constructed; a plain assignment would
    // build the new one while the old was still alive. The rebuild is needed because the one made
    // in SetUp() came from the earlier file.
    m_repository.reset();
    m_repository = std::make_unique<DrawableRepository>("gfx", "sprites.xml", DrawableRepository::kModeXml);
    ui.input.connected[kKeys] = true;
    menu().setCancellable(true);
    m_menu->start();
    EXPECT_EQ(m_menu->getQuitButton(), nullptr);
    // 40 rounds of 200 ms make 8000 ms, well past the time at which a quit button would have
    // appeared, with the back key pressed in every round.
    for (int f = 0; f < 40; ++f) {
        frame(100, {{kKeys, 106}});
        frame(100);
    }
    EXPECT_FALSE(m_menu->isQuitRequested());
    EXPECT_EQ(backSounds(), 0);
    m_menu->stop();
    EXPECT_TRUE(m_menu->isFinished());
}

// --- The black screen ---

class FillRecorder : public Graphic {
public:
    void drawRect(float x, float y, float w, float h, float z) override {
        rects.push_back({x, y, w, h, z, getRed(), getGreen(), getBlue(), getAlpha()});
    }
    struct Rect {
        // The order matters: drawRect() fills this aggregate by position.
        float x, y, w, h, z, r, g, b, a;
    };
    std::vector<Rect> rects;
};

// The colour and alpha set beforehand are deliberately neither black nor opaque, so the test can
// tell what the screen overrides (the colour, during the paint only) from what it leaves alone
// (the alpha, still 0.5 in the recorded rectangle).
TEST(BlackScreen, PaintsOneBlackRectangleOfTheScreenAndLeavesTheAlpha) {
    UiTest::Screen ui;
    BlackScreen black;
    black.start();
    FillRecorder graphic;
    graphic.setColor(0.3f, 0.6f, 0.9f);
    graphic.setAlpha(0.5f);
    black.paint(&graphic);
    ASSERT_EQ(graphic.rects.size(), 1u);
    const FillRecorder::Rect& r = graphic.rects[0];
    EXPECT_FLOAT_EQ(r.w, float(UiTest::kScreenW));
    EXPECT_FLOAT_EQ(r.h, float(UiTest::kScreenH));
    // The origin is the middle of the screen, so a rectangle of full size starts at minus half of
    // it: a width of 100 would run from -50 to 50.
    EXPECT_FLOAT_EQ(r.x, -0.5f * float(UiTest::kScreenW)) << "about the middle, where the menus are painted";
    EXPECT_FLOAT_EQ(r.y, -0.5f * float(UiTest::kScreenH));
    EXPECT_FLOAT_EQ(r.z, 0.0f);
    EXPECT_FLOAT_EQ(r.r + r.g + r.b, 0.0f);
    EXPECT_FLOAT_EQ(r.a, 0.5f);
    EXPECT_FLOAT_EQ(graphic.getRed(), 0.3f) << "the state is given back";
    black.stop();
    EXPECT_TRUE(black.isFinished());
    black.paint(&graphic);
    EXPECT_EQ(graphic.rects.size(), 1u) << "nothing once stopped";
}

} // namespace
