#pragma once
// Helpers for match layer tests: a clock the test drives, a listener that records what it hears,
// a free discovery port of the test's own, a raw socket on that port, and a frame loop.

#include "engine/time/TimeMgr.h"
#include "platform/GameCenterListener.h"
#include "platform/MatchDatagram.h"
#include "platform/ProtoGameCenter.h"

#include <arpa/inet.h>
#include <chrono>
#include <functional>
#include <netinet/in.h>
#include <random>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace MatchTest {

// Milliseconds move only when the test says; the wall clock is the real one.
class DrivenClock : public Kesto::TimeMgr {
public:
    void init() override {}
    void close() override {}
    int64_t getTimeMs() override { return now; }
    int64_t getSystemTimeUs() override {
        return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    }
    int64_t now = 1000;
};

struct Recorder : Kesto::GameCenterListener {
    struct Packet {
        std::vector<uint8_t> bytes;
        std::string from;
    };
    void onMatchRequestFailed() override { events.push_back("failed"); }
    void onMatchRequestCanceled() override { events.push_back("canceled"); }
    void onMatchRequestSucceed() override { events.push_back("succeed"); }
    void OnPlayersValidationError(bool keep) override { events.push_back(keep ? "validation:keep" : "validation"); }
    void onServerFound() override { events.push_back("server"); }
    void clientDidConnect(const Kesto::MatchPlayer& player) override { events.push_back("connect:" + player.playerId); }
    void clientDidDisconnect(const Kesto::MatchPlayer& player) override { events.push_back("disconnect:" + player.playerId); }
    void receivePacket(uint32_t size, const uint8_t* bytes, const Kesto::MatchPlayer& sender) override {
        packets.push_back(Packet{std::vector<uint8_t>(bytes, bytes + size), sender.playerId});
    }
    bool heard(const std::string& event) const {
        for (const std::string& e : events)
            if (e == event) return true;
        return false;
    }
    std::vector<std::string> events;
    std::vector<Packet> packets;
};

// A UDP port nobody uses right now, so that parallel runs never meet.
inline uint16_t freeUdpPort() {
    const int s = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    bind(s, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    socklen_t length = sizeof(address);
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    close(s);
    return ntohs(address.sin_port);
}

inline uint64_t randomRoom() {
    std::random_device device;
    return (static_cast<uint64_t>(device()) << 32) | device();
}

inline Kesto::MatchLayerSettings settingsOnPort(uint16_t port) {
    Kesto::MatchLayerSettings settings;
    settings.discoveryPort = port;
    settings.lanBroadcast = false;
    return settings;
}

// A plain socket on the discovery port: hears what the layers announce and sends what a test makes up.
class RawDiscovery {
public:
    explicit RawDiscovery(uint16_t port) : m_port(port) {
        m_socket = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
        const int on = 1;
        setsockopt(m_socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
        setsockopt(m_socket, SOL_SOCKET, SO_BROADCAST, &on, sizeof(on));
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_ANY);
        address.sin_port = htons(port);
        bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    }
    ~RawDiscovery() { close(m_socket); }
    void send(const std::vector<uint8_t>& bytes) {
        sockaddr_in target{};
        target.sin_family = AF_INET;
        target.sin_addr.s_addr = htonl(0x7FFFFFFFu);
        target.sin_port = htons(m_port);
        sendto(m_socket, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&target), sizeof(target));
    }
    // Every datagram waiting.
    std::vector<std::vector<uint8_t>> drain() {
        std::vector<std::vector<uint8_t>> out;
        uint8_t buffer[4096];
        for (;;) {
            const ssize_t size = recv(m_socket, buffer, sizeof(buffer), 0);
            if (size < 0) break;
            out.emplace_back(buffer, buffer + size);
        }
        return out;
    }
    // The requests among the waiting datagrams.
    std::vector<Kesto::MatchDatagram::RequestInfo> requests() {
        std::vector<Kesto::MatchDatagram::RequestInfo> out;
        for (const auto& bytes : drain()) {
            Kesto::MatchDatagram::RequestInfo request;
            if (Kesto::MatchDatagram::decode(bytes.data(), bytes.size(), request)) out.push_back(request);
            Kesto::MatchDatagram::ProposalInfo proposal;
            if (Kesto::MatchDatagram::decode(bytes.data(), bytes.size(), proposal)) proposals.push_back(proposal);
        }
        return out;
    }
    std::vector<Kesto::MatchDatagram::ProposalInfo> proposals;

private:
    int m_socket = -1;
    uint16_t m_port = 0;
};

// Runs frames (each layer's exec, the driven clock one step on, a short real pause) until done
// answers true or limitMs of driven time have passed; returns the driven time it took.
inline int64_t runFrames(const std::vector<Kesto::ProtoGameCenter*>& layers, DrivenClock& clock, int64_t limitMs,
                         const std::function<bool()>& done, int64_t stepMs = 16) {
    const int64_t start = clock.now;
    while (clock.now - start < limitMs) {
        for (Kesto::ProtoGameCenter* layer : layers) layer->exec();
        if (done && done()) break;
        clock.now += stepMs;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return clock.now - start;
}

} // namespace MatchTest
