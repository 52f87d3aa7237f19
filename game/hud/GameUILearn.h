#pragma once
// The tutorial's heads-up display. This plain form draws nothing: its lesson start lets the game
// run at once and it keeps the pause button's flags. A lesson's result leads on by itself: a lost
// lesson asks for its reload, a won one for the next lesson, and the result timer starts (the
// engine waits 2500 ms of it before either).

#include "engine/graphics/GameElement.h"

#include <cstdint>

class GameUI;

class GameUILearn : public Kesto::GameElement {
public:
    explicit GameUILearn(GameUI& hud);

    // Result timer -1.
    void start() override;
    void stop() override;
    // The result timer, once running, counts the frame time.
    int32_t execute(int64_t dt) override;
    void paint(Kesto::Graphic* graphic) override { (void)graphic; }

    void showPauseButton() { m_pauseVisible = m_pauseEnabled = true; }
    void hidePauseButton() { m_pauseVisible = m_pauseEnabled = false; }
    bool isPauseButtonVisible() const { return m_pauseVisible; }
    bool isPauseButtonEnabled() const { return m_pauseEnabled; }

    // The lesson start: the game runs at once.
    void startLessonStart();
    // The lesson popup shows (the pause is refused then).
    bool isLessonPopupShowing() const { return false; }
    // The lesson's result (any but the won last lesson, which the win screen ends). Lost (the
    // match record's no-winner flag): an end of game of kind 2 with the lesson's time left is
    // posted, so the engine reloads the lesson. Won: the host starts the next lesson. Either way
    // the result timer starts.
    void showLessonResult();
    // Milliseconds since the result showed; -1 while none shows.
    int64_t getResultTimer() const { return m_resultTimer; }
    void setResultTimer(int64_t ms) { m_resultTimer = ms; }

private:
    GameUI& m_hud;
    int64_t m_resultTimer = -1;
    bool m_pauseVisible = false;
    bool m_pauseEnabled = false;
};
