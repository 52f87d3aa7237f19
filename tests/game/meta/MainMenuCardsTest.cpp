// The main menu's cards and buttons and the new-league popup over test layouts: the cards' titles
// by index, the battle-arena card's online look and league timer, the touch it leaves to the
// league and gift buttons lying over it, the league badge and the weekly-gift gauge at start; the
// new-league popup's season change, its one or two pages, the gauge's fill that "BT Yes" waits
// for, its clicks passed on, its closing and its one shared instance.

#include "tests/game/menus/MenuFrameSupport.h"

#include "engine/sprites/DrawableRepository.h"
#include "engine/text/TextView.h"
#include "game/meta/Badge2DMenuSlot.h"
#include "game/meta/MainMenuButtonCardBattleArenaWithTimer.h"
#include "game/meta/MainMenuButtonCardDrawable.h"
#include "game/meta/MainMenuButtonLeagueDrawable.h"
#include "game/meta/MainMenu.h"
#include "game/meta/MainMenuButtonSkinPlayerWeeklyGiftDrawable.h"
#include "game/meta/NewLeaguePopup.h"
#include "game/online/NetworkClock.h"
#include "game/playerdata/LeagueMgr.h"
#include "game/playerdata/SaveGame.h"
#include "game/playerdata/SkinMgr.h"
#include "game/sound/LevelSFXMgr.h"
#include "game/widgets/MyAnimatedGauge.h"

#include "tests/engine/sprites/SpriteTestFiles.h"
#include "tests/game/widgets/WidgetsSupport.h"
#include "tests/support/FakeManagers.h"
#include "tests/support/MemorySaveStores.h"
#include "tests/support/SaveRecordText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using namespace Kesto;
using namespace MenuFrameTest;
using R = LeagueRanking;

namespace {

constexpr int32_t kKeys = InputDevice::kKeyboard;
constexpr int64_t kStep = 16;
// The unix time the test clock gives every league end.
constexpr int64_t kLeagueEnd = 1'800'000'000;

// One entry for each state of the assembly that holds the element, in that order. The popup has
// five states, so each list passed for its parts has five values; next_Gauge, for instance,
// differs from -1 only at index 2, the bonus page.
std::string states(std::initializer_list<int> values) {
    std::string text = "<states>";
    for (int v : values) text += R"(<ELEMENT value=")" + std::to_string(v) + R"("/>)";
    return text + "</states>";
}

std::string named(const char* ref, const char* name, const std::string& inner = "") {
    return std::string(R"(<ELEMENT ref=")") + ref + R"(" name=")" + name + R"(">)" + inner + "</ELEMENT>";
}

// The count sets how many states the bundle can show: 9 for the gift gauge, which needs 0 to 7
// games and an eighth state for the claim, and 16 for the badges.
std::string bundleOf(const char* name, int count) {
    std::string text = std::string(R"(<ELEMENT name=")") + name + R"(" __type__="Kesto::DrawableBundle"><elements>)";
    for (int i = 0; i < count; ++i) text += R"(<ELEMENT ref="face" name="s)" + std::to_string(i) + R"("/>)";
    return text + "</elements></ELEMENT>";
}

// The widgets find their parts by the names in this text, such as "title", "txt Ending Timer",
// "bundle", "WeeklyGift_gauge_bun" and "BT Yes", so renaming one here leaves its widget without
// that part. The popup's "stop" state lasts 200 ms and then goes to state 4, "finished"; the tests
// of its closing rely on that length.
std::string repository() {
    return std::string(R"(<DrawableRep><drawables>
        <ELEMENT name="face" __type__="Kesto::SubImage" clipWidth="30" clipHeight="30" anchorX="15" anchorY="15"/>
        <ELEMENT name="big" __type__="Kesto::SubImage" clipWidth="200" clipHeight="200" anchorX="100" anchorY="100"/>
        <ELEMENT name="bar" __type__="Kesto::SubImage" clipWidth="256" clipHeight="16" anchorX="128" anchorY="8"/>
        <ELEMENT name="gauge_set" __type__="Kesto::ImagesAssembly"><elements>
            <ELEMENT ref="bar" name="Pregauge"/><ELEMENT ref="bar" name="Gauge"/></elements></ELEMENT>)") +
           bundleOf("badges_bun", 16) + bundleOf("gift_gauge", 9) +
           R"(<ELEMENT name="card_quickplay" __type__="Kesto::ImagesAssembly"><elements><ELEMENT ref="big"/>)" +
           boxedElement("title", -90, -20, 90, 20) + R"(</elements></ELEMENT>
        <ELEMENT name="card_battlearena" __type__="Kesto::ImagesAssembly"><elements><ELEMENT ref="big"/>)" +
           boxedElement("title", -90, -20, 90, 20) + boxedElement("txt Ending Timer", -90, -15, 90, 15) + R"(</elements>
            <states><ELEMENT value="offline"/><ELEMENT value="online"/></states></ELEMENT>
        <ELEMENT name="BT_League" __type__="Kesto::ImagesAssembly"><elements><ELEMENT ref="face"/>)" +
           named("badges_bun", "bundle") + R"(</elements></ELEMENT>
        <ELEMENT name="BT_Gift" __type__="Kesto::ImagesAssembly"><elements><ELEMENT ref="face"/>)" +
           named("gift_gauge", "WeeklyGift_gauge_bun") + R"(</elements></ELEMENT>
        <ELEMENT name="league_pages" __type__="Kesto::ImagesAssembly"><elements>
            <ELEMENT ref="face" stateMin="0" stateMax="0"/><ELEMENT ref="face" stateMin="1" stateMax="1"/>
            <ELEMENT ref="face" stateMin="2" stateMax="2"/><ELEMENT ref="face" stateMin="3" stateMax="3"/></elements>
            <states><ELEMENT value="ended"/><ELEMENT value="new"/><ELEMENT value="bonus"/><ELEMENT value="closing"/>
            <ELEMENT value="closed"/></states></ELEMENT>
        <ELEMENT name="Popup_League" __type__="Kesto::ImagesAssembly"><elements><ELEMENT ref="face"/>
            <ELEMENT ref="league_pages" spriteStateProgression="1"/>)" +
           boxedElement("title", -400, -40, 400, 40) + boxedElement("text", -400, -60, 400, 60) +
           boxedElement("date", -200, -20, 200, 20) + named("badges_bun", "previous_Badge", states({-4, -4, -1, -1, -1})) +
           named("badges_bun", "badge_reward", states({-4, -1, -4, -1, -1})) +
           named("gauge_set", "next_Gauge", states({-1, -1, -4, -1, -1})) + boxedElement("text_Gauge", -150, -20, 150, 20) +
           boxedElement("BT Yes", -134, -50, 134, 50) + R"(</elements>
            <states><ELEMENT value="ended"/><ELEMENT value="new"/><ELEMENT value="bonus"/>
            <ELEMENT value="stop" durationMax="200" nextState="4"/><ELEMENT value="finished"/></states></ELEMENT>
    </drawables></DrawableRep>)";
}

