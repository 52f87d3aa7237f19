#pragma once
// The game state that drives the whole game through numbered meta states (1 to 59), from start-up
// through the title, the save slots and the main menu into games and back.
//
// One state change at a time: setNextState stores a request and the next update applies it (the
// last request of a frame wins), enters the state (its entry actions, then its view shown with the
// current transition kind) and then runs the state's rule, which reads what the menus' buttons
// requested and asks for the next state. Long loads run as jobs on one worker thread while the
// main thread keeps the logos or the loading screen going and polls the job's done flag.
//
// It owns the menus and the menu view manager that shows one of them at a time, the shared menu
// background and foreground, the in-game state with the one game engine, the camera animator and
// the music and level sound managers.
//
// Each state belongs to one group (StateGroup), and each group's entry actions and rules live in a
// source file of their own: MetaStateMgrLoading.cpp (start-up and the loading jobs),
// MetaStateMgrFrontEnd.cpp (the front-end screens and the menu list), MetaStateMgrOnline.cpp (the
// online session) and MetaStateMgrGame.cpp (in-game, editor and leaving). MetaStateMgr.cpp holds
// the state table, the life cycle, the frame and the dispatch. A new screen: its state in State,
// its row in the state table, its menu in MenuId and the menu list, its rule in runFrontEndRule.

#include "engine/app/GameState.h"
#include "game/presentation/Scene3DHost.h"
#include "engine/core/threads/Thread.h"
#include "game/meta/MenuTransition.h"
#include "game/meta/MetaEditor.h"
#include "game/sound/LevelSFXMgr.h"
#include "game/sound/MusicManager.h"
#include "game/world/CameraAnimator.h"
#include "engine/ecs/EntityGDPreloader.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class BattleArenaSetupMenu;
class BlackScreen;
class ComMgr;
class CouchGameSetupMenu;
class DevControlPanel;
class MetaEngine;
class GameViewMgr;
class GenericErrorMenu;
class LearnPopupSession;
class LoadingMenu;
class LogosMenu;
class MainMenu;
class MatchEventServices;
class MenuViewMgr;
class NetworkClock;
class LeagueNetworkServices;
class SkinNetworkServices;
class MetaNotificationServices;
class MetaEditor;
class MetaMenu;
struct MetaStateMgrJob;
namespace Kesto {
struct Date;
}

// What the meta state asks of the player's league and weekly-gift records. Until a program installs
// its own records (MetaStateMgr::setPlayerRecords), the meta state uses SavedPlayerRecords: the
// save game's league manager answers; the weekly gift is not wired in yet, and NotWiredPlayerRecords
// logs each question it cannot answer and gives the neutral answer.
class MetaPlayerRecords {
public:
    virtual ~MetaPlayerRecords() = default;
    // State 19 after a slot was chosen: the league-ranking achievements up to the current ranking.
    virtual void reportLeagueRankings() = 0;
    // State 29: the current league has ended, i.e. the network date (given only when known) lies
    // before the league's start or at or after its end.
    virtual bool hasCurrentLeagueEnded(const Kesto::Date* networkDate) = 0;
    // State 41: the part type (0 arms, 1 legs, 2 hat) of the current weekly gift; -1 when none.
    virtual int32_t getWeeklyGiftPartType() = 0;
};

class NotWiredPlayerRecords : public MetaPlayerRecords {
public:
    // Nothing is reported; logged.
    void reportLeagueRankings() override;
    // False (the league goes on); logged.
    bool hasCurrentLeagueEnded(const Kesto::Date* networkDate) override;
    // -1 (no category chosen for the customization); logged.
    int32_t getWeeklyGiftPartType() override;
};

