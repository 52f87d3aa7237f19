// The meta state's frame and its frame of reference: the state table (each state's name, menu and
// group), the life cycle (load, start, stop, unload), one frame's steps, entering a state, and the
// dispatch of entry actions and rules to the group that holds the state. The groups live in
// MetaStateMgrLoading.cpp (start-up and loading jobs), MetaStateMgrFrontEnd.cpp (the front-end
// screens and the menu list), MetaStateMgrOnline.cpp (the online session) and MetaStateMgrGame.cpp
// (in-game, editor and leaving states).

#include "game/meta/MetaStateMgr.h"

#include "engine/app/Application.h"
#include "engine/core/device/DeviceMgr.h"
#include "engine/core/hash/HashedName.h"
#include "engine/core/log/Log.h"
#include "engine/ecs/World.h"
#include "engine/graphics/SpriteBatcher.h"
#include "engine/input/InputMgr.h"
#include "engine/resources/LoadingThread.h"
#include "engine/text/TextView.h"
#include "engine/time/Date.h"
#include "engine/time/TimeMgr.h"
#include "game/meta/BattleArenaSetupMenu.h"
#include "game/meta/BlackScreen.h"
#include "game/meta/ColoredBGDrawable.h"
#include "game/meta/CouchGameSetupMenu.h"
#include "game/meta/DevControlPanel.h"
#include "game/meta/GameViewMgr.h"
#include "game/meta/GenericErrorMenu.h"
#include "game/meta/LearnPopupSession.h"
#include "game/meta/LoadingMenu.h"
#include "game/meta/LogosMenu.h"
#include "game/meta/MainMenu.h"
#include "game/meta/MenuFG.h"
#include "game/meta/MenuUtils.h"
#include "game/meta/MenuViewMgr.h"
#include "game/meta/MetaEditor.h"
#include "game/meta/MetaStateMgrInternal.h"
#include "game/meta/NewLeaguePopup.h"
#include "game/meta/SavedPlayerRecords.h"
#include "game/meta/SecretCodeMenu.h"
#include "game/online/ComMgr.h"
#include "game/online/OnlineMgr.h"
#include "game/playerdata/SaveGame.h"
#include "game/playerdata/UserData.h"
#include "game/presentation/Display3DDependency.h"
#include "game/rules/MatchEventServices.h"
#include "game/rules/PlayerSlots.h"
#include "game/meta/MetaEngine.h"
#include "game/world/GameParams.h"
#include "game/hud/GameUIHost.h"
#include "game/online/NetworkClock.h"
#include "game/online/LeagueNetworkServices.h"
#include "game/online/SkinNetworkServices.h"
#include "game/meta/MetaNotificationServices.h"

#include <algorithm>

MetaStateMgr* MetaStateMgr::s_instance = nullptr;

// The in-game interface's way out of a game: the meta state's.
class MetaStateMgr::UIHost : public GameUIHost {
public:
    explicit UIHost(MetaStateMgr& meta) : m_meta(meta) {}
    // A game that is over goes back to the menus by the league screen while the network date is
    // known; otherwise (or left before its end) through the leaving state to the main menu.
    void leaveGame() override {
        GameUIHost::leaveGame();
        const bool over = m_meta.m_gameViewMgr && m_meta.m_gameViewMgr->getEngine().isGameOver();
        if (over && m_meta.isNetworkDateValid()) m_meta.leaveGameToMenus();
        else m_meta.leaveGame();
    }
    void showLearnEndPopup() override {
        GameUIHost::showLearnEndPopup();
        m_meta.showLearnEndPopup();
    }
    void startNextLesson() override {
        GameUIHost::startNextLesson();
        m_meta.sendGameStart(false);
    }
    void leaveGameToMenus() override {
        GameUIHost::leaveGameToMenus();
        m_meta.leaveGameToMenus();
    }
    void sendGameStart(bool newSetup) override {
        GameUIHost::sendGameStart(newSetup);
        m_meta.sendGameStart(newSetup);
    }
    void setArenaReward(int32_t medals) override {
        GameUIHost::setArenaReward(medals);
        m_meta.setPendingArenaReward(medals);
    }
    Kesto::GameElement* getMenuBackground() override { return m_meta.getMenuBackground(); }

private:
    MetaStateMgr& m_meta;
};

