#include "game/online/LoopbackSession.h"

#include "engine/core/log/Log.h"
#include "game/rules/MatchEventServices.h"
#include "game/rules/PlayerSlots.h"
#include "game/rules/battle/NetworkableBattleGameSetupInfo.h"
#include "game/rules/learn/GameStatistics.h"
#include "game/world/GameEngine.h"
#include "game/world/GameEventHooks.h"
#include "game/world/MatchServices.h"

// The match records a device keeps while another device of the process is current.
struct DeviceMatchRecords {
    PlayerSlots slots;
    NetworkableBattleGameSetupInfo setup;
    GameStatistics statistics;
    ActorFactory::IdState ids;
};

LoopbackSession::LoopbackSession(std::initializer_list<int16_t> slots, int16_t hostSlot) {
    OnlineMgr* previousOnline = OnlineMgr::getInstance();
    EventMgr* previousEvents = EventMgr::getInstance();
    m_hub.setHostSlot(hostSlot);
    m_devices.reserve(slots.size());
    for (int16_t slot : slots) {
        Device d;
        d.slot = slot;
        d.transport = std::make_unique<LoopbackComMgr>(m_hub, slot);
        d.online = std::make_unique<OnlineMgr>();
        d.online->setTransport(d.transport.get());
        d.online->setLocalPlayerIndex(slot);
        d.events = std::make_unique<EventMgr>(d.online.get());
        d.ownServices = std::make_unique<EventServices>();
        d.services = d.ownServices.get();
        d.services->state().onlineGame = true;
        d.events->setServices(d.services);
        m_devices.push_back(std::move(d));
    }
    OnlineMgr::setInstance(previousOnline);
    EventMgr::setInstance(previousEvents);
}

LoopbackSession::~LoopbackSession() {
    for (Device& d : m_devices) {
        if (d.engine && GameEngine::getInstance() == d.engine) GameEngine::setInstance(nullptr);
        if (d.match && &MatchServices::get() == d.match) MatchServices::install(nullptr);
        OnlineMgr* online = d.online.get();
        EventMgr* events = d.events.get();
        d.events.reset();
        d.online.reset();
        if (OnlineMgr::getInstance() == online) OnlineMgr::setInstance(nullptr);
        if (EventMgr::getInstance() == events) EventMgr::setInstance(nullptr);
    }
}

LoopbackSession::Device& LoopbackSession::device(int16_t slot) {
    for (Device& d : m_devices)
        if (d.slot == slot) return d;
    KESTO_ASSERT(false, "no loopback device in slot %d", slot);
    return m_devices.front();
}

void LoopbackSession::setServices(int16_t slot, EventServices* services) {
    Device& d = device(slot);
    EventServices* next = services ? services : d.ownServices.get();
    next->state() = d.services->state();
    d.services = next;
    d.events->setServices(next);
}

void LoopbackSession::attachGame(int16_t slot, GameEngine& engine, MatchServices* match, EventMgr* gameEvents) {
    if (m_current != -1 && m_current != slot) saveGame(device(m_current));
    Device& d = device(slot);
    d.engine = &engine;
    d.match = match;
    d.gameEvents = gameEvents ? gameEvents : d.events.get();
    if (!gameEvents) {
        d.matchEvents = std::make_unique<MatchEventServices>();
        setServices(slot, d.matchEvents.get());
    }
    d.online->setEventMgr(d.gameEvents);
    engine.setOnlineMgr(d.online.get());
    // A device starts its match with fresh records.
    d.records = std::make_unique<DeviceMatchRecords>();
    d.records->ids.nextNetworkId = ActorFactory::kNetworkIdBlock * (slot + 1);
    restoreGame(d);
    OnlineMgr::setInstance(d.online.get());
    m_current = slot;
}

void LoopbackSession::detachGame(int16_t slot) {
    Device& d = device(slot);
    if (!d.engine) return;
    if (m_current == slot) {
        GameEventHooks::install(nullptr);
        MatchServices::install(nullptr);
    }
    d.engine->setOnlineMgr(nullptr);
    d.engine = nullptr;
    d.match = nullptr;
    d.gameEvents = nullptr;
    d.online->setEventMgr(d.events.get());
    if (d.matchEvents) setServices(slot, nullptr);
    d.matchEvents.reset();
    d.records.reset();
}

void LoopbackSession::saveGame(Device& d) {
    if (!d.engine) return;
    if (!d.records) d.records = std::make_unique<DeviceMatchRecords>();
    d.records->slots = PlayerSlots::get();
    d.records->setup = NetworkableBattleGameSetupInfo::get();
    d.records->statistics = GameStatistics::get();
    d.records->ids = ActorFactory::saveIdState();
}

void LoopbackSession::restoreGame(Device& d) {
    if (!d.engine) return;
    GameEngine::setInstance(d.engine);
    ActorFactory::setInstance(&d.engine->getActorFactory());
    MatchServices::install(d.match);
    GameEventHooks::install(d.gameEvents);
    EventMgr::setInstance(d.gameEvents);
    if (d.records) {
        PlayerSlots::get() = d.records->slots;
        NetworkableBattleGameSetupInfo::get() = d.records->setup;
        GameStatistics::get() = d.records->statistics;
        ActorFactory::restoreIdState(d.records->ids);
    }
}

void LoopbackSession::activate(int16_t slot) {
    Device& d = device(slot);
    if (m_current != slot) {
        if (m_current != -1) saveGame(device(m_current));
        restoreGame(d);
        m_current = slot;
    }
    OnlineMgr::setInstance(d.online.get());
    EventMgr::setInstance(d.gameEvents ? d.gameEvents : d.events.get());
}

void LoopbackSession::update(int16_t slot) {
    activate(slot);
    Device& d = device(slot);
    d.online->manageReceivedData();
    (d.gameEvents ? d.gameEvents : d.events.get())->dispatchEvents();
}

void LoopbackSession::updateAll() {
    for (Device& d : m_devices) update(d.slot);
}
