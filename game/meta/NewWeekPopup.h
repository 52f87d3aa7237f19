#pragma once
// The greeting of a new gift week on the main menu. Each start closes the week gone: the current
// gift goes to the past gifts, the next one is drawn and, when last week's gift had its seven won
// games but was never claimed, it is claimed now and handed over on a second page (its name and
// picture, the claim button); then the skin data is saved. "BT Yes" turns to that page, or closes
// the popup and tells the owner; the back input stands for "BT Yes".

#include "game/menus/MenuPopup.h"

namespace MenuUtils {
class MyButton;
class MyTextLabel;
} // namespace MenuUtils

class SkinDrawableView;

class NewWeekPopup : public MenuPopup {
public:
    static constexpr const char* kLayout = "Popup_Week";

    // The owner (not owned) hears "BT Yes" when it closes the popup.
    explicit NewWeekPopup(Kesto::ButtonListener* listener);
    ~NewWeekPopup() override = default;

    void createElement(Kesto::Drawable* drawable, uint32_t elementNameHash, Kesto::GameElement*& out) override;

    // The popup's load and unload, remembered (the main menu loads it through these).
    virtual void loadPopup();
    virtual void unloadPopup();
    bool isPopupLoaded() const { return m_loaded; }

    // "BT Yes" focused when the flag is set, else nothing; no links.
    void updateFocus(bool controllerActive);

    // The layout and the greeting's texts, then the week's bookkeeping; once per start: a start
    // while the popup is up changes nothing.
    void start() override;
    // On the second page the picture stops; unless already stopped, the focus goes and the layout
    // stops; back to the first page.
    void stop() override;
    // 0 at once while finished; "BT Yes" enabled again, the back input, then the layout.
    int32_t execute(int64_t dt) override;
    // Stopped (finished) without a layout state, else when the page shown in the layout's
    // element 1 (its part of the current state's number) is.
    bool isStopped() override;
    bool isFinished() override;
    void onControllerConnection(int32_t device, bool connected) override;
    Kesto::Button* getDefaultButton() override;

    int32_t getPage() const { return m_page; }
    bool hasGiftToClaim() const { return m_giftToClaim; }
    MenuUtils::MyButton* getYesButton() const { return m_yes; }
    MenuUtils::MyTextLabel* getTitle() const { return m_title; }
    MenuUtils::MyTextLabel* getText() const { return m_text; }
    MenuUtils::MyTextLabel* getItemName() const { return m_itemName; }
    SkinDrawableView* getPreview() const { return m_preview; }

protected:
    void handleButtonClick(Kesto::Button* button) override;

private:
    void closeWeek();

    Kesto::ButtonListener* m_listener;
    MenuUtils::MyButton* m_yes = nullptr;
    MenuUtils::MyTextLabel* m_title = nullptr;
    MenuUtils::MyTextLabel* m_text = nullptr;
    MenuUtils::MyTextLabel* m_itemName = nullptr;
    SkinDrawableView* m_preview = nullptr;
    bool m_loaded = false;
    bool m_giftToClaim = false;
    int16_t m_page = 1;
};
