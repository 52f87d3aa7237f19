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
#include "game/root/GameEngine.h"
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

    // Both answers start out favourable, so a test that needs a lost connection or no online play
    // turns off just the one it is about.
    bool connected = true;
    bool canPlay = true;
    int disconnects = 0;
    int exits = 0;
    // Holds the last version handed over, 0 until then.
    uint32_t protocol = 0;
};

// Logs what the meta state asks of the editor.
class RecordingEditor : public MetaEditor {
public:
    // Both calls go into one list, so a test can compare their order as well as their number. The
    // other editor calls keep the base class's behaviour.
    void releaseCreatedLevelEntities() override { calls.push_back("release level entities"); }
    void closeCurrentLevel() override { calls.push_back("close current level"); }
    std::vector<std::string> calls;
};

// A level of no cells.
class EmptyLevel : public LevelLayout {
public:
    // Enough to give the engine a level to point at. With no layers there is no cell to look up,
    // hence the null from getCell.
    int32_t getWidth() const override { return 0; }
    int32_t getHeight() const override { return 0; }
    size_t getLayerCount() const override { return 0; }
    int32_t getLayerType(size_t) const override { return 0; }
    Kesto::Entity* getCell(size_t, int32_t, int32_t) const override { return nullptr; }
};

// Replaces the engine's stop with a count, so a test can leave a match twice and see that each
// call reached the engine.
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

// A kind no rule sets: the rule left the transition kind alone.
constexpr MenuTransition kUnchanged = static_cast<MenuTransition>(77);

// Builds a meta state with its menus over in-memory stores, and puts the process-wide state (save
// game, user data, player slots, configuration) to known values before each test. A test then
// picks a state with frameIn, sets the requests a menu holds, runs one update and reads the next
// state and the transition.
class FrontEnd : public testing::Test {
protected:
    // The store, input, players, events and editor are already built when this body runs. The meta
    // state is made here, after the shared state has been reset, so its constructor does not meet
    // what an earlier test left.
    FrontEnd() {
        SaveCopies::clearRefusedNames();
        SaveGame::get().resetProfiles();
        UserData::get().reset();
        // Offline is the starting point; tests of online rules set this to 1 themselves.
        UserData::get().m_online.online = 0;
        getConfig().useDevMenu = false;
        for (int32_t slot = 0; slot < PlayerSlots::kSlotCount; ++slot) PlayerSlots::get()[slot] = PlayerSlot();
        PlayerSlots::get().levelIndex = 0;
        registerEventTypes();
        auto made = std::make_unique<RecordingEngine>();
        // Taken before the move, which empties made. The meta state owns the engine from then on,
        // so this pointer is good only until meta is reset.
        engine = made.get();
        meta = std::make_unique<TestMeta>(std::move(made));
        meta->createMenus();
        // The recording editor is a member of the fixture and meta gets its address, so the editor
        // has to outlive meta.
        meta->setEditor(&editor);
    }
    // The meta state goes first, while the editor, store and input it works with still exist. The
    // rest puts back shared state that tests change, such as the developer menu flag and the
    // installed learn rules.
    ~FrontEnd() override {
        meta.reset();
        UserData::get().reset();
        getConfig().useDevMenu = false;
        LearnMode::install(nullptr);
    }

    // Needs createMenus to have run, as it has in the constructor: the pointer is dereferenced
    // unchecked.
    MetaMenu& menu(M::MenuId id) { return *meta->getMenu(id); }
    // The reference is usable while the meta state keeps this transport. Calling again installs a
    // new one, so the earlier reference must not be used after that.
    FakeTransport& giveTransport() {
        auto made = std::make_unique<FakeTransport>();
        FakeTransport& transport = *made;
        meta->setComMgr(std::move(made));
        return transport;
    }
    // One frame in the state, the transition kind set to a mark first.
    void frameIn(uint32_t state) {
        // The mark is written last, so that nothing setMetaState does to the kind can show up in a
        // check. No update runs here: the caller first sets its menu requests and then updates.
        meta->setMetaState(static_cast<int32_t>(state));
        meta->setTransitionKind(kUnchanged);
    }
    // Searches for the name inside each stored name, so a file kept under a longer one counts too.
    // Only its presence is checked, not what it holds.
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
    // Becomes the last part of the test's name, so it must be unique in the table and made of
    // letters, digits or underscores.
    const char* name;
    uint32_t state;
    // Runs after the state is set and before the update. It may also change the meta state itself,
    // as the CustomizationLoaded row does.
    std::function<void(FrontEnd&, MetaStateMgr&)> arrange;
    uint32_t next;
    // kUnchanged marks a row whose update must leave the transition alone, whether the state stays
    // (TermsWaiting) or moves on (TutorialReady).
    MenuTransition kind;
};

// WithParamInterface adds the row to a fixture that already derives from testing::Test;
// TestWithParam would bring in a second Test base.
class FrontEndRules : public FrontEnd, public testing::WithParamInterface<RuleCase> {
public:
    using FrontEnd::menu;
};

TEST_P(FrontEndRules, EachRequestLeadsToItsStateWithItsTransition) {
    const RuleCase& c = GetParam();
    // Has to come before arrange, because noOnlinePlay casts the installed transport to
    // FakeTransport.
    giveTransport();
    frameIn(c.state);
    c.arrange(*this, *meta);
    meta->update(16);
    EXPECT_EQ(meta->getNextState(), c.next);
    EXPECT_EQ(meta->getTransitionKind(), c.kind);
}

// The table's lambdas stand outside the fixture and cannot use its protected menu(), so this does
// the same lookup through the public getMenu.
MetaMenu& at(M& meta, M::MenuId id) { return *meta.getMenu(id); }
// Captures by value, because the returned step is stored in a RuleCase and runs long after this
// call has ended. The same holds for the builders below.
auto flag(M::MenuId id, MetaMenu::Flag f) {
    return [id, f](FrontEnd&, M& meta) { at(meta, id).setFlag(f); };
}
// The default return state of 0 is for screens with a fixed way out: ErrorDone and SkinChoiceDone
// both leave it at 0 and still end in different states. PartyHelpDone names LOBBY_SELECTION
// because its rule goes where m_returnState points.
auto finished(M::MenuId id, int32_t returnState = 0) {
    return [id, returnState](FrontEnd&, M& meta) {
        at(meta, id).m_finished = true;
        at(meta, id).m_returnState = returnState;
    };
}
// A request apart from m_finished: on the weekly gift help both lead to the gift screen, but back
// slides right and finished slides left.
auto back(M::MenuId id, int32_t returnState = 0) {
    return [id, returnState](FrontEnd&, M& meta) {
        at(meta, id).m_backRequested = true;
        at(meta, id).m_returnState = returnState;
    };
}
// The numbers belong to one menu: 1 opens the options on the first-run menu but asks for a party
// on the main menu.
auto action(M::MenuId id, int32_t a) {
    return [id, a](FrontEnd&, M& meta) { at(meta, id).m_action = a; };
}
// Runs the steps from left to right, as a fold over the comma operator does, on the same meta
// state and before the one update. That puts two requests into a single frame, which is how the
// table pins down which rule wins.
template <class... F>
auto both(F... steps) {
    return [steps...](FrontEnd& t, M& meta) { (steps(t, meta), ...); };
}
// Writes the save game's progression instead of a menu. The fixture resets the profiles before
// each row, so the answer does not reach the next one.
auto termsAccepted(bool accepted) {
    return [accepted](FrontEnd&, M&) { SaveGame::get().getProgression().m_hasAcceptedTerms = accepted; };
}
auto noOnlinePlay() {
    return [](FrontEnd&, M& meta) { static_cast<FakeTransport*>(meta.getComMgr())->canPlay = false; };
}