// The clock's calendar: every league ends at kLeagueEnd; a month and year read "<month>/<year>".
class LeagueClockTime : public KestoTest::FakeTimeMgr {
public:
    int64_t getUnixTimeOfDate(const Date&) override { return kLeagueEnd; }
    std::string formatMonthYear(const Date& date, int32_t) override {
        return std::to_string(date.month) + "/" + std::to_string(date.year);
    }
};

// The players' services of the two stores, online unless told otherwise.
class SwitchedCloud : public KestoTest::MemoryPlayersDataMgr {
public:
    bool isOnline() override { return online; }
    bool online = true;
};

// The network date the leagues turn on.
class LeagueDate : public LeagueServices {
public:
    // The object registers itself for as long as it lives. As a member of the fixture it serves
    // one test and leaves nothing registered after it.
    LeagueDate() { install(this); }
    ~LeagueDate() override { install(nullptr); }
    Date getNetworkDate() override { return now; }
    Date now;
};

// Clicks are kept in order with repeats, so comparing the whole list also catches a click reported
// twice or by the wrong button.
class Owner : public ButtonListener {
public:
    void buttonClickFinished(Button* button) override { clicks.push_back(button); }
    std::vector<Button*> clicks;
};

League monthLeague(int32_t year, int32_t month, R ranking) {
    League league;
    league.m_startDate = Date(year, month, 1);
    // A league ends on the first day of the following month, and December rolls over: month 12 of
    // 2027 ends on 1 January 2028.
    league.m_endDate = month == 12 ? Date(year + 1, 1, 1) : Date(year, month + 1, 1);
    league.m_ranking = ranking;
    return league;
}

// A missing view or a null text reads as an empty string, so a wrong layout shows up as a failed
// comparison and not as a crash.
std::string textOf(const TextView* view) { return view && view->getText() ? view->getText() : ""; }
std::string textOf(Button* element) { return textOf(element ? element->getTextView() : nullptr); }

