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
#include "engine/services/PlayersDataMgr.h"
#include "engine/time/TimeMgr.h"
#include "game/characters/PlayerServices.h"
#include "game/characters/input/BrovaInputMapper.h"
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
#include "game/meta/MainMenuTutorial.h"
#include "game/meta/MenuFG.h"
#include "game/meta/MenuUtils.h"
#include "game/meta/MenuViewMgr.h"
#include "game/meta/MetaEditor.h"
#include "game/meta/MetaStateMgrJob.h"
#include "game/meta/SaveSlotsMenu.h"
#include "game/meta/SavedPlayerRecords.h"
#include "game/meta/SecretCodeMenu.h"
#include "game/meta/TitleMenu.h"
#include "game/meta/TutorialMenu.h"
#include "game/meta/WhatsNewMenu.h"
#include "game/online/AchievementManager.h"
#include "game/online/ComMgr.h"
#include "game/online/OnlineMgr.h"
#include "game/playerdata/SaveGame.h"
#include "game/playerdata/UserData.h"
#include "game/presentation/CubeSkin.h"
#include "game/presentation/Display3DDependency.h"
#include "game/rules/GameMode.h"
#include "game/rules/MatchEventServices.h"
#include "game/rules/PlayerSlots.h"
#include "game/rules/events/EventMgr.h"
#include "game/world/EventPayloads.h"
#include "game/root/GameEngine.h"
#include "game/world/GameParams.h"
#include "game/level/Level.h"
#include "game/hud/GameUI.h"
#include "game/hud/GameUIHost.h"
#include "game/online/NetworkClock.h"
#include "game/online/LeagueNetworkServices.h"
#include "game/online/SkinNetworkServices.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>

MetaStateMgr* MetaStateMgr::s_instance = nullptr;

// The in-game interface's way out of a game: the meta state's.
class MetaStateMgr::UIHost : public GameUIHost {
public:
    explicit UIHost(MetaStateMgr& meta) : m_meta(meta) {}
    void leaveGame() override {
        GameUIHost::leaveGame();
        m_meta.leaveGame();
    }
    void showLearnEndPopup() override {
        GameUIHost::showLearnEndPopup();
        m_meta.showLearnEndPopup();
    }
    void startNextLesson() override {
        GameUIHost::startNextLesson();
        m_meta.sendGameStart(false);
    }

private:
    MetaStateMgr& m_meta;
};

namespace {

constexpr const char* kStateNames[MetaStateMgr::kStateCount + 1] = {
    "",
    "STARTUP_MUSIC_LOADING",
    "DEV_CONTROL_PANEL",
    "STARTUP_LOGOS",
    "STARTUP_RESOURCES_LOADING",
    "WHATS_NEW",
    "TERMS",
    "ACCEPT MULTI",
    "GENERIC ERROR",
    "MAIN_MENU_SCREEN",
    "MAIN_MENU_TUTORIAL_SCREEN",
    "LEVEL_LOADING",
    "GAME_RESOURCES_LOADING",
    "EDITOR_RESOURCES_LOADING",
    "CONNECTING_TO_SERVER",
    "LOBBY_SELECTION",
    "PARTY_HELP_SCREEN",
    "OPTIONS",
    "LANGUAGE_SCREEN",
    "SAVESLOTS_SCREEN",
    "TITLE_SCREEN",
    "TUTORIAL",
    "CONTROLS",
    "CREDITS",
    "EULA",
    "SECRET CODE MENU",
    "JOINING_ROOM",
    "INITIALIZING_ROOM",
    "JOINING_BATTLE_ARENA",
    "MEDALS_LEAGUE_MENU",
    "GAME_SETUP_ONLINE",
    "GAME_SETUP_COUCH",
    "GAME_SETUP_BATTLE_ARENA",
    "INGAME_SETTINGS",
    "POWERUP_CHOICE",
    "POWERDOWN_CHOICE",
    "POWERUP_DESCRIPTION",
    "POWERDOWN_DESCRIPTION",
    "SKIN_CHOICE",
    "LEAGUE_HELP_MENU",
    "LEAGUE_HISTORY_MENU",
    "SKIN_PLAYER_WEEKLY_GIFT",
    "SKIN_PLAYER_WEEKLY_GIFT_HELP_MENU",
    "CUSTOMIZATION_MENU",
    "CUSTOMIZATION_MENU_LOADING",
    "INITIALIZING_LEVEL",
    "PLAYING_SOLO",
    "EDITING",
    "WAITING_ALLPLAYERSREADY",
    "WAITING_ALLPLAYERSREADY2",
    "WAITING_ALLPLAYERSREADY3",
    "READING_RULES",
    "AFTER_READING_RULES",
    "PLAYING_MULTI",
    "PLAYING_EMERGENCY_SOLO",
    "CHANGING_LEVEL",
    "APPLYING_EDITOR",
    "LEAVING_GAME",
    "LEARN_START_POPUP",
    "LEARN_END_POPUP",
};

using M = MetaStateMgr;
constexpr M::MenuId kStateViews[M::kStateCount + 1] = {
    M::kNoMenu,
    M::kLogosMenu,                    // 1
    M::kNoMenu,                       // 2
    M::kLogosMenu,                    // 3
    M::kLoadingScreen,                // 4
    M::kWhatsNewMenu,                 // 5
    M::kPrivacyMenu,                  // 6
    M::kAcceptMultiMenu,              // 7
    M::kGenericErrorMenu,             // 8
    M::kMainMenu,                     // 9
    M::kMainMenuTutorial,             // 10
    M::kLoadingScreen,                // 11
    M::kLoadingScreen,                // 12
    M::kLoadingScreen,                // 13
    M::kLoadingScreen,                // 14
    M::kLobbyMenu,                    // 15
    M::kPartyHelpMenu,                // 16
    M::kOptionsMenu,                  // 17
    M::kLanguageMenu,                 // 18
    M::kSaveSlotsMenu,                // 19
    M::kTitleMenu,                    // 20
    M::kTutorialMenu,                 // 21
    M::kControlsMenu,                 // 22
    M::kCreditsMenu,                  // 23
    M::kEulaMenu,                     // 24
    M::kSecretCodeMenu,               // 25
    M::kConnectionScreen,             // 26
    M::kLoadingScreen,                // 27
    M::kBattleArenaSetupMenu,         // 28
    M::kMedalsLeagueMenu,             // 29
    M::kOnlineGameSetupMenu,          // 30
    M::kCouchGameSetupMenu,           // 31
    M::kBattleArenaSetupMenu,         // 32
    M::kInGameSettingsMenu,           // 33
    M::kPowerUpChoiceMenu,            // 34
    M::kPowerDownChoiceMenu,          // 35
    M::kPowersUpHelpMenu,             // 36
    M::kGhostsHelpMenu,               // 37
    M::kSkinChoiceMenu,               // 38
    M::kLeagueHelpMenu,               // 39
    M::kLeagueHistoryMenu,            // 40
    M::kSkinPlayerWeeklyGiftMenu,     // 41
    M::kSkinPlayerWeeklyGiftHelpMenu, // 42
    M::kCustomizationMenu,            // 43
    M::kLoadingScreen,                // 44
    M::kLoadingScreen,                // 45
    M::kNoMenu,                       // 46
    M::kNoMenu,                       // 47
    M::kLoadingScreen,                // 48
    M::kLoadingScreen,                // 49
    M::kBlackScreen,                  // 50
    M::kTutorialMenu,                 // 51
    M::kBlackScreen,                  // 52
    M::kNoMenu,                       // 53
    M::kNoMenu,                       // 54
    M::kLoadingScreen,                // 55
    M::kLoadingScreen,                // 56
    M::kLoadingScreen,                // 57
    M::kLearnIntroPopup,              // 58
    M::kLearnTriumphPopup,            // 59
};

constexpr const char* kMenuNames[M::kMenuCount] = {
    "BlackScreen",
    "LogosMenu",
    "OptionsMenu",
    "CreditsMenu",
    "PrivacyMenu",
    "WhatsNewMenu",
    "LanguageMenu",
    "SaveSlotsMenu",
    "TitleMenu",
    "AcceptMultiMenu",
    "GenericErrorMenu",
    "EulaMenu",
    "TutorialMenu",
    "ControlsMenu",
    "LobbyMenu",
    "PartyHelpMenu",
    "BattleArenaSetupMenu",
    "MedalsLeagueMenu",
    "OnlineGameSetupMenu",
    "CouchGameSetupMenu",
    "InGameSettingsMenu",
    "PowerUpChoiceMenu",
    "PowerDownChoiceMenu",
    "GhostsHelpMenu",
    "PowersUpHelpMenu",
    "LeagueHelpMenu",
    "LeagueHistoryMenu",
    "SkinPlayerWeeklyGiftMenu",
    "SkinPlayerWeeklyGiftHelpMenu",
    "CustomizationMenu",
    "SkinChoiceMenu",
    "MainMenu",
    "MainMenuTutorial",
    "NEW_MENU_Loading_set",
    "MENU_LoadingWifi_set",
    "SecretCodeMenu",
    "STR_LEARN_INTRO_TITLE",
    "STR_LEARN_TRIUMPH_TITLE",
};

// The menus the resources job makes, in order, with their creation costs (the bar's shares are the
// costs / 27).
struct MenuCost {
    M::MenuId menu;
    int32_t cost;
};
constexpr MenuCost kCreatedMenus[] = {
    {M::kMainMenu, 734},
    {M::kMainMenuTutorial, 620},
    {M::kLobbyMenu, 0},
    {M::kPartyHelpMenu, 620},
    {M::kOptionsMenu, 10},
    {M::kCreditsMenu, 12},
    {M::kPrivacyMenu, 12},
    {M::kWhatsNewMenu, 0},
    {M::kLanguageMenu, 12434},
    {M::kSaveSlotsMenu, 0},
    {M::kTitleMenu, 0},
    {M::kAcceptMultiMenu, 0},
    {M::kGenericErrorMenu, 10},
    {M::kEulaMenu, 14},
    {M::kTutorialMenu, 776},
    {M::kControlsMenu, 590},
    {M::kBattleArenaSetupMenu, 3412},
    {M::kMedalsLeagueMenu, 0},
    {M::kOnlineGameSetupMenu, 64},
    {M::kCouchGameSetupMenu, 62},
    {M::kInGameSettingsMenu, 28},
    {M::kPowerUpChoiceMenu, 22},
    {M::kPowerDownChoiceMenu, 10},
    {M::kSkinChoiceMenu, 674},
    {M::kPowersUpHelpMenu, 52},
    {M::kGhostsHelpMenu, 52},
    {M::kLeagueHelpMenu, 52},
    {M::kLeagueHistoryMenu, 30},
    {M::kSkinPlayerWeeklyGiftMenu, 36},
    {M::kSkinPlayerWeeklyGiftHelpMenu, 36},
    {M::kCustomizationMenu, 0},
    {M::kSecretCodeMenu, 16},
};
constexpr double kMenuCostDivisor = 27.0;
constexpr uint32_t kProgressWorld = 170;
constexpr uint32_t kProgressLevelSounds = 246;

// The order menus are unloaded and deleted in: the ones the job made, then those of load.
constexpr M::MenuId kDeletionOrder[] = {
    M::kMainMenu,          M::kMainMenuTutorial,        M::kLobbyMenu,
    M::kPartyHelpMenu,     M::kOptionsMenu,             M::kCreditsMenu,
    M::kPrivacyMenu,       M::kWhatsNewMenu,            M::kLanguageMenu,
    M::kSaveSlotsMenu,     M::kTitleMenu,               M::kAcceptMultiMenu,
    M::kGenericErrorMenu,  M::kEulaMenu,                M::kTutorialMenu,
    M::kControlsMenu,      M::kBattleArenaSetupMenu,    M::kMedalsLeagueMenu,
    M::kOnlineGameSetupMenu, M::kCouchGameSetupMenu,    M::kInGameSettingsMenu,
    M::kPowerUpChoiceMenu, M::kPowerDownChoiceMenu,     M::kGhostsHelpMenu,
    M::kPowersUpHelpMenu,  M::kLeagueHelpMenu,          M::kLeagueHistoryMenu,
    M::kSkinPlayerWeeklyGiftMenu, M::kSkinPlayerWeeklyGiftHelpMenu, M::kCustomizationMenu,
    M::kSkinChoiceMenu,    M::kSecretCodeMenu,          M::kLogosMenu,
    M::kBlackScreen,       M::kLoadingScreen,           M::kConnectionScreen,
    M::kLearnIntroPopup,   M::kLearnTriumphPopup,
};
static_assert(sizeof kDeletionOrder / sizeof kDeletionOrder[0] == M::kMenuCount, "every menu is deleted once");

// The job table: bound once at program start, done flags 0.
MetaStateMgrJob s_jobs[M::kJobCount];
struct JobTableBinder {
    JobTableBinder() {
        s_jobs[M::kJobLoadMusic].function = &MetaStateMgr::jobLoadMusic;
        s_jobs[M::kJobLoadResources].function = &MetaStateMgr::jobLoadResources;
        s_jobs[M::kJobLoadLevel].function = &MetaStateMgr::jobLoadLevel;
        s_jobs[M::kJobInstantiateLevel].function = &MetaStateMgr::jobInstantiateLevel;
        s_jobs[M::kJobLoadEditorResources].function = &MetaStateMgr::jobLoadEditorResources;
        s_jobs[M::kJobChangeLevel].function = &MetaStateMgr::jobChangeLevel;
        s_jobs[M::kJobApplyEditor].function = &MetaStateMgr::jobApplyEditor;
    }
} s_jobTableBinder;

// The one job thread, shared by all jobs.
Kesto::Thread& jobThread() {
    static Kesto::Thread thread;
    return thread;
}

const char* kTitleLoadingPercentage = "STR_UI_LOADING_PERCENTAGE";
const char* kTitleResourcesPercentage = "STR_UI_RESOURCES_LOADING_PERCENTAGE";

bool useDevMenu() { return getConfig().useDevMenu; }

} // namespace

