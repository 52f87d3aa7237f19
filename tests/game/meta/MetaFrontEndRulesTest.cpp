// The front-end rules of the meta state: what each state does with the requests its menu holds
// (the menus are flag holders here), the main menu's actions, the learn start, the match start's
// two events, the clean-up of every way back to the menus, the developer start and the developer
// control panel in a Dear ImGui frame of the test's own.

#include "game/meta/MetaStateMgr.h"

#include "engine/debugui/ImGuiTestContext.h"
#include "engine/input/InputCodes.h"
#include "engine/services/PlayersDataMgr.h"
#include "game/characters/input/BrovaInputMapper.h"
#include "game/meta/DevControlPanel.h"
#include "game/meta/GameViewMgr.h"
#include "game/meta/GenericErrorMenu.h"
#include "game/meta/LoadingMenu.h"
#include "game/meta/MenuViewMgr.h"
#include "game/meta/MetaEditor.h"
#include "game/meta/MetaMenu.h"
#include "game/online/ComMgr.h"
#include "game/online/OnlineMgr.h"
#include "game/playerdata/SaveGame.h"
#include "game/playerdata/UserData.h"
#include "game/rules/GameMode.h"
#include "game/rules/LearnMode.h"
#include "game/rules/MatchEventServices.h"
#include "game/rules/PlayerSlots.h"
#include "game/rules/events/EventMgr.h"
#include "game/world/EventPayloads.h"
#include "game/rules/events/EventTypes.h"
#include "game/rules/learn/LearnRules.h"
#include "game/world/GameEngine.h"
#include "game/world/GameParams.h"
#include "game/world/LevelLayout.h"
#include "support/SignedInPlayers.h"
#include "support/InputFeed.h"
#include "support/MemorySaveStores.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using M = MetaStateMgr;

using FakePlayers = KestoTest::SignedInPlayers;

// A transport that answers what the test says and counts what it is asked.
class FakeTransport : public ComMgr {
public:
    uint16_t getLocalSlot() const override { return 0; }
    bool isConnected() const override { return connected; }
    bool isJoined() const override { return false; }
    bool canPlayOnline() const override { return canPlay; }
    void disconnect() override { ++disconnects; }
    void exitRoom() override { ++exits; }
    void setProtocolVersion(uint32_t version) override { protocol = version; }
    std::string getStatusText() const override { return "fake transport"; }
    void clearSession() override {}
    bool peekReceived(ReceivedRecordInfo&) override { return false; }
    uint32_t popReceived(void*, uint32_t) override { return 0; }
    void discardPendingData() override {}

    bool connected = true;
    bool canPlay = true;
    int disconnects = 0;
    int exits = 0;
    uint32_t protocol = 0;
};

// Logs what the meta state asks of the editor.
class RecordingEditor : public MetaEditor {
public:
    void releaseCreatedLevelEntities() override { calls.push_back("release level entities"); }
    void closeCurrentLevel() override { calls.push_back("close current level"); }
    std::vector<std::string> calls;
};

// A level of no cells.
class EmptyLevel : public LevelLayout {
public:
    int32_t getWidth() const override { return 0; }
    int32_t getHeight() const override { return 0; }
    size_t getLayerCount() const override { return 0; }
    int32_t getLayerType(size_t) const override { return 0; }
    Kesto::Entity* getCell(size_t, int32_t, int32_t) const override { return nullptr; }
};

class RecordingEngine : public GameEngine {
public:
    void stop() override { ++stops; }
    int stops = 0;
};

// The rules are the meta state's own; the test reaches the shared ones.
class TestMeta : public MetaStateMgr {
public:
    using MetaStateMgr::MetaStateMgr;
    using MetaStateMgr::returnToMenus;
};

constexpr int32_t kUnchanged = 77;

class FrontEnd : public testing::Test {
protected:
    FrontEnd() {
        SaveCopies::clearRefusedNames();
        SaveGame::get().resetProfiles();
        UserData::get().reset();
        UserData::get().m_online.online = 0;
        getConfig().useDevMenu = false;
        for (int32_t slot = 0; slot < PlayerSlots::kSlotCount; ++slot) PlayerSlots::get()[slot] = PlayerSlot();
        PlayerSlots::get().levelIndex = 0;
        registerEventTypes();
        auto made = std::make_unique<RecordingEngine>();
        engine = made.get();
        meta = std::make_unique<TestMeta>(std::move(made));
        meta->createMenus();
        meta->setEditor(&editor);
    }
    ~FrontEnd() override {
        meta.reset();
        UserData::get().reset();
        getConfig().useDevMenu = false;
        LearnMode::install(nullptr);
    }

    MetaMenu& menu(M::MenuId id) { return *meta->getMenu(id); }
    FakeTransport& giveTransport() {
        auto made = std::make_unique<FakeTransport>();
        FakeTransport& transport = *made;
        meta->setComMgr(std::move(made));
        return transport;
    }
    // One frame in the state, the transition kind set to a mark first.
    void frameIn(uint32_t state) {
        meta->setMetaState(static_cast<int32_t>(state));
        meta->setTransitionKind(kUnchanged);
    }
    bool userDataSaved() {
        for (const auto& [name, bytes] : store.files)
            if (name.find(UserData::kFileName) != std::string::npos) return true;
        return false;
    }

