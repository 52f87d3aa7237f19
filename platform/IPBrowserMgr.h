#pragma once
// Opens web pages in the user's browser. Only http and https addresses are handed over, as one
// argument of the viewer program, which is started directly (no shell reads the address).

#include <string>

namespace Kesto {

class IPBrowserMgr {
public:
    // Publishes this manager; a later one replaces it.
    IPBrowserMgr();
    ~IPBrowserMgr();
    IPBrowserMgr(const IPBrowserMgr&) = delete;
    IPBrowserMgr& operator=(const IPBrowserMgr&) = delete;

    static IPBrowserMgr* getSingleton() { return s_singleton; } // process-wide by nature: the device's browser

    // Starts the viewer on url; false (with a log line) for an address that is not a plain http or
    // https address or when the viewer cannot be started.
    bool openURL(const char* url);

    // The viewer program, looked up in PATH when it has no '/' ("xdg-open" by default).
    void setViewer(const char* program) { m_viewer = program ? program : ""; }
    const std::string& getViewer() const { return m_viewer; }

    // Whether url is an http or https address with a host and no white space or control bytes.
    static bool isOpenableURL(const char* url);

private:
    std::string m_viewer = "xdg-open";
    static IPBrowserMgr* s_singleton;
};

} // namespace Kesto
