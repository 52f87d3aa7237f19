#include "game/online/OnlineMgr.h"

#include "engine/core/log/Log.h"
#include "game/online/ComMgr.h"
#include "game/rules/events/EventMgr.h"
#include "game/rules/events/EventPacket.h"
#include "game/rules/events/EventPayloads.h"

#include <algorithm>
#include <cstring>

OnlineMgr* OnlineMgr::s_instance = nullptr;

OnlineMgr::OnlineMgr() { s_instance = this; }

OnlineMgr::~OnlineMgr() {
    if (s_instance == this) s_instance = nullptr;
}

void OnlineMgr::close() {
    m_closed = true;
    if (m_transport) m_transport->disconnect();
}

void OnlineMgr::showDebugWindow() {
    if (m_transport) m_transport->showDebugWindow();
}

bool OnlineMgr::isHost() const { return m_transport ? m_transport->isHost() : m_host; }

EventMgr* OnlineMgr::getEventMgr() const { return m_eventMgr ? m_eventMgr : EventMgr::getInstance(); }

namespace {

// Who receives an event that this device sends: from the host, every player but the poster for
// routing mode 3, and a ping only to the player it belongs to; from anyone else, the host.
OutgoingEvent outgoing(uint16_t typeId, const EventDescriptor& type, const void* payload, uint32_t length) {
    OutgoingEvent event;
    event.typeId = typeId;
    event.payload = payload;
    event.length = length;
    event.reliable = type.reliable != 0;
    int16_t sender = 0;
    if (length >= sizeof(sender)) std::memcpy(&sender, payload, sizeof(sender));
    if (typeId == BaseEvent<Ping>::getTypeId()) event.onlySlot = sender;
    else if (type.routing == kRoutingRelayOthers) event.exceptSlot = sender;
    return event;
}

} // namespace

void OnlineMgr::sendEvent(uint16_t typeId, const void* payload, uint32_t length) {
    const EventDescriptor* type = EventDescriptorTable::get().find(typeId);
    if (!type || !EventDescriptor::isSent(type->routing) || !m_transport) return;
    m_transport->sendEvent(outgoing(typeId, *type, payload, length));
}

void OnlineMgr::manageReceivedData() {
    ++m_receiveCalls;
    if (!m_transport) return;
    const EventDescriptorTable& table = EventDescriptorTable::get();
    const bool host = isHost();
    const int16_t hostSlot = m_transport->getHostSlot();

    ReceivedRecordInfo info;
    while (m_transport->peekReceived(info)) {
        if (info.typeId >= table.count()) {
            Kesto::logMessage("[online] warning: received event type %u is unknown; record discarded\n", info.typeId);
            m_transport->discardPending();
            ++m_refusedRecords;
            break;
        }
        RecordVerdict verdict = checkRecordShape(info.typeId, info.length, kReceiveBufferBytes);
        if (verdict != RecordVerdict::Accept) {
            Kesto::logMessage("[online] event record of type %u, %u bytes, from slot %d dropped: %s\n", info.typeId,
                              info.length, info.fromSlot, describeVerdict(verdict));
            m_transport->discardPending();
            ++m_refusedRecords;
            continue;
        }
        std::memset(m_receiveBuffer, 0, sizeof(m_receiveBuffer));
        const uint32_t read = m_transport->popReceived(m_receiveBuffer, kReceiveBufferBytes);
        verdict = read == info.length ? checkRecordOrigin(info.typeId, m_receiveBuffer, info.fromSlot, host, hostSlot)
                                      : RecordVerdict::BadLength;
        if (verdict != RecordVerdict::Accept) {
            Kesto::logMessage("[online] event record of type %u from slot %d dropped: %s\n", info.typeId, info.fromSlot,
                              describeVerdict(verdict));
            ++m_refusedRecords;
            continue;
        }
        m_received.push(info.typeId, m_receiveBuffer, info.length, 0);
    }

    EventMgr* events = getEventMgr();
    const uint16_t pingId = BaseEvent<Ping>::getTypeId();
    uint32_t cursor = 0;
    EventQueue::Entry entry;
    while (events && m_received.next(cursor, entry)) {
        const EventDescriptor* type = table.find(entry.typeId);
        if (!type) continue;
        if (type->checkEventIsValid && !type->checkEventIsValid(*events, entry.payload)) continue;
        if (host) {
            if (entry.typeId == pingId) continue;
            // The relay sends the table's size: the received bytes and the entry's zero fill.
            if (EventDescriptor::isSent(type->routing))
                m_transport->sendEvent(outgoing(entry.typeId, *type, entry.payload, static_cast<uint32_t>(type->payloadSize)));
        }
        if (type->onlineManageReceivedEvent) type->onlineManageReceivedEvent(this, entry.payload);
    }
    m_received.clear();
}

void OnlineMgr::addOrUpdatePlayer(const PlayerConnection& connection) {
    const auto slot = static_cast<int16_t>(connection.slot);
    auto at = std::lower_bound(m_players.begin(), m_players.end(), slot,
                               [](const PlayerRecord& p, int16_t s) { return p.slot < s; });
    if (at == m_players.end() || at->slot != slot) at = m_players.insert(at, PlayerRecord());
    at->slot = slot;
    at->alias.assign(connection.alias, strnlen(connection.alias, sizeof(connection.alias)));
    at->ready = 0;
    at->playerValue = connection.playerValue;
}

OnlineMgr::PlayerRecord* OnlineMgr::findPlayer(int16_t slot) {
    auto at = std::lower_bound(m_players.begin(), m_players.end(), slot,
                               [](const PlayerRecord& p, int16_t s) { return p.slot < s; });
    return at != m_players.end() && at->slot == slot ? &*at : nullptr;
}

void OnlineMgr::removePlayer(int16_t slot) {
    if (PlayerRecord* record = findPlayer(slot)) m_players.erase(m_players.begin() + (record - m_players.data()));
}