class MainMenuCards : public SpriteTest::ResourceRoot {
protected:
    void SetUp() override {
        SpriteTest::ResourceRoot::SetUp();
        write("gfx/sprites.xml", repository());
        m_repository = std::make_unique<DrawableRepository>("gfx", "sprites.xml", DrawableRepository::kModeXml);
        m_sounds = std::make_unique<LevelSFXMgr>();
        m_sounds->load();
        // The league and skin managers are shared by the whole program. They are copied before the
        // reset, and TearDown assigns the copies back, so each test starts from empty managers and
        // leaves the former contents behind.
        m_savedLeagues = std::make_unique<LeagueMgr>(SaveGame::get().getLeagueMgr());
        m_savedSkins = std::make_unique<SkinMgr>(SkinMgr::get());
        SaveGame::get().getLeagueMgr().reset();
        SkinMgr::get().reset();
    }
    void TearDown() override {
        // The shared popup outlives the test body, so it is deleted first, while the repository
        // and the sounds it was loaded with still exist.
        NewLeaguePopup::destroyShared();
        SaveGame::get().getLeagueMgr() = *m_savedLeagues;
        SkinMgr::get() = *m_savedSkins;
        m_sounds->unload();
        m_sounds.reset();
        m_repository.reset();
        SpriteTest::ResourceRoot::TearDown();
    }
    // One frame with these (device, code) values down and the touch, then each element runs.
    void frame(const std::vector<GameElement*>& elements, std::initializer_list<std::pair<int32_t, int32_t>> down = {},
               int64_t dt = kStep) {
        // Keys are cleared every time, so a key is down only in the frames that list it. A press
        // and release is therefore one call with the key followed by one without it.
        m_ui.input.next.clear();
        for (const auto& key : down) m_ui.input.next[key] = 1.0f;
        // The input moves on once per frame, before any element runs, so all the elements see the
        // same keys and touch.
        m_ui.input.update(dt);
        for (GameElement* element : elements) element->execute(dt);
    }
    void connectKeyboard() {
        m_ui.input.connected[kKeys] = true;
        // The update lets the input take in the new device before a popup is opened or a key is
        // pressed.
        m_ui.input.update(kStep);
    }

    KeyTexts texts;
    LeagueClockTime time;
    WidgetsTest::NotingAudio audio;
    WidgetsTest::CountingHaptics haptics;
    UiTest::Screen m_ui;
    FileMgr fileMgr;
    // The local store lives in memory: its files hold what was written and its saves count the
    // writes per file, which is how the tests tell a save from no save.
    KestoTest::MemoryPersistentMgr local;
    SwitchedCloud cloud;
    LeagueDate date;
    std::unique_ptr<DrawableRepository> m_repository;
    std::unique_ptr<LevelSFXMgr> m_sounds;
    std::unique_ptr<LeagueMgr> m_savedLeagues;
    std::unique_ptr<SkinMgr> m_savedSkins;
    UiTest::Listener listener;
    Owner owner;
};

// ---- the cards and buttons ------------------------------------------------------------------

TEST_F(MainMenuCards, CardTitlesFollowTheirIndex) {
    const struct {
        int32_t index;
        const char* title;
    } rows[] = {{0, "?STR_QUICK_PLAY"}, {1, "?STR_PARTY"}, {2, "?STR_BATTLE_ARENA"}, {3, "left alone"}, {-1, "left alone"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.index);
        MainMenuButtonCardDrawable card(&listener, djb2Hash("card_quickplay"), row.index);
        ASSERT_NE(card.getButton(), nullptr);
        TextView* title = card.getTextView(MainMenuButtonCardDrawable::kTitleSlot);
        ASSERT_NE(title, nullptr) << "the layout's \"title\" is text slot 0";
        const DynamicDrawableButton::TextSlot* slot = card.getTextSlot(MainMenuButtonCardDrawable::kTitleSlot);
        EXPECT_EQ(slot->flags, 12);
        EXPECT_EQ(slot->layoutMode, 2);
        EXPECT_EQ(slot->size, 70);
        // This is set after the constructor has run, so a changed title can only come from load or
        // start, and an unknown index shows by the text still being here.
        title->setText("left alone");
        card.load();
        card.start();
        EXPECT_EQ(textOf(title), row.title);
        card.stopNow();
        card.unload();
    }
}

// The seconds probe both ends of the "soon" range: 1 and 600 are inside it, 0 and 601 are outside
// and get the countdown text. The -1 of the unsynchronised row is the value the countdown is
// expected to be given when no time is known.
struct TimerCase {
    const char* name;
    bool online;
    bool synchronised;
    int64_t secondsLeft;
    bool endSoon;
};

class ArenaTimer : public MainMenuCards, public testing::WithParamInterface<TimerCase> {};

