// Handling of the setup, game-flow and gameplay events: each hands the event to the part of the
// game that owns its rule.

#include "game/rules/events/EventHandlers.h"

#include "engine/core/log/Log.h"

#include <cmath>

namespace {

// Both coordinates must be finite. A NaN makes every ordered comparison false, so a later range
// test could let it through unnoticed. The refusal is logged with the event's label, and the
// floats are widened for the variadic call.
bool isFinitePosition(float x, float y, const char* event) {
    if (std::isfinite(x) && std::isfinite(y)) return true;
    Kesto::logMessage("[game] %s refused: position (%g, %g) is not finite\n", event, static_cast<double>(x), static_cast<double>(y));
    return false;
}

} // namespace

// The payload's type selects the overload, and the manager travels along so that the service can
// use it while it handles the event.
void handleEvent(EventMgr& mgr, const PauseEvent& e) { mgr.services().onPauseEvent(mgr, e); }
void handleEvent(EventMgr& mgr, const ReadingRulesEvent& e) { mgr.services().onReadingRulesEvent(mgr, e); }
void handleEvent(EventMgr& mgr, const PlayerReadyEvent& e) { mgr.services().onPlayerReadyEvent(mgr, e); }
void handleEvent(EventMgr& mgr, const GameSetupEvent& e) { mgr.services().onGameSetupEvent(mgr, e); }
void handleEvent(EventMgr& mgr, const GameSetupPopupEvent& e) { mgr.services().onGameSetupPopupEvent(mgr, e); }
void handleEvent(EventMgr& mgr, const ArenaMatchmakingOverEvent& e) {
    mgr.services().onArenaMatchmakingOverEvent(mgr, e);
}
void handleEvent(EventMgr& mgr, const NextGameParamsEvent& e) { mgr.services().onNextGameParamsEvent(mgr, e); }
void handleEvent(EventMgr& mgr, const EndGameEvent& e) { mgr.services().onEndGameEvent(mgr, e); }

// A checkEvent overload answers whether the event may be taken, and its handleEvent partner
// applies it.
bool checkEvent(EventMgr& mgr, const PlayerDeathEvent& e) { return mgr.services().checkPlayerDeathEvent(mgr, e); }
void handleEvent(EventMgr& mgr, const PlayerDeathEvent& e) { mgr.services().onPlayerDeathEvent(mgr, e); }
// The position is tested first, and the && stops there: a NaN or infinite position never reaches
// the service's own check.
bool checkEvent(EventMgr& mgr, const CharacterStateEvent& e) {
    return isFinitePosition(e.position.x, e.position.y, "character state") && mgr.services().checkCharacterStateEvent(mgr, e);
}
// The position is tested again here, so the handler does not rely on checkEvent having run before
// it. A refused event changes nothing.
void handleEvent(EventMgr& mgr, const CharacterStateEvent& e) {
    if (isFinitePosition(e.position.x, e.position.y, "character state")) mgr.services().onCharacterStateEvent(mgr, e);
}
// The sender's slot and the pushed character go into the check together, so that the one can be
// held against the other.
bool checkEvent(EventMgr& mgr, const GulperPushedEvent& e) {
    return mgr.services().checkOwnCharacterEvent(mgr, e.senderSlot, e.pushed, "push");
}
void handleEvent(EventMgr& mgr, const GulperPushedEvent& e) { mgr.services().onGulperPushedEvent(mgr, e); }
bool checkEvent(EventMgr& mgr, const PickableEvent& e) { return mgr.services().checkPickableEvent(mgr, e); }
void handleEvent(EventMgr& mgr, const PickableEvent& e) { mgr.services().onPickableEvent(mgr, e); }
// A dots refill is the host's decision, so the sender's slot alone is judged here and none of the
// event's other fields.
bool checkEvent(EventMgr& mgr, const SpawnGulpDotsEvent& e) { return mgr.acceptHostDecision(e.senderSlot, "dots refill"); }
void handleEvent(EventMgr& mgr, const SpawnGulpDotsEvent& e) { mgr.services().onSpawnGulpDotsEvent(mgr, e); }
bool checkEvent(EventMgr& mgr, const SpawnGlitchEvent& e) { return mgr.acceptHostDecision(e.senderSlot, "glitch zone"); }
void handleEvent(EventMgr& mgr, const SpawnGlitchEvent& e) { mgr.services().onSpawnGlitchEvent(mgr, e); }
// Two conditions in order: a finite position, then the service's check of the sender's slot
// against the ghost's guid.
bool checkEvent(EventMgr& mgr, const RespawnGhostEvent& e) {
    return isFinitePosition(e.x, e.y, "ghost respawn") && mgr.services().checkOwnCharacterEvent(mgr, e.senderSlot, e.guid, "ghost respawn");
}
void handleEvent(EventMgr& mgr, const RespawnGhostEvent& e) {
    if (isFinitePosition(e.x, e.y, "ghost respawn")) mgr.services().onRespawnGhostEvent(mgr, e);
}
