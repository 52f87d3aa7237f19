#include "game/hud/Battle321Drawable.h"

#include "engine/input/HapticMgr.h"
#include "game/hud/GameUI.h"
#include "game/sound/LevelSFXMgr.h"

#include <utility>

using namespace Kesto;

Battle321Drawable::Battle321Drawable(GameUI& hud, uint32_t layoutHash)
    : Battle321Drawable([&hud] { hud.setGameRunning(true); }, layoutHash) {}

Battle321Drawable::Battle321Drawable(std::function<void()> onGameRunning, uint32_t layoutHash)
    : m_onGameRunning(std::move(onGameRunning)) {
    setDrawable(layoutHash);
}

void Battle321Drawable::start() { DynamicDrawableView::start(); }

void Battle321Drawable::reset() {
    if (GameElement* layout = getShownElement()) {
        layout->setState(kStateGameRunning);
        layout->stopNow();
        return;
    }
    // Without a layout the game state is kept as already seen, so no watch acts on it.
    m_plainState = m_lastState = kStateGameRunning;
}

int32_t Battle321Drawable::execute(int64_t dt) {
    const int32_t result = DynamicDrawableView::execute(dt);
    // Without a layout a countdown state is over at the next frame.
    if (!getShownElement() && ((m_plainState >= kStateThree && m_plainState < kStateGameRunning) || m_plainState == kStateNewGame))
        m_plainState = kStateGameRunning;
    watchState();
    return result;
}

void Battle321Drawable::setState(int32_t state) {
    if (GameElement* layout = getShownElement()) layout->setState(state);
    else m_plainState = state;
    watchState();
}

int32_t Battle321Drawable::getState() {
    GameElement* layout = getShownElement();
    return layout ? layout->getState() : m_plainState;
}

void Battle321Drawable::watchState() {
    const int32_t state = getState();
    if (state == m_lastState) return;
    act(state);
    m_lastState = state;
}

void Battle321Drawable::act(int32_t state) {
    HapticMgr* haptics = HapticMgr::getSingleton();
    LevelSFXMgr* sounds = LevelSFXMgr::getInstance();
    switch (state) {
    case kStateThree:
    case kStateTwo:
    case kStateOne:
        if (haptics) haptics->playMediumImpact();
        if (sounds) sounds->playCountdownSecond();
        break;
    case kStateGo:
        if (sounds) sounds->playCountdownGo();
        break;
    case kStateGoLeaving:
        if (haptics) haptics->playHeavyImpact();
        break;
    case kStateGameRunning:
        if (m_onGameRunning) m_onGameRunning();
        break;
    default: break;
    }
}
