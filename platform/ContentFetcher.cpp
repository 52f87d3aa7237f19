/*
 * Runs blocking HTTP transfers through libcurl's easy interface and hands each body on piece by
 * piece. Every hop of a fetch checks its address, sets up a fresh handle and a fresh Transfer, and
 * lets libcurl call back into that Transfer for progress, headers and body. The callbacks only
 * leave flags behind; once the transfer returns, fetch reads them together with the status to
 * choose between an error, another hop and success. Pieces reach the data handler before the
 * outcome is known, so a caller must drop what it received when the result is not ok.
 */
#include "platform/ContentFetcher.h"

#include <curl/curl.h>

#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <strings.h>

namespace Kesto {

namespace {

// libcurl's global setup must be done before other libcurl calls and is not thread-safe in every
// build. call_once makes threads that arrive together wait until the first has finished it.
void initCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// State of one hop, shared by the three callbacks through their user pointer. It keeps pointers to
// the caller's handlers, so it must not outlive the fetch call that made it.
struct Transfer {
    const ContentFetcher::ResponseHandler* onResponse;
    const ContentFetcher::DataHandler* onData;
    CURL* curl;
    bool responded = false;
    bool stopped = false;
    bool chunked = false; // the last response's body comes in chunks, its end marked
    std::chrono::steady_clock::time_point lastData = std::chrono::steady_clock::now();
    std::chrono::milliseconds silence{0}; // how long no byte may come
    bool silent = false;
};

// Ends the transfer when no byte (header or body) came for the silence time; while data flows
// it may take as long as it needs.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    if (std::chrono::steady_clock::now() - t->lastData < t->silence) return 0;
    // A non-zero return makes libcurl abort with a general callback error; this flag lets fetch
    // name silence as the cause.
    t->silent = true;
    return 1;
}

// Notes whether the body is sent in chunks; a new response (after a redirect or a 100) starts over.
size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    t->lastData = std::chrono::steady_clock::now();
    const std::string line(data, n);
    // Header lines of all responses on this handle pass through here, and a status line opens each
    // one. Without the reset, chunking seen in an earlier response would count for the last.
    if (line.rfind("HTTP/", 0) == 0) t->chunked = false;
    static const char kName[] = "transfer-encoding:";
    // sizeof counts the closing zero, so 19 stands for 18 letters: the compare covers those 18,
    // and the search for "chunked" starts right behind the colon. In "Transfer-Encoding: chunked"
    // it starts at the space.
    if (n > sizeof kName && strncasecmp(line.c_str(), kName, sizeof kName - 1) == 0 &&
        strcasestr(line.c_str() + sizeof kName - 1, "chunked"))
        t->chunked = true;
    return n;
}

// The first body byte tells that the headers are complete: the response is announced then.
void announce(Transfer& t) {
    if (t.responded) return;
    t.responded = true;
    curl_off_t length = -1;
    // libcurl gives -1 for an unknown length; a failed query is brought to the same value, so the
    // handler sees one form of "unknown".
    if (curl_easy_getinfo(t.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK || length < 0) length = -1;
    if (*t.onResponse) (*t.onResponse)(static_cast<int64_t>(length));
}

size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    t->lastData = std::chrono::steady_clock::now();
    // Bodies of redirects and error responses are not handed on.
    long status = 0;
    curl_easy_getinfo(t->curl, CURLINFO_RESPONSE_CODE, &status);
    // Returning n claims the bytes as consumed. Any other count would make libcurl fail the
    // transfer, and a redirect would then end as an error instead of leading to the next hop.
    if (status < 200 || status >= 300) return n;
    announce(*t);
    if (*t->onData && !(*t->onData)(data, n)) {
        // Returning 0 for a non-empty piece gives a write error in libcurl; the flag tells fetch
        // that the receiver asked for it.
        t->stopped = true;
        return 0;
    }
    return n;
}

} // namespace

