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

#include "engine/app/GameElement.h"
#include "engine/ui/ButtonListener.h"
#include "game/menus/LaunchDelay.h"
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

    void load() override;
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

    std::unique_ptr<MenuScreenDrawable> m_drawable;
    LaunchDelay m_launch;
    ComMgr* m_transport = nullptr;
    ComMgr::ComMgrListener* m_transportListener = nullptr;
};