MetaStateMgr::MetaStateMgr() : MetaStateMgr(nullptr) {}

MetaStateMgr::MetaStateMgr(std::unique_ptr<GameEngine> engine) {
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
    return state >= 1 && state <= kStateCount ? kStateNames[state] : "";
}

MetaStateMgr::MenuId MetaStateMgr::getStateView(int32_t state) {
    return state >= 1 && state <= kStateCount ? kStateViews[state] : kNoMenu;
}

int32_t MetaStateMgr::getMenuCost(MenuId menu) {
    for (const MenuCost& entry : kCreatedMenus) {
        if (entry.menu == menu) return entry.cost;
    }
    return 0;
}

LoadingMenu* MetaStateMgr::getLoadingScreen() const { return static_cast<LoadingMenu*>(m_menus[kLoadingScreen]); }

Kesto::GameElement* MetaStateMgr::getStartupView() const { return m_menus[kLogosMenu]; }

void MetaStateMgr::setTransitionKind(int32_t kind) { m_menuViewMgr->setTransitionKind(kind); }

int32_t MetaStateMgr::getTransitionKind() const { return m_menuViewMgr->getTransitionKind(); }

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
    case 1: case 3: case 4: case 19: case 20: return false;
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

// --- Jobs ---

bool MetaStateMgr::isJobDone(int32_t job) {
    if (job < 0 || job >= kJobCount) return false;
    return s_jobs[job].done.load(std::memory_order_acquire) == 1;
}

bool MetaStateMgr::isJobThreadStarted() { return jobThread().isStarted(); }

void MetaStateMgr::joinJobThread() { jobThread().join(); }

void MetaStateMgr::stopRunningJob() {
    if (!isJobThreadStarted()) return;
    const bool requestedBefore = m_stopRequested.exchange(true, std::memory_order_acq_rel);
    joinJobThread();
    if (!requestedBefore) m_stopRequested.store(false, std::memory_order_release);
}

Kesto::ThreadDesc MetaStateMgr::getJobThreadDesc() {
    Kesto::ThreadDesc desc;
    desc.stackSize = 65536;
    desc.name = "JobMgr::WorkerThread";
    desc.priority = 3;
    desc.policy = SCHED_FIFO;
    return desc;
}

int32_t MetaStateMgr::getAwaitedJob() const {
    switch (m_currentState) {
    case STARTUP_MUSIC_LOADING: return kJobLoadMusic;
    case STARTUP_RESOURCES_LOADING: return kJobLoadResources;
    case LEVEL_LOADING: return kJobLoadLevel;
    case GAME_RESOURCES_LOADING: return kJobInstantiateLevel;
    case EDITOR_RESOURCES_LOADING: return kJobLoadEditorResources;
    case CHANGING_LEVEL: return kJobChangeLevel;
    case APPLYING_EDITOR: return kJobApplyEditor;
    case CUSTOMIZATION_MENU_LOADING: return kJobLoadCustomization;
    default: return -1;
    }
}

void MetaStateMgr::startJob(int32_t job) {
    MetaStateMgrJob& record = s_jobs[job];
    // A job thread that ended (or is ending) is joined before the handle takes the next one.
    joinJobThread();
    // The animator's targets are the engine's cameras, which these jobs replace with the level:
    // the animator stops here, before the job thread touches them.
    if (job == kJobInstantiateLevel || job == kJobChangeLevel || job == kJobApplyEditor) m_cameraAnimator.stop();
    record.done.store(0, std::memory_order_release);
    if (!record.function) {
        record.done.store(1, std::memory_order_release);
        return;
    }
    if (!jobThread().start(&MetaStateMgrJob::threadFunc, &record, getJobThreadDesc())) {
        // Without a thread the work still has to be done: here, on this one.
        Kesto::logMessage("[meta] no job thread; job %d runs on the main thread\n", job);
        MetaStateMgrJob::threadFunc(&record);
    }
}

void MetaStateMgr::jobLoadMusic() {
    m_music.load();
    m_music.start();
    m_musicLoaded.store(1, std::memory_order_release);
}

void MetaStateMgr::jobLoadResources() {
    setLoadProgress(0);
    if (useDevMenu()) {
        m_devKeysEnabled = true;
        m_devStartDone = true;
        m_matchSeed = static_cast<uint32_t>(m_jobClock);
    }
    if (isStopRequested()) return;
    m_gameViewMgr->load();
    m_gameViewMgr->initWorldData();
    setLoadProgress(kProgressWorld);
    if (isStopRequested()) return;
    m_levelSfx.load();
    m_levelSfx.resetPause();
    setLoadProgress(kProgressLevelSounds);
    if (isStopRequested()) return;
    if (!useDevMenu()) createMenus();
    if (isStopRequested()) return;
    setLoadProgress(kProgressFull);
}

