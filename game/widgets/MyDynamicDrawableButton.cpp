/*
 * Places the card between its inner button and the menu's listener. attachButton stores that
 * listener and registers the card in its place; the ButtonListener overrides then lead to the
 * onButton methods, which relay each event before adding sound or haptics. Effects take a second
 * path through install, which records them for deletion and sets them on the inner button. Views
 * given while there is no inner button are kept but not set on a later one, so attach first.
 */
#include "game/widgets/MyDynamicDrawableButton.h"

#include "engine/input/HapticMgr.h"
#include "engine/ui/Button.h"
#include "game/sound/LevelSFXMgr.h"
#include "game/widgets/ButtonEffects.h"
#include "game/widgets/GameFocusFX.h"
#include "game/widgets/MyButton.h"

#include "engine/sprites/ElementEffects.h"

using namespace Kesto;

namespace MenuUtils {

MyDynamicDrawableButton::MyDynamicDrawableButton() : m_soundId(MyButton::kDefaultSoundId) {}

// Runs while the base, and with it the inner button, can still be reached, since the views must be
// cleared before their effects go.
MyDynamicDrawableButton::~MyDynamicDrawableButton() { deleteOwnedEffects(getButton(), m_ownedEffects); }

void MyDynamicDrawableButton::attachButton(uint32_t drawableNameHash, ButtonListener* listener) {
    // Stored before the base call, so a notification sent during attaching would already find it.
    m_outerListener = listener;
    DynamicDrawableButton::attachButton(drawableNameHash, this);
}

// Clear bits change nothing, so calls add up: 0x08 followed by 0x10 gives both the idle shake and
// the pressed scale.
void MyDynamicDrawableButton::setEffects(uint32_t mask) {
    if (mask & MyButton::kNoClickedView) setClickedViewOwned(makeNoFX());
    if (mask & MyButton::kIdleEffect) setDefaultViewOwned(makeIdleShakeFX());
    if (mask & MyButton::kPressedEffect) setPressedViewOwned(makePressedScaleFX());
    if (mask & MyButton::kNoIntroView) setIntroViewOwned(makeNoFX());
    if (mask & MyButton::kNoSixthView) setSixthViewOwned(makeNoFX());
    if (mask & MyButton::kDisabledEffect) setDisabledViewOwned(makeDisabledColorFX());
    if (mask & MyButton::kFocusEffect) setFocusedViewOwned(makeGameFocusFX());
}

// Takes the Button setter as a member pointer, so that the order of keeping and setting is written
// once for all state views.
void MyDynamicDrawableButton::install(void (Button::*setter)(GameElementWrapper*), GameElementWrapper* view) {
    // Kept first (the button's own use needs the memory manager), and even without an inner
    // button, so that the card still deletes it.
    keepOwnedEffect(m_ownedEffects, view);
    if (Button* button = getButton()) (button->*setter)(view);
}

void MyDynamicDrawableButton::setClickedViewOwned(GameElementWrapper* view) { install(&Button::setClickedView, view); }
void MyDynamicDrawableButton::setDefaultViewOwned(GameElementWrapper* view) { install(&Button::setDefaultView, view); }
void MyDynamicDrawableButton::setPressedViewOwned(GameElementWrapper* view) { install(&Button::setPressedView, view); }
void MyDynamicDrawableButton::setIntroViewOwned(GameElementWrapper* view) { install(&Button::setIntroView, view); }
void MyDynamicDrawableButton::setSixthViewOwned(GameElementWrapper* view) { install(&Button::setSixthView, view); }
void MyDynamicDrawableButton::setDisabledViewOwned(GameElementWrapper* view) { install(&Button::setDisabledView, view); }
void MyDynamicDrawableButton::setFocusedViewOwned(GameElementWrapper* view) { install(&Button::setFocusedView, view); }

void MyDynamicDrawableButton::paint(Graphic* graphic) {
    if (!m_frozen) DynamicDrawableButton::paint(graphic);
}

// Names GameElementWrapper instead of the direct base, so the time goes to the wrapped element
// without passing through DynamicDrawableButton.
int32_t MyDynamicDrawableButton::execute(int64_t dt) { return m_frozen ? 0 : GameElementWrapper::execute(dt); }

void MyDynamicDrawableButton::setState(int32_t index) {
    if (GameElement* view = getShownElement()) view->setState(index);
}

int32_t MyDynamicDrawableButton::getState() {
    GameElement* view = getShownElement();
    return view ? view->getState() : 0;
}

void MyDynamicDrawableButton::onButtonClicked(Button* button) {
    // The listener comes first, so a sound id it sets during the call already applies to this
    // click. The card must outlive the call, because its members are read afterwards.
    if (m_outerListener) m_outerListener->buttonClicked(button);
    if (LevelSFXMgr* sounds = LevelSFXMgr::getInstance()) sounds->play(m_soundId);
}

// Relayed without feedback, as the sound was already started by the click itself.
void MyDynamicDrawableButton::onButtonClickFinished(Button* button) {
    if (m_outerListener) m_outerListener->buttonClickFinished(button);
}

void MyDynamicDrawableButton::onButtonPressed(Button* button) {
    if (m_outerListener) m_outerListener->buttonPressed(button);
    if (HapticMgr* haptics = HapticMgr::getSingleton()) haptics->impactMedium();
}

void MyDynamicDrawableButton::onButtonReleased(Button* button) {
    if (m_outerListener) m_outerListener->buttonReleased(button);
    if (HapticMgr* haptics = HapticMgr::getSingleton()) haptics->impactMedium();
}

void MyDynamicDrawableButton::onButtonFocused(Button* button) {
    if (m_outerListener) m_outerListener->buttonFocused(button);
}

void MyDynamicDrawableButton::onButtonUnfocused(Button* button) {
    if (m_outerListener) m_outerListener->buttonUnfocused(button);
}

} // namespace MenuUtils