    KestoTest::MemoryPersistentMgr store;
    InputTest::FeedInputMgr input;
    FakePlayers players;
    EventMgr events;
    RecordingEditor editor;
    RecordingEngine* engine = nullptr;
    std::unique_ptr<TestMeta> meta;
};

// --- The table of the front-end rules ---

struct RuleCase {
    const char* name;
    uint32_t state;
    std::function<void(FrontEnd&, MetaStateMgr&)> arrange;
    uint32_t next;
    int32_t kind;
};

class FrontEndRules : public FrontEnd, public testing::WithParamInterface<RuleCase> {
public:
    using FrontEnd::menu;
};

TEST_P(FrontEndRules, EachRequestLeadsToItsStateWithItsTransition) {
    const RuleCase& c = GetParam();
    giveTransport();
    frameIn(c.state);
    c.arrange(*this, *meta);
    meta->update(16);
    EXPECT_EQ(meta->getNextState(), c.next);
    EXPECT_EQ(meta->getTransitionKind(), c.kind);
}

MetaMenu& at(M& meta, M::MenuId id) { return *meta.getMenu(id); }
auto flag(M::MenuId id, MetaMenu::Flag f) {
    return [id, f](FrontEnd&, M& meta) { at(meta, id).setFlag(f); };
}
auto finished(M::MenuId id, int32_t returnState = 0) {
    return [id, returnState](FrontEnd&, M& meta) {
        at(meta, id).m_finished = true;
        at(meta, id).m_returnState = returnState;
    };
}
auto back(M::MenuId id, int32_t returnState = 0) {
    return [id, returnState](FrontEnd&, M& meta) {
        at(meta, id).m_backRequested = true;
        at(meta, id).m_returnState = returnState;
    };
}
auto action(M::MenuId id, int32_t a) {
    return [id, a](FrontEnd&, M& meta) { at(meta, id).m_action = a; };
}
template <class... F>
auto both(F... steps) {
    return [steps...](FrontEnd& t, M& meta) { (steps(t, meta), ...); };
}
auto termsAccepted(bool accepted) {
    return [accepted](FrontEnd&, M&) { SaveGame::get().getProgression().m_hasAcceptedTerms = accepted; };
}
auto noOnlinePlay() {
    return [](FrontEnd&, M& meta) { static_cast<FakeTransport*>(meta.getComMgr())->canPlay = false; };
}