class MetaStateMgr : public Kesto::GameState {
public:
    enum State : int32_t {
        STARTUP_MUSIC_LOADING = 1,
        DEV_CONTROL_PANEL = 2,
        STARTUP_LOGOS = 3,
        STARTUP_RESOURCES_LOADING = 4,
        WHATS_NEW = 5,
        TERMS = 6,
        ACCEPT_MULTI = 7,
        GENERIC_ERROR = 8,
        MAIN_MENU_SCREEN = 9,
        MAIN_MENU_TUTORIAL_SCREEN = 10,
        LEVEL_LOADING = 11,
        GAME_RESOURCES_LOADING = 12,
        EDITOR_RESOURCES_LOADING = 13,
        CONNECTING_TO_SERVER = 14,
        LOBBY_SELECTION = 15,
        PARTY_HELP_SCREEN = 16,
        OPTIONS = 17,
        LANGUAGE_SCREEN = 18,
        SAVESLOTS_SCREEN = 19,
        TITLE_SCREEN = 20,
        TUTORIAL = 21,
        CONTROLS = 22,
        CREDITS = 23,
        EULA = 24,
        SECRET_CODE_MENU = 25,
        JOINING_ROOM = 26,
        INITIALIZING_ROOM = 27,
        JOINING_BATTLE_ARENA = 28,
        MEDALS_LEAGUE_MENU = 29,
        GAME_SETUP_ONLINE = 30,
        GAME_SETUP_COUCH = 31,
        GAME_SETUP_BATTLE_ARENA = 32,
        INGAME_SETTINGS = 33,
        POWERUP_CHOICE = 34,
        POWERDOWN_CHOICE = 35,
        POWERUP_DESCRIPTION = 36,
        POWERDOWN_DESCRIPTION = 37,
        SKIN_CHOICE = 38,
        LEAGUE_HELP_MENU = 39,
        LEAGUE_HISTORY_MENU = 40,
        SKIN_PLAYER_WEEKLY_GIFT = 41,
        SKIN_PLAYER_WEEKLY_GIFT_HELP_MENU = 42,
        CUSTOMIZATION_MENU = 43,
        CUSTOMIZATION_MENU_LOADING = 44,
        INITIALIZING_LEVEL = 45,
        PLAYING_SOLO = 46,
        EDITING = 47,
        WAITING_ALLPLAYERSREADY = 48,
        WAITING_ALLPLAYERSREADY2 = 49,
        WAITING_ALLPLAYERSREADY3 = 50,
        READING_RULES = 51,
        AFTER_READING_RULES = 52,
        PLAYING_MULTI = 53,
        PLAYING_EMERGENCY_SOLO = 54,
        CHANGING_LEVEL = 55,
        APPLYING_EDITOR = 56,
        LEAVING_GAME = 57,
        LEARN_START_POPUP = 58,
        LEARN_END_POPUP = 59,
        kStateCount = 59,
    };

    // The menus, in the order the meta state keeps them.
    enum MenuId : int32_t {
        kBlackScreen,
        kLogosMenu,
        kOptionsMenu,
        kCreditsMenu,
        kPrivacyMenu,
        kWhatsNewMenu,
        kLanguageMenu,
        kSaveSlotsMenu,
        kTitleMenu,
        kAcceptMultiMenu,
        kGenericErrorMenu,
        kEulaMenu,
        kTutorialMenu,
        kControlsMenu,
        kLobbyMenu,
        kPartyHelpMenu,
        kBattleArenaSetupMenu,
        kMedalsLeagueMenu,
        kOnlineGameSetupMenu,
        kCouchGameSetupMenu,
        kInGameSettingsMenu,
        kPowerUpChoiceMenu,
        kPowerDownChoiceMenu,
        kGhostsHelpMenu,
        kPowersUpHelpMenu,
        kLeagueHelpMenu,
        kLeagueHistoryMenu,
        kSkinPlayerWeeklyGiftMenu,
        kSkinPlayerWeeklyGiftHelpMenu,
        kCustomizationMenu,
        kSkinChoiceMenu,
        kMainMenu,
        kMainMenuTutorial,
        kLoadingScreen,
        kConnectionScreen,
        kSecretCodeMenu,
        kLearnIntroPopup,
        kLearnTriumphPopup,
        kMenuCount,
        kNoMenu = -1,
    };

    // The jobs, each started on entering its state.
    enum JobId : int32_t {
        kJobLoadMusic,
        kJobLoadResources,
        kJobLoadLevel,
        kJobInstantiateLevel,
        kJobLoadCustomization,
        kJobLoadEditorResources,
        kJobChangeLevel,
        kJobApplyEditor,
        kJobCount
    };

