#pragma once
// The tutorial's pause menu. This plain form draws nothing; it watches the pause and confirm keys
// itself, whether it is open or not: the pause key asks to pause (argument -1) when the interface
// would accept it, and, while open, to resume; the confirm key while open marks the tutorial as
// completed, saves, and leaves the game.

#include "engine/graphics/GameElement.h"

#include <cstdint>

class GameUI;

class LearnPauseMenu : public Kesto::GameElement {
public:
    explicit LearnPauseMenu(GameUI& hud);

    int32_t execute(int64_t dt) override;
    void paint(Kesto::Graphic* graphic) override { (void)graphic; }

private:
    GameUI& m_hud;
};
