// The meta state's start-up and loading: the job table and the one job thread, the jobs (music,
// resources, level, level layout, editor resources, level change, editor apply), the start-up states
// (music, logos, resources, developer control panel) and the loading screens' states that wait for a
// job (11, 12, 13, 44, 55, 56). A new state that waits for a job starts it in enterLoadingState and
// polls it in runLoadingRule.

#include "game/meta/MetaStateMgr.h"

#include "engine/core/log/Log.h"
#include "engine/ecs/World.h"
#include "engine/input/InputMgr.h"
#include "engine/services/PlayersDataMgr.h"
#include "game/meta/DevControlPanel.h"
#include "game/meta/GameViewMgr.h"
#include "game/meta/LoadingMenu.h"
#include "game/meta/MenuViewMgr.h"
#include "game/meta/MetaMenu.h"
#include "game/meta/MetaStateMgrInternal.h"
#include "game/meta/MetaStateMgrJob.h"
#include "game/level/Level.h"
#include "game/online/ComMgr.h"
#include "game/playerdata/SaveGame.h"
#include "game/playerdata/UserData.h"
#include "game/rules/GameMode.h"
#include "game/rules/PlayerSlots.h"
#include "game/meta/MetaEngine.h"
#include "game/world/GameParams.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>

using namespace MetaStateMgrDetail;

namespace {

using M = MetaStateMgr;

// The job table: bound once at program start, done flags 0.
MetaStateMgrJob s_jobs[M::kJobCount];
// Its constructor fills the table during static initialization. kJobLoadCustomization gets no
// function here, so its record keeps nullptr and startJob marks that job done at once, without a
// thread.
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
    // Built on first use and kept for the whole run; startJob, joinJobThread and
    // isJobThreadStarted act on this same handle, so two jobs cannot run side by side.
    static Kesto::Thread thread;
    return thread;
}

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

} // namespace

// --- Jobs ---

bool MetaStateMgr::isJobDone(int32_t job) {
    // An index outside the table, such as the -1 that getAwaitedJob gives, counts as not done. The
    // acquire load pairs with the release store in threadFunc: a caller that reads 1 also sees
    // what the job wrote.
    if (job < 0 || job >= kJobCount) return false;
    return s_jobs[job].done.load(std::memory_order_acquire) == 1;
}

bool MetaStateMgr::isJobThreadStarted() { return jobThread().isStarted(); }

void MetaStateMgr::joinJobThread() { jobThread().join(); }

// Asks the running job to stop and blocks until it ends. Jobs look at the request between their
// steps, so the wait can last as long as the step in progress. The flag is lowered again only if
// this call raised it; a request that was already standing stays up for whoever made it.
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
    // SCHED_FIFO is a real-time policy: the thread keeps its core until it blocks, yields or is
    // preempted by a higher priority. A system may refuse it to a process; startJob handles a
    // thread that does not start.
    desc.policy = SCHED_FIFO;
    return desc;
}

// The pairs mirror the startJob calls in enterLoadingState, so a new waiting state needs its line
// in both places. States that wait for no job give -1.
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

// The index is not checked here, so it must be one of the table's. The call blocks while an
// earlier job is still running.
void MetaStateMgr::startJob(int32_t job) {
    MetaStateMgrJob& record = s_jobs[job];
    // A job thread that ended (or is ending) is joined before the handle takes the next one.
    joinJobThread();
    // The animator's targets are the engine's cameras, which these jobs replace with the level:
    // the animator stops here, before the job thread touches them.
    if (job == kJobInstantiateLevel || job == kJobChangeLevel || job == kJobApplyEditor) m_cameraAnimator.stop();
    // Cleared before the thread starts: the flag still holds 1 from an earlier run of the same
    // job, and a state polling it would move on before the work was done.
    record.done.store(0, std::memory_order_release);
    // A job without a function has nothing to wait for, so it is done before startJob returns.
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
    // Stored last, with release order, so a thread that reads 1 with acquire order finds the music
    // loaded and started.
    m_musicLoaded.store(1, std::memory_order_release);
}

// Works in stages and looks for a stop request between them. A stopped job returns early, yet
// threadFunc still marks it done, so done means that the thread is finished with the work, not
// that each stage ran.
void MetaStateMgr::jobLoadResources() {
    setLoadProgress(0);
    // Sets the developer start up here, so developerStart later finds m_devStartDone true and
    // keeps this seed instead of taking a new one.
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
    // With the developer menu on, no menus are made here and the progress goes from the level
    // sounds mark straight to full.
    if (!useDevMenu()) createMenus();
    if (isStopRequested()) return;
    setLoadProgress(kProgressFull);
}

