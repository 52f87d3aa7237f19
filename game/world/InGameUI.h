#pragma once
// The in-game interface as the engine, the rules and the character code see it: the one element
// drawn over a running game (the heads-up displays, the countdown, the pause menus, the hurry-up
// banner and the win screen). The game engine owns it, forwards its own load, unload, start, stop,
// execute and paint to it and asks it about UI states and the end of a game; the layers below the
// interface reach it through the engine (WorldEngine::getInGameUI) and this interface only.

#include "engine/graphics/GameElement.h"

#include <cstdint>

class InGameUI : public Kesto::GameElement {
public:
    ~InGameUI() override = default;

    // The game starts (the engine): the pause button of the current mode shows.
    virtual void showPauseButton() = 0;
    // The game is over (the engine): the pause button hides.
    virtual void hidePauseButton() = 0;
    // The meta state's playing rule, once the interface has been painted: the countdown begins.
    virtual void startCountdown() = 0;
    // A level starts (after start): the round counter goes up and the round flags are cleared.
    virtual void onRoundStart() = 0;
    // The countdown reached its last state (or the lesson started): the game runs.
    virtual bool isGameRunning() const = 0;
    // Painted at least once since the round began.
    virtual bool isPainted() const = 0;
    // The countdown has been started this round.
    virtual bool isCountdownStarted() const = 0;

    // The glitch hazard set itself up.
    virtual void startHurryUp() = 0;
    // A power-down struck the player (its index), a bot or not.
    virtual void showPowerDownDescription(int32_t playerIndex, bool isBot, int32_t powerDownType) = 0;
    // The power-down ended.
    virtual void hidePowerDownDescription() = 0;

    // The engine's UI-state changes: whether a non-zero state may come up, the state came up
    // (argument: the player slot that caused it, -1 when none), the state went back to 0.
    virtual bool acceptsUIState(int32_t state) = 0;
    virtual void enterUIState(int32_t argument) = 0;
    virtual void leaveUIState() = 0;

    // The end-of-game outro ran out: the win screen or the lesson's result.
    virtual void onLessonOver() = 0;
    // The next game's parameters arrived while a game ran.
    virtual void onNextGameParams() = 0;
    // The win screen covers the game: the engine no longer draws the world.
    virtual bool isWinScreenReady() = 0;
    // The win screen is not showing.
    virtual bool isWinScreenStopped() = 0;
    // The end of the game is over: the engine may load the next level.
    virtual bool isOutroOver() = 0;

    // The part of the screen's height that the interface leaves to the game during play, from top
    // to bottom in fractions of the height (y down); the engine frames the level inside it. All of
    // it unless the interface covers the screen's top or bottom.
    virtual void getPlayArea(float& top, float& bottom) {
        top = 0.0f;
        bottom = 1.0f;
    }
};