INSTANTIATE_TEST_SUITE_P(
    States, FrontEndRules,
    testing::Values(
        RuleCase{"TermsAcceptedForTheArena", 6, [](FrontEnd&, M& m) { at(m, M::kPrivacyMenu).m_accepted = true, at(m, M::kPrivacyMenu).m_nextOnlineMode = 1; }, 14, 2},
        RuleCase{"TermsAcceptedForAParty", 6, [](FrontEnd&, M& m) { at(m, M::kPrivacyMenu).m_accepted = true, at(m, M::kPrivacyMenu).m_nextOnlineMode = 0; }, 14, 2},
        RuleCase{"TermsAcceptedForNothing", 6, [](FrontEnd&, M& m) { at(m, M::kPrivacyMenu).m_accepted = true, at(m, M::kPrivacyMenu).m_nextOnlineMode = 5; }, 9, 4},
        RuleCase{"TermsWaiting", 6, [](FrontEnd&, M&) {}, 6, kUnchanged},
        RuleCase{"MultiAccepted", 7, [](FrontEnd&, M& m) { at(m, M::kAcceptMultiMenu).m_accepted = true; }, 9, 2},
        RuleCase{"ErrorDone", 8, finished(M::kGenericErrorMenu), 9, 8},
        RuleCase{"FirstRunOptions", 10, action(M::kMainMenuTutorial, 1), 17, 8},
        RuleCase{"FirstRunSaveSlots", 10, action(M::kMainMenuTutorial, 2), 20, 1},
        RuleCase{"PartyHelpDone", 16, finished(M::kPartyHelpMenu, 15), 15, 1},
        RuleCase{"OptionsBack", 17, back(M::kOptionsMenu, 10), 10, 4},
        RuleCase{"OptionsCredits", 17, flag(M::kOptionsMenu, MetaMenu::kCreditsFlag), 23, 8},
        RuleCase{"OptionsLanguage", 17, flag(M::kOptionsMenu, MetaMenu::kLanguageFlag), 18, 2},
        RuleCase{"OptionsWhatsNew", 17, flag(M::kOptionsMenu, MetaMenu::kWhatsNewFlag), 5, 2},
        RuleCase{"OptionsTitle", 17, flag(M::kOptionsMenu, MetaMenu::kTitleFlag), 20, -1},
        RuleCase{"OptionsBackThenTitleTheTitleWins", 17, both(back(M::kOptionsMenu, 9), flag(M::kOptionsMenu, MetaMenu::kTitleFlag)), 20, -1},
        RuleCase{"LanguageDone", 18, finished(M::kLanguageMenu, 17), 17, 1},
        RuleCase{"TutorialBack", 21, back(M::kTutorialMenu, 31), 31, 1},
        RuleCase{"TutorialReady", 21, [](FrontEnd&, M& m) { at(m, M::kTutorialMenu).m_readyRequested = true; }, 52, kUnchanged},
        RuleCase{"TutorialControls", 21, [](FrontEnd&, M& m) { at(m, M::kTutorialMenu).m_controlsRequested = true; }, 22, 4},
        RuleCase{"ControlsBack", 22, back(M::kControlsMenu, 31), 31, 1},
        RuleCase{"ControlsReady", 22, [](FrontEnd&, M& m) { at(m, M::kControlsMenu).m_readyRequested = true; }, 52, kUnchanged},
        RuleCase{"ControlsTutorial", 22, flag(M::kControlsMenu, MetaMenu::kTutorialFlag), 21, 8},
        RuleCase{"CreditsDone", 23, finished(M::kCreditsMenu, 17), 17, 4},
        RuleCase{"EulaDone", 24, finished(M::kEulaMenu, 9), 9, 4},
        RuleCase{"LeagueContinueBackToTheMainMenu", 29, [](FrontEnd&, M& m) { at(m, M::kMedalsLeagueMenu).setFlag(MetaMenu::kContinueFlag), at(m, M::kMedalsLeagueMenu).m_returnState = 9; }, 9, 1},
        RuleCase{"LeagueContinueAfterAGame", 29, [](FrontEnd&, M& m) { at(m, M::kMedalsLeagueMenu).setFlag(MetaMenu::kContinueFlag), at(m, M::kMedalsLeagueMenu).m_returnState = 46; }, 57, kUnchanged},
        RuleCase{"LeagueHelp", 29, [](FrontEnd&, M& m) { at(m, M::kMedalsLeagueMenu).m_helpRequested = true; }, 39, 2},
        RuleCase{"CouchLaunch", 31, flag(M::kCouchGameSetupMenu, MetaMenu::kLaunchFlag), 11, 2},
        RuleCase{"CouchQuit", 31, [](FrontEnd&, M& m) { at(m, M::kCouchGameSetupMenu).m_quitRequested = true; }, 9, 1},
        RuleCase{"CouchRules", 31, flag(M::kCouchGameSetupMenu, MetaMenu::kRulesFlag), 21, 2},
        RuleCase{"CouchSettings", 31, flag(M::kCouchGameSetupMenu, MetaMenu::kSettingsFlag), 33, 8},
        RuleCase{"CouchLaunchThenSettingsTheSettingsWin", 31, both(flag(M::kCouchGameSetupMenu, MetaMenu::kLaunchFlag), flag(M::kCouchGameSetupMenu, MetaMenu::kSettingsFlag)), 33, 8},
        RuleCase{"SettingsBackToTheCouch", 33, back(M::kInGameSettingsMenu), 31, 4},
        RuleCase{"SettingsPowerDowns", 33, flag(M::kInGameSettingsMenu, MetaMenu::kPowerDownFlag), 35, 2},
        RuleCase{"SettingsPowerUps", 33, flag(M::kInGameSettingsMenu, MetaMenu::kPowerUpFlag), 34, 2},
        RuleCase{"SettingsSkins", 33, flag(M::kInGameSettingsMenu, MetaMenu::kSkinFlag), 38, 2},
        RuleCase{"SettingsPowerDownsBeforeSkins", 33, both(flag(M::kInGameSettingsMenu, MetaMenu::kSkinFlag), flag(M::kInGameSettingsMenu, MetaMenu::kPowerDownFlag)), 35, 2},
        RuleCase{"PowerUpsBack", 34, back(M::kPowerUpChoiceMenu), 33, 1},
        RuleCase{"PowerUpsHelp", 34, [](FrontEnd&, M& m) { at(m, M::kPowerUpChoiceMenu).m_helpRequested = true; }, 36, 2},
        RuleCase{"PowerDownsBack", 35, back(M::kPowerDownChoiceMenu), 33, 1},
        RuleCase{"PowerDownsHelp", 35, [](FrontEnd&, M& m) { at(m, M::kPowerDownChoiceMenu).m_helpRequested = true; }, 37, 2},
        RuleCase{"PowerUpsHelpDone", 36, finished(M::kPowersUpHelpMenu), 34, 1},
        RuleCase{"GhostsHelpDone", 37, finished(M::kGhostsHelpMenu), 35, 1},
        RuleCase{"SkinChoiceDone", 38, finished(M::kSkinChoiceMenu), 33, 1},
        RuleCase{"LeagueHelpBackToTheMenu", 39, flag(M::kLeagueHelpMenu, MetaMenu::kBackToMenuFlag), 9, 1},
        RuleCase{"LeagueHelpBackToTheLeague", 39, flag(M::kLeagueHelpMenu, MetaMenu::kBackToLeagueFlag), 29, 1},
        RuleCase{"LeagueHelpPlayWithoutTheTerms", 39, both(termsAccepted(false), flag(M::kLeagueHelpMenu, MetaMenu::kPlayFlag)), 6, 8},
        RuleCase{"LeagueHelpPlayWithTheTerms", 39, both(termsAccepted(true), flag(M::kLeagueHelpMenu, MetaMenu::kPlayFlag)), 14, 2},
        RuleCase{"LeagueHelpPlayWithoutOnlinePlay", 39, both(noOnlinePlay(), flag(M::kLeagueHelpMenu, MetaMenu::kPlayFlag)), 8, 2},
        RuleCase{"LeagueHistoryDone", 40, finished(M::kLeagueHistoryMenu), 9, 1},
        RuleCase{"GiftBack", 41, back(M::kSkinPlayerWeeklyGiftMenu), 9, 1},
        RuleCase{"GiftHelp", 41, [](FrontEnd&, M& m) { at(m, M::kSkinPlayerWeeklyGiftMenu).m_helpRequested = true; }, 42, 2},
        RuleCase{"GiftCustomize", 41, [](FrontEnd&, M& m) { at(m, M::kSkinPlayerWeeklyGiftMenu).m_customizeRequested = true; }, 44, 8},
        RuleCase{"GiftBackThenCustomizeTheCustomizationWins", 41, [](FrontEnd&, M& m) { at(m, M::kSkinPlayerWeeklyGiftMenu).m_backRequested = at(m, M::kSkinPlayerWeeklyGiftMenu).m_customizeRequested = true; }, 44, 8},
        RuleCase{"GiftHelpBack", 42, back(M::kSkinPlayerWeeklyGiftHelpMenu), 41, 1},
        RuleCase{"GiftHelpDone", 42, finished(M::kSkinPlayerWeeklyGiftHelpMenu), 41, 2},
        RuleCase{"CustomizationDone", 43, finished(M::kCustomizationMenu), 9, 8},
        RuleCase{"CustomizationLoaded", 44, [](FrontEnd&, M& m) { m.setMetaState(43), m.setNextState(44); }, 43, 4}),
    [](const testing::TestParamInfo<RuleCase>& info) { return std::string(info.param.name); });

