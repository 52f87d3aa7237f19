#pragma once
// The program's entry into the game: the launch sequence, the life-cycle relays, the main loop
// that runs one frame per display refresh, and the termination sequence.

#include "app/CommandLine.h"
#include "app/GameViewController.h"
#include "app/KeyScript.h"

#include <atomic>
#include <memory>

class AchievementManager;
class NotificationsManager;
namespace Kesto {
class AppleTimeMgr;
class GameCenterPlayersDataMgr;
}

class AppDelegate {
public:
    AppDelegate();
    ~AppDelegate();

    // False, with the reason on standard error, when the view the options ask for cannot be made
    // or their key script cannot be read. A run with a key script keeps a stepped clock: each
    // frame is one refresh period of the time manager's and the display link's time, and a frame
    // first waits for the loading job the meta state waits for, so that the script's frames meet
    // the same screens on any machine.
    bool didFinishLaunching(const ShellOptions& options);
    void willResignActive();
    void didEnterBackground();
    void willEnterForeground() {}
    void didBecomeActive();
    // Runs once, however often it is asked for.
    void willTerminate();

    // Runs frames until the window closes, a signal arrives or the frame count is reached, then
    // terminates. Returns the process exit status.
    int run();
    // Asks the main loop to leave (safe from a signal handler).
    static void requestQuit();
    // Requests not yet answered by a run.
    static int getQuitRequests();
    static void installSignalHandlers();

    GameViewController* getViewController() { return m_viewController.get(); }
    // The launch-time time manager (null before the launch).
    Kesto::AppleTimeMgr* getTimeMgr() { return m_timeMgr.get(); }
    uint64_t getTicks() const { return m_ticks; }
    double getMeasuredFramesPerSecond() const { return m_measuredFps; }
    bool hasTerminated() const { return m_terminated; }

    // Shell touch handlers (window points).
    void touchesBegan(float x, float y);
    void touchesMoved(float x, float y);
    void touchesEnded(float x, float y);
    void touchesCancelled(float previousX, float previousY);

private:
    void pumpEvents();
    void onViewResized();
    // A scripted run: the script's events of the coming frame go into the window system's queue.
    void pushScriptedKeys(uint64_t frame);
    void startSteppedClock();
    void waitForLoadingJob();

    std::unique_ptr<GameViewController> m_viewController;
    std::unique_ptr<Kesto::AppleTimeMgr> m_timeMgr;
    std::unique_ptr<AchievementManager> m_achievements;
    std::unique_ptr<Kesto::GameCenterPlayersDataMgr> m_playersData;
    std::unique_ptr<NotificationsManager> m_notifications;
    ShellOptions m_options;
    KeyScript m_keyScript;
    bool m_scripted = false;
    uint64_t m_ticks = 0;
    double m_measuredFps = 0.0;
    bool m_terminated = false;
    bool m_quit = false;
    bool m_sdlStarted = false;
    bool m_inBackground = false;
    float m_lastTouchX = 0.0f, m_lastTouchY = 0.0f;
    static std::atomic<int> s_quitRequests;
};