    static constexpr int64_t kResourcesMinimumMs = 2000;
    // The shortest stays of the level-loading states (11 and 12) and of the others (13, 55, 56),
    // and the time the leaving state fills its bar in.
    static constexpr int64_t kLevelLoadingMinimumMs = 1000;
    static constexpr int64_t kLoadingMinimumMs = 2000;
    static constexpr int64_t kLeavingMs = 2000;
    static constexpr uint32_t kProgressFull = 1000;
    // Released in the control panel, the keyboard key that starts a local game.
    static constexpr int32_t kDevLocalKey = 108;
    // The key that freezes and unfreezes the meta state, and the one that opens the developer
    // control panel from the main menu (keyboard codes, device 9); both only with "useDevMenu".
    static constexpr int32_t kFreezeKey = 98;
    static constexpr int32_t kDevStartKey = 106;
    // The transport's protocol version.
    static constexpr int32_t kProtocolVersion = 11;
    // The heartbeat's AliveEvent interval, and the frame of state 27 on which the setup follows.
    static constexpr int64_t kAliveIntervalMs = 150;
    static constexpr int32_t kRoomInitFrames = 11;

    MetaStateMgr();
    // With the game engine given (the game's own when null).
    explicit MetaStateMgr(std::unique_ptr<MetaEngine> engine);
    ~MetaStateMgr() override;
    MetaStateMgr(const MetaStateMgr&) = delete;
    MetaStateMgr& operator=(const MetaStateMgr&) = delete;

    static MetaStateMgr* getInstance() { return s_instance; } // process-wide by nature: the application's states
    // Makes this meta state the current one, with its answers to the transport (one process that
    // stands for several devices).
    void makeCurrent();
    // The state's name ("STARTUP_MUSIC_LOADING" ...), "" outside 1 to 59.
    static const char* getStateName(int32_t state);
    // The menu each state shows on entry (kNoMenu for none).
    static MenuId getStateView(int32_t state);
    // The part of the meta state that holds a state's entry actions and rule, one source file each.
    enum class StateGroup : int32_t {
        kNone,     // outside 1 to 59
        kLoading,  // start-up and the loading jobs' states (MetaStateMgrLoading.cpp)
        kFrontEnd, // the front-end screens (MetaStateMgrFrontEnd.cpp)
        kOnline,   // the online session: connection, room, matchmaking, online setup (MetaStateMgrOnline.cpp)
        kGame,     // in-game, editor and leaving states (MetaStateMgrGame.cpp)
    };
    static StateGroup getStateGroup(int32_t state);

    // Saving is unsafe while starting up, choosing a save slot or on the title.
    static bool isSafeToSave(int32_t metaState);
    bool isSafeToSave() const { return isSafeToSave(static_cast<int32_t>(m_currentState)); }
    // States 46, 53 and 54: a match is being played.
    static bool isPlaying(int32_t metaState) {
        return metaState == PLAYING_SOLO || metaState == PLAYING_MULTI || metaState == PLAYING_EMERGENCY_SOLO;
    }
    bool isPlaying() const { return isPlaying(static_cast<int32_t>(m_currentState)); }
    bool isPastStartup() const { return m_currentState > STARTUP_LOGOS; }
    bool isMusicLoaded() const { return m_musicLoaded.load(std::memory_order_acquire) == 1; }

    // The menu view manager, the logos, the black screen, the menu background ("MENU_Fond_set")
    // and foreground ("MENU_FG_set"), both loading screens and both learn popups.
    void load() override;
    // Menus are deleted in a fixed order; one never created is skipped.
    void unload() override;
    // The first update then enters state 1.
    void start() override;
    // The job thread is told to stop and joined before anything it uses goes away.
    void stop() override;
    // One frame of the meta state (see the .cpp for the order of its steps).
    int32_t update(int64_t dt) override;
    // The game while a match is played; otherwise the menus, through the application's sprite
    // batcher, centred on the logical screen.
    void paintState(Kesto::Graphic* graphic) override;
    // Going to the background saves everything, stamped, unless saving is unsafe.
    void onPause() override;
    // Back from the background: the peers are told in the heartbeat states.
    void onResume() override;

    // The state the next update enters (the last request of a frame wins).
    void setNextState(uint32_t state) { m_nextMetaState = state; }
    uint32_t getNextState() const { return m_nextMetaState; }
    uint32_t getCurrentState() const { return m_currentState; }
    int32_t getMetaState() const { return static_cast<int32_t>(m_currentState); }
    // Sets the current state (and the next one) without entering it.
    void setMetaState(int32_t state) { m_currentState = m_nextMetaState = static_cast<uint32_t>(state); }
    int64_t getTimeInState() const { return m_timeInState; }
    int32_t getFrameCount() const { return m_frameCount; }

