// The league screen and the league history over the shipped layouts, with 16 ms frames: the replay
// of what changed since the last showing (nothing, new victories, a promotion, the daily bonus,
// LEGENDARY), victories needed of 0 and a model that was reset, the two pairs of buttons and their
// requests, the back input during a promotion, and a layout lacking each of the screen's elements
// in turn; then the history's cards, their links, the countdown of the running league (through a
// network clock synchronised on a loopback time server), a league archived while away, a damaged
// start date and the model's largest history.

#include "game/meta/LeagueHistoryMenu.h"
#include "game/meta/MedalsLeagueMenu.h"

#include "engine/files/FileMgr.h"
#include "engine/files/ResourceRoot.h"
#include "engine/input/InputCodes.h"
#include "engine/sprites/DrawableRepository.h"
#include "engine/text/TextMgr.h"
#include "engine/text/TextView.h"
#include "engine/ui/ButtonsNavigator.h"
#include "game/meta/Badge2DMenuSlot.h"
#include "game/meta/BadgeWinFX.h"
#include "game/meta/LeagueHistoryMenuButtonCardDrawable.h"
#include "game/meta/LeagueHistoryMenuDrawable.h"
#include "game/meta/LeagueNextMedalGauge.h"
#include "game/meta/MedalMenuSlot.h"
#include "game/meta/MedalsLeagueMenuDrawable.h"
#include "game/meta/MedalsLeagueMenuOverlay.h"
#include "game/meta/MedalsLeagueMenuSlots.h"
#include "game/online/NTPDateSynchronizer.h"
#include "game/online/NetworkClock.h"
#include "game/playerdata/League.h"
#include "game/playerdata/LeagueMgr.h"
#include "game/playerdata/SaveGame.h"
#include "game/sound/LevelSFXMgr.h"
#include "game/widgets/MyAnimatedGauge.h"
#include "game/widgets/MyButton.h"
#include "game/widgets/MyTextLabel.h"
#include "platform/AppleTimeMgr.h"
#include "platform/GameCenterPlayersDataMgr.h"

#include "support/LoopbackSntpServer.h"
#include "tests/engine/sprites/SpriteTestFiles.h"
#include "tests/engine/ui/UiTestSupport.h"
#include "tests/game/menus/MenuFrameSupport.h"
#include "tests/game/widgets/WidgetsSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace Kesto;

namespace {

// Device half of the (device, code) pairs handed to frame() and tap(). The same value is set in
// connected when a test opens a screen with the keyboard.
constexpr int32_t kKeys = InputDevice::kKeyboard;
// Length of a frame in milliseconds. It drives the input, the menu and m_elapsed alike, so a
// measured time is a multiple of 16 and the bounds below allow for one or two frames of rounding.
constexpr int64_t kStep = 16;
using Effect = LevelSFXMgr::Effect;

LeagueRanking rank(int32_t material, uint32_t r) { return LeagueRanking(material, r); }
// Victories the model asks for at a ranking. The tests compute their expectations from it rather
// than from fixed numbers. The promotion tests use n - 1 on this unsigned value, which needs a
// threshold of at least 1.
uint32_t needed(const LeagueRanking& r) { return static_cast<uint32_t>(League::getThreshold(r)); }

// A null view and a null text both read as an empty string, so a comparison fails with a readable
// message where building the string from null would be undefined.
std::string textOf(TextView* view) {
    const char* t = view ? view->getText() : nullptr;
    return t ? t : "";
}
// A label may have no text view; the overload above takes the null.
std::string textOf(MenuUtils::MyTextLabel* label) { return label ? textOf(label->getTextView()) : ""; }

// The league model as the screen finds it: the last displayed state and the running league.
struct LeagueFixture {
    // The tests fill this struct by position, as in {last, lastVictories, current, victories,
    // promoted}, so the order of the fields matters. Two of them share a type with another, and
    // swapping those would still compile.
    LeagueRanking last;
    uint32_t lastVictories;
    LeagueRanking current;
    uint32_t victories;
    bool promoted = false;
    // Daily bonus games at the last showing. With games above this number the screen has a newly
    // won bonus game to show; with both equal it has none.
    uint32_t lastGames = 0;
    uint32_t games = 0;
};

// Writes the fixture into the shared save game. It has to run before the menu starts, since
// start() already picks the meter state and the sounds from the model.
void install(const LeagueFixture& f) {
    League last, current;
    last.m_ranking = f.last;
    last.m_victoriesForThisRanking = f.lastVictories;
    last.m_currentDailyBonusGamesNumber = f.lastGames;
    current.m_ranking = f.current;
    current.m_victoriesForThisRanking = f.victories;
    current.m_wasJustPromoted = f.promoted;
    current.m_currentDailyBonusGamesNumber = f.games;
    LeagueMgr& model = SaveGame::get().getLeagueMgr();
    // The reset comes before the two setters, so that both states land on a fresh model and
    // nothing of an earlier call stays behind.
    model.reset();
    model.setLastDisplayedLeagueState(last);
    model.setCurrentLeague(current);
}

// Base fixture that drives a real menu frame by frame. A derived fixture that wants its own layout
// overrides the two hooks below; SetUp() calls them, when virtual dispatch already reaches the
// derived class.
class LeagueScreen : public SpriteTest::ResourceRoot {
protected:
    virtual bool shippedLayouts() const { return true; }
    virtual void writeLayouts() {}
    void SetUp() override {
        SpriteTest::ResourceRoot::SetUp();
        // The layouts must be in place before the repository below is built, because it is given
        // the path of sprites.xml.
        if (shippedLayouts()) FileMgr::setRoot(Kesto::builtResourceRoot());
        else writeLayouts();
        m_repository = std::make_unique<DrawableRepository>("gfx", "sprites.xml", DrawableRepository::kModeXml);
        m_sounds = std::make_unique<LevelSFXMgr>();
        m_sounds->load();
        texts.setLanguage(TextMgr::kEnglish);
    }
    // Takes things down in reverse order of use: the menu is stopped and destroyed while the
    // sounds and the repository it works with still exist. m_menu is null in tests that never call
    // open(), such as those of the history.
    void TearDown() override {
        if (m_menu) m_menu->stop();
        m_menu.reset();
        // The save game outlives the fixture, so the model is emptied here for the next test.
        SaveGame::get().getLeagueMgr().reset();
        m_sounds->unload();
        m_sounds.reset();
        m_repository.reset();
        SpriteTest::ResourceRoot::TearDown();
    }

