/*
 * Checks a web address and starts a separate viewer program on it. openURL copies the address into
 * a local buffer, has isOpenableURL judge that copy, and passes the same copy as the program's
 * single argument. A true result means the viewer was started, not that a page was shown.
 */
#include "platform/IPBrowserMgr.h"

#include "engine/core/log/Log.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <spawn.h>
#include <strings.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace Kesto {

IPBrowserMgr* IPBrowserMgr::s_singleton = nullptr;

IPBrowserMgr::IPBrowserMgr() { s_singleton = this; }

IPBrowserMgr::~IPBrowserMgr() {
    // A newer manager may have taken over the pointer; only the one still published clears it.
    if (s_singleton == this) s_singleton = nullptr;
}

bool IPBrowserMgr::isOpenableURL(const char* url) {
    if (!url) return false;
    size_t scheme = 0;
    if (strncasecmp(url, "https://", 8) == 0) scheme = 8;
    else if (strncasecmp(url, "http://", 7) == 0) scheme = 7;
    else return false;
    // A host must follow the scheme.
    const char first = url[scheme];
    if (first == 0 || first == '/' || first == '?' || first == '#' || first == '@') return false;
    for (const char* p = url; *p; ++p) {
        // Unsigned, so bytes from 0x80 up pass; as negative signed chars they would fall under the
        // 0x20 test.
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c <= 0x20 || c == 0x7f) return false;
    }
    return true;
}

bool IPBrowserMgr::openURL(const char* url) {
    // Also serves as the writable char* that argv needs. Up to 2047 characters fit; snprintf
    // returns the full length, so 2048 or more means the text was cut.
    char text[2048];
    // The address as given, as one text.
    if (std::snprintf(text, sizeof text, "%s", url ? url : "") >= static_cast<int>(sizeof text)) {
        printText("IPBrowserMgr: address too long; not opened\n");
        return false;
    }
    if (!isOpenableURL(text)) {
        printText("IPBrowserMgr: \"%s\" is not an http or https address; not opened\n", text);
        return false;
    }
    if (m_viewer.empty()) return false;
    std::string program = m_viewer;
    char* argv[] = {program.data(), text, nullptr};
    pid_t pid = 0;
    const int error = std::strchr(program.c_str(), '/')
                          ? posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ)
                          : posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (error != 0) {
        printText("IPBrowserMgr: the viewer \"%s\" cannot be started (%s)\n", program.c_str(), std::strerror(error));
        return false;
    }
    // The viewer is not waited for here; its exit is collected in the background.
    std::thread([pid] {
        int status = 0;
        // Collecting the exit status keeps the ended viewer from staying a zombie; a wait
        // interrupted by a signal is repeated.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

} // namespace Kesto
