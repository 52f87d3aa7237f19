/*
 * Declares the game loop as virtual hooks over shared clocks, counters and raw pointers, so a game
 * derives from it and overrides the steps it needs. The application and the current state are
 * reached through statics, which makes them one per process, not one per object. States are named
 * by integer index: a state or the game asks for an index, and createState is the hook that turns
 * an index into an object. The setters with bodies here that keep a value only store it, so their
 * effect appears when the code that reads the field next runs.
 */
#pragma once
// The engine's application frame: brings the managers up and down in a fixed order, runs one
// frame per execute (capped frame step, start of frame, the game-state machine, audio, end of
// frame), owns the current game state and switches states by index.

#include "engine/graphics/GameElementWrapper.h"
#include "engine/app/GameState.h"
#include "engine/resources/ResourceMemMgrExecuter.h"
#include "engine/app/Logger.h"

#include <cstdint>
#include <vector>

namespace Kesto {

class Graphic;
class Manager;
class ResourceMemMgr;

class Application : public ResourceMemMgrExecuter {
public:
    Application();
    ~Application() override;

    static Application* getInstance() { return s_instance; } // process-wide by nature: the application
    // Borrowed pointer: the application owns the state, so a caller must neither delete it nor
    // keep it across a state switch.
    static GameState* getCurrentGameState() { return s_currentState; }
    static bool isFirstFrameDone() { return s_firstFrameDone; }

    void addResourceMemMgr(ResourceMemMgr* mgr) override;
    void removeResourceMemMgr(ResourceMemMgr* mgr) override;

    virtual void setResolution(uint32_t width, uint32_t height, uint32_t flags);
    virtual void onResolutionChange(int32_t screenIndex);
    virtual void startFrame() {}
    virtual void endFrame() {}
    virtual int32_t update(int64_t dt);
    virtual void paint();
    virtual void changeState(int32_t index);
    virtual void enterState(int32_t index);
    virtual void init();
    virtual void onFirstFrame();
    virtual void execute();
    virtual void executeStates(int64_t dt);
    virtual void close();
    // The base builds nothing and returns null for each index, so a game has to override this to
    // have states at all.
    virtual GameState* createState(int32_t index) {
        (void)index;
        return nullptr;
    }
    // Forwards to onStateChange, so a subclass that overrides only onStateChange also hears about
    // a state being left. An override of onStateLeft has to call onStateChange itself to keep
    // that.
    virtual void onStateLeft() { onStateChange(); }
    virtual void onStateChange() {}
    virtual void setTransition(Graphic* painter);
    virtual void pause();
    virtual void resume();
    virtual void setIdleTimerEnabled(bool enabled) { (void)enabled; }
    virtual void showLocalizedAlert(const char* key);
    virtual void terminate() {}
    virtual const char* getName() const { return "Kesto Base Application"; }
    virtual const char* getResourceRoot() const;
    virtual void showAlert(const char* titleKey, const char* messageKey) {
        (void)titleKey;
        (void)messageKey;
    }
    virtual void setStateOption(int32_t value) { m_stateOption = value; }
    virtual void setCurrentScreen(int32_t index);
    // Only records the index and switches nothing during the call. A second request replaces the
    // first if that has not been read yet.
    virtual void setNextState(int32_t index) { m_nextStateIndex = index; }
    virtual void onTransitionDone() {}
    virtual void onStateReady() {}
    virtual void refreshResolution();

    void addManager(Manager* manager);
    void removeManager(Manager* manager);
    // A live reference, not a copy: adding or removing a manager while looping over it can
    // invalidate the loop's iterators.
    const std::vector<Manager*>& getManagers() const { return m_managers; }