namespace {

using M = MetaStateMgr;
using G = MetaStateMgr::StateGroup;

// Each state's name (logged on entry), the menu it shows on entry and the group whose source file
// holds its entry actions and its rule. A new state adds its row here, in the order of the enum.
struct StateInfo {
    const char* name;
    M::MenuId view;
    G group;
};
constexpr StateInfo kStates[M::kStateCount + 1] = {
    {"", M::kNoMenu, G::kNone},
    {"STARTUP_MUSIC_LOADING", M::kLogosMenu, G::kLoading},                                 // 1
    {"DEV_CONTROL_PANEL", M::kNoMenu, G::kLoading},                                        // 2
    {"STARTUP_LOGOS", M::kLogosMenu, G::kLoading},                                         // 3
    {"STARTUP_RESOURCES_LOADING", M::kLoadingScreen, G::kLoading},                         // 4
    {"WHATS_NEW", M::kWhatsNewMenu, G::kFrontEnd},                                         // 5
    {"TERMS", M::kPrivacyMenu, G::kFrontEnd},                                              // 6
    {"ACCEPT MULTI", M::kAcceptMultiMenu, G::kFrontEnd},                                   // 7
    {"GENERIC ERROR", M::kGenericErrorMenu, G::kFrontEnd},                                 // 8
    {"MAIN_MENU_SCREEN", M::kMainMenu, G::kFrontEnd},                                      // 9
    {"MAIN_MENU_TUTORIAL_SCREEN", M::kMainMenuTutorial, G::kFrontEnd},                     // 10
    {"LEVEL_LOADING", M::kLoadingScreen, G::kLoading},                                     // 11
    {"GAME_RESOURCES_LOADING", M::kLoadingScreen, G::kLoading},                            // 12
    {"EDITOR_RESOURCES_LOADING", M::kLoadingScreen, G::kLoading},                          // 13
    {"CONNECTING_TO_SERVER", M::kLoadingScreen, G::kOnline},                               // 14
    {"LOBBY_SELECTION", M::kLobbyMenu, G::kOnline},                                        // 15
    {"PARTY_HELP_SCREEN", M::kPartyHelpMenu, G::kFrontEnd},                                // 16
    {"OPTIONS", M::kOptionsMenu, G::kFrontEnd},                                            // 17
    {"LANGUAGE_SCREEN", M::kLanguageMenu, G::kFrontEnd},                                   // 18
    {"SAVESLOTS_SCREEN", M::kSaveSlotsMenu, G::kFrontEnd},                                 // 19
    {"TITLE_SCREEN", M::kTitleMenu, G::kFrontEnd},                                         // 20
    {"TUTORIAL", M::kTutorialMenu, G::kFrontEnd},                                          // 21
    {"CONTROLS", M::kControlsMenu, G::kFrontEnd},                                          // 22
    {"CREDITS", M::kCreditsMenu, G::kFrontEnd},                                            // 23
    {"EULA", M::kEulaMenu, G::kFrontEnd},                                                  // 24
    {"SECRET CODE MENU", M::kSecretCodeMenu, G::kOnline},                                  // 25
    {"JOINING_ROOM", M::kConnectionScreen, G::kOnline},                                    // 26
    {"INITIALIZING_ROOM", M::kLoadingScreen, G::kOnline},                                  // 27
    {"JOINING_BATTLE_ARENA", M::kBattleArenaSetupMenu, G::kOnline},                        // 28
    {"MEDALS_LEAGUE_MENU", M::kMedalsLeagueMenu, G::kFrontEnd},                            // 29
    {"GAME_SETUP_ONLINE", M::kOnlineGameSetupMenu, G::kOnline},                            // 30
    {"GAME_SETUP_COUCH", M::kCouchGameSetupMenu, G::kFrontEnd},                            // 31
    {"GAME_SETUP_BATTLE_ARENA", M::kBattleArenaSetupMenu, G::kOnline},                     // 32
    {"INGAME_SETTINGS", M::kInGameSettingsMenu, G::kFrontEnd},                             // 33
    {"POWERUP_CHOICE", M::kPowerUpChoiceMenu, G::kFrontEnd},                               // 34
    {"POWERDOWN_CHOICE", M::kPowerDownChoiceMenu, G::kFrontEnd},                           // 35
    {"POWERUP_DESCRIPTION", M::kPowersUpHelpMenu, G::kFrontEnd},                           // 36
    {"POWERDOWN_DESCRIPTION", M::kGhostsHelpMenu, G::kFrontEnd},                           // 37
    {"SKIN_CHOICE", M::kSkinChoiceMenu, G::kFrontEnd},                                     // 38
    {"LEAGUE_HELP_MENU", M::kLeagueHelpMenu, G::kFrontEnd},                                // 39
    {"LEAGUE_HISTORY_MENU", M::kLeagueHistoryMenu, G::kFrontEnd},                          // 40
    {"SKIN_PLAYER_WEEKLY_GIFT", M::kSkinPlayerWeeklyGiftMenu, G::kFrontEnd},               // 41
    {"SKIN_PLAYER_WEEKLY_GIFT_HELP_MENU", M::kSkinPlayerWeeklyGiftHelpMenu, G::kFrontEnd}, // 42
    {"CUSTOMIZATION_MENU", M::kCustomizationMenu, G::kFrontEnd},                           // 43
    {"CUSTOMIZATION_MENU_LOADING", M::kLoadingScreen, G::kLoading},                        // 44
    {"INITIALIZING_LEVEL", M::kLoadingScreen, G::kGame},                                   // 45
    {"PLAYING_SOLO", M::kNoMenu, G::kGame},                                                // 46
    {"EDITING", M::kNoMenu, G::kGame},                                                     // 47
    {"WAITING_ALLPLAYERSREADY", M::kLoadingScreen, G::kGame},                              // 48
    {"WAITING_ALLPLAYERSREADY2", M::kLoadingScreen, G::kGame},                             // 49
    {"WAITING_ALLPLAYERSREADY3", M::kBlackScreen, G::kGame},                               // 50
    {"READING_RULES", M::kTutorialMenu, G::kGame},                                         // 51
    {"AFTER_READING_RULES", M::kBlackScreen, G::kGame},                                    // 52
    {"PLAYING_MULTI", M::kNoMenu, G::kGame},                                               // 53
    {"PLAYING_EMERGENCY_SOLO", M::kNoMenu, G::kGame},                                      // 54
    {"CHANGING_LEVEL", M::kLoadingScreen, G::kLoading},                                    // 55
    {"APPLYING_EDITOR", M::kLoadingScreen, G::kLoading},                                   // 56
    {"LEAVING_GAME", M::kLoadingScreen, G::kGame},                                         // 57
    {"LEARN_START_POPUP", M::kLearnIntroPopup, G::kGame},                                  // 58
    {"LEARN_END_POPUP", M::kLearnTriumphPopup, G::kGame},                                  // 59
};

// The order menus are unloaded and deleted in: the ones the job made, then those of load.
constexpr M::MenuId kDeletionOrder[] = {
    M::kMainMenu,
    M::kMainMenuTutorial,
    M::kLobbyMenu,
    M::kPartyHelpMenu,
    M::kOptionsMenu,
    M::kCreditsMenu,
    M::kPrivacyMenu,
    M::kWhatsNewMenu,
    M::kLanguageMenu,
    M::kSaveSlotsMenu,
    M::kTitleMenu,
    M::kAcceptMultiMenu,
    M::kGenericErrorMenu,
    M::kEulaMenu,
    M::kTutorialMenu,
    M::kControlsMenu,
    M::kBattleArenaSetupMenu,
    M::kMedalsLeagueMenu,
    M::kOnlineGameSetupMenu,
    M::kCouchGameSetupMenu,
    M::kInGameSettingsMenu,
    M::kPowerUpChoiceMenu,
    M::kPowerDownChoiceMenu,
    M::kGhostsHelpMenu,
    M::kPowersUpHelpMenu,
    M::kLeagueHelpMenu,
    M::kLeagueHistoryMenu,
    M::kSkinPlayerWeeklyGiftMenu,
    M::kSkinPlayerWeeklyGiftHelpMenu,
    M::kCustomizationMenu,
    M::kSkinChoiceMenu,
    M::kSecretCodeMenu,
    M::kLogosMenu,
    M::kBlackScreen,
    M::kLoadingScreen,
    M::kConnectionScreen,
    M::kLearnIntroPopup,
    M::kLearnTriumphPopup,
};
static_assert(sizeof kDeletionOrder / sizeof kDeletionOrder[0] == M::kMenuCount, "every menu is deleted once");

} // namespace

