/*
 * Asks a time server over UDP from one worker thread and reports the corrected wall-clock time.
 * The caller's side and the worker meet only in the members guarded by m_mutex: fetch stores the
 * callbacks, raises m_requested and wakes run, which takes them over, calls exchange without the
 * lock and then calls one of them. exchange builds a request with a partly random stamp and drops
 * datagrams until parseReply accepts one or the deadline passes. start has to come before fetch,
 * and m_stop ends both the idle wait and the wait for an answer.
 */
#include "platform/SNTPClient.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <random>

namespace Kesto {

namespace {

// Stamps travel most significant byte first, so each step moves what has been read up by one byte.
uint64_t readStamp(const uint8_t* p) {
    uint64_t value = 0;
    for (int i = 0; i < 8; ++i) value = (value << 8) | p[i];
    return value;
}

void writeStamp(uint8_t* p, uint64_t value) {
    for (int i = 7; i >= 0; --i) {
        p[i] = static_cast<uint8_t>(value & 0xff);
        value >>= 8;
    }
}

int64_t wallClockMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Only family, port and address count. A plain memcmp of the structures would also compare padding
// and, for IPv6, the flow label and scope, which may differ for the same server.
bool sameEndpoint(const sockaddr_storage& a, socklen_t aLength, const sockaddr* b, socklen_t bLength) {
    if (a.ss_family != b->sa_family) return false;
    if (a.ss_family == AF_INET) {
        if (aLength < socklen_t(sizeof(sockaddr_in)) || bLength < socklen_t(sizeof(sockaddr_in))) return false;
        const auto* x = reinterpret_cast<const sockaddr_in*>(&a);
        const auto* y = reinterpret_cast<const sockaddr_in*>(b);
        return x->sin_port == y->sin_port && x->sin_addr.s_addr == y->sin_addr.s_addr;
    }
    if (a.ss_family == AF_INET6) {
        if (aLength < socklen_t(sizeof(sockaddr_in6)) || bLength < socklen_t(sizeof(sockaddr_in6))) return false;
        const auto* x = reinterpret_cast<const sockaddr_in6*>(&a);
        const auto* y = reinterpret_cast<const sockaddr_in6*>(b);
        return x->sin6_port == y->sin6_port && std::memcmp(&x->sin6_addr, &y->sin6_addr, sizeof(in6_addr)) == 0;
    }
    return false;
}

struct AddressList {
    addrinfo* head = nullptr;
    ~AddressList() {
        if (head) freeaddrinfo(head);
    }
};

struct Socket {
    int fd = -1;
    ~Socket() {
        if (fd >= 0) ::close(fd);
    }
};

} // namespace

SNTPClient::~SNTPClient() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Set under the lock so that the worker cannot test its wait condition, miss the change
        // and then sleep through the notification.
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) m_thread.join();
}

void SNTPClient::start(const std::string& host, uint16_t port) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_started) return;
    m_host = host;
    m_port = port;
    m_started = true;
    // The new thread first needs m_mutex, so it waits until start has finished and sees the host
    // and port complete.
    m_thread = std::thread(&SNTPClient::run, this);
}

bool SNTPClient::isStarted() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_started;
}

bool SNTPClient::fetch(Success onSuccess, Failure onFailure) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // m_requested covers the time until the worker wakes, m_fetching the exchange itself.
        // There is one pair of callback slots, so a second request in either phase would overwrite
        // the first one's callbacks.
        if (!m_started || m_stop || m_requested || m_fetching) return false;
        m_onSuccess = std::move(onSuccess);
        m_onFailure = std::move(onFailure);
        m_requested = true;
    }
    m_wake.notify_all();
    return true;
}

bool SNTPClient::isFetching() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requested || m_fetching;
}

void SNTPClient::setTimeoutMs(int32_t timeoutMs) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Takes effect with the next exchange, which copies the value when it begins; 0 or a negative
    // value becomes 1 ms.
    m_timeoutMs = std::max<int32_t>(1, timeoutMs);
}

void SNTPClient::run() {
    for (;;) {
        Success onSuccess;
        Failure onFailure;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stop || m_requested; });
            if (m_stop) return;
            // Both flags change under one lock, so isFetching never reads false between the
            // request and its exchange.
            m_requested = false;
            m_fetching = true;
            onSuccess = std::move(m_onSuccess);
            onFailure = std::move(m_onFailure);
        }
        int64_t unixMs = 0;
        std::string why;
        const bool ok = exchange(unixMs, why);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // A stop during the exchange drops the result, whichever way it went, and ends the
            // thread without a callback.
            if (m_stop) return;
        }
        // The flag drops before the callback so that a callback may ask again.
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_fetching = false;
        }
        // No lock is held here, so the callback can call fetch or isFetching without blocking on
        // m_mutex.
        if (ok && onSuccess) onSuccess(unixMs);
        else if (!ok && onFailure) onFailure(why);
    }
}

