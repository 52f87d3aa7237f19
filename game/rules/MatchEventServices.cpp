/*
 * Routes network events of a match to the slot table, the game-mode dispatch and the running
 * world's systems. The check and canAccept methods judge an event without changing anything, and
 * the matching on methods apply it, each looking up the engine or system afresh because nothing is
 * carried from one to the other. Ownership checks bind only the host, which compares the sender's
 * slot with the online player of the character named. The clock and heartbeat belong to metaHost
 * while one is set, otherwise to the base services.
 */
#include "game/rules/MatchEventServices.h"
#include "game/world/GameServices.h"

#include "engine/core/log/Log.h"
#include "engine/ecs/Entity.h"
#include "game/characters/CharacterComponents.h"
#include "game/characters/CharacterSystem.h"
#include "game/characters/CharacterUtils.h"
#include "game/characters/ai/PowerUpPelletAIControllerSystem.h"
#include "game/rules/events/EventLink.h"
#include "game/world/CharacterStateEvent.h"
#include "game/rules/GameMode.h"
#include "game/rules/PlayerSlots.h"
#include "game/rules/events/EventMgr.h"
#include "game/world/GameStatistics.h"
#include "game/rules/RulesSystems.h"
#include "game/characters/ghosts/GhostSystem.h"
#include "game/rules/pickups/PickableSystem.h"
#include "game/rules/RulesEngine.h"
#include "game/world/RunningWorld.h"
#include "game/world/GameTags.h"
#include "game/characters/DeadSystem.h"
#include "game/world/WorldComponents.h"
#include "game/world/MatchServices.h"
#include "game/world/OnlineComponents.h"
#include "game/world/OnlineDevice.h"

namespace {

// The running game once its level has started; null before and after.
RulesEngine* startedGame() {
    // Most gameplay handlers take their engine from here, so an engine that exists but has not
    // started its level counts as no game.
    RulesEngine* engine = RulesEngine::getInstance();
    return engine && engine->isGameStarted() ? engine : nullptr;
}

Kesto::Entity* findByNetworkId(RulesEngine& engine, int32_t id) {
    // An id of -1 means no entity and is caught before the cast, which would turn it into
    // 4294967295 and search for that.
    return id == -1 ? nullptr : engine.findEntityByOnlineId(static_cast<uint32_t>(id));
}

// The sender's slot is touched; the heartbeat waits again when the sender is this device.
void touchSender(EventMgr& mgr, int32_t slot) {
    // Slots outside 0 to 65534 are passed on as 0xFFFF, so -1 arrives as 65535 instead of being
    // cut down to some real slot's number.
    PlayerSlots::get().touchSlot(slot >= 0 && slot < 0xFFFF ? static_cast<uint16_t>(slot) : uint16_t(0xFFFF));
    EventLink* online = mgr.getLink();
    // Without a link the local player is taken to be slot 0, so offline events from slot 0 re-arm
    // the heartbeat too.
    if (slot == (online ? online->getLocalPlayerIndex() : 0)) mgr.services().resetAliveTimer();
}

} // namespace

MatchEventServices& MatchEventServices::get() { return GameServices::current().record<MatchEventServices>(); }

bool MatchEventServices::isOnlineGame() { return MatchServices::get().isOnlineGame(); }

// The getter and the setters below must pick the same owner, or a time written to one would be
// read from the other. Nothing is copied across when metaHost changes.
int64_t MatchEventServices::getGameClock() { return metaHost ? metaHost->getGameClock() : EventServices::getGameClock(); }

void MatchEventServices::setGameClock(int64_t ms) {
    if (metaHost) metaHost->setGameClock(ms);
    else EventServices::setGameClock(ms);
}

void MatchEventServices::setGameClockReference(int64_t ms) {
    if (metaHost) metaHost->setGameClockReference(ms);
    else EventServices::setGameClockReference(ms);
}

void MatchEventServices::resetAliveTimer() {
    if (metaHost) metaHost->resetAliveTimer();
    else EventServices::resetAliveTimer();
}

int32_t MatchEventServices::getGameKind() { return MatchServices::get().getGameKind(); }

