#include "game/online/NTPDateSynchronizer.h"

#include "engine/core/log/Log.h"
#include "engine/core/time/TimeMgr.h"

void NTPDateSynchronizer::synchronise() {
    Kesto::TimeMgr* time = getTimeMgr();
    if (!time) return;
    time->setSynchronised(false);
    uint32_t seconds = 0;
    std::string error;
    if (fetch(seconds, error)) {
        time->setServerTime(seconds);
        Kesto::printText("Fetch success: Now : %u\n", seconds);
    } else {
        Kesto::printText("Error! %s\n", error.c_str());
    }
    time->setSynchronised(true);
}

bool NTPDateSynchronizer::fetch(uint32_t&, std::string& error) {
    error = m_host.empty() ? "no time server is configured" : "the network time client is not available";
    return false;
}