    // The kind of the next menu switch.
    void setTransitionKind(MenuTransition kind);
    MenuTransition getTransitionKind() const;

    // The freeze key stops every frame at its fourth step until pressed again.
    bool isFrozen() const { return !m_active; }
    int64_t getGameClock() const { return m_gameClock; }
    int64_t getGameClockReference() const { return m_gameClockReference; }
    void setGameClock(int64_t ms) { m_gameClock = m_gameClockReference = ms; }
    void setGameClockReference(int64_t ms) { m_gameClockReference = ms; }
    void setTimeScale(float scale) { m_timeScale = scale; }
    uint32_t getMatchSeed() const { return m_matchSeed; }
    void setMatchSeed(uint32_t seed) { m_matchSeed = seed; }
    bool isDevStartDone() const { return m_devStartDone; }
    bool areDevKeysEnabled() const { return m_devKeysEnabled; }

    // Load progress in thousandths, written by the jobs.
    uint32_t getLoadProgress() const { return m_loadProgress.load(std::memory_order_acquire); }
    void setLoadProgress(uint32_t thousandths);
    // Called with every value the load progress is given (on the thread that gives it).
    void setProgressObserver(std::function<void(uint32_t)> observer) { m_progressObserver = std::move(observer); }

    // Job n's done flag (acquire order); whether a job thread was started and not yet joined.
    static bool isJobDone(int32_t job);
    // The job the current state waits for before it moves on (the one its entry started), or -1.
    int32_t getAwaitedJob() const;
    static bool isJobThreadStarted();
    // Waits for the running job, if any, to end.
    static void joinJobThread();
    // Set by stop (and unload): jobs leave at their next step.
    bool isStopRequested() const { return m_stopRequested.load(std::memory_order_acquire); }
    void requestJobStop() { m_stopRequested.store(true, std::memory_order_release); }
    // How the job thread is described: "JobMgr::WorkerThread", 65,536 bytes of stack, the middle
    // priority level, the real-time FIFO policy where allowed.
    static Kesto::ThreadDesc getJobThreadDesc();

    // The job bodies, run on the job thread (public so that the job table can name them).
    virtual void jobLoadMusic();
    virtual void jobLoadResources();
    // A level file opened through the editor (its current level then), with the match seed given
    // to the random generators first. A level that does not open is reported to state 11.
    virtual void jobLoadLevel();
    // The editor's current level laid out in the game engine with the game mode's actors and the
    // level's templates loaded.
    virtual void jobInstantiateLevel();
    // The editor's current level made ready for editing.
    virtual void jobLoadEditorResources();
    // Another level of the running match: an open one selected, or opened; then put in the engine.
    virtual void jobChangeLevel();
    // The edited level put in the engine in place of the one it plays.
    virtual void jobApplyEditor();
    // The engine's level replaced by the editor's current one: the templates switched from the old
    // set to the new level's, the level laid out; the progress grows by 1000 x weight (at most to
    // 1000).
    void reloadLevelIntoEngine(const Kesto::EntityGDPreloader& oldSet, float weight);
    // The level job could not open its level.
    bool hasLevelLoadFailed() const { return m_levelLoadFailed.load(std::memory_order_acquire); }
    // The 32 menus that the resources job makes, each loaded; the load progress grows by each
    // one's share (its cost / 27) from 246 up to at most 1000.
    void createMenus();
    static int32_t getMenuCost(MenuId menu);

