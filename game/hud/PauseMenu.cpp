#include "game/hud/PauseMenu.h"

#include "game/hud/GameUI.h"
#include "game/hud/PauseKeys.h"
#include "game/rules/PlayerSlots.h"
#include "game/hud/HudEngine.h"

PauseMenu::PauseMenu(GameUI& hud) : m_hud(hud) {}

void PauseMenu::start() {
    GameElement::start();
    m_uiArgument = -1;
}

int32_t PauseMenu::execute(int64_t dt) {
    (void)dt;
    HudEngine* engine = HudEngine::getInstance();
    if (!engine) return -1;
    if (isStopped()) {
        if (PauseKeys::isPauseReleased() && !engine->isGameOver() && m_hud.acceptsUIState(HudEngine::kUIPaused))
            PauseKeys::postPauseEvent(HudEngine::kUIPaused, PlayerSlots::get().findWaitingSlot());
        return -1;
    }
    if (PauseKeys::isPauseReleased()) {
        PauseKeys::postPauseEvent(HudEngine::kUIRunning, -1);
    } else if (PauseKeys::isConfirmReleased()) {
        PauseKeys::leaveGame();
    }
    return -1;
}
