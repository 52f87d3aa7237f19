// The meta state's in-game, editor and leaving states: the level's initialisation, the players'
// ready steps, the rules read before a match, play (solo, online and the emergency solo), the
// lesson popups, the editor loop, the leaving state; the match start for everybody, every way back
// to the menus and the debug "Quit" menu. A new state of a running game goes in enterGameState and
// runGameRule.

#include "game/meta/MetaStateMgr.h"

#include "engine/core/log/Log.h"
#include "engine/ecs/World.h"
#include "game/characters/PlayerServices.h"
#include "game/hud/GameUI.h"
#include "game/level/Level.h"
#include "game/meta/GameViewMgr.h"
#include "game/meta/LearnPopupSession.h"
#include "game/meta/LoadingMenu.h"
#include "game/meta/MenuViewMgr.h"
#include "game/meta/MetaEditor.h"
#include "game/meta/MetaMenu.h"
#include "game/meta/MetaStateMgrInternal.h"
#include "game/online/AchievementManager.h"
#include "game/online/ComMgr.h"
#include "game/online/OnlineMgr.h"
#include "game/playerdata/SaveGame.h"
#include "game/playerdata/UserData.h"
#include "game/presentation/CubeSkin.h"
#include "game/rules/GameMode.h"
#include "game/rules/PlayerSlots.h"
#include "game/rules/events/EventMgr.h"
#include "game/world/EventPayloads.h"
#include "game/meta/MetaEngine.h"
#include "game/world/GameParams.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <array>

using namespace MetaStateMgrDetail;

// --- Entering the game states ---

void MetaStateMgr::enterGameState(uint32_t state) {
    LoadingMenu* loading = getLoadingScreen();
    // One-shot work for the state being entered; the repeated work is in runGameRule.
    // PLAYING_EMERGENCY_SOLO has no case here, so entering it neither clears the countdown flag
    // nor starts the engine again.
    switch (state) {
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
        // updateLeavingGame fills the bar from the time spent in the state, so it has to begin
        // empty.
        setLoadProgress(0);
        break;
    case INITIALIZING_LEVEL:
        if (loading) loading->restartOverlay();
        break;
    case PLAYING_SOLO:
    case PLAYING_MULTI:
        // Solo counts as a tried quickplay in battle mode only; a lesson leaves the flag as it
        // was.
        if (state == PLAYING_SOLO && UserData::get().playerIndexPool.mode == PlayerIndexPool::kModeBattle)
            SaveGame::get().getProgression().m_hasTriedQuickplay = true;
        if (state == PLAYING_MULTI) SaveGame::get().getProgression().m_hasTriedOnline = true;
        // updatePlayingOnline posts step 4 only while this flag is false. Left true from an
        // earlier match, it would keep the local player from reporting ready.
        m_countdownStarted = false;
        m_gameViewMgr->getEngine().setGameTime(m_gameClock);
        m_gameViewMgr->startEngine();
        break;
    case EDITING:
        m_editor->enterEditing();
        break;
    case WAITING_ALLPLAYERSREADY:
        // Cancelling is open during this first step only, because updateWaitingForLevel reads the
        // quit request; the next step closes it again.
        if (loading) loading->setCancellable(true);
        postPlayerReady(1);
        restartLoadingTail();
        break;
    case WAITING_ALLPLAYERSREADY2:
        if (loading) loading->setCancellable(false);
        // This test is the exact opposite of the one in updateWaitingForRules that skips the
        // rules. Change both together, or a player could be announced as reading without being
        // sent to READING_RULES.
        if (!SaveGame::get().getProgression().m_hasRedRules && UserData::get().gameKind != UserData::kKindBattleArena) {
            if (EventMgr* events = EventMgr::getInstance()) {
                events->postEvent(ReadingRulesEvent::make(m_gameViewMgr->getEngine().getOnlineMgr().getLocalPlayerIndex(), m_gameClock, 1));
            }
        }
        // The three waiting states post steps 1 to 3 on entry. Step 4 comes from
        // updatePlayingOnline, once the interface has been painted.
        postPlayerReady(2);
        break;
    case WAITING_ALLPLAYERSREADY3:
        postPlayerReady(3);
        break;
    case AFTER_READING_RULES:
        // updateAfterReadingRules holds until this fade has finished.
        setTransitionKind(MenuTransition::kFade);
        break;
    default:
        break;
    }
}
// --- The game states' rules ---