void MetaStateMgr::createMenus() {
    double progress = kProgressLevelSounds;
    int32_t costs = 0;
    for (const MenuCost& entry : kCreatedMenus) {
        // A stop between two menus leaves the ones made so far for unload to delete.
        if (isStopRequested()) return;
        const size_t index = static_cast<size_t>(entry.menu);
        if (m_menus[index]) continue;
        MetaMenu* menu = nullptr;
        switch (entry.menu) {
        case kWhatsNewMenu: menu = new WhatsNewMenu(); break;
        case kSaveSlotsMenu: menu = new SaveSlotsMenu(); break;
        case kTitleMenu: menu = new TitleMenu(); break;
        case kMainMenu: menu = new MainMenu(); break;
        case kMainMenuTutorial: menu = new MainMenuTutorial(); break;
        case kTutorialMenu: menu = new TutorialMenu(); break;
        case kGenericErrorMenu: menu = new GenericErrorMenu(); break;
        case kCouchGameSetupMenu: menu = new CouchGameSetupMenu(); break;
        case kSecretCodeMenu: menu = new SecretCodeMenu(); break;
        case kBattleArenaSetupMenu: menu = new BattleArenaSetupMenu(); break;
        default: menu = new MetaMenu(kMenuNames[index]); break;
        }
        m_menus[index] = menu;
        menu->load();
        costs += entry.cost;
        progress = kProgressLevelSounds + costs / kMenuCostDivisor;
        setLoadProgress(progress >= kProgressFull ? kProgressFull : static_cast<uint32_t>(progress));
    }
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

void MetaStateMgr::runEntryActions(uint32_t state) {
    LoadingMenu* loading = getLoadingScreen();
    switch (state) {
    case STARTUP_MUSIC_LOADING:
        if (loading) loading->setCancellable(false);
        startJob(kJobLoadMusic);
        [[fallthrough]];
    case STARTUP_LOGOS: {
        setTransitionKind(MenuViewMgr::kCut);
        SaveGame& save = SaveGame::get();
        if (!save.isProgressionLoaded()) save.selectSlot(1, true);
        break;
    }
    case STARTUP_RESOURCES_LOADING:
        if (loading) {
            loading->restartOverlay();
            loading->setTitleKey(kTitleLoadingPercentage);
        }
        setTransitionKind(MenuViewMgr::kCut);
        setLoadProgress(0);
        // The job may take the clock as the match seed; it reads this copy, not the running clock.
        m_jobClock = m_gameClock;
        startJob(kJobLoadResources);
        break;
    case 15: case 27: case 29: case 30: case 31: case 32: case 33: case 34: case 35: case 36: case 37: case 38:
    case 39: case 40: case 41: case 42: case 43:
        if (loading) loading->setCancellable(false);
        break;
    case LEAVING_GAME:
        if (EventMgr* events = EventMgr::getInstance()) {
            const uint16_t slot = m_comMgr ? static_cast<uint16_t>(m_comMgr->getLocalSlot()) : 0;
            events->postEvent(QuitGameEvent::make(slot, 0));
        }
        if (loading) {
            loading->setCancellable(false);
            loading->restartOverlay();
            loading->setTitleKey(kTitleLoadingPercentage);
        }
        setLoadProgress(0);
        break;
    case 28:
        if (loading) loading->setCancellable(true);
        break;
    case LEVEL_LOADING:
        m_levelLoadFailed.store(false, std::memory_order_release);
        startJob(kJobLoadLevel);
        if (loading) {
            loading->restartOverlay();
            loading->hidePercentage();
            loading->setTitleKey("");
        }
        break;
    case GAME_RESOURCES_LOADING: {
        GameEngine& engine = m_gameViewMgr->getEngine();
        // A level left in the engine goes before the next one takes its place.
        if (engine.getLevel() && engine.getLevel() != m_editor->getCurrentEditorLevel()) unloadEngineLevel();
        engine.setLevel(m_editor->getCurrentEditorLevel());
        setLoadProgress(0);
        m_levelLoadFailed.store(false, std::memory_order_release);
        startJob(kJobInstantiateLevel);
        if (loading) loading->setTitleKey(kTitleResourcesPercentage);
        break;
    }
    case EDITOR_RESOURCES_LOADING:
        setLoadProgress(0);
        startJob(kJobLoadEditorResources);
        restartLoadingTail();
        break;
    case INITIALIZING_LEVEL:
        if (loading) loading->restartOverlay();
        break;
    case PLAYING_SOLO:
    case PLAYING_MULTI:
        if (state == PLAYING_SOLO && UserData::get().playerIndexPool.mode == PlayerIndexPool::kModeBattle)
            SaveGame::get().getProgression().m_hasTriedQuickplay = true;
        if (state == PLAYING_MULTI) SaveGame::get().getProgression().m_hasTriedOnline = true;
        m_countdownStarted = false;
        m_gameViewMgr->getEngine().setGameTime(m_gameClock);
        m_gameViewMgr->startEngine();
        break;
    case EDITING:
        m_editor->enterEditing();
        break;
    case WAITING_ALLPLAYERSREADY:
        if (loading) loading->setCancellable(true);
        postPlayerReady(1);
        restartLoadingTail();
        break;
    case WAITING_ALLPLAYERSREADY2:
        if (loading) loading->setCancellable(false);
        if (!SaveGame::get().getProgression().m_hasRedRules && UserData::get().gameKind != UserData::kKindBattleArena) {
            if (EventMgr* events = EventMgr::getInstance()) {
                events->postEvent(ReadingRulesEvent::make(m_gameViewMgr->getEngine().getOnlineMgr().getLocalPlayerIndex(), m_gameClock, 1));
            }
        }
        postPlayerReady(2);
        break;
    case WAITING_ALLPLAYERSREADY3:
        postPlayerReady(3);
        break;
    case CHANGING_LEVEL:
        m_gameViewMgr->stopEngine();
        m_menuViewMgr->setBackgroundElement(m_menus[kBlackScreen]);
        setLoadProgress(0);
        if (loading) loading->setTitleKey(kTitleLoadingPercentage);
        startJob(kJobChangeLevel);
        break;
    case APPLYING_EDITOR:
        startJob(kJobApplyEditor);
        restartLoadingTail();
        break;
    case MAIN_MENU_SCREEN: case MAIN_MENU_TUTORIAL_SCREEN:
        setMenuBackgroundState(1);
        break;
    case CUSTOMIZATION_MENU_LOADING:
        startJob(kJobLoadCustomization);
        if (loading) loading->setTitleKey(kTitleLoadingPercentage);
        break;
    case 52:
        setTransitionKind(MenuViewMgr::kFade);
        break;
    default:
        break;
    }
    enterOnlineState(state);
}

void MetaStateMgr::runStateRule(uint32_t state, int64_t dt) {
    switch (state) {
    case STARTUP_MUSIC_LOADING:
        if (isJobDone(kJobLoadMusic)) {
            setTransitionKind(MenuViewMgr::kCut);
            setNextState(STARTUP_LOGOS);
        }
        break;
    case STARTUP_LOGOS:
        if (m_menus[kLogosMenu] && m_menus[kLogosMenu]->isFinished()) {
            setTransitionKind(MenuViewMgr::kCut);
            setNextState(STARTUP_RESOURCES_LOADING);
        }
        break;
    case STARTUP_RESOURCES_LOADING:
        updateResourcesLoading(dt);
        break;
    case WHATS_NEW:
        if (MetaMenu* whatsNew = m_menus[kWhatsNewMenu]; whatsNew && whatsNew->m_finished) {
            setTransitionKind(2);
            setNextState(whatsNew->m_nextState < 0 ? static_cast<uint32_t>(TITLE_SCREEN) : static_cast<uint32_t>(whatsNew->m_nextState));
        }
        break;
    case DEV_CONTROL_PANEL:
        updateControlPanel();
        break;
    case TERMS:
        if (MetaMenu* privacy = m_menus[kPrivacyMenu]; privacy && privacy->m_accepted) {
            if (privacy->m_nextOnlineMode == 1) ruleA();
            else if (privacy->m_nextOnlineMode == 0) ruleP();
            else goTo(MAIN_MENU_SCREEN, 4);
        }
        break;
    case ACCEPT_MULTI:
        if (MetaMenu* accept = m_menus[kAcceptMultiMenu]; accept && accept->m_accepted) goTo(MAIN_MENU_SCREEN, 2);
        break;
    case GENERIC_ERROR:
        if (MetaMenu* error = m_menus[kGenericErrorMenu]; error && error->m_finished) goTo(MAIN_MENU_SCREEN, 8);
        break;
    case MAIN_MENU_SCREEN:
        updateMainMenu();
        // The developer control panel, only where the developer menu is on; also where the menus
        // were never made.
        if (useDevMenu() && keyWentDown(kDevStartKey)) developerStart();
        break;
    case MAIN_MENU_TUTORIAL_SCREEN:
        updateFirstRunMainMenu();
        break;
    case PARTY_HELP_SCREEN:
        if (MetaMenu* help = m_menus[kPartyHelpMenu]; help && help->m_finished)
            goTo(static_cast<uint32_t>(help->m_returnState), 1);
        break;
    case OPTIONS:
        updateOptions();
        break;
    case LANGUAGE_SCREEN:
        if (MetaMenu* language = m_menus[kLanguageMenu]) {
            if (language->m_finished) goTo(static_cast<uint32_t>(language->m_returnState), 1);
            // The texts follow the new language.
            if (language->hasFlag(MetaMenu::kLanguageChangedFlag)) {
                language->clearFlag(MetaMenu::kLanguageChangedFlag);
                refreshTexts();
            }
        }
        break;
    case TUTORIAL:
        updateTutorial();
        break;
    case CONTROLS:
        updateControls();
        break;
    case CREDITS:
        if (MetaMenu* credits = m_menus[kCreditsMenu]; credits && credits->m_finished)
            goTo(static_cast<uint32_t>(credits->m_returnState), 4);
        break;
    case EULA:
        if (ruleG()) break;
        ruleS();
        if (MetaMenu* eula = m_menus[kEulaMenu]; eula && eula->m_finished) goTo(static_cast<uint32_t>(eula->m_returnState), 4);
        break;
    case MEDALS_LEAGUE_MENU:
        updateLeague();
        break;
    case GAME_SETUP_COUCH:
        updateSetupCouch();
        break;
    case INGAME_SETTINGS:
        updateInGameSettings();
        break;
    case POWERUP_CHOICE: case POWERDOWN_CHOICE: {
        if (ruleG()) break;
        ruleS();
        MetaMenu* choice = m_menus[state == POWERUP_CHOICE ? kPowerUpChoiceMenu : kPowerDownChoiceMenu];
        if (!choice) break;
        if (choice->m_backRequested) goTo(INGAME_SETTINGS, 1);
        if (choice->m_helpRequested) goTo(state == POWERUP_CHOICE ? POWERUP_DESCRIPTION : POWERDOWN_DESCRIPTION, 2);
        break;
    }
    case POWERUP_DESCRIPTION: case POWERDOWN_DESCRIPTION: case SKIN_CHOICE: {
        if (ruleG()) break;
        const MenuId menu = state == POWERUP_DESCRIPTION ? kPowersUpHelpMenu : state == POWERDOWN_DESCRIPTION ? kGhostsHelpMenu : kSkinChoiceMenu;
        const uint32_t back = state == POWERUP_DESCRIPTION ? POWERUP_CHOICE : state == POWERDOWN_DESCRIPTION ? POWERDOWN_CHOICE : INGAME_SETTINGS;
        if (MetaMenu* help = m_menus[menu]; help && help->m_finished) goTo(back, 1);
        break;
    }
    case LEAGUE_HELP_MENU:
        updateLeagueHelp();
        break;
    case LEAGUE_HISTORY_MENU:
        if (MetaMenu* history = m_menus[kLeagueHistoryMenu]; history && history->m_finished) goTo(MAIN_MENU_SCREEN, 1);
        break;
    case SKIN_PLAYER_WEEKLY_GIFT:
        updateWeeklyGift();
        break;
    case SKIN_PLAYER_WEEKLY_GIFT_HELP_MENU:
        updateWeeklyGiftHelp();
        break;
    case CUSTOMIZATION_MENU:
        if (MetaMenu* customization = m_menus[kCustomizationMenu]; customization && customization->m_finished)
            goTo(MAIN_MENU_SCREEN, 8);
        break;
    case CUSTOMIZATION_MENU_LOADING:
        if (isJobDone(kJobLoadCustomization)) goTo(CUSTOMIZATION_MENU, 4);
        break;
    case SAVESLOTS_SCREEN:
        updateSaveSlots();
        break;
    case TITLE_SCREEN:
        if (MetaMenu* title = m_menus[kTitleMenu]; title && title->m_startRequested) {
            setTransitionKind(2);
            setNextState(SAVESLOTS_SCREEN);
        }
        break;
    case LEVEL_LOADING:
        updateLevelLoading();
        break;
    case GAME_RESOURCES_LOADING:
        updateGameResourcesLoading(dt);
        break;
    case EDITOR_RESOURCES_LOADING:
        if (loadingDoneAfter(kJobLoadEditorResources, kLoadingMinimumMs)) setNextState(EDITING);
        break;
    case INITIALIZING_LEVEL:
        updateInitializingLevel();
        break;
    case PLAYING_SOLO:
    case PLAYING_EMERGENCY_SOLO:
        m_countdownStarted = true;
        if (isUIReadyForCountdown() && !hasUICountdownStarted()) startUICountdown();
        updatePlaying(dt);
        break;
    case PLAYING_MULTI:
        if (!isOnline() || (isPlayersDataOnline() && isTransportConnected())) {
            // The online ready countdown: every player reaches step 4, then the countdown starts.
            if (!hasUICountdownStarted()) {
                if (!m_countdownStarted) {
                    if (isUIReadyForCountdown()) {
                        postPlayerReady(4);
                        m_countdownStarted = true;
                    }
                }
                OnlineMgr& online = m_gameViewMgr->getEngine().getOnlineMgr();
                bool allReady = true;
                for (const OnlineMgr::PlayerRecord& player : online.getPlayers()) {
                    const OnlinePlayerInfo* record = online.findPlayer(player.key);
                    if (record && record->state < 4) allReady = false;
                }
                if (m_countdownStarted && allReady) {
                    startUICountdown();
                    for (const OnlineMgr::PlayerRecord& player : online.getPlayers()) {
                        if (OnlinePlayerInfo* record = online.findPlayer(player.key)) record->state = 0;
                    }
                }
            }
            updatePlaying(dt);
        } else {
            if (AchievementManager* achievements = AchievementManager::getInstance()) achievements->onLeaveGame();
            ruleH();
        }
        break;
    case EDITING:
        updateEditing(dt);
        break;
    case WAITING_ALLPLAYERSREADY:
        if (ruleG()) break;
        if (LoadingMenu* loading = getLoadingScreen(); loading && loading->isQuitRequested()) {
            m_levelSfx.stopAll();
            m_music.stopMusic();
            setNextState(LEAVING_GAME);
        } else {
            pullReceivedData();
            dispatchEvents();
            if (LoadingMenu* loading = getLoadingScreen()) loading->setQuitFocus(false);
            setNextState(INITIALIZING_LEVEL);
        }
        break;
    case WAITING_ALLPLAYERSREADY2:
        if (ruleG()) break;
        pullReceivedData();
        dispatchEvents();
        if (SaveGame::get().getProgression().m_hasRedRules || UserData::get().gameKind == UserData::kKindBattleArena) {
            setNextState(WAITING_ALLPLAYERSREADY3);
        } else {
            if (MetaMenu* tutorial = m_menus[kTutorialMenu]) tutorial->m_firstTime = true;
            setNextState(READING_RULES);
        }
        break;
    case WAITING_ALLPLAYERSREADY3:
        if (ruleG()) break;
        pullReceivedData();
        dispatchEvents();
        setNextState(PLAYING_MULTI);
        break;
    case READING_RULES:
        updateReadingRules();
        break;
    case AFTER_READING_RULES:
        if (ruleG()) break;
        if (m_menuViewMgr->isTransitionFinished()) {
            if (EventMgr* events = EventMgr::getInstance()) {
                events->postEvent(ReadingRulesEvent::make(m_gameViewMgr->getEngine().getOnlineMgr().getLocalPlayerIndex(), m_gameClock, 0));
            }
            const PlayerIndexPool& pool = UserData::get().playerIndexPool;
            if (isOnline()) setNextState(WAITING_ALLPLAYERSREADY3);
            else if (pool.mode == PlayerIndexPool::kModeLearn && PlayerSlots::get().levelIndex == 0) setNextState(LEARN_START_POPUP);
            else setNextState(PLAYING_SOLO);
        }
        break;
    case CHANGING_LEVEL:
        runLoadingOverlay(dt);
        if (loadingDoneAfter(kJobChangeLevel, kLoadingMinimumMs)) goTo(WAITING_ALLPLAYERSREADY, MenuViewMgr::kFade);
        break;
    case APPLYING_EDITOR:
        if (loadingDoneAfter(kJobApplyEditor, kLoadingMinimumMs)) goTo(WAITING_ALLPLAYERSREADY, MenuViewMgr::kFade);
        break;
    case LEAVING_GAME:
        updateLeavingGame(dt);
        break;
    case LEARN_START_POPUP:
        if (auto* popup = static_cast<LearnPopupSession*>(m_menus[kLearnIntroPopup]); !popup || popup->isClosed())
            setNextState(PLAYING_SOLO);
        break;
    case LEARN_END_POPUP:
        if (auto* popup = static_cast<LearnPopupSession*>(m_menus[kLearnTriumphPopup]); !popup || popup->isClosed()) ruleM();
        break;
    case CONNECTING_TO_SERVER: updateConnecting(); break;
    case LOBBY_SELECTION: updateLobby(); break;
    case SECRET_CODE_MENU: updateSecretCode(); break;
    case JOINING_ROOM: updateJoiningRoom(); break;
    case INITIALIZING_ROOM: updateInitializingRoom(); break;
    case JOINING_BATTLE_ARENA: updateArenaMatchmaking(); break;
    case GAME_SETUP_ONLINE: updateSetupOnline(); break;
    case GAME_SETUP_BATTLE_ARENA: updateSetupArena(); break;
    default:
        break;
    }
}

void MetaStateMgr::updateResourcesLoading(int64_t dt) {
    Kesto::PlayersDataMgr* players = Kesto::PlayersDataMgr::getSingleton();
    if (!m_authenticationRequested) {
        m_authenticationRequested = true;
        if (players) players->authenticate();
    }
    LoadingMenu* loading = getLoadingScreen();
    if (loading) {
        if (loading->isOverlayStopped()) loading->startOverlay();
        loading->setProgress(getLoadProgress());
        loading->rotateTips(dt);
    }
    if (!isJobDone(kJobLoadResources) || m_timeInState < kResourcesMinimumMs) return;
    if (loading && !loading->isStopped()) loading->stop();
    if (loading && !loading->isFinished()) return;
    if (useDevMenu()) {
        developerStart();
        return;
    }
    if (players && !players->isAuthenticationDone()) return;
    SaveGame& save = SaveGame::get();
    save.getProgression().m_hasSeenLogosOnce = true;
    save.saveProgressionData(false);
    if (m_menus[kLogosMenu]) m_menus[kLogosMenu]->unload();
    setTransitionKind(2);
    setNextState(TITLE_SCREEN);
}

void MetaStateMgr::updateSaveSlots() {
    MetaMenu* slots = m_menus[kSaveSlotsMenu];
    if (!slots || slots->m_chosenSlot < 1 || slots->m_chosenSlot > SaveGame::kSlotCount) return;
    const int32_t slot = slots->m_chosenSlot;
    SaveGame& save = SaveGame::get();
    save.selectSlot(slot, true);
    save.getExtra().m_lastSaveSlotUsedBeforeACrash = slot;
    save.saveExtra();
    const SaveProgressionData& progression = save.getProgression();
    uint32_t next = progression.m_hasTriedOutTutorial ? MAIN_MENU_SCREEN : MAIN_MENU_TUTORIAL_SCREEN;
    if (progression.isOutdated()) {
        if (MetaMenu* whatsNew = m_menus[kWhatsNewMenu]) whatsNew->m_nextState = static_cast<int32_t>(next);
        next = WHATS_NEW;
    }
    setTransitionKind(2);
    setNextState(next);
    m_playerRecords->reportLeagueRankings();
}

void MetaStateMgr::developerStart() {
    if (!m_devStartDone) {
        m_devKeysEnabled = true;
        m_devStartDone = true;
        m_matchSeed = static_cast<uint32_t>(m_gameClock);
    }
    // State 2 starts without entry actions.
    m_frameCount = 0;
    m_currentState = m_nextMetaState = DEV_CONTROL_PANEL;
    OnlineData& online = UserData::get().m_online;
    online.m_serverAdress = getConfig().MainServerAddress;
    online.m_serverPort = getConfig().MainServerPort;
    m_gameViewMgr->start();
}

// --- Front-end rules ---

bool MetaStateMgr::keyReleased(int32_t code) const {
    Kesto::InputMgr* input = Kesto::InputMgr::getSingleton();
    return input && !input->isButtonDown(Kesto::InputDevice::kKeyboard, code) &&
           input->wasButtonDown(Kesto::InputDevice::kKeyboard, code);
}

void MetaStateMgr::goTo(uint32_t state, int32_t kind) {
    setTransitionKind(kind);
    setNextState(state);
}

GenericErrorMenu* MetaStateMgr::getErrorMenu() const { return static_cast<GenericErrorMenu*>(m_menus[kGenericErrorMenu]); }

void MetaStateMgr::showError(const char* titleKey, const char* textKey) {
    if (GenericErrorMenu* error = getErrorMenu()) error->setMessage(titleKey, textKey);
}

bool MetaStateMgr::isOnline() const { return UserData::get().m_online.online != 0; }

bool MetaStateMgr::isPlayersDataOnline() const {
    Kesto::PlayersDataMgr* players = Kesto::PlayersDataMgr::getSingleton();
    return players && players->isOnline();
}

bool MetaStateMgr::isTransportConnected() const { return m_comMgr && m_comMgr->isConnected(); }

bool MetaStateMgr::canPlayOnline() const { return m_comMgr && m_comMgr->canPlayOnline() && isPlayersDataOnline(); }

void MetaStateMgr::handTransportToOnlineMgr() { m_gameViewMgr->getEngine().getOnlineMgr().setComMgr(m_comMgr.get()); }

void MetaStateMgr::clearEventQueues() {
    if (EventMgr* events = EventMgr::getInstance()) events->clearQueues();
    m_gameViewMgr->getEngine().getOnlineMgr().resetEventBuffer();
}

void MetaStateMgr::dispatchEvents() {
    if (EventMgr* events = EventMgr::getInstance()) events->dispatchEvents();
}

void MetaStateMgr::pullReceivedData() { m_gameViewMgr->getEngine().getOnlineMgr().manageReceivedData(); }

void MetaStateMgr::playMenuLoop() { m_music.playMenuLoop(0); }

void MetaStateMgr::restartLoadingTail() {
    if (LoadingMenu* loading = getLoadingScreen()) {
        loading->restartOverlay();
        loading->hidePercentage();
        loading->setTitleKey(kTitleLoadingPercentage);
    }
}

void MetaStateMgr::setComMgr(std::unique_ptr<ComMgr> transport) {
    OnlineMgr& online = m_gameViewMgr->getEngine().getOnlineMgr();
    if (online.getComMgr() == m_comMgr.get()) online.setComMgr(nullptr);
    m_comMgr = std::move(transport);
}

void MetaStateMgr::setEditor(MetaEditor* editor) { m_editor = editor ? editor : m_ownEditor.get(); }

bool MetaStateMgr::ruleG() {
    if (!isOnline() || (isPlayersDataOnline() && isTransportConnected())) return false;
    ruleH();
    return true;
}

void MetaStateMgr::ruleH() {
    showError("STR_ERROR_HOST_LEFT_TITLE", "STR_ERROR_HOST_LEFT");
    leaveSessionAndUnload();
    goTo(isOnline() ? GENERIC_ERROR : MAIN_MENU_SCREEN, 1);
}

void MetaStateMgr::ruleN() {
    showError("STR_ERROR_JOIN_TITLE", "STR_ERROR_NETWORK");
    if (isOnline()) closeOnlineSession(true);
    clearEventQueues();
    goTo(isOnline() ? GENERIC_ERROR : MAIN_MENU_SCREEN, 1);
}

void MetaStateMgr::ruleM() {
    leaveSessionAndUnload();
    setTransitionKind(1);
    if (!isOnline()) {
        setNextState(MAIN_MENU_SCREEN);
    } else if (useDevMenu()) {
        setNextState(DEV_CONTROL_PANEL);
    } else {
        handTransportToOnlineMgr();
        setNextState(UserData::get().gameKind == UserData::kKindOnlineParty ? CONNECTING_TO_SERVER : MAIN_MENU_SCREEN);
    }
}

void MetaStateMgr::ruleP() {
    UserData& user = UserData::get();
    user.m_online.online = 1;
    user.gameKind = UserData::kKindOnlineParty;
    m_gameViewMgr->getEngine().initPlayersNames();
    goTo(CONNECTING_TO_SERVER, 2);
    handTransportToOnlineMgr();
}

void MetaStateMgr::ruleA() {
    UserData& user = UserData::get();
    user.m_online.online = 1;
    user.gameKind = UserData::kKindBattleArena;
    if (Kesto::TimeMgr* time = Kesto::TimeMgr::getSingleton()) {
        const int64_t now = time->getSystemTimeUs();
        std::srand(static_cast<unsigned>(now));
        seedHostDraw(static_cast<uint32_t>(now) ^ static_cast<uint32_t>(static_cast<uint64_t>(now) >> 32));
    }
    m_gameViewMgr->getEngine().initPlayersNamesAndSkins();
    goTo(CONNECTING_TO_SERVER, 2);
    handTransportToOnlineMgr();
}

void MetaStateMgr::ruleL() {
    if (MetaMenu* tutorial = m_menus[kTutorialMenu]) tutorial->m_returnState = static_cast<int32_t>(m_currentState);
    setMenuBackgroundState(0);
    UserData& user = UserData::get();
    user.playerIndexPool.mode = PlayerIndexPool::kModeLearn;
    user.m_online.online = 0;
    user.gameKind = UserData::kKindTutorial;
    m_gameViewMgr->getEngine().getOnlineMgr().setLocalIndex(0);
    PlayerSlots& slots = PlayerSlots::get();
    for (int32_t slot = 0; slot < PlayerSlots::kSlotCount; ++slot)
        slots[slot].connectionState = slot == 0 ? PlayerSlot::kConnected : PlayerSlot::kAbsent;
    slots.nextGame = true;
    slots.levelIndex = 0;
    sendGameStart(true);
    m_matchSeed = static_cast<uint32_t>(m_gameClock);
    user.playerIndexPool.setCount(1);
    chooseModeLevel();
    restartLoadingTail();
    goTo(LEVEL_LOADING, 2);
}

void MetaStateMgr::ruleS() {
    switch (UserData::get().gameKind) {
    case UserData::kKindBattleArena: checkArenaSession(); break;
    case UserData::kKindOnlineParty: checkPartySession(); break;
    default: {
        dispatchEvents();
        MetaMenu* couch = m_menus[kCouchGameSetupMenu];
        if (couch && couch->hasFlag(MetaMenu::kLaunchFlag)) goTo(LEVEL_LOADING, 2);
        break;
    }
    }
}

void MetaStateMgr::sessionLost() {
    showError("STR_ERROR_HOST_LEFT_TITLE", "STR_ERROR_HOST_LEFT");
    if (isOnline()) closeOnlineSession(true);
    clearEventQueues();
    goTo(isOnline() ? GENERIC_ERROR : MAIN_MENU_SCREEN, 1);
}

void MetaStateMgr::checkPartySession() {
    dispatchEvents();
    pullReceivedData();
    if (!m_comMgr || !m_comMgr->isConnected() || !m_comMgr->canPlayOnline() || !isPlayersDataOnline()) sessionLost();
    MetaMenu* setup = m_menus[kOnlineGameSetupMenu];
    if (setup && setup->hasFlag(MetaMenu::kLaunchFlag) && m_gameViewMgr->getEngine().getOnlineMgr().isMatchStarted())
        goTo(LEVEL_LOADING, 2);
}

void MetaStateMgr::checkArenaSession() {
    dispatchEvents();
    pullReceivedData();
    if (!m_comMgr || !m_comMgr->isConnected() || !m_comMgr->canPlayOnline() || !isPlayersDataOnline()) sessionLost();
    MetaMenu* setup = m_menus[kBattleArenaSetupMenu];
    if (setup && setup->hasFlag(MetaMenu::kLaunchFlag) && m_gameViewMgr->getEngine().getOnlineMgr().isMatchStarted())
        goTo(LEVEL_LOADING, 2);
}

void MetaStateMgr::ruleQ(uint32_t from) {
    const bool online = isOnline();
    if (online) closeOnlineSession(true);
    clearEventQueues();
    setTransitionKind(1);
    setNextState(from == GAME_SETUP_BATTLE_ARENA ? MAIN_MENU_SCREEN : online ? LOBBY_SELECTION : MAIN_MENU_SCREEN);
    if (from == GAME_SETUP_COUCH) return;
    if (ComMgr* transport = m_gameViewMgr->getEngine().getOnlineMgr().getComMgr()) {
        if (transport->isMatchRequested()) transport->cancelPendingInvitation();
        transport->exitRoom();
    }
}

void MetaStateMgr::updateControlPanel() {
    DevControlPanel::Choice choice = m_controlPanel->draw(m_comMgr.get());
    if (choice == DevControlPanel::kNone &&
        (Kesto::isButtonJustReleasedOnAnyDevice(18) || Kesto::isButtonJustReleasedOnAnyDevice(17) || keyReleased(kDevLocalKey)))
        choice = DevControlPanel::kLocal;
    UserData& user = UserData::get();
    switch (choice) {
    case DevControlPanel::kLocal: {
        user.m_online.online = 0;
        PlayerSlots& slots = PlayerSlots::get();
        for (int32_t slot = 0; slot < PlayerSlots::kSlotCount; ++slot) slots[slot].kind = PlayerSlot::kLocalHuman;
        sendGameStart(true);
        pullReceivedData();
        dispatchEvents();
        chooseModeLevel();
        setNextState(LEVEL_LOADING);
        break;
    }
    case DevControlPanel::kEditor:
        user.m_online.online = 0;
        chooseModeLevel();
        m_openEditorAfterLoading = true;
        setNextState(LEVEL_LOADING);
        break;
    case DevControlPanel::kConnect:
        user.m_online.online = 1;
        if (m_comMgr && user.playerIndexPool.protocolVersionOverride != -1)
            m_comMgr->setProtocolVersion(static_cast<uint32_t>(user.playerIndexPool.protocolVersionOverride));
        chooseModeLevel();
        goTo(MAIN_MENU_SCREEN, MenuViewMgr::kCut);
        break;
    case DevControlPanel::kNone:
        break;
    }
}

void MetaStateMgr::updateMainMenu() {
    MetaMenu* menu = m_menus[kMainMenu];
    if (!menu) return;
    UserData& user = UserData::get();
    SaveGame& save = SaveGame::get();
    SaveProgressionData& progression = save.getProgression();
    switch (menu->m_action) {
    case 1: // party
        setMenuBackgroundState(4);
        user.playerIndexPool.mode = PlayerIndexPool::kModeBattle;
        if (canPlayOnline()) {
            playMenuLoop();
            if (progression.m_hasAcceptedTerms) {
                ruleP();
            } else {
                if (MetaMenu* privacy = m_menus[kPrivacyMenu]) privacy->m_nextOnlineMode = 0;
                goTo(TERMS, 8);
            }
        } else {
            showError("STR_ERROR_JOIN_TITLE", "STR_ERROR_NETWORK");
            goTo(GENERIC_ERROR, 2);
        }
        break;
    case 2: { // couch
        setMenuBackgroundState(2);
        user.playerIndexPool.mode = PlayerIndexPool::kModeBattle;
        user.m_online.online = 0;
        user.gameKind = UserData::kKindCouch;
        m_gameViewMgr->getEngine().getOnlineMgr().setLocalIndex(0);
        PlayerSlots::get()[0].connectionState = PlayerSlot::kConnected;
        user.playerIndexPool.setCount(1);
        user.currentSetup.rules.completeWithBots = true;
        if (Kesto::TimeMgr* time = Kesto::TimeMgr::getSingleton()) std::srand(static_cast<unsigned>(time->getSystemTimeUs()));
        m_gameViewMgr->getEngine().initPlayersNames();
        playMenuLoop();
        goTo(GAME_SETUP_COUCH, 2);
        if (BrovaInputMapper* mapper = BrovaInputMapper::getInstance()) mapper->resetPlayerDevices(2);
        break;
    }
    case 3: // battle arena
        setMenuBackgroundState(3);
        if (!progression.m_hasTriedLeague) {
            if (MetaMenu* help = m_menus[kLeagueHelpMenu]) help->m_openedFrom = false;
            goTo(LEAGUE_HELP_MENU, 2);
        } else if (canPlayOnline()) {
            user.playerIndexPool.mode = PlayerIndexPool::kModeBattle;
            playMenuLoop();
            if (progression.m_hasAcceptedTerms) {
                ruleA();
            } else {
                if (MetaMenu* privacy = m_menus[kPrivacyMenu]) privacy->m_nextOnlineMode = 1;
                goTo(TERMS, 8);
            }
        } else {
            showError("STR_ERROR_JOIN_TITLE", "STR_ERROR_NETWORK");
            goTo(GENERIC_ERROR, 2);
        }
        break;
    case 4: // options
        if (MetaMenu* options = m_menus[kOptionsMenu]) options->m_returnState = MAIN_MENU_SCREEN;
        goTo(OPTIONS, 8);
        break;
    case 5: // league
        setMenuBackgroundState(3);
        if (MetaMenu* league = m_menus[kMedalsLeagueMenu]) {
            league->m_returnState = MAIN_MENU_SCREEN;
            league->m_openedFrom = true;
        }
        goTo(MEDALS_LEAGUE_MENU, 2);
        break;
    case 6: // league history
        setMenuBackgroundState(3);
        goTo(LEAGUE_HISTORY_MENU, 2);
        break;
    case 7: // customization
        goTo(CUSTOMIZATION_MENU_LOADING, 4);
        break;
    case 8: // weekly gift
        setMenuBackgroundState(3);
        if (progression.m_hasSeenWeeklyGiftMenuOnce) {
            goTo(SKIN_PLAYER_WEEKLY_GIFT, 2);
        } else {
            if (MetaMenu* help = m_menus[kSkinPlayerWeeklyGiftHelpMenu]) help->m_firstTime = false;
            goTo(SKIN_PLAYER_WEEKLY_GIFT_HELP_MENU, 2);
        }
        break;
    case 9: // save slots
        save.getExtra().m_lastSaveSlotUsedBeforeACrash = 0;
        save.saveExtra();
        save.saveAll(true);
        goTo(TITLE_SCREEN, 1);
        break;
    default:
        break;
    }
}

void MetaStateMgr::updateFirstRunMainMenu() {
    MetaMenu* menu = m_menus[kMainMenuTutorial];
    if (!menu) return;
    switch (menu->m_action) {
    case 1:
        if (MetaMenu* options = m_menus[kOptionsMenu]) options->m_returnState = MAIN_MENU_TUTORIAL_SCREEN;
        goTo(OPTIONS, 8);
        break;
    case 2:
        SaveGame::get().saveAll(false);
        goTo(TITLE_SCREEN, 1);
        break;
    case 3:
        ruleL();
        break;
    default:
        break;
    }
}

void MetaStateMgr::updateOptions() {
    MetaMenu* options = m_menus[kOptionsMenu];
    if (!options) return;
    if (options->m_backRequested) goTo(static_cast<uint32_t>(options->m_returnState), 4);
    if (options->hasFlag(MetaMenu::kCreditsFlag)) {
        if (MetaMenu* credits = m_menus[kCreditsMenu]) credits->m_returnState = OPTIONS;
        goTo(CREDITS, 8);
    }
    if (options->hasFlag(MetaMenu::kLanguageFlag)) {
        if (MetaMenu* language = m_menus[kLanguageMenu]) language->m_returnState = OPTIONS;
        goTo(LANGUAGE_SCREEN, 2);
    }
    if (options->hasFlag(MetaMenu::kTutorialFlag)) ruleL();
    if (options->hasFlag(MetaMenu::kWhatsNewFlag)) {
        if (MetaMenu* whatsNew = m_menus[kWhatsNewMenu]) whatsNew->m_nextState = OPTIONS;
        setMenuBackgroundState(0);
        goTo(WHATS_NEW, 2);
    }
    if (options->hasFlag(MetaMenu::kTitleFlag)) goTo(TITLE_SCREEN, MenuViewMgr::kCut);
}

void MetaStateMgr::updateTutorial() {
    if (ruleG()) return;
    ruleS();
    MetaMenu* tutorial = m_menus[kTutorialMenu];
    if (!tutorial) return;
    if (tutorial->m_backRequested) {
        goTo(static_cast<uint32_t>(tutorial->m_returnState), 1);
    } else if (tutorial->m_readyRequested) {
        if (AchievementManager* achievements = AchievementManager::getInstance()) achievements->onRulesRead();
        setNextState(AFTER_READING_RULES);
    } else if (tutorial->m_controlsRequested) {
        if (MetaMenu* controls = m_menus[kControlsMenu]) {
            controls->m_returnState = tutorial->m_returnState;
            controls->m_firstTime = tutorial->m_firstTime;
        }
        goTo(CONTROLS, 4);
    }
}

void MetaStateMgr::updateControls() {
    if (ruleG()) return;
    ruleS();
    MetaMenu* controls = m_menus[kControlsMenu];
    if (!controls) return;
    if (controls->m_backRequested) {
        goTo(static_cast<uint32_t>(controls->m_returnState), 1);
    } else if (controls->m_readyRequested) {
        if (AchievementManager* achievements = AchievementManager::getInstance()) achievements->onRulesRead();
        setNextState(AFTER_READING_RULES);
    } else if (controls->hasFlag(MetaMenu::kTutorialFlag)) {
        if (MetaMenu* tutorial = m_menus[kTutorialMenu]) {
            tutorial->m_returnState = controls->m_returnState;
            tutorial->m_firstTime = controls->m_firstTime;
        }
        goTo(TUTORIAL, 8);
    }
}

void MetaStateMgr::updateLeague() {
    MetaMenu* league = m_menus[kMedalsLeagueMenu];
    if (!league) return;
    if (league->hasFlag(MetaMenu::kContinueFlag)) {
        const Kesto::Date date = getNetworkDate();
        const bool ended = m_playerRecords->hasCurrentLeagueEnded(isNetworkDateValid() ? &date : nullptr);
        if (league->m_returnState == MAIN_MENU_SCREEN || ended) {
            goTo(MAIN_MENU_SCREEN, 1);
        } else {
            league->m_returnState = 0;
            m_levelSfx.stopAll();
            m_music.stopMusic();
            setMenuBackgroundState(3);
            m_gameViewMgr->getEngine().initPlayersNamesAndSkins();
            setNextState(LEAVING_GAME);
        }
    }
    if (league->m_helpRequested) {
        if (MetaMenu* help = m_menus[kLeagueHelpMenu]) help->m_openedFrom = true;
        goTo(LEAGUE_HELP_MENU, 2);
    }
}

void MetaStateMgr::updateLeagueHelp() {
    MetaMenu* help = m_menus[kLeagueHelpMenu];
    if (!help) return;
    if (help->hasFlag(MetaMenu::kBackToMenuFlag)) {
        goTo(MAIN_MENU_SCREEN, 1);
    } else if (help->hasFlag(MetaMenu::kBackToLeagueFlag)) {
        goTo(MEDALS_LEAGUE_MENU, 1);
    } else if (help->hasFlag(MetaMenu::kPlayFlag)) {
        if (canPlayOnline()) {
            SaveGame& save = SaveGame::get();
            save.getProgression().m_hasTriedLeague = true;
            save.saveProgressionData(true);
            UserData::get().playerIndexPool.mode = PlayerIndexPool::kModeBattle;
            playMenuLoop();
            if (!save.getProgression().m_hasAcceptedTerms) {
                if (MetaMenu* privacy = m_menus[kPrivacyMenu]) privacy->m_nextOnlineMode = 1;
                goTo(TERMS, 8);
            } else {
                ruleA();
            }
        } else {
            showError("STR_ERROR_JOIN_TITLE", "STR_ERROR_NETWORK");
            goTo(GENERIC_ERROR, 2);
        }
    }
}

void MetaStateMgr::updateSetupCouch() {
    dispatchEvents();
    MetaMenu* setup = m_menus[kCouchGameSetupMenu];
    if (!setup) return;
    if (setup->hasFlag(MetaMenu::kLaunchFlag)) goTo(LEVEL_LOADING, 2);
    if (setup->m_quitRequested) ruleQ(GAME_SETUP_COUCH);
    if (setup->hasFlag(MetaMenu::kRulesFlag)) {
        if (MetaMenu* tutorial = m_menus[kTutorialMenu]) {
            tutorial->m_returnState = GAME_SETUP_COUCH;
            tutorial->m_firstTime = false;
        }
        goTo(TUTORIAL, 2);
    }
    if (setup->hasFlag(MetaMenu::kSettingsFlag)) goTo(INGAME_SETTINGS, 8);
}

void MetaStateMgr::updateInGameSettings() {
    if (ruleG()) return;
    ruleS();
    MetaMenu* settings = m_menus[kInGameSettingsMenu];
    if (!settings) return;
    if (settings->m_backRequested) {
        const int32_t kind = UserData::get().gameKind;
        goTo(kind == UserData::kKindBattleArena ? GAME_SETUP_BATTLE_ARENA
             : kind == UserData::kKindOnlineParty ? GAME_SETUP_ONLINE
                                                  : GAME_SETUP_COUCH,
             4);
    }
    if (settings->hasFlag(MetaMenu::kPowerDownFlag)) goTo(POWERDOWN_CHOICE, 2);
    else if (settings->hasFlag(MetaMenu::kPowerUpFlag)) goTo(POWERUP_CHOICE, 2);
    else if (settings->hasFlag(MetaMenu::kSkinFlag)) goTo(SKIN_CHOICE, 2);
}

void MetaStateMgr::updateWeeklyGift() {
    MetaMenu* gift = m_menus[kSkinPlayerWeeklyGiftMenu];
    if (!gift) return;
    if (gift->m_backRequested) goTo(MAIN_MENU_SCREEN, 1);
    if (gift->m_helpRequested) {
        if (MetaMenu* help = m_menus[kSkinPlayerWeeklyGiftHelpMenu]) {
            help->m_firstTime = SaveGame::get().getProgression().m_hasSeenWeeklyGiftMenuOnce;
            help->m_returnState = SKIN_PLAYER_WEEKLY_GIFT;
        }
        goTo(SKIN_PLAYER_WEEKLY_GIFT_HELP_MENU, 2);
    }
    // The customization opens on the category of the gift's part.
    if (gift->m_customizeRequested) {
        goTo(CUSTOMIZATION_MENU_LOADING, 8);
        const int32_t part = m_playerRecords->getWeeklyGiftPartType();
        if (MetaMenu* customization = m_menus[kCustomizationMenu]; customization && part >= 0) customization->selectCategory(part);
    }
}

void MetaStateMgr::updateWeeklyGiftHelp() {
    MetaMenu* help = m_menus[kSkinPlayerWeeklyGiftHelpMenu];
    if (!help) return;
    if (help->m_backRequested) {
        help->m_returnState = SKIN_PLAYER_WEEKLY_GIFT;
        goTo(SKIN_PLAYER_WEEKLY_GIFT, 1);
    } else if (help->m_finished) {
        help->m_returnState = MAIN_MENU_SCREEN;
        SaveGame& save = SaveGame::get();
        save.getProgression().m_hasSeenWeeklyGiftMenuOnce = true;
        save.saveProgressionData(true);
        goTo(SKIN_PLAYER_WEEKLY_GIFT, 2);
    }
}

// --- Match start and sessions ---

void MetaStateMgr::sendGameStart(bool newSetup) {
    GameEngine& engine = m_gameViewMgr->getEngine();
    PlayerIndexPool& pool = UserData::get().playerIndexPool;
    if (!newSetup) GameMode::nextLesson();
    uint32_t& random = *engine.getRandomState();
    random = static_cast<uint32_t>(m_gameClock);
    std::array<bool, PlayerIndexPool::kSlotCount> takingPart{};
    int32_t playing = 0;
    for (int32_t slot = 0; slot < PlayerIndexPool::kSlotCount; ++slot) {
        takingPart[static_cast<size_t>(slot)] = PlayerServices::get().getPlayerDevice(slot + 1) != PlayerServices::kNoDevice;
        playing += takingPart[static_cast<size_t>(slot)] ? 1 : 0;
    }
    // Offline, the bots in the free places play too: the pool (and the level chosen for its size)
    // counts every player taking part, never fewer than the humans. Levels exist for two players
    // and more only.
    int32_t count = engine.getHumanPlayerCount();
    if (!isOnline() && playing > count) count = playing;
    pool.setCount(count, "match start");
    pool.shuffle(takingPart);
    const int32_t levelIndex = GameMode::getLevelIndex(newSetup);
    applySkinToDisplay(currentCubeSkinSetting());
    EventMgr* events = EventMgr::getInstance();
    if (events) events->postEvent(GameSetupEvent::fromCurrentSetup());
    uint16_t order[PlayerIndexPool::kSlotCount] = {0, 1, 2, 3};
    const std::vector<int16_t>& indices = pool.getSlotIndices();
    for (size_t i = 0; i < indices.size() && i < PlayerIndexPool::kSlotCount; ++i) order[i] = static_cast<uint16_t>(indices[i]);
    GameEngine::stepRandom(random);
    const CubeSkinSetting& skin = currentCubeSkinSetting();
    if (events) {
        events->postEvent(NextGameParamsEvent::make(order, static_cast<int32_t>(random), static_cast<int16_t>(pool.getCount()),
                                                    static_cast<int16_t>(levelIndex), newSetup, static_cast<uint16_t>(skin.kind),
                                                    static_cast<uint16_t>(skin.colorVariant)));
    }
}

void MetaStateMgr::leaveSessionAndUnload() {
    // A job may be opening or laying out the very level that goes below: it ends first.
    stopRunningJob();
    GameEngine& engine = m_gameViewMgr->getEngine();
    OnlineMgr& online = engine.getOnlineMgr();
    if (isOnline()) {
        if (m_comMgr) m_comMgr->disconnect();
        online.setComMgr(m_comMgr.get());
        online.clearPlayers();
    }
    clearEventQueues();
    // The engine lets go of its level with the level's templates, also of one a job had not
    // finished laying out: the editor closes that level next.
    if (m_levelInstantiated || engine.getLevel()) unloadEngineLevel();
    m_editor->releaseCreatedLevelEntities();
    m_editor->closeCurrentLevel();
    *engine.getRandomState() = 0;
    engine.stop();
}

void MetaStateMgr::closeOnlineSession(bool exitRoomOnly) {
    if (m_comMgr) {
        if (exitRoomOnly) m_comMgr->exitRoom();
        else m_comMgr->disconnect();
    }
    OnlineMgr& online = m_gameViewMgr->getEngine().getOnlineMgr();
    online.setComMgr(m_comMgr.get());
    online.clearPlayers();
}

void MetaStateMgr::chooseModeLevel() {
    if (m_comMgr) handTransportToOnlineMgr();
    setLevelName(GameMode::getLevelPath(UserData::get().playerIndexPool.getCount(), PlayerSlots::get().levelIndex));
}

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

// --- Level jobs ---

namespace {

// The engine lays levels out with a signed counter: its growth is added to the load progress.
class EngineProgress {
public:
    explicit EngineProgress(MetaStateMgr& meta) : m_meta(meta) {}
    std::atomic<int32_t>* counter() { return &m_counter; }
    void addTo(uint32_t base) const {
        const int64_t grown = std::max<int64_t>(m_counter.load(std::memory_order_acquire), 0);
        m_meta.setLoadProgress(static_cast<uint32_t>(std::min<int64_t>(base + grown, MetaStateMgr::kProgressFull)));
    }

private:
    MetaStateMgr& m_meta;
    std::atomic<int32_t> m_counter{0};
};

uint32_t capProgress(double value) {
    if (!(value > 0.0)) return 0;
    return value >= MetaStateMgr::kProgressFull ? MetaStateMgr::kProgressFull : static_cast<uint32_t>(value);
}

} // namespace

void MetaStateMgr::jobLoadLevel() {
    std::srand(m_matchSeed);
    *m_gameViewMgr->getEngine().getRandomState() = m_matchSeed;
    Kesto::logMessage("Load Level : %s\n", m_levelName.c_str());
    if (isStopRequested()) return;
    const bool opened = m_editor->openLevel(m_levelName, &m_loadProgress, 1.0f);
    if (m_progressObserver) m_progressObserver(getLoadProgress());
    // A level that did not open leaves the editor's current level as it was: nothing of it is
    // played.
    const Level* level = m_editor->getCurrentEditorLevel();
    m_levelLoadFailed.store(!opened || !level || level->getWidth() <= 0 || level->getHeight() <= 0, std::memory_order_release);
}

void MetaStateMgr::jobInstantiateLevel() {
    GameEngine& engine = m_gameViewMgr->getEngine();
    Level* level = dynamic_cast<Level*>(engine.getLevel());
    if (!level || level->getWidth() <= 0 || level->getHeight() <= 0) {
        m_levelLoadFailed.store(true, std::memory_order_release);
        return;
    }
    GameMode::preloadActors(&level->preloadSet, nullptr, 0.01f);
    setLoadProgress(10);
    if (isStopRequested()) return;
    level->preloadSet.loadAll(&m_loadProgress, 0.74f);
    m_engineTemplatesLoaded = true;
    setLoadProgress(750);
    if (isStopRequested()) return;
    std::srand(m_matchSeed);
    *engine.getRandomState() = m_matchSeed;
    EngineProgress progress(*this);
    engine.loadLevel(0, progress.counter(), 0.25f);
    m_levelInstantiated = true;
    setLoadProgress(kProgressFull);
}

void MetaStateMgr::jobLoadEditorResources() { m_editor->loadCurrentLevelResources(); }

void MetaStateMgr::jobChangeLevel() {
    // The camera animator was stopped on the main thread when the job started.
    GameEngine& engine = m_gameViewMgr->getEngine();
    const Level* old = dynamic_cast<const Level*>(engine.getLevel());
    // The old level's set as it is now: rebuilding the current level's set must not change it.
    Kesto::EntityGDPreloader oldSet = old ? old->preloadSet : Kesto::EntityGDPreloader(nullptr, nullptr);
    float weight = 1.0f;
    if (m_levelName.empty()) {
        if (Level* current = m_editor->getCurrentEditorLevel()) {
            current->clearPreloadSet();
            current->collectPreloadHashes();
        }
    } else if (!m_editor->selectLevelByName(m_levelName)) {
        std::srand(m_matchSeed);
        *engine.getRandomState() = m_matchSeed;
        Kesto::logMessage("Load Level : %s\n", m_levelName.c_str());
        if (!m_editor->openLevel(m_levelName, &m_loadProgress, 0.66f))
            Kesto::logMessage("[meta] the level %s did not open; the match goes on with the current one\n", m_levelName.c_str());
        weight = 0.34f;
    }
    if (isStopRequested()) return;
    reloadLevelIntoEngine(oldSet, weight);
    setLoadProgress(kProgressFull);
}

void MetaStateMgr::reloadLevelIntoEngine(const Kesto::EntityGDPreloader& oldSet, float weight) {
    const uint32_t start = getLoadProgress();
    GameEngine& engine = m_gameViewMgr->getEngine();
    Level* level = m_editor->getCurrentEditorLevel();
    engine.unloadLevel();
    setLoadProgress(capProgress(start + 190.0 * weight));
    engine.setLevel(level);
    if (!level) {
        m_levelInstantiated = false;
        m_engineTemplatesLoaded = false;
        setLoadProgress(capProgress(start + 1000.0 * weight));
        return;
    }
    GameMode::preloadActors(&level->preloadSet, nullptr, 0.01f * weight);
    Kesto::EntityGDPreloader switching = oldSet;
    if (m_engineTemplatesLoaded) switching.switchTo(level->preloadSet);
    else level->preloadSet.loadAll();
    m_engineTemplatesLoaded = true;
    if (isStopRequested()) return;
    std::srand(m_matchSeed);
    *engine.getRandomState() = m_matchSeed;
    EngineProgress progress(*this);
    engine.loadLevel(0, progress.counter(), 0.8f * weight);
    m_levelInstantiated = true;
    // The progress may come in above 0 from the state before: the bar never passes its end.
    setLoadProgress(capProgress(start + 1000.0 * weight));
}

void MetaStateMgr::jobApplyEditor() {
    GameEngine& engine = m_gameViewMgr->getEngine();
    const Level* old = dynamic_cast<const Level*>(engine.getLevel());
    Kesto::EntityGDPreloader oldSet = old ? old->preloadSet : Kesto::EntityGDPreloader(nullptr, nullptr);
    Level* level = m_editor->getCurrentEditorLevel();
    if (level) {
        level->clearPreloadSet();
        level->collectPreloadHashes();
    }
    const uint32_t start = getLoadProgress();
    engine.unloadLevel();
    setLoadProgress(capProgress(start + 190.0));
    engine.setLevel(level);
    if (level) {
        GameMode::preloadActors(&level->preloadSet, nullptr, 0.01f);
        if (m_engineTemplatesLoaded) oldSet.switchTo(level->preloadSet);
        else level->preloadSet.loadAll();
        m_engineTemplatesLoaded = true;
        if (!isStopRequested()) {
            std::srand(m_matchSeed);
            *engine.getRandomState() = m_matchSeed;
            EngineProgress progress(*this);
            engine.loadLevel(0, progress.counter(), 0.8f);
            m_levelInstantiated = true;
        }
    } else {
        m_levelInstantiated = false;
        m_engineTemplatesLoaded = false;
    }
    setLoadProgress(capProgress(start + 1000.0));
}

void MetaStateMgr::unloadEngineLevel() {
    // The animator may be heading for a camera of the level.
    m_cameraAnimator.stop();
    GameEngine& engine = m_gameViewMgr->getEngine();
    Level* level = dynamic_cast<Level*>(engine.getLevel());
    engine.unloadLevel();
    if (level && m_engineTemplatesLoaded) level->preloadSet.unloadAll();
    m_engineTemplatesLoaded = false;
    engine.setLevel(nullptr);
    m_levelInstantiated = false;
}

// --- Game states ---

void MetaStateMgr::runLoadingOverlay(int64_t dt) {
    if (LoadingMenu* loading = getLoadingScreen()) {
        if (loading->isOverlayStopped()) loading->startOverlay();
        loading->setProgress(getLoadProgress());
        loading->rotateTips(dt);
    }
}

bool MetaStateMgr::loadingDoneAfter(int32_t job, int64_t minimumMs) {
    if (!isJobDone(job) || m_timeInState < minimumMs) return false;
    LoadingMenu* loading = getLoadingScreen();
    if (loading && !loading->isStopped()) loading->stop();
    return !loading || loading->isFinished();
}

void MetaStateMgr::levelFailed() {
    Kesto::logMessage("[meta] the level %s cannot be played: back to the menus\n", m_levelName.c_str());
    m_openEditorAfterLoading = false;
    showError("STR_ERROR_HOST_LEFT_TITLE", "STR_ERROR_HOST_LEFT");
    leaveSessionAndUnload();
    goTo(isOnline() ? GENERIC_ERROR : MAIN_MENU_SCREEN, 1);
}

void MetaStateMgr::updateLevelLoading() {
    if (isJobDone(kJobLoadLevel) && m_timeInState >= kLevelLoadingMinimumMs) {
        if (hasLevelLoadFailed() && m_openEditorAfterLoading) {
            // Asked from the editor: its current level, with what was done to it, stays; editing
            // goes on with it.
            Kesto::logMessage("[meta] the level %s did not open: editing goes on with the current level\n", m_levelName.c_str());
            m_openEditorAfterLoading = false;
            setNextState(EDITING);
        } else if (hasLevelLoadFailed()) {
            levelFailed();
        } else if (m_openEditorAfterLoading) {
            m_openEditorAfterLoading = false;
            setNextState(EDITOR_RESOURCES_LOADING);
        } else {
            setNextState(GAME_RESOURCES_LOADING);
        }
    }
    if (isTransportConnected()) pullReceivedData();
}

void MetaStateMgr::updateGameResourcesLoading(int64_t dt) {
    runLoadingOverlay(dt);
    pullReceivedData();
    if (isJobDone(kJobInstantiateLevel) && hasLevelLoadFailed()) {
        levelFailed();
        return;
    }
    if (loadingDoneAfter(kJobInstantiateLevel, kLevelLoadingMinimumMs)) goTo(WAITING_ALLPLAYERSREADY, MenuViewMgr::kFade);
}

void MetaStateMgr::updateInitializingLevel() {
    if (!m_menuViewMgr->isTransitionFinished()) return;
    LoadingMenu* loading = getLoadingScreen();
    if (loading && !loading->isStopped()) loading->stop();
    if (loading && !loading->isFinished()) return;
    GameEngine& engine = m_gameViewMgr->getEngine();
    engine.setGameTime(m_gameClock);
    m_gameViewMgr->start();
    m_gameViewMgr->loadAndStart();
    if (isOnline()) {
        setNextState(WAITING_ALLPLAYERSREADY2);
        return;
    }
    const PlayerIndexPool& pool = UserData::get().playerIndexPool;
    const bool learn = pool.mode == PlayerIndexPool::kModeLearn;
    if (!SaveGame::get().getProgression().m_hasRedRules && !learn) {
        if (MetaMenu* tutorial = m_menus[kTutorialMenu]) tutorial->m_firstTime = true;
        setNextState(READING_RULES);
    } else {
        setNextState(learn && PlayerSlots::get().levelIndex == 0 ? LEARN_START_POPUP : PLAYING_SOLO);
    }
}

void MetaStateMgr::updateReadingRules() {
    if (ruleG()) return;
    dispatchEvents();
    pullReceivedData();
    MetaMenu* tutorial = m_menus[kTutorialMenu];
    MetaMenu* controls = m_menus[kControlsMenu];
    const bool ready = (tutorial && tutorial->m_readyRequested) || (controls && controls->m_readyRequested);
    if (!ready) {
        if (tutorial && tutorial->m_controlsRequested) {
            tutorial->m_controlsRequested = false;
            if (controls) {
                controls->m_returnState = tutorial->m_returnState;
                controls->m_firstTime = tutorial->m_firstTime;
                m_menuViewMgr->show(controls);
            }
        }
        if (controls && controls->hasFlag(MetaMenu::kTutorialFlag)) {
            controls->clearFlag(MetaMenu::kTutorialFlag);
            if (tutorial) {
                tutorial->m_firstTime = controls->m_firstTime;
                m_menuViewMgr->show(tutorial);
            }
        }
        return;
    }
    if (AchievementManager* achievements = AchievementManager::getInstance()) achievements->onRulesRead();
    setNextState(AFTER_READING_RULES);
}

void MetaStateMgr::updatePlaying(int64_t dt) {
    (void)dt;
    GameEngine& engine = m_gameViewMgr->getEngine();
    if (engine.isNextLevelReady()) {
        m_levelSfx.stopAll();
        setNextState(CHANGING_LEVEL);
    } else if (!engine.isMatchEnded()) {
        engine.setGameTime(m_gameClock);
        engine.setFrameTime(m_lastScaledStep);
        m_gameViewMgr->execute(m_lastScaledStep);
    } else {
        // Nothing in the game sets the engine's match-ended flag yet: a match ends through its win
        // screen, which asks for the leaving state itself. The way out is kept for when it does.
        if (AchievementManager* achievements = AchievementManager::getInstance()) achievements->onLeaveGame();
        m_levelSfx.stopAll();
        if (engine.isHostLost()) ruleH();
        else ruleM();
    }
    drawDebugQuitMenu();
}

void MetaStateMgr::updateEditing(int64_t dt) {
    MetaEditor& editor = *m_editor;
    if (editor.m_quitRequested) {
        ruleM();
        editor.m_quitRequested = false;
    }
    if (!editor.m_openLevelRequest.empty()) {
        setLevelName(editor.m_openLevelRequest);
        editor.m_openLevelRequest.clear();
        m_openEditorAfterLoading = true;
        setNextState(LEVEL_LOADING);
        return;
    }
    if (editor.m_levelChangeRequested) {
        editor.m_levelChangeRequested = false;
        setNextState(EDITOR_RESOURCES_LOADING);
        return;
    }
    if (editor.hasOpenLevels()) {
        if (editor.m_playRequested) {
            editor.m_playRequested = false;
            goTo(m_levelInstantiated ? PLAYING_SOLO : GAME_RESOURCES_LOADING, 2);
        }
        if (editor.m_testRequested && editor.getCurrentEditorLevel()) {
            editor.m_testRequested = false;
            goTo(m_levelInstantiated ? APPLYING_EDITOR : GAME_RESOURCES_LOADING, 2);
        }
        if (Level* closing = editor.getLevelToClose()) {
            if (m_levelInstantiated && m_gameViewMgr->getEngine().getLevel() == closing) unloadEngineLevel();
            editor.closeRequestedLevel();
        }
    }
    editor.drawUI(dt);
}

void MetaStateMgr::updateLeavingGame(int64_t dt) {
    setLoadProgress(capProgress(static_cast<double>(m_timeInState) / static_cast<double>(kLeavingMs) * 1000.0));
    runLoadingOverlay(dt);
    pullReceivedData();
    dispatchEvents();
    if (m_timeInState <= kLeavingMs && m_stateAfterLeaving == 0) return;
    setLoadProgress(kProgressFull);
    LoadingMenu* loading = getLoadingScreen();
    if (loading) {
        loading->setProgress(kProgressFull);
        if (!loading->isStopped()) loading->stop();
        if (!loading->isFinished()) return;
    }
    leaveSessionAndUnload();
    setTransitionKind(1);
    const uint32_t after = m_stateAfterLeaving;
    if (isOnline() && after != 0) {
        setNextState(after);
    } else if (isOnline() && useDevMenu()) {
        setNextState(DEV_CONTROL_PANEL);
    } else if (isOnline()) {
        handTransportToOnlineMgr();
        setNextState(UserData::get().gameKind == UserData::kKindOnlineParty ? CONNECTING_TO_SERVER : MAIN_MENU_SCREEN);
    } else {
        setNextState(after != 0 ? after : static_cast<uint32_t>(MAIN_MENU_SCREEN));
    }
    m_stateAfterLeaving = 0;
}

// --- Leaving a game ---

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
    GameEngine& engine = m_gameViewMgr->getEngine();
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

void MetaStateMgr::leaveGame() {
    m_levelSfx.stopAll();
    m_music.stopMusic();
    setNextState(LEAVING_GAME);
}

void MetaStateMgr::leaveGameToMenus() {
    leaveGame();
    if (isNetworkDateValid()) {
        m_stateAfterLeaving = MEDALS_LEAGUE_MENU;
        if (MetaMenu* league = m_menus[kMedalsLeagueMenu]) {
            league->m_returnState = LEAVING_GAME;
            league->m_openedFrom = false;
        }
        setMenuBackgroundState(3);
        m_gameViewMgr->getEngine().initPlayersNamesAndSkins();
    } else {
        m_stateAfterLeaving = MAIN_MENU_SCREEN;
        setMenuBackgroundState(1);
    }
}

void MetaStateMgr::showLearnEndPopup() {
    m_levelSfx.stopAll();
    m_music.stopMusic();
    setNextState(LEARN_END_POPUP);
}

void MetaStateMgr::drawDebugQuitMenu() {
    if (!m_devKeysEnabled || !isPlaying() || !ImGui::GetCurrentContext() || !ImGui::GetCurrentContext()->WithinFrameScope) return;
    if (!ImGui::BeginMainMenuBar()) return;
    if (ImGui::BeginMenu("Quit")) {
        if (ImGui::MenuItem(isOnline() ? "Disconnect" : "Quit")) {
            if (AchievementManager* achievements = AchievementManager::getInstance()) achievements->onLeaveGame();
            m_levelSfx.stopAll();
            m_music.stopMusic();
            setNextState(LEAVING_GAME);
        }
        ImGui::EndMenu();
    }
    ImGui::EndMainMenuBar();
}

void MetaStateMgr::postPlayerReady(uint16_t step) {
    if (EventMgr* events = EventMgr::getInstance())
        events->postEvent(PlayerReadyEvent::make(m_gameViewMgr->getEngine().getOnlineMgr().getLocalPlayerIndex(), m_gameClock, step));
}

// --- The in-game interface's countdown ---

bool MetaStateMgr::isUIReadyForCountdown() {
    const GameUI* ui = m_gameViewMgr->getEngine().getGameUI();
    return ui && ui->m_painted;
}

bool MetaStateMgr::hasUICountdownStarted() {
    const GameUI* ui = m_gameViewMgr->getEngine().getGameUI();
    return ui && ui->m_countdownStarted;
}

void MetaStateMgr::startUICountdown() {
    if (GameUI* ui = m_gameViewMgr->getEngine().getGameUI()) {
        ui->startCountdown();
        Kesto::logMessage("[meta] the countdown starts\n");
    }
}