    // --- Match start and sessions ---
    // Starts a match for everybody: one GameSetupEvent, then one NextGameParamsEvent with the
    // player order, the seed (the game clock stepped once), the player count, the level index, the
    // new-setup flag and the maze skin. Without a new setup the lesson advances first.
    void sendGameStart(bool newSetup);
    // Every way back to the menus: the session left (online), the event queues emptied, the
    // instantiated level unloaded, the editor's levels released and closed, the random state 0 and
    // the game engine stopped. Harmless when run twice.
    void leaveSessionAndUnload();
    // Leaves the room (exitRoomOnly) or the session, hands the transport back to the online manager
    // and forgets the players.
    void closeOnlineSession(bool exitRoomOnly);
    // The level name becomes the game mode's level for the current player count and level index.
    void chooseModeLevel();
    // The meta state's level name (the game engine keeps none of its own).
    void setLevelName(const std::string& name) { m_levelName = name; }
    const std::string& getLevelName() const { return m_levelName; }
    bool isLevelInstantiated() const { return m_levelInstantiated; }
    void setLevelInstantiated(bool instantiated) { m_levelInstantiated = instantiated; }
    bool isOpenEditorAfterLoading() const { return m_openEditorAfterLoading; }
    void setOpenEditorAfterLoading(bool open) { m_openEditorAfterLoading = open; }
    bool isCountdownStarted() const { return m_countdownStarted; }
    // The state entered once the leaving state is over (0: the menus of the game kind).
    uint32_t getStateAfterLeaving() const { return m_stateAfterLeaving; }

    // The network clock has a date (the league screen follows a game only then).
    virtual bool isNetworkDateValid() const;
    // The network clock's date (day, month and year; all three -1 while it has none).
    Kesto::Date getNetworkDate() const;
    // False while the network clock has no date; else whether the network date comes before the
    // date given (compared field by field from the year down to the second).
    bool isNetworkDateBefore(const Kesto::Date& date) const;
    NetworkClock& getNetworkClock() { return *m_networkClock; }

    // A match can start: always in game mode learn; otherwise with more than one player, or one
    // player when at least one human plays. The setup menus ask before starting.
    bool isGameStartable() const;
    // After a change of language (or of save slot): every registered text view loaded again and
    // the league countdown text rebuilt.
    virtual void refreshTexts();
    // After a change of screen resolution: the options and the language menus rebuild their
    // drawables.
    void refreshMenuTexts();
    // The league and weekly-gift records (not owned; null gives the save game's back).
    void setPlayerRecords(MetaPlayerRecords* records);
    MetaPlayerRecords& getPlayerRecords() const { return *m_playerRecords; }

    // --- Online flow (MetaStateMgrOnline.cpp) ---
    // The heartbeat states (11, 12, 21, 22, 30, 32, 45, 46, 48 to 51, 53 to 55).
    static bool isHeartbeatState(int32_t metaState);
    // An online manager with a joined transport, in a heartbeat state.
    bool isOnlineGameState();
    // States 30, 31, 32, and 51 while the tutorial is not read for the first time: the setup
    // menus handle network events.
    bool isInGameSetup() const;
    // Once a frame with the scaled step: the game clock and its reference advance; on a joined
    // transport in a heartbeat state the host posts SynchroTime at every whole second of the
    // clock and every device sends AliveEvent every 150 ms.
    void sendNetworkHeartbeat(int64_t scaledStep);
    // The event services give this meta state the next game's level and seed, and ask it for the
    // game clock, the heartbeat and the setup screens (the constructor binds the game's own).
    void bindEventServices(MatchEventServices& services);
    // The next AliveEvent 150 ms from now (time manager's clock).
    void resetAliveTimer();
    int64_t getNextAliveTime() const { return m_nextAliveTime; }
    int64_t getLastScaledStep() const { return m_lastScaledStep; }
    // The transport left the match and the game goes on here: 53 becomes 54.
    void switchToEmergencySolo();
    // The host's start of a party match arrived (the rules screens opened from the setup follow
    // it into the loading), and of a battle-arena match (the roulette reveals the rules).
    void onGameStartReceived();
    void revealBattleArenaRules();
    // The battle arena's host draw: one in four devices hosts. The draw has its own state, seeded
    // when the arena starts (startBattleArena) from the time manager's clock; nothing else moves it.
    void seedHostDraw(uint32_t seed) { m_hostDrawState = seed; }
    bool drawArenaHost();

    // --- Leaving a game ---
    // Level sounds and music stopped; the leaving state (57) follows.
    void leaveGame();
    // The same, then the league screen (29) when the network date is known, else the main menu (9).
    void leaveGameToMenus();
    // Level sounds and music stopped; the lesson's triumph popup (59) follows.
    void showLearnEndPopup();
    // While a game is played and the debug UI is up: the "Quit" menu that leaves the game.
    void drawDebugQuitMenu();

