/*
 * Shows one reminder, chosen by the state of the save game, above a single OK button. execute
 * drives it: while the popup is stopped and the manager's permission stands, it calls start, which
 * looks for a rule that applies and either opens the layout or stops at once. That permission is
 * the switch they share, and handleButtonClick turns it off so that OK does not lead straight to
 * another opening.
 */
#include "game/meta/NotificationPopup.h"

#include "engine/core/hash/HashedName.h"
#include "engine/input/InputMgr.h"
#include "game/menus/MenuElementFactories.h"
#include "game/playerdata/NotificationsManager.h"
#include "game/playerdata/SaveGame.h"
#include "game/widgets/MyButton.h"
#include "game/widgets/MyTextLabel.h"

using namespace Kesto;

namespace {

constexpr const char* kOkKey = "STR_GO";
constexpr int32_t kPaged = 1, kFitBox = 2;
constexpr int32_t kClosing = 2, kClosed = 3;

} // namespace

NotificationPopup::NotificationPopup(ButtonListener* owner) : m_owner(owner) {
    buildLayout(djb2Hash(kLayout));
    if (m_ok) {
        m_ok->setEffects(255);
        m_ok->setTextLayout(kFitBox, 120, 340.0f, 0.0f, 50.0f, 0.0f);
        getNavigator()->addButton(m_ok);
    }
    if (m_content) m_content->setTextLayout(kPaged, 75, 1100.0f, 300.0f, 0.0f, 0.0f);
}

void NotificationPopup::createElement(Drawable* drawable, uint32_t elementNameHash, GameElement*& out) {
    (void)drawable;
    // Each helper compares the name itself, so no test or early return is needed between them.
    MenuUtils::createTextLabelIfNamed(this, elementNameHash, nullptr, "content", m_content, MenuUtils::kLargeFont, nullptr, out);
    MenuUtils::createButtonIfNamed(this, elementNameHash, drawable, "BT OK", m_ok, MenuUtils::kLightFont, kOkKey, this, out, true);
}

void NotificationPopup::setFocus(bool controllerConnected) {
    // The inner call is the base's overload for a button, made visible by the class's using
    // declaration, and not a recursion: C++ prefers turning a pointer into a base pointer over
    // turning it into a bool.
    if (controllerConnected && m_ok) setFocus(m_ok);
    else clearFocus();
}

void NotificationPopup::start() {
    NotificationsManager* notifications = NotificationsManager::getInstance();
    const Notifications::Rule* reminder = nullptr;
    if (notifications && isStopped() && notifications->isPopupAllowed()) {
        // The order of the rules is their priority: the first whose condition holds is shown, and
        // the rest are not tested.
        for (const Notifications::Rule& rule : Notifications::spacedReminders()) {
            if (!rule.condition(SaveGame::get())) continue;
            reminder = &rule;
            break;
        }
    }
    // A missing manager, a withheld permission and a save game that no rule fits all end here. In
    // the last case the permission stays on, so execute tries again on its next call.
    if (!reminder) {
        stopNow();
        return;
    }
    if (m_content) m_content->setTextKey(reminder->bodyKey.c_str());
    DynamicDrawableMenu::start();
    DynamicDrawableMenu::refreshNavigation();
    setFocus(isAnyDeviceConnected());
    if (m_ok) m_ok->setTextKey(kOkKey);
}

void NotificationPopup::stop() {
    if (isStopped()) return;
    clearFocus();
    DynamicDrawableMenu::stop();
}

// The -1 for "no element shown" lets isStopped and isFinished return before they use the element's
// pointer.
int32_t NotificationPopup::layoutState() { return getShownElement() ? getState() : -1; }

bool NotificationPopup::isStopped() {
    const int32_t state = layoutState();
    // State 2 counts as stopped but not as finished, so execute goes on running the layout while
    // the popup closes.
    if (state < 0 || state == kClosing || state == kClosed) return true;
    return getShownElement()->isStopped();
}

bool NotificationPopup::isFinished() {
    const int32_t state = layoutState();
    if (state < 0 || state == kClosed) return true;
    return getShownElement()->isFinished();
}

int32_t NotificationPopup::execute(int64_t dt) {
    NotificationsManager* notifications = NotificationsManager::getInstance();
    // Tested before isFinished, because a popup that has not opened yet may count as finished too
    // and would return -1 without ever starting.
    if (isStopped() && notifications && notifications->isPopupAllowed()) {
        start();
        return MenuPopup::execute(dt);
    }
    if (isFinished()) return -1;
    return MenuPopup::execute(dt);
}

void NotificationPopup::onControllerConnection(int32_t device, bool connected) {
    (void)device;
    DynamicDrawableMenu::refreshNavigation();
    if (connected) {
        // A focus that is already set stays where it is, and it is dropped only when the last
        // controller has gone.
        if (!getNavigator()->getFocus() && m_ok) setFocus(m_ok);
    } else if (!isAnyDeviceConnected()) {
        clearFocus();
    }
}

Button* NotificationPopup::getDefaultButton() { return m_ok; }

void NotificationPopup::handleButtonClick(Button* button) {
    if (!button || button != m_ok) return;
    // Withdrawn before the stop: once the popup counts as stopped, an execute with the permission
    // still on would open it again.
    if (NotificationsManager* notifications = NotificationsManager::getInstance()) notifications->setPopupAllowed(false);
    stop();
    if (m_owner) m_owner->buttonClickFinished(button);
}