TEST_F(FrontEnd, ARuleWritesTheStateItHandsOver) {
    giveTransport();
    frameIn(17);
    menu(M::kOptionsMenu).setFlag(MetaMenu::kCreditsFlag);
    menu(M::kOptionsMenu).setFlag(MetaMenu::kWhatsNewFlag);
    meta->update(16);
    EXPECT_EQ(menu(M::kCreditsMenu).m_returnState, 17);
    EXPECT_EQ(menu(M::kWhatsNewMenu).m_nextState, 17);
    EXPECT_EQ(meta->getMenuBackgroundState(), 0);

    frameIn(41);
    SaveGame::get().getProgression().m_hasSeenWeeklyGiftMenuOnce = true;
    menu(M::kSkinPlayerWeeklyGiftMenu).m_helpRequested = true;
    meta->update(16);
    EXPECT_TRUE(menu(M::kSkinPlayerWeeklyGiftHelpMenu).m_firstTime);
    EXPECT_EQ(menu(M::kSkinPlayerWeeklyGiftHelpMenu).m_returnState, 41);

    frameIn(21);
    menu(M::kTutorialMenu).m_controlsRequested = true;
    menu(M::kTutorialMenu).m_returnState = 30;
    menu(M::kTutorialMenu).m_firstTime = true;
    meta->update(16);
    EXPECT_EQ(menu(M::kControlsMenu).m_returnState, 30);
    EXPECT_TRUE(menu(M::kControlsMenu).m_firstTime);
}

// Online, a lost transport in a rules screen ends on the error screen and the rule of the screen
// does not run.
TEST_F(FrontEnd, TheConnectionGuardEndsOnlineRulesOnTheErrorScreen) {
    FakeTransport& transport = giveTransport();
    transport.connected = false;
    UserData::get().m_online.online = 1;
    frameIn(21);
    menu(M::kTutorialMenu).m_backRequested = true;
    menu(M::kTutorialMenu).m_returnState = 30;
    meta->update(16);
    EXPECT_EQ(meta->getNextState(), 8u);
    EXPECT_EQ(meta->getTransitionKind(), 1);
    auto& error = static_cast<GenericErrorMenu&>(menu(M::kGenericErrorMenu));
    EXPECT_EQ(error.getTitleKey(), "STR_ERROR_HOST_LEFT_TITLE");
    EXPECT_EQ(error.getTextKey(), "STR_ERROR_HOST_LEFT");
    EXPECT_EQ(transport.disconnects, 1);
}

// --- The main menu ---

