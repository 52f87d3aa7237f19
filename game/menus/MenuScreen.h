#pragma once
// The controller of a front-end screen: the screen's logic and the one-byte flags the meta state
// reads each frame, over a drawable it owns. Clicks arrive through buttonClickFinished (the
// drawable gives every button the controller as listener); the back input acts like the
// drawable's back button; a screen that starts a game raises its launch request through the
// launch delay. execute never ends the screen itself: it answers -1 and the outcome is in the
// flags.
//
// Between a stop and the next start the drawable and its element pointers stay; start and stop
// reset the flags and timers.
//
// Screens are built and loaded by the meta state's loading job. Loading makes the drawers and
// textures of the screen's texts and images, which the graphics context takes on the main thread
// only: a load asked for on another thread is noted and done by the next start (or load) on the
// main thread.

#include "engine/graphics/GameElement.h"
#include "engine/ui/ButtonListener.h"
#include "game/menus/LaunchDelay.h"
#include "game/menus/MainThreadLoad.h"
#include "game/online/ComMgr.h"

#include <memory>

class MenuScreenDrawable;

class MenuScreen : public Kesto::GameElement, public Kesto::ButtonListener {
public:
    MenuScreen() = default;
    // Leaves the transport's listener list first, then deletes the drawable.
    ~MenuScreen() override;
    MenuScreen(const MenuScreen&) = delete;
    MenuScreen& operator=(const MenuScreen&) = delete;

    // Loads the drawable now on the main thread; elsewhere notes the load for the main thread.
    void load() override;
    // A noted load is dropped; a done one is undone.
    void unload() override;
    // Flags and timers reset, then the drawable started.
    void start() override;
    // Flags and timers cleared, then the drawable stopped.
    void stop() override;
    void stopNow() override;
    bool isStopped() override;
    bool isFinished() override;
    // The drawable runs, then the back input, then the timers; always -1.
    int32_t execute(int64_t dt) override;
    void paint(Kesto::Graphic* graphic) override;

    MenuScreenDrawable* getDrawable() const { return m_drawable.get(); }
    bool isLaunching() const { return m_launch.isLaunching(); }
    bool isLaunchRequested() const { return m_launch.isLaunchRequested(); }
    bool isLoadDeferred() const { return m_loadState.isDeferred(); }

protected:
    // Takes the drawable (built by the derived constructor with this screen as owner).
    void setDrawable(MenuScreenDrawable* drawable);
    // What the back button and the back input do; nothing by default.
    virtual void onBack() {}
    // The screen's own flags and timers, cleared at start and stop.
    virtual void resetFlags() {}
    // The launch delay begins; false while one runs or a launch is already asked.
    bool requestLaunch() { return m_launch.request(); }
    // Appends the listener (this screen) to the transport's listener list for the screen's life.
    void listenToTransport(ComMgr* transport, ComMgr::ComMgrListener* listener);

private:
    void clearFlags();
    // Does a noted load when called on the main thread.
    void loadIfDeferred();

    std::unique_ptr<MenuScreenDrawable> m_drawable;
    LaunchDelay m_launch;
    ComMgr* m_transport = nullptr;
    ComMgr::ComMgrListener* m_transportListener = nullptr;
    MainThreadLoad m_loadState;
};
