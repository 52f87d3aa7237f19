/*
 * Passes the time manager's request to the time client and the answer back. A fetch that has begun
 * is finished at once when no host is set or the client refuses it, otherwise by the callback that
 * answers.
 */
#include "game/online/NTPDateSynchronizer.h"

#include "engine/core/log/Log.h"
#include "engine/time/TimeMgr.h"
#include "platform/SNTPClient.h"

NTPDateSynchronizer::NTPDateSynchronizer() : m_client(std::make_unique<Kesto::SNTPClient>()) {}

// As the first member the client would be destroyed last; the reset stops it while the others
// still exist.
NTPDateSynchronizer::~NTPDateSynchronizer() { m_client.reset(); }

void NTPDateSynchronizer::setTimeoutMs(int32_t timeoutMs) { m_client->setTimeoutMs(timeoutMs); }

void NTPDateSynchronizer::synchronise() {
    Kesto::TimeMgr* time = getTimeMgr();
    if (!time) return;
    if (m_client->isFetching()) return; // the running fetch answers
    time->beginServerTimeFetch();
    if (m_host.empty()) {
        // No time server is the default set-up, not a fault: the verbose trace says so once.
        if (!m_toldClockOff && Kesto::isVerbose())
            Kesto::logMessage("[app] network clock off: no time server is configured\n");
        m_toldClockOff = true;
        time->finishServerTimeFetch(false, 0);
        return;
    }
    m_client->start(m_host, m_port);
    const bool asked = m_client->fetch(
        [time](int64_t unixMs) {
            const int64_t seconds = unixMs / 1000;
            // Zero means no time to NetworkClock, so it counts as a failure: 999 ms gives 0 and
            // fails, 1999 ms gives 1.
            if (seconds <= 0 || seconds > int64_t(UINT32_MAX)) {
                Kesto::printText("Error! %s\n", "the server's time is out of range");
                time->finishServerTimeFetch(false, 0);
                return;
            }
            Kesto::printText("Fetch success: Now : %lld\n", static_cast<long long>(seconds));
            time->finishServerTimeFetch(true, static_cast<uint32_t>(seconds));
        },
        [time](const std::string& why) {
            Kesto::printText("Error! %s\n", why.c_str());
            time->finishServerTimeFetch(false, 0);
        });
    if (!asked) time->finishServerTimeFetch(false, 0);
}