TEST_F(FrontEnd, QuickPlayPreparesACouchGame) {
    BrovaInputMapper mapper;
    mapper.setPlayerDevice(1, PlayerDeviceKind::MULTI);
    UserData& user = UserData::get();
    user.m_online.online = 1;
    user.currentSetup.rules.completeWithBots = false;
    user.playerIndexPool.setCount(3);
    frameIn(9);
    menu(M::kMainMenu).m_action = 2;
    meta->update(16);
    EXPECT_EQ(user.gameKind, UserData::kKindCouch);
    EXPECT_EQ(user.m_online.online, 0);
    EXPECT_EQ(user.playerIndexPool.mode, 0);
    EXPECT_EQ(PlayerSlots::get()[0].connectionState, PlayerSlot::kConnected);
    EXPECT_EQ(user.playerIndexPool.getCount(), 1);
    EXPECT_TRUE(user.currentSetup.rules.completeWithBots);
    EXPECT_EQ(engine->getOnlineMgr().getLocalIndex(), 0);
    EXPECT_EQ(mapper.getPlayerDevice(1), PlayerDeviceKind::NONE) << "devices reset in mode 2";
    EXPECT_EQ(meta->getMenuBackgroundState(), 2);
    EXPECT_EQ(meta->getNextState(), 31u);
    EXPECT_EQ(meta->getTransitionKind(), 2);
}

TEST_F(FrontEnd, SaveSlotsActionForgetsTheCrashSlotAndSavesStamped) {
    SaveGame::get().getExtra().m_lastSaveSlotUsedBeforeACrash = 2;
    SaveGame::get().getProgression().m_unsavedTimePlayedInMilliSeconds = 40;
    frameIn(9);
    menu(M::kMainMenu).m_action = 9;
    meta->update(16);
    EXPECT_EQ(SaveGame::get().getExtra().m_lastSaveSlotUsedBeforeACrash, 0);
    EXPECT_NE(store.files["saveExtra.xml"].find("m_lastSaveSlotUsedBeforeACrash=\"0\""), std::string::npos);
    EXPECT_EQ(SaveGame::get().getProgression().m_timePlayedInMilliSeconds, 40u) << "a stamped save";
    EXPECT_EQ(meta->getNextState(), 20u);
    EXPECT_EQ(meta->getTransitionKind(), 1);
}

struct ActionCase {
    const char* name;
    int32_t action;
    bool triedLeague;
    bool canPlay;
    uint32_t next;
    int32_t kind;
    bool networkError;
};

class MainMenuActions : public FrontEnd, public testing::WithParamInterface<ActionCase> {};

TEST_P(MainMenuActions, OnlineActionsNeedOnlinePlay) {
    const ActionCase& c = GetParam();
    giveTransport().canPlay = c.canPlay;
    SaveGame::get().getProgression().m_hasTriedLeague = c.triedLeague;
    SaveGame::get().getProgression().m_hasAcceptedTerms = false;
    frameIn(9);
    menu(M::kMainMenu).m_action = c.action;
    meta->update(16);
    EXPECT_EQ(meta->getNextState(), c.next);
    EXPECT_EQ(meta->getTransitionKind(), c.kind);
    auto& error = static_cast<GenericErrorMenu&>(menu(M::kGenericErrorMenu));
    EXPECT_EQ(error.getTitleKey(), c.networkError ? "STR_ERROR_JOIN_TITLE" : "");
    EXPECT_EQ(error.getTextKey(), c.networkError ? "STR_ERROR_NETWORK" : "");
}

INSTANTIATE_TEST_SUITE_P(
    Actions, MainMenuActions,
    testing::Values(ActionCase{"PartyWithoutOnlinePlay", 1, false, false, 8, 2, true},
                    ActionCase{"PartyAsksForTheTerms", 1, false, true, 6, 8, false},
                    ActionCase{"ArenaTriedWithoutOnlinePlay", 3, true, false, 8, 2, true},
                    ActionCase{"ArenaTriedAsksForTheTerms", 3, true, true, 6, 8, false},
                    ActionCase{"ArenaNeverTriedShowsTheLeagueHelp", 3, false, false, 39, 2, false},
                    ActionCase{"Options", 4, false, false, 17, 8, false}, ActionCase{"League", 5, false, false, 29, 2, false},
                    ActionCase{"LeagueHistory", 6, false, false, 40, 2, false},
                    ActionCase{"Customization", 7, false, false, 44, 4, false},
                    ActionCase{"GiftNeverSeenShowsItsHelp", 8, false, false, 42, 2, false},
                    ActionCase{"NoAction", 0, false, false, 9, kUnchanged, false}),
    [](const testing::TestParamInfo<ActionCase>& info) { return std::string(info.param.name); });

// --- The learn start ---

class LearnStart : public FrontEnd, public testing::WithParamInterface<uint32_t> {};

