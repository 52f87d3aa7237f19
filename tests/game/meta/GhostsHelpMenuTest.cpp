// The help slideshows over the shipped layouts: the pages each member makes from its bundle, the
// card texts and sizes, the focus and list speed at start, the league help's two ways in and its
// continue on and off line, paging by dot, by swipe and by focus, the layout of cards and dots
// each frame, the painted scale, the navigation links, and the faulty layouts (a bundle element of
// no known name, a single page, no bundle) over layouts written by the test.

#include "game/meta/GhostsHelpMenu.h"

#include "engine/files/FileMgr.h"
#include "engine/files/ResourceRoot.h"
#include "engine/input/InputCodes.h"
#include "engine/sprites/BundleView.h"
#include "engine/sprites/DrawableRepository.h"
#include "engine/text/TextMgr.h"
#include "engine/text/TextView.h"
#include "engine/ui/ButtonsScrollableMenu.h"
#include "game/meta/LeagueHelpMenu.h"
#include "game/meta/MainMenu.h"
#include "game/meta/MetaStateMgr.h"
#include "game/meta/PowersUpHelpMenu.h"
#include "game/meta/SkinPlayerWeeklyGiftHelpMenu.h"
#include "game/online/ComMgr.h"
#include "game/playerdata/SaveGame.h"
#include "game/playerdata/UserData.h"
#include "game/root/GameEngine.h"
#include "game/rules/PlayerSlots.h"
#include "game/rules/events/EventMgr.h"
#include "game/rules/events/EventTypes.h"
#include "game/world/GameParams.h"
#include "game/sound/LevelSFXMgr.h"
#include "game/widgets/MyButton.h"
#include "game/widgets/MyTextLabel.h"

#include "support/MemorySaveStores.h"
#include "support/SignedInPlayers.h"
#include "tests/engine/sprites/SpriteTestFiles.h"
#include "tests/game/widgets/WidgetsSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace Kesto;
using Kind = HelpSlideshowMember::Kind;
using Card = GhostsHelpMenuButtonCardDrawable;

namespace {

// The device half of the (device, code) pairs that frame() feeds to the input.
constexpr int32_t kKeys = InputDevice::kKeyboard;
// The length of a frame in milliseconds. The frame counts in the tests rest on it: a ramp of 150
// ms is still running after 9 frames (144 ms) and over after 10 (160 ms).
constexpr int64_t kStep = 16;
// Cards stand edge to edge, so the list's position for page n is n * 800.
constexpr float kCardWidth = 800.0f;

// Every key reads "?<key>"; the empty key reads "".
class HelpKeyTexts : public TextMgr {
public:
    void init() override {}
    uint32_t* copyWideString(const char*) override { return nullptr; }
    uint32_t* getWideString(const char*) override { return nullptr; }
    // The index is ignored and the key itself becomes the text, so a test sees which key was asked
    // for without a language file: "STR_X" reads "?STR_X". strncpy writes no terminator when the
    // text fills the space, hence the explicit zero in the last byte; the length must be at least
    // 1. A text that is too long is cut.
    bool copyStringAt(int32_t, const char* key, char* buffer, uint32_t length) override {
        const std::string text = *key ? std::string("?") + key : std::string();
        std::strncpy(buffer, text.c_str(), length - 1);
        buffer[length - 1] = 0;
        return true;
    }
};

// A transport that allows online play or not, and tells whether the account is restricted.
class Transport : public ComMgr {
public:
    uint16_t getLocalSlot() const override { return 0; }
    bool isConnected() const override { return true; }
    bool isJoined() const override { return false; }
    bool canPlayOnline() const override { return canPlay; }
    bool isMultiplayerGamingRestricted() const override { return restricted; }
    void disconnect() override {}
    void clearSession() override {}
    bool peekReceived(ReceivedRecordInfo&) override { return false; }
    uint32_t popReceived(void*, uint32_t) override { return 0; }
    void discardPendingData() override {}
    // These two flags are what a test sets before it clicks the league help's continue; the other
    // answers are fixed.
    bool canPlay = true;
    bool restricted = false;
};

// The ghosts' help is the base class itself, so that kind is served by the default branch.
std::unique_ptr<GhostsHelpMenu> makeHelp(Kind kind) {
    switch (kind) {
    case HelpSlideshowMember::kPowerUps: return std::make_unique<PowersUpHelpMenu>();
    case HelpSlideshowMember::kLeague: return std::make_unique<LeagueHelpMenu>();
    case HelpSlideshowMember::kWeeklyGift: return std::make_unique<SkinPlayerWeeklyGiftHelpMenu>();
    default: return std::make_unique<GhostsHelpMenu>();
    }
}

// Runs a single help menu without the meta state. SetUp builds what the menu draws and sounds
// with, open() makes and loads the menu, the test starts it, and frame() then drives input,
// execute and paint by hand.
class HelpScreen : public SpriteTest::ResourceRoot {
protected:
    // The shipped layouts unless the test writes its own repository first.
    virtual bool shippedLayouts() const { return true; }
    // The order matters: the root or the test's own layouts must be in place before the repository
    // is built from them, and the repository exists before a menu is loaded.
    void SetUp() override {
        SpriteTest::ResourceRoot::SetUp();
        if (shippedLayouts()) FileMgr::setRoot(Kesto::builtResourceRoot());
        else writeLayouts();
        m_repository = std::make_unique<DrawableRepository>("gfx", "sprites.xml", DrawableRepository::kModeXml);
        m_sounds = std::make_unique<LevelSFXMgr>();
        m_sounds->load();
        texts.setLanguage(TextMgr::kEnglish);
    }
    // Takes things down in the reverse order of SetUp: the menu goes first, while the sounds and
    // the repository it was loaded with still exist, and the base class clears its root last.
    void TearDown() override {
        m_menu.reset();
        m_sounds->unload();
        m_sounds.reset();
        m_repository.reset();
        SpriteTest::ResourceRoot::TearDown();
    }
    virtual void writeLayouts() {}

    // Loads the menu but does not start it, so that a test can still set fields such as
    // m_openedFrom or m_firstTime, which decide the buttons shown at start. The keyboard is
    // connected before the menu is made; without it nothing gets the focus.
    GhostsHelpMenu& open(Kind kind, bool keyboard = false) {
        if (keyboard) m_ui.input.connected[kKeys] = true;
        m_menu = makeHelp(kind);
        m_menu->setComMgr(&transport);
        m_menu->setMainMenu(&mainMenu);
        m_menu->load();
        return *m_menu;
    }
    GhostsHelpMenu& menu() { return *m_menu; }
    GhostsHelpMenuDrawable& drawable() { return *m_menu->getDrawable(); }
    ButtonsScrollableMenu& list() { return *drawable().getList(); }
    Card& card(int32_t page) { return *menu().getCardOfPage(page); }
    // The menu's dot object wraps the button; this is the button itself, which is what a click or
    // a state check needs.
    MenuUtils::MyButton* dot(int32_t page) { return menu().getDotOfPage(page)->getDot(); }
    Button* focus() { return menu().getNavigator()->getFocus(); }