bool SNTPClient::exchange(int64_t& unixMs, std::string& why) {
    std::string host;
    uint16_t port = 0;
    int32_t timeoutMs = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Copies let the name lookup and the network wait run without the lock, so other threads
        // can still call the client meanwhile.
        host = m_host;
        port = m_port;
        timeoutMs = m_timeoutMs;
    }
    if (host.empty()) {
        why = "no time server is configured";
        return false;
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_flags = AI_NUMERICSERV;
    AddressList addresses;
    const std::string service = std::to_string(port);
    const int resolved = getaddrinfo(host.c_str(), service.c_str(), &hints, &addresses.head);
    if (resolved != 0 || !addresses.head) {
        why = "cannot resolve " + host + ": " + gai_strerror(resolved);
        return false;
    }
    const addrinfo* server = addresses.head;
    Socket socket;
    socket.fd = ::socket(server->ai_family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (socket.fd < 0) {
        why = std::string("cannot open a socket: ") + std::strerror(errno);
        return false;
    }

    // Our transmit time with a random fraction: the server must echo exactly this stamp.
    std::random_device entropy;
    // The seconds stay real and the low 32 bits are replaced by random ones. parseReply compares
    // all 64 bits, so a late answer to an earlier request does not match.
    const uint64_t originate = (toStamp(wallClockMs()) & 0xFFFFFFFF00000000ULL) | entropy();
    uint8_t request[kPacketSize];
    buildRequest(originate, request);
    // The steady clock measures both the deadline and the round trip, so a change of the system
    // time during the exchange distorts neither.
    const auto sent = std::chrono::steady_clock::now();
    if (::sendto(socket.fd, request, sizeof(request), 0, server->ai_addr, server->ai_addrlen) !=
        static_cast<ssize_t>(sizeof(request))) {
        why = std::string("cannot send to ") + host + ": " + std::strerror(errno);
        return false;
    }

    const auto deadline = sent + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stop) {
                why = "the client stopped";
                return false;
            }
        }
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) break;
        // Short waits keep the thread responsive to a stop.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
        pollfd waiting{socket.fd, POLLIN, 0};
        // With 250 ms left the waits are at most 100, 100 and 50 ms, and m_stop is checked again
        // before each one.
        const int ready = ::poll(&waiting, 1, static_cast<int>(std::min<int64_t>(left, 100)));
        if (ready < 0 && errno != EINTR) {
            why = std::string("waiting for the answer failed: ") + std::strerror(errno);
            return false;
        }
        if (ready <= 0) continue;
        uint8_t reply[512];
        sockaddr_storage from{};
        socklen_t fromLength = sizeof(from);
        const ssize_t size =
            ::recvfrom(socket.fd, reply, sizeof(reply), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (size < 0) continue;
        if (!sameEndpoint(from, fromLength, server->ai_addr, server->ai_addrlen)) continue;
        int64_t serverMs = 0;
        // A refused reply does not end the fetch: the loop goes on listening for the right one
        // until the same deadline.
        if (!parseReply(reply, static_cast<size_t>(size), originate, serverMs)) continue;
        // Half the round trip has passed since the server stamped its answer.
        const auto roundTrip =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sent).count();
        // A server time of 1000000 with a round trip of 80 ms gives 1000040, taking both
        // directions as equally long.
        unixMs = serverMs + roundTrip / 2;
        return true;
    }
    why = "no answer from " + host + ":" + service + " within " + std::to_string(timeoutMs) + " ms";
    return false;
}

void SNTPClient::buildRequest(uint64_t transmitStamp, uint8_t* packet) {
    std::memset(packet, 0, kPacketSize);
    // (4 << 3) | 3 is 35: the version sits in bits 3 to 5, the mode in the lowest three.
    packet[0] = (4 << 3) | 3; // version 4, client
    // A server copies this field into bytes 24 to 31 of its answer, where parseReply looks for it.
    writeStamp(packet + 40, transmitStamp);
}

bool SNTPClient::parseReply(const uint8_t* packet, size_t size, uint64_t originate, int64_t& unixMs, std::string* why) {
    auto refuse = [why](const char* reason) {
        if (why) *why = reason;
        return false;
    };
    if (!packet || size < kPacketSize) return refuse("the reply is too short");
    // Mode 4 marks a server's answer, so an echoed copy of the request, with mode 3, is refused.
    if ((packet[0] & 0x07) != 4) return refuse("the reply is not from a server");
    const uint8_t stratum = packet[1];
    if (stratum == 0 || stratum > 15) return refuse("the server is not synchronised");
    if (readStamp(packet + 24) != originate) return refuse("the reply answers another request");
    const uint64_t transmit = readStamp(packet + 40);
    if (transmit == 0) return refuse("the reply carries no time");
    unixMs = toUnixMs(transmit);
    return true;
}

uint64_t SNTPClient::toStamp(int64_t unixMs) {
    const int64_t seconds = unixMs / 1000 + kEpochOffset;
    const int64_t ms = unixMs % 1000;
    // The fraction counts in units of 1/2^32 second: 500 ms gives (500 << 32) / 1000 = 0x80000000.
    const uint64_t fraction = (static_cast<uint64_t>(ms) << 32) / 1000;
    // Seconds that need more than 32 bits lose their upper part in the shift; toUnixMs restores it
    // by choosing the era.
    return (static_cast<uint64_t>(seconds) << 32) | (fraction & 0xFFFFFFFFULL);
}

int64_t SNTPClient::toUnixMs(uint64_t stamp) {
    int64_t seconds = static_cast<int64_t>(stamp >> 32);
    // Stamps with the top bit clear belong to the era that starts in 2036.
    if ((seconds & 0x80000000LL) == 0) seconds += 0x100000000LL;
    // Adding half a unit rounds to the nearest millisecond, which undoes the truncation in
    // toStamp: 1 ms is stored as 4294967, and a plain shift would turn it back into 0. A result of
    // 1000 simply carries into the next second through the sum below.
    const int64_t fractionMs = static_cast<int64_t>(((stamp & 0xFFFFFFFFULL) * 1000 + 0x80000000ULL) >> 32);
    return (seconds - kEpochOffset) * 1000 + fractionMs;
}

} // namespace Kesto