int32_t MatchEventServices::getSlotStatus(int32_t slot) {
    // A slot the table does not return reads as absent, so callers need no range check of their
    // own.
    const PlayerSlot* s = PlayerSlots::get().slotAt(slot, "slot status");
    return s ? s->connectionState : PlayerSlot::kAbsent;
}

void MatchEventServices::setSlotStatus(int32_t slot, int32_t status) { PlayerSlots::get().setSlotState(slot, status); }

// Not interchangeable with touchSender: an index of -1 goes on as 0xFFFE here and as 0xFFFF there.
void MatchEventServices::touchSlot(int32_t slot) {
    // Any index that does not fit 16 bits names no slot either (and is not the "none" index).
    PlayerSlots::get().touchSlot(slot >= 0 && slot < 0xFFFF ? static_cast<uint16_t>(slot) : uint16_t(0xFFFE));
}

void MatchEventServices::setSlotInfo(const PlayerConnection& connection) {
    // Both keep the connection: the slot table first, then the base services' own handling, which
    // this override would otherwise cut off.
    PlayerSlots::get().setSlotInfo(connection);
    EventServices::setSlotInfo(connection);
}

// The table takes a flag, so any non-zero value, 1 or 200 alike, is stored as true.
void MatchEventServices::setSlotValue(int32_t slot, uint8_t value) { PlayerSlots::get().setSlotValue(slot, value != 0); }

void MatchEventServices::onPlayerLeft(int32_t slot, int64_t deathTime) {
    GameMode::onPlayerLeft(slot, deathTime);
}


void MatchEventServices::onCharacterStateEvent(EventMgr& mgr, const CharacterStateEvent& e) {
    // A state that comes too early or too late is dropped whole: the sender's slot is not touched
    // either.
    RulesEngine* engine = startedGame();
    if (!engine) return;
    applyReceivedCharacterState(e);
    // The 16-bit "none" slot is turned into -1 because plain widening would give 65535, which
    // never equals a local index of -1.
    touchSender(mgr, e.senderSlot == 0xFFFF ? -1 : e.senderSlot);
}

bool MatchEventServices::checkCharacterStateEvent(EventMgr& mgr, const CharacterStateEvent& e) {
    EventLink* online = mgr.getLink();
    // Only the host judges, and only its peers: offline games, clients and the host's own states
    // pass here without a lookup.
    if (!online || !online->isHost() || e.senderSlot == online->getLocalIndex()) return true;
    RulesEngine* engine = startedGame();
    // Before the level starts there is no engine to search, so character and player stay null and
    // the host refuses the peer's state.
    const Kesto::Entity* character = engine ? engine->findEntityByOnlineId(e.guid) : nullptr;
    const OnlinePlayerCpt* player = character ? character->getComponent<OnlinePlayerCpt>() : nullptr;
    if (player && player->onlineIndex == static_cast<int16_t>(e.senderSlot)) return true;
    Kesto::logMessage("[events] warning: state of character %u from slot %u refused: not that player's character\n",
                      e.guid, static_cast<unsigned>(e.senderSlot));
    return false;
}

bool MatchEventServices::checkOwnCharacterEvent(EventMgr& mgr, int32_t senderSlot, int32_t character, const char* event) {
    // Anyone but the host accepts the event, and the host accepts its own, which covers the
    // characters it speaks for.
    if (!mgr.isOnlineHost() || mgr.isSentByHost(senderSlot)) return true;
    RulesEngine* engine = startedGame();
    const Kesto::Entity* named = engine ? findByNetworkId(*engine, character) : nullptr;
    // An unknown character, or a game not yet started, leaves named null and is refused. For
    // example, slot 2 may push the character of online player 2 but not that of player 1.
    if (named && getOnlinePlayerIndex(named) == static_cast<uint16_t>(senderSlot)) return true;
    Kesto::logMessage("[game] warning: %s of %d from slot %d refused: not that player's character\n", event, character, senderSlot);
    return false;
}