void MetaStateMgr::runGameRule(uint32_t state, int64_t dt) {
    switch (state) {
    case INITIALIZING_LEVEL:
        updateInitializingLevel();
        break;
    case PLAYING_SOLO:
    case PLAYING_EMERGENCY_SOLO:
        // Offline there is nobody to wait for, so the flag is set at once. The countdown starts on
        // the first update that finds the interface painted, and the second check keeps later
        // updates from starting it again.
        m_countdownStarted = true;
        if (isUIReadyForCountdown() && !hasUICountdownStarted()) startUICountdown();
        updatePlaying(dt);
        break;
    case PLAYING_MULTI:
        updatePlayingOnline(dt);
        break;
    case EDITING:
        updateEditing(dt);
        break;
    case WAITING_ALLPLAYERSREADY:
        updateWaitingForLevel();
        break;
    case WAITING_ALLPLAYERSREADY2:
        updateWaitingForRules();
        break;
    case WAITING_ALLPLAYERSREADY3:
        if (guardConnection()) break;
        pullReceivedData();
        dispatchEvents();
        setNextState(PLAYING_MULTI);
        break;
    case READING_RULES:
        updateReadingRules();
        break;
    case AFTER_READING_RULES:
        updateAfterReadingRules();
        break;
    case LEAVING_GAME:
        updateLeavingGame(dt);
        break;
    case LEARN_START_POPUP:
        // A missing popup counts as closed, so the state cannot hang on a menu that was never
        // created.
        if (auto* popup = static_cast<LearnPopupSession*>(m_menus[kLearnIntroPopup]); !popup || popup->isClosed())
            setNextState(PLAYING_SOLO);
        break;
    case LEARN_END_POPUP:
        if (auto* popup = static_cast<LearnPopupSession*>(m_menus[kLearnTriumphPopup]); !popup || popup->isClosed()) returnToMenus();
        break;
    default:
        break;
    }
}

// Checks the session, runs the ready handshake until the countdown has started, then plays the
// frame. updatePlaying is called during the handshake too, so the engine keeps running while
// players are awaited.
void MetaStateMgr::updatePlayingOnline(int64_t dt) {
    // Online play needs both the players' data and the transport. Losing either one hands over to
    // onHostLeft, and the return keeps the engine from being run for this frame.
    if (isOnline() && !(isPlayersDataOnline() && isTransportConnected())) {
        if (AchievementManager* achievements = AchievementManager::getInstance()) achievements->onLeaveGame();
        onHostLeft();
        return;
    }
    // The online ready countdown: every player reaches step 4, then the countdown starts.
    if (!hasUICountdownStarted()) {
        // The flag makes this a single post: step 4 goes out on the first update with a painted
        // interface.
        if (!m_countdownStarted) {
            if (isUIReadyForCountdown()) {
                postPlayerReady(4);
                m_countdownStarted = true;
            }
        }
        OnlineMgr& online = m_gameViewMgr->getEngine().getOnlineMgr();
        bool allReady = true;
        for (const OnlineMgr::PlayerRecord& player : online.getPlayers()) {
            // A player with no record does not hold the others back. Steps 4, 4 and 3 keep
            // everybody waiting; 4, 4 and no record let the countdown start.
            const OnlinePlayerInfo* record = online.findPlayer(player.key);
            if (record && record->state < 4) allReady = false;
        }
        // allReady is also true for an empty player list, so the local flag is needed to keep the
        // countdown from starting before our own interface is painted.
        if (m_countdownStarted && allReady) {
            startUICountdown();
            // The steps return to 0 so that a later countdown cannot pass on the 4s left over from
            // this one.
            for (const OnlineMgr::PlayerRecord& player : online.getPlayers()) {
                if (OnlinePlayerInfo* record = online.findPlayer(player.key)) record->state = 0;
            }
        }
    }
    updatePlaying(dt);
}

