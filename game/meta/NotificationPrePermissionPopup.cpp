/*
 * Asks the player a yes or no question about notifications and records the answer in the save
 * settings. start opens the popup only while isQuestionDue holds, and handleButtonClick sets the
 * flag that makes later starts do nothing, so the question is settled by one answer. Yes also asks
 * the notifications manager for authorization. Around that, setFocus and onControllerConnection
 * keep the focus and the link between the two buttons in step with the controllers.
 */
#include "game/meta/NotificationPrePermissionPopup.h"

#include "engine/core/hash/HashedName.h"
#include "engine/input/InputMgr.h"
#include "game/menus/MenuElementFactories.h"
#include "game/playerdata/NotificationsManager.h"
#include "game/playerdata/SaveGame.h"
#include "game/widgets/MyButton.h"
#include "game/widgets/MyTextLabel.h"

using namespace Kesto;

namespace {

constexpr const char* kTitleKey = "STR_PUSHNOTIF_CUSTOMPOPUP_TITLE";
constexpr const char* kTextKey = "STR_PUSHNOTIF_CUSTOMPOPUP_MSG";
constexpr const char* kYesKey = "STR_UI_QUITSCREEN_CONFIRMATION_YES";
constexpr const char* kNoKey = "STR_UI_QUITSCREEN_CONFIRMATION_NO";
constexpr int32_t kFitBox = 2, kWrapShrunk = 6;
constexpr int32_t kClosing = 2, kClosed = 3;

// All three must hold: the question not answered yet, the progression loaded, and one meaningful
// game played. The loaded flag is tested ahead of the game flag, so the latter is not consulted on
// a progression that has not been loaded.
bool isQuestionDue() {
    SaveGame& save = SaveGame::get();
    return !save.getSettings().m_hasSeenCustomNotificationPrompt && save.getProgression().m_isLoaded &&
           save.getProgression().m_hadOneMeaningfulGame;
}

} // namespace

NotificationPrePermissionPopup::NotificationPrePermissionPopup() {
    buildLayout(djb2Hash(kLayout));
    // The list copies the two pointers, so it can be made only after buildLayout has had them
    // filled.
    for (MenuUtils::MyButton* button : {m_yes, m_no}) {
        if (!button) continue;
        button->setEffects(255);
        button->setTextLayout(kFitBox, 120, 340.0f, 0.0f, 50.0f, 0.0f);
    }
    if (m_title) m_title->setTextLayout(kFitBox, 75, 900.0f, 50.0f, 0.0f, 0.0f);
    if (m_text) m_text->setTextLayout(kWrapShrunk, 75, 800.0f, 300.0f, 0.0f, 0.0f);
    if (m_yes) getNavigator()->addButton(m_yes);
    if (m_no) getNavigator()->addButton(m_no);
}

void NotificationPrePermissionPopup::createElement(Drawable* drawable, uint32_t elementNameHash, GameElement*& out) {
    MenuUtils::createTextLabelIfNamed(this, elementNameHash, nullptr, "title", m_title, MenuUtils::kLightFont, kTitleKey, out);
    MenuUtils::createTextLabelIfNamed(this, elementNameHash, nullptr, "text", m_text, MenuUtils::kLargeFont, kTextKey, out);
    MenuUtils::createButtonIfNamed(this, elementNameHash, drawable, "BT Yes", m_yes, MenuUtils::kLightFont, kYesKey, this, out, true);
    MenuUtils::createButtonIfNamed(this, elementNameHash, drawable, "BT No", m_no, MenuUtils::kLightFont, kNoKey, this, out, true);
}

void NotificationPrePermissionPopup::linkAnswers() {
    ButtonsNavigator* navigator = getNavigator();
    // Starting from no links lets this be called after each focus or controller change without
    // piling up the same pair.
    navigator->clearLinks();
    if (m_yes && m_no) navigator->addLinkPair(m_yes, NavRight, m_no);
}

void NotificationPrePermissionPopup::setFocus(bool controllerConnected) {
    if (controllerConnected && m_yes) setFocus(m_yes);
    else clearFocus();
    // Done on both branches, so the two buttons are linked even when neither has the focus.
    linkAnswers();
}

void NotificationPrePermissionPopup::start() {
    // Leaves the layout untouched when the question is not due, so a caller may try at any time
    // and check isStopped afterwards.
    if (!isQuestionDue()) return;
    DynamicDrawableMenu::refreshNavigation();
    setFocus(isAnyDeviceConnected());
    DynamicDrawableMenu::start();
    if (m_title) m_title->setTextKey(kTitleKey);
    if (m_text) m_text->setTextKey(kTextKey);
    if (m_yes) m_yes->setTextKey(kYesKey);
    if (m_no) m_no->setTextKey(kNoKey);
}

void NotificationPrePermissionPopup::stop() {
    // The closing state already counts as stopped, so a second stop during the closing does
    // nothing.
    if (isStopped()) return;
    clearFocus();
    DynamicDrawableMenu::stop();
}

int32_t NotificationPrePermissionPopup::layoutState() { return getShownElement() ? getState() : -1; }

bool NotificationPrePermissionPopup::isStopped() {
    const int32_t state = layoutState();
    if (state < 0 || state == kClosing || state == kClosed) return true;
    return getShownElement()->isStopped();
}

bool NotificationPrePermissionPopup::isFinished() {
    const int32_t state = layoutState();
    // Only state 3 is finished by itself. In state 2 the shown element is asked, which keeps
    // execute running the layout until the closing look is over.
    if (state < 0 || state == kClosed) return true;
    return getShownElement()->isFinished();
}

int32_t NotificationPrePermissionPopup::execute(int64_t dt) {
    if (isFinished()) return -1;
    return MenuPopup::execute(dt);
}

void NotificationPrePermissionPopup::onControllerConnection(int32_t device, bool connected) {
    (void)device;
    DynamicDrawableMenu::refreshNavigation();
    if (connected) {
        // Yes is focused only when nothing is, so connecting a second controller does not pull the
        // player's choice back from No.
        if (!getNavigator()->getFocus() && m_yes) setFocus(m_yes);
    } else if (!isAnyDeviceConnected()) {
        clearFocus();
    }
    linkAnswers();
}

Button* NotificationPrePermissionPopup::getDefaultButton() { return m_yes; }

void NotificationPrePermissionPopup::handleButtonClick(Button* button) {
    if (!button || (button != m_yes && button != m_no)) return;
    // One answer per opening.
    if (isStopped()) return;
    // A reference into the save game, so the flags set below are the ones that saveSettings
    // writes.
    SaveSettings& settings = SaveGame::get().getSettings();
    if (button == m_yes) {
        if (NotificationsManager* notifications = NotificationsManager::getInstance()) notifications->requestAuthorization();
        // Set together with the enabling flag even when there is no manager to ask. The No branch
        // leaves this one as it was, since it makes no system request.
        settings.m_hasSeenSystemNotificationPrompt = true;
        settings.m_isNotificationsDisabled = false;
    } else {
        settings.m_isNotificationsDisabled = true;
    }
    stop();
    // Set for both answers, because it is what isQuestionDue tests. The save follows before the
    // handler is told, so the handler finds the answer already recorded.
    settings.m_hasSeenCustomNotificationPrompt = true;
    SaveGame::get().saveSettings(false);
    if (m_handler) m_handler->buttonClickFinished(button);
}