// --- Entering the start-up and loading states ---

void MetaStateMgr::enterLoadingState(uint32_t state) {
    // May be null, so each use below is guarded; the jobs start with or without a loading screen.
    LoadingMenu* loading = getLoadingScreen();
    switch (state) {
    case STARTUP_MUSIC_LOADING:
        if (loading) loading->setCancellable(false);
        startJob(kJobLoadMusic);
        // The music state also needs the cut transition and the save slot, so it runs the logos
        // entry too. When STARTUP_LOGOS is entered afterwards, the slot is not selected again if
        // the progression is loaded by then.
        [[fallthrough]];
    case STARTUP_LOGOS: {
        setTransitionKind(MenuTransition::kCut);
        SaveGame& save = SaveGame::get();
        if (!save.isProgressionLoaded()) save.selectSlot(1, true);
        break;
    }
    case STARTUP_RESOURCES_LOADING:
        if (loading) {
            loading->restartOverlay();
            loading->setTitleKey(kTitleLoadingPercentage);
        }
        setTransitionKind(MenuTransition::kCut);
        setLoadProgress(0);
        // The job may take the clock as the match seed; it reads this copy, not the running clock.
        m_jobClock = m_gameClock;
        startJob(kJobLoadResources);
        break;
    case LEVEL_LOADING:
        // Cleared before the job starts, because the job writes this flag: clearing it afterwards
        // could wipe out a failure already reported.
        m_levelLoadFailed.store(false, std::memory_order_release);
        startJob(kJobLoadLevel);
        if (loading) {
            loading->restartOverlay();
            loading->hidePercentage();
            loading->setTitleKey("");
        }
        break;
    case GAME_RESOURCES_LOADING: {
        MetaEngine& engine = m_gameViewMgr->getEngine();
        // A level left in the engine goes before the next one takes its place.
        if (engine.getLevel() && engine.getLevel() != m_editor->getCurrentEditorLevel()) unloadEngineLevel();
        // Must come before startJob: jobInstantiateLevel takes its level from the engine, not from
        // the editor.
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
    case CHANGING_LEVEL:
        // The engine is stopped before the job starts, since the job unloads the engine's level
        // from another thread.
        m_gameViewMgr->stopEngine();
        m_menuViewMgr->setBackgroundElement(m_menus[kBlackScreen]);
        // reloadLevelIntoEngine adds its share to the progress it finds, so the bar has to be back
        // at 0 before the job starts.
        setLoadProgress(0);
        if (loading) loading->setTitleKey(kTitleLoadingPercentage);
        startJob(kJobChangeLevel);
        break;
    case APPLYING_EDITOR:
        // The progress is not reset here. jobApplyEditor counts on from the value it finds and
        // caps the result, while restartLoadingTail hides the percentage.
        startJob(kJobApplyEditor);
        restartLoadingTail();
        break;
    case CUSTOMIZATION_MENU_LOADING:
        // This job has no function bound, so it is already done when startJob returns and the
        // state can be left the next time its rule runs.
        startJob(kJobLoadCustomization);
        if (loading) loading->setTitleKey(kTitleLoadingPercentage);
        break;
    default:
        break;
    }
}
// --- The start-up and loading states' rules ---

void MetaStateMgr::runLoadingRule(uint32_t state, int64_t dt) {
    // Polls without blocking: each case looks at its job's done flag and asks for the next state
    // once it is set. A state whose condition does not hold yet simply stays for another update.
    switch (state) {
    case STARTUP_MUSIC_LOADING:
        if (isJobDone(kJobLoadMusic)) goTo(STARTUP_LOGOS, MenuTransition::kCut);
        break;
    case DEV_CONTROL_PANEL:
        updateControlPanel();
        break;
    case STARTUP_LOGOS:
        if (m_menus[kLogosMenu] && m_menus[kLogosMenu]->isFinished()) goTo(STARTUP_RESOURCES_LOADING, MenuTransition::kCut);
        break;
    case STARTUP_RESOURCES_LOADING:
        updateResourcesLoading(dt);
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
    case CUSTOMIZATION_MENU_LOADING:
        if (isJobDone(kJobLoadCustomization)) goTo(CUSTOMIZATION_MENU, MenuTransition::kSlideDown);
        break;
    case CHANGING_LEVEL:
        runLoadingOverlay(dt);
        if (loadingDoneAfter(kJobChangeLevel, kLoadingMinimumMs)) goTo(WAITING_ALLPLAYERSREADY, MenuTransition::kFade);
        break;
    case APPLYING_EDITOR:
        if (loadingDoneAfter(kJobApplyEditor, kLoadingMinimumMs)) goTo(WAITING_ALLPLAYERSREADY, MenuTransition::kFade);
        break;
    default:
        break;
    }
}
// --- Start-up, the control panel and the loading screens ---

void MetaStateMgr::updateResourcesLoading(int64_t dt) {
    Kesto::PlayersDataMgr* players = Kesto::PlayersDataMgr::getSingleton();
    // The request is made once, on the first update, so that authentication runs alongside the
    // resources job instead of after it.
    if (!m_authenticationRequested) {
        m_authenticationRequested = true;
        if (players) players->authenticate();
    }
    LoadingMenu* loading = getLoadingScreen();
    if (loading) {
        if (loading->isOverlayStopped()) loading->startOverlay();
        loading->setPercentage(getLoadProgress());
        loading->updateTips(dt);
    }
    // Both conditions must hold: a job that ends early still waits for kResourcesMinimumMs, and a
    // slow one keeps the state past it.
    if (!isJobDone(kJobLoadResources) || m_timeInState < kResourcesMinimumMs) return;
    // Stopping the loading screen does not finish it at once. It is stopped a single time, and
    // later updates return at the next line until it reports that it is finished.
    if (loading && !loading->isStopped()) loading->stop();
    if (loading && !loading->isFinished()) return;
    // The developer start comes before the authentication check, so it does not wait for the
    // players' manager.
    if (useDevMenu()) {
        developerStart();
        return;
    }
    // Without a players' manager there is nothing to wait for. With one, the title screen is held
    // back until authentication is done, even though the loading screen has finished.
    if (players && !players->isAuthenticationDone()) return;
    SaveGame& save = SaveGame::get();
    save.getProgression().m_hasSeenLogosOnce = true;
    save.saveProgressionData(false);
    // The logos menu is unloaded here, on the way to the title screen, and not when its own state
    // ends.
    if (m_menus[kLogosMenu]) m_menus[kLogosMenu]->unload();
    setTransitionKind(MenuTransition::kSlideLeft);
    setNextState(TITLE_SCREEN);
}

void MetaStateMgr::developerStart() {
    // Normally skipped, because jobLoadResources has done the same with its copy of the clock;
    // here the seed would come from the running clock.
    if (!m_devStartDone) {
        m_devKeysEnabled = true;
        m_devStartDone = true;
        m_matchSeed = static_cast<uint32_t>(m_gameClock);
    }
    // State 2 starts without entry actions.
    m_frameCount = 0;
    // Current and next state are set together, so no state change is left pending.
    m_currentState = m_nextMetaState = DEV_CONTROL_PANEL;
    OnlineData& online = UserData::get().m_online;
    online.m_serverAdress = getConfig().MainServerAddress;
    online.m_serverPort = getConfig().MainServerPort;
    m_gameViewMgr->start();
}

void MetaStateMgr::updateControlPanel() {
    DevControlPanel::Choice choice = m_controlPanel->draw(m_comMgr.get());
    // The buttons and the key count only when the panel itself returned no choice, so they cannot
    // override a click made in the same update.
    if (choice == DevControlPanel::kNone &&
        (Kesto::isButtonJustReleasedOnAnyDevice(18) || Kesto::isButtonJustReleasedOnAnyDevice(17) || keyReleased(kDevLocalKey)))
        choice = DevControlPanel::kLocal;
    UserData& user = UserData::get();
    switch (choice) {
    case DevControlPanel::kLocal: {
        user.m_online.online = 0;
        PlayerSlots& slots = PlayerSlots::get();
        // Local play hands every slot to a local human before the game start is sent.
        for (int32_t slot = 0; slot < PlayerSlots::kSlotCount; ++slot) slots[slot].kind = PlayerSlot::kLocalHuman;
        // The order matters: the start is sent, received data is pulled and events are dispatched
        // before the mode and level are chosen and the level load is requested.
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
        // Tells updateLevelLoading to go on to the editor's resources instead of the game's once
        // the level is open.
        m_openEditorAfterLoading = true;
        setNextState(LEVEL_LOADING);
        break;
    case DevControlPanel::kConnect:
        user.m_online.online = 1;
        // -1 means no override; another value is passed on to the communication manager, if there
        // is one.
        if (m_comMgr && user.playerIndexPool.protocolVersionOverride != -1)
            m_comMgr->setProtocolVersion(static_cast<uint32_t>(user.playerIndexPool.protocolVersionOverride));
        chooseModeLevel();
        goTo(MAIN_MENU_SCREEN, MenuTransition::kCut);
        break;
    case DevControlPanel::kNone:
        break;
    }
}

// Called on each update of a state that shows a percentage. A stopped overlay is started again
// here, so this must not run after loadingDoneAfter in the same update, or the bar would restart
// while closing.
void MetaStateMgr::runLoadingOverlay(int64_t dt) {
    if (LoadingMenu* loading = getLoadingScreen()) {
        if (loading->isOverlayStopped()) loading->startOverlay();
        loading->setPercentage(getLoadProgress());
        loading->updateTips(dt);
    }
}

// Not a plain query: once the job is done and the minimum time has passed, it stops the loading
// screen, then returns false until the screen has finished. Callers therefore ask again on each
// update. Without a loading screen it returns true right away.
bool MetaStateMgr::loadingDoneAfter(int32_t job, int64_t minimumMs) {
    if (!isJobDone(job) || m_timeInState < minimumMs) return false;
    LoadingMenu* loading = getLoadingScreen();
    if (loading && !loading->isStopped()) loading->stop();
    return !loading || loading->isFinished();
}

// The common way out when a level cannot be played. The editor request is dropped first, so that a
// later level load does not open the editor by mistake.
void MetaStateMgr::levelFailed() {
    Kesto::logMessage("[meta] the level %s cannot be played: back to the menus\n", m_levelName.c_str());
    m_openEditorAfterLoading = false;
    showError("STR_ERROR_HOST_LEFT_TITLE", "STR_ERROR_HOST_LEFT");
    leaveSessionAndUnload();
    goTo(isOnline() ? GENERIC_ERROR : MAIN_MENU_SCREEN, MenuTransition::kSlideRight);
}

void MetaStateMgr::updateLevelLoading() {
    // Unlike the other level states, this one does not wait for the loading screen to finish,
    // because the screen carries on into the resources state that follows.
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
    // A failure is handled as soon as the job is done, without waiting for the minimum time or for
    // the loading screen.
    if (isJobDone(kJobInstantiateLevel) && hasLevelLoadFailed()) {
        levelFailed();
        return;
    }
    if (loadingDoneAfter(kJobInstantiateLevel, kLevelLoadingMinimumMs)) goTo(WAITING_ALLPLAYERSREADY, MenuTransition::kFade);
}

void MetaStateMgr::restartLoadingTail() {
    if (LoadingMenu* loading = getLoadingScreen()) {
        loading->restartOverlay();
        loading->hidePercentage();
        loading->setTitleKey(kTitleLoadingPercentage);
    }
}

// --- Level jobs ---

void MetaStateMgr::jobLoadLevel() {
    // The C library's generator and the engine's are both set to the match seed, so the same seed
    // gives the same starting point. The jobs that instantiate a level seed again just before they
    // do, since loading in between may have drawn numbers.
    std::srand(m_matchSeed);
    *m_gameViewMgr->getEngine().getRandomState() = m_matchSeed;
    Kesto::logMessage("Load Level : %s\n", m_levelName.c_str());
    if (isStopRequested()) return;
    const bool opened = m_editor->openLevel(m_levelName, &m_loadProgress, 1.0f);
    // openLevel was given m_loadProgress itself to advance, so the observer is told the value it
    // reached once the call returns.
    if (m_progressObserver) m_progressObserver(getLoadProgress());
    // A level that did not open leaves the editor's current level as it was: nothing of it is
    // played.
    const Level* level = m_editor->getCurrentEditorLevel();
    // A level with no width or height counts as failed, even if it opened: 0 by 20 is refused just
    // like a missing one.
    m_levelLoadFailed.store(!opened || !level || level->getWidth() <= 0 || level->getHeight() <= 0, std::memory_order_release);
}

// The progress shares add up to the whole: 0.01 for collecting the actors gives 10, 0.74 for
// loading the set takes it to 750, and 0.25 for the engine's layout fills the last 250 of 1000.
void MetaStateMgr::jobInstantiateLevel() {
    MetaEngine& engine = m_gameViewMgr->getEngine();
    Level* level = dynamic_cast<Level*>(engine.getLevel());
    if (!level || level->getWidth() <= 0 || level->getHeight() <= 0) {
        m_levelLoadFailed.store(true, std::memory_order_release);
        return;
    }
    GameMode::preloadActors(&level->preloadSet, nullptr, 0.01f);
    setLoadProgress(10);
    if (isStopRequested()) return;
    level->preloadSet.loadAll(&m_loadProgress, 0.74f);
    // Set as soon as the set is loaded, before the stop check below, so that unloadEngineLevel
    // unloads the templates even if the job ends there.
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
    MetaEngine& engine = m_gameViewMgr->getEngine();
    const Level* old = dynamic_cast<const Level*>(engine.getLevel());
    // The old level's set as it is now: rebuilding the current level's set must not change it.
    Kesto::EntityGDPreloader oldSet = old ? old->preloadSet : Kesto::EntityGDPreloader(nullptr, nullptr);
    float weight = 1.0f;
    // An empty name keeps the current level and rebuilds its preload set. A name the editor can
    // select needs no opening. Only a name it cannot select is opened from storage.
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
        // Opening took 0.66 of the bar, so the reload gets the rest. From 660, unloading adds 190
        // * 0.34 = 64.6 and shows 724, and the end is 660 + 340 = 1000.
        weight = 0.34f;
    }
    // A stop here leaves the engine with its old level, as nothing in it has been replaced yet.
    if (isStopRequested()) return;
    reloadLevelIntoEngine(oldSet, weight);
    setLoadProgress(kProgressFull);
}

// Swaps the engine's level for the editor's current one. The caller passes a copy of the old
// level's preload set, taken before that set could be rebuilt. The weight scales each step to the
// part of the bar that is left.
void MetaStateMgr::reloadLevelIntoEngine(const Kesto::EntityGDPreloader& oldSet, float weight) {
    const uint32_t start = getLoadProgress();
    MetaEngine& engine = m_gameViewMgr->getEngine();
    Level* level = m_editor->getCurrentEditorLevel();
    engine.unloadLevel();
    setLoadProgress(capProgress(start + 190.0 * weight));
    engine.setLevel(level);
    // With no level to put in, both flags are cleared so that later code does not count on
    // templates or an instantiated level, and the progress still reaches its end.
    if (!level) {
        m_levelInstantiated = false;
        m_engineTemplatesLoaded = false;
        setLoadProgress(capProgress(start + 1000.0 * weight));
        return;
    }
    GameMode::preloadActors(&level->preloadSet, nullptr, 0.01f * weight);
    Kesto::EntityGDPreloader switching = oldSet;
    // switchTo works from the set that is loaded now to the new one, so it needs the old templates
    // in place. If they are not, the new set is loaded whole.
    if (m_engineTemplatesLoaded) switching.switchTo(level->preloadSet);
    else level->preloadSet.loadAll();
    m_engineTemplatesLoaded = true;
    if (isStopRequested()) return;
    std::srand(m_matchSeed);
    *engine.getRandomState() = m_matchSeed;
    EngineProgress progress(*this);
    // The shares are 0.19 for the unload, 0.01 for the actors and 0.8 here, together the whole of
    // the weight.
    engine.loadLevel(0, progress.counter(), 0.8f * weight);
    m_levelInstantiated = true;
    // The progress may come in above 0 from the state before: the bar never passes its end.
    setLoadProgress(capProgress(start + 1000.0 * weight));
}

void MetaStateMgr::jobApplyEditor() {
    MetaEngine& engine = m_gameViewMgr->getEngine();
    const Level* old = dynamic_cast<const Level*>(engine.getLevel());
    // Copied before the set is rebuilt below: the engine's level and the editor's current level
    // can be the same object, and clearing its set would lose the record of what is loaded.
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
        // A stop request skips the layout, but the job still runs to its end and brings the
        // progress to full.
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
    MetaEngine& engine = m_gameViewMgr->getEngine();
    // Fetched before the engine lets go of it, because its preload set is still needed after
    // unloadLevel.
    Level* level = dynamic_cast<Level*>(engine.getLevel());
    engine.unloadLevel();
    // The templates go after the engine has unloaded the level built from them, and only if they
    // were loaded.
    if (level && m_engineTemplatesLoaded) level->preloadSet.unloadAll();
    m_engineTemplatesLoaded = false;
    engine.setLevel(nullptr);
    m_levelInstantiated = false;
}
