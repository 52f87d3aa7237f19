/*
 * Shares input handling between the front-end popups: whether the back input counts for a popup,
 * and how its focus follows controllers coming and going.
 */
#include "game/meta/FrontEndPopupInput.h"

#include "engine/input/InputMgr.h"
#include "engine/ui/Button.h"
#include "engine/ui/DynamicDrawableMenu.h"
#include "game/menus/MenuInput.h"

using namespace Kesto;

namespace FrontEndPopups {

bool isBackInputTaken(Button* defaultButton) {
    InputMgr* input = InputMgr::getSingleton();
    if (!input || !input->isInputEnabled()) return false;
    if (!defaultButton || !defaultButton->isEnabled()) return false;
    return MenuUtils::isBackInputReleased();
}

void followControllerConnection(DynamicDrawableMenu& popup, Button* defaultButton, bool connected) {
    // The qualified name calls this class's own version, bypassing any override in the popup.
    popup.DynamicDrawableMenu::refreshNavigation();
    if (connected) {
        // An existing focus is kept.
        if (!popup.getNavigator()->getFocus() && defaultButton) popup.setFocus(defaultButton);
    } else if (!isAnyDeviceConnected()) {
        popup.clearFocus();
    }
}

} // namespace FrontEndPopups
