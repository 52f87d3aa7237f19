/*
 * Builds the gems of one card layout and pins each to the state that its slot's round wins call
 * for. createElement has to wrap a gem before setGemStates can reach it; gems not built yet are
 * skipped.
 */
#include "game/hud/WinScreenMenuInsetJems.h"

#include "engine/core/hash/HashedName.h"
#include "engine/sprites/Drawable.h"
#include "game/widgets/KeepStateGameElementWrapper.h"

#include <string>

using namespace Kesto;

WinScreenMenuInsetJems::WinScreenMenuInsetJems(Drawable* drawable, int32_t gemCount, int32_t cardIndex)
    : m_gemCount(gemCount), m_cardIndex(cardIndex) {
    setDrawableObject(drawable);
}

void WinScreenMenuInsetJems::createElement(Drawable* drawable, uint32_t elementNameHash, GameElement*& out) {
    for (int32_t j = 0; j < kMaxGems; ++j) {
        const std::string name = "jem " + std::to_string(j + 1);
        if (elementNameHash != djb2Hash(name.c_str())) continue;
        registerHashedName(elementNameHash, name.c_str());
        // A repeated request leaves out untouched, so the first wrapper stays the one that
        // setGemStates drives.
        if (m_gems[static_cast<size_t>(j)] || !drawable) return;
        GameElement* view = drawable->createPlayer(nullptr);
        auto* gem = new KeepStateGameElementWrapper(view);
        gem->setElement(view, GameElementWrapper::kForwardLoad | GameElementWrapper::kOwnsElement);
        m_gems[static_cast<size_t>(j)] = gem;
        out = gem;
        return;
    }
}

const char* WinScreenMenuInsetJems::gemStateName(int32_t gem, int32_t roundWins, bool winner) {
    // With 3 wins the round's winner has gems 0 and 1 on, gem 2 in win and the rest off; another
    // slot with 3 wins has gem 2 on.
    if (winner && gem == roundWins - 1) return kWin;
    return gem < roundWins ? kOn : kOff;
}

void WinScreenMenuInsetJems::setGemStates(int32_t roundWins, bool winner) {
    for (int32_t j = 0; j < m_gemCount && j < kMaxGems; ++j) {
        KeepStateGameElementWrapper* gem = m_gems[static_cast<size_t>(j)];
        if (!gem) continue;
        const int32_t state = gem->getElement() ? gem->getElement()->getStateIndex(djb2Hash(gemStateName(j, roundWins, winner))) : -1;
        // The kept state is emptied while the new one is set, so the wrapper holds no earlier
        // state during the call.
        gem->keptState = -1;
        gem->setState(state);
        gem->keptState = state;
    }
}

int32_t WinScreenMenuInsetJems::getKeptState(int32_t gem) const {
    if (gem < 0 || gem >= kMaxGems || !m_gems[static_cast<size_t>(gem)]) return -1;
    return m_gems[static_cast<size_t>(gem)]->keptState;
}
