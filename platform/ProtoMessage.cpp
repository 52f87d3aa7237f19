/*
 * Builds and reads the test messages as raw bytes, assembling each number byte by byte so that the
 * layout stays little-endian whatever the host's byte order. The make functions start from a
 * zeroed buffer with its header in place and then add only their own payload. The read functions
 * check the size before they touch a byte, so null or short input gives false or an empty string.
 */
#include "platform/ProtoMessage.h"

#include <cstring>
#include <type_traits>

namespace Kesto {

namespace {

template <typename T>
T loadLe(const uint8_t* p) {
    T value = 0;
    // Each byte is widened to T before the shift, as a shift by 56 would not fit an int. Bytes 34
    // 12 (hex) give 0x34 | 0x12 << 8 = 0x1234.
    for (size_t i = 0; i < sizeof(T); ++i) value = static_cast<T>(value | (static_cast<T>(p[i]) << (8 * i)));
    return value;
}

template <typename T>
void storeLe(uint8_t* p, T value) {
    using U = std::make_unsigned_t<T>;
    const U bits = static_cast<U>(value);
    for (size_t i = 0; i < sizeof(T); ++i) p[i] = static_cast<uint8_t>(bits >> (8 * i));
}

std::vector<uint8_t> withHeader(size_t size, int32_t type) {
    std::vector<uint8_t> bytes(size, 0);
    ProtoMessage header;
    header.type = type;
    header.write(bytes.data());
    return bytes;
}

} // namespace

bool ProtoMessage::read(const uint8_t* bytes, size_t size, ProtoMessage& out) {
    if (!bytes || size < kHeaderSize) return false;
    out.sequence = static_cast<int32_t>(loadLe<uint32_t>(bytes));
    out.type = static_cast<int32_t>(loadLe<uint32_t>(bytes + 4));
    out.timeMs = static_cast<int64_t>(loadLe<uint64_t>(bytes + 8));
    out.reserved = static_cast<int64_t>(loadLe<uint64_t>(bytes + 16));
    return true;
}

void ProtoMessage::write(uint8_t* bytes) const {
    storeLe(bytes, sequence);
    storeLe(bytes + 4, type);
    storeLe(bytes + 8, timeMs);
    storeLe(bytes + 16, reserved);
}

std::vector<uint8_t> ProtoMessage::makeText(int32_t letters) {
    const size_t count = letters > 0 ? static_cast<size_t>(letters) : 0;
    // The extra byte keeps the zero of withHeader and ends the text: 3 letters take 24 + 3 + 1 =
    // 28 bytes.
    std::vector<uint8_t> bytes = withHeader(kHeaderSize + count + 1, Text);
    for (size_t i = 0; i < count; ++i) bytes[kHeaderSize + i] = static_cast<uint8_t>('a' + i % 26);
    return bytes;
}

std::vector<uint8_t> ProtoMessage::makePing() { return withHeader(kHeaderSize, Ping); }

std::vector<uint8_t> ProtoMessage::makePong(int64_t pingTimeMs) {
    std::vector<uint8_t> bytes = withHeader(kPongSize, Pong);
    storeLe(bytes.data() + kHeaderSize, pingTimeMs);
    return bytes;
}

bool ProtoMessage::readPongTime(const uint8_t* bytes, size_t size, int64_t& pingTimeMs) {
    ProtoMessage header;
    // read must come first, since it fills header.type; it vouches for 24 bytes only, hence the
    // second size test.
    if (!read(bytes, size, header) || header.type != Pong || size < kPongSize) return false;
    pingTimeMs = static_cast<int64_t>(loadLe<uint64_t>(bytes + kHeaderSize));
    return true;
}

std::string ProtoMessage::readText(const uint8_t* bytes, size_t size) {
    if (!bytes || size <= kHeaderSize) return std::string();
    const char* text = reinterpret_cast<const char*>(bytes + kHeaderSize);
    const size_t room = size - kHeaderSize;
    const void* end = std::memchr(text, 0, room);
    return std::string(text, end ? static_cast<size_t>(static_cast<const char*>(end) - text) : room);
}

} // namespace Kesto
