/*
 * Builds the tutorial's pause menu, links its buttons for controller navigation and carries out
 * their clicks. createElement binds the buttons, and the constructor then styles and links those
 * that exist, so the layout has to be built first. Quitting takes two steps: askToQuit opens the
 * confirmation, and onConfirm does the saving and leaving. Skipping on the last stage joins that
 * same path.
 */
#include "game/hud/LearnPauseMenu.h"

#include "engine/core/hash/HashedName.h"
#include "engine/ui/ButtonsNavigator.h"
#include "game/hud/GameUI.h"
#include "game/hud/GameUIHost.h"
#include "game/hud/GameUILearn.h"
#include "game/hud/PauseKeys.h"
#include "game/menus/MenuElementFactories.h"
#include "game/playerdata/SaveGame.h"
#include "game/rules/LearnMode.h"
#include "game/widgets/MyButton.h"
#include "game/widgets/MyTextLabel.h"

using namespace Kesto;
using MenuUtils::MyButton;

namespace {

constexpr uint32_t kAllEffects = 255;
constexpr int32_t kFitBox = 2;

void setUpLabel(MyButton* button) {
    if (!button) return;
    button->setTextLayout(kFitBox, 120, 0.0f, 0.0f, 120.0f, 0.0f);
    button->setTextAnchor(55.0f, 0.0f);
}

} // namespace

LearnPauseMenu::LearnPauseMenu(GameUI& hud) : PauseMenuFrame(hud) {
    constexpr uint32_t kLayout = djb2Hash("Learn_PausePopup_set");
    registerHashedName(kLayout, "Learn_PausePopup_set");
    // Built here and not in the base constructor: there, createElement would not yet resolve to
    // this class, and m_skip's initialiser would afterwards reset the pointer to null.
    buildLayout(kLayout);
    for (MyButton* button : {m_resume, m_skip, m_quit})
        if (button) button->setEffects(kAllEffects);
    setUpLabel(m_skip);
    setUpLabel(m_resume);
    ButtonsNavigator* navigator = getNavigator();
    for (MyButton* button : {m_resume, m_skip, m_quit})
        if (button) navigator->addButton(button);
    // Each link needs both of its ends, so a layout without one button still links the others.
    if (m_resume && m_skip) navigator->addLinkPair(m_resume, NavRight, m_skip);
    if (m_resume && m_quit) {
        navigator->addLinkPair(m_resume, NavLeft, m_quit);
        navigator->addLinkPair(m_resume, NavUp, m_quit);
    }
    if (m_skip && m_quit) navigator->addLink(m_skip, NavUp, m_quit);
}

void LearnPauseMenu::createElement(Drawable* drawable, uint32_t elementNameHash, GameElement*& out) {
    using namespace MenuUtils;
    if (createTitle(drawable, elementNameHash, out)) return;
    if (createButtonIfNamed(this, elementNameHash, drawable, "BT resume", m_resume, kLightFont, "STR_RESUME", this, out,
                            false))
        return;
    if (createButtonIfNamed(this, elementNameHash, drawable, "BT skip", m_skip, kLightFont, "STR_LEARN_PAUSE_SKIP_TITLE",
                            this, out, false))
        return;
    createButtonIfNamed(this, elementNameHash, drawable, "BT quit", m_quit, kLightFont, nullptr, this, out, false);
}

void LearnPauseMenu::start() {
    PauseMenuFrame::start();
    if (m_skip) m_skip->setTextKey("STR_LEARN_PAUSE_SKIP_TITLE");
    if (m_resume) m_resume->setTextKey("STR_RESUME");
    if (m_title) m_title->setTextKey("STR_PAUSE");
}

void LearnPauseMenu::applyResumeRule() {
    if (!m_resume) return;
    // Started before it is enabled, so the button is running as well as usable whatever state it
    // was left in.
    if (m_resume->isStopped()) m_resume->start();
    m_resume->setEnabled(true);
}

bool LearnPauseMenu::losesUnusableFocus(Button* button) {
    return button == m_skip || PauseMenuFrame::losesUnusableFocus(button);
}

void LearnPauseMenu::askToQuit() {
    m_confirmation->setDescriptionKey("STR_LEARN_PAUSE_SKIP_DESC");
    m_confirmation->start();
    clearFocus();
}

void LearnPauseMenu::buttonClickFinished(Button* button) {
    if (!button) return;
    if (button == m_resume) {
        resume();
    } else if (button == m_quit) {
        askToQuit();
    } else if (button == m_skip) {
        // The last stage has no lesson to follow, so skipping it means leaving the tutorial and
        // needs the same confirmation.
        if (LearnMode::get().isLastStage()) {
            askToQuit();
            return;
        }
        clearFocus();
        // Moves the timer far beyond the 2500 ms that the engine waits for, so the next lesson is
        // not held back by a result that was never shown.
        if (GameUILearn* learn = m_hud.getLearnHUD()) learn->setResultTimer(kSkippedResultMs);
        GameUIHost::get().startNextLesson();
        stop();
    }
}

void LearnPauseMenu::onConfirm() {
    SaveGame& save = SaveGame::get();
    // The order matters: the flag is set before the save so that it is written, and the save is
    // made before the game is left.
    save.getProgression().m_hasCompletedTutorial = true;
    save.saveProgressionData(true);
    PauseKeys::leaveGame();
    stop();
}
