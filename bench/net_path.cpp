// Character states per second through the whole receive path of the peer transport against raw
// ENet carrying the same packets, in one run on 127.0.0.1.
//
//   bench_net_path [SECONDS]
//       Each path sends 56-byte character states from one ENet host to another over the loopback
//       for SECONDS (default 2) on the reliable channel, 256 per batch, and counts what arrives:
//       raw ENet hands the packet bytes over and drops them; the transport path encodes each state
//       as a game-event packet, sends it, checks it on arrival, writes it into the receive ring,
//       peeks and pops it, and copies the payload back into a character state. The two paths run
//       twice, alternating; each keeps its better rate. Prints both rates and their ratio.

#include "game/online/GameCenterComMgr.h"
#include "game/world/EventDescriptor.h"
#include "game/rules/events/EventPacket.h"
#include "game/rules/events/EventTypes.h"
#include "game/world/CharacterStateEvent.h"

#include <enet/enet.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Kesto::MatchPlayer;

// A client transport whose host is the sender of the packets handed to it.
class ReceivingComMgr : public GameCenterComMgr {
public:
    ReceivingComMgr() : GameCenterComMgr(NoLayer{}) {
        setProtocolVersion(11);
        const uint8_t slot[8] = {0, 1, 0, 0, 11, 0, 0, 0};
        receivePacket(sizeof(slot), slot, host());
    }
    static MatchPlayer host() { return MatchPlayer{"host", "host"}; }
    bool hasMatch() const override { return true; }
    std::vector<MatchPlayer> matchPlayers() const override { return {host()}; }
    MatchPlayer localPlayer() const override { return MatchPlayer{"me", "me"}; }
    bool sendPacket(const uint8_t*, size_t, bool, const std::string&) override { return true; }
};

struct Link {
    ENetHost* sender = nullptr;
    ENetHost* receiver = nullptr;
    ENetPeer* toReceiver = nullptr;

    bool open() {
        ENetAddress address{};
        enet_address_set_host(&address, "127.0.0.1");
        address.port = 0;
        receiver = enet_host_create(&address, 1, 2, 0, 0);
        sender = enet_host_create(nullptr, 1, 2, 0, 0);
        if (!receiver || !sender) return false;
        ENetAddress bound{};
        enet_socket_get_address(receiver->socket, &bound);
        enet_address_set_host(&bound, "127.0.0.1");
        toReceiver = enet_host_connect(sender, &bound, 2, 0);
        bool up = false, accepted = false;
        for (int i = 0; i < 400 && !(up && accepted); ++i) {
            ENetEvent event;
            while (enet_host_service(sender, &event, 1) > 0) up = up || event.type == ENET_EVENT_TYPE_CONNECT;
            while (enet_host_service(receiver, &event, 1) > 0) accepted = accepted || event.type == ENET_EVENT_TYPE_CONNECT;
        }
        return up && accepted;
    }
    void close() {
        if (sender) enet_host_destroy(sender);
        if (receiver) enet_host_destroy(receiver);
    }
};

// States received per second: batches of packets sent, then received, for the given time.
template <class Send, class Receive>
double measure(Link& link, double seconds, Send send, Receive receive) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    uint64_t received = 0;
    while (std::chrono::duration<double>(Clock::now() - start).count() < seconds) {
        for (int i = 0; i < 256; ++i) send();
        enet_host_flush(link.sender);
        ENetEvent event;
        int idle = 0;
        while (idle < 2) {
            bool any = false;
            while (enet_host_service(link.receiver, &event, 0) > 0) {
                if (event.type != ENET_EVENT_TYPE_RECEIVE) continue;
                received += receive(event.packet->data, event.packet->dataLength) ? 1 : 0;
                enet_packet_destroy(event.packet);
                any = true;
            }
            enet_host_service(link.sender, &event, 0);
            idle = any ? 0 : idle + 1;
        }
    }
    return static_cast<double>(received) / std::chrono::duration<double>(Clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 2.0;
    if (!(seconds > 0.0)) {
        std::fputs("usage: bench_net_path [SECONDS]\n", stderr);
        return 2;
    }
    registerEventTypes();
    if (enet_initialize() != 0) return 1;
    Link link;
    if (!link.open()) {
        std::fputs("the loopback link could not be opened\n", stderr);
        return 1;
    }
    CharacterStateEvent state = CharacterStateEvent::make();
    state.senderSlot = 0;
    state.guid = 42;
    const uint16_t type = BaseEvent<CharacterStateEvent>::getTypeId();
    std::vector<uint8_t> packet;
    encodeEventPacket(type, &state, CharacterStateEvent::kPostedSize, packet);
    const std::vector<uint8_t> rawBytes = packet;

    // Each path runs twice, alternating, and keeps its better rate.
    double raw = 0.0, path = 0.0;
    ReceivingComMgr transport;
    CharacterStateEvent out;
    uint8_t buffer[512];
    for (int round = 0; round < 2; ++round) {
        raw = std::max(raw, measure(
                                link, seconds,
                                [&] { enet_peer_send(link.toReceiver, 0, enet_packet_create(rawBytes.data(), rawBytes.size(), ENET_PACKET_FLAG_RELIABLE)); },
                                [](const uint8_t*, size_t) { return true; }));
        path = std::max(path, measure(
                                  link, seconds,
                                  [&] {
                                      ++state.timeStamp;
                                      encodeEventPacket(type, &state, CharacterStateEvent::kPostedSize, packet);
                                      enet_peer_send(link.toReceiver, 0, enet_packet_create(packet.data(), packet.size(), ENET_PACKET_FLAG_RELIABLE));
                                  },
                                  [&](const uint8_t* data, size_t size) {
                                      transport.receivePacket(static_cast<uint32_t>(size), data, ReceivingComMgr::host());
                                      ReceivedRecordInfo info;
                                      if (!transport.peekReceived(info) || info.typeId != type) return false;
                                      const uint32_t n = transport.popReceived(buffer, sizeof(buffer));
                                      if (n != CharacterStateEvent::kPostedSize) return false;
                                      std::memcpy(static_cast<void*>(&out), buffer, sizeof(out));
                                      return out.guid == 42;
                                  }));
    }

    std::printf("raw ENet:            %.0f character states per second\n", raw);
    std::printf("transport path:      %.0f character states per second\n", path);
    std::printf("ratio path / raw:    %.3f\n", raw > 0.0 ? path / raw : 0.0);
    link.close();
    enet_deinitialize();
    return 0;
}