    // Installs the model, then builds, loads and starts a fresh menu. A second call in the same
    // test replaces the menu, and the caller stops the old one first. No frame has run when it
    // returns.
    MedalsLeagueMenu& open(const LeagueFixture& f, bool fromMainMenu, bool keyboard = false) {
        install(f);
        if (keyboard) m_ui.input.connected[kKeys] = true;
        m_menu = std::make_unique<MedalsLeagueMenu>();
        m_menu->load();
        m_menu->m_returnState = fromMainMenu ? 9 : 57;
        m_menu->setEnteredFromMainMenu(fromMainMenu);
        // Cleared after load() and before start(), so played() counts the sounds of start() and of
        // the frames after it.
        audio.played.clear();
        m_menu->start();
        return *m_menu;
    }
    MedalsLeagueMenu& menu() { return *m_menu; }
    MedalsLeagueMenuDrawable& drawable() { return *m_menu->getDrawable(); }
    LeagueNextMedalGauge& gauge() { return *drawable().getGauge(); }
    MyAnimatedGauge& bar() { return *gauge().getGauge(); }

    // Runs one frame: input, logic, then painting. The keys in down are held for this frame alone,
    // so a press followed by a release takes a call with the key and a call without.
    void frame(std::initializer_list<std::pair<int32_t, int32_t>> down = {}) {
        m_ui.input.next.clear();
        for (const auto& key : down) m_ui.input.next[key] = 1.0f;
        m_ui.input.update(kStep);
        menu().execute(kStep);
        Graphic& graphic = m_ui.graphic;
        // The push and pop keep the translation local to this frame; without them the origin would
        // drift further with each call.
        graphic.pushState();
        graphic.translate(960.0f, 540.0f, 0.0f);
        menu().paint(&graphic);
        graphic.popState();
        // Sums the frames since the fixture was built. Neither open() nor a restart of the menu
        // sets it back, so tests measure differences or start from zero.
        m_elapsed += kStep;
    }
    // Frames until the phase is reached (at most 10 s); the time it took.
    int64_t runToPhase(int32_t phase) {
        // The result is the time from this call, not from the start of the menu. A phase already
        // reached gives 0 without running a frame.
        const int64_t from = m_elapsed;
        // 625 frames of 16 ms make the 10 s limit, so a replay that hangs fails the expectation
        // below and does not block the run.
        for (int i = 0; i < 625 && menu().getPhase() != phase; ++i) frame();
        EXPECT_EQ(menu().getPhase(), phase);
        return m_elapsed - from;
    }
    // Number of times the effect's sound was noted since audio.played was last cleared.
    int played(Effect effect) const {
        int n = 0;
        for (uint32_t id : audio.played) n += id == LevelSFXMgr::idOf(effect) ? 1 : 0;
        return n;
    }