// Decides on the first update that passes the connection check: a quit request leads to
// LEAVING_GAME, otherwise the level is initialised. The players' steps are not compared here; that
// happens in updatePlayingOnline.
void MetaStateMgr::updateWaitingForLevel() {
    if (guardConnection()) return;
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
}

void MetaStateMgr::updateWaitingForRules() {
    if (guardConnection()) return;
    pullReceivedData();
    dispatchEvents();
    if (SaveGame::get().getProgression().m_hasRedRules || UserData::get().gameKind == UserData::kKindBattleArena) {
        setNextState(WAITING_ALLPLAYERSREADY3);
    } else {
        // updateReadingRules passes this mark on to the controls menu and back when the player
        // switches between the two.
        if (MetaMenu* tutorial = m_menus[kTutorialMenu]) tutorial->m_firstTime = true;
        setNextState(READING_RULES);
    }
}

// Closes the rules for all modes once the fade is over. Online goes on to ready step 3; offline, a
// lesson at level index 0 passes through its start popup and anything else goes straight to play.
void MetaStateMgr::updateAfterReadingRules() {
    if (guardConnection()) return;
    if (!m_menuViewMgr->isTransitionFinished()) return;
    if (EventMgr* events = EventMgr::getInstance()) {
        // The final 0 ends the reading announced with 1 on entering WAITING_ALLPLAYERSREADY2.
        // Offline matches skip that state, so there the 0 is posted without an earlier 1.
        events->postEvent(ReadingRulesEvent::make(m_gameViewMgr->getEngine().getOnlineMgr().getLocalPlayerIndex(), m_gameClock, 0));
    }
    const PlayerIndexPool& pool = UserData::get().playerIndexPool;
    if (isOnline()) setNextState(WAITING_ALLPLAYERSREADY3);
    else if (pool.mode == PlayerIndexPool::kModeLearn && PlayerSlots::get().levelIndex == 0) setNextState(LEARN_START_POPUP);
    else setNextState(PLAYING_SOLO);
}

// Returns early until the menu transition is over and the loading screen has finished closing. The
// engine start below then runs once, since each path after it asks for another state.
void MetaStateMgr::updateInitializingLevel() {
    if (!m_menuViewMgr->isTransitionFinished()) return;
    LoadingMenu* loading = getLoadingScreen();
    // stop() only begins the closing, so it is asked for once and isFinished() is polled on later
    // updates. Without a loading screen there is nothing to wait for.
    if (loading && !loading->isStopped()) loading->stop();
    if (loading && !loading->isFinished()) return;
    MetaEngine& engine = m_gameViewMgr->getEngine();
    engine.setGameTime(m_gameClock);
    m_gameViewMgr->start();
    m_gameViewMgr->loadAndStart();
    if (isOnline()) {
        // Online, the choice about the rules is left to updateWaitingForRules, after ready step 2.
        setNextState(WAITING_ALLPLAYERSREADY2);
        return;
    }
    const PlayerIndexPool& pool = UserData::get().playerIndexPool;
    const bool learn = pool.mode == PlayerIndexPool::kModeLearn;
    // Lessons never show the rules here. A lesson at index 0 gets the start popup, a lesson at
    // index 2 goes directly to PLAYING_SOLO, and a battle shows the rules until m_hasRedRules is
    // set.
    if (!SaveGame::get().getProgression().m_hasRedRules && !learn) {
        if (MetaMenu* tutorial = m_menus[kTutorialMenu]) tutorial->m_firstTime = true;
        setNextState(READING_RULES);
    } else {
        setNextState(learn && PlayerSlots::get().levelIndex == 0 ? LEARN_START_POPUP : PLAYING_SOLO);
    }
}

