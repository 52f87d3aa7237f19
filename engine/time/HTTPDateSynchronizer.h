#pragma once
// Server time over HTTP(S): asks a time service's zone endpoint for JSON carrying "unixtime", and
// when that fails a second service answering plain seconds since 1970. The two services' base
// addresses are settings (scheme, host and optional port, e.g. "https://time.example.org"); there
// is no built-in host. Plain http is accepted only for the loopback host.
// The fetch runs on a worker thread; the time manager's fields are atomic for that reason.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "engine/time/DateSynchronizer.h"

namespace Kesto {

class HTTPDateSynchronizer : public DateSynchronizer {
public:
    static constexpr const char* kZonePath = "/api/timezone/Europe/London";
    static constexpr const char* kSecondsPath = "/time/seconds-since-unix-epoch.php";
    // Replies outside [kMinServerTime, UINT32_MAX] are refused: the server time is 32-bit and a
    // value before 2000-01-01 is no real clock.
    static constexpr int64_t kMinServerTime = 946684800;
    static constexpr size_t kMaxReplyBytes = 64 * 1024;

    HTTPDateSynchronizer() = default;
    // Stops and waits for a running fetch.
    ~HTTPDateSynchronizer() override;
    HTTPDateSynchronizer(const HTTPDateSynchronizer&) = delete;
    HTTPDateSynchronizer& operator=(const HTTPDateSynchronizer&) = delete;

    // Starts a fetch unless one is running; does nothing without a time manager.
    void synchronise() override;

    // Base addresses of the zone service and of the plain-seconds service. Answers false (and
    // keeps the previous ones) when an address is neither https nor loopback http.
    bool setServiceAddresses(const std::string& zoneService, const std::string& secondsService);
    // Per-request limit, connection included.
    void setTimeoutMs(long ms) { m_timeoutMs.store(ms); }

    // Blocks until the running fetch (if any) has ended.
    void wait();
    bool isFetching() const { return m_fetching.load(); }

    // Reply parsers: true with the time in out for a well-formed, plausible reply.
    static bool parseZoneReply(const std::string& body, uint32_t& out);
    static bool parseSecondsReply(const std::string& body, uint32_t& out);
    static bool isAcceptedAddress(const std::string& address);

private:
    void run(std::string zoneUrl, std::string secondsUrl);
    bool httpGet(const std::string& url, std::string& body);

    std::mutex m_mutex; // guards the addresses and the thread object
    std::string m_zoneService;
    std::string m_secondsService;
    std::atomic<long> m_timeoutMs{10000};
    std::thread m_thread;
    std::atomic<bool> m_fetching{false};
    std::atomic<bool> m_stopping{false};
};

} // namespace Kesto
