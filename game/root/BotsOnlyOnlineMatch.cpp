/*
 * Creates the bots of an online match, then gives each active entity with a GhostControllerCpt its
 * network role: sender on the host, receiver elsewhere. The bots come first because the walk wires
 * only what it finds.
 */
#include "game/root/BotsOnlyOnlineMatch.h"

#include "engine/ecs/Entity.h"
#include "game/characters/CharacterComponents.h"
#include "game/characters/PlayerServices.h"
#include "game/online/OnlineMgr.h"
#include "game/root/GameWorld.h"
#include "game/root/GameEngine.h"
#include "game/world/GameTags.h"

void BotsOnlyOnlineMatch::createPlayers(WorldEngine& world) {
    GameEngine& engine = static_cast<GameEngine&>(world);
    PlayerServices& players = PlayerServices::get();
    for (int32_t n = 1; n <= PlayerServices::kPlayerCount; ++n) {
        // Players are numbered from 1 but bots from 0, so player 1 becomes bot 0.
        if (players.getPlayerDevice(n) == PlayerServices::kBotDevice) engine.createBotPlayer(n - 1);
    }
    const bool host = engine.getOnlineMgr().isHost();
    engine.getWorld().getEntityMgr().forEachEntity([&](Kesto::Entity* e) {
        if (!e->getComponent<GhostControllerCpt>() || !e->hasTag(kTagActive)) return;
        if (host) players.makeCharacterSender(e);
        else players.makeCharacterReceiver(e);
    });
}
