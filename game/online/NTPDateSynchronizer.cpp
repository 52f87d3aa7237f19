#include "game/online/NTPDateSynchronizer.h"

#include "engine/core/log/Log.h"
#include "engine/time/TimeMgr.h"

void NTPDateSynchronizer::synchronise() {
    Kesto::TimeMgr* time = getTimeMgr();
    if (!time) return;
    time->beginServerTimeFetch();
    uint32_t seconds = 0;
    std::string error;
    const bool fetched = fetch(seconds, error);
    if (fetched) Kesto::printText("Fetch success: Now : %u\n", seconds);
    else Kesto::printText("Error! %s\n", error.c_str());
    time->finishServerTimeFetch(fetched, seconds);
}

bool NTPDateSynchronizer::fetch(uint32_t&, std::string& error) {
    error = m_host.empty() ? "no time server is configured" : "the network time client is not available";
    return false;
}
