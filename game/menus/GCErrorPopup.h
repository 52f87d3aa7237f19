#pragma once
// The popup that tells why an online choice cannot go on (no Game Center, no network): a title, a
// description and one accept button. Texts given before a start apply to that start only; other
// starts show the Game Center texts. Accepting (the button, or the pad's B button) tells the
// handler and closes the popup, once per opening: nothing during the closing is heard.

#include "game/menus/MenuPopup.h"

#include <cstdint>
#include <string>

namespace MenuUtils {
class MyButton;
class MyTextLabel;
} // namespace MenuUtils

class GCErrorPopup : public MenuPopup {
public:
    class GCPopupHandler {
    public:
        virtual ~GCPopupHandler() = default;
        virtual void onAccepted() = 0;
    };

    static constexpr const char* kDefaultTitle = "STR_UI_OPTIONS_GC";
    static constexpr const char* kDefaultDescription = "STR_ERROR_NO_GC_A";

    // The handler is not owned. A null handler is refused (logged): the popup then tells nobody.
    GCErrorPopup(GCPopupHandler* handler, uint32_t layoutHash);
    ~GCErrorPopup() override = default;

    void createElement(Kesto::Drawable* drawable, uint32_t elementNameHash, Kesto::GameElement*& out) override;

    // Kept for the next start only.
    virtual void setTexts(const char* titleKey, const char* descriptionKey);
    // Shown on "title" and "desc" now.
    virtual void applyTexts(const char* titleKey, const char* descriptionKey);
    virtual void applyDefaultTexts();

    // The pending texts (or the default ones), navigation, the focus on "BT Yes".
    void start() override;
    // 0 at once when finished; else the pad's B button accepts (until accepted); then the menu.
    int32_t execute(int64_t dt) override;

    Kesto::Button* getDefaultButton() override;

    MenuUtils::MyButton* getAcceptButton() const { return m_accept; }
    MenuUtils::MyTextLabel* getTitle() const { return m_title; }
    MenuUtils::MyTextLabel* getDescription() const { return m_description; }
    bool hasHandler() const { return m_handler != nullptr; }

protected:
    void handleButtonClick(Kesto::Button* button) override;

private:
    void accept();

    GCPopupHandler* m_handler;
    MenuUtils::MyButton* m_accept = nullptr;
    MenuUtils::MyTextLabel* m_title = nullptr;
    MenuUtils::MyTextLabel* m_description = nullptr;
    uint8_t m_textsPending = 0;
    std::string m_titleKey = kDefaultTitle;
    std::string m_descriptionKey = kDefaultDescription;
};
