/*
 * Reads the pause key through the menu input code, and turns a pause, a resume or a departure into
 * a call on the game's event, achievement and interface singletons.
 */
#include "game/hud/PauseKeys.h"

#include "game/hud/GameUIHost.h"
#include "game/menus/MenuInput.h"
#include "game/online/AchievementManager.h"
#include "game/online/OnlineMgr.h"
#include "game/world/EventDescriptor.h"
#include "game/world/EventPayloads.h"
#include "game/hud/HudEngine.h"
#include "game/world/GameEventHooks.h"

namespace PauseKeys {

bool isPauseReleased() { return MenuUtils::isBackInputReleased(); }

bool postPauseEvent(uint8_t uiState, int32_t argument) {
    HudEngine* engine = HudEngine::getInstance();
    if (!engine || !GameEventHooks::isInstalled()) return false;
    const uint16_t local = static_cast<uint16_t>(engine->getOnlineMgr().getLocalPlayerIndex());
    const PauseEvent event = PauseEvent::make(local, engine->getGameTime(), uiState, argument);
    // The event carries the sender's own player index, cut to 16 bits, and the game clock. The
    // event is a local whose address is passed, with its posted size given explicitly.
    GameEventHooks::get().postEvent(BaseEvent<PauseEvent>::getTypeId(), &event, PauseEvent::kPostedSize);
    return true;
}

void leaveGame() {
    if (AchievementManager* achievements = AchievementManager::getInstance()) achievements->onLeaveGame();
    GameUIHost::get().leaveGame();
}

} // namespace PauseKeys