TEST_P(LearnStart, StartsLessonZeroOfTheTutorialOffline) {
    const uint32_t from = GetParam();
    LearnMode::install(&LearnRules::instance());
    UserData& user = UserData::get();
    user.m_online.online = 1;
    user.gameKind = UserData::kKindCouch;
    PlayerSlots::get().levelIndex = 3;
    PlayerSlots::get()[2].connectionState = PlayerSlot::kConnected;
    meta->setGameClock(0x123456789);
    frameIn(from);
    if (from == 10) menu(M::kMainMenuTutorial).m_action = 3;
    else menu(M::kOptionsMenu).setFlag(MetaMenu::kTutorialFlag);
    meta->update(16);
    EXPECT_EQ(menu(M::kTutorialMenu).m_returnState, static_cast<int32_t>(from));
    EXPECT_EQ(user.playerIndexPool.mode, 1);
    EXPECT_EQ(user.m_online.online, 0);
    EXPECT_EQ(user.gameKind, 0);
    EXPECT_EQ(PlayerSlots::get().levelIndex, 0);
    EXPECT_EQ(PlayerSlots::get()[0].connectionState, PlayerSlot::kConnected);
    EXPECT_EQ(PlayerSlots::get()[2].connectionState, PlayerSlot::kAbsent);
    EXPECT_EQ(user.playerIndexPool.getCount(), 1);
    EXPECT_EQ(meta->getMatchSeed(), static_cast<uint32_t>(meta->getGameClock()));
    EXPECT_EQ(meta->getLevelName(), LearnRules::instance().getLevelPath(1, 0));
    EXPECT_FALSE(meta->getLevelName().empty());
    EXPECT_EQ(meta->getNextState(), 11u);
    EXPECT_EQ(meta->getTransitionKind(), 2);
}

INSTANTIATE_TEST_SUITE_P(From, LearnStart, testing::Values(10u, 17u),
                         [](const testing::TestParamInfo<uint32_t>& info) { return info.param == 10 ? "FirstRunMainMenu" : "Options"; });

// --- The match start ---

struct Posted {
    std::vector<uint16_t> types;
    std::vector<std::vector<uint8_t>> payloads;
};

Posted posted(const EventMgr& events) {
    Posted out;
    uint32_t cursor = 0;
    EventQueue::Entry entry;
    while (events.getGeneratedQueue().next(cursor, entry)) {
        out.types.push_back(entry.typeId);
        out.payloads.emplace_back(entry.payload, entry.payload + entry.length);
    }
    return out;
}

