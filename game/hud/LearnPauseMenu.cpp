#include "game/hud/LearnPauseMenu.h"

#include "game/hud/GameUI.h"
#include "game/hud/PauseKeys.h"
#include "game/playerdata/SaveGame.h"
#include "game/hud/HudEngine.h"

LearnPauseMenu::LearnPauseMenu(GameUI& hud) : m_hud(hud) {}

int32_t LearnPauseMenu::execute(int64_t dt) {
    (void)dt;
    HudEngine* engine = HudEngine::getInstance();
    if (!engine) return -1;
    if (isStopped()) {
        if (PauseKeys::isPauseReleased() && !engine->isGameOver() && m_hud.acceptsUIState(HudEngine::kUIPaused))
            PauseKeys::postPauseEvent(HudEngine::kUIPaused, -1);
        return -1;
    }
    if (PauseKeys::isPauseReleased()) {
        PauseKeys::postPauseEvent(HudEngine::kUIRunning, -1);
    } else if (PauseKeys::isConfirmReleased()) {
        SaveGame& save = SaveGame::get();
        save.getProgression().m_hasCompletedTutorial = true;
        save.saveProgressionData(true);
        PauseKeys::leaveGame();
    }
    return -1;
}
