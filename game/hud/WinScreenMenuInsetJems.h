#pragma once
// One gem layout of a win-screen card: the child of the card's "insets jems" bundle that holds
// gemCount gems ("jem 1" onwards), each kept in its state "win", "on" or "off" across restarts of
// the layout.

#include "engine/ui/DynamicDrawableView.h"

#include <array>
#include <cstdint>

class KeepStateGameElementWrapper;

class WinScreenMenuInsetJems : public Kesto::DynamicDrawableView {
public:
    static constexpr int32_t kMaxGems = 7;

    // Built on the bundle's child drawable.
    WinScreenMenuInsetJems(Kesto::Drawable* drawable, int32_t gemCount, int32_t cardIndex);
    ~WinScreenMenuInsetJems() override = default;

    void createElement(Kesto::Drawable* drawable, uint32_t elementNameHash, Kesto::GameElement*& out) override;

    // For a card of the slot with roundWins wins: gem j keeps "win" when the slot is the round's
    // winner and j is the gem just won (roundWins - 1), else "on" below roundWins, else "off".
    void setGemStates(int32_t roundWins, bool winner);
    // The state a gem keeps: -1 before any is set or for a gem the layout lacks.
    int32_t getKeptState(int32_t gem) const;
    int32_t getGemCount() const { return m_gemCount; }
    int32_t getCardIndex() const { return m_cardIndex; }

    // The state names' index in the gem layouts, by djb2 hash of "win", "on" and "off".
    static constexpr const char* kWin = "win";
    static constexpr const char* kOn = "on";
    static constexpr const char* kOff = "off";
    // Which state name gem j keeps.
    static const char* gemStateName(int32_t gem, int32_t roundWins, bool winner);

private:
    int32_t m_gemCount;
    int32_t m_cardIndex;
    std::array<KeepStateGameElementWrapper*, kMaxGems> m_gems{};
};