    MenuFrameTest::KeyTexts texts;
    WidgetsTest::NotingAudio audio;
    WidgetsTest::CountingHaptics haptics;
    UiTest::Screen m_ui;
    std::unique_ptr<DrawableRepository> m_repository;
    std::unique_ptr<LevelSFXMgr> m_sounds;
    std::unique_ptr<MedalsLeagueMenu> m_menu;
    int64_t m_elapsed = 0;
};

// --- The replay --------------------------------------------------------------------------------------

TEST_F(LeagueScreen, TheShippedLayoutHasEveryElement) {
    open({rank(3, 2), 1, rank(3, 2), 1}, true);
    ASSERT_NE(menu().getDrawable(), nullptr);
    EXPECT_NE(drawable().getRankTitle(), nullptr);
    EXPECT_NE(drawable().getExpirationTitle(), nullptr);
    EXPECT_NE(drawable().getExpirationContent(), nullptr);
    EXPECT_NE(drawable().getDailyBonusLabel(), nullptr);
    EXPECT_NE(drawable().getSlots(), nullptr);
    EXPECT_NE(drawable().getWinFx(), nullptr);
    ASSERT_NE(drawable().getGauge(), nullptr);
    EXPECT_NE(gauge().getGauge(), nullptr);
    for (MenuUtils::MyButton* b : {drawable().getNextButton(), drawable().getBackButtonOf(), drawable().getHelpLeftButton(),
                                   drawable().getHelpRightButton()})
        EXPECT_NE(b, nullptr);
    EXPECT_NE(menu().getOverlay()->getText(), nullptr);
    // The expected texts are the string's key behind a question mark, so the test pins which key a
    // label uses and does not depend on a translation.
    EXPECT_EQ(textOf(drawable().getExpirationTitle()), "?STR_UI_LEAGUE_ENDSIN");
    EXPECT_EQ(textOf(drawable().getDailyBonusLabel()), "?STR_UI_LEAGUE_DAILY_BONUS");
    EXPECT_EQ(textOf(drawable().getRankTitle()), rank(3, 2).getDisplayText());
}

TEST_F(LeagueScreen, NothingNewCountsNoVictoryAndEndsAtOnce) {
    // The shown and the running state are equal, so one frame is enough to go through the replay
    // to phase 5, where scrolling is enabled.
    open({rank(3, 2), 4, rank(3, 2), 4}, false);
    frame();
    EXPECT_EQ(menu().getPhase(), 5);
    EXPECT_EQ(gauge().getCounter()->getState(), 0);
    EXPECT_EQ(played(Effect::LeaguePointIn), 0);
    EXPECT_EQ(played(Effect::LeagueBarProgress), 0);
    EXPECT_TRUE(drawable().getSlots()->isScrollEnabled());
    EXPECT_EQ(textOf(gauge().getNumberLabel()), "4 / " + std::to_string(needed(rank(3, 2))));
}

// The victories are unchanged here; the one new bonus game is what holds the replay in phase 0.
TEST_F(LeagueScreen, TheReplayWaitsForTheDailyBonusMeterToSettle) {
    LeagueFixture f{rank(3, 2), 4, rank(3, 2), 4};
    f.games = 1;
    open(f, false);
    frame();
    EXPECT_EQ(menu().getPhase(), 0);
    // runToPhase() starts counting after the frame already run above, so that frame is added back.
    const int64_t waited = runToPhase(5) + kStep;
    // The layout's first game takes 600 ms to settle.
    EXPECT_GE(waited, 600);
    // 600 is not a multiple of 16: the first frame end past it is the 38th, at 608 ms, which lies
    // within the allowed 600 to 632.
    EXPECT_LE(waited, 600 + 2 * kStep);
}

TEST_F(LeagueScreen, TwoNewVictoriesRampTheGaugeInOneSecond) {
    const LeagueRanking gold2 = rank(3, 2);
    const uint32_t n = needed(gold2);
    // From 1 to 3 victories at an unchanged ranking: the counter goes to state 2, while each sound
    // plays once for the whole gain and not once per victory.
    open({gold2, 1, gold2, 3}, false);
    frame();
    ASSERT_EQ(menu().getPhase(), 5);
    EXPECT_EQ(textOf(gauge().getNumberLabel()), "3 / " + std::to_string(n));
    EXPECT_EQ(gauge().getCounter()->getState(), 2);
    EXPECT_EQ(played(Effect::LeaguePointIn), 1);
    EXPECT_EQ(played(Effect::LeagueBarProgress), 1);
    // The snapshot is taken: the next showing starts from 3.
    EXPECT_EQ(SaveGame::get().getLeagueMgr().getLastDisplayedVictoriesForRanking(), 3u);
    // The label already reads 3 while the bar has just left 1 / n. The small tolerance in the next
    // check absorbs float rounding at the starting value.
    EXPECT_LT(bar().getShownValue(), 3.0f / float(n));
    EXPECT_GE(bar().getShownValue(), 1.0f / float(n) - 1e-4f);
    // One frame has run, so the loop goes on from 16 ms and its last frame ends at 992 ms, still
    // inside the ramp. The two frames after it end at 1008 and 1024 ms, past the full second.
    while (m_elapsed < 1000 - kStep) {
        frame();
        EXPECT_FALSE(bar().isAnimationDone()) << m_elapsed;
    }
    frame();
    frame();
    EXPECT_TRUE(bar().isAnimationDone());
    EXPECT_NEAR(bar().getShownValue(), 3.0f / float(n), 1e-4f);
}

// Walks through the whole replay: phase 1 fills the gauge of the old ranking, phase 2 slides the
// badges and flashes, phase 3 shows the promotion text, phase 4 refills for the new ranking and
// phase 5 is the end.
TEST_F(LeagueScreen, APromotionFillsSlidesFlashesShowsTheTextAndRefills) {
    const LeagueRanking gold2 = rank(3, 2), gold3 = rank(3, 3);
    const uint32_t n = needed(gold2);
    // One victory short of the threshold before, one victory into the next ranking now: two
    // victories are new, one on each side of the promotion. This is why the counter takes its long
    // variant for 2.
    open({gold2, n - 1, gold3, 1, true}, false);
    frame();
    ASSERT_EQ(menu().getPhase(), 1);
    // Filled to full, the counter counting the victory that filled it and the new one (long).
    EXPECT_EQ(textOf(gauge().getNumberLabel()), std::to_string(n) + " / " + std::to_string(n));
    EXPECT_EQ(gauge().getCounter()->getState(), gauge().getCounter()->getStateIndex(djb2Hash("2long")));
    EXPECT_EQ(played(Effect::LeaguePointIn), 1);
    // The title keeps the old ranking while the gauge fills; it has changed by the time the
    // promotion text shows in phase 3.
    EXPECT_EQ(textOf(drawable().getRankTitle()), gold2.getDisplayText());

    runToPhase(2);
    EXPECT_NEAR(bar().getShownValue(), 1.0f, 1e-4f);
    EXPECT_TRUE(drawable().getSlots()->isPromoting());
    EXPECT_EQ(played(Effect::LeagueNewBadge), 1);
    const int64_t slideFrom = m_elapsed;
    // -1 stands for not seen yet, so each variable keeps the end of the first frame in which its
    // event was noticed.
    int64_t slideEnd = -1, flash = -1;
    // The 5 s limit ends the loop if the phase never changes; the assertions after it then tell
    // which step did not happen.
    while (menu().getPhase() == 2 && m_elapsed - slideFrom < 5000) {
        frame();
        if (slideEnd < 0 && drawable().getSlots()->isPromotionDone()) slideEnd = m_elapsed;
        if (flash < 0 && !drawable().getWinFx()->isStopped()) flash = m_elapsed;
    }
    ASSERT_GE(slideEnd, 0);
    EXPECT_NEAR(double(slideEnd - slideFrom), 1700.0, double(kStep));
    ASSERT_GE(flash, 0) << "the win effect never started";
    // Both times are read at frame ends, so a pause of 300 ms may measure up to a frame less:
    // anything above 284 ms is accepted here.
    EXPECT_GT(flash - slideEnd, 300 - kStep);
    EXPECT_LE(flash - slideEnd, 500);

    ASSERT_EQ(menu().getPhase(), 3);
    EXPECT_EQ(textOf(menu().getOverlay()->getText()), "?STR_UI_LEAGUE_PROMOTED");
    EXPECT_EQ(textOf(drawable().getRankTitle()), gold3.getDisplayText());
    EXPECT_EQ(played(Effect::LeagueTextPromoted), 1);

    runToPhase(4);
    EXPECT_EQ(textOf(gauge().getNumberLabel()), "1 / " + std::to_string(needed(gold3)));
    // Rank 3 is followed by rank 1 of the next material, so the gauge now points from (3, 3) to
    // (4, 1).
    EXPECT_EQ(gauge().getNextMedal()->getRanking(), rank(4, 1));
    const int64_t refill = runToPhase(5);
    // The change of phase is noticed at frame ends, hence the margin of two frames around the 400
    // ms.
    EXPECT_NEAR(double(refill), 400.0, double(2 * kStep));
    EXPECT_NEAR(bar().getShownValue(), 1.0f / float(needed(gold3)), 1e-4f);
    EXPECT_TRUE(drawable().getSlots()->isScrollEnabled());
    // Reaching the end took the snapshot: the promotion flag is cleared and the new ranking counts
    // as displayed. The restart below relies on it.
    EXPECT_FALSE(SaveGame::get().getLeagueMgr().wasJustPromoted());
    EXPECT_EQ(SaveGame::get().getLeagueMgr().getLastDisplayedRanking(), gold3);

    // The next showing replays nothing.
    menu().stop();
    audio.played.clear();
    // The same menu starts again without a new load(). The model is left alone, so a replayed
    // badge sound would mean that the snapshot was incomplete.
    menu().start();
    frame();
    EXPECT_EQ(menu().getPhase(), 5);
    EXPECT_EQ(gauge().getCounter()->getState(), 0);
    EXPECT_EQ(played(Effect::LeagueNewBadge), 0);
    EXPECT_EQ(textOf(drawable().getRankTitle()), gold3.getDisplayText());
}

struct BonusCase {
    const char* name;
    uint32_t lastGames, games;
    // Expected state index of the shown element, a plain number that depends on the order of the
    // states in the layout.
    int32_t state;
    int addSounds, winSounds;
};

// LeagueScreen is already a gtest fixture, so the parameter comes in through WithParamInterface;
// TestWithParam would bring a second Test base.
class DailyBonus : public LeagueScreen, public testing::WithParamInterface<BonusCase> {};

TEST_P(DailyBonus, ShowsTheMeterStateAndPlaysTheBonusSounds) {
    const BonusCase& c = GetParam();
    LeagueFixture f{rank(2, 1), 0, rank(2, 1), 0};
    f.lastGames = c.lastGames;
    f.games = c.games;
    // No frame is run: start() alone has to choose the meter state and play the sounds.
    open(f, true);
    EXPECT_EQ(drawable().getShownElement()->getState(), c.state);
    EXPECT_EQ(played(Effect::LeagueDailyBonusAdd), c.addSounds);
    EXPECT_EQ(played(Effect::LeagueDailyBonusWin), c.winSounds);
}

// Going from 0 to 1 game plays the add sound alone, going from 2 to 3 plays the win sound as well,
// and equal counts play nothing and show a different state from a fresh win.
INSTANTIATE_TEST_SUITE_P(Games, DailyBonus,
                         testing::Values(BonusCase{"None", 0, 0, 6, 0, 0}, BonusCase{"TwoAlreadyShown", 2, 2, 4, 0, 0},
                                         BonusCase{"FirstJustWon", 0, 1, 0, 1, 0},
                                         BonusCase{"ThirdJustWon", 2, 3, 2, 1, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LeagueScreen, FromLegendaryOneTheGaugeIsLegendaryAndTheNextMedalEmpty) {
    // The first legendary rank and a later one must look the same: the gauge in state 2 and no
    // next medal.
    for (const LeagueRanking& r : {rank(6, 1), rank(6, 4)}) {
        SCOPED_TRACE(r.getDisplayText());
        open({r, 2, r, 2}, true);
        EXPECT_EQ(gauge().getState(), 2);
        EXPECT_EQ(gauge().getNextMedal()->getRanking(), LeagueRanking(LeagueRanking::NONE, 0));
        menu().stop();
    }
    // The counterpart just below: (5, 3) still has a next medal, (6, 1), and its gauge is not in
    // the legendary state.
    open({rank(5, 3), 1, rank(5, 3), 1}, true);
    EXPECT_NE(gauge().getState(), 2);
    EXPECT_EQ(gauge().getNextMedal()->getRanking(), rank(6, 1));
}

// --- Counts from odd models ----------------------------------------------------------------------------

struct FractionCase {
    const char* name;
    uint64_t value, total;
    float fraction;
};

class GaugeFraction : public testing::TestWithParam<FractionCase> {};

// A total of 0 has to give a full gauge without dividing by it, and a value above the total is
// capped: 9 of 6 would be 1.5 and gives 1.
TEST_P(GaugeFraction, IsFullWithoutVictoriesNeeded) {
    EXPECT_FLOAT_EQ(MedalsLeagueMenu::fraction(GetParam().value, GetParam().total), GetParam().fraction);
}

INSTANTIATE_TEST_SUITE_P(Counts, GaugeFraction,
                         testing::Values(FractionCase{"Half", 3, 6, 0.5f}, FractionCase{"NoneNeeded", 0, 0, 1.0f},
                                         FractionCase{"SomeOfNoneNeeded", 4, 0, 1.0f}, FractionCase{"Beyond", 9, 6, 1.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

// The current count comes first, the last shown one second: (5, 2) gives 3, while (2, 5) gives 0
// and not a negative or wrapped number.
TEST(LeagueCounter, ACountBelowTheLastShownCountsNoVictory) {
    EXPECT_EQ(MedalsLeagueMenu::newVictories(5, 2), 3);
    EXPECT_EQ(MedalsLeagueMenu::newVictories(2, 5), 0);
    EXPECT_EQ(MedalsLeagueMenu::newVictories(0, 0), 0);
}

TEST_F(LeagueScreen, AResetModelShowsACounterOfZeroAndNoSound) {
    // The displayed state is ahead of the running one, as after a reset: the ranking falls from
    // (3, 2) to (1, 1) and the count from 5 to 0. The replay must treat this as nothing new.
    open({rank(3, 2), 5, rank(1, 1), 0}, false);
    frame();
    EXPECT_EQ(menu().getPhase(), 5);
    EXPECT_EQ(gauge().getCounter()->getState(), 0);
    EXPECT_EQ(played(Effect::LeaguePointIn), 0);
}

// --- Buttons -------------------------------------------------------------------------------------------

struct WayInCase {
    const char* name;
    bool fromMainMenu;
};

class LeagueButtons : public LeagueScreen, public testing::WithParamInterface<WayInCase> {};

TEST_P(LeagueButtons, OnlyThePairOfTheWayInShowsAndWorks) {
    const bool main = GetParam().fromMainMenu;
    open({rank(3, 2), 1, rank(3, 2), 1}, main, true);
    frame();
    // Back goes with the right help button when coming from the main menu, Next with the left one
    // after a game. The other two buttons must be both hidden and disabled, so that neither a
    // click nor the focus reaches them.
    MenuUtils::MyButton* leave = main ? drawable().getBackButtonOf() : drawable().getNextButton();
    MenuUtils::MyButton* help = main ? drawable().getHelpRightButton() : drawable().getHelpLeftButton();
    MenuUtils::MyButton* otherLeave = main ? drawable().getNextButton() : drawable().getBackButtonOf();
    MenuUtils::MyButton* otherHelp = main ? drawable().getHelpLeftButton() : drawable().getHelpRightButton();
    for (MenuUtils::MyButton* b : {leave, help}) {
        EXPECT_TRUE(b->isVisible());
        EXPECT_TRUE(b->isEnabled());
    }
    for (MenuUtils::MyButton* b : {otherLeave, otherHelp}) {
        EXPECT_FALSE(b->isVisible());
        EXPECT_FALSE(b->isEnabled());
    }
    // The focus and the links of the pair.
    ButtonsNavigator* navigator = drawable().getNavigator();
    EXPECT_EQ(navigator->getFocus(), main ? drawable().getBackButtonOf() : drawable().getNextButton());
    // Starts on the left button of the pair, which is Back from the main menu but Help after a
    // game. One press to the right must then reach the other button in both cases.
    navigator->setFocus(main ? leave : help);
    frame({{kKeys, InputCode::kKeyRight}});
    frame();
    EXPECT_EQ(navigator->getFocus(), main ? help : leave);

    // The end of a click is reported to the menu directly, so the test does not depend on the
    // length of a button animation. Asking for help must not ask to leave as well.
    menu().buttonClickFinished(help);
    EXPECT_TRUE(menu().m_helpRequested);
    EXPECT_FALSE(menu().isLeaveRequested());
    menu().buttonClickFinished(leave);
    EXPECT_TRUE(menu().isLeaveRequested());
    EXPECT_EQ(drawable().getShownElement()->getState(),
              drawable().getShownElement()->getStateIndex(MedalsLeagueMenuDrawable::kOutState));
    // stop() clears both requests; otherwise the next showing would leave or open the help at
    // once.
    menu().stop();
    EXPECT_FALSE(menu().isLeaveRequested());
    EXPECT_FALSE(menu().m_helpRequested);
}

INSTANTIATE_TEST_SUITE_P(WaysIn, LeagueButtons, testing::Values(WayInCase{"FromTheMainMenu", true}, WayInCase{"AfterAGame", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LeagueScreen, EscapeDuringThePromotionLeavesAtOnceAndTheStopTakesTheSnapshot) {
    const uint32_t n = needed(rank(3, 2));
    open({rank(3, 2), n - 1, rank(3, 3), 1, true}, false, true);
    frame();
    runToPhase(2);
    // Drops the sounds of the replay so far, so the count below covers the key press alone.
    audio.played.clear();
    frame({{kKeys, InputCode::kKeyEsc}});
    frame();
    EXPECT_TRUE(menu().isLeaveRequested());
    EXPECT_EQ(played(Effect::onBackPressed), 1);
    // Leaving is requested but the snapshot is not taken yet: the promotion flag is still set
    // until stop() runs. This way the interrupted promotion is not replayed at the next showing.
    EXPECT_TRUE(SaveGame::get().getLeagueMgr().wasJustPromoted());
    menu().stop();
    EXPECT_FALSE(SaveGame::get().getLeagueMgr().wasJustPromoted());
    EXPECT_EQ(SaveGame::get().getLeagueMgr().getLastDisplayedRanking(), rank(3, 3));
}

// --- A layout lacking an element -----------------------------------------------------------------------

struct MissingCase {
    const char* name;
    const char* element; // the element left out ("" none)
};

// Writes a minimal sprites.xml with the names the screen looks up, less the given one. The images
// are all the same 4 by 4 point, as the tests that use it care about presence and timing and not
// about looks.
std::string leagueLayout(const std::string& without) {
    const std::string point = R"(__type__="Kesto::SubImage" clipWidth="4" clipHeight="4" anchorX="2" anchorY="2")";
    std::string xml = R"(<DrawableRep><drawables>
        <ELEMENT name="p" )" +
                      point + R"(/>
        <ELEMENT name="strip" __type__="Kesto::ImagesAssembly"><elements><ELEMENT ref="p" name="a"/><ELEMENT ref="p" name="b" x="200"/></elements></ELEMENT>
        <ELEMENT name="fx" __type__="Kesto::ImagesAssembly"><elements><ELEMENT ref="p"/></elements>
            <states><ELEMENT value="flash" durationMax="400" nextState="-1"/></states></ELEMENT>
        <ELEMENT name="gaugeParts" __type__="Kesto::ImagesAssembly"><elements>
            <ELEMENT ref="p" name="txt_Nextpromotion_Number"/><ELEMENT ref="p" name="Next_Medal" x="300"/></elements></ELEMENT>
        <ELEMENT name="MENU_League" __type__="Kesto::ImagesAssembly"><elements>)";
    // Pairs of element name and the drawable it refers to. The slots, the gauge and the win effect
    // need parts or states of their own; a single point does for the others.
    const std::vector<std::pair<std::string, std::string>> elements = {
        {"Title_League_Rank", "p"}, {"league_expiration_title", "p"}, {"league_expiration_content", "p"}, {"Dailybonus_Label", "p"}, {"slots", "strip"}, {"NextGauge", "gaugeParts"}, {"badge_win_fx", "fx"}, {"BT_Next", "p"}, {"BT_Back", "p"}, {"BT_Help_Left", "p"}, {"BT_Help_Right", "p"}};
    // An empty name equals none of the entries, so the whole layout is written in that case.
    for (const auto& [name, ref] : elements)
        if (name != without) xml += "<ELEMENT ref=\"" + ref + "\" name=\"" + name + "\"/>";
    // The order of the states is their index: b1 to b3 are 0 to 2, s1 to s3 are 3 to 5, none is 6
    // and out is 7. Each b state moves on to its s state through nextState, b1 to 3 for instance,
    // after 100 ms. Inserting a state would shift these numbers.
    xml += R"(</elements><states><ELEMENT value="b1" durationMax="100" nextState="3"/><ELEMENT value="b2" durationMax="100" nextState="4"/>
            <ELEMENT value="b3" durationMax="100" nextState="5"/><ELEMENT value="s1"/><ELEMENT value="s2"/><ELEMENT value="s3"/>
            <ELEMENT value="none"/><ELEMENT value="out"/></states></ELEMENT>)";
    // Leaving out MENU_League drops the root drawable that wraps it; the inner drawable stays
    // defined.
    if (without != "MENU_League")
        xml += R"(<ELEMENT name="MENU_League_ROOT" __type__="Kesto::ImagesAssembly"><elements><ELEMENT ref="MENU_League" name="MENU_League"/></elements></ELEMENT>)";
    if (without != "MENU_League_overlay")
        xml += R"(<ELEMENT name="MENU_League_overlay" __type__="Kesto::ImagesAssembly"><elements><ELEMENT ref="p" name="text"/></elements>
            <states><ELEMENT value="show" durationMax="300" nextState="-1"/></states></ELEMENT>)";
    return xml + "</drawables></DrawableRep>";
}

class MissingElement : public LeagueScreen, public testing::WithParamInterface<MissingCase> {
protected:
    bool shippedLayouts() const override { return false; }
    // Runs from SetUp() before the repository is created; the test parameter is already available
    // there.
    void writeLayouts() override { write("gfx/sprites.xml", leagueLayout(GetParam().element)); }
};

TEST_P(MissingElement, ThePromotionReplayStillEnds) {
    const uint32_t n = needed(rank(3, 2));
    // A promotion together with two new bonus games, so the replay takes its longest way and has
    // to get past each absent element without waiting for it forever.
    LeagueFixture f{rank(3, 2), n - 1, rank(3, 3), 1, true};
    f.games = 2;
    open(f, true, true);
    runToPhase(5);
    // A click without a button has to be survived in each of the layouts, those lacking a button
    // included.
    menu().buttonClickFinished(nullptr);
    frame({{kKeys, InputCode::kKeyEsc}});
    frame();
    EXPECT_TRUE(menu().isLeaveRequested());
    menu().stop();
    EXPECT_FALSE(SaveGame::get().getLeagueMgr().wasJustPromoted());
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, MissingElement,
    testing::Values(MissingCase{"Whole", ""}, MissingCase{"RankTitle", "Title_League_Rank"},
                    MissingCase{"ExpirationTitle", "league_expiration_title"},
                    MissingCase{"ExpirationContent", "league_expiration_content"},
                    MissingCase{"DailyBonusLabel", "Dailybonus_Label"}, MissingCase{"Slots", "slots"},
                    MissingCase{"Gauge", "NextGauge"}, MissingCase{"WinFx", "badge_win_fx"}, MissingCase{"Next", "BT_Next"},
                    MissingCase{"Back", "BT_Back"}, MissingCase{"HelpLeft", "BT_Help_Left"},
                    MissingCase{"HelpRight", "BT_Help_Right"}, MissingCase{"League", "MENU_League"},
                    MissingCase{"Overlay", "MENU_League_overlay"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- The league history ----------------------------------------------------------------------------------

League pastLeague(int32_t material, uint32_t r, int32_t year, int32_t month) {
    League league;
    league.m_ranking = rank(material, r);
    league.m_startDate = Date(year, month, 1, 0, 0, 0);
    // The league ends on the first day of the following month. December rolls over: a start of
    // 2020-12-01 gives an end of 2021-01-01.
    league.m_endDate = Date(month == 12 ? year + 1 : year, month == 12 ? 1 : month + 1, 1, 0, 0, 0);
    return league;
}

void setHistory(size_t past) {
    LeagueMgr& model = SaveGame::get().getLeagueMgr();
    model.reset();
    // Each entry starts a month after the one before, from January 2020, so the history is
    // archived oldest first. Material and rank cycle through 1 to 6 and 1 to 3: entry 13 is
    // material 2, rank 2, February 2021.
    for (size_t i = 0; i < past; ++i) model.archiveLeague(pastLeague(int32_t(1 + i % 6), 1 + uint32_t(i % 3), 2020 + int32_t(i / 12), 1 + int32_t(i % 12)));
    // The running league gets a ranking but no dates. Tests of the countdown have to set the dates
    // after calling openHistory().
    League current;
    current.m_ranking = rank(2, 3);
    model.setCurrentLeague(current);
}

// Reuses the environment of LeagueScreen but not its menu: frame() would dereference the null
// m_menu, so these tests use historyFrame() and tap().
class HistoryScreen : public LeagueScreen {
protected:
    void TearDown() override {
        // The history must be gone before the base class unloads the sounds and the repository.
        if (m_history) m_history->stop();
        m_history.reset();
        LeagueScreen::TearDown();
    }
    LeagueHistoryMenu& openHistory(size_t past, bool keyboard = true) {
        setHistory(past);
        if (keyboard) m_ui.input.connected[kKeys] = true;
        // The menu is created and loaded once per test; a later call changes the model and starts
        // the same menu again. The clock is passed by pointer and stays a member of the fixture.
        if (!m_history) {
            m_history = std::make_unique<LeagueHistoryMenu>();
            m_history->setClock(&m_clock);
            m_history->load();
        }
        m_history->start();
        historyFrame();
        return *m_history;
    }
    void historyFrame(std::initializer_list<std::pair<int32_t, int32_t>> down = {}) {
        m_ui.input.next.clear();
        for (const auto& key : down) m_ui.input.next[key] = 1.0f;
        m_ui.input.update(kStep);
        m_history->execute(kStep);
        m_ui.graphic.pushState();
        m_ui.graphic.translate(960.0f, 540.0f, 0.0f);
        m_history->paint(&m_ui.graphic);
        m_ui.graphic.popState();
    }
    // A press and a release, one frame each, so that two taps of the same key in a row count as
    // two presses.
    void tap(int32_t code) {
        historyFrame({{kKeys, code}});
        historyFrame();
    }
    Button* focus() { return m_history->getNavigator()->getFocus(); }
    Button* back() { return m_history->getDrawable()->getBack(); }
    // The index is not checked, so tests assert the number of cards first. stop() empties the
    // list, so a returned button must not be kept across it.
    Button* card(size_t i) { return m_history->getCards()[i]->getButton(); }

    // Declared before m_history, which holds its address, so it is destroyed later.
    NetworkClock m_clock;
    std::unique_ptr<LeagueHistoryMenu> m_history;
};

TEST_F(HistoryScreen, WithoutAPastLeagueOnlyTheCurrentCardHangsBelowBack) {
    openHistory(0);
    ASSERT_EQ(m_history->getCards().size(), 1u);
    EXPECT_TRUE(m_history->getCards()[0]->isCurrent());
    EXPECT_EQ(textOf(m_history->getDrawable()->getTitle()), "?STR_UI_LEAGUE_HISTORY_TITLE");
    ASSERT_EQ(focus(), back());
    tap(InputCode::kKeyDown);
    EXPECT_EQ(focus(), card(0));
    // A single card has no neighbour, so a press to the right must leave the focus where it is.
    tap(InputCode::kKeyRight);
    EXPECT_EQ(focus(), card(0));
    tap(InputCode::kKeyUp);
    EXPECT_EQ(focus(), back());
}

TEST_F(HistoryScreen, ThreePastLeaguesAndTheCurrentOneAreLinkedSideBySide) {
    openHistory(3);
    ASSERT_EQ(m_history->getCards().size(), 4u);
    EXPECT_EQ(m_history->getPastCount(), 3u);
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const LeagueHistoryMenuButtonCardDrawable& c = *m_history->getCards()[i];
        // The past leagues come first in the model's order and the running one is last, here at
        // index 3.
        EXPECT_EQ(c.isCurrent(), i == 3);
        EXPECT_EQ(c.getIndex(), i);
        const LeagueRanking expected = i == 3 ? rank(2, 3) : SaveGame::get().getLeagueMgr().getHistoryEntry(i).m_ranking;
        EXPECT_EQ(c.getBadge()->getBadge(), expected);
        if (i < 3) {
            EXPECT_EQ(const_cast<LeagueHistoryMenuButtonCardDrawable&>(c).getState(), 1);
        }
    }
    // Down from Back lands on the first card, so the first press to the right has to reach card 1.
    tap(InputCode::kKeyDown);
    for (size_t i = 1; i < 4; ++i) {
        tap(InputCode::kKeyRight);
        EXPECT_EQ(focus(), card(i));
    }
    // The decrement sits in the condition because size_t cannot go below zero: the body sees 2, 1
    // and 0.
    for (size_t i = 3; i-- > 0;) {
        tap(InputCode::kKeyLeft);
        EXPECT_EQ(focus(), card(i));
    }
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // Sets the focus directly, because the previous round ended on Back and Down would lead to
        // the first card each time.
        m_history->getNavigator()->setFocus(card(i));
        tap(InputCode::kKeyUp);
        EXPECT_EQ(focus(), back());
    }
    // Oldest first: the cards stand left to right.
    for (size_t i = 1; i < 4; ++i) EXPECT_GT(card(i)->getX(), card(i - 1)->getX());
}

TEST_F(HistoryScreen, ALeagueArchivedWhileAwayShowsUpAtTheNextStart) {
    openHistory(1);
    EXPECT_EQ(m_history->getCards().size(), 2u);
    m_history->stop();
    // The cards live between start() and stop(), so a league archived in between needs no update
    // of existing cards: the next start() builds them from the model, here two past ones and the
    // current one.
    EXPECT_TRUE(m_history->getCards().empty());
    SaveGame::get().getLeagueMgr().archiveLeague(pastLeague(3, 1, 2030, 2));
    m_history->start();
    EXPECT_EQ(m_history->getCards().size(), 3u);
}

TEST_F(HistoryScreen, EscapeAndBackRequestTheWayOut) {
    openHistory(2);
    EXPECT_FALSE(m_history->isLeaveRequested());
    tap(InputCode::kKeyEsc);
    EXPECT_TRUE(m_history->isLeaveRequested());
    // Once the way out is requested, Back is disabled so that it cannot be clicked a second time.
    EXPECT_FALSE(m_history->getDrawable()->getBack()->isEnabled());
    m_history->stop();
    EXPECT_FALSE(m_history->isLeaveRequested());
    // A fresh start for the other way out: the request has been cleared by stop(), so the
    // expectation after the click does not pass on the Escape of before.
    m_history->start();
    m_history->buttonClickFinished(back());
    EXPECT_TRUE(m_history->isLeaveRequested());
}

TEST_F(HistoryScreen, TheModelsLargestHistoryBuildsAndDeletesItsCards) {
    openHistory(LeagueMgr::kMaxStoredHistory);
    // One more than the model stores, for the card of the running league.
    EXPECT_EQ(m_history->getCards().size(), LeagueMgr::kMaxStoredHistory + 1);
    for (int i = 0; i < 3; ++i) historyFrame();
    m_history->stop();
    m_history->start();
    EXPECT_EQ(m_history->getCards().size(), LeagueMgr::kMaxStoredHistory + 1);
}

TEST(LeagueHistoryCard, AStartDateOutOfRangeShowsNoMonth) {
    Kesto::AppleTimeMgr time;
    EXPECT_FALSE(LeagueHistoryMenuButtonCardDrawable::monthYearOf(Date(2026, 3, 1, 0, 0, 0)).empty());
    // The default date, months above, at and below the edge of 1 to 12, a day of 40 and the
    // smallest year have to give an empty text, without using such a month as an index or
    // overflowing on the year.
    for (const Date& date : {Date(), Date(2026, 13, 1, 0, 0, 0), Date(2026, 0, 1, 0, 0, 0), Date(2026, -7, 40, 0, 0, 0),
                             Date(std::numeric_limits<int32_t>::min(), 1, 1, 0, 0, 0)})
        EXPECT_EQ(LeagueHistoryMenuButtonCardDrawable::monthYearOf(date), "") << date.year << "-" << date.month;
    // The largest year is a date: it formats (the sanitizers watch the conversion).
    EXPECT_FALSE(LeagueHistoryMenuButtonCardDrawable::monthYearOf(Date(std::numeric_limits<int32_t>::max(), 12, 31, 23, 59, 59)).empty());
}

// --- The running league's countdown ------------------------------------------------------------------------

class SwitchedPlayers : public Kesto::GameCenterPlayersDataMgr {
public:
    // Changed by the test to switch the countdown between online and offline without a real
    // session.
    bool online = true;
    bool isOnline() override { return online; }
};

struct CountdownCase {
    const char* name;
    int64_t secondsLeft;
    bool online;
    // Expected state of the card: 0 while online, 1 while offline, the same index that the cards
    // of past leagues show.
    int32_t state;
    const char* timer; // "soon": the ending-soon text
};

class HistoryCountdown : public HistoryScreen, public testing::WithParamInterface<CountdownCase> {
protected:
    // m_sync is declared before m_time, so it is initialised by the time m_time receives it. The
    // server comes first of all, as its port is read in the body.
    HistoryCountdown() : m_sync(new NTPDateSynchronizer()), m_time(m_sync, true) {
        m_sync->setServer("127.0.0.1", m_server.port());
        m_sync->setTimeoutMs(500);
    }
    // Makes the network clock report the given time by asking the loopback server, over a real
    // socket and in real time, unlike the simulated frames elsewhere.
    void synchroniseAt(int64_t unixSeconds) {
        m_server.answer(unixSeconds);
        m_clock.resync();
        // At most 2000 rounds with a sleep of 2 ms each, so about 4 s or somewhat more before the
        // assertion below gives up.
        for (int i = 0; i < 2000 && !m_clock.isSynchronised(); ++i) {
            m_clock.update(0);
            // The time manager may have its answer while the clock is still unsynchronised; the
            // clock is then asked to synchronise again instead of waiting out the loop.
            if (!m_clock.isSynchronised() && m_time.isSynchronised()) m_clock.resync();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // A failed assertion here leaves this helper but not the test that called it, which goes
        // on to its own expectations.
        ASSERT_TRUE(m_clock.isSynchronised());
    }

    KestoTest::LoopbackSntpServer m_server;
    NTPDateSynchronizer* m_sync;
    Kesto::AppleTimeMgr m_time;
    SwitchedPlayers m_players;
};

TEST_P(HistoryCountdown, TheCurrentCardCountsDownWhileOnline) {
    const CountdownCase& c = GetParam();
    // The running league ends secondsLeft after the clock's time.
    const Date end(2026, 2, 1, 0, 0, 0);
    // Places the present relative to the end date: with 600 seconds left the server answers a time
    // ten minutes before 2026-02-01.
    synchroniseAt(m_time.getUnixTimeOfDate(end) - c.secondsLeft);
    m_players.online = c.online;
    openHistory(1);
    // Has to follow openHistory(), which resets the model and installs a current league without
    // dates. The cards exist already, so the frame below must pick up the new dates.
    League current = SaveGame::get().getLeagueMgr().getCurrentLeague();
    current.m_startDate = Date(2026, 1, 1, 0, 0, 0);
    current.m_endDate = end;
    SaveGame::get().getLeagueMgr().setCurrentLeague(current);
    historyFrame();
    // Index 1 is the running league, behind the single past one.
    LeagueHistoryMenuButtonCardDrawable& card = *m_history->getCards()[1];
    EXPECT_EQ(card.getState(), c.state);
    if (std::string(c.timer) == "soon") {
        EXPECT_TRUE(card.isEndingSoon());
        EXPECT_EQ(textOf(card.getTextView(1)), "?STR_UI_LEAGUE_END_SOON");
    } else {
        EXPECT_FALSE(card.isEndingSoon());
        EXPECT_EQ(card.getTimer(), c.timer);
    }
}

// The cases sit on both sides of each limit: 600 seconds still count as ending soon and 601 show
// the timer, 1 is ending soon and 0 has ended. Offline uses 601 as well, so its empty timer comes
// from the connection and not from the time left.
INSTANTIATE_TEST_SUITE_P(
    Seconds, HistoryCountdown,
    testing::Values(CountdownCase{"SixHundred", 600, true, 0, "soon"}, CountdownCase{"One", 1, true, 0, "soon"},
                    CountdownCase{"SixHundredAndOne", 601, true, 0, "?STR_UI_LEAGUE_ENDSIN_TIMER_MINUTES_SECONDS"},
                    CountdownCase{"Ended", 0, true, 0, "?STR_UI_LEAGUE_HASENDED"},
                    CountdownCase{"Offline", 601, false, 1, ""}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
