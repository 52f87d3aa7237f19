/*
 * Drives the program frame by frame: init() brings up the services, execute() then runs once per
 * frame, and close() shuts them down. A frame measures its time step and passes it to
 * executeStates(), a machine kept in m_phase: 0 loads the current state, 1 updates and paints it,
 * 2 plays a transition out of it and 3 waits some frames without a state. A wanted state waits in
 * m_nextStateIndex until changeState() deletes the old one and enterState() creates its successor,
 * back in phase 0.
 */
#include "engine/app/Application.h"

#include "engine/audio/AudioMgr.h"
#include "engine/services/Manager.h"
#include "engine/core/device/DeviceMgr.h"
#include "engine/files/FileMgr.h"
#include "engine/input/InputMgr.h"
#include "engine/core/log/Log.h"
#include "engine/core/profiler/Profiler.h"
#include "engine/services/AchievementsMgr.h"
#include "engine/services/PlayersDataMgr.h"
#include "engine/time/TimeMgr.h"
#include "engine/graphics/Graphic.h"
#include "engine/graphics/ImGuiBridge.h"
#include "engine/reflection/AssertConfigReflect.h"
#include "engine/resources/ResourceMemMgr.h"
#include "engine/text/TextMgr.h"

#include <algorithm>
#include <cstdlib>

