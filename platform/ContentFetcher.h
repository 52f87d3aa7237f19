#pragma once
// Web requests of the downloadable-content layer, over libcurl. Only http and https addresses are
// fetched, plain http only from the loopback host; redirects are followed by hand (at most five)
// and each new address must pass the same rule, so no redirect leads to another scheme or host.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace Kesto {

class ContentFetcher {
public:
    static constexpr int32_t kMaxRedirects = 5;

    // Called when a response's headers are in: the expected length, -1 when the server gives none
    // (or a negative one).
    using ResponseHandler = std::function<void(int64_t expectedLength)>;
    // Called with each piece of the body; false stops the transfer.
    using DataHandler = std::function<bool(const char* data, size_t size)>;

    struct Result {
        bool ok = false;         // a 2xx response whose body arrived whole, as far as the server marked its end
        bool endChecked = false; // the end of the body was marked (a length or chunks), so a cut shows
        long status = 0;         // the last response's status, 0 without one
        std::string error;       // why it failed
    };

    // Whether url may be fetched: http or https with a host, plain http only from 127.0.0.1,
    // localhost or [::1]. Explains a refusal in why.
    static bool isAllowedURL(const std::string& url, std::string* why = nullptr);

    // Fetches url, giving up when nothing arrives for timeoutSeconds (while data flows, the
    // transfer may take as long as it needs).
    static Result fetch(const std::string& url, int64_t timeoutSeconds, const ResponseHandler& onResponse,
                        const DataHandler& onData);
    // The whole body into body (emptied first); a failure leaves it empty.
    static Result fetchToString(const std::string& url, int64_t timeoutSeconds, std::string& body);
};

} // namespace Kesto
