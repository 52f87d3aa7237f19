/*
 * Detects the release of the back input and answers it with a sound, provided the screen's back
 * button could be used.
 */
#include "game/menus/MenuInput.h"

#include "engine/input/InputMgr.h"
#include "engine/ui/Button.h"
#include "game/sound/LevelSFXMgr.h"

using namespace Kesto;

namespace MenuUtils {

bool isBackInputReleased() {
    InputMgr* input = InputMgr::getSingleton();
    if (!input) return false;
    if (isButtonJustReleasedOnAnyDevice(*input, kPadBack)) return true;
    // Down before and up now: holding ESC gives nothing until it is let go.
    return input->wasButtonDown(InputDevice::kKeyboard, kKeyBack) && !input->isButtonDown(InputDevice::kKeyboard, kKeyBack);
}

bool takeBackInput(Button* button) {
    if (!button || !button->isEnabled() || !isBackInputReleased()) return false;
    // Without level sounds the input is still taken, only silently.
    if (LevelSFXMgr* sounds = LevelSFXMgr::getInstance()) sounds->playBackPressed();
    return true;
}

} // namespace MenuUtils