bool MatchEventServices::checkPickableEvent(EventMgr&, const PickableEvent& e) {
    RulesEngine* engine = startedGame();
    // Passing is harmless before the start, because onPickableEvent drops the event under the same
    // condition.
    if (!engine) return true;
    const Kesto::Entity* named = nullptr;
    // A pick-up is named either by id or by cell. A cell outside the grid is never looked up; it
    // leaves named null, which passes like a pick-up already gone.
    if (e.byNetworkId) named = findByNetworkId(*engine, e.pickup);
    else if (const TiledWorld* tiles = engine->getTiledWorld(); tiles && tiles->isInside(e.column, e.row))
        named = tiles->getTile(e.column, e.row);
    if (!named || PickableSystem::isPickable(named)) return true;
    Kesto::logMessage("[game] warning: pick-up from slot %d refused: it names something that cannot be picked up\n", e.senderSlot);
    return false;
}

void MatchEventServices::onPickableEvent(EventMgr& mgr, const PickableEvent& e) {
    RulesEngine* engine = startedGame();
    if (!engine) return;
    touchSender(mgr, e.senderSlot);
    // The tutorial counts the marked positions reached (before the pick-up goes).
    Kesto::Entity* pickup = nullptr;
    // The entity found here serves only the statistics; the pick-up system below receives the
    // event itself. The lookup has to come first, since handling the event may remove the entity.
    if (e.byNetworkId) pickup = engine->findEntityByOnlineId(static_cast<uint32_t>(e.pickup));
    else if (TiledWorld* tiles = engine->getTiledWorld(); tiles && e.column >= 0 && e.row >= 0 && e.column < tiles->getWidth() &&
                                                          e.row < tiles->getHeight())
        pickup = tiles->getTile(e.column, e.row);
    GameStatistics::get().countPickup(pickup);
    // The system is used without a null test, here and in the death, push, dot and glitch
    // handlers, so it must be in the world by the time the engine reports its game as started.
    runningWorldSystem<PickableSystem>()->onPickableEvent(e);
}

bool MatchEventServices::checkPlayerDeathEvent(EventMgr& mgr, const PlayerDeathEvent& e) {
    RulesEngine* engine = startedGame();
    // These tests need no entity lookup, so they come first. A cause of 0 is refused before the
    // character rules are asked.
    if (!engine || e.cause == 0 || !CharacterSystem::isAcceptableDeathEvent(e)) return false;
    const Kesto::Entity* victim = findByNetworkId(*engine, e.victim);
    // A second report of the same death stops here, since the victim is already dead by then.
    if (!victim || !victim->hasTag(kTagActive) || DeadSystem::isDead(victim)) return false;
    const Kesto::Entity* killer = findByNetworkId(*engine, e.killer);
    // The glitch zone kills without a killer; for other causes the named killer must exist.
    if (e.cause != static_cast<int32_t>(DeathCause::Glitch) && !killer) return false;
    // The host takes a client's word only on that client's own characters: the victim, or the
    // killer whose power or touch killed.
    if (mgr.isOnlineHost() && !mgr.isSentByHost(e.senderSlot)) {
        const auto owned = [&](const Kesto::Entity* entity) {
            return entity && getOnlinePlayerIndex(entity) == static_cast<uint16_t>(e.senderSlot);
        };
        // Say slot 2 reports a death. Its own character as victim passes, and so does slot 0's
        // character killed by its own. Slot 0's character killed by slot 1's is refused. For a
        // glitch death only the victim's owner counts, whatever killer the event names.
        if (!owned(victim) && !(e.cause != static_cast<int32_t>(DeathCause::Glitch) && owned(killer))) {
            Kesto::logMessage("[game] warning: death of %d from slot %d refused: neither victim nor killer is that player's\n", e.victim,
                              e.senderSlot);
            return false;
        }
    }
    return true;
}

void MatchEventServices::onPlayerDeathEvent(EventMgr&, const PlayerDeathEvent& e) {
    if (startedGame()) runningWorldSystem<CharacterSystem>()->onPlayerDeath(e);
}

void MatchEventServices::onGulperPushedEvent(EventMgr&, const GulperPushedEvent& e) {
    if (startedGame()) runningWorldSystem<CharacterSystem>()->onGulperPushed(e);
}

