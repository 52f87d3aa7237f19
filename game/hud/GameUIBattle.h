#pragma once
// The battle's heads-up display. This plain form paints nothing; it keeps the pause button's
// visible and enabled flags.

#include "engine/app/GameElement.h"

class GameUIBattle : public Kesto::GameElement {
public:
    GameUIBattle() = default;

    int32_t execute(int64_t dt) override { (void)dt; return 0; }
    void paint(Kesto::Graphic* graphic) override { (void)graphic; }

    // "BT pause" visible and enabled; hidden and disabled.
    void showPauseButton() { m_pauseVisible = m_pauseEnabled = true; }
    void hidePauseButton() { m_pauseVisible = m_pauseEnabled = false; }
    bool isPauseButtonVisible() const { return m_pauseVisible; }
    bool isPauseButtonEnabled() const { return m_pauseEnabled; }

private:
    bool m_pauseVisible = false;
    bool m_pauseEnabled = false;
};
