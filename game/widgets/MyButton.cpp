/*
 * Extends the engine button with owned state views, click sound, haptic ticks and a freeze switch.
 * Each Owned setter records its view in one shared list before passing it to the base, and the
 * destructor works through that list. The input handlers run the base handling first and then add
 * their feedback.
 */
#include "game/widgets/MyButton.h"

#include "engine/core/hash/HashedName.h"
#include "engine/input/HapticMgr.h"
#include "game/sound/LevelSFXMgr.h"
#include "game/widgets/ButtonEffects.h"
#include "game/widgets/GameFocusFX.h"

#include "engine/sprites/ElementEffects.h"

using namespace Kesto;

namespace MenuUtils {

const uint32_t MyButton::kDefaultSoundId = djb2Hash("buttonPushed");

MyButton::MyButton(ButtonListener* listener, uint32_t drawableNameHash, uint32_t fontId, const char* text)
    : Button(listener, drawableNameHash, fontId, text, true, nullptr) {}

MyButton::~MyButton() {
    // Has to happen in this body, while the Button part still exists, because its state views are
    // cleared before the effects are deleted.
    deleteOwnedEffects(this, m_ownedEffects);
    m_idleEffect = m_pulseEffect = nullptr;
}

// Each bit is tested by itself and a clear bit leaves its state's view as it was. A mask of 0x48
// installs the idle shake (0x08) and the focus frame (0x40).
void MyButton::setEffects(uint32_t mask) {
    if (mask & kNoClickedView) setClickedViewOwned(makeNoFX());
    if (mask & kIdleEffect) setDefaultViewOwned(makeIdleShakeFX());
    if (mask & kPulseEffect) setPulseEffect(makeButtonPulseFX());
    if (mask & kPressedEffect) setPressedViewOwned(makePressedScaleFX());
    if (mask & kNoIntroView) setIntroViewOwned(makeNoFX());
    if (mask & kNoSixthView) setSixthViewOwned(makeNoFX());
    if (mask & kDisabledEffect) setDisabledViewOwned(makeDisabledColorFX());
    if (mask & kFocusEffect) setFocusedViewOwned(makeGameFocusFX());
}

// Equals setEffects(0x78) plus a zoom as the clicked view; the intro view, the sixth view and the
// pulse stay untouched.
void MyButton::setDefaultEffects() {
    setClickedViewOwned(makeClickZoomFX());
    setDefaultViewOwned(makeIdleShakeFX());
    setPressedViewOwned(makePressedScaleFX());
    setDisabledViewOwned(makeDisabledColorFX());
    setFocusedViewOwned(makeGameFocusFX());
}

void MyButton::setClickedViewOwned(GameElementWrapper* view) {
    keepOwnedEffect(m_ownedEffects, view);
    setClickedView(view);
}

void MyButton::setDefaultViewOwned(GameElementWrapper* view) {
    keepOwnedEffect(m_ownedEffects, view);
    setDefaultView(view);
    m_idleEffect = view;
}

void MyButton::setPressedViewOwned(GameElementWrapper* view) {
    keepOwnedEffect(m_ownedEffects, view);
    setPressedView(view);
}

void MyButton::setIntroViewOwned(GameElementWrapper* view) {
    keepOwnedEffect(m_ownedEffects, view);
    setIntroView(view);
}

void MyButton::setSixthViewOwned(GameElementWrapper* view) {
    keepOwnedEffect(m_ownedEffects, view);
    setSixthView(view);
}

void MyButton::setDisabledViewOwned(GameElementWrapper* view) {
    keepOwnedEffect(m_ownedEffects, view);
    setDisabledView(view);
}

void MyButton::setFocusedViewOwned(GameElementWrapper* view) {
    keepOwnedEffect(m_ownedEffects, view);
    setFocusedView(view);
}

// No state setter is called, so nothing here runs or paints the pulse; callers fetch it with
// getPulseEffect.
void MyButton::setPulseEffect(GameElementWrapper* view) {
    keepOwnedEffect(m_ownedEffects, view);
    m_pulseEffect = view;
}

// Time passed in while frozen is dropped, not saved up for the thaw.
int32_t MyButton::execute(int64_t dt) { return m_frozen ? 0 : Button::execute(dt); }

void MyButton::paint(Graphic* graphic) {
    if (!m_frozen) Button::paint(graphic);
}

void MyButton::onClicked() {
    Button::onClicked();
    // Without a sound bank (or a sound of that id) the click goes on silently.
    if (!m_silent)
        if (LevelSFXMgr* sounds = LevelSFXMgr::getInstance()) sounds->play(m_soundId);
}

void MyButton::onPressed() {
    Button::onPressed();
    // The silent flag mutes the click sound only, so a silent button still ticks.
    if (HapticMgr* haptics = HapticMgr::getSingleton()) haptics->impactMedium();
}

void MyButton::onReleased() {
    Button::onReleased();
    if (HapticMgr* haptics = HapticMgr::getSingleton()) haptics->impactMedium();
}

} // namespace MenuUtils
