#pragma once
// The weekly gift just claimed: its part's picture, "BT Equip" to wear it at once and "BT Next" to
// go on. Either button closes the popup and is then passed on to the owner; the back input stands
// for "BT Next".

#include "game/menus/MenuPopup.h"

namespace MenuUtils {
class MyButton;
class MyTextLabel;
} // namespace MenuUtils

class SkinDrawableView;

class NewGiftPopup : public MenuPopup {
public:
    static constexpr const char* kLayout = "Popup_New_Gift";

    // The owner (not owned) hears every finished click after the popup's own action.
    explicit NewGiftPopup(Kesto::ButtonListener* listener);
    ~NewGiftPopup() override = default;

    void createElement(Kesto::Drawable* drawable, uint32_t elementNameHash, Kesto::GameElement*& out) override;

    // "BT Next" focused when the flag is set, else nothing.
    void updateFocus(bool controllerActive);

    // The layout, the texts, the current gift's picture; both buttons enabled, "BT Equip" linked
    // to "BT Next" on its right.
    void start() override;
    // Nothing when already stopped; otherwise the picture stops, both buttons are disabled, the
    // focus goes, the layout stops and so does its popup animation (the layout's element 0).
    void stop() override;
    // The back input, then the layout.
    int32_t execute(int64_t dt) override;
    // Stopped (finished) without a layout state, else when the popup animation is.
    bool isStopped() override;
    bool isFinished() override;
    void onControllerConnection(int32_t device, bool connected) override;
    Kesto::Button* getDefaultButton() override;

    MenuUtils::MyButton* getNextButton() const { return m_next; }
    MenuUtils::MyButton* getEquipButton() const { return m_equip; }
    MenuUtils::MyTextLabel* getTitle() const { return m_title; }
    MenuUtils::MyTextLabel* getItemName() const { return m_itemName; }
    SkinDrawableView* getPreview() const { return m_preview; }

protected:
    void handleButtonClick(Kesto::Button* button) override;

private:
    Kesto::GameElement* popupAnimation();

    Kesto::ButtonListener* m_listener;
    MenuUtils::MyButton* m_next = nullptr;
    MenuUtils::MyButton* m_equip = nullptr;
    MenuUtils::MyTextLabel* m_title = nullptr;
    MenuUtils::MyTextLabel* m_itemName = nullptr;
    SkinDrawableView* m_preview = nullptr;
};
