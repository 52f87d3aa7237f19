#pragma once
// The transport between the devices of a match, as the online manager uses it. A game event
// travels as one packet: the kind byte 1, the type id in one byte, then the payload. The host
// talks to every player, any other device to the host alone. Received packets wait in the
// transport as records (type id, length, the slot of the peer it came from, payload) until the
// online manager's receive step reads them.

#include <cstdint>

// One game event to send.
struct OutgoingEvent {
    uint16_t typeId = 0;
    const void* payload = nullptr;
    uint32_t length = 0;
    bool reliable = true;
    // From the host: every player but this slot (-1: nobody left out).
    int16_t exceptSlot = -1;
    // From the host: this slot alone (-1: every player).
    int16_t onlySlot = -1;
};

// The head of the received records.
struct ReceivedRecordInfo {
    uint16_t typeId = 0;
    uint32_t length = 0;
    // The slot of the peer the packet came from.
    int16_t fromSlot = -1;
};

class ComMgr {
public:
    virtual ~ComMgr() = default;

    virtual bool isHost() const = 0;
    virtual int16_t getLocalSlot() const = 0;
    // The host's slot; -1 while no host is known.
    virtual int16_t getHostSlot() const = 0;

    // Sends one game event; nothing without a match or a host.
    virtual void sendEvent(const OutgoingEvent& event) = 0;
    // False when no record is pending.
    virtual bool peekReceived(ReceivedRecordInfo& info) = 0;
    // Copies the head record's payload (at most capacity bytes), removes the record and returns
    // the bytes copied.
    virtual uint32_t popReceived(void* buffer, uint32_t capacity) = 0;
    // Drops the head record.
    virtual void discardPending() = 0;
    virtual void disconnect() = 0;
    // A debug window with the transport's state (host flag and slots), drawn in the current
    // Dear ImGui frame; nothing outside one.
    virtual void showDebugWindow();
};
