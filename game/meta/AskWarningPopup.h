#pragma once
// The yes/no question of the front-end screens (the options screen asks its save-slot deletion
// with it, step by step). It records which answer was clicked and tells its handler; it never
// closes itself: its owner stops it. It takes no back input. The owner writes the question into
// "title" and "text".

#include "game/menus/MenuPopup.h"

namespace MenuUtils {
class MyButton;
class MyTextLabel;
} // namespace MenuUtils

class AskWarningPopup : public MenuPopup {
public:
    static constexpr const char* kLayout = "Ask_Popup_warning";
    static constexpr const char* kNeutralLayout = "Ask_Popup_warning_neutral";

    // The neutral look for questions that are no warning.
    explicit AskWarningPopup(bool neutral);
    ~AskWarningPopup() override = default;

    void createElement(Kesto::Drawable* drawable, uint32_t elementNameHash, Kesto::GameElement*& out) override;

    // Not owned; told of every click (none: the clicks are only recorded).
    void setHandler(Kesto::ButtonListener* handler) { m_handler = handler; }
    Kesto::ButtonListener* getHandler() const { return m_handler; }
    // "BT Yes" focused when the flag is set, else nothing; then Yes and No linked again.
    void updateFocus(bool controllerActive);

    // Focus as updateFocus with any controller connected, the answers' texts again, then the layout.
    void start() override;
    // Nothing when already stopped; otherwise no focus and the layout's stop.
    void stop() override;
    // 0 at once while finished.
    int32_t execute(int64_t dt) override;
    // Stopped without a layout state or in state 2, else when the layout's element 1 is;
    // finished likewise with state 3.
    bool isStopped() override;
    bool isFinished() override;
    void onControllerConnection(int32_t device, bool connected) override;
    Kesto::Button* getDefaultButton() override;

    bool wasYesClicked() const { return m_yesClicked; }
    bool wasNoClicked() const { return m_noClicked; }
    MenuUtils::MyButton* getYesButton() const { return m_yes; }
    MenuUtils::MyButton* getNoButton() const { return m_no; }
    MenuUtils::MyTextLabel* getTitle() const { return m_title; }
    MenuUtils::MyTextLabel* getText() const { return m_text; }

protected:
    void handleButtonClick(Kesto::Button* button) override;

private:
    void linkAnswers();
    int32_t layoutState();
    Kesto::GameElement* layoutPart();

    MenuUtils::MyButton* m_yes = nullptr;
    MenuUtils::MyButton* m_no = nullptr;
    MenuUtils::MyTextLabel* m_title = nullptr;
    MenuUtils::MyTextLabel* m_text = nullptr;
    Kesto::ButtonListener* m_handler = nullptr;
    bool m_yesClicked = false;
    bool m_noClicked = false;
};
