#pragma once
// A transport whose peers live in the same process: every device of a match holds one, joined
// through one hub. Packets are encoded as on a real link and land at once in the receiving
// transport's record list, where the receive step finds them at its next run. The recipients of an
// event follow the transport rule of ComMgr.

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
    // Makes the device in that slot the host on every transport of the hub (-1: none).
    void setHostSlot(int16_t slot);
    int16_t getHostSlot() const { return m_hostSlot; }
    LoopbackComMgr* find(int16_t slot) const;
    const std::vector<LoopbackComMgr*>& members() const { return m_members; }

private:
    void tell(LoopbackComMgr* transport) const;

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

    bool isHost() const override { return m_connected && ComMgr::isHost(); }
    uint16_t getLocalSlot() const override { return static_cast<uint16_t>(m_slot); }
    bool isConnected() const override { return m_connected; }
    bool isJoined() const override { return m_connected; }
    int32_t getOtherPlayerCount() const override;
    void startMatch() override { ++m_matchStarts; }
    void disconnect() override;
    void clearSession() override { m_records.clear(); }

    void send(uint16_t typeId, const void* payload, uint32_t size) override { send(typeId, payload, size, false); }
    void send(uint16_t typeId, const void* payload, uint32_t size, bool unreliable) override;
    bool peekReceived(ReceivedRecordInfo& info) override;
    uint32_t popReceived(void* buffer, uint32_t capacity) override;
    void discardPendingData() override;

    // A packet from the peer in fromSlot, as the link delivers it; malformed packets are dropped.
    void receivePacket(int16_t fromSlot, const uint8_t* data, size_t size);

    int16_t slot() const { return m_slot; }
    int32_t getMatchStarts() const { return m_matchStarts; }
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
    void deliver(LoopbackComMgr* to, uint16_t typeId, uint32_t size, bool reliable);

    LoopbackHub& m_hub;
    int16_t m_slot;
    bool m_connected = true;
    int32_t m_matchStarts = 0;
    uint32_t m_droppedPackets = 0;
    std::deque<Record> m_records;
    std::vector<SentPacket> m_sent;
    std::vector<uint8_t> m_packet;
};
