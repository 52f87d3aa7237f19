#pragma once
// The tutorial's pause menu, drawn from the layout "Learn_PausePopup_set": the title ("title") and
// the resume, skip and quit buttons ("BT resume", "BT skip", "BT quit"). Resume goes back to the
// lesson; skip starts the next lesson for everybody (on the last lesson it asks to quit instead);
// quit asks first, then marks the tutorial completed, saves and leaves the game.

#include "game/hud/PauseMenuFrame.h"

#include <cstdint>

class LearnPauseMenu : public PauseMenuFrame {
public:
    // The tutorial HUD's result timer after a skip: the lesson's outro is over at once.
    static constexpr int64_t kSkippedResultMs = 1000000;

    explicit LearnPauseMenu(GameUI& hud);
    ~LearnPauseMenu() override = default;

    void createElement(Kesto::Drawable* drawable, uint32_t elementNameHash, Kesto::GameElement*& out) override;

    // Opens, then the texts of skip, resume and the title again.
    void start() override;
    void buttonClickFinished(Kesto::Button* button) override;

    // The popup's yes: the tutorial marked completed and saved with a stamp, the achievements'
    // bookkeeping, the game left, the menu closed.
    void onConfirm() override;

    MenuUtils::MyButton* getSkipButton() const { return m_skip; }

protected:
    int32_t pauseArgument() override { return -1; }
    // The resume button always runs, enabled.
    void applyResumeRule() override;
    bool losesUnusableFocus(Kesto::Button* button) override;

private:
    void askToQuit();

    MenuUtils::MyButton* m_skip = nullptr;
};
