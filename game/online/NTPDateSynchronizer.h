#pragma once
// Fetches the server time from a network time server through the synchroniser's time client,
// which answers on its own thread. The server is a setting; without one the fetch fails at once
// and the time manager never gets a network time.

#include "engine/time/DateSynchronizer.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Kesto {
class SNTPClient;
}

class NTPDateSynchronizer : public Kesto::DateSynchronizer {
public:
    static constexpr uint16_t kDefaultPort = 123;

    NTPDateSynchronizer();
    // Stops the time client first: an answer still coming is dropped.
    ~NTPDateSynchronizer() override;

    // Clears the time manager's fetched flag and asks the client for the time, unless a fetch is
    // already running (with no server named, it fails at once). On success the fetched time (whole seconds since 1970) is stored before
    // the flag is set again; on failure the flag is set again with no time.
    void synchronise() override;

    // Only the server named before the first fetch is used for the run.
    void setServer(const std::string& host, uint16_t port = kDefaultPort) {
        m_host = host;
        m_port = port;
    }
    const std::string& getHost() const { return m_host; }
    uint16_t getPort() const { return m_port; }
    // How long one fetch waits for its answer.
    void setTimeoutMs(int32_t timeoutMs);

private:
    std::unique_ptr<Kesto::SNTPClient> m_client;
    std::string m_host;
    uint16_t m_port = kDefaultPort;
    bool m_toldClockOff = false;
};