using namespace MetaStateMgrDetail;

MetaStateMgr::MetaStateMgr() : MetaStateMgr(nullptr) {}

MetaStateMgr::MetaStateMgr(std::unique_ptr<MetaEngine> engine) {
    // Published before the managers are made: they and the jobs find the meta state through it.
    s_instance = this;
    m_menuViewMgr = std::make_unique<MenuViewMgr>();
    m_gameViewMgr = engine ? std::make_unique<GameViewMgr>(std::move(engine)) : std::make_unique<GameViewMgr>();
    m_ownEditor = MetaEditor::create();
    m_ownEditor->init(&m_gameViewMgr->getEngine().getEntityWorld());
    m_editor = m_ownEditor.get();
    m_controlPanel = std::make_unique<DevControlPanel>();
    m_networkClock = std::make_unique<NetworkClock>();
    m_leagueServices = std::make_unique<LeagueNetworkServices>(*m_networkClock);
    m_skinServices = std::make_unique<SkinNetworkServices>(*m_networkClock);
    m_notificationServices = std::make_unique<MetaNotificationServices>(*this);
    setPlayerRecords(nullptr);
    m_uiHost = std::make_unique<UIHost>(*this);
    GameUIHost::install(m_uiHost.get());
    // The next game's parameters name the level and the seed of the match; the events and the
    // transport reach the clocks, the heartbeat and the setup screens.
    bindOnlineHooks();
}

