#include "game/online/LoopbackComMgr.h"

#include "game/rules/events/EventPacket.h"

#include <algorithm>
#include <cstring>

void LoopbackHub::join(LoopbackComMgr* transport) {
    if (std::find(m_members.begin(), m_members.end(), transport) == m_members.end()) m_members.push_back(transport);
}

void LoopbackHub::leave(LoopbackComMgr* transport) {
    m_members.erase(std::remove(m_members.begin(), m_members.end(), transport), m_members.end());
}

LoopbackComMgr* LoopbackHub::find(int16_t slot) const {
    for (LoopbackComMgr* t : m_members)
        if (t->getLocalSlot() == slot) return t;
    return nullptr;
}

LoopbackComMgr::LoopbackComMgr(LoopbackHub& hub, int16_t slot) : m_hub(hub), m_slot(slot) { m_hub.join(this); }

LoopbackComMgr::~LoopbackComMgr() { m_hub.leave(this); }

void LoopbackComMgr::deliver(LoopbackComMgr* to, const std::vector<uint8_t>& packet, const OutgoingEvent& event) {
    m_sent.push_back({to->getLocalSlot(), event.typeId, event.length, event.reliable});
    to->receivePacket(m_slot, packet.data(), packet.size());
}

void LoopbackComMgr::sendEvent(const OutgoingEvent& event) {
    if (!m_connected || m_hub.getHostSlot() < 0) return;
    if (!encodeEventPacket(event.typeId, event.payload, event.length, m_packet)) return;
    if (isHost()) {
        for (LoopbackComMgr* to : m_hub.members()) {
            const int16_t slot = to->getLocalSlot();
            if (to == this || !to->m_connected) continue;
            if (event.onlySlot >= 0 && slot != event.onlySlot) continue;
            if (event.exceptSlot >= 0 && slot == event.exceptSlot) continue;
            deliver(to, m_packet, event);
        }
        return;
    }
    LoopbackComMgr* host = m_hub.find(m_hub.getHostSlot());
    if (host && host->m_connected) deliver(host, m_packet, event);
}

void LoopbackComMgr::receivePacket(int16_t fromSlot, const uint8_t* data, size_t size) {
    DecodedEventPacket packet;
    if (!m_connected || !decodeEventPacket(data, size, packet)) {
        ++m_droppedPackets;
        return;
    }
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
    const auto n = static_cast<uint32_t>(std::min<size_t>(capacity, r.payload.size()));
    if (n) std::memcpy(buffer, r.payload.data(), n);
    m_records.pop_front();
    return n;
}

void LoopbackComMgr::discardPending() {
    if (!m_records.empty()) m_records.pop_front();
}

void LoopbackComMgr::disconnect() {
    m_connected = false;
    m_records.clear();
}
