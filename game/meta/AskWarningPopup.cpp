/*
 * Builds a question popup from one of two layouts and turns a click into two answer flags and a
 * call to the handler. While the constructor builds the layout, createElement hands over the
 * buttons and labels, which the other methods then use if they exist. Whether the popup is stopped
 * or finished is read from the layout's state and one of its elements, and start, stop and execute
 * all rely on that.
 */
#include "game/meta/AskWarningPopup.h"

#include "engine/core/hash/HashedName.h"
#include "engine/input/InputMgr.h"
#include "game/menus/MenuElementFactories.h"
#include "game/meta/FrontEndPopupInput.h"
#include "game/widgets/MyButton.h"
#include "game/widgets/MyTextLabel.h"

using namespace Kesto;

namespace {

constexpr const char* kYesKey = "STR_UI_QUITSCREEN_CONFIRMATION_YES";
constexpr const char* kNoKey = "STR_UI_QUITSCREEN_CONFIRMATION_NO";
constexpr uint32_t kAllEffects = 255;
constexpr int32_t kFitBox = 2, kWrapShrunk = 6;
constexpr int32_t kClosing = 2, kClosed = 3;
// The layout's element whose run says whether the popup is still up.
constexpr int32_t kWatchedPart = 1;

void setAnswer(MenuUtils::MyButton* button, const char* key) {
    if (!button) return;
    // Margins of 50 units across and none up and down.
    button->setTextLayoutInRect(kFitBox, 120, button->getBoundingBox(), 50.0f, 0.0f);
    button->setTextKey(key);
}

} // namespace

AskWarningPopup::AskWarningPopup(bool neutral) {
    // Comes first, because building the layout fills the four members that the following lines
    // test. Inside this constructor the call reaches this class's createElement, not the one of a
    // derived class.
    buildLayout(djb2Hash(neutral ? kNeutralLayout : kLayout));
    for (MenuUtils::MyButton* button : {m_yes, m_no})
        if (button) button->setEffects(kAllEffects);
    setAnswer(m_yes, kYesKey);
    setAnswer(m_no, kNoKey);
    if (m_title) m_title->setTextLayout(kFitBox, 75, 900.0f, 50.0f, 0.0f, 0.0f);
    if (m_text) m_text->setTextLayout(kWrapShrunk, 75, 800.0f, 300.0f, 0.0f, 0.0f);
    linkAnswers();
}

void AskWarningPopup::createElement(Drawable* drawable, uint32_t elementNameHash, GameElement*& out) {
    MenuUtils::createButtonIfNamed(this, elementNameHash, drawable, "BT Yes", m_yes, MenuUtils::kLightFont, kYesKey, this, out, true);
    MenuUtils::createButtonIfNamed(this, elementNameHash, drawable, "BT No", m_no, MenuUtils::kLightFont, kNoKey, this, out, true);
    MenuUtils::createTextLabelIfNamed(this, elementNameHash, nullptr, "title", m_title, MenuUtils::kLightFont, nullptr, out);
    MenuUtils::createTextLabelIfNamed(this, elementNameHash, nullptr, "text", m_text, MenuUtils::kLargeFont, nullptr, out);
}

void AskWarningPopup::linkAnswers() {
    ButtonsNavigator* navigator = getNavigator();
    // This runs from the constructor, from every focus update and on controller changes, so the
    // old links are dropped before the pair is added again.
    navigator->clearLinks();
    if (m_yes && m_no) navigator->addLinkPair(m_yes, NavRight, m_no);
}

void AskWarningPopup::updateFocus(bool controllerActive) {
    if (controllerActive && m_yes) setFocus(m_yes);
    else clearFocus();
    linkAnswers();
}

void AskWarningPopup::start() {
    DynamicDrawableMenu::refreshNavigation();
    updateFocus(isAnyDeviceConnected());
    // The title and the text are left alone here, so the question written by the owner survives a
    // start.
    if (m_yes) m_yes->setTextKey(kYesKey);
    if (m_no) m_no->setTextKey(kNoKey);
    DynamicDrawableMenu::start();
}

void AskWarningPopup::stop() {
    // State 2 already counts as stopped, so a second call does not stop a layout that is on its
    // way out.
    if (isStopped()) return;
    clearFocus();
    DynamicDrawableMenu::stop();
}

int32_t AskWarningPopup::execute(int64_t dt) {
    if (isFinished()) return 0;
    return DynamicDrawableMenu::execute(dt);
}

// -1 stands for no shown layout; both queries below test for a negative state before they look at
// the element.
int32_t AskWarningPopup::layoutState() { return getShownElement() ? getState() : -1; }

GameElement* AskWarningPopup::layoutPart() {
    GameElement* layout = getShownElement();
    return layout ? layout->getSubElement(kWatchedPart) : nullptr;
}

bool AskWarningPopup::isStopped() {
    const int32_t state = layoutState();
    // State 2 is stopped but not by itself finished, so execute keeps running the layout until
    // state 3 or until element 1 reports its end.
    if (state < 0 || state == kClosing) return true;
    GameElement* part = layoutPart();
    return part && part->isStopped();
}

bool AskWarningPopup::isFinished() {
    const int32_t state = layoutState();
    if (state < 0 || state == kClosed) return true;
    GameElement* part = layoutPart();
    return part && part->isFinished();
}

void AskWarningPopup::onControllerConnection(int32_t device, bool connected) {
    (void)device;
    FrontEndPopups::followControllerConnection(*this, m_yes, connected);
    linkAnswers();
}

Button* AskWarningPopup::getDefaultButton() { return m_yes; }

void AskWarningPopup::handleButtonClick(Button* button) {
    if (!button) return;
    // Both flags are written on each click: Yes followed by No leaves false and true.
    m_yesClicked = button == m_yes;
    m_noClicked = button == m_no;
    // Called after the flags are set, so the handler can already ask which answer was clicked.
    if (m_handler) m_handler->buttonClickFinished(button);
}