MetaStateMgr::~MetaStateMgr() {
    // Nothing a job uses may go before the job has ended.
    m_stopRequested.store(true, std::memory_order_release);
    joinJobThread();
    MatchEventServices& match = MatchEventServices::get();
    match.levelNameTarget = nullptr;
    match.matchSeedTarget = nullptr;
    unbindOnlineHooks();
    if (&GameUIHost::get() == m_uiHost.get()) GameUIHost::install(nullptr);
    // The menu view manager first: it owns no view and leaves them alone.
    m_menuViewMgr.reset();
    for (MetaMenu*& menu : m_menus) {
        delete menu;
        menu = nullptr;
    }
    NewLeaguePopup::destroyShared();
    // The online manager forgets the transport before it goes.
    if (OnlineMgr* online = &m_gameViewMgr->getEngine().getOnlineMgr(); online->getComMgr() == m_comMgr.get())
        online->setComMgr(nullptr);
    // The editor's levels hold entities of the game state's world: they go first.
    m_editor = nullptr;
    m_ownEditor.reset();
    m_gameViewMgr.reset();
    m_menuBackground.reset();
    m_menuFG.reset();
    m_levelSfx.unload();
    if (s_instance == this) s_instance = nullptr;
}

const char* MetaStateMgr::getStateName(int32_t state) {
    return state >= 1 && state <= kStateCount ? kStates[state].name : "";
}

MetaStateMgr::MenuId MetaStateMgr::getStateView(int32_t state) {
    return state >= 1 && state <= kStateCount ? kStates[state].view : kNoMenu;
}

LoadingMenu* MetaStateMgr::getLoadingScreen() const { return static_cast<LoadingMenu*>(m_menus[kLoadingScreen]); }

Kesto::GameElement* MetaStateMgr::getStartupView() const { return m_menus[kLogosMenu]; }

void MetaStateMgr::setTransitionKind(MenuTransition kind) { m_menuViewMgr->setTransitionKind(static_cast<int32_t>(kind)); }

MenuTransition MetaStateMgr::getTransitionKind() const { return static_cast<MenuTransition>(m_menuViewMgr->getTransitionKind()); }

void MetaStateMgr::setMenuLayers(std::unique_ptr<Kesto::GameElement> background, std::unique_ptr<Kesto::GameElement> foreground) {
    m_menuBackground = std::move(background);
    m_menuFG = std::move(foreground);
}

