#pragma once
// The game's application object: the game's start-up order, its parameter files and logical
// screen, the game-state factory, the debug keys, the frame-rate counter and its reaction to
// changes of the player's cloud data.

#include "engine/services/PlayersDataMgr.h"
#include "platform/IPApplication.h"

#include <memory>

class EventMgr;
class GameSoundServices;
class LevelSFXMgr;
class MusicManager;

class FpsCounter;
class GameSpriteBatcher;

namespace Kesto {
class ClassesSet;
class Graphic;
class InputMapper;
class LoadingThread;
class TextViewRegistry;
} // namespace Kesto

// Keyboard codes of the game's keys.
constexpr int32_t kKeyF5 = 97;
constexpr int32_t kKeyF6 = 98;
constexpr int32_t kKeyF7 = 99;
constexpr int32_t kKeyF10 = 102;

// Logical screen: 1080 units high, the width following the screen's aspect (truncated).
void logicalDesignSize(int32_t pixelWidth, int32_t pixelHeight, int32_t& width, int32_t& height);

// The game's class set: the engine's static set, which the application makes the default with the
// sound classes as its child.
Kesto::ClassesSet& gameClassesSet();

class GAMEApplication : public Kesto::IPApplication, public Kesto::PlayersDataListener {
public:
    GAMEApplication();
    ~GAMEApplication() override;

    void onResolutionChange(int32_t screenIndex) override;
    int32_t update(int64_t dt) override;
    void init() override;
    void close() override;
    Kesto::GameState* createState(int32_t kind) override;
    void pause() override;
    void resume() override;
    void terminate() override;
    const char* getName() const override { return "GULPER : Mazebash"; }

    void onDataReady(const char* name) override;
    void onPlayerChanged() override;

    bool isProfilerShown() const { return m_profilerShown; }
    bool areDebugWindowsShown() const { return m_debugWindowsShown; }
    // False while the F5 key holds the application paused.
    bool isRunningByKey() const { return m_runningByKey; }
    Kesto::LoadingThread* getLoadingThread() const { return m_loadingThread.get(); }
    // The sprite batcher the current graphic draws its sprites through once init linked them.
    Kesto::Graphic* getSpriteBatcher() const;

    static FpsCounter* getFpsCounter();          // process-wide by nature, as the application is
    static Kesto::InputMapper* getInputMapper(); // process-wide by nature, as the application is

private:
    bool keyPressed(int32_t code) const;

    bool m_profilerShown = true;
    bool m_debugWindowsShown = false;
    bool m_runningByKey = true;
    std::unique_ptr<GameSpriteBatcher> m_spriteBatcher;
    std::unique_ptr<Kesto::LoadingThread> m_loadingThread;
    std::unique_ptr<EventMgr> m_eventMgr;
    // The live text views, which a change of language or font lays out again.
    std::unique_ptr<Kesto::TextViewRegistry> m_textViews;
    // The rules' sound hooks, answered by the meta state's level sounds and music.
    std::unique_ptr<GameSoundServices> m_soundServices;
};
