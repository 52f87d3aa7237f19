// The main menu's cards and buttons and the new-league popup in frames: the program runs headless
// from its own resource tree with a state that shows them on their shipped layouts over a cleared
// frame, as the main menu would.
// - The test menu of the four widgets, the player online: the battle-arena card in its online look
//   (the red band) with the league's ending text under it, the league button over its corner with
//   the flat badge of the current ranking (CRYSTAL 2, blue) and the weekly-gift button with its
//   gauge at five games (a green bar five steps long). Kept as test-data/menus/maincards.png.
// - The new-league popup turned to its second page after a league ended at GOLD 2: the green band
//   of the starting victories, the reward badge at the ranking they lead to (BRONZE 3, orange) and
//   the gauge's ink filled to 2 of 5. Kept as test-data/menus/newleague.png.

#include "engine/app/GameState.h"
#include "engine/core/device/DeviceMgr.h"
#include "engine/core/hash/HashedName.h"
#include "engine/graphics/Graphic.h"
#include "engine/graphics/SpriteBatcher.h"
#include "engine/services/PlayersDataMgr.h"
#include "engine/text/TextMgr.h"
#include "engine/text/TextView.h"
#include "game/menus/MenuScreenDrawable.h"
#include "game/meta/Badge2DMenuSlot.h"
#include "game/meta/MainMenuButtonCardBattleArenaWithTimer.h"
#include "game/meta/MainMenuButtonCardDrawable.h"
#include "game/meta/MainMenuButtonLeagueDrawable.h"
#include "game/meta/MainMenuButtonSkinPlayerWeeklyGiftDrawable.h"
#include "game/meta/NewLeaguePopup.h"
#include "game/playerdata/LeagueMgr.h"
#include "game/playerdata/SaveGame.h"
#include "game/playerdata/SkinMgr.h"
#include "game/root/GAMEApplication.h"
#include "game/root/GameStartupServices.h"
#include "game/widgets/MyAnimatedGauge.h"
#include "game/widgets/MyButton.h"
#include "game/widgets/MyTextLabel.h"

#include "support/ShellScreenshot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <memory>
#include <string>

using namespace Kesto;
using R = LeagueRanking;

namespace {

struct Seen {
    bool built = false;
    bool online = false;
    int32_t arenaState = -1;
    int32_t giftState = -1;
    int32_t popupState = -1;
    bool gaugeDone = false;
    float pixelsPerUnit = 1.0f;
    std::string timer, gaugeText, title;
    R badge;
};
Seen g_seen;

void prepare() {
    DeviceMgr* device = DeviceMgr::getSingleton();
    g_seen.pixelsPerUnit = float(device->getPhysicalHeight()) / float(device->getLogicalHeight());
    if (TextMgr* texts = TextMgr::getSingleton()) texts->setLanguageAt(0, TextMgr::kEnglish);
}

void paintAlone(GameElement* element, Graphic* graphic) {
    graphic->clear(Color4{0.0f, 0.0f, 0.0f, 1.0f}, 1, true, true);
    if (!element) return;
    Graphic* batcher = graphic->getSpriteBatcher();
    ASSERT_NE(batcher, nullptr);
    batcher->beginPaint();
    element->paint(batcher);
    batcher->endPaint();
}

// The test menu: each element of "MENU_MainCards_test" becomes its widget.
class CardsMenu : public MenuScreenDrawable {
public:
    explicit CardsMenu(ButtonListener* owner) : MenuScreenDrawable(owner) { buildLayout(djb2Hash("MENU_MainCards_test")); }
    void createElement(Drawable*, uint32_t hash, GameElement*& out) override {
        if (hash == djb2Hash("card_quickplay")) {
            out = quickPlay = new MainMenuButtonCardDrawable(getOwner(), hash, 0);
        } else if (hash == djb2Hash("card_battlearena")) {
            out = arena = new MainMenuButtonCardBattleArenaWithTimer(getOwner(), hash);
        } else if (hash == djb2Hash("BT_League")) {
            league = new MainMenuButtonLeagueDrawable();
            league->attachButton(hash, getOwner());
            out = league;
        } else if (hash == djb2Hash("BT_Gift")) {
            gift = new MainMenuButtonSkinPlayerWeeklyGiftDrawable();
            gift->attachButton(hash, getOwner());
            out = gift;
        }
    }
    void start() override {
        MenuScreenDrawable::start();
        if (arena) arena->setOverlappingButtons(league, gift);
    }

    MainMenuButtonCardDrawable* quickPlay = nullptr;
    MainMenuButtonCardBattleArenaWithTimer* arena = nullptr;
    MainMenuButtonLeagueDrawable* league = nullptr;
    MainMenuButtonSkinPlayerWeeklyGiftDrawable* gift = nullptr;
};

class CardsState : public GameState, public ButtonListener {
public:
    ~CardsState() override {
        if (!m_menu) return;
        m_menu->stopNow();
        m_menu->unload();
    }
    void buttonClickFinished(Button*) override {}