void MetaStateMgr::load() {
    GameState::load();
    m_scene3D.load();
    // 3D objects inside menus find the pipeline through the engine's registry.
    MenuUtils::registerNames();
    Display3DDependency::enter(m_gameViewMgr->getEngine().getEntityWorld(), &m_scene3D.getPipeline());
    m_menuViewMgr->load();
    m_menus[kLogosMenu] = new LogosMenu();
    m_menus[kLogosMenu]->load();
    m_menus[kLogosMenu]->start();
    m_menus[kBlackScreen] = new BlackScreen();
    m_menus[kBlackScreen]->load();
    m_menus[kBlackScreen]->start();
    // The shared background and foreground of the menus, unless the owner supplied its own.
    if (!m_menuBackground) m_menuBackground = std::make_unique<ColoredBGDrawable>(Kesto::HashedName("MENU_Fond_set").value);
    if (!m_menuFG) m_menuFG = std::make_unique<MenuFG>(Kesto::HashedName("MENU_FG_set").value);
    m_menuBackground->load();
    m_menuBackground->start();
    if (auto* foreground = dynamic_cast<MenuFG*>(m_menuFG.get())) foreground->setComMgr(m_comMgr.get());
    m_menuFG->load();
    m_menuFG->start();
    m_menus[kLoadingScreen] = new LoadingMenu("NEW_MENU_Loading_set");
    m_menus[kLoadingScreen]->load();
    m_menus[kConnectionScreen] = new LoadingMenu("MENU_LoadingWifi_set");
    m_menus[kConnectionScreen]->load();
    m_menus[kLearnIntroPopup] = new LearnPopupSession("STR_LEARN_INTRO_TITLE", "STR_LEARN_INTRO_DESC");
    m_menus[kLearnIntroPopup]->load();
    m_menus[kLearnTriumphPopup] = new LearnPopupSession("STR_LEARN_TRIUMPH_TITLE", "STR_LEARN_TRIUMPH_DESC");
    m_menus[kLearnTriumphPopup]->load();
    // A save slot's language, applied when the slot is chosen, reaches every menu's texts.
    SaveGame::get().setTextRefresher([] {
        if (MetaStateMgr* meta = MetaStateMgr::getInstance()) meta->refreshTexts();
    });
}

void MetaStateMgr::deleteMenu(MenuId menu) {
    MetaMenu*& slot = m_menus[static_cast<size_t>(menu)];
    if (!slot) return;
    slot->unload();
    delete slot;
    slot = nullptr;
}

void MetaStateMgr::unload() {
    // A job still making menus ends first.
    m_stopRequested.store(true, std::memory_order_release);
    joinJobThread();
    m_menuViewMgr->setBackgroundElement(nullptr);
    m_menuViewMgr->unload();
    m_levelSfx.unload();
    m_music.unload();
    m_musicLoaded.store(0, std::memory_order_release);
    for (MenuId menu : kDeletionOrder) {
        if (menu == kBlackScreen) {
            deleteMenu(menu);
            // The background and the foreground go after the black screen.
            if (m_menuBackground) m_menuBackground->unload();
            if (m_menuFG) m_menuFG->unload();
            continue;
        }
        deleteMenu(menu);
    }
    // The league popup outlives the main menus that listen to it (they let go as they unload) and
    // goes with them here.
    NewLeaguePopup::destroyShared();
    GameState::unload();
    m_gameViewMgr->unload();
    Display3DDependency::enter(m_gameViewMgr->getEngine().getEntityWorld(), nullptr);
    m_scene3D.unload();
}

void MetaStateMgr::start() {
    GameState::start();
    m_stopRequested.store(false, std::memory_order_release);
    m_currentState = 0;
    m_nextMetaState = STARTUP_MUSIC_LOADING;
    m_menuViewMgr->setTransitionKind(MenuViewMgr::kDefaultKind);
    m_timeScale = 1.0f;
    m_gameTimeScale = 1.0f;
    if (UserData::get().m_online.online == 0) {
        if (Kesto::TimeMgr* time = Kesto::TimeMgr::getSingleton()) setGameClock(time->getSystemTimeUs());
    }
    m_menuViewMgr->start();
}

void MetaStateMgr::stop() {
    GameState::stop();
    if (Kesto::LoadingThread* loading = Kesto::LoadingThread::getInstance()) loading->stop();
    // The running job leaves at its next step; nothing is torn down under it.
    m_stopRequested.store(true, std::memory_order_release);
    joinJobThread();
    m_menuViewMgr->stop();
    // A level the engine holds goes first (also when a job was laying it out or changing it),
    // once; then the editor's levels, whose entities it may use.
    if (m_levelInstantiated || m_gameViewMgr->getEngine().getLevel()) unloadEngineLevel();
    if (isPlaying() || m_currentState == EDITING) {
        m_editor->releaseCreatedLevelEntities();
        m_editor->closeAllLevels();
    }
    SaveGame& save = SaveGame::get();
    save.getExtra().m_lastSaveSlotUsedBeforeACrash = 0;
    save.saveExtra();
    m_gameViewMgr->stop();
}

