#pragma once
// The base of the menus drawn from one layout drawable (derived menus supply the layout's elements
// through createElement). It keeps its buttons, owns a navigator for controllers and the keyboard
// that is on exactly while navigation is wanted and no popup is open, and can show one modal popup
// over itself, during which the menu itself is frozen.
//
// While started it listens to the input manager's controller events: a controller connecting or
// disconnecting switches the navigation on or off. The popup and the buttons are not owned.

#include "engine/input/InputMgr.h"
#include "engine/ui/ButtonListener.h"
#include "engine/ui/ButtonsNavigator.h"
#include "engine/ui/DynamicDrawableView.h"

#include <memory>
#include <vector>

namespace Kesto {

class DynamicDrawableMenu : public DynamicDrawableView, public ButtonListener, public ControllerListener {
public:
    DynamicDrawableMenu();
    // Stops listening to the input manager, should the menu still be started.
    ~DynamicDrawableMenu() override;

    void createElement(Drawable* drawable, uint32_t elementNameHash, GameElement*& out) override = 0;

    // The shown layout starts, then the menu listens to controller events.
    void start() override;
    void stop() override;
    void stopNow() override;
    // Only the popup runs while one is open (closed once it finishes); otherwise the navigator,
    // then the layout.
    int32_t execute(int64_t dt) override;
    void paint(Graphic* graphic) override;
    virtual int32_t executeDrawable(int64_t dt);
    virtual void paintDrawable(Graphic* graphic);
    virtual void paintPopup(Graphic* graphic);
    // Whether a pad (or the keyboard, which stands for one on the desktop) is connected.
    virtual bool isControllerConnected();
    virtual void refreshNavigation();
    virtual void applyNavigationActive();
    virtual void setButtonsEnabled(bool enabled);
    virtual void onControllerConnection();

    void onButtonDown(int32_t device, int32_t code) override { (void)device, (void)code; }
    void onButtonUp(int32_t device, int32_t code) override { (void)device, (void)code; }
    void onControllerConnection(int32_t device, bool connected) override;

    void setNavigationActive(bool active);
    bool isNavigationActive() const { return m_navigationActive; }
    // Starts the element as the modal popup; nothing for null or the popup already open.
    void showPopup(GameElement* popup);
    GameElement* getPopup() const { return m_popup; }
    void setFocus(Button* button) { m_navigator->setFocus(button); }
    void clearFocus() { m_navigator->setFocus(nullptr); }
    bool isFocusedButtonUsable();
    // Lists the button for setButtonsEnabled; registers it with the navigator when asked. A button
    // already listed is not listed again (a layout built again hands its buttons in once more).
    void addButton(Button* button, bool registerWithNavigator);
    const std::vector<Button*>& getButtons() const { return m_buttons; }
    ButtonsNavigator* getNavigator() const { return m_navigator.get(); }
    bool isListening() const { return m_listening; }

private:
    GameElement* m_popup = nullptr;
    std::unique_ptr<ButtonsNavigator> m_navigator;
    std::vector<Button*> m_buttons;
    bool m_navigationActive = true;
    bool m_listening = false;
};

} // namespace Kesto
