#pragma once
// The 3-2-1 countdown that opens each battle game: the view of its layout ("Countdown_battle_set"),
// whose states move on by themselves: 1, 2 and 3 the digits, 4 "go", 5 "go" leaving, 6 the game
// runs; 7 opens the first countdown after new game parameters and leads into 1. After every
// execute and every state set from outside, the countdown looks at the layout's state and, when it
// differs from the last one seen, acts on the new one: a medium haptic tick and "countdownSecond"
// for 1 to 3, "countdownGo" for 4, a heavy haptic impact for 5, and for 6 the HUD's game starts.
// A reset puts the layout in state 6 without looking and stops it, so it never starts a game.
// Without its layout the countdown still runs: a countdown state set is over at the next execute,
// so a game is never held back by missing content.

#include "engine/ui/DynamicDrawableView.h"

#include <cstdint>
#include <functional>

class GameUI;

class Battle321Drawable : public Kesto::DynamicDrawableView {
public:
    static constexpr int32_t kStateThree = 1;
    static constexpr int32_t kStateTwo = 2;
    static constexpr int32_t kStateOne = 3;
    static constexpr int32_t kStateGo = 4;
    static constexpr int32_t kStateGoLeaving = 5;
    // The state that lets the game run.
    static constexpr int32_t kStateGameRunning = 6;
    static constexpr int32_t kStateNewGame = 7;

    // hud: told when the game runs; layoutHash: the countdown's layout.
    Battle321Drawable(GameUI& hud, uint32_t layoutHash);
    // The same with what to do when the game runs.
    Battle321Drawable(std::function<void()> onGameRunning, uint32_t layoutHash);
    ~Battle321Drawable() override = default;

    // Starts the layout.
    void start() override;
    // State 6 without the watch, then the layout stops.
    void reset();
    // Executes the layout, then watches its state.
    int32_t execute(int64_t dt) override;
    // Puts the layout in a state, then watches it.
    void setState(int32_t state) override;
    // The layout's state (without a layout the state set last, 6 after a reset).
    int32_t getState() override;
    int32_t getLastSeenState() const { return m_lastState; }

private:
    void watchState();
    void act(int32_t state);

    std::function<void()> m_onGameRunning;
    int32_t m_lastState = 0;
    // The state without a layout.
    int32_t m_plainState = 0;
};
