// What the meta state does every frame besides its state's rule, and what it offers the menus:
// the transport's frame and the camera animations outside start-up, the foreground banners hidden
// on every change of state, the texts refreshed on a change of language or save slot, the menus
// rebuilt on a change of resolution, whether a match can start, the network date, and the league
// and weekly-gift questions of SAVESLOTS_SCREEN, MEDALS_LEAGUE_MENU and
// SKIN_PLAYER_WEEKLY_GIFT.

#include "game/meta/MetaStateMgr.h"

#include "game/characters/PlayerServices.h"
#include "game/meta/MenuFG.h"
#include "game/meta/MetaMenu.h"
#include "game/online/ComMgr.h"
#include "game/playerdata/SaveCopies.h"
#include "game/playerdata/SaveGame.h"
#include "game/playerdata/SaveSettings.h"
#include "game/playerdata/UserData.h"
#include "game/world/Camera.h"
#include "game/world/GameParams.h"
#include "engine/text/TextMgr.h"
#include "engine/time/Date.h"
#include "support/FakeManagers.h"
#include "support/MemorySaveStores.h"
#include "support/SignedInPlayers.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using M = MetaStateMgr;

// Counts its frames.
class FrameTransport : public ComMgr {
public:
    uint16_t getLocalSlot() const override { return 0; }
    bool isConnected() const override { return true; }
    bool isJoined() const override { return false; }
    void disconnect() override {}
    void clearSession() override {}
    bool peekReceived(ReceivedRecordInfo&) override { return false; }
    uint32_t popReceived(void*, uint32_t) override { return 0; }
    void discardPendingData() override {}
    void exec() override { ++frames; }
    int frames = 0;
};

class CountingMeta : public MetaStateMgr {
public:
    void refreshTexts() override {
        ++textRefreshes;
        MetaStateMgr::refreshTexts();
    }
    int textRefreshes = 0;
};

// Answers the league and weekly-gift questions as the test says and notes them.
class ScriptedRecords : public MetaPlayerRecords {
public:
    void reportLeagueRankings() override { calls.push_back("report rankings"); }
    bool hasCurrentLeagueEnded(const Kesto::Date* date) override {
        calls.push_back(date ? "ended? dated" : "ended? undated");
        return ended;
    }
    int32_t getWeeklyGiftPartType() override {
        calls.push_back("gift part");
        return giftPart;
    }
    bool ended = false;
    int32_t giftPart = -1;
    std::vector<std::string> calls;
};

// A device clock whose dates are the one the test sets.
class DatedClock : public KestoTest::FakeTimeMgr {
public:
    Kesto::Date dateFromUnixTime(int64_t) override { return date; }
    Kesto::Date getLocalDate() override { return Kesto::Date(1999, 1, 1); }
    Kesto::Date date{2027, 3, 14, 10, 30, 0};
};

class MetaServices : public testing::Test {
protected:
    MetaServices() {
        SaveCopies::clearRefusedNames();
        SaveGame::get().resetProfiles();
        getConfig().useDevMenu = false;
        UserData::get().reset();
        UserData::get().m_online.online = 0;
        for (int32_t n = 1; n <= PlayerServices::kPlayerCount; ++n) PlayerServices::get().setPlayerDevice(n, PlayerServices::kNoDevice);
        meta.load();
        meta.createMenus();
        meta.setPlayerRecords(&records);
    }
    ~MetaServices() override {
        for (int32_t n = 1; n <= PlayerServices::kPlayerCount; ++n) PlayerServices::get().setPlayerDevice(n, PlayerServices::kNoDevice);
        MetaMenu::setRebuildLog(nullptr);
        UserData::get().reset();
    }
    // One frame with the state current and its entry done.
    void frameIn(uint32_t state) {
        meta.setMetaState(static_cast<int32_t>(state));
        meta.update(16);
    }
    MetaMenu& menu(M::MenuId id) { return *meta.getMenu(id); }

