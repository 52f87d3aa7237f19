#pragma once
// The player cards of the win screen: it shows the card layout made for the player count
// ("podium_1card" to "podium_4card") and fills the cards of the present players (gems and names).
// The four layouts and the four cards are built once; a card lives in the first layout that built
// it and the other layouts show it through a non-owning wrapper.

#include "engine/graphics/GameElementWrapper.h"

#include <array>
#include <cstdint>
#include <memory>

namespace Kesto {
class Drawable;
}
struct WinScreenResults;
class WinScreenMenuCard;
class WinScreenMenuCardsLayout;

class WinScreenMenuCards : public Kesto::GameElementWrapper {
public:
    static constexpr int32_t kCards = 4;

    explicit WinScreenMenuCards(const WinScreenResults* results);
    ~WinScreenMenuCards() override;

    void load() override;
    void unload() override;

    // Shows the layout of the player count and fills its cards.
    void fill();

    // For a layout's "card N" part: the card the first time, a wrapper of it afterwards.
    Kesto::GameElement* makeCardElement(int32_t index, Kesto::Drawable* drawable);

    WinScreenMenuCard* getCard(int32_t index) const;
    WinScreenMenuCardsLayout* getLayout(int32_t index) const;
    // Index of the shown layout (player count - 1), -1 before fill.
    int32_t getShownLayout() const { return m_shownLayout; }

private:
    const WinScreenResults* m_results;
    std::array<WinScreenMenuCard*, kCards> m_cards{};
    std::array<std::unique_ptr<WinScreenMenuCardsLayout>, kCards> m_layouts;
    int32_t m_shownLayout = -1;
};
