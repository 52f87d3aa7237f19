#pragma once
// A simple network time client: one server, asked over UDP on a thread of the client's own. A
// fetch sends one request and waits, with a time-out, for an answer that really answers it; every
// other datagram (too short, not from a server, unsynchronised, without a time, answering another
// request, or sent from another address or port) is ignored. The outcome reaches one of the two
// callbacks, on the client's thread.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace Kesto {

class SNTPClient {
public:
    using Success = std::function<void(int64_t unixMs)>;
    using Failure = std::function<void(const std::string& why)>;

    static constexpr size_t kPacketSize = 48;
    static constexpr int32_t kDefaultTimeoutMs = 3000;
    // Seconds from 1900-01-01 (the protocol's epoch) to 1970-01-01.
    static constexpr int64_t kEpochOffset = 2208988800LL;

    SNTPClient() = default;
    // Stops the thread: a fetch still running ends at once and calls neither callback.
    ~SNTPClient();
    SNTPClient(const SNTPClient&) = delete;
    SNTPClient& operator=(const SNTPClient&) = delete;

    // Names the server and starts the thread; only the first call counts.
    void start(const std::string& host, uint16_t port);
    bool isStarted() const;
    // Starts a fetch unless one is running (then false, and the running one answers). False too
    // before start.
    bool fetch(Success onSuccess, Failure onFailure);
    bool isFetching() const;
    void setTimeoutMs(int32_t timeoutMs);

    // A client request whose transmit time is the given stamp (the server echoes it back).
    static void buildRequest(uint64_t transmitStamp, uint8_t* packet);
    // Whether a reply answers the request sent with originate; its transmit time on success, the
    // reason otherwise.
    static bool parseReply(const uint8_t* packet, size_t size, uint64_t originate, int64_t& unixMs,
                           std::string* why = nullptr);
    // 64-bit protocol stamps (seconds since 1900 in the high word, binary fraction in the low one),
    // read in the era that keeps them closest to 1970-2106.
    static uint64_t toStamp(int64_t unixMs);
    static int64_t toUnixMs(uint64_t stamp);

private:
    void run();
    bool exchange(int64_t& unixMs, std::string& why);

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::thread m_thread;
    std::string m_host;
    uint16_t m_port = 123;
    int32_t m_timeoutMs = kDefaultTimeoutMs;
    bool m_started = false;
    bool m_stop = false;
    bool m_requested = false;
    bool m_fetching = false;
    Success m_onSuccess;
    Failure m_onFailure;
};

} // namespace Kesto
