/*
 * Runs a two-button question whose progress lives in the layout's state: isStopped and isFinished
 * derive from it, and execute acts on them. createElement fills in the title and button pointers,
 * and start puts the state back to opening. A click and the back input both end in answer, which
 * begins the closing before it calls the handler; execute then counts the closing time and sets
 * the last state. A layout may lack the title or a button, so the other methods test those
 * pointers first.
 */
#include "game/menus/ConfirmationPopup.h"

#include "engine/core/hash/HashedName.h"
#include "engine/core/log/Log.h"
#include "engine/input/InputMgr.h"
#include "engine/sprites/Drawable.h"
#include "engine/ui/DrawableMultiComponent.h"
#include "game/menus/MenuElementFactories.h"
#include "game/menus/MenuInput.h"
#include "game/widgets/MyButton.h"
#include "game/widgets/MyTextLabel.h"

using namespace Kesto;
using MenuUtils::MyButton;

namespace {

constexpr uint32_t kAllEffects = 255;
constexpr int32_t kFitBox = 2;
constexpr int32_t kOpening = 0, kClosing = 2, kClosed = 3;
constexpr const char* kNoKey = "STR_UI_QUITSCREEN_CONFIRMATION_NO";
constexpr const char* kYesKey = "STR_UI_QUITSCREEN_CONFIRMATION_YES";

void setAnswerText(MyButton* button, const char* key) {
    if (!button) return;
    button->setTextLayout(kFitBox, 120, 340.0f, 0.0f, 50.0f, 0.0f);
    button->setTextKey(key);
}

} // namespace

ConfirmationPopup::ConfirmationPopup(ConfirmPopupHandler* handler, uint32_t layoutHash) : m_handler(handler) {
    if (!handler)
        printText("[menus] a confirmation popup was made without a handler; its answers reach nobody\n");
    buildLayout(layoutHash);
    // The button pointers stay null until createElement sets them, so effects and navigation are
    // set up after buildLayout.
    if (m_yes) m_yes->setEffects(kAllEffects);
    if (m_no) m_no->setEffects(kAllEffects);
    ButtonsNavigator* navigator = getNavigator();
    if (m_yes) navigator->addButton(m_yes);
    if (m_no) navigator->addButton(m_no);
    if (m_yes && m_no) navigator->addLinkPair(m_yes, NavRight, m_no);
}

void ConfirmationPopup::createElement(Drawable* drawable, uint32_t elementNameHash, GameElement*& out) {
    constexpr uint32_t kTitleHash = djb2Hash("title");
    registerHashedName(kTitleHash, "title");
    if (elementNameHash == kTitleHash) {
        // The first "title" element creates the label; a further one only wraps that same label,
        // so a single setTextKey on m_title serves them all.
        if (m_title) {
            out = new DrawableMultiComponent(m_title);
        } else {
            m_title = MenuUtils::createTextLabel(drawable, MenuUtils::kLargeFont, m_descriptionKey.c_str());
            if (hasBounds()) m_title->setTextLayoutInRect(kFitBox, 105, getBounds(), 0.0f, 0.0f);
            else m_title->setTextLayout(kFitBox, 105, 0.0f, 0.0f, 1100.0f, 150.0f);
            out = m_title;
        }
        return;
    }
    MenuUtils::createButtonIfNamed(this, elementNameHash, drawable, "BT No", m_no, MenuUtils::kLightFont, kNoKey, this,
                                   out, true);
    MenuUtils::createButtonIfNamed(this, elementNameHash, drawable, "BT Yes", m_yes, MenuUtils::kLightFont, kYesKey,
                                   this, out, true);
}

void ConfirmationPopup::setDescriptionKey(const char* key) {
    // A null key is stored as an empty string. The key is kept even without a title, and start
    // shows it again.
    m_descriptionKey = key ? key : "";
    if (m_title) m_title->setTextKey(m_descriptionKey.c_str());
}

void ConfirmationPopup::setDescriptionForGameKind(int32_t gameKind) {
    switch (gameKind) {
    case 1: setDescriptionKey(kDefaultDescription); break;
    case 3: setDescriptionKey("STR_UI_QUITSCREEN_CONFIRMATION_BATTLE_ARENA"); break;
    default: setDescriptionKey("STR_UI_EXIT"); break;
    }
}

int32_t ConfirmationPopup::layoutState() { return getShownElement() ? getState() : -1; }

void ConfirmationPopup::start() {
    DynamicDrawableMenu::start();
    setState(kOpening);
    m_closingTimer = 0;
    refreshNavigation();
    if (m_title) m_title->setTextKey(m_descriptionKey.c_str());
    setAnswerText(m_no, kNoKey);
    setAnswerText(m_yes, kYesKey);
}

void ConfirmationPopup::refreshNavigation() {
    DynamicDrawableMenu::refreshNavigation();
    if (!isAnyDeviceConnected()) {
        clearFocus();
        return;
    }
    // A focus that is already set stays, so a repeated call does not pull the player from yes to
    // no. A call without a device clears the focus, and the next one with a device then lands on
    // no.
    if (!getNavigator()->getFocus() && m_no) setFocus(m_no);
}

Button* ConfirmationPopup::getDefaultButton() { return m_no; }

Button* ConfirmationPopup::getBackButton() { return m_no; }

// The base class's stop is not called. State 2 marks the popup as stopped, and execute must go on
// being called for the closing to reach state 3.
void ConfirmationPopup::stop() {
    clearFocus();
    setState(kClosing);
    if (InputMgr* input = InputMgr::getSingleton()) input->removeListener(this);
}

void ConfirmationPopup::stopNow() {
    DynamicDrawableMenu::stopNow();
    m_closingTimer = 0;
}

bool ConfirmationPopup::isStopped() {
    GameElement* layout = getShownElement();
    // State 2 is stopped but not finished, since 2 > 1 holds and 2 > 2 does not; state 3 is both.
    // Without a shown element the popup counts as both too, so execute does nothing.
    return !layout || getState() > 1 || layout->isFinished();
}

bool ConfirmationPopup::isFinished() {
    GameElement* layout = getShownElement();
    return !layout || getState() > 2 || layout->isFinished();
}

int32_t ConfirmationPopup::execute(int64_t dt) {
    if (isFinished()) return 0;
    // Until an answer is given, the back input always answers no, whichever button has the focus.
    if (!isStopped() && m_no && m_no->isEnabled() && MenuUtils::isBackInputReleased()) answer(false);
    if (isStopped()) {
        // The frame that gives the answer already counts. With frames of 16 ms the sum is 192
        // after 12 frames and 208 after 13, so the 13th sets state 3; the menu still runs in that
        // frame, and the next call returns 0.
        m_closingTimer += dt;
        if (m_closingTimer >= kClosingMs) setState(kClosed);
    }
    return DynamicDrawableMenu::execute(dt);
}

void ConfirmationPopup::handleButtonClick(Button* button) {
    if (!button) return;
    if (button == m_yes) answer(true);
    else if (button == m_no) answer(false);
}

void ConfirmationPopup::answer(bool yes) {
    // One answer per opening: a click or a back input during the closing is not heard.
    if (isStopped()) return;
    // Stopping first means the handler finds the popup already stopped, and an answer arriving
    // from inside the handler is dropped by the test above.
    stop();
    if (!m_handler) return;
    if (yes) m_handler->onConfirm();
    else m_handler->onCancel();
}
