/*
 * Plays the particles over the winner's block. The constructor makes one particle view per player
 * count, createElement puts an empty wrapper into the layout, and start lends that wrapper the
 * view for the current count. After a start or a state change, stopOthers halts the podiums that
 * are not the winner's.
 */
#include "game/hud/WinScreenMenuWinnerParticlesView.h"

#include "engine/core/hash/HashedName.h"
#include "engine/sprites/Drawable.h"
#include "game/hud/WinScreenResults.h"

#include <string>

using namespace Kesto;

WinScreenMenuWinnerParticlesView::WinScreenMenuWinnerParticlesView(const WinScreenResults* results) : m_results(results) {
    for (int32_t i = 0; i < kSlots; ++i) {
        const std::string name = "podium_" + std::to_string(i + 1) + "FX";
        const uint32_t hash = djb2Hash(name.c_str());
        registerHashedName(hash, name.c_str());
        m_particleViews[static_cast<size_t>(i)].reset(createDrawableView(hash, this));
    }
    static const HashedName layout("winner_set");
    setDrawable(layout.value);
}

WinScreenMenuWinnerParticlesView::~WinScreenMenuWinnerParticlesView() {
    // The wrapper only borrows its view. Members are destroyed after this body but before the base
    // class, so it is emptied here while the views still exist.
    if (m_podiumFx) m_podiumFx->setElement(nullptr, 0);
}

void WinScreenMenuWinnerParticlesView::createElement(Drawable* drawable, uint32_t elementNameHash, GameElement*& out) {
    static const HashedName podiumFx("podium_fx");
    if (elementNameHash == podiumFx.value) {
        if (m_podiumFx) return;
        m_podiumFx = new GameElementWrapper(nullptr);
        out = m_podiumFx;
        return;
    }
    for (int32_t i = 0; i < kSlots; ++i) {
        const std::string name = "podium " + std::to_string(i + 1);
        if (bindNamedComponent(elementNameHash, drawable, name.c_str(), m_podiums[static_cast<size_t>(i)], out)) {
            registerHashedName(elementNameHash, name.c_str());
            return;
        }
    }
}

GameElement* WinScreenMenuWinnerParticlesView::getPodium(int32_t slot) const {
    return slot >= 0 && slot < kSlots ? m_podiums[static_cast<size_t>(slot)] : nullptr;
}

GameElement* WinScreenMenuWinnerParticlesView::getParticleView(int32_t index) const {
    return index >= 0 && index < kSlots ? m_particleViews[static_cast<size_t>(index)].get() : nullptr;
}

// Loads all four views, so start can lend another one when the player count changes. unload goes
// in the opposite order.
void WinScreenMenuWinnerParticlesView::load() {
    DynamicDrawableView::load();
    for (auto& view : m_particleViews)
        if (view) view->load();
}

void WinScreenMenuWinnerParticlesView::unload() {
    for (auto& view : m_particleViews)
        if (view) view->unload();
    DynamicDrawableView::unload();
}

void WinScreenMenuWinnerParticlesView::stopOthers() {
    // Without a winner this is -1, which spares no podium.
    const int32_t winner = m_results ? m_results->winner : -1;
    for (int32_t i = 0; i < kSlots; ++i)
        if (i != winner && m_podiums[static_cast<size_t>(i)]) m_podiums[static_cast<size_t>(i)]->stopNow();
}

void WinScreenMenuWinnerParticlesView::start() {
    if (m_podiumFx && m_results) {
        // Clamped to 0 to 3 because it indexes the array: a lastIndex of 5 would use the fourth
        // view.
        const int32_t index = m_results->lastIndex < 0 ? 0 : m_results->lastIndex >= kSlots ? kSlots - 1
                                                                                            : m_results->lastIndex;
        // Flag 0 leaves ownership with the unique_ptr. The view is lent before the base start so
        // that it is in place when the layout starts.
        m_podiumFx->setElement(m_particleViews[static_cast<size_t>(index)].get(), 0);
    }
    DynamicDrawableView::start();
    stopOthers();
}

void WinScreenMenuWinnerParticlesView::setState(int32_t index) {
    DynamicDrawableView::setState(index);
    stopOthers();
}
