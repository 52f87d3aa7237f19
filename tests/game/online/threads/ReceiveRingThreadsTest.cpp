// The transport's receive ring with its writer (the packets arriving) and its reader (the receive
// step) on two threads: every record comes out whole and in order, the ring wrapping many times.
#include "game/online/GameCenterComMgr.h"
#include "game/world/EventDescriptor.h"
#include "game/rules/events/EventPacket.h"
#include "game/world/EventPayloads.h"
#include "game/rules/events/EventTypes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

using Kesto::MatchPlayer;

namespace {

// A client whose host is "h"; sends go nowhere.
class ClientOfH : public GameCenterComMgr {
public:
    ClientOfH() : GameCenterComMgr(NoLayer{}) {
        setProtocolVersion(11);
        const uint8_t slot[8] = {0, 1, 0, 0, 11, 0, 0, 0};
        receivePacket(sizeof(slot), slot, host());
    }
    static MatchPlayer host() { return MatchPlayer{"h", "h"}; }
    bool hasMatch() const override { return true; }
    std::vector<MatchPlayer> matchPlayers() const override { return {host()}; }
    MatchPlayer localPlayer() const override { return MatchPlayer{"me", "me"}; }
    bool sendPacket(const uint8_t*, size_t, bool, const std::string&) override { return true; }
};

TEST(ReceiveRingThreadsTest, RecordsWrittenOnOneThreadAreReadWholeAndInOrderOnAnother) {
    registerEventTypes();
    ClientOfH transport;
    // Start near the end so that records and headers split there; pings of 16 bytes make 20-byte
    // records, and the ring holds 8 MiB: 600 000 records wrap it once and a half.
    transport.resetRingAt(GameCenterComMgr::kRingBytes - 2);
    constexpr int64_t kRecords = 600000;
    std::thread writer([&] {
        Ping ping = Ping::make(0);
        ping.senderSlot = 0;
        std::vector<uint8_t> packet;
        for (int64_t n = 0; n < kRecords;) {
            ping.time = n;
            encodeEventPacket(BaseEvent<Ping>::getTypeId(), &ping, Ping::kPostedSize, packet);
            const uint64_t drops = transport.getRingDrops();
            transport.receivePacket(static_cast<uint32_t>(packet.size()), packet.data(), ClientOfH::host());
            // A full ring drops the packet: the same one is sent again.
            if (transport.getRingDrops() == drops) ++n;
            else std::this_thread::yield();
        }
    });
    int64_t expected = 0;
    bool whole = true;
    while (expected < kRecords && whole) {
        ReceivedRecordInfo info;
        if (!transport.peekReceived(info)) {
            std::this_thread::yield();
            continue;
        }
        Ping out;
        whole = info.length == Ping::kPostedSize && transport.popReceived(&out, sizeof(out)) == Ping::kPostedSize && out.time == expected;
        ++expected;
    }
    writer.join();
    EXPECT_TRUE(whole) << "record " << expected - 1;
    EXPECT_EQ(expected, kRecords);
    EXPECT_EQ(transport.getRingFill(), 0);
}

} // namespace
