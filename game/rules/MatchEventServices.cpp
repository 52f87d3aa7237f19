#include "game/rules/MatchEventServices.h"

#include "game/characters/CharacterSystem.h"
#include "game/rules/CharacterStateEvent.h"
#include "game/rules/GameMode.h"
#include "game/rules/PlayerSlots.h"
#include "game/world/GameEngine.h"
#include "game/world/GameWorld.h"
#include "game/world/MatchServices.h"

MatchEventServices& MatchEventServices::get() {
    static MatchEventServices services;
    return services;
}

bool MatchEventServices::isOnlineGame() { return MatchServices::get().isOnlineGame(); }

int32_t MatchEventServices::getGameKind() { return MatchServices::get().getGameKind(); }

int32_t MatchEventServices::getSlotStatus(int32_t slot) {
    const PlayerSlot* s = PlayerSlots::get().slotAt(slot, "slot status");
    return s ? s->connectionState : PlayerSlot::kAbsent;
}

void MatchEventServices::setSlotStatus(int32_t slot, int32_t status) { PlayerSlots::get().setSlotState(slot, status); }

void MatchEventServices::touchSlot(int32_t slot) {
    // Any index that does not fit 16 bits names no slot either (and is not the "none" index).
    PlayerSlots::get().touchSlot(slot >= 0 && slot < 0xFFFF ? static_cast<uint16_t>(slot) : uint16_t(0xFFFE));
}

void MatchEventServices::setSlotInfo(const PlayerConnection& connection) {
    PlayerSlots::get().setSlotInfo(connection);
    EventServices::setSlotInfo(connection);
}

void MatchEventServices::setSlotValue(int32_t slot, uint8_t value) { PlayerSlots::get().setSlotValue(slot, value != 0); }

void MatchEventServices::onPlayerLeft(int32_t slot, int64_t deathTime) {
    (void)deathTime;
    GameMode::onPlayerLeft(slot);
}

void MatchEventServices::onReadingRulesEvent(EventMgr&, const ReadingRulesEvent& e) {
    PlayerSlots::get().setSlotValue(static_cast<int16_t>(e.slot), e.reading != 0);
}

void MatchEventServices::onNextGameParamsEvent(EventMgr&, const NextGameParamsEvent& e) {
    GameMode::reset();
    PlayerSlots& slots = PlayerSlots::get();
    slots.nextGame = true;
    slots.levelIndex = e.levelIndex;
    int16_t order[4];
    for (size_t i = 0; i < 4; ++i) order[i] = static_cast<int16_t>(e.playerOrder[i]);
    GameEngine::setSpawnOrder(order);
    GameEngine* engine = GameEngine::getInstance();
    if (engine && engine->isGameStarted()) engine->setNextLevelPending();
}

void MatchEventServices::onEndGameEvent(EventMgr&, const EndGameEvent& e) {
    GameMode::onEndGame(e.endKind, e.timeLeft, static_cast<uint16_t>(e.slot));
}

void MatchEventServices::onCharacterStateEvent(EventMgr&, const CharacterStateEvent& e) { PlayerSlots::get().touchSlot(e.senderSlot); }

void MatchEventServices::onPickableEvent(EventMgr&, const PickableEvent& e) {
    PlayerSlots::get().touchSlot(static_cast<uint16_t>(e.senderSlot));
}

bool MatchEventServices::checkPlayerDeathEvent(EventMgr&, const PlayerDeathEvent& e) {
    return CharacterSystem::isAcceptableDeathEvent(e);
}

void MatchEventServices::onPlayerDeathEvent(EventMgr&, const PlayerDeathEvent& e) {
    if (GameEngine* engine = GameEngine::getInstance()) engine->getWorld().m_characterSystem->onPlayerDeath(e);
}

void MatchEventServices::onGulperPushedEvent(EventMgr&, const GulperPushedEvent& e) {
    if (GameEngine* engine = GameEngine::getInstance()) engine->getWorld().m_characterSystem->onGulperPushed(e);
}

namespace {
PowerPelletSystemBase* runningPelletSystem(PelletKind kind) {
    GameEngine* engine = GameEngine::getInstance();
    if (!engine) return nullptr;
    GameWorld& world = engine->getWorld();
    return kind == PelletKind::PowerUp ? static_cast<PowerPelletSystemBase*>(world.m_powerUpPelletSystem)
                                       : static_cast<PowerPelletSystemBase*>(world.m_powerDownPelletSystem);
}
} // namespace

bool MatchEventServices::canAcceptSpawn(EventMgr&, PelletKind kind, const SpawnPowerPelletPayload& e) {
    PowerPelletSystemBase* system = runningPelletSystem(kind);
    return system && system->canAcceptSpawn(e);
}

void MatchEventServices::onSpawnPowerPelletEvent(EventMgr&, PelletKind kind, const SpawnPowerPelletPayload& e) {
    if (PowerPelletSystemBase* system = runningPelletSystem(kind)) system->onSpawnEvent(e);
}

bool MatchEventServices::canAcceptEaten(EventMgr&, PelletKind kind, const PowerPelletEatenPayload& e) {
    PowerPelletSystemBase* system = runningPelletSystem(kind);
    return system && system->canAcceptEaten(e);
}

void MatchEventServices::onPowerPelletEatenEvent(EventMgr&, PelletKind kind, const PowerPelletEatenPayload& e) {
    if (PowerPelletSystemBase* system = runningPelletSystem(kind)) system->onEatenEvent(e);
}

void MatchEventServices::onPowerPelletPanicEvent(EventMgr&, const PowerPelletPanicPayload& e) {
    GameEngine* engine = GameEngine::getInstance();
    if (engine && engine->getWorld().m_powerUpPelletSystem) engine->getWorld().m_powerUpPelletSystem->onPanicEvent(e);
}
