#pragma once
// The 3-2-1 countdown that opens each battle game. This plain form plays no layout: it keeps the
// state it is put in and, on the frame after a countdown state (1 to 5, or 7 for the first game
// after new parameters), reaches state 6, which lets the game run.

#include "engine/app/GameElement.h"

#include <cstdint>

class GameUI;

class Battle321Drawable : public Kesto::GameElement {
public:
    // The state that lets the game run.
    static constexpr int32_t kStateGameRunning = 6;

    // hud: told when the game runs; layoutHash: the countdown's layout.
    Battle321Drawable(GameUI& hud, uint32_t layoutHash);

    void start() override;
    // State 6 without the watch (resetting never starts a game), then stopped.
    void reset();
    int32_t execute(int64_t dt) override;
    void paint(Kesto::Graphic* graphic) override { (void)graphic; }
    // Puts the countdown in a state, then watches it.
    void setState(int32_t state) override;
    int32_t getState() override { return m_state; }

private:
    void watchState();

    GameUI& m_hud;
    uint32_t m_layoutHash = 0;
    int32_t m_state = 0;
    int32_t m_lastState = 0;
};
