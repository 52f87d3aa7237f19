/*
 * Binds a game engine to a device of the session and undoes it again. While a game is attached,
 * the device's engine and game pointers lead to that engine's services, so the frames the session
 * runs reach the game's managers; detaching points them back at the device's own. The game map
 * holds the attached slots and is emptied through detachGame.
 */
#include "game/online/LoopbackMatch.h"

#include "engine/core/log/Log.h"
#include "game/playerdata/UserData.h"
#include "game/rules/MatchEventServices.h"
#include "game/world/ActorFactory.h"
#include "game/online/OnlineEngine.h"
#include "game/world/GameEventHooks.h"
#include "game/world/MatchServices.h"

LoopbackMatch::LoopbackMatch(std::initializer_list<int16_t> slots, int16_t hostSlot) : LoopbackSession(slots, hostSlot) {}

// Detaching writes to the engine's services, so an engine still attached has to be alive here.
LoopbackMatch::~LoopbackMatch() {
    while (!m_games.empty()) detachGame(m_games.begin()->first);
}

LoopbackMatch::Game* LoopbackMatch::game(int16_t slot) {
    auto it = m_games.find(slot);
    return it != m_games.end() && it->second.engine ? &it->second : nullptr;
}

OnlineEngine* LoopbackMatch::engine(int16_t slot) {
    const Game* g = game(slot);
    return g ? g->engine : nullptr;
}

void LoopbackMatch::attachGame(int16_t slot, OnlineEngine& engine, MatchServices* match, EventMgr* gameEvents) {
    GameServices& services = engine.services();
    KESTO_ASSERT(!services.isApplication(), "a loopback device's game needs services of its own");
    Device& d = device(slot);
    Game& g = m_games[slot];
    g.engine = &engine;
    g.events = gameEvents ? gameEvents : d.events.get();
    if (!gameEvents) {
        g.matchEvents = std::make_unique<MatchEventServices>();
        // Session values such as onlineGame are copied into the new services by this call.
        setServices(slot, g.matchEvents.get());
    }
    d.online->setEventMgr(g.events);
    engine.setOnlineMgr(d.online.get());
    services.setEventMgr(g.events);
    services.install<GameEventHooks>(g.events);
    services.install<MatchServices>(match);
    // A device starts its match with a user record of its own and its block of network ids.
    g.user = std::make_unique<UserData>();
    services.install<UserData>(g.user.get());
    // Slot 0 starts at one block and slot 2 at three, so no two devices start from the same id.
    services.record<ActorFactory::IdState>().nextNetworkId = ActorFactory::kNetworkIdBlock * (slot + 1);
    d.engine = &engine;
    d.game = &services;
}

void LoopbackMatch::detachGame(int16_t slot) {
    Game* g = game(slot);
    if (!g) return;
    Device& d = device(slot);
    GameServices& services = g->engine->services();
    services.install<GameEventHooks>(nullptr);
    services.install<MatchServices>(nullptr);
    services.install<UserData>(nullptr);
    services.setEventMgr(nullptr);
    g->engine->setOnlineMgr(nullptr);
    d.online->setEventMgr(d.events.get());
    d.engine = nullptr;
    d.game = d.ownGame.get();
    // Must come before the erase: the session values are copied back out of the match's services,
    // which the erase destroys.
    if (g->matchEvents) setServices(slot, nullptr);
    m_games.erase(slot);
}

EventMgr& LoopbackMatch::frameEvents(int16_t slot) {
    Game* g = game(slot);
    return g ? *g->events : LoopbackSession::frameEvents(slot);
}
