#pragma once
// The loading and connection screens: the main layout ("NEW_MENU_Loading_set" or
// "MENU_LoadingWifi_set") with its text overlay (title, percentage, tips) in the element
// "Overlay", and a quit button ("BT Back" of "MENU_Loading_quit_set") that a cancellable screen
// shows once more than 3 s have passed since it started. The player leaves through it by a click,
// by Enter while it has the focus, or by the back input (pad B or Escape released); the meta state
// reads m_quitRequested.
//
// A layout without "Overlay" has no overlay: every overlay call is then skipped. Without "BT Back"
// there is no quit button.

#include "engine/input/InputMgr.h"
#include "engine/ui/ButtonListener.h"
#include "engine/ui/DynamicDrawableView.h"
#include "game/menus/MenuScreenDrawable.h"
#include "game/meta/MetaMenu.h"

#include <cstdint>
#include <memory>
#include <string>

class LoadingOverlayDrawable;

namespace Kesto {
class ButtonsNavigator;
}

// The main layout of a loading screen; it makes the overlay for the element "Overlay" once and
// hands it out again on every later build.
class LoadingMenuDrawable : public Kesto::DynamicDrawableView {
public:
    explicit LoadingMenuDrawable(uint32_t layoutHash);
    ~LoadingMenuDrawable() override = default;

    void createElement(Kesto::Drawable* drawable, uint32_t elementNameHash, Kesto::GameElement*& out) override;
    void start() override;
    // Nothing when the layout has already finished; else its stop.
    void stop() override;
    // Those of the layout; without one, whether it was stopped since its start.
    bool isStopped() override;
    bool isFinished() override;

    LoadingOverlayDrawable* getOverlay() const { return m_overlay; }

private:
    LoadingOverlayDrawable* m_overlay = nullptr;
    bool m_running = false;
};

// The quit button's layout: its button is enabled while the drawable runs.
class LoadingMenuQuitDrawable : public MenuScreenDrawable {
public:
    explicit LoadingMenuQuitDrawable(Kesto::ButtonListener* owner);
    ~LoadingMenuQuitDrawable() override = default;

    void createElement(Kesto::Drawable* drawable, uint32_t elementNameHash, Kesto::GameElement*& out) override;
    void start() override;
    void stop() override;
    bool isStopped() override { return !m_running; }
    bool isFinished() override { return !m_running; }
    void setButtonsEnabled(bool enabled) override;

    MenuUtils::MyButton* getQuitButton() const { return m_back; }

private:
    MenuUtils::MyButton* m_back = nullptr;
    bool m_running = false;
};

class LoadingMenu : public MetaMenu, public Kesto::ButtonListener, public Kesto::ControllerListener {
public:
    static constexpr int64_t kQuitDelayMs = 3000;

    // The layout names the screen.
    explicit LoadingMenu(const char* layout);
    ~LoadingMenu() override;

    void load() override;
    void unload() override;
    // The clock and the quit request cleared, the layout started and the quit button hidden, the
    // menu camera rebuilt for the loading screen, the focus on the quit button while a controller
    // is connected; the menu listens to the controllers.
    void start() override;
    void stop() override;
    bool isStopped() override;
    bool isFinished() override;
    // The clock, the navigator, the quit button shown once due, the back input; always -1.
    int32_t execute(int64_t ms) override;
    void paint(Kesto::Graphic* graphic) override;

    void buttonClickFinished(Kesto::Button* button) override;
    void onButtonDown(int32_t device, int32_t code) override { (void)device, (void)code; }
    void onButtonUp(int32_t device, int32_t code) override { (void)device, (void)code; }
    void onControllerConnection(int32_t device, bool connected) override;

    // Whether the quit button may appear; false hides it at once. Kept over starts.
    void setCancellable(bool cancellable);
    bool isCancellable() const { return m_cancellable; }
    bool isQuitRequested() const { return m_quitRequested; }
    // The quit button's focus (true) or none.
    void setQuitFocus(bool focus);

    // The overlay of the layout, or null.
    LoadingOverlayDrawable* getOverlay() const;
    // The overlay calls of the meta state; each is skipped without an overlay.
    void restartOverlay();
    void startOverlay();
    bool isOverlayStopped() const;
    void hidePercentage();
    void setTitleKey(const char* key);
    void setPercentage(uint32_t thousandths);
    void updateTips(int64_t ms);

    const std::string& getLayout() const { return getName(); }
    // The last title key asked for (kept with or without an overlay).
    const std::string& getTitleKey() const { return m_titleKey; }
    int64_t getElapsedMs() const { return m_elapsedMs; }
    MenuUtils::MyButton* getQuitButton() const;
    LoadingMenuQuitDrawable& getQuitDrawable() const { return *m_quit; }
    LoadingMenuDrawable& getMainDrawable() const { return *m_main; }
    Kesto::ButtonsNavigator& getNavigator() const { return *m_navigator; }

private:
    std::unique_ptr<Kesto::ButtonsNavigator> m_navigator;
    std::unique_ptr<LoadingMenuDrawable> m_main;
    std::unique_ptr<LoadingMenuQuitDrawable> m_quit;
    bool m_cancellable = false;
    int64_t m_elapsedMs = 0;
    int64_t m_quitDelayMs = kQuitDelayMs;
    std::string m_titleKey;
};
