#pragma once
// The match layer's test messages. Every message starts with a 24-byte header (little-endian):
// 0 sequence number (i32), 4 type (i32: 0 text, 1 ping, 2 pong), 8 send time in wall-clock
// milliseconds (i64), 16 zero (i64). A text message goes on with its letters and a terminating
// zero; a pong is 32 bytes, the header then the send time of the ping it answers (i64).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Kesto {

struct ProtoMessage {
    static constexpr size_t kHeaderSize = 24;
    static constexpr size_t kPongSize = 32;
    enum Type : int32_t { Text = 0,
                          Ping = 1,
                          Pong = 2 };

    int32_t sequence = 0;
    int32_t type = 0;
    int64_t timeMs = 0;
    int64_t reserved = 0;

    // The header of a received message; false when the bytes are shorter than the header.
    static bool read(const uint8_t* bytes, size_t size, ProtoMessage& out);
    // Writes the header into the first 24 bytes of a buffer at least that long.
    void write(uint8_t* bytes) const;

    // A text message of n letters "a" to "z" repeating from "a", zero-terminated (n + 25 bytes);
    // n below 0 counts as 0. Sequence and time are left 0.
    static std::vector<uint8_t> makeText(int32_t letters);
    static std::vector<uint8_t> makePing();
    static std::vector<uint8_t> makePong(int64_t pingTimeMs);

    // The ping time a pong carries; false for anything but a pong of at least 32 bytes.
    static bool readPongTime(const uint8_t* bytes, size_t size, int64_t& pingTimeMs);
    // The text after the header, ending at its terminator or, without one, at the received length.
    static std::string readText(const uint8_t* bytes, size_t size);
};

} // namespace Kesto