bool MetaStateMgr::isSafeToSave(int32_t metaState) {
    switch (metaState) {
    case STARTUP_MUSIC_LOADING:
    case STARTUP_LOGOS:
    case STARTUP_RESOURCES_LOADING:
    case SAVESLOTS_SCREEN:
    case TITLE_SCREEN:
        return false;
    default: return true;
    }
}

void MetaStateMgr::onPause() {
    onPauseOnline();
    if (!isSafeToSave()) return;
    SaveGame::get().saveAll(true);
}

void MetaStateMgr::setLoadProgress(uint32_t thousandths) {
    m_loadProgress.store(thousandths, std::memory_order_release);
    if (m_progressObserver) m_progressObserver(thousandths);
}

// --- Frames ---

bool MetaStateMgr::keyWentDown(int32_t code) const {
    Kesto::InputMgr* input = Kesto::InputMgr::getSingleton();
    return input && input->isButtonDown(Kesto::InputDevice::kKeyboard, code) &&
           !input->wasButtonDown(Kesto::InputDevice::kKeyboard, code);
}

int32_t MetaStateMgr::update(int64_t dt) {
    // 1. Time in state; the music once its bank is there. The 3D scene reads the frame step.
    m_timeInState += dt;
    m_scene3D.setFrameStepMs(static_cast<int32_t>(dt));
    if (isMusicLoaded()) m_music.execute(dt);
    // 2. Start-up guards, taken at the top of the frame.
    const bool startupMusic = m_currentState == STARTUP_MUSIC_LOADING || m_nextMetaState == STARTUP_MUSIC_LOADING;
    const bool startupLoading = startupMusic || m_currentState == STARTUP_RESOURCES_LOADING ||
                                m_nextMetaState == STARTUP_RESOURCES_LOADING;
    // 3. Services, except while the start-up jobs load them: the level sounds, the transport's
    // frame and the camera animations, which follow the game clock in every state.
    if (!startupLoading) {
        m_levelSfx.update(dt);
        if (m_comMgr) m_comMgr->exec();
        m_cameraAnimator.update(m_gameClock);
    }
    // 4. The freeze key (a developer key here: every player has a keyboard).
    if (useDevMenu() && keyWentDown(kFreezeKey)) m_active = !m_active;
    if (!m_active) return -1;
    // 5. The network clock and the menus.
    m_networkClock->update(dt);
    m_menuViewMgr->execute(dt);
    // 6. The game clock and the heartbeat.
    sendNetworkHeartbeat(static_cast<int64_t>(m_gameTimeScale * static_cast<float>(dt)));
    // 7. A requested change.
    if (m_nextMetaState != m_currentState) {
        if (!startupMusic) {
            const bool wasPlaying = isPlaying(static_cast<int32_t>(m_currentState));
            const bool willPlay = isPlaying(static_cast<int32_t>(m_nextMetaState));
            if (wasPlaying && !willPlay) m_music.playMenuLoop(0);
            if (!wasPlaying && willPlay) m_music.stopMusic();
        }
        m_currentState = m_nextMetaState;
        m_frameCount = 0;
        enterState(m_currentState);
    }
    // 8. The state's rule.
    runStateRule(m_currentState, dt);
    // 9.
    ++m_frameCount;
    // 10. Frame bounds and the players' connection states.
    if (!startupMusic) {
        const bool online = UserData::get().m_online.online != 0;
        const uint32_t state = m_currentState;
        const bool longFrames = online && (isPlaying(static_cast<int32_t>(state)) || state == JOINING_ROOM ||
                                           state == INITIALIZING_ROOM);
        if (Kesto::Application* app = Kesto::Application::getInstance()) app->setFrameTimeBounds(16, longFrames ? 200 : 150);
        if (online) PlayerSlots::get().refresh();
    }
    // 11. The scene's constant blocks for this frame, then the root element.
    m_scene3D.update(dt);
    return GameState::update(dt);
}