TEST_P(ArenaTimer, ShowsTheLeaguesEndWhileOnline) {
    const TimerCase& c = GetParam();
    SaveGame::get().getLeagueMgr().setCurrentLeague(monthLeague(2027, 3, R(R::GOLD, 2)));
    cloud.online = c.online;
    // The server's time is set back from the fixed league end, so 600 seconds left means a clock
    // at 1,799,999,400. Zero stands for no server time.
    time.setServerTime(c.synchronised ? static_cast<uint32_t>(kLeagueEnd - c.secondsLeft) : 0u);
    NetworkClock clock;
    clock.update(0);
    // Being online and having a server time are both needed. The offline row has a time, yet its
    // clock must stay unsynchronised.
    ASSERT_EQ(clock.isSynchronised(), c.online && c.synchronised);
    MainMenuButtonCardBattleArenaWithTimer card(&listener, djb2Hash("card_battlearena"));
    card.setNetworkClock(&clock);
    ASSERT_NE(card.getTextView(MainMenuButtonCardBattleArenaWithTimer::kTimerSlot), nullptr);
    card.load();
    card.start();
    EXPECT_EQ(textOf(card.getTextView(MainMenuButtonCardBattleArenaWithTimer::kTitleSlot)), "?STR_BATTLE_ARENA");
    std::string expected;
    // The countdown is formatted by the same clock the card uses, so this checks which text and
    // how many seconds are chosen and leaves the format itself alone. Offline, the expected text
    // stays empty.
    if (c.online) expected = c.endSoon ? "?STR_UI_LEAGUE_END_SOON" : "?STR_UI_LEAGUE_ENDSIN " + clock.formatCountdown(0, c.secondsLeft, true);
    EXPECT_EQ(card.getTimerText(), expected);
    // The look follows the connection and not the clock: the unsynchronised row still shows state
    // 1, "online".
    EXPECT_EQ(card.getState(), c.online ? 1 : 0);
    // Every frame the same.
    frame({&card});
    EXPECT_EQ(card.getTimerText(), expected);
    EXPECT_EQ(card.getState(), c.online ? 1 : 0);
    card.stopNow();
    card.unload();
}

INSTANTIATE_TEST_SUITE_P(
    Seconds, ArenaTimer,
    testing::Values(TimerCase{"TenMinutes", true, true, 600, true}, TimerCase{"OneSecond", true, true, 1, true},
                    TimerCase{"TenMinutesAndOne", true, true, 601, false}, TimerCase{"Ended", true, true, 0, false},
                    TimerCase{"ClockNotSynchronised", true, false, -1, false}, TimerCase{"Offline", false, true, 601, false}),
    [](const testing::TestParamInfo<TimerCase>& info) { return info.param.name; });

// The card covers x 860 to 1060 and y 440 to 640. The league button covers 1025 to 1055 by 445 to
// 475 and the gift button 1025 to 1055 by 605 to 635, both wholly inside the card, so a touch on
// either also hits the card and the card has to give it up.
TEST_F(MainMenuCards, ATouchOnTheLeagueOrGiftButtonOverTheArenaCardIsTheirs) {
    // The card (200 x 200) in the middle, the two buttons (30 x 30) over its right corners.
    MainMenuButtonCardBattleArenaWithTimer card(&owner, djb2Hash("card_battlearena"));
    MainMenuButtonLeagueDrawable league;
    league.attachButton(djb2Hash("BT_League"), &owner);
    MainMenuButtonSkinPlayerWeeklyGiftDrawable gift;
    gift.attachButton(djb2Hash("BT_Gift"), &owner);
    struct Placed {
        MenuUtils::MyDynamicDrawableButton* widget;
        float x, y;
    };
    // The card comes first, so it runs before the two buttons and is painted beneath them. It must
    // recognise their touch before they have handled it in that frame.
    const std::vector<Placed> placed = {{&card, 960.0f, 540.0f}, {&league, 1040.0f, 460.0f}, {&gift, 1040.0f, 620.0f}};
    const struct {
        const char* where;
        int32_t x, y;
        MenuUtils::MyDynamicDrawableButton* pressed;
    } rows[] = {{"league button", 1040, 460, &league}, {"gift button", 1045, 625, &gift}, {"card alone", 900, 540, &card}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.where);
        owner.clicks.clear();
        for (const Placed& p : placed) {
            p.widget->load();
            p.widget->start();
        }
        card.setOverlappingButtons(&league, &gift);
        const auto touchFrame = [&](bool down) {
            m_ui.input.nextTouch = {down, row.x, row.y};
            m_ui.input.update(kStep);
            for (const Placed& p : placed) p.widget->execute(kStep);
            for (const Placed& p : placed) {
                m_ui.graphic.pushState();
                // A widget's place is given only by the transform in force while it is painted.
                // Saving and restoring the state around it keeps one widget's offset from adding
                // to the next.
                m_ui.graphic.translate(p.x, p.y, 0.0f);
                p.widget->paint(&m_ui.graphic);
                m_ui.graphic.popState();
            }
        };
        // This frame without a touch paints everything once, so each widget has been placed before
        // the touch goes down.
        touchFrame(false);
        touchFrame(true);
        touchFrame(true);
        EXPECT_EQ(card.isTouchOnOverlappingButton(), row.pressed != &card);
        for (const Placed& p : placed) EXPECT_EQ(p.widget->getButton()->isPressed(), p.widget == row.pressed);
        touchFrame(false);
        // The click may be reported some frames after the release, so up to 30 frames, 480 ms, are
        // allowed for it.
        for (int i = 0; i < 30 && owner.clicks.empty(); ++i) touchFrame(false);
        // The list must hold the pressed button alone; a card that also reacted would add a second
        // entry.
        EXPECT_EQ(owner.clicks, std::vector<Button*>{row.pressed->getButton()});
        for (const Placed& p : placed) {
            p.widget->stopNow();
            p.widget->unload();
        }
    }
}

