#pragma once
// The handling and the validity test of each game-event type. The table's three handler entries
// of a type T (BaseEvent<T>) call these: a received event and a dispatched one run the same
// handling. Unless a type has its own test, every event is valid.

#include "game/rules/events/EventMgr.h"
#include "game/world/EventPayloads.h"
#include "game/rules/events/EventServices.h"


template <class T>
bool checkEvent(EventMgr&, const T&) {
    return true;
}

// Connection and session events.
void handleEvent(EventMgr& mgr, const RefuseConnection& e);
void handleEvent(EventMgr& mgr, const PlayerConnection& e);
void handleEvent(EventMgr& mgr, const PlayerDisconnection& e);
// A player leaves by its own word alone: a quit naming another slot than its sender's is refused.
bool checkEvent(EventMgr& mgr, const QuitGameEvent& e);
void handleEvent(EventMgr& mgr, const QuitGameEvent& e);
void handleEvent(EventMgr& mgr, const AliveEvent& e);
void handleEvent(EventMgr& mgr, const Ping& e);
// The game clock is the host's: a time synchronisation from any other sender is refused.
bool checkEvent(EventMgr& mgr, const SynchroTime& e);
void handleEvent(EventMgr& mgr, const SynchroTime& e);
// A status other than 0 (background) or 1 (back) is refused.
bool checkEvent(EventMgr& mgr, const ApplicationStatusEvent& e);
void handleEvent(EventMgr& mgr, const ApplicationStatusEvent& e);
void handleEvent(EventMgr& mgr, const FPSEvent& e);
void handleEvent(EventMgr& mgr, const CheatChangeSpeedEvent& e);
void handleEvent(EventMgr& mgr, const StartSessionEvent& e);

// Setup and game-flow events. A peer's setup with a game mode other than 0 or 1, a player count
// outside 1 to 4 or a duration index the battle configuration does not have, next-game
// parameters with a player count outside 1 to 4 or a level index outside 0 to 21, and an end of
// game with a kind outside 0 to 2 or (kinds 0 and 1) a slot outside -1 to 3 are refused.
bool checkEvent(EventMgr& mgr, const GameSetupEvent& e);
bool checkEvent(EventMgr& mgr, const ArenaMatchmakingOverEvent& e);
bool checkEvent(EventMgr& mgr, const NextGameParamsEvent& e);
bool checkEvent(EventMgr& mgr, const EndGameEvent& e);
// The next game's parameters, the end of a game, the pause, the dots' refill and the glitch zone
// are the host's decisions: received from any other sender they are refused.
bool checkEvent(EventMgr& mgr, const PauseEvent& e);
// The field checks alone, for the handling of an event this device posted.
bool checkEventFields(const NextGameParamsEvent& e);
bool checkEventFields(const EndGameEvent& e);
void handleEvent(EventMgr& mgr, const PauseEvent& e);
void handleEvent(EventMgr& mgr, const ReadingRulesEvent& e);
// A ready step outside 1 to 4 is refused.
bool checkEvent(EventMgr& mgr, const PlayerReadyEvent& e);
void handleEvent(EventMgr& mgr, const PlayerReadyEvent& e);
void handleEvent(EventMgr& mgr, const GameSetupEvent& e);
void handleEvent(EventMgr& mgr, const GameSetupPopupEvent& e);
void handleEvent(EventMgr& mgr, const ArenaMatchmakingOverEvent& e);
void handleEvent(EventMgr& mgr, const NextGameParamsEvent& e);
void handleEvent(EventMgr& mgr, const EndGameEvent& e);

