/*
 * Shows a message with a single button and reports its closing to a listener. The constructor
 * builds the layout, which calls createElement for the two elements, and then sets their text
 * areas. A click arrives in handleButtonClick and a back input in execute; both stop the popup
 * first and then pass m_ok to the listener, so the listener finds it closed.
 */
#include "game/meta/SimplePopup.h"

#include "engine/core/hash/HashedName.h"
#include "engine/input/InputMgr.h"
#include "game/menus/MenuElementFactories.h"
#include "game/meta/FrontEndPopupInput.h"
#include "game/sound/LevelSFXMgr.h"
#include "game/widgets/MyButton.h"
#include "game/widgets/MyTextLabel.h"

using namespace Kesto;

namespace {

constexpr const char* kOkKey = "STR_GO";
constexpr uint32_t kAllEffects = 255;
constexpr int32_t kPaged = 1, kFitBox = 2;

} // namespace

SimplePopup::SimplePopup(ButtonListener* listener) : m_listener(listener) {
    buildLayout(djb2Hash(kLayout));
    if (m_ok) {
        m_ok->setEffects(kAllEffects);
        m_ok->setTextLayoutInRect(kFitBox, 120, m_ok->getBoundingBox(), 50.0f, 0.0f);
    }
    if (m_content) m_content->setTextLayout(kPaged, 75, 1100.0f, 300.0f, 0.0f, 0.0f);
}

void SimplePopup::createElement(Drawable* drawable, uint32_t elementNameHash, GameElement*& out) {
    // The popup is the button's listener, not m_listener, so it can stop itself before the owner
    // hears of the click.
    MenuUtils::createButtonIfNamed(this, elementNameHash, drawable, "BT OK", m_ok, MenuUtils::kLightFont, kOkKey, this, out, true);
    MenuUtils::createTextLabelIfNamed(this, elementNameHash, nullptr, "content", m_content, MenuUtils::kLargeFont, nullptr, out);
}

void SimplePopup::updateFocus(bool controllerActive) {
    if (controllerActive && m_ok) setFocus(m_ok);
    else clearFocus();
}

void SimplePopup::start() {
    DynamicDrawableMenu::refreshNavigation();
    updateFocus(isAnyDeviceConnected());
    DynamicDrawableMenu::start();
}

void SimplePopup::stop() {
    if (isStopped()) return;
    clearFocus();
    DynamicDrawableMenu::stop();
}

int32_t SimplePopup::execute(int64_t dt) {
    // A stopped popup does not ask for the back input, so one press is reported once: stop() makes
    // the test fail on the following frames.
    if (!isStopped() && FrontEndPopups::isBackInputTaken(m_ok)) {
        stop();
        if (LevelSFXMgr* sounds = LevelSFXMgr::getInstance()) sounds->playBackPressed();
        if (m_listener) m_listener->buttonClickFinished(m_ok);
    }
    return DynamicDrawableMenu::execute(dt);
}

void SimplePopup::onControllerConnection(int32_t device, bool connected) {
    (void)device;
    FrontEndPopups::followControllerConnection(*this, m_ok, connected);
}

Button* SimplePopup::getDefaultButton() { return m_ok; }

void SimplePopup::handleButtonClick(Button* button) {
    if (!button || button != m_ok) return;
    stop();
    if (m_listener) m_listener->buttonClickFinished(button);
}
