#pragma once
// A message with one button ("BT OK") over a front-end screen (the save-slot screen). OK, or the
// back input, closes it and is passed on to the owner; the back input also plays "onBackPressed".
// The owner writes the message into "content".

#include "game/menus/MenuPopup.h"

namespace MenuUtils {
class MyButton;
class MyTextLabel;
} // namespace MenuUtils

class SimplePopup : public MenuPopup {
public:
    static constexpr const char* kLayout = "Notif_Popup";

    // The owner (not owned) hears "BT OK" once the popup has closed.
    explicit SimplePopup(Kesto::ButtonListener* listener);
    ~SimplePopup() override = default;

    void createElement(Kesto::Drawable* drawable, uint32_t elementNameHash, Kesto::GameElement*& out) override;

    // "BT OK" focused when the flag is set, else nothing.
    void updateFocus(bool controllerActive);

    // Focus as updateFocus with any controller connected, then the layout.
    void start() override;
    // Nothing when already stopped; otherwise no focus and the layout's stop.
    void stop() override;
    // The back input, then the layout.
    int32_t execute(int64_t dt) override;
    void onControllerConnection(int32_t device, bool connected) override;
    Kesto::Button* getDefaultButton() override;

    MenuUtils::MyButton* getOkButton() const { return m_ok; }
    MenuUtils::MyTextLabel* getContent() const { return m_content; }

protected:
    void handleButtonClick(Kesto::Button* button) override;

private:
    MenuUtils::MyButton* m_ok = nullptr;
    Kesto::ButtonListener* m_listener;
    MenuUtils::MyTextLabel* m_content = nullptr;
};
