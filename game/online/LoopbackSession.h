#pragma once
// Several devices of one match inside one process, joined by loopback transports: each device
// has its online manager, its event manager and its event services, and may be given a game of
// its own (its game engine and world, with the match records of that device). Only one device is
// current at a time (its managers, its engine and its match records are the global ones);
// updating a device makes it current, runs its receive step, then its dispatch, as a frame does.

#include "game/online/LoopbackComMgr.h"
#include "game/online/OnlineMgr.h"
#include "game/rules/events/EventMgr.h"
#include "game/rules/events/EventServices.h"
#include "game/world/ActorFactory.h"

class GameEngine;
class MatchEventServices;
class MatchServices;
struct DeviceMatchRecords;

#include <initializer_list>
#include <memory>
#include <vector>

class LoopbackSession {
public:
    struct Device {
        int16_t slot = -1;
        std::unique_ptr<LoopbackComMgr> transport;
        std::unique_ptr<OnlineMgr> online;
        std::unique_ptr<EventMgr> events;
        std::unique_ptr<EventServices> ownServices;
        EventServices* services = nullptr;
        // The device's game, when it has one (attachGame).
        GameEngine* engine = nullptr;
        MatchServices* match = nullptr;
        EventMgr* gameEvents = nullptr;
        std::unique_ptr<MatchEventServices> matchEvents;
        // The device's match records while another device is current.
        std::unique_ptr<DeviceMatchRecords> records;
    };

    // One device per slot; the device in hostSlot is the host. Every device is online.
    LoopbackSession(std::initializer_list<int16_t> slots, int16_t hostSlot);
    ~LoopbackSession();
    LoopbackSession(const LoopbackSession&) = delete;
    LoopbackSession& operator=(const LoopbackSession&) = delete;

    Device& device(int16_t slot);
    EventMgr& events(int16_t slot) { return *device(slot).events; }
    OnlineMgr& online(int16_t slot) { return *device(slot).online; }
    LoopbackComMgr& transport(int16_t slot) { return *device(slot).transport; }
    EventServices& services(int16_t slot) { return *device(slot).services; }
    // Gives a device other services (not owned); its session values start as the old ones.
    void setServices(int16_t slot, EventServices* services);

    // Gives the device a game and makes the device current: the engine works with the device's
    // online manager, the device's events go to the match's event services (an instance of its
    // own) and reach the engine's world, and the device starts with match records of its own
    // (player slots, battle setup, statistics, actor identifiers), as a device of its own would.
    // match (not owned; null for the defaults) is installed whenever the device is current. A game
    // with an event manager of its own (gameEvents, not owned, made on the device's online
    // manager) keeps its event services; it is the global manager while the device is current.
    void attachGame(int16_t slot, GameEngine& engine, MatchServices* match = nullptr, EventMgr* gameEvents = nullptr);
    // The device's game is forgotten (call it, with the device current, before its engine goes).
    void detachGame(int16_t slot);
    GameEngine* engine(int16_t slot) { return device(slot).engine; }
    int16_t currentSlot() const { return m_current; }

    // Makes the device's managers the global ones (and its game the current one).
    void activate(int16_t slot);
    // The device's frame: receive step, then dispatch.
    void update(int16_t slot);
    // Every device's frame, in slot order.
    void updateAll();
    LoopbackHub& hub() { return m_hub; }

private:
    void saveGame(Device& d);
    void restoreGame(Device& d);

    LoopbackHub m_hub;
    std::vector<Device> m_devices;
    int16_t m_current = -1;
};
