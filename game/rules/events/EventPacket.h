#pragma once
// The game-event packet between peers and the checks a received record passes before the
// receive step relays or handles it.

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr uint8_t kGameEventPacketKind = 1;

// Kind byte 1, the type id byte, the payload. False when the type id does not fit one byte.
bool encodeEventPacket(uint16_t typeId, const void* payload, uint32_t length, std::vector<uint8_t>& packet);

struct DecodedEventPacket {
    uint16_t typeId = 0;
    const uint8_t* payload = nullptr;
    uint32_t length = 0;
};
// False for a packet shorter than two bytes, of another kind, or longer than a record can say.
bool decodeEventPacket(const uint8_t* data, size_t size, DecodedEventPacket& packet);

// A registered event type: a peer's game-event packet of any other type is refused whole as it
// arrives, so that it never waits in a transport in front of the records behind it.
bool isRegisteredEventType(uint16_t typeId);

enum class RecordVerdict {
    Accept,
    // The type id has no table record.
    UnknownType,
    // The length is neither the type's size nor its posted length, or passes the receive buffer.
    BadLength,
    // Types applied on their own device only never come from a peer.
    LocalOnlyType,
    // Nothing posts the speed cheat; a peer may not set this device's clock rate.
    RefusedType,
    // The header's sender slot is not the peer the host received it from.
    SenderMismatch,
    // A non-host takes records from the host only, and clock synchronisation from the host only.
    NotFromHost,
};
const char* describeVerdict(RecordVerdict verdict);

// Before the payload is read: the type id and the length of the record.
RecordVerdict checkRecordShape(uint16_t typeId, uint32_t length, uint32_t bufferBytes);
// After: the payload's header against the peer it came from.
RecordVerdict checkRecordOrigin(uint16_t typeId, const void* payload, int16_t fromSlot, bool isHost, int16_t hostSlot);
