#pragma once
// The card that names the power-down that struck a player. This plain form shows nothing: it only
// runs from a pick-up to the end of the power-down.

#include "engine/graphics/GameElement.h"

#include <cstdint>

class PowerDownDescriptionUI : public Kesto::GameElement {
public:
    PowerDownDescriptionUI() = default;

    // Starts the card for the victim's icon state (its player index), a bot or not, and the
    // power-down type (0 to 3, -1 none).
    void showDescription(int32_t iconState, bool isBot, int32_t powerDownType);
    void paint(Kesto::Graphic* graphic) override { (void)graphic; }

    int32_t getIconState() const { return m_iconState; }
    int32_t getPowerDownType() const { return m_powerDownType; }

private:
    int32_t m_iconState = -1;
    int32_t m_powerDownType = -1;
};
