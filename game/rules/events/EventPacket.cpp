/*
 * Packs an event into bytes for a peer, unpacks what arrives, and judges a record in two steps.
 * The shape check needs only the type id and the length; it comes first because the origin check
 * reads the sender slot from the start of the payload. Each check returns the first rule that
 * fails.
 */
#include "game/rules/events/EventPacket.h"

#include "game/world/EventDescriptor.h"
#include "game/world/EventPayloads.h"

#include <cstring>

bool encodeEventPacket(uint16_t typeId, const void* payload, uint32_t length, std::vector<uint8_t>& packet) {
    if (typeId > 0xFF) return false;
    packet.resize(2 + size_t(length));
    packet[0] = kGameEventPacketKind;
    packet[1] = static_cast<uint8_t>(typeId);
    if (length) std::memcpy(packet.data() + 2, payload, length);
    return true;
}

bool decodeEventPacket(const uint8_t* data, size_t size, DecodedEventPacket& packet) {
    // The two-byte minimum has to be tested before the subtraction, which would wrap for a size of
    // 0 or 1. The payload is not copied: it points into data, which must outlive the decoded
    // packet.
    if (!data || size < 2 || size - 2 > 0xFFFF || data[0] != kGameEventPacketKind) return false;
    packet.typeId = data[1];
    packet.payload = data + 2;
    packet.length = static_cast<uint32_t>(size - 2);
    return true;
}

bool isRegisteredEventType(uint16_t typeId) { return typeId < EventDescriptorTable::get().count(); }

const char* describeVerdict(RecordVerdict verdict) {
    switch (verdict) {
    case RecordVerdict::Accept: return "accepted";
    case RecordVerdict::UnknownType: return "unknown type";
    case RecordVerdict::BadLength: return "bad length";
    case RecordVerdict::LocalOnlyType: return "local-only type";
    case RecordVerdict::RefusedType: return "refused type";
    case RecordVerdict::SenderMismatch: return "sender slot is not the peer's";
    case RecordVerdict::NotFromHost: return "not from the host";
    }
    return "?";
}

RecordVerdict checkRecordShape(uint16_t typeId, uint32_t length, uint32_t bufferBytes) {
    const EventDescriptor* type = EventDescriptorTable::get().find(typeId);
    if (!type || !type->onlineManageReceivedEvent) return RecordVerdict::UnknownType;
    if (length > bufferBytes || (length != type->payloadSize && length != type->postedSize))
        return RecordVerdict::BadLength;
    if (!EventDescriptor::isSent(type->routing)) return RecordVerdict::LocalOnlyType;
    if (typeId == BaseEvent<CheatChangeSpeedEvent>::getTypeId()) return RecordVerdict::RefusedType;
    return RecordVerdict::Accept;
}

RecordVerdict checkRecordOrigin(uint16_t typeId, const void* payload, int16_t fromSlot, bool isHost, int16_t hostSlot) {
    int16_t sender = 0;
    std::memcpy(&sender, payload, sizeof(sender));
    const bool synchro = typeId == BaseEvent<SynchroTime>::getTypeId();
    if (isHost) {
        // A record that arrives from slot 2 but names slot 3 in its header stops here.
        if (sender != fromSlot) return RecordVerdict::SenderMismatch;
        // Only the host keeps the clock: a host never takes it from a peer.
        if (synchro) return RecordVerdict::NotFromHost;
        return RecordVerdict::Accept;
    }
    // A negative host slot means no known host; without that test a fromSlot of -1 would match a
    // hostSlot of -1. The header may name another slot than the host's: with host 0, a record from
    // 0 that names slot 2 passes, unless it is a SynchroTime.
    if (hostSlot < 0 || fromSlot != hostSlot) return RecordVerdict::NotFromHost;
    if (synchro && sender != hostSlot) return RecordVerdict::NotFromHost;
    return RecordVerdict::Accept;
}
