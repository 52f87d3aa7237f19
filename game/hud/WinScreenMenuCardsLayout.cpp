/*
 * Maps the parts "card 1" to "card 4" to card indices 0 to 3 and asks WinScreenMenuCards for the
 * element, so the layout itself never decides whether it gets the card or a wrapper; other names
 * leave out untouched.
 */
#include "game/hud/WinScreenMenuCardsLayout.h"

#include "engine/core/hash/HashedName.h"
#include "game/hud/WinScreenMenuCards.h"

#include <string>

using namespace Kesto;

WinScreenMenuCardsLayout::WinScreenMenuCardsLayout(WinScreenMenuCards& cards, uint32_t layoutHash) : m_cards(cards) {
    setDrawable(layoutHash);
}

void WinScreenMenuCardsLayout::createElement(Drawable* drawable, uint32_t elementNameHash, GameElement*& out) {
    for (int32_t i = 0; i < WinScreenMenuCards::kCards; ++i) {
        const std::string name = "card " + std::to_string(i + 1);
        if (elementNameHash != djb2Hash(name.c_str())) continue;
        registerHashedName(elementNameHash, name.c_str());
        out = m_cards.makeCardElement(i, drawable);
        return;
    }
}
