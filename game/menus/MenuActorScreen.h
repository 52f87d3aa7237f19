#pragma once
// The controller of a screen built on the actor menu: the menu's own navigator drives the
// drawable's buttons (the drawable lists them without navigation and the screen registers them
// here), the screen follows controller connections itself, and the back input acts like the
// drawable's back button. Flags, timers, the launch delay and a load asked for off the main
// thread are as for MenuScreen.

#include "engine/input/InputMgr.h"
#include "engine/ui/ButtonListener.h"
#include "engine/ui/Menu.h"
#include "game/menus/LaunchDelay.h"
#include "game/menus/MainThreadLoad.h"

#include <memory>

class MenuScreenDrawable;

class MenuActorScreen : public Kesto::Menu, public Kesto::ButtonListener, public Kesto::ControllerListener {
public:
    MenuActorScreen() = default;
    // Stops listening to the input manager, then deletes the drawable.
    ~MenuActorScreen() override;

    void load() override;
    void unload() override;
    // Flags reset, the menu and its drawable started, listening to controllers, focus refreshed.
    void start() override;
    void stop() override;
    void stopNow() override;
    // The navigator, the drawable, the back input, the timers; always -1.
    int32_t execute(int64_t dt) override;
    void paint(Kesto::Graphic* graphic) override;

    void onButtonDown(int32_t device, int32_t code) override { (void)device, (void)code; }
    void onButtonUp(int32_t device, int32_t code) override { (void)device, (void)code; }
    // A connection gives the default button the focus when none has it; with no pad connected
    // any more the focus goes.
    void onControllerConnection(int32_t device, bool connected) override;

    MenuScreenDrawable* getDrawable() const { return m_drawable.get(); }
    bool isLaunchRequested() const { return m_launch.isLaunchRequested(); }
    bool isLoadDeferred() const { return m_loadState.isDeferred(); }

protected:
    // Takes the drawable and registers its listed buttons with this menu's navigator.
    void setDrawable(MenuScreenDrawable* drawable);
    virtual void onBack() {}
    virtual void resetFlags() {}
    bool requestLaunch() { return m_launch.request(); }

private:
    void refreshFocus();
    void stopListening();

    std::unique_ptr<MenuScreenDrawable> m_drawable;
    LaunchDelay m_launch;
    bool m_listening = false;
    MainThreadLoad m_loadState;
};
