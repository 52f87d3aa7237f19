#include "game/hud/PauseMenu.h"

#include "game/hud/GameUI.h"
#include "game/hud/PauseKeys.h"
#include "game/rules/PlayerSlots.h"
#include "game/world/GameEngine.h"

PauseMenu::PauseMenu(GameUI& hud) : m_hud(hud) {}

void PauseMenu::start() {
    GameElement::start();
    m_uiArgument = -1;
}

int32_t PauseMenu::execute(int64_t dt) {
    (void)dt;
    GameEngine* engine = GameEngine::getInstance();
    if (!engine) return -1;
    if (isStopped()) {
        if (PauseKeys::isPauseReleased() && !engine->isGameOver() && m_hud.acceptsUIState(GameEngine::kUIPaused))
            PauseKeys::postPauseEvent(GameEngine::kUIPaused, PlayerSlots::get().findWaitingSlot());
        return -1;
    }
    if (PauseKeys::isPauseReleased()) {
        PauseKeys::postPauseEvent(GameEngine::kUIRunning, -1);
    } else if (PauseKeys::isConfirmReleased()) {
        PauseKeys::leaveGame();
    }
    return -1;
}
