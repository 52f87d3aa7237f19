// The replies of the two time services: a JSON zone reply and a plain seconds reply.
#include "engine/time/HTTPDateSynchronizer.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string body(reinterpret_cast<const char*>(data), size);
    uint32_t seconds = 0;
    if (Kesto::HTTPDateSynchronizer::parseZoneReply(body, seconds) && seconds < Kesto::HTTPDateSynchronizer::kMinServerTime)
        std::abort(); // an implausible time is never accepted
    seconds = 0;
    if (Kesto::HTTPDateSynchronizer::parseSecondsReply(body, seconds) && seconds < Kesto::HTTPDateSynchronizer::kMinServerTime)
        std::abort();
    return 0;
}
