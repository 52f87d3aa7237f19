#pragma once
// One of the four card layouts of the win screen ("podium_1card" to "podium_4card", one per player
// count). Its parts "card 1" to "card 4" are the cards the four layouts share: the first layout
// that builds a card creates it, the others show that same card.

#include "engine/ui/DynamicDrawableView.h"

#include <cstdint>

class WinScreenMenuCards;

class WinScreenMenuCardsLayout : public Kesto::DynamicDrawableView {
public:
    WinScreenMenuCardsLayout(WinScreenMenuCards& cards, uint32_t layoutHash);
    ~WinScreenMenuCardsLayout() override = default;

    void createElement(Kesto::Drawable* drawable, uint32_t elementNameHash, Kesto::GameElement*& out) override;

private:
    WinScreenMenuCards& m_cards;
};
