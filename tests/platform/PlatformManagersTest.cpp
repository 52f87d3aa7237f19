// The platform's browser manager.
#include "platform/IPBrowserMgr.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>

using namespace Kesto;
namespace fs = std::filesystem;

namespace {

TEST(IPBrowserMgr, OnlyPlainHttpAndHttpsAddressesAreOpenable) {
    const struct {
        const char* url;
        bool openable;
    } cases[] = {
        {"https://example.org/help?x=1#top", true},
        {"http://127.0.0.1:8080/", true},
        {"HTTPS://Example.org", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.org/", false},
        {"https://", false},
        {"http:///path", false},
        {"https://example.org/a b", false},
        {"https://example.org/\nsecond", false},
        {"-https://example.org", false},
        {"", false},
        {nullptr, false},
    };
    for (const auto& c : cases) EXPECT_EQ(IPBrowserMgr::isOpenableURL(c.url), c.openable) << (c.url ? c.url : "null");
}

// The viewer gets the address as its one argument, untouched by any shell.
TEST(IPBrowserMgr, TheViewerGetsTheAddressAsOneArgument) {
    // mkdtemp overwrites the X characters in place, so this has to be a writable array.
    char pattern[] = "/tmp/gulper-browser-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path dir = pattern;
    const fs::path viewer = dir / "viewer.sh";
    const fs::path out = dir / "args.txt";
    {
        std::ofstream script(viewer);
        // Prints the argument count and then each argument, with a bar after each, so one argument
        // u gives "1|u|". The final mv makes args.txt appear only when it is complete.
        script << "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > '" << (dir / "args.tmp").string() << "'\nmv '"
               << (dir / "args.tmp").string() << "' '" << out.string() << "'\n";
    }
    ::chmod(viewer.c_str(), 0700);

    IPBrowserMgr browser;
    EXPECT_EQ(IPBrowserMgr::getSingleton(), &browser);
    browser.setViewer(viewer.c_str());
    // A shell would split or expand this text at the semicolon, the substitutions and the quotes.
    const char* url = "https://example.org/a;touch$(id)`x`'&b=\"c\"";
    ASSERT_TRUE(browser.openURL(url));
    // Wait for the viewer to finish writing (it renames its file when done).
    for (int i = 0; i < 500 && !fs::exists(out); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The wait ends after 500 pauses of 20 ms, about ten seconds, so a viewer that never ran fails
    // here instead of hanging.
    ASSERT_TRUE(fs::exists(out));
    std::stringstream text;
    text << std::ifstream(out).rdbuf();
    EXPECT_EQ(text.str(), std::string("1|") + url + "|");

    EXPECT_FALSE(browser.openURL("file:///etc/passwd"));
    // A viewer that cannot be started has to show in the answer of openURL, even for a good
    // address.
    browser.setViewer((dir / "missing-viewer").c_str());
    EXPECT_FALSE(browser.openURL("https://example.org/"));
    fs::remove_all(dir);
}

} // namespace