    void setFrameTimeBounds(int32_t minimumMs, int32_t maximumMs);
    int32_t getMinFrameTime() const { return m_minFrameTime; }
    int32_t getMaxFrameStep() const { return m_maxFrameStep; }
    void setDelayFrames(int32_t frames) { m_delayFrames = frames; }
    void setInputFirst(bool inputFirst) { m_inputFirst = inputFirst; }
    // Like the modal and transition setters below, a plain pointer copy: no use is taken on the
    // new element and none is given back on the old one, so the caller must keep the element alive
    // while it is set.
    void setLoadingElement(GameElementWrapper* element) { m_loadingElement = element; }
    void setModalElement(GameElementWrapper* element) { m_modalElement = element; }
    void setTransitionElement(GameElementWrapper* element) { m_transitionElement = element; }
    void setRunViewManagers(bool run) { m_runViewManagers = run; }
    // Appends with no check for null or duplicates, so an element added twice is listed twice. No
    // use is taken on it.
    void addViewManager(GameElement* element) { m_viewManagers.push_back(element); }
    // Loggers added through this reference are only queued: they join the container at its next
    // flushPending, which its active execute also calls.
    LoggersManager& getLoggers() { return m_loggers; }

    uint64_t getFrameCounter() const { return m_frameCounter; }
    int64_t getFrameStep() const { return m_frameStep; }
    int64_t getRawFrameStep() const { return m_rawFrameStep; }
    int64_t getAccumulatedTime() const { return m_accumulatedTime; }
    int32_t getPhase() const { return m_phase; }
    int16_t getCurrentStateIndex() const { return m_currentStateIndex; }
    int16_t getPreviousStateIndex() const { return m_previousStateIndex; }
    int32_t getNextStateIndex() const { return m_nextStateIndex; }
    uint32_t getDesignWidth() const { return m_designWidth; }
    uint32_t getDesignHeight() const { return m_designHeight; }
    const std::vector<ResourceMemMgr*>& getResourceMemMgrs() const { return m_resourceMemMgrs; }

protected:
    void renderCurrentState();
    void paintPhaseEntry(GameState* state);
    void deleteCurrentState();
    void reportMissingState(int32_t index);

    uint64_t m_frameCounter = 0;
    uint32_t m_resolutionFlags = 0;
    uint16_t m_designWidth = 0;
    uint16_t m_designHeight = 0;
    std::vector<Manager*> m_managers;
    int32_t m_stateOption = 1;
    int32_t m_delayFrames = 0;
    int32_t m_remainingDelay = 0;
    int32_t m_pendingStateIndex = -1;
    std::vector<ResourceMemMgr*> m_resourceMemMgrs;
    int32_t m_phase = 0;
    GameElementWrapper* m_loadingElement = nullptr;
    GameElementWrapper* m_modalElement = nullptr;
    GameElementWrapper* m_transitionElement = nullptr;
    // Indices arrive as int32_t but are kept here in 16 bits, so state indices must not exceed
    // 32767. Both fields start at 0, a valid index, so a 0 does not prove that state 0 was ever
    // entered.
    int16_t m_currentStateIndex = 0;
    int16_t m_previousStateIndex = 0;
    int64_t m_lastTime = 0;
    int64_t m_accumulatedTime = 0;
    int64_t m_frameStep = 0;
    int64_t m_rawFrameStep = 0;
    Graphic* m_transitionPainter = nullptr;
    // Starts at -1 because 0 is a usable index; GameState uses the same value for staying in the
    // current state.
    int32_t m_nextStateIndex = -1;
    LoggersManager m_loggers;
    bool m_runViewManagers = false;
    std::vector<GameElement*> m_viewManagers;
    // In milliseconds, like the parameters of setFrameTimeBounds; 16 per frame corresponds to 62.5
    // frames a second.
    int32_t m_minFrameTime = 16;
    int32_t m_maxFrameStep = 80;
    bool m_inputFirst = false;
    bool m_reportedMissingState = false;

private:
    static Application* s_instance;
    static GameState* s_currentState;
    static bool s_firstFrameDone;
};

} // namespace Kesto