    // The transport (owned; none until one is given: no online play then).
    void setComMgr(std::unique_ptr<ComMgr> transport);
    ComMgr* getComMgr() const { return m_comMgr.get(); }
    // The level editor, which also opens the levels the game plays (the program's editor when it
    // installed one, see MetaEditor). setEditor puts another in its place (not owned; null gives
    // the own one back).
    void setEditor(MetaEditor* editor);
    MetaEditor& getEditor() const { return *m_editor; }
    DevControlPanel& getControlPanel() { return *m_controlPanel; }
    // The state last asked of the menu background (0 to 4; -1 before any).
    int32_t getMenuBackgroundState() const { return m_menuBackgroundState; }
    // The medals (0 none, 1 or 5) a battle-arena round earned; the main menu shows them at its
    // next start and clears them.
    void setPendingArenaReward(int32_t medals) { m_pendingArenaReward = medals; }
    int32_t getPendingArenaReward() const { return m_pendingArenaReward; }

    MenuViewMgr& getMenuViewMgr() { return *m_menuViewMgr; }
    GameViewMgr& getGameViewMgr() { return *m_gameViewMgr; }
    CameraAnimator& getCameraAnimator() { return m_cameraAnimator; }
    // The render pipeline with its menu and scene cameras; the 3D scene reads the frame step.
    Scene3DHost& getScene3D() { return m_scene3D; }
    RenderPipeLine& getRenderPipeLine() { return m_scene3D.getPipeline(); }
    LevelSFXMgr& getLevelSFXMgr() { return m_levelSfx; }
    MusicManager& getMusicManager() { return m_music; }
    MetaMenu* getMenu(MenuId menu) const { return m_menus[static_cast<size_t>(menu)]; }
    LoadingMenu* getLoadingScreen() const;
    // The setup menus and the main menu (null before the resources job made them).
    CouchGameSetupMenu* getCouchGameSetupMenu() const;
    MetaMenu* getOnlineGameSetupMenu() const { return m_menus[kOnlineGameSetupMenu]; }
    BattleArenaSetupMenu* getBattleArenaSetupMenu() const;
    MainMenu* getMainMenu() const;
    // The shared ColoredBGDrawable and MenuFG (or what setMenuLayers put in their place).
    Kesto::GameElement* getMenuBackground() const { return m_menuBackground.get(); }
    Kesto::GameElement* getMenuFG() const { return m_menuFG.get(); }
    // Replaces the menu background and foreground (either may be null).
    void setMenuLayers(std::unique_ptr<Kesto::GameElement> background, std::unique_ptr<Kesto::GameElement> foreground);
    // The view shown at start-up (the logos), or null before load.
    Kesto::GameElement* getStartupView() const;

protected:
    // What entering a state does besides showing its view: the entry actions of the state's group.
    virtual void runEntryActions(uint32_t state);
    // The state's rule, once per frame after any change: the rule of the state's group.
    virtual void runStateRule(uint32_t state, int64_t dt);

private:
    void enterState(uint32_t state);
    bool keyWentDown(int32_t code) const;
    bool keyReleased(int32_t code) const;

protected:
    // --- Start-up and loading jobs (MetaStateMgrLoading.cpp) ---
    void enterLoadingState(uint32_t state);
    void runLoadingRule(uint32_t state, int64_t dt);
    void startJob(int32_t job);
    // The running job, if any, told to stop and joined (the stop request is withdrawn afterwards
    // unless it was made before).
    void stopRunningJob();
    void updateResourcesLoading(int64_t dt);
    void developerStart();
    void updateControlPanel();
    void updateLevelLoading();
    void updateGameResourcesLoading(int64_t dt);
    // A loading state's overlay: started when stopped, the progress shown, the tips rotated.
    void runLoadingOverlay(int64_t dt);
    // Once the job is done and minimumMs have passed: the loading screen is stopped, and true once
    // it is finished.
    bool loadingDoneAfter(int32_t job, int64_t minimumMs);
    // The loading screen started again with the percentage hidden and the loading title.
    void restartLoadingTail();
    // The level that could not be loaded or laid out: the session left, the host-left keys, the
    // main menu offline or the error screen online.
    void levelFailed();
    // The level the engine holds taken out (its templates unloaded too when they were loaded).
    void unloadEngineLevel();