namespace Kesto {

Application* Application::s_instance = nullptr;
GameState* Application::s_currentState = nullptr;
bool Application::s_firstFrameDone = false;

namespace {
void trace(const char* line) {
    if (isVerbose()) logMessage("%s", line);
}
// The steps of a frame are traced for the first frame only: a verbose run traces its start-up, not
// sixty lines a second.
void traceFrameStep(uint64_t frame, const char* line) {
    if (frame == 0) trace(line);
}
} // namespace

Application::Application() {
    // The fallback is created only when no Graphic is current. Being static and thread_local, it
    // outlives this object and lasts until its thread ends.
    if (!Graphic::getCurrent()) {
        static thread_local Graphic defaultGraphic;
        Graphic::setCurrent(&defaultGraphic);
    }
    if (!GraphicFactory::get()) GraphicFactory::create();

    AssertConfig::registerCategory(0, "Engine", 1);
    AssertConfig::registerCategory(1, "Engine Important", 1);
    AssertConfig::registerCategory(2, "Engine Data", 0);
    AssertConfig::registerCategory(3, "Engine Memory Leak", 0);
    AssertConfig::registerCategory(4, "Engine Profiler", 0);

    s_instance = this;
    ResourceMemMgrExecuter::setInstance(this);
    setResolution(1280, 720, 0);
    s_currentState = nullptr;
    s_firstFrameDone = false;
}

Application::~Application() {
    // The state is unloaded while both instance pointers still lead here, so its unload code can
    // reach the application. Each pointer is then cleared only if it still names this object.
    deleteCurrentState();
    if (s_instance == this) s_instance = nullptr;
    if (ResourceMemMgrExecuter::getInstance() == this) ResourceMemMgrExecuter::setInstance(nullptr);
}

void Application::addResourceMemMgr(ResourceMemMgr* mgr) { m_resourceMemMgrs.push_back(mgr); }

void Application::removeResourceMemMgr(ResourceMemMgr* mgr) {
    auto it = std::find(m_resourceMemMgrs.begin(), m_resourceMemMgrs.end(), mgr);
    if (it != m_resourceMemMgrs.end()) m_resourceMemMgrs.erase(it);
}

void Application::addManager(Manager* manager) {
    if (m_managers.capacity() == 0) m_managers.reserve(4);
    m_managers.push_back(manager);
}

// The last manager takes the freed slot: removing A from A, B, C leaves C, B, and later update and
// close calls follow that order. Not to be called from a manager's own init, update or close,
// which run inside loops over this vector.
void Application::removeManager(Manager* manager) {
    auto it = std::find(m_managers.begin(), m_managers.end(), manager);
    if (it == m_managers.end()) return;
    *it = m_managers.back();
    m_managers.pop_back();
}

void Application::setResolution(uint32_t width, uint32_t height, uint32_t flags) {
    // Both sizes are kept in 16 bits, so only values from 0 to 65535 survive unchanged.
    m_designWidth = static_cast<uint16_t>(width);
    m_designHeight = static_cast<uint16_t>(height);
    m_resolutionFlags = flags;
    if (DeviceMgr* device = DeviceMgr::getSingleton()) device->setDesignSize(m_designWidth, m_designHeight);
}

void Application::onResolutionChange(int32_t screenIndex) {
    trace("[app] onResolutionChange()\n");
    if (DeviceMgr* device = DeviceMgr::getSingleton()) {
        // The given screen is made current just for the viewport call, then the former one is
        // restored, so the caller's choice of screen is kept.
        const int32_t current = device->getCurrentScreenIndex();
        device->setCurrentScreenIndex(screenIndex);
        device->setViewport(0, 0, device->getPhysicalWidth(), device->getPhysicalHeight());
        device->setCurrentScreenIndex(current);
    }
    if (screenIndex == 0) ImGuiBridge::onDisplaySizeChanged();
}

void Application::setCurrentScreen(int32_t index) {
    if (DeviceMgr* device = DeviceMgr::getSingleton()) device->setCurrentScreenIndex(index);
}

void Application::refreshResolution() {
    DeviceMgr* device = DeviceMgr::getSingleton();
    // Without a device manager this falls back to screen 0, which still tells ImGui about the
    // change.
    onResolutionChange(device ? device->getCurrentScreenIndex() : 0);
}

void Application::setFrameTimeBounds(int32_t minimumMs, int32_t maximumMs) {
    m_minFrameTime = minimumMs;
    m_maxFrameStep = maximumMs;
}

const char* Application::getResourceRoot() const { return FileMgr::getRoot().c_str(); }

void Application::showLocalizedAlert(const char* key) { showAlert(key, key); }

void Application::init() {
    TimeMgr* time = TimeMgr::getSingleton();
    InputMgr* input = InputMgr::getSingleton();
    FileMgr* files = FileMgr::getSingleton();
    // These three are required and used unchecked below; the text, players and achievements
    // managers are optional.
    KESTO_ASSERT(time && input && files, "the time, input and file managers must exist before init");

    logMessage("[app] Application::init\n");
    logMessage("[app] TimeMgr init\n");
    time->init();
    logMessage("[app] InputMgr init\n");
    input->init();
    logMessage("[app] FileMgr init\n");
    files->init();
    AssertConfigReflect::loadFile(AssertConfig::kFileName);
    logMessage("[app] TextMgr init\n");
    if (TextMgr* text = TextMgr::getSingleton()) text->init();
    logMessage("[app] Managers load\n");
    // Registered managers start after time, input, files and text, so their init may rely on
    // those, but not on the players or achievements managers, which follow.
    for (Manager* manager : m_managers) manager->init();
    logMessage("[app] LeaderBoardMgr init\n");
    logMessage("[app] PlayersDataMgr init\n");
    if (PlayersDataMgr* players = PlayersDataMgr::getSingleton()) players->init();
    logMessage("[app] AchievementsMgr init\n");
    if (AchievementsMgr* achievements = AchievementsMgr::getSingleton()) achievements->init();
    logMessage("[app] Rand init\n");
    std::srand(static_cast<unsigned>(time->getSystemTimeUs()));
    // Drops a state request made during start-up. The first state comes from m_currentStateIndex,
    // in onFirstFrame().
    m_nextStateIndex = -1;
    logMessage("[app] ImGui init\n");
    ImGuiBridge::init();
}

void Application::execute() {
    traceFrameStep(m_frameCounter, "[app] Application::execute()\n");
    // Opened before the states and views run, so that they can submit ImGui content; paint()
    // closes the frame at the end of executeStates().
    ImGuiBridge::newFrame();
    if (!s_firstFrameDone) onFirstFrame();

    const int64_t now = TimeMgr::getSingleton()->getTimeMs();
    m_rawFrameStep = m_frameStep = now - m_lastTime;
    m_lastTime = now;
    // Only the step is capped, not the clock: with a maximum of 100, a 250 ms stall gives a step
    // of 100 and a raw step of 250. The other 150 ms are dropped, since m_lastTime has already
    // moved on.
    if (m_frameStep > m_maxFrameStep) m_frameStep = m_maxFrameStep;
    m_accumulatedTime += m_frameStep;

    beginFrame();
    if (Profiler* profiler = Profiler::get()) profiler->beginFrame();
    traceFrameStep(m_frameCounter, "[app] - startFrame\n");
    {
        KESTO_PROFILE_SCOPE("START FRAME");
        startFrame();
    }
    traceFrameStep(m_frameCounter, "[app] - execute\n");
    executeStates(m_frameStep);
    traceFrameStep(m_frameCounter, "[app] - endframe\n");
    {
        KESTO_PROFILE_SCOPE("END FRAME");
        endFrame();
    }
    traceFrameStep(m_frameCounter, "[app] Application::execute() end\n");
    ++m_frameCounter;
}

void Application::onFirstFrame() {
    m_accumulatedTime = 0;
    // One millisecond back, so that the first step is not zero even when the clock has not moved
    // on by the time execute() reads it.
    m_lastTime = TimeMgr::getSingleton()->getTimeMs() - 1;
    if (!s_currentState && m_currentStateIndex >= 0) s_currentState = createState(m_currentStateIndex);
    if (s_currentState) s_currentState->loadAndStart();
    else reportMissingState(m_currentStateIndex);
    if (m_loadingElement) m_loadingElement->start();
    s_firstFrameDone = true;
    m_phase = 0;
}

void Application::reportMissingState(int32_t index) {
    // Phase 0 may pass here with no state on many frames, so the message is given once;
    // enterState() rearms it for the next index.
    if (m_reportedMissingState) return;
    m_reportedMissingState = true;
    printText("Warning: no game state for index %d; frames run without a state\n", index);
    logMessage("[app] no game state for index %d\n", index);
}

void Application::renderCurrentState() {
    if (s_currentState) s_currentState->render();
}

void Application::paintPhaseEntry(GameState* state) {
    // Without a painter the state draws itself and the loading element is not shown. With one, the
    // loading element is painted over a ready state, and a state still loading is painted
    // directly.
    if (!m_transitionPainter) {
        state->render();
    } else if (m_loadingElement && state->isReady()) {
        m_loadingElement->setElementForwarded(state);
        m_transitionPainter->paint(m_loadingElement);
    } else {
        m_transitionPainter->paint(state);
    }
}

void Application::executeStates(int64_t dt) {
    bool frameDone = false;
    // The switch runs again within the same frame when a phase ends before painting, so the change
    // of phase leaves no blank frame. A ready state without a loading element thus goes from phase
    // 0 to its first update at once, with the same dt.
    while (!frameDone) {
        frameDone = true;
        GameState* state = s_currentState;
        switch (m_phase) {
        case 0:
            if (!state) {
                // A change asked for while no state runs (its index made none) still happens.
                if (m_nextStateIndex >= 0) changeState(m_nextStateIndex);
                break;
            }
            if (state->isReady()) {
                if (!m_loadingElement) {
                    onStateReady();
                    m_phase = 1;
                    frameDone = false;
                    break;
                }
                const int32_t result = m_loadingElement->execute(dt);
                // Only records the request; phase 1 acts on it after the loading element has
                // finished.
                if (result >= 0) setNextState(result);
                if (m_loadingElement->isFinished()) {
                    onStateReady();
                    // The loop is not repeated here: this frame still paints the loading element,
                    // and the state's first update comes on the next one.
                    m_phase = 1;
                }
            } else {
                // Called on each frame until the state reports ready, after the first call from
                // onFirstFrame() or enterState(), so loadAndStart() must accept repeated calls and
                // may load in steps.
                state->loadAndStart();
                if (state->isReady() && m_loadingElement) {
                    m_loadingElement->setElementForwarded(state);
                    m_loadingElement->start();
                }
            }
            paintPhaseEntry(state);
            break;
        case 1: {
            int32_t next = update(dt);
            // A recorded request wins over the state's own result: if update() returns 3 while
            // m_nextStateIndex is 5, state 5 is entered. Negative means stay.
            if (m_nextStateIndex >= 0) next = m_nextStateIndex;
            if (next < 0) break;
            setNextState(next);
            if (m_transitionElement) {
                // The old state stays alive behind the transition; changeState() deletes it only
                // when phase 2 ends.
                m_transitionElement->setElementForwarded(s_currentState);
                m_transitionElement->start();
                m_phase = 2;
            } else {
                changeState(next);
            }
            break;
        }
        case 2:
            if (!m_transitionElement) {
                changeState(m_nextStateIndex);
                break;
            }
            // With nothing to paint the transition, it counts as done at once. If a delay is set
            // there is no state yet, and renderCurrentState() draws nothing.
            if (!m_transitionPainter) {
                onTransitionDone();
                changeState(m_nextStateIndex);
                renderCurrentState();
                break;
            }
            // The state is detached while the transition advances, so execute() cannot reach it
            // through the element, and attached again before painting.
            m_transitionElement->setElementForwarded(nullptr);
            m_transitionElement->execute(dt);
            m_transitionElement->setElementForwarded(s_currentState);
            if (m_transitionElement->isFinished()) {
                onTransitionDone();
                changeState(m_nextStateIndex);
                // Nothing has been painted yet, so the phase set by changeState() runs in this
                // same frame.
                frameDone = false;
            } else {
                m_transitionPainter->paint(m_transitionElement);
            }
            break;
        case 3:
            // The test comes before the decrement, so a delay of 2 takes three passes: 2 to 1, 1
            // to 0, then the state is entered.
            if (m_remainingDelay != 0) --m_remainingDelay;
            else enterState(m_pendingStateIndex);
            break;
        default:
            m_phase = 0;
            break;
        }
    }

    if (AudioMgr* audio = AudioMgr::getSingleton()) audio->update(dt);
    if (m_runViewManagers) {
        for (GameElement* view : m_viewManagers) view->execute(dt);
        m_loggers.flushPending();
    }
    traceFrameStep(m_frameCounter, "- appPaint\n");
    paint();
}

int32_t Application::update(int64_t dt) {
    InputMgr* input = InputMgr::getSingleton();
    if (m_inputFirst && input) {
        KESTO_PROFILE_SCOPE("InputMgr");
        input->update(dt);
    }

    int32_t result = -1;
    // An unfinished modal element runs in place of the state, which stands still. The result then
    // stays -1, though a request in m_nextStateIndex is still honoured by the caller.
    if (!m_modalElement || m_modalElement->isFinished()) {
        if (s_currentState) result = s_currentState->execute(dt);
    } else {
        m_modalElement->execute(dt);
    }

    if (m_transitionPainter) {
        // A modal element is painted instead of the state for as long as it is set, even once
        // finished.
        if (m_modalElement) m_transitionPainter->paint(m_modalElement);
        else if (s_currentState) m_transitionPainter->paint(s_currentState);
    } else {
        renderCurrentState();
    }

    if (!m_inputFirst && input) {
        KESTO_PROFILE_SCOPE("InputMgr");
        input->update(dt);
    }
    // Deferred releases are flushed after the state has run and been painted for this frame.
    for (ResourceMemMgr* mgr : m_resourceMemMgrs) mgr->flushDeferredUnuses(dt);
    for (Manager* manager : m_managers) manager->update(dt);
    return result;
}

void Application::paint() { ImGuiBridge::render(Graphic::getCurrent()); }

void Application::deleteCurrentState() {
    if (!s_currentState) return;
    // The pointer stays set during the unload, so code called from there still finds the state.
    // The application owns it: createState() must return an object that delete can free.
    s_currentState->stopAndUnload();
    delete s_currentState;
    s_currentState = nullptr;
}

void Application::changeState(int32_t index) {
    // The old state is gone before the new one is created, so the two never hold their resources
    // together. onStateLeft() therefore runs without a current state, but with both indices
    // already updated.
    deleteCurrentState();
    m_previousStateIndex = m_currentStateIndex;
    m_currentStateIndex = static_cast<int16_t>(index);
    onStateLeft();
    // The request is consumed here, so the state entered after a delay does not change again.
    m_nextStateIndex = -1;
    // m_delayFrames is not used up, so the same wait applies to later changes too, until it is set
    // otherwise.
    if (m_delayFrames >= 1) {
        m_remainingDelay = m_delayFrames;
        m_pendingStateIndex = index;
        m_phase = 3;
        return;
    }
    m_delayFrames = 0;
    m_remainingDelay = 0;
    m_pendingStateIndex = -1;
    enterState(index);
}

void Application::enterState(int32_t index) {
    m_reportedMissingState = false;
    s_currentState = createState(index);
    // Set even when no state was made, because phase 0 is where a later request can still bring
    // one in.
    m_phase = 0;
    if (!s_currentState) {
        reportMissingState(index);
        return;
    }
    // The modal element survives the change and has to forward to the new state instead of the
    // deleted one.
    if (m_modalElement) m_modalElement->setElementForwarded(s_currentState);
    s_currentState->loadAndStart();
    if (s_currentState->isReady() && m_loadingElement) {
        m_loadingElement->setElementForwarded(s_currentState);
        m_loadingElement->start();
    }
}

void Application::close() {
    logMessage("[app] Application::close()\n");
    // The state goes first, while the managers its unload may need are still open; the file
    // manager closes last.
    deleteCurrentState();
    ImGuiBridge::shutdown();
    if (AchievementsMgr* achievements = AchievementsMgr::getSingleton()) achievements->close();
    for (Manager* manager : m_managers) manager->close();
    if (TimeMgr* time = TimeMgr::getSingleton()) time->close();
    if (InputMgr* input = InputMgr::getSingleton()) input->close();
    if (FileMgr* files = FileMgr::getSingleton()) files->close();
}

void Application::setTransition(Graphic* painter) {
    // The old painter gets its closing call before the new one gets its opening call. Null
    // switches painting through a painter off, and neither object is deleted here.
    if (m_transitionPainter) m_transitionPainter->extensionHookB();
    m_transitionPainter = painter;
    if (m_transitionPainter) m_transitionPainter->extensionHookA();
}

void Application::pause() {
    if (s_currentState) s_currentState->onPause();
    if (AudioMgr* audio = AudioMgr::getSingleton()) audio->onApplicationPause();
    if (InputMgr* input = InputMgr::getSingleton()) input->disableInput();
}

void Application::resume() {
    // Audio and input come back before the state, so onResume() can use both; pause() likewise
    // tells the state before it stops them.
    if (AudioMgr* audio = AudioMgr::getSingleton()) audio->onApplicationResume();
    if (InputMgr* input = InputMgr::getSingleton()) input->enableInput();
    if (s_currentState) s_currentState->onResume();
}

} // namespace Kesto
