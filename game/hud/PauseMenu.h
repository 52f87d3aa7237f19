#pragma once
// The battle's pause menu. This plain form draws nothing; it watches the pause and confirm keys
// itself, whether it is open or not: the pause key asks every device to pause (argument: the first
// waiting player slot, or -1) when the interface would accept it, and, while open, to resume; the
// confirm key while open leaves the game.

#include "engine/graphics/GameElement.h"

#include <cstdint>

class GameUI;

class PauseMenu : public Kesto::GameElement {
public:
    explicit PauseMenu(GameUI& hud);

    // Opens: the UI argument goes back to -1.
    void start() override;
    int32_t execute(int64_t dt) override;
    void paint(Kesto::Graphic* graphic) override { (void)graphic; }

    // The player slot that caused the pause (-1 none).
    void setUIArgument(int32_t argument) { m_uiArgument = argument; }
    int32_t getUIArgument() const { return m_uiArgument; }

private:
    GameUI& m_hud;
    int32_t m_uiArgument = -1;
};