template <class T>
T field(const std::vector<uint8_t>& bytes, size_t offset) {
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

struct StartCase {
    const char* name;
    bool newSetup;
    int32_t mode;
    int16_t expectedLevel;
};

class MatchStart : public FrontEnd, public testing::WithParamInterface<StartCase> {};

TEST_P(MatchStart, PostsTheSetupThenTheNextGameParameters) {
    const StartCase& c = GetParam();
    LearnMode::install(&LearnRules::instance());
    events.setServices(&MatchEventServices::get());
    UserData::get().playerIndexPool.mode = c.mode;
    PlayerSlots::get().levelIndex = 2;
    const int64_t clock = 0x1700000000 + 100000;
    meta->setGameClock(clock);
    meta->sendGameStart(c.newSetup);
    const Posted out = posted(events);
    ASSERT_EQ(out.types.size(), 2u);
    EXPECT_EQ(out.types[0], BaseEvent<GameSetupEvent>::getTypeId());
    EXPECT_EQ(out.types[1], BaseEvent<NextGameParamsEvent>::getTypeId());
    const std::vector<uint8_t>& p = out.payloads[1];
    ASSERT_GE(p.size(), 32u);
    // The seed: the random state set to the clock's low 32 bits (100000 here), stepped once with
    // the product wrapping at 32 bits.
    const uint32_t seed = static_cast<uint32_t>((100000u * 48271u) % 2147483647u);
    EXPECT_EQ(seed, 532132704u);
    EXPECT_EQ(field<int16_t>(p, 2), -1) << "to everybody";
    EXPECT_EQ(field<int16_t>(p, 4), -1);
    const std::vector<int16_t>& indices = UserData::get().playerIndexPool.getSlotIndices();
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(field<int16_t>(p, 6 + 2 * i), indices[i]) << i;
    EXPECT_EQ(field<uint32_t>(p, 16), seed);
    EXPECT_EQ(*engine->getRandomState(), seed);
    EXPECT_EQ(field<int16_t>(p, 20), UserData::get().playerIndexPool.getCount());
    EXPECT_EQ(field<int16_t>(p, 22), c.expectedLevel);
    EXPECT_EQ(field<uint16_t>(p, 24), c.newSetup ? 1 : 0);
    EXPECT_EQ(field<uint16_t>(p, 26), 0) << "skin kind";
    EXPECT_EQ(field<uint32_t>(p, 28), 0u) << "skin variant";
    EXPECT_EQ(field<int32_t>(out.payloads[0], 16), c.mode) << "the setup carries the game mode";
}

INSTANTIATE_TEST_SUITE_P(Setups, MatchStart,
                         testing::Values(StartCase{"NewLearnSetupStartsAtLessonZero", true, 1, 0},
                                         StartCase{"NextLessonAdvancesFirst", false, 1, 3}),
                         [](const testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

// --- Leaving ---

TEST_F(FrontEnd, LeavingClearsTheSessionAndIsHarmlessTwice) {
    FakeTransport& transport = giveTransport();
    UserData::get().m_online.online = 1;
    OnlineMgr& online = engine->getOnlineMgr();
    online.setComMgr(nullptr);
    events.postEvent(GameSetupEvent::fromCurrentSetup());
    *engine->getRandomState() = 1234;
    meta->leaveSessionAndUnload();
    EXPECT_EQ(transport.disconnects, 1);
    EXPECT_EQ(online.getComMgr(), &transport) << "the transport goes back to the online manager";
    EXPECT_TRUE(events.getGeneratedQueue().empty());
    EXPECT_EQ(*engine->getRandomState(), 0u);
    EXPECT_EQ(engine->stops, 1);
    EXPECT_EQ(editor.calls, (std::vector<std::string>{"release level entities", "close current level"}));
    meta->leaveSessionAndUnload();
    EXPECT_EQ(engine->stops, 2);
    EXPECT_EQ(*engine->getRandomState(), 0u);
}

// The editor closes its level next: the engine never keeps pointing at it, laid out or not (a
// job may have been stopped before laying it out).
TEST_F(FrontEnd, TheEngineLetsGoOfTheLevelItHoldsLaidOutOrNot) {
    for (bool instantiated : {false, true}) {
        EmptyLevel level;
        engine->setLevel(&level);
        meta->setLevelInstantiated(instantiated);
        meta->leaveSessionAndUnload();
        EXPECT_EQ(engine->getLevel(), nullptr) << "instantiated: " << instantiated;
        EXPECT_FALSE(meta->isLevelInstantiated());
    }
}

TEST_F(FrontEnd, OfflineLeavingTouchesNoTransport) {
    FakeTransport& transport = giveTransport();
    meta->leaveSessionAndUnload();
    EXPECT_EQ(transport.disconnects, 0);
}

struct BackCase {
    const char* name;
    bool online;
    bool devMenu;
    int32_t kind;
    uint32_t next;
};

class BackToTheMenus : public FrontEnd, public testing::WithParamInterface<BackCase> {};

TEST_P(BackToTheMenus, RuleMChoosesByOnlineDevMenuAndGameKind) {
    const BackCase& c = GetParam();
    giveTransport();
    UserData::get().m_online.online = c.online ? 1 : 0;
    UserData::get().gameKind = c.kind;
    getConfig().useDevMenu = c.devMenu;
    meta->setTransitionKind(kUnchanged);
    meta->returnToMenus();
    EXPECT_EQ(meta->getNextState(), c.next);
    EXPECT_EQ(meta->getTransitionKind(), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, BackToTheMenus,
                         testing::Values(BackCase{"Offline", false, true, 1, 9}, BackCase{"OnlineDeveloper", true, true, 1, 2},
                                         BackCase{"OnlineParty", true, false, 1, 14}, BackCase{"OnlineArena", true, false, 3, 9}),
                         [](const testing::TestParamInfo<BackCase>& info) { return std::string(info.param.name); });

// --- Developer start ---

// With the developer menu the menus are never made: the main menu's state reads no menu, and
// key 106 still leads to the panel.
TEST(DeveloperStart, AMainMenuNeverMadeRunsNoMenuCheckAndKeyOneHundredSixLeadsToThePanel) {
    KestoTest::MemoryPersistentMgr store;
    InputTest::FeedInputMgr input;
    getConfig().useDevMenu = true;
    {
        MetaStateMgr bare;
        bare.setMetaState(9);
        bare.update(16);
        EXPECT_EQ(bare.getNextState(), 9u);
        input.next[{Kesto::InputDevice::kKeyboard, MetaStateMgr::kDevStartKey}] = 1.0f;
        input.update(16);
        bare.update(16);
        EXPECT_EQ(bare.getCurrentState(), 2u);
        EXPECT_EQ(bare.getNextState(), 2u);
        bare.update(16);
        EXPECT_EQ(bare.getCurrentState(), 2u) << "the panel stays without an interface frame";
    }
    getConfig().useDevMenu = false;
    UserData::get().reset();
}

// --- The control panel ---

class ControlPanel : public FrontEnd {
protected:
    ControlPanel() { getConfig().useDevMenu = true; }
    void frame() {
        imgui.beginFrame();
        meta->update(16);
        imgui.endFrame();
    }
    // Presses and releases the mouse over the button, one frame each.
    void click(DevControlPanel::Choice button) {
        frame();
        const DevControlPanel::Rect& r = meta->getControlPanel().getButtonRect(button);
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = ImVec2((r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2);
        frame();
        io.MouseDown[0] = true;
        frame();
        io.MouseDown[0] = false;
        frame();
    }
    KestoTest::ImGuiTestContext imgui;
};

TEST_F(ControlPanel, DrawsItsWindowAndClampsTheGameModeItShows) {
    UserData::get().playerIndexPool.mode = 7;
    frameIn(2);
    frame();
    ImGuiWindow* window = ImGui::FindWindowByName(DevControlPanel::kWindowName);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Size.x, DevControlPanel::kWidth);
    EXPECT_EQ(window->Size.y, DevControlPanel::kHeight);
    EXPECT_EQ(UserData::get().playerIndexPool.mode, 1);
    EXPECT_EQ(meta->getNextState(), 2u);
}

TEST_F(ControlPanel, LocalStartsAGameOfLocalHumans) {
    PlayerSlots::get()[1].kind = PlayerSlot::kBot;
    PlayerSlots::get()[3].kind = PlayerSlot::kRemote;
    UserData::get().m_online.online = 1;
    frameIn(2);
    click(DevControlPanel::kLocal);
    EXPECT_EQ(meta->getNextState(), 11u);
    EXPECT_EQ(UserData::get().m_online.online, 0);
    for (int32_t slot = 0; slot < PlayerSlots::kSlotCount; ++slot) EXPECT_EQ(PlayerSlots::get()[slot].kind, PlayerSlot::kLocalHuman);
    EXPECT_TRUE(events.getGeneratedQueue().empty()) << "the match start was dispatched";
    EXPECT_FALSE(meta->isOpenEditorAfterLoading());
}

TEST_F(ControlPanel, KeyOneHundredEightReleasedStartsTheLocalGame) {
    frameIn(2);
    input.next[{Kesto::InputDevice::kKeyboard, MetaStateMgr::kDevLocalKey}] = 1.0f;
    input.update(16);
    frame();
    EXPECT_EQ(meta->getNextState(), 2u) << "not on the press";
    input.next.clear();
    input.update(16);
    frame();
    EXPECT_EQ(meta->getNextState(), 11u);
}

TEST_F(ControlPanel, EditorLoadsTheLevelForTheEditor) {
    frameIn(2);
    click(DevControlPanel::kEditor);
    EXPECT_EQ(meta->getNextState(), 11u);
    EXPECT_TRUE(meta->isOpenEditorAfterLoading());
}

TEST_F(ControlPanel, ConnectGoesOnlineToTheMainMenuWithTheProtocolOverride) {
    FakeTransport& transport = giveTransport();
    UserData::get().playerIndexPool.protocolVersionOverride = 12;
    frameIn(2);
    click(DevControlPanel::kConnect);
    EXPECT_EQ(meta->getNextState(), 9u);
    EXPECT_EQ(meta->getTransitionKind(), -1);
    EXPECT_EQ(UserData::get().m_online.online, 1);
    EXPECT_EQ(transport.protocol, 12u);
}

struct PlayersCase {
    const char* name;
    int32_t typed;
    int32_t count;
};

class PanelPlayers : public FrontEnd, public testing::WithParamInterface<PlayersCase> {};

TEST_P(PanelPlayers, LocalPlayersAreTwoToFourAndSaved) {
    const PlayersCase& c = GetParam();
    DevControlPanel::setLocalPlayers(c.typed);
    EXPECT_EQ(UserData::get().playerIndexPool.getCount(), c.count);
    EXPECT_TRUE(userDataSaved());
}

INSTANTIATE_TEST_SUITE_P(Typed, PanelPlayers,
                         testing::Values(PlayersCase{"Seven", 7, 4}, PlayersCase{"One", 1, 2}, PlayersCase{"Three", 3, 3},
                                         PlayersCase{"Negative", -5, 2}),
                         [](const testing::TestParamInfo<PlayersCase>& info) { return std::string(info.param.name); });

struct PortCase {
    const char* name;
    int32_t port;
    bool taken;
};

class PanelPort : public FrontEnd, public testing::WithParamInterface<PortCase> {};

TEST_P(PanelPort, PortsOutsideOneTo65535AreRefused) {
    const PortCase& c = GetParam();
    UserData::get().m_online.m_serverPort = 4000;
    EXPECT_EQ(DevControlPanel::setServerPort(c.port), c.taken);
    EXPECT_EQ(UserData::get().m_online.m_serverPort, c.taken ? c.port : 4000);
    EXPECT_EQ(userDataSaved(), c.taken);
}

INSTANTIATE_TEST_SUITE_P(Ports, PanelPort,
                         testing::Values(PortCase{"Zero", 0, false}, PortCase{"One", 1, true}, PortCase{"Highest", 65535, true},
                                         PortCase{"TooHigh", 65536, false}, PortCase{"Negative", -1, false}),
                         [](const testing::TestParamInfo<PortCase>& info) { return std::string(info.param.name); });

TEST_F(FrontEnd, TheServerAddressStaysWithinItsBuffer) {
    const std::string longAddress(2000, 'a');
    DevControlPanel::setServerAddress(longAddress.c_str());
    EXPECT_EQ(UserData::get().m_online.m_serverAdress.size(), static_cast<size_t>(DevControlPanel::kAddressBytes - 1));
    DevControlPanel::setServerAddress("10.0.0.1");
    EXPECT_EQ(UserData::get().m_online.m_serverAdress, "10.0.0.1");
}

TEST_F(FrontEnd, TheGameModeIsWrittenWithinZeroToOne) {
    for (const auto& [typed, stored] : {std::pair{-3, 0}, std::pair{0, 0}, std::pair{1, 1}, std::pair{9, 1}}) {
        DevControlPanel::setGameMode(typed);
        EXPECT_EQ(UserData::get().playerIndexPool.mode, stored) << typed;
    }
}

} // namespace