// Gameplay events.
bool checkEvent(EventMgr& mgr, const PlayerDeathEvent& e);
void handleEvent(EventMgr& mgr, const PlayerDeathEvent& e);
// A character's state or a ghost's respawn place that is not a finite position is refused.
bool checkEvent(EventMgr& mgr, const CharacterStateEvent& e);
void handleEvent(EventMgr& mgr, const CharacterStateEvent& e);
// On the host, a peer's push is taken only for that peer's own character.
bool checkEvent(EventMgr& mgr, const GulperPushedEvent& e);
void handleEvent(EventMgr& mgr, const GulperPushedEvent& e);
// A pick-up that names something no character can pick up is refused.
bool checkEvent(EventMgr& mgr, const PickableEvent& e);
void handleEvent(EventMgr& mgr, const PickableEvent& e);
bool checkEvent(EventMgr& mgr, const SpawnGulpDotsEvent& e);
void handleEvent(EventMgr& mgr, const SpawnGulpDotsEvent& e);
bool checkEvent(EventMgr& mgr, const SpawnGlitchEvent& e);
void handleEvent(EventMgr& mgr, const SpawnGlitchEvent& e);
// On the host, a peer's respawn is taken only for that peer's own character.
bool checkEvent(EventMgr& mgr, const RespawnGhostEvent& e);
void handleEvent(EventMgr& mgr, const RespawnGhostEvent& e);

// Power events, by pellet system or power system.
template <class S>
struct PelletKindOf;
template <>
struct PelletKindOf<PowerUpPelletSystem> { static constexpr PelletKind value = PelletKind::PowerUp; };
template <>
struct PelletKindOf<PowerDownPelletSystem> { static constexpr PelletKind value = PelletKind::PowerDown; };

template <class S>
struct PowerKindOf;
#define GULPER_POWER_KIND(S, K) \
    template <>                 \
    struct PowerKindOf<S> { static constexpr PowerSystemKind value = PowerSystemKind::K; }
GULPER_POWER_KIND(EnergizedPowerupSystem, Energized);
GULPER_POWER_KIND(ElectricFieldSystem, ElectricField);
GULPER_POWER_KIND(LaserSystem, Laser);
GULPER_POWER_KIND(AirStrikeSystem, AirStrike);
GULPER_POWER_KIND(OppositeControlsSystem, OppositeControls);
GULPER_POWER_KIND(SlowDownSystem, SlowDown);
GULPER_POWER_KIND(BaitSystem, Bait);
GULPER_POWER_KIND(MuzzleSystem, Muzzle);
#undef GULPER_POWER_KIND

template <class S>
bool checkEvent(EventMgr& mgr, const SpawnPowerPelletEvent<S>& e) {
    return mgr.services().canAcceptSpawn(mgr, PelletKindOf<S>::value, e);
}
template <class S>
void handleEvent(EventMgr& mgr, const SpawnPowerPelletEvent<S>& e) {
    mgr.services().onSpawnPowerPelletEvent(mgr, PelletKindOf<S>::value, e);
}
template <class S>
bool checkEvent(EventMgr& mgr, const PowerPelletEatenEvent<S>& e) {
    return mgr.services().canAcceptEaten(mgr, PelletKindOf<S>::value, e);
}
template <class S>
void handleEvent(EventMgr& mgr, const PowerPelletEatenEvent<S>& e) {
    mgr.services().onPowerPelletEatenEvent(mgr, PelletKindOf<S>::value, e);
}
// The pellets are the host's: every device runs their flight on its own copy, and only the host's
// word on a panic is taken from a peer (a client's is dropped without a line, it sends one at
// every change).
template <class S>
bool checkEvent(EventMgr& mgr, const PowerPelletPanicEvent<S>& e) {
    return mgr.isSentByHost(e.senderSlot);
}
template <class S>
void handleEvent(EventMgr& mgr, const PowerPelletPanicEvent<S>& e) {
    mgr.services().onPowerPelletPanicEvent(mgr, e);
}
// The end of a power is the host's decision.
template <class S>
bool checkEvent(EventMgr& mgr, const PowerEndEvent<S>& e) {
    return mgr.acceptHostDecision(e.senderSlot, "end of a power");
}
template <class S>
void handleEvent(EventMgr& mgr, const PowerEndEvent<S>& e) {
    mgr.services().onPowerEndEvent(mgr, PowerKindOf<S>::value, e);
}
