#pragma once
// Several devices of one match inside one process, joined by loopback transports: each device
// has its online manager, its event manager and its event services. Only one device is current at
// a time (its managers are the global ones); updating a device makes it current, runs its receive
// step, then its dispatch, as a frame does. LoopbackMatch gives the devices games of their own.

#include "game/online/LoopbackComMgr.h"
#include "game/online/OnlineMgr.h"
#include "game/rules/events/EventMgr.h"
#include "game/rules/events/EventServices.h"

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

    int16_t currentSlot() const { return m_current; }

    // Makes the device's managers the global ones.
    void activate(int16_t slot);
    // The device's frame: receive step, then dispatch.
    void update(int16_t slot);
    // Every device's frame, in slot order.
    void updateAll();
    LoopbackHub& hub() { return m_hub; }

protected:
    // Another device becomes current (from is -1 when none was).
    virtual void onSwitch(int16_t from, int16_t to) { (void)from, (void)to; }
    // The event manager of the device's frames.
    virtual EventMgr& frameEvents(int16_t slot) { return *device(slot).events; }

private:
    LoopbackHub m_hub;
    std::vector<Device> m_devices;
    int16_t m_current = -1;
};