void MetaStateMgr::enterState(uint32_t state) {
    m_timeInState = 0;
    // The room and wifi banners show only in the states whose entry shows them again.
    if (auto* foreground = dynamic_cast<MenuFG*>(m_menuFG.get())) foreground->setBannersVisible(false, false);
    if (Kesto::Application* app = Kesto::Application::getInstance()) app->setIdleTimerEnabled(true);
    runEntryActions(state);
    const MenuId view = getStateView(static_cast<int32_t>(state));
    m_menuViewMgr->show(view == kNoMenu ? nullptr : m_menus[static_cast<size_t>(view)]);
    if (state >= WHATS_NEW && state <= kStateCount) Kesto::logMessage("%s\n", getStateName(static_cast<int32_t>(state)));
}

// --- One state group per source file ---

MetaStateMgr::StateGroup MetaStateMgr::getStateGroup(int32_t state) {
    return state >= 1 && state <= kStateCount ? kStates[state].group : StateGroup::kNone;
}

void MetaStateMgr::runEntryActions(uint32_t state) {
    switch (getStateGroup(static_cast<int32_t>(state))) {
    case StateGroup::kLoading: enterLoadingState(state); break;
    case StateGroup::kFrontEnd: enterFrontEndState(state); break;
    case StateGroup::kOnline: enterOnlineState(state); break;
    case StateGroup::kGame: enterGameState(state); break;
    case StateGroup::kNone: break;
    }
}
void MetaStateMgr::runStateRule(uint32_t state, int64_t dt) {
    switch (getStateGroup(static_cast<int32_t>(state))) {
    case StateGroup::kLoading: runLoadingRule(state, dt); break;
    case StateGroup::kFrontEnd: runFrontEndRule(state); break;
    case StateGroup::kOnline: runOnlineRule(state); break;
    case StateGroup::kGame: runGameRule(state, dt); break;
    case StateGroup::kNone: break;
    }
}

// --- What the rules share ---

bool MetaStateMgr::keyReleased(int32_t code) const {
    Kesto::InputMgr* input = Kesto::InputMgr::getSingleton();
    return input && !input->isButtonDown(Kesto::InputDevice::kKeyboard, code) &&
           input->wasButtonDown(Kesto::InputDevice::kKeyboard, code);
}

void MetaStateMgr::goTo(uint32_t state, MenuTransition kind) {
    setTransitionKind(kind);
    setNextState(state);
}

GenericErrorMenu* MetaStateMgr::getErrorMenu() const { return static_cast<GenericErrorMenu*>(m_menus[kGenericErrorMenu]); }

void MetaStateMgr::showError(const char* titleKey, const char* textKey) {
    if (GenericErrorMenu* error = getErrorMenu()) error->setMessage(titleKey, textKey);
}

void MetaStateMgr::playMenuLoop() { m_music.playMenuLoop(0); }

void MetaStateMgr::setComMgr(std::unique_ptr<ComMgr> transport) {
    OnlineMgr& online = m_gameViewMgr->getEngine().getOnlineMgr();
    if (online.getComMgr() == m_comMgr.get()) online.setComMgr(nullptr);
    m_comMgr = std::move(transport);
    // The room-code screen and the room banner read and write the transport's code.
    if (auto* code = dynamic_cast<SecretCodeMenu*>(m_menus[kSecretCodeMenu])) code->setComMgr(m_comMgr.get());
    if (auto* foreground = dynamic_cast<MenuFG*>(m_menuFG.get())) foreground->setComMgr(m_comMgr.get());
}

void MetaStateMgr::setEditor(MetaEditor* editor) { m_editor = editor ? editor : m_ownEditor.get(); }