// Rows with two requests fix which rule wins in a state: the title beats back in the options, the
// settings beat the launch in the couch setup, the power-downs beat the skins, and customizing
// beats back on the gift screen. On the what's new screen a next state of -1 leads to the title.
// The last row starts with the meta state already on the customization menu and the next state
// still on its loading screen, and expects the update to bring the next state level, sliding down.
INSTANTIATE_TEST_SUITE_P(
    States, FrontEndRules,
    testing::Values(
        RuleCase{"TermsAcceptedForTheArena", M::TERMS, [](FrontEnd&, M& m) { at(m, M::kPrivacyMenu).m_accepted = true, at(m, M::kPrivacyMenu).m_nextOnlineMode = 1; }, M::CONNECTING_TO_SERVER, MenuTransition::kSlideLeft},
        RuleCase{"TermsAcceptedForAParty", M::TERMS, [](FrontEnd&, M& m) { at(m, M::kPrivacyMenu).m_accepted = true, at(m, M::kPrivacyMenu).m_nextOnlineMode = 0; }, M::CONNECTING_TO_SERVER, MenuTransition::kSlideLeft},
        RuleCase{"TermsAcceptedForNothing", M::TERMS, [](FrontEnd&, M& m) { at(m, M::kPrivacyMenu).m_accepted = true, at(m, M::kPrivacyMenu).m_nextOnlineMode = 5; }, M::MAIN_MENU_SCREEN, MenuTransition::kSlideDown},
        RuleCase{"TermsWaiting", M::TERMS, [](FrontEnd&, M&) {}, M::TERMS, kUnchanged},
        RuleCase{"MultiAccepted", M::ACCEPT_MULTI, [](FrontEnd&, M& m) { at(m, M::kAcceptMultiMenu).m_accepted = true; }, M::MAIN_MENU_SCREEN, MenuTransition::kSlideLeft},
        RuleCase{"ErrorDone", M::GENERIC_ERROR, finished(M::kGenericErrorMenu), M::MAIN_MENU_SCREEN, MenuTransition::kSlideUp},
        RuleCase{"FirstRunOptions", M::MAIN_MENU_TUTORIAL_SCREEN, action(M::kMainMenuTutorial, 1), M::OPTIONS, MenuTransition::kSlideUp},
        RuleCase{"FirstRunSaveSlots", M::MAIN_MENU_TUTORIAL_SCREEN, action(M::kMainMenuTutorial, 2), M::TITLE_SCREEN, MenuTransition::kSlideRight},
        RuleCase{"PartyHelpDone", M::PARTY_HELP_SCREEN, finished(M::kPartyHelpMenu, M::LOBBY_SELECTION), M::LOBBY_SELECTION, MenuTransition::kSlideRight},
        RuleCase{"OptionsBack", M::OPTIONS, back(M::kOptionsMenu, M::MAIN_MENU_TUTORIAL_SCREEN), M::MAIN_MENU_TUTORIAL_SCREEN, MenuTransition::kSlideDown},
        RuleCase{"OptionsCredits", M::OPTIONS, flag(M::kOptionsMenu, MetaMenu::kCreditsFlag), M::CREDITS, MenuTransition::kSlideUp},
        RuleCase{"OptionsLanguage", M::OPTIONS, flag(M::kOptionsMenu, MetaMenu::kLanguageFlag), M::LANGUAGE_SCREEN, MenuTransition::kSlideLeft},
        RuleCase{"OptionsWhatsNew", M::OPTIONS, flag(M::kOptionsMenu, MetaMenu::kWhatsNewFlag), M::WHATS_NEW, MenuTransition::kSlideLeft},
        RuleCase{"WhatsNewDoneToTheTitle", M::WHATS_NEW, [](FrontEnd&, M& m) { at(m, M::kWhatsNewMenu).m_nextState = -1, at(m, M::kWhatsNewMenu).m_finished = true; }, M::TITLE_SCREEN, MenuTransition::kSlideLeft},
        RuleCase{"WhatsNewDoneBackToTheOptions", M::WHATS_NEW, [](FrontEnd&, M& m) { at(m, M::kWhatsNewMenu).m_nextState = M::OPTIONS, at(m, M::kWhatsNewMenu).m_finished = true; }, M::OPTIONS, MenuTransition::kSlideLeft},
        RuleCase{"WhatsNewWaiting", M::WHATS_NEW, [](FrontEnd&, M&) {}, M::WHATS_NEW, kUnchanged},
        RuleCase{"OptionsTitle", M::OPTIONS, flag(M::kOptionsMenu, MetaMenu::kTitleFlag), M::TITLE_SCREEN, MenuTransition::kCut},
        RuleCase{"OptionsBackThenTitleTheTitleWins", M::OPTIONS, both(back(M::kOptionsMenu, M::MAIN_MENU_SCREEN), flag(M::kOptionsMenu, MetaMenu::kTitleFlag)), M::TITLE_SCREEN, MenuTransition::kCut},
        RuleCase{"LanguageDone", M::LANGUAGE_SCREEN, finished(M::kLanguageMenu, M::OPTIONS), M::OPTIONS, MenuTransition::kSlideRight},
        RuleCase{"TutorialBack", M::TUTORIAL, back(M::kTutorialMenu, M::GAME_SETUP_COUCH), M::GAME_SETUP_COUCH, MenuTransition::kSlideRight},
        RuleCase{"TutorialReady", M::TUTORIAL, [](FrontEnd&, M& m) { at(m, M::kTutorialMenu).m_readyRequested = true; }, M::AFTER_READING_RULES, kUnchanged},
        RuleCase{"TutorialControls", M::TUTORIAL, [](FrontEnd&, M& m) { at(m, M::kTutorialMenu).m_controlsRequested = true; }, M::CONTROLS, MenuTransition::kSlideDown},
        RuleCase{"ControlsBack", M::CONTROLS, back(M::kControlsMenu, M::GAME_SETUP_COUCH), M::GAME_SETUP_COUCH, MenuTransition::kSlideRight},
        RuleCase{"ControlsReady", M::CONTROLS, [](FrontEnd&, M& m) { at(m, M::kControlsMenu).m_readyRequested = true; }, M::AFTER_READING_RULES, kUnchanged},
        RuleCase{"ControlsTutorial", M::CONTROLS, flag(M::kControlsMenu, MetaMenu::kTutorialFlag), M::TUTORIAL, MenuTransition::kSlideUp},
        RuleCase{"CreditsDone", M::CREDITS, finished(M::kCreditsMenu, M::OPTIONS), M::OPTIONS, MenuTransition::kSlideDown},
        RuleCase{"EulaDone", M::EULA, finished(M::kEulaMenu, M::MAIN_MENU_SCREEN), M::MAIN_MENU_SCREEN, MenuTransition::kSlideDown},
        RuleCase{"LeagueContinueBackToTheMainMenu", M::MEDALS_LEAGUE_MENU, [](FrontEnd&, M& m) { at(m, M::kMedalsLeagueMenu).setFlag(MetaMenu::kContinueFlag), at(m, M::kMedalsLeagueMenu).m_returnState = M::MAIN_MENU_SCREEN; }, M::MAIN_MENU_SCREEN, MenuTransition::kSlideRight},
        RuleCase{"LeagueContinueAfterAGame", M::MEDALS_LEAGUE_MENU, [](FrontEnd&, M& m) { at(m, M::kMedalsLeagueMenu).setFlag(MetaMenu::kContinueFlag), at(m, M::kMedalsLeagueMenu).m_returnState = M::PLAYING_SOLO; }, M::LEAVING_GAME, kUnchanged},
        RuleCase{"LeagueHelp", M::MEDALS_LEAGUE_MENU, [](FrontEnd&, M& m) { at(m, M::kMedalsLeagueMenu).m_helpRequested = true; }, M::LEAGUE_HELP_MENU, MenuTransition::kSlideLeft},
        RuleCase{"CouchLaunch", M::GAME_SETUP_COUCH, flag(M::kCouchGameSetupMenu, MetaMenu::kLaunchFlag), M::LEVEL_LOADING, MenuTransition::kSlideLeft},
        RuleCase{"CouchQuit", M::GAME_SETUP_COUCH, [](FrontEnd&, M& m) { at(m, M::kCouchGameSetupMenu).m_quitRequested = true; }, M::MAIN_MENU_SCREEN, MenuTransition::kSlideRight},
        RuleCase{"CouchRules", M::GAME_SETUP_COUCH, flag(M::kCouchGameSetupMenu, MetaMenu::kRulesFlag), M::TUTORIAL, MenuTransition::kSlideLeft},
        RuleCase{"CouchSettings", M::GAME_SETUP_COUCH, flag(M::kCouchGameSetupMenu, MetaMenu::kSettingsFlag), M::INGAME_SETTINGS, MenuTransition::kSlideUp},
        RuleCase{"CouchLaunchThenSettingsTheSettingsWin", M::GAME_SETUP_COUCH, both(flag(M::kCouchGameSetupMenu, MetaMenu::kLaunchFlag), flag(M::kCouchGameSetupMenu, MetaMenu::kSettingsFlag)), M::INGAME_SETTINGS, MenuTransition::kSlideUp},
        RuleCase{"SettingsBackToTheCouch", M::INGAME_SETTINGS, back(M::kInGameSettingsMenu), M::GAME_SETUP_COUCH, MenuTransition::kSlideDown},
        RuleCase{"SettingsPowerDowns", M::INGAME_SETTINGS, flag(M::kInGameSettingsMenu, MetaMenu::kPowerDownFlag), M::POWERDOWN_CHOICE, MenuTransition::kSlideLeft},
        RuleCase{"SettingsPowerUps", M::INGAME_SETTINGS, flag(M::kInGameSettingsMenu, MetaMenu::kPowerUpFlag), M::POWERUP_CHOICE, MenuTransition::kSlideLeft},
        RuleCase{"SettingsSkins", M::INGAME_SETTINGS, flag(M::kInGameSettingsMenu, MetaMenu::kSkinFlag), M::SKIN_CHOICE, MenuTransition::kSlideLeft},
        RuleCase{"SettingsPowerDownsBeforeSkins", M::INGAME_SETTINGS, both(flag(M::kInGameSettingsMenu, MetaMenu::kSkinFlag), flag(M::kInGameSettingsMenu, MetaMenu::kPowerDownFlag)), M::POWERDOWN_CHOICE, MenuTransition::kSlideLeft},
        RuleCase{"PowerUpsBack", M::POWERUP_CHOICE, back(M::kPowerUpChoiceMenu), M::INGAME_SETTINGS, MenuTransition::kSlideRight},
        RuleCase{"PowerUpsHelp", M::POWERUP_CHOICE, [](FrontEnd&, M& m) { at(m, M::kPowerUpChoiceMenu).m_helpRequested = true; }, M::POWERUP_DESCRIPTION, MenuTransition::kSlideLeft},
        RuleCase{"PowerDownsBack", M::POWERDOWN_CHOICE, back(M::kPowerDownChoiceMenu), M::INGAME_SETTINGS, MenuTransition::kSlideRight},
        RuleCase{"PowerDownsHelp", M::POWERDOWN_CHOICE, [](FrontEnd&, M& m) { at(m, M::kPowerDownChoiceMenu).m_helpRequested = true; }, M::POWERDOWN_DESCRIPTION, MenuTransition::kSlideLeft},
        RuleCase{"PowerUpsHelpBack", M::POWERUP_DESCRIPTION, back(M::kPowersUpHelpMenu), M::POWERUP_CHOICE, MenuTransition::kSlideRight},
        RuleCase{"GhostsHelpBack", M::POWERDOWN_DESCRIPTION, back(M::kGhostsHelpMenu), M::POWERDOWN_CHOICE, MenuTransition::kSlideRight},
        RuleCase{"SkinChoiceDone", M::SKIN_CHOICE, finished(M::kSkinChoiceMenu), M::INGAME_SETTINGS, MenuTransition::kSlideRight},
        RuleCase{"LeagueHelpBackToTheMenu", M::LEAGUE_HELP_MENU, flag(M::kLeagueHelpMenu, MetaMenu::kBackToMenuFlag), M::MAIN_MENU_SCREEN, MenuTransition::kSlideRight},
        RuleCase{"LeagueHelpBackToTheLeague", M::LEAGUE_HELP_MENU, flag(M::kLeagueHelpMenu, MetaMenu::kBackToLeagueFlag), M::MEDALS_LEAGUE_MENU, MenuTransition::kSlideRight},
        RuleCase{"LeagueHelpPlayWithoutTheTerms", M::LEAGUE_HELP_MENU, both(termsAccepted(false), flag(M::kLeagueHelpMenu, MetaMenu::kPlayFlag)), M::TERMS, MenuTransition::kSlideUp},
        RuleCase{"LeagueHelpPlayWithTheTerms", M::LEAGUE_HELP_MENU, both(termsAccepted(true), flag(M::kLeagueHelpMenu, MetaMenu::kPlayFlag)), M::CONNECTING_TO_SERVER, MenuTransition::kSlideLeft},
        RuleCase{"LeagueHelpPlayWithoutOnlinePlay", M::LEAGUE_HELP_MENU, both(noOnlinePlay(), flag(M::kLeagueHelpMenu, MetaMenu::kPlayFlag)), M::GENERIC_ERROR, MenuTransition::kSlideLeft},
        RuleCase{"LeagueHistoryDone", M::LEAGUE_HISTORY_MENU, finished(M::kLeagueHistoryMenu), M::MAIN_MENU_SCREEN, MenuTransition::kSlideRight},
        RuleCase{"GiftBack", M::SKIN_PLAYER_WEEKLY_GIFT, back(M::kSkinPlayerWeeklyGiftMenu), M::MAIN_MENU_SCREEN, MenuTransition::kSlideRight},
        RuleCase{"GiftHelp", M::SKIN_PLAYER_WEEKLY_GIFT, [](FrontEnd&, M& m) { at(m, M::kSkinPlayerWeeklyGiftMenu).m_helpRequested = true; }, M::SKIN_PLAYER_WEEKLY_GIFT_HELP_MENU, MenuTransition::kSlideLeft},
        RuleCase{"GiftCustomize", M::SKIN_PLAYER_WEEKLY_GIFT, [](FrontEnd&, M& m) { at(m, M::kSkinPlayerWeeklyGiftMenu).m_customizeRequested = true; }, M::CUSTOMIZATION_MENU_LOADING, MenuTransition::kSlideUp},
        RuleCase{"GiftBackThenCustomizeTheCustomizationWins", M::SKIN_PLAYER_WEEKLY_GIFT, [](FrontEnd&, M& m) { at(m, M::kSkinPlayerWeeklyGiftMenu).m_backRequested = at(m, M::kSkinPlayerWeeklyGiftMenu).m_customizeRequested = true; }, M::CUSTOMIZATION_MENU_LOADING, MenuTransition::kSlideUp},
        RuleCase{"GiftHelpBack", M::SKIN_PLAYER_WEEKLY_GIFT_HELP_MENU, back(M::kSkinPlayerWeeklyGiftHelpMenu), M::SKIN_PLAYER_WEEKLY_GIFT, MenuTransition::kSlideRight},
        RuleCase{"GiftHelpDone", M::SKIN_PLAYER_WEEKLY_GIFT_HELP_MENU, finished(M::kSkinPlayerWeeklyGiftHelpMenu), M::SKIN_PLAYER_WEEKLY_GIFT, MenuTransition::kSlideLeft},
        RuleCase{"CustomizationDone", M::CUSTOMIZATION_MENU, finished(M::kCustomizationMenu), M::MAIN_MENU_SCREEN, MenuTransition::kSlideUp},
        RuleCase{"CustomizationLoaded", M::CUSTOMIZATION_MENU_LOADING, [](FrontEnd&, M& m) { m.setMetaState(M::CUSTOMIZATION_MENU), m.setNextState(M::CUSTOMIZATION_MENU_LOADING); }, M::CUSTOMIZATION_MENU, MenuTransition::kSlideDown}),
    [](const testing::TestParamInfo<RuleCase>& info) { return std::string(info.param.name); });