    int32_t update(int64_t) override {
        if (!m_menu) build();
        if (!m_menu) return -1;
        m_menu->execute(16);
        g_seen.arenaState = m_menu->arena->getState();
        g_seen.timer = m_menu->arena->getTimerText();
        g_seen.giftState = m_menu->gift->getGauge() ? m_menu->gift->getGauge()->getState() : -1;
        g_seen.badge = m_menu->league->getBadge() ? m_menu->league->getBadge()->getBadge() : R();
        return -1;
    }
    void paintState(Graphic* graphic) override { paintAlone(m_menu.get(), graphic); }

private:
    void build() {
        prepare();
        PlayersDataMgr* players = PlayersDataMgr::getSingleton();
        g_seen.online = players && players->isOnline();
        League league = SaveGame::get().getLeagueMgr().getCurrentLeague();
        league.m_ranking = R(R::CRYSTAL, 2);
        SaveGame::get().getLeagueMgr().setCurrentLeague(league);
        SkinMgr::get().getCurrentGift().m_progression = 5;
        SkinMgr::get().getCurrentGift().m_timestampClaimedUTC = 0;
        m_menu = std::make_unique<CardsMenu>(this);
        ASSERT_NE(m_menu->getShownElement(), nullptr) << "the repository holds \"MENU_MainCards_test\"";
        ASSERT_NE(m_menu->arena, nullptr);
        ASSERT_NE(m_menu->league, nullptr);
        ASSERT_NE(m_menu->gift, nullptr);
        m_menu->load();
        m_menu->start();
        g_seen.built = true;
    }

    std::unique_ptr<CardsMenu> m_menu;
};

class LeagueState : public GameState, public ButtonListener {
public:
    ~LeagueState() override { NewLeaguePopup::destroyShared(); }
    void buttonClickFinished(Button*) override {}

    int32_t update(int64_t) override {
        if (!m_popup) build();
        if (!m_popup) return -1;
        m_popup->execute(16);
        g_seen.popupState = m_popup->getState();
        g_seen.gaugeDone = m_popup->getGauge() && m_popup->getGauge()->isAnimationDone();
        const TextView* count = m_popup->getGaugeText() ? m_popup->getGaugeText()->getTextView() : nullptr;
        g_seen.gaugeText = count && count->getText() ? count->getText() : "";
        const TextView* title = m_popup->getTitle() ? m_popup->getTitle()->getTextView() : nullptr;
        g_seen.title = title && title->getText() ? title->getText() : "";
        g_seen.badge = m_popup->getRewardBadge() ? m_popup->getRewardBadge()->getBadge() : R();
        return -1;
    }
    void paintState(Graphic* graphic) override { paintAlone(m_popup, graphic); }

private:
    void build() {
        prepare();
        // February ended at GOLD 2; March runs with its nine starting victories: BRONZE 3, 2 of 5.
        LeagueMgr& leagues = SaveGame::get().getLeagueMgr();
        League february;
        february.m_startDate = Date(2027, 2, 1);
        february.m_endDate = Date(2027, 3, 1);
        february.m_ranking = R(R::GOLD, 2);
        leagues.archiveLeague(february);
        League march;
        march.m_startDate = Date(2027, 3, 1);
        march.m_endDate = Date(2027, 4, 1);
        march.startFromPrevious(february);
        leagues.setCurrentLeague(march);
        m_popup = NewLeaguePopup::acquire();
        ASSERT_NE(m_popup->getShownElement(), nullptr) << "the repository holds \"Popup_League\"";
        ASSERT_NE(m_popup->getGauge(), nullptr);
        m_popup->setListener(this);
        m_popup->start();
        ASSERT_TRUE(m_popup->hasSecondPage());
        m_popup->buttonClickFinished(m_popup->getYesButton());
        g_seen.built = true;
    }

    NewLeaguePopup* m_popup = nullptr;
};

template <class State>
class CardsApplication : public GAMEApplication {
public:
    GameState* createState(int32_t kind) override { return kind == 0 ? new State() : GAMEApplication::createState(kind); }
};

struct Rect {
    long x0, y0, x1, y1; // screen pixels, x1 and y1 excluded
};

Rect rectOf(float cx, float cy, float hw, float hh) {
    const float ppu = g_seen.pixelsPerUnit;
    return Rect{long(std::floor((cx - hw) * ppu)), long(std::floor((cy - hh) * ppu)), long(std::ceil((cx + hw) * ppu)),
                long(std::ceil((cy + hh) * ppu))};
}

// Text ink: bright, unlike the navy panel and the clear colour.
bool isInk(const unsigned char* p) { return p[0] > 150 && p[1] > 150 && p[2] > 150; }

size_t inkIn(const KestoTest::ShotImage& image, const Rect& r) {
    size_t ink = 0;
    for (long y = r.y0; y < r.y1; ++y)
        for (long x = r.x0; x < r.x1; ++x)
            if (isInk(&image.rgba[(size_t(y) * image.width + size_t(x)) * 4])) ++ink;
    return ink;
}

KestoTest::PixelSample at(const char* what, float x, float y, int r, int g, int b) {
    return {what, x / 1920.0f, y / 1080.0f, r, g, b};
}

// The share of a rectangle's pixels within 16 of a colour.
float shareOf(const KestoTest::ShotImage& image, const Rect& r, int red, int green, int blue) {
    size_t hits = 0, all = 0;
    for (long y = r.y0; y < r.y1; ++y)
        for (long x = r.x0; x < r.x1; ++x) {
            const unsigned char* p = &image.rgba[(size_t(y) * image.width + size_t(x)) * 4];
            ++all;
            if (std::abs(p[0] - red) <= 16 && std::abs(p[1] - green) <= 16 && std::abs(p[2] - blue) <= 16) ++hits;
        }
    return all ? float(hits) / float(all) : 0.0f;
}

} // namespace

