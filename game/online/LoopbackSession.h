#pragma once
// Several devices of one match inside one process, joined by loopback transports: each device
// has its online manager, its event manager and its event services, reached through services of
// the device's own. A device's frame (its receive step, then its dispatch) runs with the device
// as the running game; so does the code a caller runs under run(slot). No manager of the process
// is swapped. LoopbackMatch gives the devices games of their own.

#include "game/online/LoopbackComMgr.h"
#include "game/online/OnlineMgr.h"
#include "game/rules/events/EventMgr.h"
#include "game/rules/events/EventServices.h"
#include "game/world/GameServices.h"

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
        // The device's own game services (its online and event managers) while it has no game.
        std::unique_ptr<GameServices> ownGame;
        // The game the device runs: its own services, or its game engine's.
        OnlineEngine* engine = nullptr;
        GameServices* game = nullptr;
    };

    // One device per slot; the device in hostSlot is the host. Every device is online.
    LoopbackSession(std::initializer_list<int16_t> slots, int16_t hostSlot);
    virtual ~LoopbackSession();
    LoopbackSession(const LoopbackSession&) = delete;
    LoopbackSession& operator=(const LoopbackSession&) = delete;

    Device& device(int16_t slot);
    EventMgr& events(int16_t slot) { return *device(slot).events; }
    OnlineMgr& online(int16_t slot) { return *device(slot).online; }
    LoopbackComMgr& transport(int16_t slot) { return *device(slot).transport; }
    EventServices& services(int16_t slot) { return *device(slot).services; }
    // Gives a device other services (not owned); its session values start as the old ones.
    void setServices(int16_t slot, EventServices* services);

    // The device's game is the running one for the life of the guard: the code under it reaches
    // the device's managers and match records.
    [[nodiscard]] GameServices::Running run(int16_t slot);
    // The device's frame: receive step, then dispatch.
    void update(int16_t slot);
    // Every device's frame, in slot order.
    void updateAll();
    LoopbackHub& hub() { return m_hub; }

protected:
    // The event manager of the device's frames.
    virtual EventMgr& frameEvents(int16_t slot) { return *device(slot).events; }

private:
    LoopbackHub m_hub;
    std::vector<Device> m_devices;
};
