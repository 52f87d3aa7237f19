#pragma once
// The game's own question before the system's notification permission, asked once per save slot
// after the first meaningful game: "Yes" makes the permission request and switches notifications
// on, "No" switches them off; either answer is remembered in the slot's settings, saved without a
// time stamp, and reaches the handler. The notifications manager owns the one popup and lends it
// to the main menus.

#include "game/menus/MenuPopup.h"

namespace MenuUtils {
class MyButton;
class MyTextLabel;
} // namespace MenuUtils

class NotificationPrePermissionPopup : public MenuPopup {
public:
    static constexpr const char* kLayout = "Ask_Popup";

    NotificationPrePermissionPopup();
    ~NotificationPrePermissionPopup() override = default;

    void createElement(Kesto::Drawable* drawable, uint32_t elementNameHash, Kesto::GameElement*& out) override;

    // Not owned; told of the finished click of either answer (none: nobody is told).
    void setHandler(Kesto::ButtonListener* handler) { m_handler = handler; }
    Kesto::ButtonListener* getHandler() const { return m_handler; }
    // "BT Yes" when the flag is set, else no focus; then Yes and No linked again in direction 2.
    void setFocus(bool controllerConnected);
    using DynamicDrawableMenu::setFocus;

    // Opens only while the question is due (loaded progression, a meaningful game, not answered).
    void start() override;
    void stop() override;
    int32_t execute(int64_t dt) override;
    // Stopped without a layout state or in state 2, finished without one or in state 3.
    bool isStopped() override;
    bool isFinished() override;
    void onControllerConnection(int32_t device, bool connected) override;
    Kesto::Button* getDefaultButton() override;

    MenuUtils::MyButton* getYesButton() const { return m_yes; }
    MenuUtils::MyButton* getNoButton() const { return m_no; }
    MenuUtils::MyTextLabel* getTitle() const { return m_title; }
    MenuUtils::MyTextLabel* getText() const { return m_text; }

protected:
    void handleButtonClick(Kesto::Button* button) override;

private:
    void linkAnswers();
    int32_t layoutState();

    MenuUtils::MyButton* m_yes = nullptr;
    MenuUtils::MyButton* m_no = nullptr;
    Kesto::ButtonListener* m_handler = nullptr;
    MenuUtils::MyTextLabel* m_title = nullptr;
    MenuUtils::MyTextLabel* m_text = nullptr;
};
