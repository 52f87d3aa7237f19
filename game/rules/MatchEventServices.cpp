#include "game/rules/MatchEventServices.h"

#include "game/characters/CharacterSystem.h"
#include "game/rules/CharacterStateEvent.h"
#include "game/rules/GameMode.h"
#include "game/rules/PlayerSlots.h"
#include "game/rules/learn/GameStatistics.h"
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




void MatchEventServices::onCharacterStateEvent(EventMgr&, const CharacterStateEvent& e) { PlayerSlots::get().touchSlot(e.senderSlot); }

void MatchEventServices::onPickableEvent(EventMgr&, const PickableEvent& e) {
    PlayerSlots::get().touchSlot(static_cast<uint16_t>(e.senderSlot));
    // The tutorial counts the marked positions reached.
    GameEngine* engine = GameEngine::getInstance();
    if (!engine) return;
    Kesto::Entity* pickup = nullptr;
    if (e.byNetworkId) pickup = engine->findEntityByOnlineId(static_cast<uint32_t>(e.pickup));
    else if (TiledWorld* tiles = engine->getTiledWorld(); tiles && e.column >= 0 && e.row >= 0 && e.column < tiles->getWidth() &&
                                                         e.row < tiles->getHeight())
        pickup = tiles->getTile(e.column, e.row);
    GameStatistics::get().countPickup(pickup);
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
