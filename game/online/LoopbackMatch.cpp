#include "game/online/LoopbackMatch.h"

#include "game/playerdata/UserData.h"
#include "game/rules/MatchEventServices.h"
#include "game/rules/PlayerSlots.h"
#include "game/world/GameStatistics.h"
#include "game/world/ActorFactory.h"
#include "game/world/GameEngine.h"
#include "game/world/GameEventHooks.h"
#include "game/world/MatchServices.h"

// The match records a device keeps while another device of the process is current.
struct DeviceMatchRecords {
    PlayerSlots slots;
    // The device's user data: its current setup, game kind and player index pool.
    UserData user;
    GameStatistics statistics;
    ActorFactory::IdState ids;
};

LoopbackMatch::LoopbackMatch(std::initializer_list<int16_t> slots, int16_t hostSlot) : LoopbackSession(slots, hostSlot) {}

LoopbackMatch::~LoopbackMatch() {
    for (auto& [slot, g] : m_games) {
        if (g.engine && GameEngine::getInstance() == g.engine) GameEngine::setInstance(nullptr);
        if (g.match && &MatchServices::get() == g.match) MatchServices::install(nullptr);
        if (g.matchEvents) setServices(slot, nullptr);
    }
}

LoopbackMatch::Game* LoopbackMatch::game(int16_t slot) {
    auto it = m_games.find(slot);
    return it != m_games.end() && it->second.engine ? &it->second : nullptr;
}

GameEngine* LoopbackMatch::engine(int16_t slot) {
    const Game* g = game(slot);
    return g ? g->engine : nullptr;
}

void LoopbackMatch::attachGame(int16_t slot, GameEngine& engine, MatchServices* match, EventMgr* gameEvents) {
    if (currentSlot() != -1 && currentSlot() != slot) saveGame(currentSlot());
    Device& d = device(slot);
    Game& g = m_games[slot];
    g.engine = &engine;
    g.match = match;
    g.events = gameEvents ? gameEvents : d.events.get();
    if (!gameEvents) {
        g.matchEvents = std::make_unique<MatchEventServices>();
        setServices(slot, g.matchEvents.get());
    }
    d.online->setEventMgr(g.events);
    engine.setOnlineMgr(d.online.get());
    // A device starts its match with fresh records.
    g.records = std::make_unique<DeviceMatchRecords>();
    g.records->ids.nextNetworkId = ActorFactory::kNetworkIdBlock * (slot + 1);
    if (currentSlot() == slot) restoreGame(slot);
    activate(slot);
}

void LoopbackMatch::detachGame(int16_t slot) {
    Game* g = game(slot);
    if (!g) return;
    if (currentSlot() == slot) {
        GameEventHooks::install(nullptr);
        MatchServices::install(nullptr);
    }
    Device& d = device(slot);
    g->engine->setOnlineMgr(nullptr);
    d.online->setEventMgr(d.events.get());
    if (g->matchEvents) setServices(slot, nullptr);
    m_games.erase(slot);
}

void LoopbackMatch::onSwitch(int16_t from, int16_t to) {
    if (from != -1) saveGame(from);
    restoreGame(to);
}

EventMgr& LoopbackMatch::frameEvents(int16_t slot) {
    Game* g = game(slot);
    return g ? *g->events : LoopbackSession::frameEvents(slot);
}

void LoopbackMatch::saveGame(int16_t slot) {
    Game* g = game(slot);
    if (!g) return;
    if (!g->records) g->records = std::make_unique<DeviceMatchRecords>();
    g->records->slots = PlayerSlots::get();
    g->records->user = UserData::get();
    g->records->statistics = GameStatistics::get();
    g->records->ids = ActorFactory::saveIdState();
}

void LoopbackMatch::restoreGame(int16_t slot) {
    Game* g = game(slot);
    if (!g) return;
    GameEngine::setInstance(g->engine);
    ActorFactory::setInstance(&g->engine->getActorFactory());
    MatchServices::install(g->match);
    GameEventHooks::install(g->events);
    EventMgr::setInstance(g->events);
    if (g->records) {
        PlayerSlots::get() = g->records->slots;
        UserData::get() = g->records->user;
        GameStatistics::get() = g->records->statistics;
        ActorFactory::restoreIdState(g->records->ids);
    }
}
