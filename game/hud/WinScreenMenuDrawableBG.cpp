/*
 * Dresses the win screen's background from the results it points to. createElement collects the
 * parts, start sets their states by winner and player count, and applyStops then halts what the
 * round does not call for. Both start and setState end with applyStops, because the base call
 * before it can set stopped parts running again.
 */
#include "game/hud/WinScreenMenuDrawableBG.h"

#include "engine/core/hash/HashedName.h"
#include "game/hud/WinScreenResults.h"

using namespace Kesto;

WinScreenMenuDrawableBG::WinScreenMenuDrawableBG(const WinScreenResults* results) : m_results(results) {
    static const HashedName layout("NewWinScreenBG_set");
    setDrawable(layout.value);
}

void WinScreenMenuDrawableBG::createElement(Drawable* drawable, uint32_t elementNameHash, GameElement*& out) {
    if (bindNamedComponent(elementNameHash, drawable, "snow", m_snow, out)) return;
    if (bindNamedComponent(elementNameHash, drawable, "confettis", m_confettis, out)) return;
    if (bindNamedComponent(elementNameHash, drawable, "fireworks", m_fireworks, out)) return;
    if (bindNamedComponent(elementNameHash, drawable, "Inter_gradient", m_gradient, out)) return;
    bindNamedComponent(elementNameHash, drawable, "podium_BG_confettis", m_podiumConfettis, out);
}

void WinScreenMenuDrawableBG::applyStops() {
    // Snow follows its own flag, so it is handled before the return for a decided match. Without
    // results nothing is stopped.
    if (!m_results) return;
    if (!m_results->snow && m_snow) m_snow->stopNow();
    if (m_results->isDecisive()) return;
    for (GameElement* part : {m_confettis, m_podiumConfettis, m_fireworks})
        if (part) part->stopNow();
}

void WinScreenMenuDrawableBG::start() {
    // Back to neutral first, so a restart after a decided match does not keep the last winner's
    // gradient.
    if (m_gradient) m_gradient->setState(0);
    DynamicDrawableView::start();
    if (m_results && m_results->isDecisive()) {
        // Winner 2 gives gradient state 3, since 0 is neutral, while the confetti takes 2 as it
        // is.
        if (m_gradient) m_gradient->setState(1 + m_results->winner);
        if (m_confettis) m_confettis->setState(m_results->winner);
        if (m_fireworks) m_fireworks->setState(m_results->lastIndex);
        if (m_podiumConfettis) {
            m_podiumConfettis->setState(m_results->lastIndex);
            m_podiumConfettis->setNestedState(1, m_results->winner);
        }
    }
    applyStops();
}

void WinScreenMenuDrawableBG::stop() {
    DynamicDrawableView::stop();
    for (GameElement* part : {m_confettis, m_podiumConfettis, m_fireworks, m_snow})
        if (part) part->stop();
}

void WinScreenMenuDrawableBG::setState(int32_t index) {
    DynamicDrawableView::setState(index);
    applyStops();
}