TEST_F(MainMenuCards, TheLeagueButtonShowsTheCurrentBadge) {
    // The ranking is set before the button starts, since the badge is read from the current league
    // at that point.
    SaveGame::get().getLeagueMgr().setCurrentLeague(monthLeague(2027, 3, R(R::GOLD, 2)));
    MainMenuButtonLeagueDrawable league;
    league.attachButton(djb2Hash("BT_League"), &owner);
    ASSERT_NE(league.getBadge(), nullptr) << "the layout's \"bundle\" is the badge";
    league.load();
    league.start();
    EXPECT_EQ(league.getBadge()->getBadge(), R(R::GOLD, 2));
    ASSERT_NE(league.getBadge()->getElement(), nullptr);
    // The ranking is shown through the state of the bundle: GOLD 2 is state 7 of its sixteen.
    EXPECT_EQ(league.getBadge()->getElement()->getState(), 7);
    league.stopNow();
    league.unload();
}

// The gauge's state is the number of games, held to 7, and 8 is shown only when all seven are
// played and a claim time is set. Three games with a claim time therefore stay at 3. A stored
// count above 7 is corrected to 7 in the manager too and written back, while a valid count causes
// no write.
TEST_F(MainMenuCards, TheGiftGaugeShowsTheGamesOrTheClaim) {
    const struct {
        const char* what;
        uint32_t games;
        bool claimed;
        int32_t state;
        bool savedBack;
    } rows[] = {{"no game", 0, false, 0, false},
                {"three games", 3, false, 3, false},
                {"seven games", 7, false, 7, false},
                {"seven games, claimed", 7, true, 8, false},
                {"three games, a claim time", 3, true, 3, false},
                {"nine games (hand-edited)", 9, false, 7, true},
                {"nine games with a claim (hand-edited)", 9, true, 8, true},
                {"-1 read as unsigned (hand-edited)", UINT32_MAX, false, 7, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Emptying the store for each row makes a file found later the work of this row's start
        // alone.
        local.files.clear();
        SkinPlayerInProgress& current = SkinMgr::get().getCurrentGift();
        current = SkinPlayerInProgress();
        current.m_progression = row.games;
        current.m_timestampClaimedUTC = row.claimed ? 20'261'209'100'000ull : 0;
        MainMenuButtonSkinPlayerWeeklyGiftDrawable gift;
        gift.attachButton(djb2Hash("BT_Gift"), &owner);
        ASSERT_NE(gift.getGauge(), nullptr);
        gift.load();
        gift.start();
        EXPECT_EQ(gift.getGauge()->getState(), row.state);
        EXPECT_LE(SkinMgr::get().getCurrentGift().m_progression, 7u);
        EXPECT_EQ(local.has("SkinMgr.xml"), row.savedBack);
        if (row.savedBack) {
            const std::string& stored = local.files["SkinMgr.xml"];
            EXPECT_NE(stored.find(R"(m_progression="7")"), std::string::npos) << stored;
        }
        gift.stopNow();
        gift.unload();
    }
}

// ---- the new-league popup -------------------------------------------------------------------

class NewLeague : public MainMenuCards {
protected:
    // The league of February 2027 at that ranking has ended: the network date is 2 March.
    NewLeaguePopup& openAfter(R ranking) {
        SaveGame::get().getLeagueMgr().setCurrentLeague(monthLeague(2027, 2, ranking));
        date.now = Date(2027, 3, 2, 10, 0, 0);
        NewLeaguePopup* popup = NewLeaguePopup::acquire();
        popup->setListener(&owner);
        popup->start();
        return *popup;
    }
    // Frames until the popup has finished closing (at most a second); the last execute's result.
    int32_t runToTheEnd(NewLeaguePopup& popup) {
        int32_t result = -1;
        for (int i = 0; i < 60 && result != 0; ++i) {
            frame({});
            result = popup.execute(kStep);
        }
        return result;
    }
    static LeagueMgr& leagues() { return SaveGame::get().getLeagueMgr(); }
};

TEST_F(NewLeague, AcquiringLoadsTheSharedPopupOnce) {
    EXPECT_EQ(NewLeaguePopup::getShared(), nullptr);
    NewLeaguePopup* first = NewLeaguePopup::acquire();
    ASSERT_NE(first, nullptr);
    NewLeaguePopup* second = NewLeaguePopup::acquire();
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->getUseCount(), 2);
    EXPECT_EQ(first->getLoadCount(), 1) << "the second acquire loads nothing again";
    // Destroying deletes the popup whatever its use count, which is 2 here; pointers from earlier
    // acquires are dangling afterwards.
    NewLeaguePopup::destroyShared();
    EXPECT_EQ(NewLeaguePopup::getShared(), nullptr);
}