    // One frame: the input, the menu's execute, then its paint around the middle of the screen.
    void frame(std::initializer_list<std::pair<int32_t, int32_t>> down = {}, float scale = 1.0f) {
        // Forgets the keys of the frame before, so a key is down just in the frames that name it,
        // and an empty list releases everything.
        m_ui.input.next.clear();
        for (const auto& key : down) m_ui.input.next[key] = 1.0f;
        // The input is updated before the menu executes, so the menu sees this frame's keys and
        // not those of the last one.
        m_ui.input.update(kStep);
        menu().execute(kStep);
        Graphic& graphic = m_ui.graphic;
        graphic.pushState();
        graphic.translate(960.0f, 540.0f, 0.0f);
        // Scaling after the move to the middle keeps the middle in place. The pushed state is
        // popped below, so scales do not multiply from frame to frame.
        graphic.scale(scale, scale, 1.0f);
        menu().paint(&graphic);
        graphic.popState();
    }
    // A press in one frame and the release in the next, so that a second tap of the same key
    // counts as a new press. It therefore advances the menu by two frames, 32 ms.
    void tap(int32_t code) {
        frame({{kKeys, code}});
        frame();
    }
    // A click of the button as the screen hears it.
    void click(Button* button) { menu().buttonClickFinished(button); }
    // A missing view and a view without text both read as "", so comparisons need no null checks.
    static std::string text(TextView* view) {
        const char* t = view ? view->getText() : nullptr;
        return t ? t : "";
    }

