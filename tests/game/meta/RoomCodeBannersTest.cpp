// The room code in a row and the two banners of the menus' foreground, over the shipped layouts:
// the digits of a code number, an empty code, the dash only between two digits, the gap of each
// style, the pulse; the room banner reading the transport's code and player name at each start,
// following the digits typed on the code screen while hidden, and pulsing; the wifi banner's
// reminder; each banner listening to the input manager once, and no more once destroyed.

#include "game/meta/RoomCode.h"

#include "engine/files/FileMgr.h"
#include "engine/files/ResourceRoot.h"
#include "engine/sprites/DrawableRepository.h"
#include "engine/sprites/ElementEffects.h"
#include "engine/text/TextView.h"
#include "game/meta/MenuFG.h"
#include "game/meta/RoomDigit.h"
#include "game/meta/RoomInfoCartridge.h"
#include "game/meta/SecretCodeMenu.h"
#include "game/meta/WifiInfoCartridge.h"
#include "game/widgets/MyTextLabel.h"

#include "RoomCodeTestParts.h"
#include "tests/engine/sprites/SpriteTestFiles.h"
#include "tests/engine/ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace Kesto;

namespace {

using Places = std::vector<int32_t>;

// Notes the horizontal steps and the saved states.
class StepGraphic : public Graphic {
public:
    // Keeps x only when the move is purely horizontal; a call that also moves in y or z is still
    // drawn but not noted.
    void translate(float x, float y, float z) override {
        if (y == 0.0f && z == 0.0f) steps.push_back(x);
        Graphic::translate(x, y, z);
    }
    void pushState() override {
        ++pushes;
        Graphic::pushState();
    }
    // Compares within 0.01 because the steps are sums of float widths and gaps, which need not
    // match bit for bit.
    int count(float step) const {
        int n = 0;
        for (float x : steps) n += std::fabs(x - step) < 0.01f ? 1 : 0;
        return n;
    }
    std::vector<float> steps;
    int pushes = 0;
};

// Shared fixture: builds the sprite repository over the built resources and turns a code or a
// label into plain values to compare.
class RoomCodeParts : public SpriteTest::ResourceRoot {
protected:
    void SetUp() override {
        SpriteTest::ResourceRoot::SetUp();
        FileMgr::setRoot(Kesto::builtResourceRoot());
        m_repository = std::make_unique<DrawableRepository>("gfx", "sprites.xml", DrawableRepository::kModeXml);
    }
    void TearDown() override {
        // The repository goes before the base class takes down what was set up ahead of it.
        m_repository.reset();
        SpriteTest::ResourceRoot::TearDown();
    }
    // Reads the row as one number per place, with -1 for a hidden digit, so that an empty place
    // differs from a shown 0.
    static Places shown(RoomCode& code) {
        Places places;
        for (int32_t p = 0; p < RoomCode::kPlaces; ++p) {
            RoomDigit* digit = code.getDigit(p);
            places.push_back(digit->isShown() ? digit->getValue() : -1);
        }
        return places;
    }
    // A missing label, text view or text gives an empty string, since building a std::string from
    // a null pointer is undefined.
    static std::string text(MenuUtils::MyTextLabel* label) {
        const char* t = label && label->getTextView() ? label->getTextView()->getText() : nullptr;
        return t ? t : "";
    }

