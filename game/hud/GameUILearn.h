#pragma once
// The tutorial's heads-up display. This plain form draws nothing: its lesson start lets the game
// run at once, it keeps the pause button's flags, and a lesson's result starts the result timer.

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
    // The lesson's result: the result timer starts.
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