TEST_F(FrontEnd, PlayingFromTheLeagueHelpRemembersTheLeagueWasTriedAndSavesIt) {
    // Pressing play is not enough: the flag is expected only when the transport allows online
    // play. The terms are accepted in both passes, so they cannot be what makes the difference.
    for (const bool online : {false, true}) {
        SaveGame::get().resetProfiles();
        // The same slot is selected before the rule runs and again after the second reset, so the
        // later read concerns the slot the rule played in.
        SaveGame::get().selectSlot(1, false);
        FakeTransport& transport = giveTransport();
        transport.canPlay = online;
        SaveGame::get().getProgression().m_hasAcceptedTerms = true;
        frameIn(M::LEAGUE_HELP_MENU);
        menu(M::kLeagueHelpMenu).setFlag(MetaMenu::kPlayFlag);
        meta->update(16);
        EXPECT_EQ(SaveGame::get().getProgression().m_hasTriedLeague, online) << online;
        // Read back from the save files.
        SaveGame::get().resetProfiles();
        SaveGame::get().selectSlot(1, false);
        // The profiles were reset just before, so a true here has to come from the stored file.
        // The other pass checks that a refused start did not store one.
        EXPECT_EQ(SaveGame::get().getProgression().m_hasTriedLeague, online) << online << ", saved";
    }
}