    // --- The front-end screens (MetaStateMgrFrontEnd.cpp); a rule's checks run in order and the
    // last one that fires wins ---
    void enterFrontEndState(uint32_t state);
    void runFrontEndRule(uint32_t state);
    void updateWhatsNew();
    void updateTerms();
    void updateAcceptMulti();
    void updateGenericError();
    void updateMainMenu();
    void chooseOnlineParty();
    void chooseCouchGame();
    void chooseBattleArena();
    void chooseWeeklyGift();
    void updateFirstRunMainMenu();
    void updatePartyHelp();
    void updateOptions();
    void updateLanguage();
    void updateSaveSlots();
    void updateTitle();
    void updateTutorial();
    void updateControls();
    void updateCredits();
    void updateEula();
    void updateLeague();
    void updateLeagueHelp();
    void updateLeagueHistory();
    void updateSetupCouch();
    void updateInGameSettings();
    // States 34 and 35: the power-up or power-down choice.
    void updatePowerChoice(uint32_t state);
    // States 36, 37 and 38: the power-up and power-down descriptions and the skin choice, each
    // back to the screen it was opened from once finished.
    void updateSettingsPage(uint32_t state);
    void updateWeeklyGift();
    void updateWeeklyGiftHelp();
    void updateCustomization();
    // The tutorial's first lesson, offline, from the first-run main menu or the options.
    void startTutorial();

    // --- The online session (MetaStateMgrOnline.cpp) ---
    void enterOnlineState(uint32_t state);
    void runOnlineRule(uint32_t state);
    void updateConnecting();
    void updateLobby();
    void updateSecretCode();
    void updateJoiningRoom();
    void updateInitializingRoom();
    void updateArenaMatchmaking();
    void updateSetupOnline();
    void updateSetupArena();
    // The joined room: the local index and the slots of the online game, the clocks of a host
    // (reference := clock) or a client (both 0).
    void takeJoinedRoom();
    // Join results 1 to 4: their error, the session left, the error screen (online) with kind 4.
    void joinFailed(int32_t result);
    void onPauseOnline();
    void postApplicationStatus(uint32_t status);
    // The rules the front-end and game states share.
    // Online, a lost transport or players-data connection ends the session (as onHostLeft): true
    // when it did, and the state's own rule does not run.
    bool guardConnection();
    // The host is gone: its error, the session left and unloaded, the error screen (online) or the
    // main menu.
    void onHostLeft();
    // The network failed: its error, the room left (online), the event queues emptied, the error
    // screen (online) or the main menu.
    void onNetworkError();
    // The player goes online for a party: the names, then the connection to the server.
    void startOnlineParty();
    // The player goes online for the battle arena: the random seeds and the host draw, the names
    // and skins, then the connection to the server.
    void startBattleArena();
    // In a setup screen or one opened from it: the session of the game kind is checked (the arena
    // or the party) or the couch events dispatched, and a launched setup leads to the level loading.
    void followSetupSession();
    // The setup screen (from) is quit: the room left, the lobby (an online party) or the main menu.
    void quitSetup(uint32_t from);
    // The session of a party or an arena: events exchanged, the session lost when the connection is
    // gone, the level loading once the setup launched and the match started.
    void checkPartySession();
    void checkArenaSession();
    // The host-left error, the room left (online), the event queues emptied, the error screen
    // (online) or the main menu.
    void sessionLost();
    bool isOnline() const;
    bool isPlayersDataOnline() const;
    bool isTransportConnected() const;
    // A transport that can play online and a players-data manager that is online.
    bool canPlayOnline() const;
    void handTransportToOnlineMgr();
    void clearEventQueues();
    void dispatchEvents();
    void pullReceivedData();

    // --- In-game, editor and leaving states (MetaStateMgrGame.cpp) ---
    void enterGameState(uint32_t state);
    void runGameRule(uint32_t state, int64_t dt);
    void updateInitializingLevel();
    // States 48 and 49: the players' first two ready steps.
    void updateWaitingForLevel();
    void updateWaitingForRules();
    void updateReadingRules();
    void updateAfterReadingRules();
    void updatePlaying(int64_t dt);
    // State 53: the connection guard, the online ready countdown, then play.
    void updatePlayingOnline(int64_t dt);
    void updateEditing(int64_t dt);
    void updateLeavingGame(int64_t dt);
    // Every end of a game back to the menus: the session left and unloaded, then the main menu
    // (offline), the control panel (developer menu) or the connection again (an online party).
    void returnToMenus();
    // Whether the engine's interface is ready for the countdown, and starts it.
    bool isUIReadyForCountdown();
    bool hasUICountdownStarted();
    void startUICountdown();
    void postPlayerReady(uint16_t step);

