/*
 * Builds the devices of an in-process match and runs their frames. Each device is made with its
 * own services as the running game, so that what its managers install lands there, and the
 * process's manager instances are put back afterwards. A frame looks the device up by slot, makes
 * its game the running one, receives and then dispatches.
 */
#include "game/online/LoopbackSession.h"

#include "engine/core/log/Log.h"
#include "game/online/OnlineEngine.h"
#include "game/online/OnlineMgr.h"

LoopbackSession::LoopbackSession(std::initializer_list<int16_t> slots, int16_t hostSlot) {
    // Making managers makes them the process's ones; the process keeps the ones it had.
    OnlineMgr* previousOnline = OnlineMgr::getInstance();
    EventMgr* previousEvents = EventMgr::getInstance();
    m_hub.setHostSlot(hostSlot);
    m_devices.reserve(slots.size());
    for (int16_t slot : slots) {
        Device d;
        d.slot = slot;
        d.ownGame = std::make_unique<GameServices>();
        d.game = d.ownGame.get();
        // What the managers install while they are made is the device's.
        GameServices::Running running(nullptr, *d.game);
        d.transport = std::make_unique<LoopbackComMgr>(m_hub, slot);
        d.online = std::make_unique<OnlineMgr>();
        d.online->setComMgr(d.transport.get());
        d.online->setLocalPlayerIndex(slot);
        d.events = std::make_unique<EventMgr>(d.online.get());
        d.ownServices = std::make_unique<EventServices>();
        d.services = d.ownServices.get();
        d.services->state().onlineGame = true;
        d.events->setServices(d.services);
        d.game->setEventLink(d.online.get());
        d.game->setEventMgr(d.events.get());
        // The raw pointers set above aim at heap objects, so they stay valid when the device moves
        // into the vector.
        m_devices.push_back(std::move(d));
    }
    OnlineMgr::setInstance(previousOnline);
    EventMgr::setInstance(previousEvents);
}

LoopbackSession::~LoopbackSession() {
    for (Device& d : m_devices) {
        GameServices::Running running(d.engine, *d.game);
        // The event manager was made on the online manager, so it goes first.
        d.events.reset();
        d.online.reset();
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
    // Copied before the switch, while d.services still names the old services.
    next->state() = d.services->state();
    d.services = next;
    d.events->setServices(next);
}

GameServices::Running LoopbackSession::run(int16_t slot) {
    Device& d = device(slot);
    return GameServices::Running(d.engine, *d.game);
}

void LoopbackSession::update(int16_t slot) {
    auto running = run(slot);
    device(slot).online->manageReceivedData();
    frameEvents(slot).dispatchEvents();
}

void LoopbackSession::updateAll() {
    // With slots {0, 1}, a packet device 0 sends in its frame is there for device 1 in the same
    // pass; the reply waits for the next pass.
    for (Device& d : m_devices) update(d.slot);
}
