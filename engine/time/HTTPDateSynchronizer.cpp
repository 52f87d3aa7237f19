/*
 * Fetches the server time on a worker thread and hands the outcome to the time manager.
 * synchronise clears the manager's flag and starts run, which asks the zone service, falls back to
 * the seconds service, and reports success or failure. Libcurl calls onData and onProgress during
 * httpGet, both working on one Transfer. The worker never takes m_mutex, so other methods may join
 * it while they hold the lock. The time manager must outlive a running fetch.
 */
#include "engine/time/HTTPDateSynchronizer.h"

#include <curl/curl.h>
#include <rapidjson/document.h>

#include <charconv>
#include <limits>

#include "engine/core/log/Log.h"
#include "engine/reflection/JsonText.h"
#include "engine/time/TimeMgr.h"

namespace Kesto {

namespace {

// Libcurl's global set-up must come before its handles, and workers of several synchronisers may
// arrive here together.
void initCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Compared as 64-bit before the callers narrow it: 4294967296 is refused here, where the cast
// would turn it into 0.
bool isPlausible(int64_t seconds) {
    return seconds >= HTTPDateSynchronizer::kMinServerTime && seconds <= std::numeric_limits<uint32_t>::max();
}

struct Transfer {
    std::string* body;
    const std::atomic<bool>* stopping;
    bool tooLarge = false;
};

// The size is checked before appending, so the body never exceeds the limit: with 65000 bytes
// held, a block of 1000 is refused and the 65000 stay.
size_t onData(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    if (t->body->size() + n > HTTPDateSynchronizer::kMaxReplyBytes) {
        t->tooLarge = true;
        return 0; // ends the transfer with a write error
    }
    t->body->append(data, n);
    return n;
}

// A non-zero answer makes libcurl abort, which is how the destructor cuts a running transfer
// short.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Transfer*>(user)->stopping->load() ? 1 : 0;
}

bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

} // namespace

HTTPDateSynchronizer::~HTTPDateSynchronizer() {
    // Set before the join, so the worker gives up its transfer instead of running to the time
    // limit.
    m_stopping.store(true);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_thread.joinable()) m_thread.join();
}

bool HTTPDateSynchronizer::isAcceptedAddress(const std::string& address) {
    if (startsWith(address, "https://")) return address.size() > 8;
    static const char* const kLoopback[] = {"http://127.0.0.1", "http://localhost", "http://[::1]"};
    for (const char* host : kLoopback) {
        if (!startsWith(address, host)) continue;
        const size_t end = std::char_traits<char>::length(host);
        // The host must end there: "http://127.0.0.1.example.org" is not loopback.
        if (address.size() == end || address[end] == ':' || address[end] == '/') return true;
    }
    return false;
}

bool HTTPDateSynchronizer::setServiceAddresses(const std::string& zoneService, const std::string& secondsService) {
    // Both addresses are checked before either is stored. An empty one is accepted and switches
    // that service off, as httpGet fails on an empty URL.
    if ((!zoneService.empty() && !isAcceptedAddress(zoneService)) ||
        (!secondsService.empty() && !isAcceptedAddress(secondsService))) {
        printText("HTTPDateSynchronizer: refused time service address (https, or http on loopback only)\n");
        return false;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_zoneService = zoneService;
    m_secondsService = secondsService;
    return true;
}

void HTTPDateSynchronizer::synchronise() {
    if (!m_timeMgr) return;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_fetching.load()) return;
    // A finished worker stays joinable, and assigning over a joinable std::thread ends the
    // program.
    if (m_thread.joinable()) m_thread.join();
    m_timeMgr->beginServerTimeFetch();
    // Set before the thread exists; set afterwards, it could overwrite the false of a worker that
    // had already ended.
    m_fetching.store(true);
    std::string zoneUrl = m_zoneService.empty() ? std::string() : m_zoneService + kZonePath;
    std::string secondsUrl = m_secondsService.empty() ? std::string() : m_secondsService + kSecondsPath;
    m_thread = std::thread(&HTTPDateSynchronizer::run, this, std::move(zoneUrl), std::move(secondsUrl));
}

void HTTPDateSynchronizer::wait() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_thread.joinable()) m_thread.join();
}

void HTTPDateSynchronizer::run(std::string zoneUrl, std::string secondsUrl) {
    std::string body;
    uint32_t seconds = 0;
    bool ok = httpGet(zoneUrl, body) && parseZoneReply(body, seconds);
    if (!ok) {
        // onData appends, so what a failed first reply left behind must go.
        body.clear();
        ok = httpGet(secondsUrl, body) && parseSecondsReply(body, seconds);
    }
    if (!ok) printText("HTTPDateSynchronizer: no time service answered with a usable time\n");
    m_timeMgr->finishServerTimeFetch(ok, seconds);
    m_fetching.store(false);
}

bool HTTPDateSynchronizer::httpGet(const std::string& url, std::string& body) {
    if (url.empty() || m_stopping.load()) return false;
    initCurlOnce();
    CURL* curl = curl_easy_init();
    if (!curl) return false;
    Transfer transfer{&body, &m_stopping};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    const long timeoutMs = m_timeoutMs.load();
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeoutMs);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onData);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    // Without this libcurl never calls onProgress.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    const CURLcode result = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    // Libcurl counts an error page as a completed transfer, so the status is tested too; a
    // redirect, not followed above, fails here as well.
    return result == CURLE_OK && !transfer.tooLarge && status >= 200 && status < 300;
}

bool HTTPDateSynchronizer::parseZoneReply(const std::string& body, uint32_t& out) {
    rapidjson::Document doc;
    if (!parseJsonText(doc, body.c_str(), body.size()) || !doc.IsObject()) return false;
    const auto it = doc.FindMember("unixtime");
    if (it == doc.MemberEnd() || !it->value.IsInt64()) return false;
    const int64_t seconds = it->value.GetInt64();
    if (!isPlausible(seconds)) return false;
    out = static_cast<uint32_t>(seconds);
    return true;
}

bool HTTPDateSynchronizer::parseSecondsReply(const std::string& body, uint32_t& out) {
    size_t begin = 0, end = body.size();
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (begin < end && isSpace(body[begin])) ++begin;
    while (end > begin && isSpace(body[end - 1])) --end;
    int64_t seconds = 0;
    const auto [ptr, ec] = std::from_chars(body.data() + begin, body.data() + end, seconds);
    // The whole trimmed text must be the number: "1700000000\n" passes, "1700000000 UTC" and an
    // empty reply do not.
    if (ec != std::errc() || ptr != body.data() + end || begin == end) return false;
    if (!isPlausible(seconds)) return false;
    out = static_cast<uint32_t>(seconds);
    return true;
}

} // namespace Kesto