// The rules are spread over two menus, the tutorial and the controls, which hand over to each
// other through request flags. Ready in either one ends the reading, and takes precedence over a
// switch asked for in the same update.
void MetaStateMgr::updateReadingRules() {
    if (guardConnection()) return;
    dispatchEvents();
    pullReceivedData();
    MetaMenu* tutorial = m_menus[kTutorialMenu];
    MetaMenu* controls = m_menus[kControlsMenu];
    const bool ready = (tutorial && tutorial->m_readyRequested) || (controls && controls->m_readyRequested);
    if (!ready) {
        if (tutorial && tutorial->m_controlsRequested) {
            // The request is consumed even when the controls menu is missing, so it does not come
            // back on the next update.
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
                // Only the first-time mark travels back. The tutorial still holds its own return
                // state, from which the controls menu's was copied.
                tutorial->m_firstTime = controls->m_firstTime;
                m_menuViewMgr->show(tutorial);
            }
        }
        return;
    }
    if (AchievementManager* achievements = AchievementManager::getInstance()) achievements->onRulesRead();
    setNextState(AFTER_READING_RULES);
}

// Runs one frame of the match, or leaves it when the engine reports a next level or an ended
// match. The next level is tested first and so wins if both are reported. The engine advances by
// m_lastScaledStep, not by dt.
void MetaStateMgr::updatePlaying(int64_t dt) {
    (void)dt;
    MetaEngine& engine = m_gameViewMgr->getEngine();
    if (engine.isNextLevelReady()) {
        m_levelSfx.stopAll();
        setNextState(CHANGING_LEVEL);
    } else if (!engine.isMatchEnded()) {
        // Both times are set before execute, so that the frame runs with the current clock and
        // step.
        engine.setGameTime(m_gameClock);
        engine.setFrameTime(m_lastScaledStep);
        m_gameViewMgr->execute(m_lastScaledStep);
    } else {
        // Nothing in the game sets the engine's match-ended flag yet: a match ends through its win
        // screen, which asks for the leaving state itself. The way out is kept for when it does.
        if (AchievementManager* achievements = AchievementManager::getInstance()) achievements->onLeaveGame();
        m_levelSfx.stopAll();
        if (engine.isHostLost()) onHostLeft();
        else returnToMenus();
    }
    drawDebugQuitMenu();
}