TEST_F(NewLeague, ItsStartOpensTheNewSeasonOnce) {
    NewLeaguePopup& popup = openAfter(R(R::SILVER, 1));
    EXPECT_EQ(leagues().getHistoryCount(), 1u);
    EXPECT_EQ(leagues().getCurrentLeagueStartDate(), Date(2027, 3, 1));
    EXPECT_EQ(local.saves["LeagueMgr.xml"], 1);
    popup.stopNow();
    // The current league is now March's, which is still running on 2 March, so a second start has
    // nothing to end: no new history entry and no further save.
    popup.start();
    EXPECT_EQ(leagues().getHistoryCount(), 1u) << "no second season";
    EXPECT_EQ(leagues().getCurrentLeagueStartDate(), Date(2027, 3, 1));
    EXPECT_EQ(local.saves["LeagueMgr.xml"], 1);
}

// Only the month just before the current one can earn a reward. January's DIAMOND 3 is two months
// back, so the popup goes straight to the new-league page, and the badge for the previous month
// shows the ranking of a default League.
TEST_F(NewLeague, APreviousMonthWithoutARecordEarnsNothing) {
    // The league of January ended; February has no record.
    SaveGame::get().getLeagueMgr().setCurrentLeague(monthLeague(2027, 1, R(R::DIAMOND, 3)));
    date.now = Date(2027, 3, 2, 10, 0, 0);
    NewLeaguePopup& popup = *NewLeaguePopup::acquire();
    popup.setListener(&owner);
    popup.start();
    EXPECT_FALSE(popup.hasSecondPage());
    EXPECT_EQ(popup.getState(), NewLeaguePopup::kNewLeague);
    EXPECT_FALSE(popup.isStopped());
    EXPECT_EQ(popup.getPreviousBadge()->getBadge(), League().m_ranking);
    EXPECT_EQ(textOf(popup.getTitle()), "?STR_UI_LEAGUE_START_TITLE");
    EXPECT_EQ(textOf(popup.getText()), "?STR_UI_LEAGUE_START");
    EXPECT_EQ(textOf(popup.getDate()), "3/2027");
    EXPECT_EQ(textOf(popup.getYesButton()), "?STR_WHATSNEW_ACCEPTBUTTON");
    // With no second page to turn to, the first Yes already starts the closing.
    popup.buttonClickFinished(popup.getYesButton());
    EXPECT_EQ(owner.clicks, std::vector<Button*>{popup.getYesButton()});
    EXPECT_TRUE(popup.getState() != NewLeaguePopup::kStartBonus);
    EXPECT_NE(runToTheEnd(popup), -1) << "Yes closes it";
}

