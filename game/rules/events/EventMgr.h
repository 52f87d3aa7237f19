#pragma once
// The one event manager. Events posted on this device go into the generated queue; the dispatch
// moves them into the event queue and hands each to its type's game handler, in posting order.
// An event posted by a handler waits for the next dispatch. Received events never come here:
// the online manager's receive step handles them at once.

#include "game/world/EventDescriptor.h"
#include "game/rules/events/EventQueue.h"
#include "game/world/GameEventHooks.h"
#include "game/world/GameServices.h"

#include <cstdint>

class EventLink;
class EventServices;

class EventMgr : public GameEventHooks {
public:
    // Becomes the global instance, and the game world's event hooks unless other hooks are
    // installed. The online session's link (the running one when null) sends what is posted here
    // and hands this manager the events it receives.
    explicit EventMgr(EventLink* online = nullptr);
    ~EventMgr() override;
    EventMgr(const EventMgr&) = delete;
    EventMgr& operator=(const EventMgr&) = delete;

    // The running game's event manager; outside any running game, the process's one (the last
    // made, or the one set since).
    static EventMgr* getInstance() {
        EventMgr* game = GameServices::current().getEventMgr();
        return game ? game : s_instance;
    }
    // Makes another manager the global one (one process that stands for several devices).
    static void setInstance(EventMgr* mgr) { s_instance = mgr; }

    // Applies the payload on this device at the next dispatch, unless its type is applied by the
    // host first while this device is an online non-host; then sends it by its routing mode.
    // Types without a table record, and lengths that are neither the type's size nor its posted
    // length, are dropped with a log line.
    template <class T>
    void postEvent(const T& payload) {
        static_assert(sizeof(T) == T::kSize);
        postEvent(BaseEvent<T>::getTypeId(), &payload, T::kPostedSize);
    }
    void postEvent(uint16_t typeId, const void* payload, uint32_t length) override;

    // Moves the generated events into the event queue, then handles every event that was queued
    // when the step began; an event posted meanwhile waits for the next dispatch.
    void dispatchEvents() override;
    // Drops every pending event unhandled (buffers kept).
    void clearQueues();

    // The online session's link: the one given, else the running one; null offline.
    EventLink* getLink() const;
    // For the checks of received events. The sender slot of a payload is the session host's (true
    // too without an online session or a known host: nothing is received then).
    bool isSentByHost(int32_t senderSlot) const;
    // This device hosts an online session.
    bool isOnlineHost() const;
    // A received host decision: true when its sender is the host; otherwise false, with a log line
    // naming the event and the sender.
    bool acceptHostDecision(int32_t senderSlot, const char* event) const;
    EventServices& services() const;
    // Services of this manager alone (not owned); null returns to the process-wide default.
    void setServices(EventServices* services) { m_services = services; }

    const EventQueue& getEventQueue() const { return m_events; }
    const EventQueue& getGeneratedQueue() const { return m_generated; }
    // Posts dropped for want of a table record or for their length.
    uint32_t getDroppedPosts() const { return m_droppedPosts; }

private:
    static EventMgr* s_instance;
    EventQueue m_events;
    EventQueue m_generated;
    EventLink* m_online = nullptr;
    EventServices* m_services = nullptr;
    uint32_t m_droppedPosts = 0;
    bool m_loggedMissingRecord = false;
};
