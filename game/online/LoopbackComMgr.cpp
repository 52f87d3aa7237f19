/*
 * Carries game events between transports in one process through a shared hub, which knows the
 * members and the host slot. A send encodes the event into a packet and calls the receiver's
 * receivePacket directly, where it is decoded and queued until the reader pops it. Clients reach
 * the host alone; an event gets to other clients only when the host sends it itself.
 */
#include "game/online/LoopbackComMgr.h"

#include "game/world/EventDescriptor.h"
#include "game/rules/events/EventPacket.h"
#include "game/world/EventPayloads.h"

#include <algorithm>
#include <cstring>

void LoopbackHub::join(LoopbackComMgr* transport) {
    // Joining twice adds no second entry, which would deliver each event twice.
    if (std::find(m_members.begin(), m_members.end(), transport) == m_members.end()) m_members.push_back(transport);
    tell(transport);
}

void LoopbackHub::leave(LoopbackComMgr* transport) {
    m_members.erase(std::remove(m_members.begin(), m_members.end(), transport), m_members.end());
}

void LoopbackHub::setHostSlot(int16_t slot) {
    m_hostSlot = slot;
    for (LoopbackComMgr* t : m_members) tell(t);
}

void LoopbackHub::tell(LoopbackComMgr* transport) const {
    transport->setHostSlot(m_hostSlot < 0 ? ComMgr::kNoSlot : static_cast<uint16_t>(m_hostSlot));
    // The check for a negative host slot keeps a transport whose own slot is -1 from counting as
    // host while there is none.
    transport->setHostClient(m_hostSlot >= 0 && transport->slot() == m_hostSlot);
}

LoopbackComMgr* LoopbackHub::find(int16_t slot) const {
    for (LoopbackComMgr* t : m_members)
        if (t->slot() == slot) return t;
    return nullptr;
}

// The slot is set before the join, because the hub compares it with the host slot at once.
LoopbackComMgr::LoopbackComMgr(LoopbackHub& hub, int16_t slot) : m_hub(hub), m_slot(slot) { m_hub.join(this); }

LoopbackComMgr::~LoopbackComMgr() { m_hub.leave(this); }

int32_t LoopbackComMgr::getOtherPlayerCount() const {
    if (!m_connected) return 0;
    int32_t count = 0;
    for (const LoopbackComMgr* t : m_hub.members()) count += t != this && t->m_connected;
    return count;
}

void LoopbackComMgr::deliver(LoopbackComMgr* to, uint16_t typeId, uint32_t size, bool reliable) {
    // Sends what m_packet holds, so the event must be encoded first. The entry is logged before
    // delivery and stays even if the receiver drops the packet.
    m_sent.push_back({to->m_slot, typeId, size, reliable});
    to->receivePacket(m_slot, m_packet.data(), m_packet.size());
}

void LoopbackComMgr::send(uint16_t typeId, const void* payload, uint32_t size, bool unreliable) {
    if (!m_connected || m_hub.getHostSlot() < 0 || (size && !payload)) return;
    if (!encodeEventPacket(typeId, payload, size, m_packet)) return;
    if (!isHost()) {
        LoopbackComMgr* host = m_hub.find(m_hub.getHostSlot());
        if (host && host != this && host->m_connected) deliver(host, typeId, size, !unreliable);
        return;
    }
    // The player named by the sender slot, when it is another device of the match.
    int16_t sender = -1;
    if (size >= sizeof(sender)) std::memcpy(&sender, payload, sizeof(sender));
    // Stays null when the host itself is the sender or no member has that slot; the event then
    // goes to every other connected member.
    const LoopbackComMgr* poster = sender != m_slot ? m_hub.find(sender) : nullptr;
    const EventDescriptor* type = EventDescriptorTable::get().find(typeId);
    const bool ping = typeId == BaseEvent<Ping>::getTypeId();
    const bool skipPoster = type && type->routing == kRoutingRelayOthers;
    for (LoopbackComMgr* to : m_hub.members()) {
        if (to == this || !to->m_connected) continue;
        // With host 0 and clients 1 and 2, an event naming sender 1 goes to 1 alone if it is a
        // ping, to 2 alone if its routing is kRoutingRelayOthers, and otherwise to both.
        if (poster && ping && to != poster) continue;
        if (poster && !ping && skipPoster && to == poster) continue;
        deliver(to, typeId, size, !unreliable);
    }
}

void LoopbackComMgr::receivePacket(int16_t fromSlot, const uint8_t* data, size_t size) {
    DecodedEventPacket packet;
    if (!m_connected || !decodeEventPacket(data, size, packet) || !isRegisteredEventType(packet.typeId)) {
        ++m_droppedPackets;
        return;
    }
    // The payload is copied because data is the sender's m_packet, which its next send encodes
    // into again.
    m_records.push_back({packet.typeId, fromSlot, std::vector<uint8_t>(packet.payload, packet.payload + packet.length)});
}

bool LoopbackComMgr::peekReceived(ReceivedRecordInfo& info) {
    if (m_records.empty()) return false;
    const Record& r = m_records.front();
    info.typeId = r.typeId;
    info.length = static_cast<uint32_t>(r.payload.size());
    info.fromSlot = r.fromSlot;
    return true;
}

uint32_t LoopbackComMgr::popReceived(void* buffer, uint32_t capacity) {
    if (m_records.empty()) return 0;
    const Record& r = m_records.front();
    // A short buffer loses the rest: a 10-byte record popped with capacity 4 returns 4, and the
    // other 6 bytes go with the record. Peek first to learn the length.
    const auto n = static_cast<uint32_t>(std::min<size_t>(capacity, r.payload.size()));
    if (n && buffer) std::memcpy(buffer, r.payload.data(), n);
    m_records.pop_front();
    return n;
}

void LoopbackComMgr::discardPendingData() {
    if (!m_records.empty()) m_records.pop_front();
}

void LoopbackComMgr::disconnect() {
    // The transport remains a hub member, but senders skip it and unread records are lost.
    m_connected = false;
    m_records.clear();
}