// The first page reports the league that ended and the second the one that has begun, so the same
// badge, title, text and date fields are refilled by the click. The reward badge goes from GOLD 2
// to BRONZE 3 and the date from February to March.
TEST_F(NewLeague, ARewardGetsASecondPageWhoseGaugeFillsIn500Ms) {
    NewLeaguePopup& popup = openAfter(R(R::GOLD, 2));
    // Page 1: how February ended.
    EXPECT_TRUE(popup.hasSecondPage());
    EXPECT_EQ(popup.getState(), NewLeaguePopup::kEndedWithReward);
    EXPECT_EQ(popup.getPreviousBadge()->getBadge(), R(R::GOLD, 2));
    EXPECT_EQ(popup.getRewardBadge()->getBadge(), R(R::GOLD, 2));
    EXPECT_EQ(textOf(popup.getTitle()), "?STR_UI_LEAGUE_END_TITLE");
    EXPECT_EQ(textOf(popup.getText()), "?STR_UI_LEAGUE_END\n" + R(R::GOLD, 2).getDisplayText());
    EXPECT_EQ(textOf(popup.getDate()), "2/2027");
    EXPECT_EQ(textOf(popup.getYesButton()), "?STR_WHATSNEW_NEXTBUTTON");

    // Page 2: GOLD 2's nine victories take March's league to BRONZE 3 with 2 of its 5.
    popup.buttonClickFinished(popup.getYesButton());
    EXPECT_EQ(owner.clicks, std::vector<Button*>{popup.getYesButton()}) << "the click is passed on";
    EXPECT_FALSE(popup.hasSecondPage());
    EXPECT_EQ(popup.getState(), NewLeaguePopup::kStartBonus);
    EXPECT_EQ(leagues().getCurrentRanking(), R(R::BRONZE, 3));
    EXPECT_EQ(popup.getRewardBadge()->getBadge(), R(R::BRONZE, 3));
    EXPECT_EQ(textOf(popup.getTitle()), "?STR_UI_LEAGUE_START_TITLE");
    EXPECT_EQ(textOf(popup.getText()), "?STR_UI_LEAGUE_START_BONUS");
    EXPECT_EQ(textOf(popup.getDate()), "3/2027");
    EXPECT_EQ(textOf(popup.getYesButton()), "?STR_WHATSNEW_ACCEPTBUTTON");
    EXPECT_EQ(textOf(popup.getGaugeText()), "2 / 5");
    ASSERT_NE(popup.getGauge(), nullptr);
    EXPECT_FLOAT_EQ(popup.getGauge()->getShownValue(), 0.0f) << "the gauge starts empty";
    // The pregauge shows the goal at once, 2 / 5 = 0.4, while the gauge itself still has to climb
    // there. Yes stays disabled until it arrives.
    EXPECT_FLOAT_EQ(popup.getGauge()->getShownPregaugeValue(), 0.4f);
    EXPECT_FALSE(popup.getYesButton()->isEnabled());
    EXPECT_FALSE(popup.isStopped());
}

TEST_F(NewLeague, OnThePageOfTheVictoriesYesWorksOnlyOnceTheFillIsOver) {
    const struct {
        const char* key;
        int32_t code;
    } keys[] = {{"Enter", 107}, {"Escape", 106}};
    for (const auto& key : keys) {
        SCOPED_TRACE(key.key);
        owner.clicks.clear();
        // The previous key's pass left a finished season in the shared manager. Resetting clears
        // it, so both keys start from the same state.
        leagues().reset();
        connectKeyboard();
        NewLeaguePopup& popup = openAfter(R(R::GOLD, 2));
        popup.buttonClickFinished(popup.getYesButton());
        ASSERT_EQ(popup.getState(), NewLeaguePopup::kStartBonus);
        // The click that turned the page is dropped here, so the empty list checked further down
        // speaks only of the early key press.
        owner.clicks.clear();
        popup.setFocusOnButton(true);
        int64_t elapsed = 0;
        // 24 frames bring the page to 384 ms, so the press falls in the frame ending at 400 and
        // the release in the one ending at 416, both before the fill ends at 500.
        for (; elapsed < 384; elapsed += kStep) frame({&popup});
        // Pressed at 400 ms, released at 416 ms: nothing.
        frame({&popup}, {{kKeys, key.code}});
        frame({&popup});
        elapsed += 2 * kStep;
        // Three frames more reach 464 ms, giving a delayed click time to show itself while the
        // fill is still running.
        for (int i = 0; i < 3; ++i) frame({&popup});
        EXPECT_EQ(popup.getState(), NewLeaguePopup::kStartBonus);
        EXPECT_FALSE(popup.isStopped());
        EXPECT_TRUE(owner.clicks.empty());
        // After 500 ms the same key closes it.
        for (int i = 0; i < 5; ++i) frame({&popup});
        EXPECT_TRUE(popup.getGauge()->isAnimationDone());
        EXPECT_TRUE(popup.getYesButton()->isEnabled());
        frame({&popup}, {{kKeys, key.code}});
        frame({&popup});
        // The popup may react some frames after the key is released, so the loop waits up to ten
        // frames for it to leave the page.
        for (int i = 0; i < 10 && popup.getState() == NewLeaguePopup::kStartBonus; ++i) frame({&popup});
        EXPECT_NE(popup.getState(), NewLeaguePopup::kStartBonus) << "closing";
        EXPECT_EQ(runToTheEnd(popup), 0);
        // The next key acquires this same shared instance, so it is stopped here before it is
        // started again.
        popup.stopNow();
    }
}

