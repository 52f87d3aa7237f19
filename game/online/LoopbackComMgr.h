#pragma once
// A transport whose peers live in the same process: every device of a match holds one, joined
// through one hub. Packets are encoded as on a real link and land at once in the receiving
// transport's record list, where the receive step finds them at its next run.

#include "game/online/ComMgr.h"

#include <cstdint>
#include <cstddef>
#include <deque>
#include <vector>

class LoopbackComMgr;

// The match: its transports by slot and the host's slot.
class LoopbackHub {
public:
    void join(LoopbackComMgr* transport);
    void leave(LoopbackComMgr* transport);
    void setHostSlot(int16_t slot) { m_hostSlot = slot; }
    int16_t getHostSlot() const { return m_hostSlot; }
    LoopbackComMgr* find(int16_t slot) const;
    const std::vector<LoopbackComMgr*>& members() const { return m_members; }

private:
    std::vector<LoopbackComMgr*> m_members;
    int16_t m_hostSlot = -1;
};

class LoopbackComMgr final : public ComMgr {
public:
    // A packet as it left this transport.
    struct SentPacket {
        int16_t toSlot;
        uint16_t typeId;
        uint32_t length;
        bool reliable;
    };

    LoopbackComMgr(LoopbackHub& hub, int16_t slot);
    ~LoopbackComMgr() override;

    bool isHost() const override { return m_connected && m_hub.getHostSlot() == m_slot; }
    int16_t getLocalSlot() const override { return m_slot; }
    int16_t getHostSlot() const override { return m_hub.getHostSlot(); }
    void sendEvent(const OutgoingEvent& event) override;
    bool peekReceived(ReceivedRecordInfo& info) override;
    uint32_t popReceived(void* buffer, uint32_t capacity) override;
    void discardPending() override;
    void disconnect() override;

    // A packet from the peer in fromSlot, as the link delivers it; malformed packets are dropped.
    void receivePacket(int16_t fromSlot, const uint8_t* data, size_t size);

    bool isConnected() const { return m_connected; }
    size_t pendingRecords() const { return m_records.size(); }
    uint32_t getDroppedPackets() const { return m_droppedPackets; }
    const std::vector<SentPacket>& getSentPackets() const { return m_sent; }
    void clearSentPackets() { m_sent.clear(); }

private:
    struct Record {
        uint16_t typeId;
        int16_t fromSlot;
        std::vector<uint8_t> payload;
    };
    void deliver(LoopbackComMgr* to, const std::vector<uint8_t>& packet, const OutgoingEvent& event);

    LoopbackHub& m_hub;
    int16_t m_slot;
    bool m_connected = true;
    uint32_t m_droppedPackets = 0;
    std::deque<Record> m_records;
    std::vector<SentPacket> m_sent;
    std::vector<uint8_t> m_packet;
};