    RoomCodeTest::KeyTexts texts;
    UiTest::Screen m_ui;
    RoomCodeTest::CodeTransport transport;
    std::unique_ptr<DrawableRepository> m_repository;
};

// --- The code in a row ---

TEST_F(RoomCodeParts, ANumberShowsItsSixBaseNineDigits) {
    RoomCode code(RoomDigit::kWhite);
    code.load();
    code.start();
    // The parentheses matter: Places(6, -1) is six times -1, while braces would make a list of the
    // two values 6 and -1.
    EXPECT_EQ(shown(code), Places(6, -1));
    // 8303 = 1*6561 + 2*729 + 3*81 + 4*9 + 5, so its base nine digits are 0 1 2 3 4 5, the leading
    // zero being shown too.
    code.setValue(8303);
    EXPECT_EQ(shown(code), Places({0, 1, 2, 3, 4, 5}));
    EXPECT_TRUE(code.showsDash());
    // 531440 is 9^6 - 1, the largest number that six base nine digits can hold, hence an 8 in each
    // place.
    code.setValue(531440);
    EXPECT_EQ(shown(code), Places(6, 8));
    code.setValue(-1);
    EXPECT_EQ(shown(code), Places(6, -1));
    EXPECT_FALSE(code.showsDash());
    code.unload();
}

// One style of digits and the gap expected after each digit; the name becomes the suffix of the
// test's name.
struct StyleCase {
    const char* name;
    int32_t style;
    float gap;
};

class Styles : public RoomCodeParts, public testing::WithParamInterface<StyleCase> {};

TEST_P(Styles, StepByTheDigitsWidthAndTheGapWithTheDashInTheMiddle) {
    const StyleCase& c = GetParam();
    RoomCode code(c.style);
    code.load();
    code.start();
    code.setValue(8303);
    EXPECT_EQ(code.getGap(), c.gap);
    const float width = code.getDigit(0)->getBoundingBox().getWidth();
    // With a zero width the steps would shrink to the bare gap, and the counts below would prove
    // nothing about the picture.
    ASSERT_GT(width, 0.0f) << "the digit picture";
    // The dash moves the row on by its own width plus the same gap, which tells its step apart
    // from a digit's as long as the two widths differ.
    const float dash = code.getDash()->getBoundingBox().getWidth() + c.gap;

    StepGraphic full;
    code.paint(&full);
    // Six steps for six digits: the last digit is followed by a step as well.
    EXPECT_EQ(full.count(width + c.gap), 6);
    EXPECT_EQ(full.count(dash), 1) << "the dash after the third digit";

    // Places 2 and 3 empty: no dash.
    code.setDigit(2, -1);
    code.setDigit(3, -1);
    EXPECT_FALSE(code.showsDash());
    StepGraphic gap;
    code.paint(&gap);
    // Empty places still take their step, so the remaining digits keep their positions; only the
    // dash's step goes.
    EXPECT_EQ(gap.count(width + c.gap), 6);
    EXPECT_EQ(gap.count(dash), 0);
    // One of the two is enough to leave it out.
    code.setDigit(2, 4);
    EXPECT_FALSE(code.showsDash());
    code.unload();
}

// GoogleTest needs these names to be unique and made of letters, digits or underscores, as they
// become part of the test's name.
INSTANTIATE_TEST_SUITE_P(Table, Styles,
                         testing::Values(StyleCase{"Blue", RoomDigit::kBlue, 10.0f}, StyleCase{"White", RoomDigit::kWhite, 5.0f}),
                         [](const testing::TestParamInfo<StyleCase>& info) { return std::string(info.param.name); });

TEST_F(RoomCodeParts, WhilePulsingEachDigitIsDrawnThroughThePulse) {
    RoomCode code(RoomDigit::kWhite);
    code.load();
    code.start();
    code.setValue(8303);
    PulseFX* pulse = code.getPulse();
    EXPECT_EQ(pulse->period, 750);
    EXPECT_EQ(pulse->maxScale, 1.5f);
    EXPECT_FALSE(pulse->isActive());

    // The paint without a pulse is the baseline: a row may save states of its own, so only the
    // difference of six counts as the pulse's.
    StepGraphic plain;
    code.paint(&plain);
    code.setPulsing(true);
    EXPECT_TRUE(code.isPulsing());
    EXPECT_TRUE(pulse->isActive());
    // Moves the pulse 100 into its period of 750, so the paint below happens in mid-pulse.
    code.execute(100);
    StepGraphic pulsing;
    code.paint(&pulsing);
    EXPECT_EQ(pulsing.pushes - plain.pushes, 6) << "one pulse per digit";
    EXPECT_EQ(pulse->getElement(), nullptr) << "the pulse keeps no digit between paints";

    code.setPulsing(false);
    EXPECT_FALSE(pulse->isActive());
    StepGraphic after;
    code.paint(&after);
    EXPECT_EQ(after.pushes, plain.pushes);
    code.unload();
}

// Unlike a started row with empty places, which still steps six times, a stopped one makes no
// horizontal step at all.
TEST_F(RoomCodeParts, AStoppedCodeDrawsNothing) {
    RoomCode code(RoomDigit::kBlue);
    code.load();
    code.start();
    code.setValue(8303);
    code.stop();
    EXPECT_EQ(shown(code), Places(6, -1));
    StepGraphic graphic;
    code.paint(&graphic);
    EXPECT_TRUE(graphic.steps.empty());
    code.unload();
}

// --- The banners ---

class Banners : public RoomCodeParts {
protected:
    // The foreground gets the transport before it is loaded and started, so the banners have it to
    // read from when they are shown.
    void SetUp() override {
        RoomCodeParts::SetUp();
        m_foreground = std::make_unique<MenuFG>(djb2Hash("MENU_FG_set"));
        m_foreground->setComMgr(&transport);
        m_foreground->load();
        m_foreground->start();
    }
    void TearDown() override {
        // The foreground is destroyed while the repository still exists, because the base TearDown
        // resets that one.
        m_foreground.reset();
        RoomCodeParts::TearDown();
    }
    RoomInfoCartridge& room() { return *m_foreground->getRoomBanner(); }
    WifiInfoCartridge& wifi() { return *m_foreground->getWifiBanner(); }
    // State of the banner's shown element: in these tests 0 is the visible banner and 2 the hidden
    // one.
    static int32_t child(Kesto::DynamicDrawableView& banner) { return banner.getShownElement()->getState(); }