void MetaStateMgr::paintState(Kesto::Graphic* graphic) {
    if (!isVisible() || !graphic) return;
    if (isPlaying()) {
        m_gameViewMgr->paint(graphic);
        return;
    }
    Kesto::Graphic* batcher = graphic->getSpriteBatcher();
    Kesto::Graphic* target = batcher ? batcher : graphic;
    if (batcher) batcher->beginPaint();
    target->pushState();
    if (Kesto::DeviceMgr* device = Kesto::DeviceMgr::getSingleton()) {
        target->translate(static_cast<float>(device->getLogicalWidth()) * 0.5f,
                          static_cast<float>(device->getLogicalHeight()) * 0.5f, 0.0f);
    }
    m_menuViewMgr->paint(target);
    target->popState();
    if (batcher) batcher->endPaint();
    Kesto::DeviceMgr* device = Kesto::DeviceMgr::getSingleton();
    const float width = device ? static_cast<float>(device->getLogicalWidth()) : 0.0f;
    const float height = device ? static_cast<float>(device->getLogicalHeight()) : 0.0f;
    if (m_currentState == DEV_CONTROL_PANEL) {
        // The control panel is drawn over an opaque black screen.
        graphic->pushState();
        graphic->setColor(0.0f, 0.0f, 0.0f);
        graphic->setAlpha(1.0f);
        graphic->fillRect(0.0f, 0.0f, width, height);
        graphic->popState();
    } else if (m_currentState == EDITING) {
        m_editor->renderLevel(graphic, width, height);
    }
}

// --- Network date, texts, records, menus ---

bool MetaStateMgr::isNetworkDateValid() const { return m_networkClock->isSynchronised(); }

Kesto::Date MetaStateMgr::getNetworkDate() const {
    Kesto::Date date;
    if (!isNetworkDateValid()) return date;
    const Kesto::Date now = m_networkClock->getDate();
    date.year = now.year;
    date.month = now.month;
    date.day = now.day;
    return date;
}

bool MetaStateMgr::isNetworkDateBefore(const Kesto::Date& date) const {
    if (!isNetworkDateValid()) return false;
    const Kesto::Date now = m_networkClock->getDate();
    const int32_t mine[] = {now.year, now.month, now.day, now.hour, now.minutes, now.seconds};
    const int32_t theirs[] = {date.year, date.month, date.day, date.hour, date.minutes, date.seconds};
    for (size_t i = 0; i < 6; ++i) {
        // A field left unset counts as its start.
        const int32_t a = std::max(mine[i], 0), b = std::max(theirs[i], 0);
        if (a != b) return a < b;
    }
    return false;
}

bool MetaStateMgr::isGameStartable() const {
    if (UserData::get().playerIndexPool.mode == PlayerIndexPool::kModeLearn) return true;
    MetaEngine& engine = m_gameViewMgr->getEngine();
    const int32_t players = engine.getPlayerCount();
    return players > 1 || (players == 1 && engine.getHumanPlayerCount() >= 1);
}

void MetaStateMgr::refreshTexts() {
    Kesto::TextView::reloadAll();
    // The league countdown is written in the new language at once.
    m_networkClock->formatCountdown(0, m_networkClock->secondsUntilLeagueEnd(), true);
}

void MetaStateMgr::refreshMenuTexts() {
    for (MenuId menu : {kOptionsMenu, kLanguageMenu}) {
        if (MetaMenu* made = m_menus[static_cast<size_t>(menu)]) made->rebuildDrawable();
    }
}

void MetaStateMgr::setPlayerRecords(MetaPlayerRecords* records) {
    m_playerRecords = records ? records : &SavedPlayerRecords::get();
}

void NotWiredPlayerRecords::reportLeagueRankings() {
    Kesto::logMessage("[meta] no league manager is wired in: the league rankings are not reported\n");
}

bool NotWiredPlayerRecords::hasCurrentLeagueEnded(const Kesto::Date* networkDate) {
    (void)networkDate;
    Kesto::logMessage("[meta] no league manager is wired in: the current league is taken as running\n");
    return false;
}

int32_t NotWiredPlayerRecords::getWeeklyGiftPartType() {
    Kesto::logMessage("[meta] no weekly gift is wired in: the customization keeps its category\n");
    return -1;
}

CouchGameSetupMenu* MetaStateMgr::getCouchGameSetupMenu() const {
    return dynamic_cast<CouchGameSetupMenu*>(m_menus[kCouchGameSetupMenu]);
}

BattleArenaSetupMenu* MetaStateMgr::getBattleArenaSetupMenu() const {
    return dynamic_cast<BattleArenaSetupMenu*>(m_menus[kBattleArenaSetupMenu]);
}

MainMenu* MetaStateMgr::getMainMenu() const { return dynamic_cast<MainMenu*>(m_menus[kMainMenu]); }
