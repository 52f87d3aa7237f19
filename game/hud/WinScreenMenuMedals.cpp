/*
 * Shows the arena's medals, one per player. createElement wraps each medal, and start stores the
 * winner or loser state in the wrappers before it starts the layout. Outside the arena start then
 * stops the layout again; inside it picks the state for the player count and plays both medal
 * sounds.
 */
#include "game/hud/WinScreenMenuMedals.h"

#include "engine/core/hash/HashedName.h"
#include "engine/sprites/Drawable.h"
#include "game/hud/WinScreenResults.h"
#include "game/sound/LevelSFXMgr.h"
#include "game/widgets/KeepStateGameElementWrapper.h"

#include <string>

using namespace Kesto;

namespace {

constexpr uint32_t kWinnerMedal = djb2Hash("winner_medal");
constexpr uint32_t kLoserMedal = djb2Hash("looser_medal");

} // namespace

WinScreenMenuMedals::WinScreenMenuMedals(Drawable* drawable, const WinScreenResults* results) : m_results(results) {
    setDrawableObject(drawable);
}

void WinScreenMenuMedals::createElement(Drawable* drawable, uint32_t elementNameHash, GameElement*& out) {
    for (int32_t i = 0; i < kMedals; ++i) {
        const std::string name = "medal " + std::to_string(i + 1);
        if (elementNameHash != djb2Hash(name.c_str())) continue;
        registerHashedName(elementNameHash, name.c_str());
        if (m_medals[static_cast<size_t>(i)] || !drawable) return;
        GameElement* view = drawable->createPlayer(nullptr);
        auto* medal = new KeepStateGameElementWrapper(view);
        medal->setElement(view, GameElementWrapper::kForwardLoad | GameElementWrapper::kOwnsElement);
        m_medals[static_cast<size_t>(i)] = medal;
        out = medal;
        return;
    }
}

KeepStateGameElementWrapper* WinScreenMenuMedals::getMedal(int32_t index) const {
    return index >= 0 && index < kMedals ? m_medals[static_cast<size_t>(index)] : nullptr;
}

void WinScreenMenuMedals::start() {
    if (!m_results) return;
    for (int32_t i = 0; i < m_results->playerCount && i < kMedals; ++i) {
        KeepStateGameElementWrapper* medal = m_medals[static_cast<size_t>(i)];
        if (!medal) continue;
        // When nobody won, winner is -1 and matches no index, so the players' medals all take the
        // loser state.
        const uint32_t state = m_results->winner == i ? kWinnerMedal : kLoserMedal;
        medal->keptState = medal->getElement() ? medal->getElement()->getStateIndex(state) : -1;
    }
    DynamicDrawableView::start();
    if (!m_results->arena) {
        // The return also skips the medal sounds.
        DynamicDrawableView::stopNow();
        return;
    }
    // Calls the base by name because this class's own setState discards its index, which would
    // leave the layout's state unchanged. Four players give state 3.
    DynamicDrawableView::setState(m_results->lastIndex);
    if (LevelSFXMgr* sounds = LevelSFXMgr::getInstance()) {
        sounds->playPodiumMedalLoser();
        sounds->playPodiumMedalWinner();
    }
}