    std::unique_ptr<MenuFG> m_foreground;
};

TEST_F(Banners, AStartShowsTheTransportsCodeAndPlayerName) {
    ASSERT_NE(m_foreground->getRoomBanner(), nullptr);
    EXPECT_EQ(child(room()), 2) << "hidden at first";
    // The code is set before the banner is shown, since showing it is what makes it read the
    // transport. The first argument of setBannersVisible is the room banner, the second the wifi
    // banner.
    transport.setPlayerId(8303);
    m_foreground->setBannersVisible(true, false);
    EXPECT_EQ(child(room()), 0);
    EXPECT_EQ(shown(*room().getRoomCode()), Places({0, 1, 2, 3, 4, 5}));
    EXPECT_TRUE(room().getRoomCode()->showsDash());
    EXPECT_EQ(text(room().getPlayerName()), "Mika");
    EXPECT_EQ(text(room().getPlayerNameLabel()), "?STR_UI_STATUS_NAME");
    EXPECT_EQ(text(room().getRoomNameLabel()), "?STR_UI_STATUS_PARTYCODE_HEADER");

    // Hiding and showing again forces a new start, which must replace both the old digits and the
    // old name.
    m_foreground->setBannersVisible(false, false);
    EXPECT_EQ(child(room()), 2);
    transport.setPlayerId(-1);
    transport.name = "Noor";
    m_foreground->setBannersVisible(true, false);
    EXPECT_EQ(shown(*room().getRoomCode()), Places(6, -1)) << "no code";
    EXPECT_FALSE(room().getRoomCode()->showsDash());
    EXPECT_EQ(text(room().getPlayerName()), "Noor");
}

TEST_F(Banners, DigitsTypedOnTheCodeScreenReachTheHiddenBannerUntilItsNextStart) {
    SecretCodeMenu menu(&transport, m_foreground.get());
    menu.load();
    menu.start();
    transport.setPlayerId(4000);
    m_foreground->setBannersVisible(true, false);
    m_foreground->setBannersVisible(false, false);
    ASSERT_EQ(child(room()), 2);
    // The reset empties the banner's row of the digits of 4000 first; otherwise places 2 to 5
    // would still show 5 4 3 4 after the two typed digits.
    menu.resetCode();
    menu.addDigit(6);
    menu.addDigit(7);
    EXPECT_EQ(shown(*room().getRoomCode()), Places({6, 7, -1, -1, -1, -1}));
    m_foreground->setBannersVisible(true, false);
    // 4000 = 5*729 + 4*81 + 3*9 + 4, padded with two zeros. The typed 6 and 7 never changed the
    // transport's number, so the new start overwrites them.
    EXPECT_EQ(shown(*room().getRoomCode()), Places({0, 0, 5, 4, 3, 4})) << "the transport's 4000";
    menu.stop();
    menu.unload();
}

// The switch is passed on to the row even while the banner is hidden, as it is here from the
// start.
TEST_F(Banners, ThePulseFollowsTheSwitch) {
    room().setRoomCodePulsing(true);
    EXPECT_TRUE(room().getRoomCode()->isPulsing());
    room().setRoomCodePulsing(false);
    EXPECT_FALSE(room().getRoomCode()->isPulsing());
}

TEST_F(Banners, TheWifiBannerShowsTheReminder) {
    ASSERT_NE(m_foreground->getWifiBanner(), nullptr);
    ASSERT_NE(wifi().getDescription(), nullptr);
    EXPECT_EQ(text(wifi().getDescription()), "?STR_UI_REMINDERS_DESCRIPTION_02");
    EXPECT_EQ(child(wifi()), 2);
    m_foreground->setBannersVisible(false, true);
    EXPECT_EQ(child(wifi()), 0);
    m_foreground->setBannersVisible(false, false);
    EXPECT_EQ(child(wifi()), 2);
}

// Counts the controller connections it is told of.
template <class Banner>
class CountingBanner : public Banner {
public:
    using Banner::Banner;
    // Replaces the banner's own reaction, so only the notification itself is measured.
    void onControllerConnection() override { ++(*connections); }
    // Points to a counter outside the banner, so it can still be read after the banner is
    // destroyed; it must be set before any notification arrives.
    int* connections = nullptr;
};

template <class Banner>
void expectListenedToOnce(UiTest::Screen& ui, const char* layout) {
    // Polling with nothing connected sets the starting point, so that the later connection is seen
    // as a change.
    ui.input.connected.clear();
    ui.input.pollDevices();
    int connections = 0;
    auto banner = std::make_unique<CountingBanner<Banner>>(djb2Hash(layout));
    banner->connections = &connections;
    banner->load();
    banner->start();
    banner->stop();
    banner->start();
    // Three starts with one stop between them: a banner that registered at each start would be
    // told more than once.
    banner->start();
    ui.input.connected[0] = true;
    ui.input.pollDevices();
    EXPECT_EQ(connections, 1) << layout << ": registered once";
    banner->stop();
    ui.input.connected.clear();
    ui.input.pollDevices();
    // The count goes from 1 to 2 because a disconnection is reported through the same callback,
    // and the stopped banner still hears it.
    EXPECT_EQ(connections, 2) << layout << ": a stop only hides it";
    banner->unload();
    banner.reset();
    // A destroyed banner is no longer told (a use after free otherwise).
    ui.input.connected[0] = true;
    ui.input.pollDevices();
    EXPECT_EQ(connections, 2) << layout;
}

// Uses the plain fixture without a foreground, so the banner under test is the only one created
// here.
TEST_F(RoomCodeParts, EachBannerListensOnceAndNoLongerOnceDestroyed) {
    expectListenedToOnce<RoomInfoCartridge>(m_ui, "MENU_RoomInfo_set");
    expectListenedToOnce<WifiInfoCartridge>(m_ui, "MENU_WifiInfo_set");
}

} // namespace
