/*
 * Owns the four card layouts and shows the one that fits the player count. While the layouts build
 * their parts they call back into makeCardElement, which shares one card per slot among them
 * through m_cards. fill then selects the layout and has the present players' cards read the
 * results. The card pointers here are not owning, so the order in which the layouts are destroyed
 * matters.
 */
#include "game/hud/WinScreenMenuCards.h"

#include "engine/core/hash/HashedName.h"
#include "game/hud/WinScreenMenuCard.h"
#include "game/hud/WinScreenMenuCardsLayout.h"
#include "game/hud/WinScreenResults.h"

#include <string>

using namespace Kesto;

WinScreenMenuCards::WinScreenMenuCards(const WinScreenResults* results) : GameElementWrapper(nullptr), m_results(results) {
    for (int32_t i = 0; i < kCards; ++i) {
        const std::string name = "podium_" + std::to_string(i + 1) + "card";
        const uint32_t hash = djb2Hash(name.c_str());
        registerHashedName(hash, name.c_str());
        m_layouts[static_cast<size_t>(i)] = std::make_unique<WinScreenMenuCardsLayout>(*this, hash);
    }
}

WinScreenMenuCards::~WinScreenMenuCards() {
    // Lets go of the shown layout before the loop below deletes it.
    setElement(nullptr, 0);
    // The layouts that only wrap a card go before the one that holds it.
    for (int32_t i = kCards - 1; i >= 0; --i) m_layouts[static_cast<size_t>(i)].reset();
}

void WinScreenMenuCards::load() {
    GameElementWrapper::load();
    // All four layouts are loaded, not just the shown one, so fill can switch between them without
    // loading.
    for (auto& layout : m_layouts) layout->load();
}

void WinScreenMenuCards::unload() {
    for (auto& layout : m_layouts) layout->unload();
    GameElementWrapper::unload();
}

GameElement* WinScreenMenuCards::makeCardElement(int32_t index, Drawable* drawable) {
    if (index < 0 || index >= kCards) return nullptr;
    // A reference into the table, so the assignment below records the card for the layouts that
    // ask later. Once it is set, their own drawable is ignored and they get a new wrapper around
    // the same card.
    WinScreenMenuCard*& card = m_cards[static_cast<size_t>(index)];
    if (card) return new GameElementWrapper(card);
    card = new WinScreenMenuCard(drawable, index, m_results);
    return card;
}

WinScreenMenuCard* WinScreenMenuCards::getCard(int32_t index) const {
    return index >= 0 && index < kCards ? m_cards[static_cast<size_t>(index)] : nullptr;
}

WinScreenMenuCardsLayout* WinScreenMenuCards::getLayout(int32_t index) const {
    return index >= 0 && index < kCards ? m_layouts[static_cast<size_t>(index)].get() : nullptr;
}

void WinScreenMenuCards::fill() {
    if (!m_results) return;
    // Clamped to a valid layout: three players have lastIndex 2 and get "podium_3card", and a
    // negative lastIndex shows the first layout.
    m_shownLayout = m_results->lastIndex < 0 ? 0 : m_results->lastIndex >= kCards ? kCards - 1
                                                                                  : m_results->lastIndex;
    setElement(m_layouts[static_cast<size_t>(m_shownLayout)].get(), 0);
    // Cards past the player count keep their old content, and a slot for which no layout built a
    // card is skipped.
    for (int32_t i = 0; i < m_results->playerCount && i < kCards; ++i)
        if (WinScreenMenuCard* card = m_cards[static_cast<size_t>(i)]) card->fill();
}