bool ContentFetcher::isAllowedURL(const std::string& url, std::string* why) {
    auto refuse = [&](const char* reason) {
        if (why) *why = reason;
        return false;
    };
    if (url.empty()) return refuse("empty address");
    // The bytes are read as unsigned, so those of 0x80 and above are not taken for control bytes,
    // as negative chars would be.
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return refuse("white space or control byte in the address");
    initCurlOnce();
    CURLU* parsed = curl_url();
    if (!parsed) return refuse("out of memory");
    char* scheme = nullptr;
    char* host = nullptr;
    bool allowed = false;
    // With no flags set, libcurl's parser guesses no scheme: "example.com/a" is refused here, not
    // read as http.
    if (curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
        refuse("not an address");
    } else if (curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK ||
               curl_url_get(parsed, CURLUPART_HOST, &host, 0) != CURLUE_OK || !host || !*host) {
        refuse("no scheme or host");
    } else if (strcasecmp(scheme, "https") == 0) {
        allowed = true;
    } else if (strcasecmp(scheme, "http") == 0) {
        allowed = strcmp(host, "127.0.0.1") == 0 || strcasecmp(host, "localhost") == 0 || strcmp(host, "[::1]") == 0;
        if (!allowed) refuse("plain http is only for the loopback host");
    } else {
        refuse("only http and https are fetched");
    }
    curl_free(scheme);
    curl_free(host);
    curl_url_cleanup(parsed);
    return allowed;
}

ContentFetcher::Result ContentFetcher::fetch(const std::string& url, int64_t timeoutSeconds,
                                             const ResponseHandler& onResponse, const DataHandler& onData) {
    Result result;
    initCurlOnce();
    std::string current = url;
    // Hop 0 is the address given and hops 1 to 5 are redirects, so at most six requests go out. A
    // sixth redirect leaves the loop with an error.
    for (int32_t hop = 0; hop <= kMaxRedirects; ++hop) {
        std::string why;
        if (!isAllowedURL(current, &why)) {
            result.error = "refused address \"" + current + "\": " + why;
            return result;
        }
        CURL* curl = curl_easy_init();
        if (!curl) {
            result.error = "no transfer handle";
            return result;
        }
        Transfer transfer{&onResponse, &onData, curl};
        char errorText[CURL_ERROR_SIZE] = {};
        curl_easy_setopt(curl, CURLOPT_URL, current.c_str());
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
        // libcurl must not follow redirects itself, or the new address would skip the check at the
        // top of the loop.
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        // Error statuses such as 404 end with CURLE_OK here, which is why the status is tested
        // separately below.
        curl_easy_setopt(curl, CURLOPT_FAILONERROR, 0L);
        // The time-out is for silence: a transfer ends when no byte came for that long, however
        // long it takes while data flows.
        const long timeoutMs = static_cast<long>(timeoutSeconds > 0 ? timeoutSeconds * 1000 : 1000);
        transfer.silence = std::chrono::milliseconds(timeoutMs);
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
        curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, onHeader);
        curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
        long status = 0;
        const CURLcode code = curl_easy_perform(curl);
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        result.status = status;
        curl_off_t length = -1;
        if (curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK) length = -1;
        // Without a length or chunks, a body ends when the connection closes, and a cut connection
        // looks the same as a complete body.
        result.endChecked = length >= 0 || transfer.chunked;
        char* location = nullptr;
        std::string next;
        // The redirect address, made absolute by libcurl, belongs to the handle and is copied
        // before the cleanup frees it. A 3xx response without one, such as 304, leaves next empty
        // and ends as a status error.
        if (status >= 300 && status < 400 && curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location) == CURLE_OK &&
            location)
            next = location;
        if (code != CURLE_OK) {
            // The callbacks' own reasons come first, since libcurl would report only a write error
            // or an aborted callback for them.
            result.error = transfer.stopped  ? "stopped by the receiver"
                           : transfer.silent ? "nothing came for " + std::to_string(timeoutMs / 1000) + " s"
                                             : (errorText[0] ? errorText : curl_easy_strerror(code));
            curl_easy_cleanup(curl);
            return result;
        }
        curl_easy_cleanup(curl);
        if (!next.empty()) {
            current = next;
            continue;
        }
        if (status < 200 || status >= 300) {
            result.error = "status " + std::to_string(status);
            return result;
        }
        if (!transfer.responded) announce(transfer); // an empty body still has its response
        result.ok = true;
        return result;
    }
    result.error = "too many redirects";
    return result;
}

ContentFetcher::Result ContentFetcher::fetchToString(const std::string& url, int64_t timeoutSeconds, std::string& body) {
    body.clear();
    Result result = fetch(url, timeoutSeconds, nullptr, [&body](const char* data, size_t size) {
        body.append(data, size);
        return true;
    });
    // Pieces may have been appended before the failure, so a partial body is dropped here.
    if (!result.ok) body.clear();
    return result;
}

} // namespace Kesto
