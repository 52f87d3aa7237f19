// The game-event decoder: a peer's byte stream of packets, read by a host and two clients joined
// by loopback transports, checked, relayed and handled.
//
// Input: frames of [from slot (signed byte)][receiving device 0..2][u16 length][packet bytes];
// every fourth frame and the end of the input run a frame update of all three devices.
#include "game/online/LoopbackSession.h"
#include "game/rules/events/EventTypes.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    registerEventTypes();
    LoopbackSession session({0, 1, 2}, 0);
    size_t at = 0;
    int frames = 0;
    while (at + 4 <= size) {
        const auto from = static_cast<int16_t>(static_cast<int8_t>(data[at]));
        const auto to = static_cast<int16_t>(data[at + 1] % 3);
        size_t length = size_t(data[at + 2]) | size_t(data[at + 3]) << 8;
        at += 4;
        length = std::min(length, size - at);
        session.transport(to).receivePacket(from, data + at, length);
        at += length;
        if (++frames % 4 == 0) session.updateAll();
    }
    session.updateAll();
    session.updateAll();
    return 0;
}
