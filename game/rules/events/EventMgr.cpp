/*
 * Takes the events posted on this device, checks them against the type table and queues them for
 * local handling, while the link sends them out at once. The dispatch moves the waiting batch from
 * the generated queue into the event queue and calls each type's handler from there, so whatever
 * the handlers post gathers in the first queue for the next round.
 */
#include "game/rules/events/EventMgr.h"

#include "engine/core/log/Log.h"
#include "game/rules/events/EventLink.h"
#include "game/rules/events/EventServices.h"

EventMgr* EventMgr::s_instance = nullptr;

EventMgr::EventMgr(EventLink* online) : m_online(online) {
    s_instance = this;
    if (m_online) m_online->setEventMgr(this);
    if (!GameEventHooks::isInstalled()) GameEventHooks::install(this);
}

EventMgr::~EventMgr() {
    // The link, the global pointer and the hooks may belong to another manager by now, so each is
    // reset only while it still names this one.
    if (m_online && m_online->getEventMgr() == this) m_online->setEventMgr(nullptr);
    if (s_instance == this) s_instance = nullptr;
    if (&GameEventHooks::get() == this) GameEventHooks::install(nullptr);
}

EventLink* EventMgr::getLink() const { return m_online ? m_online : EventLink::running(); }

bool EventMgr::isSentByHost(int32_t senderSlot) const {
    const EventLink* online = getLink();
    return !online || online->isSentByHost(senderSlot);
}

bool EventMgr::isOnlineHost() const {
    const EventLink* online = getLink();
    return online && online->hasTransport() && online->isHost();
}

bool EventMgr::acceptHostDecision(int32_t senderSlot, const char* event) const {
    if (isSentByHost(senderSlot)) return true;
    Kesto::logMessage("[events] warning: %s from slot %d refused: only the host decides it\n", event, senderSlot);
    return false;
}

EventServices& EventMgr::services() const { return m_services ? *m_services : EventServices::getDefault(); }

void EventMgr::postEvent(uint16_t typeId, const void* payload, uint32_t length) {
    const EventDescriptor* type = EventDescriptorTable::get().find(typeId);
    if (!type) {
        // Types posted without a record have no routing and no handler: nothing can apply them.
        ++m_droppedPosts;
        // One flag serves all types, so only the first such post is logged; the counter goes on
        // counting the rest.
        if (!m_loggedMissingRecord) Kesto::logMessage("[events] event type %u has no record; dropped\n", typeId);
        m_loggedMissingRecord = true;
        return;
    }
    if (length != type->payloadSize && length != type->postedSize) {
        // The handlers read the type's whole payload.
        ++m_droppedPosts;
        Kesto::logMessage("[events] %s posted with %u bytes; dropped\n", type->name, length);
        return;
    }
    EventLink* online = getLink();
    bool apply = true;
    if (EventDescriptor::isHostApplied(type->routing)) {
        const bool host = online && online->isHost();
        apply = host || !services().isOnlineGame();
    }
    if (apply) m_generated.push(typeId, payload, length, 0);
    if (online) online->sendEvent(typeId, payload, length);
}

void EventMgr::dispatchEvents() {
    const uint32_t generatedEnd = m_generated.size();
    uint32_t cursor = 0;
    EventQueue::Entry entry;
    // Lengths read back are already rounded up to 8, and pushing them again keeps the entry size:
    // a 20-byte payload comes back as 24, and both make a 40-byte entry.
    while (cursor < generatedEnd && m_generated.next(cursor, entry))
        m_events.push(entry.typeId, entry.payload, entry.length, 0);
    m_generated.clear();

    const EventDescriptorTable& table = EventDescriptorTable::get();
    const uint32_t eventsEnd = m_events.size();
    cursor = 0;
    // A handler that clears the queues ends this dispatch: what it dropped is not handled.
    while (cursor < eventsEnd && cursor < m_events.size() && m_events.next(cursor, entry)) {
        const EventDescriptor* type = table.find(entry.typeId);
        // The payload points into the event queue's buffer. What the handler posts goes to the
        // other queue, so it cannot move that buffer during the call.
        if (type && type->gameManageEvent) type->gameManageEvent(this, entry.payload);
    }
    m_events.clear();
}

void EventMgr::clearQueues() {
    m_events.clear();
    m_generated.clear();
}
