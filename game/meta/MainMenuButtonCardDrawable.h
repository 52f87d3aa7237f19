#pragma once
// A mode card of the main menus ("card_quickplay", "card_party", and "card_battlearena" in the
// first-run menu): a whole-drawable button whose sub-element "title" shows the mode's name. The
// card index picks the name at each start: 0 "STR_QUICK_PLAY", 1 "STR_PARTY", 2
// "STR_BATTLE_ARENA"; any other index leaves the title as it is. The owning menu tells the cards
// apart by their buttons.

#include "game/widgets/MyDynamicDrawableButton.h"

#include <cstdint>

class MainMenuButtonCardDrawable : public MenuUtils::MyDynamicDrawableButton {
public:
    static constexpr int32_t kTitleSlot = 0;

    // The card on the layout element's drawable, reporting its clicks to listener.
    MainMenuButtonCardDrawable(Kesto::ButtonListener* listener, uint32_t elementNameHash, int32_t cardIndex);

    // The title's text key of a card index; null for an index without one.
    static const char* titleKeyOf(int32_t cardIndex);

    // The card's view starts, then the title gets its key.
    void start() override;

    int32_t getCardIndex() const { return m_cardIndex; }

private:
    int32_t m_cardIndex;
};