// Handles the editor's requests in a fixed order, then draws its interface. Opening a level or
// changing resources returns early, so the editor is not drawn on that update; play, test and
// close carry on to the drawing.
void MetaStateMgr::updateEditing(int64_t dt) {
    MetaEditor& editor = *m_editor;
    if (editor.m_quitRequested) {
        returnToMenus();
        editor.m_quitRequested = false;
    }
    if (!editor.m_openLevelRequest.empty()) {
        // The name has to be handed over before clear() empties the request.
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
    // Play and test are read only while a level is open; without one their flags are left set.
    if (editor.hasOpenLevels()) {
        if (editor.m_playRequested) {
            editor.m_playRequested = false;
            // With the level already instantiated play starts directly; otherwise the game
            // resources are loaded first. Testing makes the same choice, but goes through
            // APPLYING_EDITOR.
            goTo(m_levelInstantiated ? PLAYING_SOLO : GAME_RESOURCES_LOADING, MenuTransition::kSlideLeft);
        }
        if (editor.m_testRequested && editor.getCurrentEditorLevel()) {
            editor.m_testRequested = false;
            goTo(m_levelInstantiated ? APPLYING_EDITOR : GAME_RESOURCES_LOADING, MenuTransition::kSlideLeft);
        }
        if (Level* closing = editor.getLevelToClose()) {
            // If the engine is running the very level being closed, it must let go first, or it
            // would keep a pointer to a level the editor has closed. Any other open level can
            // close without touching the engine.
            if (m_levelInstantiated && m_gameViewMgr->getEngine().getLevel() == closing) unloadEngineLevel();
            editor.closeRequestedLevel();
        }
    }
    editor.drawUI(dt);
}

// Fills the progress bar, closes the loading screen, then tears the match down and picks the next
// state. Network data and events are still processed on each update until then.
void MetaStateMgr::updateLeavingGame(int64_t dt) {
    // Progress is in thousandths: half of kLeavingMs gives 500 before capProgress.
    setLoadProgress(capProgress(static_cast<double>(m_timeInState) / static_cast<double>(kLeavingMs) * 1000.0));
    runLoadingOverlay(dt);
    pullReceivedData();
    dispatchEvents();
    // A destination set beforehand, as leaveGameToMenus does, cuts the timed wait short. Zero
    // means no destination, so a state numbered 0 cannot be requested this way.
    if (m_timeInState <= kLeavingMs && m_stateAfterLeaving == 0) return;
    setLoadProgress(kProgressFull);
    LoadingMenu* loading = getLoadingScreen();
    if (loading) {
        loading->setPercentage(kProgressFull);
        if (!loading->isStopped()) loading->stop();
        // The teardown below waits until the loading screen has closed; the lines above simply
        // repeat on the updates in between.
        if (!loading->isFinished()) return;
    }
    leaveSessionAndUnload();
    setTransitionKind(MenuTransition::kSlideRight);
    const uint32_t after = m_stateAfterLeaving;
    // An explicit destination wins over both the dev menu and the reconnection to the server.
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
    // Cleared so that the next leaving gets its timed wait and does not reuse this destination.
    m_stateAfterLeaving = 0;
}

// The immediate way out, without the LEAVING_GAME screen. It chooses the next state as
// updateLeavingGame does, but ignores m_stateAfterLeaving.
void MetaStateMgr::returnToMenus() {
    leaveSessionAndUnload();
    setTransitionKind(MenuTransition::kSlideRight);
    if (!isOnline()) {
        setNextState(MAIN_MENU_SCREEN);
    } else if (useDevMenu()) {
        setNextState(DEV_CONTROL_PANEL);
    } else {
        handTransportToOnlineMgr();
        setNextState(UserData::get().gameKind == UserData::kKindOnlineParty ? CONNECTING_TO_SERVER : MAIN_MENU_SCREEN);
    }
}

// --- Match start and leaving ---

void MetaStateMgr::sendGameStart(bool newSetup) {
    MetaEngine& engine = m_gameViewMgr->getEngine();
    PlayerIndexPool& pool = UserData::get().playerIndexPool;
    if (!newSetup) GameMode::nextLesson();
    // A reference into the engine, so the seeding here and the step further down change the
    // engine's own state. The seed is the low 32 bits of the clock: 4294967301 becomes 5.
    uint32_t& random = *engine.getRandomState();
    random = static_cast<uint32_t>(m_gameClock);
    std::array<bool, PlayerIndexPool::kSlotCount> takingPart{};
    int32_t playing = 0;
    for (int32_t slot = 0; slot < PlayerIndexPool::kSlotCount; ++slot) {
        // Devices are looked up by player number, which starts at 1, while slots start at 0.
        takingPart[static_cast<size_t>(slot)] = PlayerServices::get().getPlayerDevice(slot + 1) != PlayerServices::kNoDevice;
        playing += takingPart[static_cast<size_t>(slot)] ? 1 : 0;
    }
    // Offline, the bots in the free places play too: the pool (and the level chosen for its size)
    // counts every player taking part, never fewer than the humans. Levels exist for two players
    // and more only.
    int32_t count = engine.getHumanPlayerCount();
    // With one human and four slots holding a device, an offline match counts 4. With two humans
    // and one device it stays at 2. Online, the human count stands.
    if (!isOnline() && playing > count) count = playing;
    pool.setCount(count, "match start");
    pool.shuffle(takingPart);
    // Read after setCount, because the level depends on the size of the pool.
    const int32_t levelIndex = GameMode::getLevelIndex(newSetup);
    applySkinToDisplay(currentCubeSkinSetting());
    EventMgr* events = EventMgr::getInstance();
    if (events) events->postEvent(GameSetupEvent::fromCurrentSetup());
    // Starts as the identity and is overwritten only as far as the pool has indices: {2, 0} gives
    // {2, 0, 2, 3}. The entries past those indices are filler, and the event carries the player
    // count beside them.
    uint16_t order[PlayerIndexPool::kSlotCount] = {0, 1, 2, 3};
    const std::vector<int16_t>& indices = pool.getSlotIndices();
    for (size_t i = 0; i < indices.size() && i < PlayerIndexPool::kSlotCount; ++i) order[i] = static_cast<uint16_t>(indices[i]);
    // Stepped before posting, so the event carries the same random value that the engine holds
    // from here on.
    MetaEngine::stepRandom(random);
    const CubeSkinSetting& skin = currentCubeSkinSetting();
    if (events) {
        events->postEvent(NextGameParamsEvent::make(order, static_cast<int32_t>(random), static_cast<int16_t>(pool.getCount()),
                                                    static_cast<int16_t>(levelIndex), newSetup, static_cast<uint16_t>(skin.kind),
                                                    static_cast<uint16_t>(skin.colorVariant)));
    }
}

// The teardown shared by updateLeavingGame and returnToMenus. The order matters: running job,
// network session, pending events, the engine's level, the editor's level, and last the engine
// itself.
void MetaStateMgr::leaveSessionAndUnload() {
    // A job may be opening or laying out the very level that goes below: it ends first.
    stopRunningJob();
    MetaEngine& engine = m_gameViewMgr->getEngine();
    OnlineMgr& online = engine.getOnlineMgr();
    if (isOnline()) {
        if (m_comMgr) m_comMgr->disconnect();
        // Only a raw pointer is passed; m_comMgr keeps the ownership.
        online.setComMgr(m_comMgr.get());
        online.clearPlayers();
    }
    // Cleared after disconnecting, so that events of the session just left are not handled in the
    // next one.
    clearEventQueues();
    // The engine lets go of its level with the level's templates, also of one a job had not
    // finished laying out: the editor closes that level next.
    if (m_levelInstantiated || engine.getLevel()) unloadEngineLevel();
    m_editor->releaseCreatedLevelEntities();
    m_editor->closeCurrentLevel();
    *engine.getRandomState() = 0;
    engine.stop();
}

// The path depends on the pool's player count and the chosen level index, so both must be set
// before this is called.
void MetaStateMgr::chooseModeLevel() {
    if (m_comMgr) handTransportToOnlineMgr();
    setLevelName(GameMode::getLevelPath(UserData::get().playerIndexPool.getCount(), PlayerSlots::get().levelIndex));
}

void MetaStateMgr::leaveGame() {
    m_levelSfx.stopAll();
    m_music.stopMusic();
    setNextState(LEAVING_GAME);
}

// Leaves through LEAVING_GAME with a destination already chosen, which lets updateLeavingGame skip
// its timed wait. The league menu is chosen only when the network date is valid; otherwise it is
// the main menu.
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

// Only asks for the popup state. runGameRule watches the popup and calls returnToMenus once it is
// closed.
void MetaStateMgr::showLearnEndPopup() {
    m_levelSfx.stopAll();
    m_music.stopMusic();
    setNextState(LEARN_END_POPUP);
}

void MetaStateMgr::drawDebugQuitMenu() {
    // ImGui windows may only be opened between NewFrame and the end of the frame. A context can
    // exist outside that span, hence the check of WithinFrameScope on top of the null check.
    if (!m_devKeysEnabled || !isPlaying() || !ImGui::GetCurrentContext() || !ImGui::GetCurrentContext()->WithinFrameScope) return;
    // ImGui wants EndMainMenuBar and EndMenu only after their Begin call returned true, which is
    // why this returns early and EndMenu sits inside the if.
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

// Announces the local player's ready step, 1 to 4, stamped with the game clock. Without an event
// manager nothing is posted.
void MetaStateMgr::postPlayerReady(uint16_t step) {
    if (EventMgr* events = EventMgr::getInstance())
        events->postEvent(PlayerReadyEvent::make(m_gameViewMgr->getEngine().getOnlineMgr().getLocalPlayerIndex(), m_gameClock, step));
}

// --- The in-game interface's countdown ---

bool MetaStateMgr::isUIReadyForCountdown() {
    const GameUI* ui = m_gameViewMgr->getEngine().getGameUI();
    // False without an interface, so the countdown waits for one to exist and be painted.
    return ui && ui->m_painted;
}

bool MetaStateMgr::hasUICountdownStarted() {
    const GameUI* ui = m_gameViewMgr->getEngine().getGameUI();
    return ui && ui->m_countdownStarted;
}

// Does nothing without an interface. hasUICountdownStarted then stays false too, so the solo rule
// can try again on a later update.
void MetaStateMgr::startUICountdown() {
    if (GameUI* ui = m_gameViewMgr->getEngine().getGameUI()) {
        ui->startCountdown();
        Kesto::logMessage("[meta] the countdown starts\n");
    }
}