TEST_F(FrontEnd, ARuleWritesTheStateItHandsOver) {
    giveTransport();
    frameIn(M::OPTIONS);
    menu(M::kOptionsMenu).setFlag(MetaMenu::kCreditsFlag);
    // Both requests are pending in one update. Each rule has to write its hand-over value, even
    // though only one of them can decide the next state.
    menu(M::kOptionsMenu).setFlag(MetaMenu::kWhatsNewFlag);
    meta->update(16);
    EXPECT_EQ(menu(M::kCreditsMenu).m_returnState, M::OPTIONS);
    EXPECT_EQ(menu(M::kWhatsNewMenu).m_nextState, M::OPTIONS);
    EXPECT_EQ(meta->getMenuBackgroundState(), 0);

    // Each block moves the same meta state to another screen. What the block before wrote stays in
    // its menus, so the checks read only the menu that the current block hands over to.
    frameIn(M::SKIN_PLAYER_WEEKLY_GIFT);
    // With the gift menu already seen, the help opened from it still gets m_firstTime set.
    SaveGame::get().getProgression().m_hasSeenWeeklyGiftMenuOnce = true;
    menu(M::kSkinPlayerWeeklyGiftMenu).m_helpRequested = true;
    meta->update(16);
    EXPECT_TRUE(menu(M::kSkinPlayerWeeklyGiftHelpMenu).m_firstTime);
    EXPECT_EQ(menu(M::kSkinPlayerWeeklyGiftHelpMenu).m_returnState, M::SKIN_PLAYER_WEEKLY_GIFT);

    frameIn(M::TUTORIAL);
    menu(M::kTutorialMenu).m_controlsRequested = true;
    // The controls screen takes over the tutorial's own return state, not TUTORIAL, so backing out
    // of either one leads to the same place. The first-time mark travels the same way.
    menu(M::kTutorialMenu).m_returnState = M::GAME_SETUP_ONLINE;
    menu(M::kTutorialMenu).m_firstTime = true;
    meta->update(16);
    EXPECT_EQ(menu(M::kControlsMenu).m_returnState, M::GAME_SETUP_ONLINE);
    EXPECT_TRUE(menu(M::kControlsMenu).m_firstTime);
}

