#pragma once
// The yes/no popup, by default asking whether to quit. It opens its layout in state 0 with the
// focus on "BT No" (while a controller is connected); an answer (a click, or the back input,
// which always answers no) closes it: the handler hears the answer at once, the layout moves to
// state 2 (the popup reports stopped) and 200 ms later to state 3 (finished). It answers once per
// opening: clicks and back inputs during the closing are not heard.

#include "game/menus/MenuPopup.h"

#include <cstdint>
#include <string>

namespace MenuUtils {
class MyButton;
class MyTextLabel;
} // namespace MenuUtils

class ConfirmationPopup : public MenuPopup {
public:
    class ConfirmPopupHandler {
    public:
        virtual ~ConfirmPopupHandler() = default;
        virtual void onConfirm() = 0;
        virtual void onCancel() = 0;
    };

    static constexpr int64_t kClosingMs = 200;
    static constexpr const char* kDefaultDescription = "STR_UI_QUITSCREEN_CONFIRMATION_02";

    // The handler is not owned. A null handler is refused (logged): the popup then answers
    // nobody.
    ConfirmationPopup(ConfirmPopupHandler* handler, uint32_t layoutHash);
    ~ConfirmationPopup() override = default;

    void createElement(Kesto::Drawable* drawable, uint32_t elementNameHash, Kesto::GameElement*& out) override;

    // Keeps the key and shows it on "title" at once.
    void setDescriptionKey(const char* key);
    // 1 the online quit question, 3 the battle arena's, anything else "STR_UI_EXIT".
    void setDescriptionForGameKind(int32_t gameKind);
    const std::string& getDescriptionKey() const { return m_descriptionKey; }

    // Layout state 0, timer 0, focus on "BT No" while a controller is connected, texts again.
    void start() override;
    // No focus, layout state 2 (its closing plays on), no more controller events.
    void stop() override;
    // At once back to idle, the timer cleared.
    void stopNow() override;
    bool isStopped() override;
    bool isFinished() override;
    // 0 at once when finished; else the back input (until answered), the closing timer, then the menu.
    int32_t execute(int64_t dt) override;
    void refreshNavigation() override;

    Kesto::Button* getDefaultButton() override;
    Kesto::Button* getBackButton() override;

    MenuUtils::MyButton* getYesButton() const { return m_yes; }
    MenuUtils::MyButton* getNoButton() const { return m_no; }
    MenuUtils::MyTextLabel* getTitle() const { return m_title; }
    int64_t getClosingTimer() const { return m_closingTimer; }
    bool hasHandler() const { return m_handler != nullptr; }

protected:
    void handleButtonClick(Kesto::Button* button) override;

private:
    void answer(bool yes);
    int32_t layoutState();

    ConfirmPopupHandler* m_handler;
    MenuUtils::MyButton* m_yes = nullptr;
    MenuUtils::MyButton* m_no = nullptr;
    MenuUtils::MyTextLabel* m_title = nullptr;
    std::string m_descriptionKey = kDefaultDescription;
    int64_t m_closingTimer = 0;
};
