#pragma once
// The reminder popup of the main menus: the text of the first spaced reminder that applies to the
// save game ("Learn", then "Achievement") and an OK button. It opens only while the notifications
// manager allows it (not at launch) and closes at once otherwise; OK takes the permission back,
// closes it and tells the owner.

#include "game/menus/MenuPopup.h"

namespace MenuUtils {
class MyButton;
class MyTextLabel;
} // namespace MenuUtils

class NotificationPopup : public MenuPopup {
public:
    static constexpr const char* kLayout = "Notif_Popup";

    // The owner (not owned) hears the OK button's finished click.
    explicit NotificationPopup(Kesto::ButtonListener* owner);
    ~NotificationPopup() override = default;

    void createElement(Kesto::Drawable* drawable, uint32_t elementNameHash, Kesto::GameElement*& out) override;

    // The OK button when the flag is set, else no focus.
    void setFocus(bool controllerConnected);
    using DynamicDrawableMenu::setFocus;

    void start() override;
    void stop() override;
    int32_t execute(int64_t dt) override;
    // Stopped without a layout state or in state 2, finished without one or in state 3.
    bool isStopped() override;
    bool isFinished() override;
    void onControllerConnection(int32_t device, bool connected) override;
    Kesto::Button* getDefaultButton() override;

    MenuUtils::MyButton* getOkButton() const { return m_ok; }
    MenuUtils::MyTextLabel* getContent() const { return m_content; }

protected:
    void handleButtonClick(Kesto::Button* button) override;

private:
    int32_t layoutState();

    Kesto::ButtonListener* m_owner;
    MenuUtils::MyButton* m_ok = nullptr;
    MenuUtils::MyTextLabel* m_content = nullptr;
};