void MatchEventServices::onSpawnGulpDotsEvent(EventMgr&, const SpawnGulpDotsEvent& e) {
    if (startedGame()) runningWorldSystem<PickableSystem>()->refillGulpDots(e);
}

void MatchEventServices::onSpawnGlitchEvent(EventMgr&, const SpawnGlitchEvent& e) {
    if (startedGame()) runningWorldSystem<GlitchwaveSystem>()->onSpawnGlitch(e);
}

void MatchEventServices::onPowerEndEvent(EventMgr&, PowerSystemKind kind, const PowerEndPayload& e) {
    // Unlike the death and push handlers, this asks only for an engine, not for a started level.
    RulesEngine* engine = RulesEngine::getInstance();
    if (!engine) return;
    Kesto::World& world = *runningEntityWorld();
    // Stays null when the world lacks the system or the kind matches no case; the event then
    // changes nothing.
    PowerSystemBase* system = nullptr;
    switch (kind) {
    case PowerSystemKind::Energized: system = world.find<EnergizedPowerupSystem>(); break;
    case PowerSystemKind::ElectricField: system = world.find<ElectricFieldSystem>(); break;
    case PowerSystemKind::Laser: system = world.find<LaserSystem>(); break;
    case PowerSystemKind::AirStrike: system = world.find<AirStrikeSystem>(); break;
    case PowerSystemKind::OppositeControls: system = world.find<OppositeControlsSystem>(); break;
    case PowerSystemKind::SlowDown: system = world.find<SlowDownSystem>(); break;
    case PowerSystemKind::Bait: system = world.find<BaitSystem>(); break;
    case PowerSystemKind::Muzzle: system = world.find<MuzzleSystem>(); break;
    }
    // The payload is passed by address and belongs to the caller, so it is valid only for the
    // length of this call.
    if (system) system->end(&e);
}

void MatchEventServices::onRespawnGhostEvent(EventMgr&, const RespawnGhostEvent& e) {
    if (RulesEngine::getInstance()) runningWorldSystem<GhostSystem>()->onRespawnGhost(e);
}
void MatchEventServices::onPowerPelletPanicEvent(EventMgr&, const PowerPelletPanicPayload& e) { applyPowerPelletPanic(e); }

namespace {
PowerPelletSystemBase* runningPelletSystem(PelletKind kind) {
    RulesEngine* engine = RulesEngine::getInstance();
    if (!engine) return nullptr;
    Kesto::World& world = *runningEntityWorld();
    // The casts give both branches one type, which ?: needs because the two systems are different
    // classes. Any kind other than PowerUp selects the power-down system.
    return kind == PelletKind::PowerUp ? static_cast<PowerPelletSystemBase*>(world.find<PowerUpPelletSystem>())
                                       : static_cast<PowerPelletSystemBase*>(world.find<PowerDownPelletSystem>());
}
} // namespace

bool MatchEventServices::canAcceptSpawn(EventMgr&, PelletKind kind, const SpawnPowerPelletPayload& e) {
    PowerPelletSystemBase* system = runningPelletSystem(kind);
    // A missing system refuses the spawn, whereas onSpawnPowerPelletEvent ignores the event in the
    // same case.
    return system && system->canAcceptSpawn(e);
}

void MatchEventServices::onSpawnPowerPelletEvent(EventMgr&, PelletKind kind, const SpawnPowerPelletPayload& e) {
    if (PowerPelletSystemBase* system = runningPelletSystem(kind)) system->onSpawnEvent(e);
}

bool MatchEventServices::canAcceptEaten(EventMgr&, PelletKind kind, const PowerPelletEatenPayload& e) {
    PowerPelletSystemBase* system = runningPelletSystem(kind);
    // The system itself decides whether the pellet may be eaten; this method adds only the refusal
    // when there is none.
    return system && system->canAcceptEaten(e);
}

void MatchEventServices::onPowerPelletEatenEvent(EventMgr&, PelletKind kind, const PowerPelletEatenPayload& e) {
    if (PowerPelletSystemBase* system = runningPelletSystem(kind)) system->onEatenEvent(e);
}