// Online, a lost transport in a rules screen ends on the error screen and the rule of the screen
// does not run.
TEST_F(FrontEnd, TheConnectionGuardEndsOnlineRulesOnTheErrorScreen) {
    FakeTransport& transport = giveTransport();
    transport.connected = false;
    // The guard concerns online games, and the fixture starts offline.
    UserData::get().m_online.online = 1;
    frameIn(M::TUTORIAL);
    // A back request is pending as well. By itself it would lead to GAME_SETUP_ONLINE with the
    // same slide to the right, so it is the next state, not the transition, that shows the
    // screen's rule did not run.
    menu(M::kTutorialMenu).m_backRequested = true;
    menu(M::kTutorialMenu).m_returnState = M::GAME_SETUP_ONLINE;
    meta->update(16);
    EXPECT_EQ(meta->getNextState(), M::GENERIC_ERROR);
    EXPECT_EQ(meta->getTransitionKind(), MenuTransition::kSlideRight);
    auto& error = static_cast<GenericErrorMenu&>(menu(M::kGenericErrorMenu));
    EXPECT_EQ(error.getTitleKey(), "STR_ERROR_HOST_LEFT_TITLE");
    EXPECT_EQ(error.getTextKey(), "STR_ERROR_HOST_LEFT");
    // Going to the error screen also drops the transport, once.
    EXPECT_EQ(transport.disconnects, 1);
}

// --- The main menu ---

TEST_F(FrontEnd, QuickPlayPreparesACouchGame) {
    // Not handed to the meta state, so the rule has to reach the mapper by itself for the device
    // check below to hold. It must exist before the update.
    BrovaInputMapper mapper;
    mapper.setPlayerDevice(1, PlayerDeviceKind::MULTI);
    UserData& user = UserData::get();
    // Online, no bots and three players are the opposite of what quick play should leave, so the
    // checks below cannot pass on values that were there already.
    user.m_online.online = 1;
    user.currentSetup.rules.completeWithBots = false;
    user.playerIndexPool.setCount(3);
    frameIn(M::MAIN_MENU_SCREEN);
    menu(M::kMainMenu).m_action = 2;
    meta->update(16);
    EXPECT_EQ(user.gameKind, UserData::kKindCouch);
    EXPECT_EQ(user.m_online.online, 0);
    EXPECT_EQ(user.playerIndexPool.mode, 0);
    EXPECT_EQ(PlayerSlots::get()[0].connectionState, PlayerSlot::kConnected);
    // Down from the 3 set above, in line with slot 0 being the connected one.
    EXPECT_EQ(user.playerIndexPool.getCount(), 1);
    EXPECT_TRUE(user.currentSetup.rules.completeWithBots);
    EXPECT_EQ(engine->getOnlineMgr().getLocalIndex(), 0);
    EXPECT_EQ(mapper.getPlayerDevice(1), PlayerDeviceKind::NONE) << "devices reset in mode 2";
    EXPECT_EQ(meta->getMenuBackgroundState(), 2);
    EXPECT_EQ(meta->getNextState(), M::GAME_SETUP_COUCH);
    EXPECT_EQ(meta->getTransitionKind(), MenuTransition::kSlideLeft);
}

TEST_F(FrontEnd, SaveSlotsActionForgetsTheCrashSlotAndSavesStamped) {
    // Nonzero beforehand, so the 0 expected in memory and in the stored text must have been
    // written by the action.
    SaveGame::get().getExtra().m_lastSaveSlotUsedBeforeACrash = 2;
    SaveGame::get().getProgression().m_unsavedTimePlayedInMilliSeconds = 40;
    frameIn(M::MAIN_MENU_SCREEN);
    menu(M::kMainMenu).m_action = 9;
    meta->update(16);
    EXPECT_EQ(SaveGame::get().getExtra().m_lastSaveSlotUsedBeforeACrash, 0);
    // Reads the stored text, so clearing the value only in memory would fail. If the file was not
    // written, the index yields an empty string and the search finds nothing, which fails too.
    EXPECT_NE(store.files["saveExtra.xml"].find("m_lastSaveSlotUsedBeforeACrash=\"0\""), std::string::npos);
    // The unsaved time is moved into the total when the save is stamped: 0 plus the 40 set above
    // gives 40.
    EXPECT_EQ(SaveGame::get().getProgression().m_timePlayedInMilliSeconds, 40u) << "a stamped save";
    EXPECT_EQ(meta->getNextState(), M::TITLE_SCREEN);
    EXPECT_EQ(meta->getTransitionKind(), MenuTransition::kSlideRight);
}

// One main menu action with the two conditions that can redirect it. Rows with networkError expect
// both error texts to be set; the others expect them empty, as in an error menu nobody has filled.
struct ActionCase {
    const char* name;
    int32_t action;
    bool triedLeague;
    bool canPlay;
    uint32_t next;
    MenuTransition kind;
    bool networkError;
};

class MainMenuActions : public FrontEnd, public testing::WithParamInterface<ActionCase> {};

TEST_P(MainMenuActions, OnlineActionsNeedOnlinePlay) {
    const ActionCase& c = GetParam();
    giveTransport().canPlay = c.canPlay;
    SaveGame::get().getProgression().m_hasTriedLeague = c.triedLeague;
    // The terms stay unaccepted in every row, so an online action that is let through stops at
    // TERMS instead of connecting.
    SaveGame::get().getProgression().m_hasAcceptedTerms = false;
    frameIn(M::MAIN_MENU_SCREEN);
    menu(M::kMainMenu).m_action = c.action;
    meta->update(16);
    EXPECT_EQ(meta->getNextState(), c.next);
    EXPECT_EQ(meta->getTransitionKind(), c.kind);
    auto& error = static_cast<GenericErrorMenu&>(menu(M::kGenericErrorMenu));
    EXPECT_EQ(error.getTitleKey(), c.networkError ? "STR_ERROR_JOIN_TITLE" : "");
    EXPECT_EQ(error.getTextKey(), c.networkError ? "STR_ERROR_NETWORK" : "");
}