TEST(MainCardsScreenshot, TheArenaCardOnlineWithTheLeagueAndGiftButtons) {
    g_seen = Seen{};
    GameStartupServices services;
    const KestoTest::ShotImage image = KestoTest::runShellScreenshot(
        true, "menus", "maincards.png", "30", services, []() -> GAMEApplication* { return new CardsApplication<CardsState>(); });
    ASSERT_TRUE(g_seen.built);
    ASSERT_GT(image.width, 0u);
    ASSERT_TRUE(g_seen.online) << "the local account is online by default";
    EXPECT_EQ(g_seen.arenaState, 1);
    EXPECT_EQ(g_seen.timer.rfind("League: ", 0), 0u) << g_seen.timer;
    EXPECT_EQ(g_seen.giftState, 5);
    EXPECT_EQ(g_seen.badge, R(R::CRYSTAL, 2));

    // The arena card (500 x 600) in the middle, its band 460 x 100 around (960, 320), its timer's
    // box 440 x 80 around (960, 740); the league button (200 x 200) around (1210, 480) with its
    // badge (120 x 120); the gift button (360 x 140) around (1210, 860), its gauge from x 1070 at
    // y 890, 40 units a game.
    KestoTest::expectPixels(image,
                            {
                                at("the league badge (CRYSTAL, blue)", 1170.0f, 480.0f, 40, 80, 230),
                                at("the gift gauge's fifth step", 1255.0f, 890.0f, 40, 200, 60),
                                at("the gift button past five steps", 1300.0f, 890.0f, 16, 22, 72),
                                at("the quick-play card's band", 230.0f, 320.0f, 250, 150, 20),
                                at("clear beside the cards", 1700.0f, 540.0f, 0, 0, 0),
                            },
                            12);
    // The band is red where the title leaves it: most of it.
    EXPECT_GT(shareOf(image, rectOf(960.0f, 320.0f, 230.0f, 50.0f), 230, 40, 40), 0.5f) << "the online band";
    EXPECT_LT(shareOf(image, rectOf(960.0f, 320.0f, 230.0f, 50.0f), 96, 96, 110), 0.05f) << "not the offline band";
    const size_t timerInk = inkIn(image, rectOf(960.0f, 740.0f, 220.0f, 40.0f));
    std::printf("timer ink: %zu\n", timerInk);
    EXPECT_GT(timerInk, 100u) << "the league's ending text is written under the card";
}

TEST(MainCardsScreenshot, TheNewLeaguePopupsStartingVictories) {
    g_seen = Seen{};
    GameStartupServices services;
    const KestoTest::ShotImage image = KestoTest::runShellScreenshot(
        true, "menus", "newleague.png", "60", services, []() -> GAMEApplication* { return new CardsApplication<LeagueState>(); });
    ASSERT_TRUE(g_seen.built);
    ASSERT_GT(image.width, 0u);
    EXPECT_EQ(g_seen.popupState, NewLeaguePopup::kStartBonus);
    EXPECT_TRUE(g_seen.gaugeDone);
    EXPECT_EQ(g_seen.gaugeText, "2 / 5");
    EXPECT_EQ(g_seen.badge, R(R::BRONZE, 3));

    // The band 864 x 80 around (960, 280), the reward badge 120 x 120 around (1152, 600), the
    // gauge (512 x 32) around (800, 600) filled to 2 of 5.
    KestoTest::expectPixels(image,
                            {
                                at("the starting victories' green band", 560.0f, 280.0f, 40, 200, 60),
                                at("the reward badge (BRONZE, orange), under the focus frame's edge", 1152.0f, 640.0f, 250, 150, 20),
                                at("clear left of the panel", 300.0f, 540.0f, 0, 0, 0),
                            },
                            12);
    const size_t gaugeInk = [&] {
        size_t ink = 0;
        const Rect r = rectOf(660.0f, 600.0f, 100.0f, 6.0f);
        for (long y = r.y0; y < r.y1; ++y)
            for (long x = r.x0; x < r.x1; ++x) {
                const unsigned char* p = &image.rgba[(size_t(y) * image.width + size_t(x)) * 4];
                if (p[1] > 150 && p[0] < 120 && p[2] < 140) ++ink;
            }
        return ink;
    }();
    std::printf("gauge ink: %zu\n", gaugeInk);
    EXPECT_GT(gaugeInk, 100u) << "the gauge is filled from its start";
}