    // --- What the rules share (MetaStateMgr.cpp) ---
    // The next state, with the kind of the menu switch to it.
    void goTo(uint32_t state, MenuTransition kind);
    void showError(const char* titleKey, const char* textKey);
    GenericErrorMenu* getErrorMenu() const;
    void playMenuLoop();
    // The shared menu background shows the backdrop of the state (0 to 4).
    void setMenuBackgroundState(int32_t state) {
        m_menuBackgroundState = state;
        if (m_menuBackground) m_menuBackground->setState(state);
    }

private:
    void deleteMenu(MenuId menu);

    static MetaStateMgr* s_instance;

    int64_t m_timeInState = 0;
    int64_t m_gameClock = 0;
    int64_t m_gameClockReference = 0;
    int64_t m_lastScaledStep = 0;
    int64_t m_jobClock = 0; // the game clock when the running job started
    float m_timeScale = 1.0f;
    float m_gameTimeScale = 1.0f;
    std::atomic<int32_t> m_musicLoaded{0};
    bool m_active = true;
    Scene3DHost m_scene3D;
    std::unique_ptr<GameViewMgr> m_gameViewMgr;
    // Made after the game state, whose world holds its levels' entities, and deleted before it.
    uint32_t m_currentState = 0;
    uint32_t m_nextMetaState = 0;
    uint32_t m_stateAfterLeaving = 0;
    std::unique_ptr<MenuViewMgr> m_menuViewMgr;
    std::string m_levelName;
    // Owned; written by the resources job for the menus it makes, read by the main thread once the
    // job's done flag is seen.
    std::array<MetaMenu*, kMenuCount> m_menus{};
    std::unique_ptr<Kesto::GameElement> m_menuBackground;
    std::unique_ptr<Kesto::GameElement> m_menuFG;
    bool m_authenticationRequested = false;
    int32_t m_frameCount = 0;
    LevelSFXMgr m_levelSfx;
    MusicManager m_music;
    uint32_t m_matchSeed = 0;
    CameraAnimator m_cameraAnimator;
    std::atomic<uint32_t> m_loadProgress{0};
    std::atomic<bool> m_stopRequested{false};
    bool m_devStartDone = false;
    bool m_devKeysEnabled = false;
    std::function<void(uint32_t)> m_progressObserver;
    std::unique_ptr<ComMgr> m_comMgr;
    std::unique_ptr<MetaEditor> m_ownEditor;
    MetaEditor* m_editor = nullptr;
    std::unique_ptr<DevControlPanel> m_controlPanel;
    int32_t m_menuBackgroundState = -1;
    int32_t m_pendingArenaReward = 0;
    bool m_levelInstantiated = false;
    bool m_openEditorAfterLoading = false;
    bool m_countdownStarted = false;
    // The level job's result, and whether the engine's level has its templates loaded.
    std::atomic<bool> m_levelLoadFailed{false};
    bool m_engineTemplatesLoaded = false;
    std::unique_ptr<NetworkClock> m_networkClock;
    // The leagues read the network date of this clock and report promotions through it.
    std::unique_ptr<LeagueNetworkServices> m_leagueServices;
    std::unique_ptr<SkinNetworkServices> m_skinServices;
    std::unique_ptr<MetaNotificationServices> m_notificationServices;
    NotWiredPlayerRecords m_notWiredRecords;
    MetaPlayerRecords* m_playerRecords = &m_notWiredRecords;
    class UIHost;
    std::unique_ptr<UIHost> m_uiHost;
    // Online flow: the next AliveEvent time, the arena host draw's state, whether this device was
    // the host when a pending join was cancelled, and what the events and the transport ask of the
    // meta state.
    int64_t m_nextAliveTime = 0;
    uint32_t m_hostDrawState = 1;
    class OnlineHooks;
    OnlineHooks* m_onlineHooks = nullptr; // owned: made by bindOnlineHooks, deleted by unbindOnlineHooks
    void bindOnlineHooks();
    void unbindOnlineHooks();
};
