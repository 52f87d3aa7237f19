#pragma once
// Fetches the server time from a network time server. The server is a setting; without one the
// fetch fails at once and the time manager keeps trusting nothing but its own clock.

#include "engine/time/DateSynchronizer.h"

#include <cstdint>
#include <string>

class NTPDateSynchronizer : public Kesto::DateSynchronizer {
public:
    void synchronise() override;

    void setServer(const std::string& host, uint16_t port = 123) {
        m_host = host;
        m_port = port;
    }
    const std::string& getHost() const { return m_host; }

protected:
    // Asks the server for the time (seconds since 1970); false with a reason on failure.
    virtual bool fetch(uint32_t& secondsSince1970, std::string& error);

private:
    std::string m_host;
    uint16_t m_port = 123;
};