    KestoTest::MemoryPersistentMgr store;
    KestoTest::SignedInPlayers players;
    ScriptedRecords records;
    CountingMeta meta;
};

struct ServiceCase {
    const char* name;
    uint32_t state;
    bool runs; // the transport's frame and the camera animations run
};

class FrameServices : public MetaServices, public testing::WithParamInterface<ServiceCase> {};

// The transport gets its frame and the animator follows the game clock in every state but the
// start-up loading ones, the menus included, not only while a match is played.
TEST_P(FrameServices, TheTransportAndTheCameraAnimationsRunOutsideStartup) {
    auto made = std::make_unique<FrameTransport>();
    FrameTransport& transport = *made;
    meta.setComMgr(std::move(made));
    meta.setGameClock(10'000);
    Game::Camera camera(0.0f, 0.0f);
    const float startZoom = camera.getZoom();
    meta.getCameraAnimator().startZoom(9'500, 1'000, &camera, startZoom * 2.0f);
    frameIn(GetParam().state);
    EXPECT_EQ(transport.frames, GetParam().runs ? 1 : 0);
    EXPECT_EQ(camera.getZoom() != startZoom, GetParam().runs) << camera.getZoom();
}

INSTANTIATE_TEST_SUITE_P(States, FrameServices,
                         testing::Values(ServiceCase{"MusicLoading", M::STARTUP_MUSIC_LOADING, false}, ServiceCase{"ResourcesLoading", M::STARTUP_RESOURCES_LOADING, false},
                                         ServiceCase{"MainMenu", M::MAIN_MENU_SCREEN, true}, ServiceCase{"Options", M::OPTIONS, true},
                                         ServiceCase{"Editing", M::EDITING, true}),
                         [](const testing::TestParamInfo<ServiceCase>& info) { return std::string(info.param.name); });

struct BannerCase {
    const char* name;
    uint32_t next;
    bool online;
    bool shown; // both banners after the change
};

class Banners : public MetaServices, public testing::WithParamInterface<BannerCase> {};

// Every change of state takes the room and wifi banners away; only the online setup shows them
// again.
TEST_P(Banners, AChangeOfStateHidesThemUnlessTheNewStateShowsThem) {
    auto* foreground = dynamic_cast<MenuFG*>(meta.getMenuFG());
    ASSERT_NE(foreground, nullptr);
    UserData::get().m_online.online = GetParam().online ? 1 : 0;
    meta.setMetaState(M::GAME_SETUP_COUCH);
    foreground->setBannersVisible(true, true);
    meta.setNextState(GetParam().next);
    meta.update(16);
    ASSERT_EQ(meta.getCurrentState(), GetParam().next);
    EXPECT_EQ(foreground->isRoomBannerShown(), GetParam().shown);
    EXPECT_EQ(foreground->isWifiBannerShown(), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Changes, Banners,
                         testing::Values(BannerCase{"ToTheMainMenu", M::MAIN_MENU_SCREEN, true, false}, BannerCase{"ToTheSettings", M::INGAME_SETTINGS, false, false},
                                         BannerCase{"ToTheOnlineSetup", M::GAME_SETUP_ONLINE, true, true},
                                         BannerCase{"ToTheSetupOffline", M::GAME_SETUP_ONLINE, false, false}),
                         [](const testing::TestParamInfo<BannerCase>& info) { return std::string(info.param.name); });

// --- Texts ---

TEST_F(MetaServices, AChangeOfLanguageRefreshesTheTextsOnce) {
    menu(M::kLanguageMenu).setFlag(MetaMenu::kLanguageChangedFlag);
    frameIn(M::LANGUAGE_SCREEN);
    EXPECT_EQ(meta.textRefreshes, 1);
    EXPECT_FALSE(menu(M::kLanguageMenu).hasFlag(MetaMenu::kLanguageChangedFlag));
    meta.update(16);
    EXPECT_EQ(meta.textRefreshes, 1);
}

class Texts : public Kesto::TextMgr {
public:
    void init() override {}
    uint32_t* copyWideString(const char*) override { return nullptr; }
    uint32_t* getWideString(const char*) override { return nullptr; }
};

// A save slot with a language of its own sets it and reaches the meta state's texts.
TEST_F(MetaServices, TheLanguageOfAChosenSlotRefreshesTheTexts) {
    Texts texts;
    texts.setLanguageAt(0, Kesto::TextMgr::kEnglish);
    SaveSettings settings;
    settings.m_language = Kesto::TextMgr::kEnglish;
    std::string text;
    ASSERT_TRUE(SaveCopies::serialise("test", SaveCopies::rootWriter(settings), text));
    store.files["saveSettings.xml"] = text;
    ASSERT_TRUE(SaveGame::get().selectSlot(1, false));
    EXPECT_EQ(meta.textRefreshes, 1);
}

TEST_F(MetaServices, AChangeOfResolutionRebuildsTheOptionsAndTheLanguageMenus) {
    std::vector<std::string> rebuilt;
    MetaMenu::setRebuildLog(&rebuilt);
    meta.refreshMenuTexts();
    EXPECT_EQ(rebuilt, (std::vector<std::string>{"OptionsMenu", "LanguageMenu"}));
}

// --- Whether a match can start ---

struct StartableCase {
    const char* name;
    bool learn;
    std::vector<int32_t> devices; // players 1, 2 ...
    bool startable;
};

class Startable : public MetaServices, public testing::WithParamInterface<StartableCase> {};

TEST_P(Startable, LearnAlwaysOtherwiseTwoPlayersOrOneHuman) {
    UserData::get().playerIndexPool.mode = GetParam().learn ? PlayerIndexPool::kModeLearn : PlayerIndexPool::kModeBattle;
    for (size_t i = 0; i < GetParam().devices.size(); ++i)
        PlayerServices::get().setPlayerDevice(static_cast<int32_t>(i) + 1, GetParam().devices[i]);
    EXPECT_EQ(meta.isGameStartable(), GetParam().startable);
}

INSTANTIATE_TEST_SUITE_P(
    Players, Startable,
    testing::Values(StartableCase{"LearnAlone", true, {}, true}, StartableCase{"Nobody", false, {}, false},
                    StartableCase{"OneBot", false, {PlayerServices::kBotDevice}, false},
                    StartableCase{"OneHuman", false, {3}, true},
                    StartableCase{"TwoBots", false, {PlayerServices::kBotDevice, PlayerServices::kBotDevice}, true}),
    [](const testing::TestParamInfo<StartableCase>& info) { return std::string(info.param.name); });

// --- The network date ---

TEST_F(MetaServices, WithoutANetworkDateTheDateIsUnsetAndNothingIsBefore) {
    const Kesto::Date date = meta.getNetworkDate();
    EXPECT_EQ(date.day, -1);
    EXPECT_EQ(date.month, -1);
    EXPECT_EQ(date.year, -1);
    EXPECT_FALSE(meta.isNetworkDateBefore(Kesto::Date(3000, 1, 1)));
}

struct BeforeCase {
    const char* name;
    Kesto::Date date;
    bool before;
};

class NetworkDate : public MetaServices, public testing::WithParamInterface<BeforeCase> {
protected:
    // The clock takes the fetched time on the next frame.
    void synchronise() {
        clock.setServerTime(1'800'000'000u);
        meta.update(16);
        ASSERT_TRUE(meta.isNetworkDateValid());
    }
    DatedClock clock;
};

TEST_P(NetworkDate, ComparesTheGivenDateWithTheNetworkDate) {
    synchronise();
    const Kesto::Date date = meta.getNetworkDate();
    EXPECT_EQ(date.year, 2027);
    EXPECT_EQ(date.month, 3);
    EXPECT_EQ(date.day, 14);
    EXPECT_EQ(meta.isNetworkDateBefore(GetParam().date), GetParam().before);
}

INSTANTIATE_TEST_SUITE_P(Dates, NetworkDate,
                         testing::Values(BeforeCase{"NextYear", Kesto::Date(2028, 1, 1), true},
                                         BeforeCase{"NextDay", Kesto::Date(2027, 3, 15), true},
                                         BeforeCase{"LaterThatDay", Kesto::Date(2027, 3, 14, 10, 31, 0), true},
                                         BeforeCase{"TheSameTime", Kesto::Date(2027, 3, 14, 10, 30, 0), false},
                                         BeforeCase{"TheDayBefore", Kesto::Date(2027, 3, 13, 23, 0, 0), false}),
                         [](const testing::TestParamInfo<BeforeCase>& info) { return std::string(info.param.name); });

// --- League and weekly gift ---

TEST_F(MetaServices, ChoosingASaveSlotReportsTheLeagueRankings) {
    menu(M::kSaveSlotsMenu).m_chosenSlot = 2;
    frameIn(M::SAVESLOTS_SCREEN);
    EXPECT_EQ(records.calls, (std::vector<std::string>{"report rankings"}));
}

struct LeagueCase {
    const char* name;
    bool ended;
    uint32_t next;
};

class LeagueContinue : public MetaServices, public testing::WithParamInterface<LeagueCase> {};

// After a game the league's continue leads on through the leaving state, unless the league has
// ended: then the main menu.
TEST_P(LeagueContinue, AnEndedLeagueGoesToTheMainMenu) {
    records.ended = GetParam().ended;
    MetaMenu& league = menu(M::kMedalsLeagueMenu);
    meta.setMetaState(M::MEDALS_LEAGUE_MENU);
    league.m_returnState = M::LEAVING_GAME;
    league.setFlag(MetaMenu::kContinueFlag);
    meta.update(16);
    EXPECT_EQ(meta.getNextState(), GetParam().next);
    EXPECT_EQ(records.calls, (std::vector<std::string>{"ended? undated"}));
}

INSTANTIATE_TEST_SUITE_P(Leagues, LeagueContinue,
                         testing::Values(LeagueCase{"Running", false, M::LEAVING_GAME}, LeagueCase{"Ended", true, M::MAIN_MENU_SCREEN}),
                         [](const testing::TestParamInfo<LeagueCase>& info) { return std::string(info.param.name); });

TEST_F(MetaServices, CustomizingTheGiftOpensTheCategoryOfItsPart) {
    records.giftPart = 2;
    MetaMenu& gift = menu(M::kSkinPlayerWeeklyGiftMenu);
    meta.setMetaState(M::SKIN_PLAYER_WEEKLY_GIFT);
    gift.m_customizeRequested = true;
    meta.update(16);
    EXPECT_EQ(meta.getNextState(), static_cast<uint32_t>(M::CUSTOMIZATION_MENU_LOADING));
    EXPECT_EQ(menu(M::kCustomizationMenu).m_category, 2);
}

// Without a league manager and a weekly gift the answers are neutral and say so.
TEST(NotWiredRecords, AnswerNeutrally) {
    NotWiredPlayerRecords records;
    const Kesto::Date date(2027, 1, 1);
    EXPECT_FALSE(records.hasCurrentLeagueEnded(&date));
    EXPECT_EQ(records.getWeeklyGiftPartType(), -1);
    records.reportLeagueRankings();
}

TEST_F(MetaServices, TheSetupMenusAndTheMainMenuAreReachable) {
    EXPECT_EQ(static_cast<void*>(meta.getCouchGameSetupMenu()), meta.getMenu(M::kCouchGameSetupMenu));
    EXPECT_EQ(meta.getOnlineGameSetupMenu(), meta.getMenu(M::kOnlineGameSetupMenu));
    EXPECT_EQ(static_cast<void*>(meta.getBattleArenaSetupMenu()), meta.getMenu(M::kBattleArenaSetupMenu));
    EXPECT_EQ(static_cast<void*>(meta.getMainMenu()), meta.getMenu(M::kMainMenu));
}

} // namespace