TEST_F(NewLeague, ExecuteReturnsZeroOnceTheClosingLookHasFinished) {
    // BRONZE 1 brings no second page, so a single Yes goes straight to closing.
    NewLeaguePopup& popup = openAfter(R(R::BRONZE, 1));
    EXPECT_EQ(popup.execute(kStep), -1);
    popup.buttonClickFinished(popup.getYesButton());
    // Closing: 200 ms of its closing look.
    EXPECT_FALSE(popup.isFinished());
    int64_t closing = 0;
    int32_t result = -1;
    while (closing < 1000 && (result = popup.execute(kStep)) != 0) closing += kStep;
    EXPECT_EQ(result, 0);
    // The sum leaves out the frame that returned 0. A sum of 176 means 12 frames, 192 ms, so the
    // check allows the end to come one 16 ms frame short of the 200 ms.
    EXPECT_GE(closing, 176);
    EXPECT_TRUE(popup.isFinished());
    // Zero is a lasting answer: an owner that calls execute again after the end gets the same
    // result.
    EXPECT_EQ(popup.execute(kStep), 0);
}

// Passing a click on and acting on it are separate. A foreign button is reported but turns no
// page, and Yes turns the page even when there is no listener to tell.
TEST_F(NewLeague, EveryClickIsPassedOn) {
    NewLeaguePopup& popup = openAfter(R(R::GOLD, 2));
    Button other;
    popup.buttonClickFinished(&other);
    EXPECT_EQ(owner.clicks, std::vector<Button*>{&other});
    EXPECT_TRUE(popup.hasSecondPage()) << "another button changes nothing";
    EXPECT_EQ(popup.getState(), NewLeaguePopup::kEndedWithReward);
    popup.setListener(nullptr);
    popup.buttonClickFinished(popup.getYesButton());
    EXPECT_EQ(owner.clicks.size(), 1u) << "no listener, nobody told";
    EXPECT_EQ(popup.getState(), NewLeaguePopup::kStartBonus);
}

TEST_F(NewLeague, ABrokenRecordNeedingNoVictoryShowsTheGaugeFull) {
    // Needing 0 victories would mean dividing by zero, so the ratio is 1 then, even for 0 of 0.
    // Having more than needed, as with 9 of 5, is held to 1 as well.
    EXPECT_FLOAT_EQ(NewLeaguePopup::gaugeRatio(5, 0), 1.0f);
    EXPECT_FLOAT_EQ(NewLeaguePopup::gaugeRatio(0, 0), 1.0f);
    EXPECT_FLOAT_EQ(NewLeaguePopup::gaugeRatio(2, 5), 0.4f);
    EXPECT_FLOAT_EQ(NewLeaguePopup::gaugeRatio(9, 5), 1.0f);
    NewLeaguePopup& popup = openAfter(R(R::GOLD, 2));
    // The running league read back broken: a ranking that needs no victory.
    League broken = leagues().getCurrentLeague();
    broken.m_ranking = R(R::NONE, 0);
    broken.m_victoriesForThisRanking = 5;
    // The broken league replaces the running one after the popup has started, when the season
    // change is already done. The second page reads the league at the click, so its text and gauge
    // come from these values.
    leagues().setCurrentLeague(broken);
    ASSERT_EQ(leagues().getVictoriesNeededForCurrentRanking(), 0u);
    popup.buttonClickFinished(popup.getYesButton());
    EXPECT_EQ(textOf(popup.getGaugeText()), "5 / 0");
    EXPECT_FLOAT_EQ(popup.getGauge()->getShownPregaugeValue(), 1.0f);
}

TEST_F(NewLeague, TheMainMenuLetsGoOfThePopupThatOutlivesIt) {
    // The menu is on the heap so that it can be deleted halfway through, while the popup it used
    // lives on.
    auto menu = std::make_unique<MainMenu>();
    menu->load();
    menu->start();
    NewLeaguePopup* popup = menu->getLeaguePopup();
    ASSERT_NE(popup, nullptr) << "taken at the first start";
    EXPECT_EQ(popup, NewLeaguePopup::getShared());
    // The main menu listens while it shows the popup.
    popup->setListener(menu.get());
    menu->stop();
    menu->unload();
    EXPECT_EQ(popup->getListener(), nullptr) << "the menu that goes no longer hears the popup";
    EXPECT_EQ(menu->getLeaguePopup(), nullptr);
    menu.reset();
    // The popup is still the shared one until the meta state's unload deletes it.
    EXPECT_EQ(NewLeaguePopup::getShared(), popup);
    // With the listener gone the click is still handled by the popup itself and reaches nobody
    // else.
    popup->buttonClickFinished(popup->getYesButton());
    NewLeaguePopup::destroyShared();
    EXPECT_EQ(NewLeaguePopup::getShared(), nullptr);
    // Destroying again when no popup is left must do nothing, since TearDown calls it once more
    // after every test.
    NewLeaguePopup::destroyShared();
}

} // namespace