    HelpKeyTexts texts;
    WidgetsTest::NotingAudio audio;
    WidgetsTest::CountingHaptics haptics;
    KestoTest::SignedInPlayers players;
    Transport transport;
    MainMenu mainMenu;
    UiTest::Screen m_ui;
    // Built in SetUp rather than with the fixture, because the resource root has to be set first;
    // released in TearDown before the root goes.
    std::unique_ptr<DrawableRepository> m_repository;
    std::unique_ptr<LevelSFXMgr> m_sounds;
    std::unique_ptr<GhostsHelpMenu> m_menu;
};

// --- Pages -----------------------------------------------------------------------------------------

struct PagesCase {
    const char* name;
    Kind kind;
    // Counts the first card, which comes with the layout, and the cards created after it.
    int32_t pages;
    // The page index the first card reports. It need not be 0: the ghosts' first card reports 1,
    // and so shows the same texts as page 1.
    int32_t firstIndex;
    // Left empty for the weekly gift, whose sizes are not checked.
    std::vector<int32_t> titleSizes; // of pages 0 to N - 1
    std::vector<std::string> titles;
    std::vector<std::string> descriptions;
};

class HelpPages : public HelpScreen, public testing::WithParamInterface<PagesCase> {};

TEST_P(HelpPages, EachBundleElementMakesACardAndADotWithItsPageTexts) {
    const PagesCase& c = GetParam();
    open(c.kind).start();
    // An assertion, because the loop below looks up a card for each of these pages.
    ASSERT_EQ(menu().getPageCount(), c.pages);
    // The first card and first dot belong to the layout and are not in these lists: six ghost
    // pages give five created cards and five created dots.
    EXPECT_EQ(menu().getCards().size(), static_cast<size_t>(c.pages - 1));
    EXPECT_EQ(menu().getDots().size(), static_cast<size_t>(c.pages - 1));
    EXPECT_EQ(card(0).getPageIndex(), c.firstIndex);
    EXPECT_FLOAT_EQ(card(0).getWidth(), kCardWidth);
    for (int32_t page = 0; page < c.pages; ++page) {
        SCOPED_TRACE(page);
        // Page 0 is left out here, since its index was checked against firstIndex above.
        if (page > 0) {
            EXPECT_EQ(card(page).getPageIndex(), page);
            // Both pictures of a created card show its bundle element.
            for (BundleView* view : card(page).getBundleViews()) EXPECT_EQ(view->getState(), page);
            // The loop before this would pass over an empty list without checking anything, so the
            // list must be shown to hold a view.
            EXPECT_FALSE(card(page).getBundleViews().empty());
        }
        // The weekly gift's row has no sizes, so reading one would run past the end of its vector.
        if (c.kind != HelpSlideshowMember::kWeeklyGift) {
            EXPECT_EQ(card(page).getTextSlot(0)->size, c.titleSizes[static_cast<size_t>(page)]);
        }
        EXPECT_EQ(text(card(page).getTitleText()), c.titles[static_cast<size_t>(page)]);
        EXPECT_EQ(text(card(page).getDescriptionText()), c.descriptions[static_cast<size_t>(page)]);
    }
}

// One row for each kind of help. In the ghosts' row the first two titles and descriptions are
// equal, because the first card already stands at index 1. The power-ups' title sizes differ from
// page to page, 120 or 90, and the league's cards have a description but an empty title.
INSTANTIATE_TEST_SUITE_P(
    Members, HelpPages,
    testing::Values(
        PagesCase{"Ghosts", HelpSlideshowMember::kGhosts, 6, 1, {130, 130, 130, 130, 130, 130}, {"?STR_GHOST_REDGHOST", "?STR_GHOST_REDGHOST", "?STR_POWERDOWN_OPPOSITE_CONTROLS", "?STR_POWERDOWN_SLOW", "?STR_POWERDOWN_BAIT", "?STR_POWERDOWN_MUZZLE"}, {"?STR_GHOST_REDGHOST_DESC", "?STR_GHOST_REDGHOST_DESC", "?STR_POWERDOWN_OPPOSITE_CONTROLS_DESCRIPTION", "?STR_POWERDOWN_SLOW_DESCRIPTION", "?STR_POWERDOWN_BAIT_DESCRIPTION", "?STR_POWERDOWN_MUZZLE_DESCRIPTION"}},
        PagesCase{"PowerUps", HelpSlideshowMember::kPowerUps, 5, 0, {120, 90, 120, 90, 120}, {"?STR_POWERPELLET", "?STR_POWERUP_ENERGIZER", "?STR_POWERUP_LASER", "?STR_POWERUP_ELECTRIC_FIELD", "?STR_POWERUP_AIRSTRIKE"}, {"?STR_POWERPELLET_DESC", "?STR_POWERUP_ENERGIZER_DESCRIPTION", "?STR_POWERUP_LASER_DESCRIPTION", "?STR_POWERUP_ELECTRICFIELD_DESCRIPTION", "?STR_POWERUP_AIRSTRIKE_DESCRIPTION"}},
        PagesCase{"League", HelpSlideshowMember::kLeague, 3, 0, {130, 130, 130}, {"", "", ""}, {"?STR_UI_LEAGUE_RULES1", "?STR_UI_LEAGUE_RULES2", "?STR_UI_LEAGUE_RULES3"}},
        PagesCase{"WeeklyGift", HelpSlideshowMember::kWeeklyGift, 3, 0, {}, {"?STR_UI_SKIN_PLAYER_WEEKLY_GIFT_HELP_CARD1_TITLE", "?STR_UI_SKIN_PLAYER_WEEKLY_GIFT_HELP_CARD2_TITLE", "?STR_UI_SKIN_PLAYER_WEEKLY_GIFT_HELP_CARD3_TITLE"}, {"?STR_UI_SKIN_PLAYER_WEEKLY_GIFT_HELP_CARD1", "?STR_UI_SKIN_PLAYER_WEEKLY_GIFT_HELP_CARD2", "?STR_UI_SKIN_PLAYER_WEEKLY_GIFT_HELP_CARD3"}}),
    [](const testing::TestParamInfo<PagesCase>& info) { return std::string(info.param.name); });

TEST_F(HelpScreen, TheSecondLeagueCardLaysItsDescriptionOut220NarrowerOnEachSide) {
    open(HelpSlideshowMember::kLeague).start();
    // The first card serves as the measure, so the test does not depend on the width in the
    // layout. 220 off on both sides makes 440 off the whole width, and the third card must be as
    // wide as the first.
    const float other = card(0).getDescriptionText()->getBoundingBox().getWidth();
    EXPECT_FLOAT_EQ(card(2).getDescriptionText()->getBoundingBox().getWidth(), other);
    EXPECT_FLOAT_EQ(card(1).getDescriptionText()->getBoundingBox().getWidth(), other - 440.0f);
}

// A kind of help and the texts a card of it must show when its index lies past the last page.
struct OutOfRangeCase {
    const char* name;
    Kind kind;
    const char* title;
    const char* description;
};

class HelpOutOfRange : public HelpScreen, public testing::WithParamInterface<OutOfRangeCase> {};

TEST_P(HelpOutOfRange, AnIndexOutsideTheTextsSetsNoText) {
    const OutOfRangeCase& c = GetParam();
    open(c.kind);
    const HelpSlideshowMember& member = HelpSlideshowMember::get(c.kind);
    // Index 9 lies past the largest slideshow here, which has six pages. The card is made by the
    // test and is not among the menu's own, so the test itself must load, start and unload it.
    Card orphan(member, &menu(), djb2Hash(member.cardLayout), 9, kCardWidth, 400.0f);
    orphan.load();
    orphan.start();
    EXPECT_EQ(text(orphan.getTitleText()), c.title);
    EXPECT_EQ(text(orphan.getDescriptionText()), c.description);
    orphan.unload();
}

INSTANTIATE_TEST_SUITE_P(Members, HelpOutOfRange,
                         testing::Values(OutOfRangeCase{"Ghosts", HelpSlideshowMember::kGhosts, "", ""},
                                         OutOfRangeCase{"WeeklyGiftShowsTheEmptyKey", HelpSlideshowMember::kWeeklyGift, "", ""}),
                         [](const testing::TestParamInfo<OutOfRangeCase>& info) { return std::string(info.param.name); });

// --- Start -----------------------------------------------------------------------------------------

struct StartCase {
    const char* name;
    Kind kind;
    // Tells the league help which way it was opened. The other kinds are given false, and their
    // focus goes to the first card.
    bool fromLeague;
    const char* focused; // "first card", "BT Back", "BT_Next"
};

class HelpStart : public HelpScreen, public testing::WithParamInterface<StartCase> {};

TEST_P(HelpStart, WithTheKeyboardTheFocusGoesToTheFirstCardOrTheLeaguesVisibleButton) {
    const StartCase& c = GetParam();
    open(c.kind, true);
    // These fields are set between open() and start(), since start() is what picks the visible
    // button from them.
    menu().setOpenedFromLeague(c.fromLeague);
    menu().m_openedFrom = c.fromLeague;
    menu().m_firstTime = true;
    menu().start();
    // The focus is read after a frame has run, not straight after start().
    frame();
    const std::string focused = c.focused;
    // Turns the name in the table into a button; a name other than the first two means the next
    // button. The cast gives both branches of the inner choice the type Button*.
    Button* expected = focused == "first card" ? card(0).getButton()
                       : focused == "BT Back"  ? static_cast<Button*>(drawable().getBackButtonOf())
                                               : drawable().getNextButton();
    EXPECT_EQ(focus(), expected);
    EXPECT_EQ(menu().getCurrentPage(), 0);
    // The slideshow lowers the list's top speed while it runs, and stop() has to put 5.0 back.
    EXPECT_FLOAT_EQ(list().horizontal().motion.maximumSpeed, 2.3f);
    menu().stop();
    EXPECT_FLOAT_EQ(list().horizontal().motion.maximumSpeed, 5.0f);
}

// The league appears twice, because its focus depends on the way in: Back when opened from the
// league, the next button when opened from the main menu.
INSTANTIATE_TEST_SUITE_P(Members, HelpStart,
                         testing::Values(StartCase{"Ghosts", HelpSlideshowMember::kGhosts, false, "first card"},
                                         StartCase{"PowerUps", HelpSlideshowMember::kPowerUps, false, "first card"},
                                         StartCase{"WeeklyGift", HelpSlideshowMember::kWeeklyGift, false, "first card"},
                                         StartCase{"LeagueFromTheLeague", HelpSlideshowMember::kLeague, true, "BT Back"},
                                         StartCase{"LeagueFromTheMainMenu", HelpSlideshowMember::kLeague, false, "BT_Next"}),
                         [](const testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

TEST_F(HelpScreen, WithoutAControllerNothingHasTheFocus) {
    // open() is called without the keyboard, so no controller is connected when the menu starts.
    open(HelpSlideshowMember::kGhosts).start();
    frame();
    EXPECT_EQ(focus(), nullptr);
}

// --- The league help's ways in and its continue ----------------------------------------------------

TEST_F(HelpScreen, FromTheLeagueOnlyBackShowsAndEscapeGoesBackToTheLeague) {
    open(HelpSlideshowMember::kLeague, true);
    menu().m_openedFrom = true;
    menu().start();
    frame();
    EXPECT_TRUE(drawable().getBackButtonOf()->isVisible());
    EXPECT_TRUE(drawable().getBackButtonOf()->isEnabled());
    EXPECT_FALSE(drawable().getNextButton()->isVisible());
    EXPECT_FALSE(drawable().getNextButton()->isEnabled());
    tap(InputCode::kKeyEsc);
    // Escape takes the same way as the Back button: it raises the request together with the flag
    // that names the league as the target, and the button is disabled by it.
    EXPECT_TRUE(menu().m_backRequested);
    EXPECT_TRUE(menu().hasFlag(MetaMenu::kBackToLeagueFlag));
    EXPECT_FALSE(drawable().getBackButtonOf()->isEnabled());
}

TEST_F(HelpScreen, FromTheMainMenuOnlyContinueShowsAndEscapeDoesNothing) {
    open(HelpSlideshowMember::kLeague, true);
    menu().m_openedFrom = false;
    menu().start();
    frame();
    EXPECT_FALSE(drawable().getBackButtonOf()->isVisible());
    EXPECT_FALSE(drawable().getBackButtonOf()->isEnabled());
    EXPECT_TRUE(drawable().getNextButton()->isVisible());
    EXPECT_TRUE(drawable().getNextButton()->isEnabled());
    // Repeated, so that a press which takes effect just after the first few frames would be
    // noticed too.
    for (int i = 0; i < 5; ++i) tap(InputCode::kKeyEsc);
    EXPECT_FALSE(menu().m_backRequested);
    // No flag at all may be set, so neither a way back nor a way on has been asked for.
    EXPECT_EQ(menu().m_flags, 0u);
    // The ignored input must be silent as well: the sound of a back press may not be among those
    // played.
    EXPECT_TRUE(audio.played.empty() || std::count(audio.played.begin(), audio.played.end(), djb2Hash("onBackPressed")) == 0);
}

struct ContinueCase {
    const char* name;
    // The first three flags are the situation: the transport's permission, the player's sign-in,
    // and the account's restriction. goesOn and the two keys are what a click must then lead to.
    bool canPlay;
    bool online;
    bool restricted;
    bool goesOn;
    const char* title;
    const char* description;
};

class HelpLeagueContinue : public HelpScreen, public testing::WithParamInterface<ContinueCase> {};

TEST_P(HelpLeagueContinue, OnlineItGoesOnOfflineTheMainMenuShowsTheNetworkError) {
    const ContinueCase& c = GetParam();
    // Set before the click, which is when the menu decides whether it may go on.
    transport.canPlay = c.canPlay;
    transport.restricted = c.restricted;
    players.online = c.online;
    open(HelpSlideshowMember::kLeague);
    menu().m_openedFrom = false;
    menu().start();
    click(drawable().getNextButton());
    // There are two outcomes and they exclude each other. Going on raises the play flag and the
    // continue request. Being refused asks for the main menu, requests its error popup and clears
    // its focus once; the keys tell which error it shows.
    EXPECT_EQ(menu().hasFlag(MetaMenu::kPlayFlag), c.goesOn);
    EXPECT_EQ(menu().isContinueRequested(), c.goesOn);
    EXPECT_EQ(menu().isMainMenuRequested(), !c.goesOn);
    EXPECT_EQ(mainMenu.isErrorPopupRequested(), !c.goesOn);
    EXPECT_EQ(mainMenu.getNavigatorFocusClears(), c.goesOn ? 0 : 1);
    EXPECT_EQ(mainMenu.getErrorTitleKey(), c.title);
    EXPECT_EQ(mainMenu.getErrorDescriptionKey(), c.description);
}

// Both the sign-in and the permission are needed to go on, and a missing sign-in is reported
// first: with canPlay false, online false and restricted true the text is the one for no network.
// The restriction matters when the player is online but may not play; without it the popup is
// still requested, but no keys are set.
INSTANTIATE_TEST_SUITE_P(
    Cases, HelpLeagueContinue,
    testing::Values(ContinueCase{"Online", true, true, false, true, "", ""},
                    ContinueCase{"NoNetwork", true, false, false, false, "STR_ERROR_NETWORK", "STR_ERROR_NO_NETWORK"},
                    ContinueCase{"NoNetworkWinsOverUnderage", false, false, true, false, "STR_ERROR_NETWORK", "STR_ERROR_NO_NETWORK"},
                    ContinueCase{"Underage", false, true, true, false, "STR_ERROR_NETWORK", "STR_ERROR_NETWORK_UNDERAGE"},
                    ContinueCase{"NotAllowedKeepsTheDefaultTexts", false, true, false, false, "", ""}),
    [](const testing::TestParamInfo<ContinueCase>& info) { return std::string(info.param.name); });

TEST_F(HelpScreen, TheWeeklyGiftsButtonsSetBackOrContinueAndDisableThemselves) {
    open(HelpSlideshowMember::kWeeklyGift);
    // With m_firstTime false the slideshow offers the next button and hides Back; with it true, as
    // in the second half, it is the other way round.
    menu().m_firstTime = false;
    menu().start();
    EXPECT_FALSE(drawable().getBackButtonOf()->isVisible());
    click(drawable().getNextButton());
    EXPECT_TRUE(menu().m_finished);
    EXPECT_TRUE(menu().isContinueRequested());
    EXPECT_FALSE(drawable().getNextButton()->isEnabled());
    menu().stop();
    EXPECT_TRUE(menu().m_finished) << "kept for the meta state until the next start";
    // Set before the second start(), which clears m_finished and picks the visible button anew.
    menu().m_firstTime = true;
    menu().start();
    EXPECT_FALSE(menu().m_finished);
    EXPECT_FALSE(drawable().getNextButton()->isVisible());
    click(drawable().getBackButtonOf());
    EXPECT_TRUE(menu().m_backRequested);
    EXPECT_FALSE(drawable().getBackButtonOf()->isEnabled());
}

// --- Paging ----------------------------------------------------------------------------------------

TEST_F(HelpScreen, ADotTapMakesItsPageCurrentAtOnceAndRampsTheListThere) {
    open(HelpSlideshowMember::kGhosts).start();
    frame();
    frame();
    // The current page's dot does nothing.
    click(dot(0));
    EXPECT_FALSE(list().horizontal().motion.rampActive);
    // The page, the pictures and the dots change within the click itself; no frame runs before the
    // checks. Picture state 0 is the current card and 2 the one left, while dot state 1 is the
    // current dot.
    click(dot(3));
    EXPECT_EQ(menu().getCurrentPage(), 3);
    EXPECT_EQ(card(3).getPictureState(), 0);
    EXPECT_EQ(card(0).getPictureState(), 2);
    EXPECT_EQ(dot(3)->getState(), 1);
    EXPECT_EQ(dot(0)->getState(), 0);
    ASSERT_TRUE(list().horizontal().motion.rampActive);
    // Page 3 lies at 3 * 800 = 2400.
    EXPECT_FLOAT_EQ(list().horizontal().motion.rampTo, 3 * kCardWidth);
    // The ramp takes 150 ms; the page stays the tapped one while the probe passes other cards.
    for (int i = 0; i < 9; ++i) {
        frame();
        EXPECT_EQ(menu().getCurrentPage(), 3);
    }
    frame();
    EXPECT_FALSE(list().horizontal().motion.rampActive);
    EXPECT_FLOAT_EQ(list().horizontal().motion.position, 3 * kCardWidth);
    EXPECT_EQ(menu().getCurrentPage(), 3);
}

TEST_F(HelpScreen, AfterTheBackInputTheLaterDotsAreDisabledTheFirstStillWorks) {
    open(HelpSlideshowMember::kGhosts).start();
    frame();
    // Moves away from page 0 first. The dot of the current page does nothing, so without this the
    // click on the first dot below would prove nothing.
    click(dot(2));
    tap(InputCode::kKeyEsc);
    EXPECT_TRUE(menu().m_backRequested);
    for (int32_t page = 1; page < menu().getPageCount(); ++page) EXPECT_FALSE(dot(page)->isEnabled()) << page;
    EXPECT_TRUE(dot(0)->isEnabled());
    click(dot(0));
    EXPECT_EQ(menu().getCurrentPage(), 0);
}

TEST_F(HelpScreen, AMovingListMakesTheCardUnderTheMiddleCurrentAStillOneKeepsThePage) {
    open(HelpSlideshowMember::kGhosts).start();
    frame();
    frame();
    // A reference into the list's own motion: the test places the list directly, without touch or
    // ramp.
    ScrollableMenu::Motion& motion = list().horizontal().motion;
    // Still at the second card's place: nothing changes.
    motion.position = 2 * kCardWidth;
    // The position is now 1600, the place of page 2, yet with no speed the page must stay 0. A
    // list at rest thus does not overrule the page chosen by dot or focus.
    motion.velocity = 0.0f;
    frame();
    EXPECT_EQ(menu().getCurrentPage(), 0);
    // Moving there: the card under the middle of the view becomes current.
    motion.velocity = 0.5f;
    // The position is still about 1600, so the card found under the middle is that of page 2.
    frame();
    frame();
    EXPECT_EQ(menu().getCurrentPage(), 2);
    EXPECT_EQ(dot(2)->getState(), 1);
}

TEST_F(HelpScreen, ASwipeScrollsTheListAndAFlingChangesThePage) {
    open(HelpSlideshowMember::kGhosts).start();
    frame();
    // A drag from right to left inside the list (the list spans x 560 to 1360, y 320 to 720).
    m_ui.input.nextTouch = {true, 1300, 520};
    frame();
    // Eight steps of 50 from x 1250 down to 900, so the finger travels 400 in all from where it
    // went down.
    for (int x = 1250; x >= 900; x -= 50) {
        m_ui.input.nextTouch = {true, x, 520};
        frame();
    }
    // Just the down flag changes, so the finger lifts where it last was.
    m_ui.input.nextTouch.down = false;
    frame();
    // Less than the full 400 of the drag is asked for, which leaves room for the part of the way
    // that passes before the list follows.
    EXPECT_GT(list().horizontal().motion.position, 300.0f);
    // Sixty frames are 960 ms, in which the list runs on by itself after the release.
    for (int i = 0; i < 60; ++i) frame();
    EXPECT_GE(menu().getCurrentPage(), 1);
}

TEST_F(HelpScreen, ADragThatStartsOutsideTheListStartsNoScroll) {
    open(HelpSlideshowMember::kGhosts).start();
    frame();
    // Down on the page title, then across the list.
    m_ui.input.nextTouch = {true, 1300, 140};
    frame();
    // The finger goes diagonally from (1300, 140) to (900, 540). From the fourth step, at (1100,
    // 340), it is inside the list, but what counts is where it went down, so the list may not
    // move.
    for (int i = 1; i <= 8; ++i) {
        m_ui.input.nextTouch = {true, 1300 - 50 * i, 140 + 50 * i};
        frame();
    }
    m_ui.input.nextTouch.down = false;
    frame();
    EXPECT_FLOAT_EQ(list().horizontal().motion.position, 0.0f);
    EXPECT_FLOAT_EQ(list().horizontal().motion.velocity, 0.0f);
    EXPECT_EQ(menu().getCurrentPage(), 0);
}

TEST_F(HelpScreen, TheKeyboardMovesFromCardToCardAndTheListFollows) {
    open(HelpSlideshowMember::kGhosts, true).start();
    frame();
    ASSERT_EQ(focus(), card(0).getButton());
    // The page follows the focus: two taps to the right lead from card 0 to card 2 and make page 2
    // current.
    tap(InputCode::kKeyRight);
    tap(InputCode::kKeyRight);
    EXPECT_EQ(focus(), card(2).getButton());
    EXPECT_EQ(menu().getCurrentPage(), 2);
    // Twelve frames are 192 ms, more than a ramp of 150 ms needs, so the list has arrived at 1600.
    for (int i = 0; i < 12; ++i) frame();
    EXPECT_FLOAT_EQ(list().horizontal().motion.position, 2 * kCardWidth);
    // Two taps lead back to the first card, and the third leaves the row of cards for the Back
    // button.
    tap(InputCode::kKeyLeft);
    tap(InputCode::kKeyLeft);
    tap(InputCode::kKeyLeft);
    EXPECT_EQ(focus(), drawable().getBackButtonOf());
}

// --- Layout ----------------------------------------------------------------------------------------

struct LayoutCase {
    const char* name;
    Kind kind;
    // How far the first card stands from the left end of the container; the cards after it are
    // shifted by the same amount.
    float firstShift;
};

class HelpLayout : public HelpScreen, public testing::WithParamInterface<LayoutCase> {};

TEST_P(HelpLayout, CardsStandSideBySideFromTheLeftEndAndDotsIn80UnitSteps) {
    const LayoutCase& c = GetParam();
    open(c.kind).start();
    frame();
    frame();
    const int32_t n = menu().getPageCount();
    const float w = drawable().getContainer()->getBoundingBox().getWidth();
    // Positions count from the middle of the container, so its left end is at minus half its
    // width.
    const float fx = -w / 2.0f + c.firstShift;
    EXPECT_FLOAT_EQ(card(0).getButton()->getX(), fx);
    // The row of dots is placed by its whole length: six pages take 6 * 80 = 480, so the first dot
    // is at -240.
    EXPECT_FLOAT_EQ(dot(0)->getX(), -(n * 80.0f) / 2.0f);
    for (int32_t page = 1; page < n; ++page) {
        SCOPED_TRACE(page);
        EXPECT_FLOAT_EQ(card(page).getButton()->getX(), fx + page * kCardWidth);
        // The frames are painted at scale 1, so distances on the screen equal those of the layout.
        // The tolerance allows for rounding in the screen positions.
        EXPECT_NEAR(dot(page)->getScreenPosition().x - dot(0)->getScreenPosition().x, page * 80.0f, 0.01f);
        EXPECT_FLOAT_EQ(dot(page)->getScreenPosition().y, dot(0)->getScreenPosition().y);
    }
}

INSTANTIATE_TEST_SUITE_P(Members, HelpLayout,
                         testing::Values(LayoutCase{"Ghosts", HelpSlideshowMember::kGhosts, 0.0f},
                                         LayoutCase{"PowerUps", HelpSlideshowMember::kPowerUps, 0.0f},
                                         LayoutCase{"League", HelpSlideshowMember::kLeague, 0.0f},
                                         LayoutCase{"WeeklyGift", HelpSlideshowMember::kWeeklyGift, 550.0f}),
                         [](const testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

TEST_F(HelpScreen, TheCardsCopyTheFirstCardsPaintedScaleWhichItTakesOnce) {
    open(HelpSlideshowMember::kGhosts).start();
    // Nothing has been painted yet, so the cards still have the scale 1.
    EXPECT_FLOAT_EQ(card(1).getAppliedScale().x, 1.0f);
    // Two frames, because frame() executes before it paints: the scale painted in the first can be
    // seen by the execute of the second.
    frame({}, 0.5f);
    frame({}, 0.5f);
    EXPECT_FLOAT_EQ(card(0).getPaintedScale().x, 0.5f);
    EXPECT_FLOAT_EQ(card(1).getAppliedScale().x, 0.5f);
    EXPECT_FLOAT_EQ(card(5).getAppliedScale().y, 0.5f);
    // The first card takes the painted scale a single time and this marks that it has. That is why
    // its scale stays at 0.5 below, when the frames are painted at 1 again.
    EXPECT_TRUE(menu().hasTakenScale());
    EXPECT_FLOAT_EQ(card(0).getAppliedScale().x, 0.5f);
    // Later scales reach the created cards only.
    frame();
    frame();
    EXPECT_FLOAT_EQ(card(1).getAppliedScale().x, 1.0f);
    EXPECT_FLOAT_EQ(card(0).getAppliedScale().x, 0.5f);
    // The touch bounds follow the applied scale.
    EXPECT_FLOAT_EQ(card(1).getButton()->getBoundingBox().getWidth(), kCardWidth);
    // 800 * 0.5 = 400 for the first card, while the created ones are back at the full 800.
    EXPECT_FLOAT_EQ(card(0).getButton()->getBoundingBox().getWidth(), kCardWidth / 2.0f);
}

// --- Links -----------------------------------------------------------------------------------------

TEST_F(HelpScreen, RightOnTheWeeklyGiftsLastCardReachesContinue) {
    open(HelpSlideshowMember::kWeeklyGift, true);
    // Makes the next button the visible one; with a first time it would be hidden and Back shown.
    menu().m_firstTime = false;
    menu().start();
    frame();
    ASSERT_EQ(focus(), card(0).getButton());
    // Cards 0 to 2 are linked in a row. The third tap goes from the last card to the next button,
    // and Left from there returns to that same card.
    tap(InputCode::kKeyRight);
    tap(InputCode::kKeyRight);
    EXPECT_EQ(focus(), card(2).getButton());
    tap(InputCode::kKeyRight);
    EXPECT_EQ(focus(), drawable().getNextButton());
    tap(InputCode::kKeyLeft);
    EXPECT_EQ(focus(), card(2).getButton());
}

TEST_F(HelpScreen, TheLeagueHelpsContinueLeadsUpToTheLastCardAndEveryCardDownToIt) {
    open(HelpSlideshowMember::kLeague, true);
    // Opened from the main menu, so the next button is the visible one and holds the focus from
    // the start.
    menu().m_openedFrom = false;
    menu().start();
    frame();
    ASSERT_EQ(focus(), drawable().getNextButton());
    // Up goes to the last card, whatever the current page is: here from page 0 to card 2. Left
    // then moves to the middle card, so the tap down shows that the link to the button does not
    // depend on being on the last card.
    tap(InputCode::kKeyUp);
    EXPECT_EQ(focus(), card(2).getButton());
    tap(InputCode::kKeyLeft);
    EXPECT_EQ(focus(), card(1).getButton());
    tap(InputCode::kKeyDown);
    EXPECT_EQ(focus(), drawable().getNextButton());
}

// --- Faulty layouts ----------------------------------------------------------------------------------

// Layouts written by the test: the ghosts' bundle holds an element of no known name between two
// known ones, the weekly gift's a single page, and the power-ups' first card no bundle at all.
class FaultyLayouts : public HelpScreen {
protected:
    // Makes SetUp call writeLayouts() and keep the base class's own root in place of the shipped
    // one.
    bool shippedLayouts() const override { return false; }
    void writeLayouts() override {
        // The attributes shared by the page pictures, which the loop below writes under their
        // different names.
        const std::string page = R"(__type__="Kesto::SubImage" clipWidth="40" clipHeight="20" anchorX="20" anchorY="10")";
        std::string xml = R"(<DrawableRep><drawables>
            <ELEMENT name="back" __type__="Kesto::SubImage" clipWidth="40" clipHeight="20" anchorX="20" anchorY="10"/>
            <ELEMENT name="btn" __type__="Kesto::SubImage" clipWidth="10" clipHeight="10" anchorX="5" anchorY="5"/>
            <ELEMENT name="d" __type__="Kesto::SubImage" clipWidth="4" clipHeight="4" anchorX="2" anchorY="2"/>
            <ELEMENT name="Slideshow_dots" __type__="Kesto::ImagesAssembly"><elements><ELEMENT ref="d" name="dot"/></elements></ELEMENT>)";
        // An image for each name that the bundles further down refer to; a new bundle element
        // needs its name here as well.
        for (const char* name : {"POWERDOWN_helpcard_itchy", "POWERDOWN_helpcard_unknown", "POWERDOWN_helpcard_reddo",
                                 "POWERDOWN_helpcard_slow", "GIFT_helpcard_1"})
            xml += std::string("<ELEMENT name=\"") + name + "\" " + page + "/>";
        // The order of elements in a bundle gives their states: in ghostPages the unknown name is
        // 1, the reddo card 2 and the slow card 3. A slideshow holds its first card under the name
        // "helpcard", and the card holds the bundle, directly or inside a picture. plainFirst has
        // two plain images instead, which makes the power-ups' slideshow the one without a bundle.
        xml += R"(
            <ELEMENT name="ghostPages" __type__="Kesto::DrawableBundle" keepStateOnStart="true"><elements>
                <ELEMENT ref="POWERDOWN_helpcard_itchy" name="POWERDOWN_helpcard_itchy"/>
                <ELEMENT ref="POWERDOWN_helpcard_unknown" name="POWERDOWN_helpcard_unknown"/>
                <ELEMENT ref="POWERDOWN_helpcard_reddo" name="POWERDOWN_helpcard_reddo"/>
                <ELEMENT ref="POWERDOWN_helpcard_slow" name="POWERDOWN_helpcard_slow"/>
            </elements></ELEMENT>
            <ELEMENT name="giftPages" __type__="Kesto::DrawableBundle"><elements>
                <ELEMENT ref="GIFT_helpcard_1" name="GIFT_helpcard_1"/>
            </elements></ELEMENT>
            <ELEMENT name="ghostPicture" __type__="Kesto::ImagesAssembly"><elements><ELEMENT ref="ghostPages"/></elements></ELEMENT>
            <ELEMENT name="ghostFirst" __type__="Kesto::ImagesAssembly"><elements><ELEMENT ref="back"/><ELEMENT ref="ghostPicture"/></elements></ELEMENT>
            <ELEMENT name="ghostFace" __type__="Kesto::ImagesAssembly"><elements><ELEMENT ref="back"/><ELEMENT ref="ghostPicture"/></elements></ELEMENT>
            <ELEMENT name="POWERDOWN_helpcards_slideshow" __type__="Kesto::ImagesAssembly"><elements><ELEMENT ref="ghostFace"/></elements></ELEMENT>
            <ELEMENT name="ghostShow" __type__="Kesto::ImagesAssembly"><elements><ELEMENT ref="ghostFirst" name="helpcard"/></elements></ELEMENT>
            <ELEMENT name="MENU__GameSetup_ghosts_help" __type__="Kesto::ImagesAssembly"><elements>
                <ELEMENT ref="ghostShow" name="slideshow"/>
                <ELEMENT ref="Slideshow_dots" name="slideshow_dots" y="100"/>
                <ELEMENT ref="btn" name="BT Back" x="-300" y="200"/>
            </elements></ELEMENT>
            <ELEMENT name="giftFirst" __type__="Kesto::ImagesAssembly"><elements><ELEMENT ref="back"/><ELEMENT ref="giftPages"/></elements></ELEMENT>
            <ELEMENT name="giftShow" __type__="Kesto::ImagesAssembly"><elements><ELEMENT ref="giftFirst" name="helpcard"/></elements></ELEMENT>
            <ELEMENT name="MENU_gift_help" __type__="Kesto::ImagesAssembly"><elements>
                <ELEMENT ref="giftShow" name="slideshow"/>
                <ELEMENT ref="Slideshow_dots" name="slideshow_dots" y="100"/>
                <ELEMENT ref="btn" name="BT Back" x="-300" y="200"/>
                <ELEMENT ref="btn" name="BT_Next" x="300" y="200"/>
            </elements></ELEMENT>
            <ELEMENT name="plainFirst" __type__="Kesto::ImagesAssembly"><elements><ELEMENT ref="back"/><ELEMENT ref="back"/></elements></ELEMENT>
            <ELEMENT name="plainShow" __type__="Kesto::ImagesAssembly"><elements><ELEMENT ref="plainFirst" name="helpcard"/></elements></ELEMENT>
            <ELEMENT name="MENU__GameSetup_powerups_help" __type__="Kesto::ImagesAssembly"><elements>
                <ELEMENT ref="plainShow" name="slideshow"/>
                <ELEMENT ref="Slideshow_dots" name="slideshow_dots" y="100"/>
                <ELEMENT ref="btn" name="BT Back" x="-300" y="200"/>
            </elements></ELEMENT>
        </drawables></DrawableRep>)";
        // The same folder and file name that SetUp hands to the repository straight afterwards.
        write("gfx/sprites.xml", xml);
    }
};

TEST_F(FaultyLayouts, ABundleElementOfNoKnownNameMakesNoPageAndItsDotIsLeftOutToo) {
    // The output is captured around open(), because the element without a known name is reported
    // while the menu loads; the report has to contain that name.
    testing::internal::CaptureStdout();
    open(HelpSlideshowMember::kGhosts, true);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("POWERDOWN_helpcard_unknown"), std::string::npos) << log;
    // Four elements less the unknown one give three pages, of which two are created cards.
    ASSERT_EQ(menu().getPageCount(), 3);
    ASSERT_EQ(menu().getCards().size(), 2u);
    EXPECT_EQ(menu().getDots().size(), 2u);
    // The page index comes from the element's name and not from its place: the reddo card is the
    // bundle's element 2 but has index 1, and the slow card has index 3. Page number, page index
    // and bundle state are three different numbers here.
    EXPECT_EQ(card(1).getPageIndex(), 1);
    EXPECT_EQ(card(2).getPageIndex(), 3);
    // Each card shows its own bundle element.
    EXPECT_EQ(card(1).getBundleViews().front()->getState(), 2);
    EXPECT_EQ(card(2).getBundleViews().front()->getState(), 3);
    menu().start();
    frame();
    tap(InputCode::kKeyRight);
    tap(InputCode::kKeyRight);
    EXPECT_EQ(focus(), card(2).getButton());
    // Nothing lies to the right of the last card in this menu, so the focus stays where it is.
    tap(InputCode::kKeyRight);
    EXPECT_EQ(focus(), card(2).getButton());
    click(dot(2));
    EXPECT_EQ(menu().getCurrentPage(), 2);
}

TEST_F(FaultyLayouts, AWeeklyGiftOfOnePageLinksOnlyItsButtonsAndItsCard) {
    open(HelpSlideshowMember::kWeeklyGift, true);
    menu().m_firstTime = false;
    menu().start();
    frame();
    EXPECT_EQ(menu().getPageCount(), 1);
    // The single page is the layout's own first card, so no card is created.
    EXPECT_TRUE(menu().getCards().empty());
    ASSERT_EQ(focus(), card(0).getButton());
    tap(InputCode::kKeyRight);
    EXPECT_EQ(focus(), card(0).getButton());
    // The focus is set by hand, because the tap to the right has just shown that no link leads
    // from the card to this button. Left has no link back either.
    menu().getNavigator()->setFocus(drawable().getNextButton());
    tap(InputCode::kKeyLeft);
    EXPECT_EQ(focus(), drawable().getNextButton());
    click(drawable().getNextButton());
    EXPECT_TRUE(menu().isContinueRequested());
}

TEST_F(FaultyLayouts, ALayoutWithoutABundleIsAnInertSlideshowWhoseBackButtonWorks) {
    testing::internal::CaptureStdout();
    open(HelpSlideshowMember::kPowerUps, true).start();
    testing::internal::GetCapturedStdout();
    // Without a bundle not even the layout's first card counts as a page, so this test asks for no
    // card and no dot.
    EXPECT_EQ(menu().getPageCount(), 0);
    // Executing and painting must get along with no pages, and so must the tap to the right, which
    // may not raise a request.
    for (int i = 0; i < 5; ++i) frame();
    tap(InputCode::kKeyRight);
    EXPECT_FALSE(menu().m_backRequested);
    tap(InputCode::kKeyEsc);
    EXPECT_TRUE(menu().m_backRequested);
    // Stopping and starting again must work without pages too. The second request then comes from
    // the button and not from Escape, so both ways out are covered.
    menu().stop();
    menu().start();
    click(drawable().getBackButtonOf());
    EXPECT_TRUE(menu().m_backRequested);
}

// --- Ways in and out through the meta state --------------------------------------------------------

class QuietHelpEngine : public GameEngine {
public:
    // The meta state gets an engine whose stop does nothing, so a change of state that stops the
    // engine leaves the world alone.
    void stop() override {}
};

// The meta state with its menus over the shipped layouts; frames run its update, which shows and
// runs the current menu.
class HelpFlow : public SpriteTest::ResourceRoot {
protected:
    using M = MetaStateMgr;
    // Saves, user data, configuration and player slots are global, so they are put into a known
    // condition here, with an empty profile in slot 1. The empty profile is what makes the first
    // visit to the arena or the gift lead through its help. The meta state comes last, because it
    // is built on what is set up before it.
    void SetUp() override {
        SpriteTest::ResourceRoot::SetUp();
        FileMgr::setRoot(Kesto::builtResourceRoot());
        m_repository = std::make_unique<DrawableRepository>("gfx", "sprites.xml", DrawableRepository::kModeXml);
        texts.setLanguage(TextMgr::kEnglish);
        SaveCopies::clearRefusedNames();
        SaveGame::get().resetProfiles();
        SaveGame::get().selectSlot(1, false);
        UserData::get().reset();
        UserData::get().m_online.online = 0;
        getConfig().useDevMenu = false;
        for (int32_t slot = 0; slot < PlayerSlots::kSlotCount; ++slot) PlayerSlots::get()[slot] = PlayerSlot();
        registerEventTypes();
        meta = std::make_unique<MetaStateMgr>(std::make_unique<QuietHelpEngine>());
        meta->createMenus();
    }
    // The meta state goes first, while the repository its menus draw from still exists. The global
    // user data and profiles are then cleared again, so nothing is carried over to the next test.
    void TearDown() override {
        meta.reset();
        UserData::get().reset();
        SaveGame::get().resetProfiles();
        m_repository.reset();
        SpriteTest::ResourceRoot::TearDown();
    }
    // The id must name one of the help menus: for another menu the cast gives null, which is
    // dereferenced here.
    GhostsHelpMenu& help(M::MenuId id) { return *dynamic_cast<GhostsHelpMenu*>(meta->getMenu(id)); }
    MetaMenu& menu(M::MenuId id) { return *meta->getMenu(id); }
    // Updates the meta state without painting, unlike the frame of HelpScreen.
    void frame(std::initializer_list<std::pair<int32_t, int32_t>> down = {}) {
        input.next.clear();
        for (const auto& key : down) input.next[key] = 1.0f;
        input.update(kStep);
        meta->update(kStep);
    }
    // Frames until the meta state is in that state (at most a second).
    bool reach(uint32_t state) {
        // Sixty frames of 16 ms are 960 ms. The loop ends as soon as the state is reached, and
        // runs no frame if it already is; the return value tells success from running out of time.
        for (int i = 0; i < 60 && meta->getCurrentState() != state; ++i) frame();
        return meta->getCurrentState() == state;
    }
    void escape() {
        // Down in one frame and released in the next, so the press is complete when this returns.
        frame({{kKeys, InputCode::kKeyEsc}});
        frame();
    }

    // Saves go to memory, so the tests leave no files behind, and what was saved can be loaded
    // again within a test.
    KestoTest::MemoryPersistentMgr store;
    InputTest::FeedInputMgr input;
    KestoTest::SignedInPlayers players;
    EventMgr events;
    HelpKeyTexts texts;
    WidgetsTest::NotingAudio audio;
    std::unique_ptr<DrawableRepository> m_repository;
    std::unique_ptr<MetaStateMgr> meta;
};

TEST_F(HelpFlow, ThePowerUpChoicesHelpFlagShowsTheirHelpAndEscapeGoesBack) {
    // The menus already have their pages after createMenus(), before one of them is shown.
    EXPECT_EQ(help(M::kPowersUpHelpMenu).getPageCount(), 5);
    meta->setMetaState(M::POWERUP_CHOICE);
    // Raised by hand, in place of a press on the choice menu's help button.
    menu(M::kPowerUpChoiceMenu).m_helpRequested = true;
    ASSERT_TRUE(reach(M::POWERUP_DESCRIPTION));
    // Lowered again by the test; left up, it would still ask for the help once Escape has led back
    // to the choice.
    menu(M::kPowerUpChoiceMenu).m_helpRequested = false;
    // Forty frames, 640 ms, give the screen time to come up and also show that the help does not
    // leave by itself.
    for (int i = 0; i < 40; ++i) frame();
    EXPECT_EQ(meta->getCurrentState(), M::POWERUP_DESCRIPTION);
    escape();
    EXPECT_TRUE(reach(M::POWERUP_CHOICE));
}

TEST_F(HelpFlow, TheArenaBeforeTheFirstArenaGameShowsTheLeagueHelpWhoseContinueOfflineGoesBackWithTheError) {
    meta->setMetaState(M::MAIN_MENU_SCREEN);
    // The action is set directly, without a click in the main menu. With an empty profile it leads
    // to the league help first.
    menu(M::kMainMenu).m_action = 3;
    ASSERT_TRUE(reach(M::LEAGUE_HELP_MENU));
    GhostsHelpMenu& league = help(M::kLeagueHelpMenu);
    EXPECT_EQ(league.getPageCount(), 3);
    for (int i = 0; i < 40; ++i) frame();
    EXPECT_FALSE(league.getDrawable()->getBackButtonOf()->isVisible());
    EXPECT_TRUE(league.getDrawable()->getNextButton()->isVisible());
    // The back input does nothing here.
    escape();
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_EQ(meta->getCurrentState(), M::LEAGUE_HELP_MENU);
    // The sign-in is lost while the help is already open; what counts is the moment of the click
    // on the next line.
    players.online = false;
    league.buttonClickFinished(league.getDrawable()->getNextButton());
    EXPECT_TRUE(reach(M::MAIN_MENU_SCREEN));
    MainMenu* main = meta->getMainMenu();
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(main->isErrorPopupRequested());
    EXPECT_EQ(main->getErrorTitleKey(), "STR_ERROR_NETWORK");
    EXPECT_EQ(main->getErrorDescriptionKey(), "STR_ERROR_NO_NETWORK");
    // Being turned away does not count as a try, so the help will be shown again the next time.
    EXPECT_FALSE(SaveGame::get().getProgression().m_hasTriedLeague);
}

TEST_F(HelpFlow, FromTheLeagueScreenTheLeagueHelpShowsBackAndEscapeReturnsToTheLeague) {
    meta->setMetaState(M::MEDALS_LEAGUE_MENU);
    // The other way into the same menu. From here the help offers Back, which the way from the
    // main menu hides.
    menu(M::kMedalsLeagueMenu).m_helpRequested = true;
    ASSERT_TRUE(reach(M::LEAGUE_HELP_MENU));
    menu(M::kMedalsLeagueMenu).m_helpRequested = false;
    for (int i = 0; i < 40; ++i) frame();
    EXPECT_TRUE(help(M::kLeagueHelpMenu).getDrawable()->getBackButtonOf()->isVisible());
    escape();
    EXPECT_TRUE(reach(M::MEDALS_LEAGUE_MENU));
}

TEST_F(HelpFlow, TheWeeklyGiftsContinueLeadsToTheGiftAndRemembersItWasSeen) {
    meta->setMetaState(M::MAIN_MENU_SCREEN);
    menu(M::kMainMenu).m_action = 8;
    ASSERT_TRUE(reach(M::SKIN_PLAYER_WEEKLY_GIFT_HELP_MENU));
    // Cleared so that the main menu does not go on asking for the gift while the help is shown.
    menu(M::kMainMenu).m_action = 0;
    GhostsHelpMenu& gift = help(M::kSkinPlayerWeeklyGiftHelpMenu);
    for (int i = 0; i < 40; ++i) frame();
    // The profile has not seen the gift yet, and so the help shows the button that leads on to it.
    ASSERT_TRUE(gift.getDrawable()->getNextButton()->isVisible());
    gift.buttonClickFinished(gift.getDrawable()->getNextButton());
    EXPECT_TRUE(reach(M::SKIN_PLAYER_WEEKLY_GIFT));
    EXPECT_TRUE(SaveGame::get().getProgression().m_hasSeenWeeklyGiftMenuOnce);
    const int32_t slot = SaveGame::get().getCurrentSlot();
    // Throws away the profile in memory and selects the same slot again, so the flag can come just
    // from the store. This tells a saved flag from one that was merely set.
    SaveGame::get().resetProfiles();
    SaveGame::get().selectSlot(slot, false);
    EXPECT_TRUE(SaveGame::get().getProgression().m_hasSeenWeeklyGiftMenuOnce) << "saved";
}

} // namespace