// The rows for action 3 fix the order of its checks: with the league never tried it leads to the
// league help even though online play is off, so the transport does not get to refuse it. Actions
// 4 to 8 also go through with online play off, since only starting an online game needs it.
INSTANTIATE_TEST_SUITE_P(
    Actions, MainMenuActions,
    testing::Values(ActionCase{"PartyWithoutOnlinePlay", 1, false, false, M::GENERIC_ERROR, MenuTransition::kSlideLeft, true},
                    ActionCase{"PartyAsksForTheTerms", 1, false, true, M::TERMS, MenuTransition::kSlideUp, false},
                    ActionCase{"ArenaTriedWithoutOnlinePlay", 3, true, false, M::GENERIC_ERROR, MenuTransition::kSlideLeft, true},
                    ActionCase{"ArenaTriedAsksForTheTerms", 3, true, true, M::TERMS, MenuTransition::kSlideUp, false},
                    ActionCase{"ArenaNeverTriedShowsTheLeagueHelp", 3, false, false, M::LEAGUE_HELP_MENU, MenuTransition::kSlideLeft,
                               false},
                    ActionCase{"Options", 4, false, false, M::OPTIONS, MenuTransition::kSlideUp, false}, ActionCase{"League", 5, false, false, M::MEDALS_LEAGUE_MENU, MenuTransition::kSlideLeft, false},
                    ActionCase{"LeagueHistory", 6, false, false, M::LEAGUE_HISTORY_MENU, MenuTransition::kSlideLeft, false},
                    ActionCase{"Customization", 7, false, false, M::CUSTOMIZATION_MENU_LOADING, MenuTransition::kSlideDown, false},
                    ActionCase{"GiftNeverSeenShowsItsHelp", 8, false, false, M::SKIN_PLAYER_WEEKLY_GIFT_HELP_MENU,
                               MenuTransition::kSlideLeft, false},
                    ActionCase{"NoAction", 0, false, false, M::MAIN_MENU_SCREEN, kUnchanged, false}),
    [](const testing::TestParamInfo<ActionCase>& info) { return std::string(info.param.name); });

// --- The learn start ---

class LearnStart : public FrontEnd, public testing::WithParamInterface<uint32_t> {};

// Both ways into the tutorial must leave the same setup behind, whatever game was being prepared
// before. Only the return state depends on the parameter.
TEST_P(LearnStart, StartsLessonZeroOfTheTutorialOffline) {
    const uint32_t from = GetParam();
    LearnMode::install(&LearnRules::instance());
    UserData& user = UserData::get();
    // The values from here to the slot are what the learn start must undo: online, a couch game,
    // level 3 and an extra connected slot.
    user.m_online.online = 1;
    user.gameKind = UserData::kKindCouch;
    PlayerSlots::get().levelIndex = 3;
    PlayerSlots::get()[2].connectionState = PlayerSlot::kConnected;
    // Wider than 32 bits, which shows that the seed takes only the low half: 0x123456789 becomes
    // 0x23456789.
    meta->setGameClock(0x123456789);
    frameIn(from);
    // The first-run menu asks by action number and the options by flag; both requests have to end
    // in the same start.
    if (from == M::MAIN_MENU_TUTORIAL_SCREEN) menu(M::kMainMenuTutorial).m_action = 3;
    else menu(M::kOptionsMenu).setFlag(MetaMenu::kTutorialFlag);
    meta->update(16);
    // Backing out of the tutorial screen goes to its return state, so it has to name the screen
    // the start came from, although the next state is the level loading.
    EXPECT_EQ(menu(M::kTutorialMenu).m_returnState, static_cast<int32_t>(from));
    EXPECT_EQ(user.playerIndexPool.mode, 1);
    EXPECT_EQ(user.m_online.online, 0);
    EXPECT_EQ(user.gameKind, 0);
    EXPECT_EQ(PlayerSlots::get().levelIndex, 0);
    EXPECT_EQ(PlayerSlots::get()[0].connectionState, PlayerSlot::kConnected);
    // Connected above, so the start must clear the other slots and not just connect slot 0.
    EXPECT_EQ(PlayerSlots::get()[2].connectionState, PlayerSlot::kAbsent);
    EXPECT_EQ(user.playerIndexPool.getCount(), 1);
    EXPECT_EQ(meta->getMatchSeed(), static_cast<uint32_t>(meta->getGameClock()));
    EXPECT_EQ(meta->getLevelName(), LearnRules::instance().getLevelPath(1, 0));
    // Rules out that the check above merely compared two empty names.
    EXPECT_FALSE(meta->getLevelName().empty());
    EXPECT_EQ(meta->getNextState(), M::LEVEL_LOADING);
    EXPECT_EQ(meta->getTransitionKind(), MenuTransition::kSlideLeft);
}

// The name function tells just these two states apart: a third value would also be called Options
// and clash.
INSTANTIATE_TEST_SUITE_P(From, LearnStart, testing::Values(uint32_t{M::MAIN_MENU_TUTORIAL_SCREEN}, uint32_t{M::OPTIONS}),
                         [](const testing::TestParamInfo<uint32_t>& info) { return info.param == M::MAIN_MENU_TUTORIAL_SCREEN ? "FirstRunMainMenu" : "Options"; });

// --- The match start ---

struct Posted {
    // types[i] and payloads[i] belong to the same event, in the order the queue gives them.
    std::vector<uint16_t> types;
    std::vector<std::vector<uint8_t>> payloads;
};

// Walks the queue with a cursor of its own and takes nothing out of it. The bytes are copied, so
// the result does not depend on what happens to the queue afterwards.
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

// Copies the bytes out, because a payload offset need not be aligned for T. There is no bounds
// check: the caller must know that the offset plus the size of T fits, and T must be a type that
// may be copied bytewise.
template <class T>
T field(const std::vector<uint8_t>& bytes, size_t offset) {
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

// One call of sendGameStart. expectedLevel is the level index the posted parameters must carry
// when the current index is 2.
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
    // Neither expected level equals 2, so both cases show that the index was worked out anew: 0
    // for a new setup, 2 + 1 = 3 for the next lesson.
    PlayerSlots::get().levelIndex = 2;
    // The first term has its low 32 bits clear, so only the 100000 is left once the clock is cut
    // to 32 bits.
    const int64_t clock = 0x1700000000 + 100000;
    meta->setGameClock(clock);
    meta->sendGameStart(c.newSetup);
    const Posted out = posted(events);
    // Has to stop the test on failure, since both entries are indexed below.
    ASSERT_EQ(out.types.size(), 2u);
    EXPECT_EQ(out.types[0], BaseEvent<GameSetupEvent>::getTypeId());
    EXPECT_EQ(out.types[1], BaseEvent<NextGameParamsEvent>::getTypeId());
    const std::vector<uint8_t>& p = out.payloads[1];
    // The furthest field read is the four bytes at offset 28, so 32 bytes cover every read from
    // this payload.
    ASSERT_GE(p.size(), 32u);
    // The seed: the random state set to the clock's low 32 bits (100000 here), stepped once with
    // the product wrapping at 32 bits.
    const uint32_t seed = static_cast<uint32_t>((100000u * 48271u) % 2147483647u);
    // 100000 times 48271 is 4827100000, which wraps to 532132704 and is already below the modulus.
    // A 64-bit product would leave 532132706 instead, so the literal pins down the wrapping.
    EXPECT_EQ(seed, 532132704u);
    EXPECT_EQ(field<int16_t>(p, 2), -1) << "to everybody";
    EXPECT_EQ(field<int16_t>(p, 4), -1);
    const std::vector<int16_t>& indices = UserData::get().playerIndexPool.getSlotIndices();
    // Four two-byte indices at offsets 6, 8, 10 and 12.
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(field<int16_t>(p, 6 + 2 * i), indices[i]) << i;
    EXPECT_EQ(field<uint32_t>(p, 16), seed);
    // The engine is left on the same value that it posts, not one step further.
    EXPECT_EQ(*engine->getRandomState(), seed);
    EXPECT_EQ(field<int16_t>(p, 20), UserData::get().playerIndexPool.getCount());
    EXPECT_EQ(field<int16_t>(p, 22), c.expectedLevel);
    EXPECT_EQ(field<uint16_t>(p, 24), c.newSetup ? 1 : 0);
    EXPECT_EQ(field<uint16_t>(p, 26), 0) << "skin kind";
    EXPECT_EQ(field<uint32_t>(p, 28), 0u) << "skin variant";
    // Read from the first event, so the mode is already in the queue ahead of the level and the
    // seed.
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
    // Emptied so that the pointer check below can succeed only if leaving hands the meta state's
    // transport back.
    online.setComMgr(nullptr);
    // A queued event and a nonzero random state give the clean-up something to clear; without them
    // the checks would hold even if it did nothing.
    events.postEvent(GameSetupEvent::fromCurrentSetup());
    *engine->getRandomState() = 1234;
    meta->leaveSessionAndUnload();
    EXPECT_EQ(transport.disconnects, 1);
    EXPECT_EQ(online.getComMgr(), &transport) << "the transport goes back to the online manager";
    EXPECT_TRUE(events.getGeneratedQueue().empty());
    EXPECT_EQ(*engine->getRandomState(), 0u);
    EXPECT_EQ(engine->stops, 1);
    // The comparison covers the order too: the level's entities are released before the level is
    // closed.
    EXPECT_EQ(editor.calls, (std::vector<std::string>{"release level entities", "close current level"}));
    // The second call finds the queue, the random state and the session already cleared and must
    // still run through. The engine is simply stopped once more.
    meta->leaveSessionAndUnload();
    EXPECT_EQ(engine->stops, 2);
    EXPECT_EQ(*engine->getRandomState(), 0u);
}

