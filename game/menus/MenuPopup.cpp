/*
 * Runs a popup's frame, then turns the back input into onBack.
 */
#include "game/menus/MenuPopup.h"

#include "game/menus/MenuInput.h"

int32_t MenuPopup::execute(int64_t dt) {
    const int32_t result = MenuScreenDrawable::execute(dt);
    // Skipped while this popup has a popup of its own; the result above is already fixed, so
    // onBack cannot change it.
    if (!getPopup() && MenuUtils::takeBackInput(getBackButton())) onBack();
    return result;
}