// The editor closes its level next: the engine never keeps pointing at it, laid out or not (a
// job may have been stopped before laying it out).
TEST_F(FrontEnd, TheEngineLetsGoOfTheLevelItHoldsLaidOutOrNot) {
    for (bool instantiated : {false, true}) {
        // Lives for one pass only, so an engine that kept the pointer would hold the address of a
        // destroyed level.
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
    // The transport is present and connected, but the fixture starts offline: the online flag
    // decides whether leaving disconnects.
    meta->leaveSessionAndUnload();
    EXPECT_EQ(transport.disconnects, 0);
}

// The flags and the game kind as they stand before returnToMenus, and the state it must choose
// from them. The transition is the same for every row.
struct BackCase {
    const char* name;
    bool online;
    bool devMenu;
    int32_t kind;
    uint32_t next;
};

class BackToTheMenus : public FrontEnd, public testing::WithParamInterface<BackCase> {};

TEST_P(BackToTheMenus, ReturnToMenusChoosesByOnlineDevMenuAndGameKind) {
    const BackCase& c = GetParam();
    giveTransport();
    UserData::get().m_online.online = c.online ? 1 : 0;
    UserData::get().gameKind = c.kind;
    getConfig().useDevMenu = c.devMenu;
    // returnToMenus is called directly, with no state set and no update, so the mark is placed
    // here and not by frameIn.
    meta->setTransitionKind(kUnchanged);
    meta->returnToMenus();
    EXPECT_EQ(meta->getNextState(), c.next);
    EXPECT_EQ(meta->getTransitionKind(), MenuTransition::kSlideRight);
}

// The rows give the order of the choice. Offline goes to the main menu even with the developer
// menu on; then the developer menu sends an online game to the panel, whatever its kind; only
// after that does the kind decide, with 1 leading back to connecting and 3 to the main menu.
INSTANTIATE_TEST_SUITE_P(Cases, BackToTheMenus,
                         testing::Values(BackCase{"Offline", false, true, 1, M::MAIN_MENU_SCREEN},
                                         BackCase{"OnlineDeveloper", true, true, 1, M::DEV_CONTROL_PANEL},
                                         BackCase{"OnlineParty", true, false, 1, M::CONNECTING_TO_SERVER},
                                         BackCase{"OnlineArena", true, false, 3, M::MAIN_MENU_SCREEN}),
                         [](const testing::TestParamInfo<BackCase>& info) { return std::string(info.param.name); });

// --- Developer start ---

// With the developer menu the menus are never made: the main menu's state reads no menu, and
// key 106 still leads to the panel.
TEST(DeveloperStart, AMainMenuNeverMadeRunsNoMenuCheckAndKeyOneHundredSixLeadsToThePanel) {
    // Does without the FrontEnd fixture, whose constructor makes the menus. It therefore brings
    // its own store and input and puts the shared state back at its end.
    KestoTest::MemoryPersistentMgr store;
    InputTest::FeedInputMgr input;
    getConfig().useDevMenu = true;
    {
        // The block ends the meta state before the developer flag is turned off again below.
        MetaStateMgr bare;
        bare.setMetaState(M::MAIN_MENU_SCREEN);
        bare.update(16);
        EXPECT_EQ(bare.getNextState(), M::MAIN_MENU_SCREEN);
        // The value is picked up by the next input.update, which has to come before bare.update
        // for the meta state to see the key.
        input.next[{Kesto::InputDevice::kKeyboard, MetaStateMgr::kDevStartKey}] = 1.0f;
        input.update(16);
        bare.update(16);
        // The key moves the current state in the same update, not just the next one.
        EXPECT_EQ(bare.getCurrentState(), M::DEV_CONTROL_PANEL);
        EXPECT_EQ(bare.getNextState(), M::DEV_CONTROL_PANEL);
        bare.update(16);
        EXPECT_EQ(bare.getCurrentState(), M::DEV_CONTROL_PANEL) << "the panel stays without an interface frame";
    }
    getConfig().useDevMenu = false;
    UserData::get().reset();
}

// --- The control panel ---

class ControlPanel : public FrontEnd {
protected:
    // The base constructor has already made the menus with the flag off, so these tests have both
    // the menus and the panel, unlike the developer start. The base destructor turns the flag off
    // again.
    ControlPanel() { getConfig().useDevMenu = true; }
    // The panel draws during update, so the update has to run between the beginning and the end of
    // the interface frame.
    void frame() {
        imgui.beginFrame();
        meta->update(16);
        imgui.endFrame();
    }
    // Presses and releases the mouse over the button, one frame each.
    void click(DevControlPanel::Choice button) {
        // The first frame lays the panel out, which gives the button its rectangle. The pointer is
        // then moved, pressed and released with a frame after each step, because Dear ImGui takes
        // in the mouse once per frame and a button reports its click on release.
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
    // Above the range on purpose of the check below: one drawn frame, with no click, has to write
    // 1 back to the user data.
    UserData::get().playerIndexPool.mode = 7;
    frameIn(M::DEV_CONTROL_PANEL);
    frame();
    ImGuiWindow* window = ImGui::FindWindowByName(DevControlPanel::kWindowName);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Size.x, DevControlPanel::kWidth);
    EXPECT_EQ(window->Size.y, DevControlPanel::kHeight);
    EXPECT_EQ(UserData::get().playerIndexPool.mode, 1);
    EXPECT_EQ(meta->getNextState(), M::DEV_CONTROL_PANEL);
}

TEST_F(ControlPanel, LocalStartsAGameOfLocalHumans) {
    // A bot, a remote player and the online flag stand in the way, so the checks show that the
    // local start overwrites them.
    PlayerSlots::get()[1].kind = PlayerSlot::kBot;
    PlayerSlots::get()[3].kind = PlayerSlot::kRemote;
    UserData::get().m_online.online = 1;
    frameIn(M::DEV_CONTROL_PANEL);
    click(DevControlPanel::kLocal);
    EXPECT_EQ(meta->getNextState(), M::LEVEL_LOADING);
    EXPECT_EQ(UserData::get().m_online.online, 0);
    for (int32_t slot = 0; slot < PlayerSlots::kSlotCount; ++slot) EXPECT_EQ(PlayerSlots::get()[slot].kind, PlayerSlot::kLocalHuman);
    EXPECT_TRUE(events.getGeneratedQueue().empty()) << "the match start was dispatched";
    // Tells this start from the editor's, which leads to the same LEVEL_LOADING.
    EXPECT_FALSE(meta->isOpenEditorAfterLoading());
}

TEST_F(ControlPanel, KeyOneHundredEightReleasedStartsTheLocalGame) {
    frameIn(M::DEV_CONTROL_PANEL);
    input.next[{Kesto::InputDevice::kKeyboard, MetaStateMgr::kDevLocalKey}] = 1.0f;
    input.update(16);
    frame();
    EXPECT_EQ(meta->getNextState(), M::DEV_CONTROL_PANEL) << "not on the press";
    // With the feed emptied the key reads as up, so the next frame sees the release that the panel
    // acts on.
    input.next.clear();
    input.update(16);
    frame();
    EXPECT_EQ(meta->getNextState(), M::LEVEL_LOADING);
}

TEST_F(ControlPanel, EditorLoadsTheLevelForTheEditor) {
    frameIn(M::DEV_CONTROL_PANEL);
    click(DevControlPanel::kEditor);
    EXPECT_EQ(meta->getNextState(), M::LEVEL_LOADING);
    EXPECT_TRUE(meta->isOpenEditorAfterLoading());
}

TEST_F(ControlPanel, ConnectGoesOnlineToTheMainMenuWithTheProtocolOverride) {
    FakeTransport& transport = giveTransport();
    // Must reach the transport when connecting; the fake keeps it in protocol, which starts at 0.
    UserData::get().playerIndexPool.protocolVersionOverride = 12;
    frameIn(M::DEV_CONTROL_PANEL);
    click(DevControlPanel::kConnect);
    EXPECT_EQ(meta->getNextState(), M::MAIN_MENU_SCREEN);
    EXPECT_EQ(meta->getTransitionKind(), MenuTransition::kCut);
    EXPECT_EQ(UserData::get().m_online.online, 1);
    EXPECT_EQ(transport.protocol, 12u);
}

// typed is what the setter receives and count what is stored after clamping to 2 to 4: 7 becomes
// 4, while 1 and -5 become 2.
struct PlayersCase {
    const char* name;
    int32_t typed;
    int32_t count;
};

class PanelPlayers : public FrontEnd, public testing::WithParamInterface<PlayersCase> {};

TEST_P(PanelPlayers, LocalPlayersAreTwoToFourAndSaved) {
    const PlayersCase& c = GetParam();
    // Called without any panel frame, so the clamping and the save belong to the setter and not to
    // the drawing.
    DevControlPanel::setLocalPlayers(c.typed);
    EXPECT_EQ(UserData::get().playerIndexPool.getCount(), c.count);
    EXPECT_TRUE(userDataSaved());
}

INSTANTIATE_TEST_SUITE_P(Typed, PanelPlayers,
                         testing::Values(PlayersCase{"Seven", 7, 4}, PlayersCase{"One", 1, 2}, PlayersCase{"Three", 3, 3},
                                         PlayersCase{"Negative", -5, 2}),
                         [](const testing::TestParamInfo<PlayersCase>& info) { return std::string(info.param.name); });

// A port out of range is refused, not clamped like the player count: 65536 keeps the old port and
// stores nothing, while 1 and 65535 are still taken.
struct PortCase {
    const char* name;
    int32_t port;
    bool taken;
};

class PanelPort : public FrontEnd, public testing::WithParamInterface<PortCase> {};

TEST_P(PanelPort, PortsOutsideOneTo65535AreRefused) {
    const PortCase& c = GetParam();
    // A valid port that no row tries, so a refused value is seen to leave it alone.
    UserData::get().m_online.m_serverPort = 4000;
    EXPECT_EQ(DevControlPanel::setServerPort(c.port), c.taken);
    EXPECT_EQ(UserData::get().m_online.m_serverPort, c.taken ? c.port : 4000);
    // The file must appear exactly when the port was taken; a refusal does not write the old value
    // again.
    EXPECT_EQ(userDataSaved(), c.taken);
}

INSTANTIATE_TEST_SUITE_P(Ports, PanelPort,
                         testing::Values(PortCase{"Zero", 0, false}, PortCase{"One", 1, true}, PortCase{"Highest", 65535, true},
                                         PortCase{"TooHigh", 65536, false}, PortCase{"Negative", -1, false}),
                         [](const testing::TestParamInfo<PortCase>& info) { return std::string(info.param.name); });

TEST_F(FrontEnd, TheServerAddressStaysWithinItsBuffer) {
    // Longer than the address buffer. The stored text is cut to kAddressBytes - 1 characters,
    // which leaves one byte for the terminating zero.
    const std::string longAddress(2000, 'a');
    DevControlPanel::setServerAddress(longAddress.c_str());
    EXPECT_EQ(UserData::get().m_online.m_serverAdress.size(), static_cast<size_t>(DevControlPanel::kAddressBytes - 1));
    // A short address after the long one shows that nothing of the earlier text stays behind it.
    DevControlPanel::setServerAddress("10.0.0.1");
    EXPECT_EQ(UserData::get().m_online.m_serverAdress, "10.0.0.1");
}

TEST_F(FrontEnd, TheGameModeIsWrittenWithinZeroToOne) {
    // Pairs of typed and stored value: both ends of the range pass unchanged, -3 rises to 0 and 9
    // drops to 1.
    for (const auto& [typed, stored] : {std::pair{-3, 0}, std::pair{0, 0}, std::pair{1, 1}, std::pair{9, 1}}) {
        DevControlPanel::setGameMode(typed);
        EXPECT_EQ(UserData::get().playerIndexPool.mode, stored) << typed;
    }
}

} // namespace
