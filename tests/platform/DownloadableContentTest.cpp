// Downloadable content against a loopback HTTP server: mirroring a distribution, single
// downloads with their progress, and the addresses, keys and transfers that are refused.
#include "engine/files/FileMgr.h"
#include "platform/AWSCloudFrontDistributionContentRetriever.h"
#include "platform/AsynchronousDownloadProxy.h"
#include "platform/ContentFetcher.h"
#include "platform/IPFileMgr.h"
#include "support/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace Kesto;
using KestoTest::LoopbackHttpServer;
namespace fs = std::filesystem;

namespace {

// Sizes are passed as text so that a test can announce one that is no number. Keys go in without
// XML escaping, so they must not contain markup characters.
std::string listing(const std::vector<std::pair<std::string, std::string>>& entries) {
    // Elements other than Contents, Key and Size are ignored.
    std::string xml = "<?xml version=\"1.0\"?><Listing><Title>dist</Title>";
    for (const auto& [key, size] : entries)
        xml += "<Contents><Key>" + key + "</Key><Stamp>x</Stamp><Size>" + size + "</Size></Contents>";
    return xml + "</Listing>";
}

// A file that cannot be opened reads as an empty string, just like an empty file, so existence has
// to be checked separately where it matters.
std::string readFile(const fs::path& path) {
    std::stringstream text;
    text << std::ifstream(path, std::ios::binary).rdbuf();
    return text.str();
}

// Every test works with a fresh documents folder and a server of its own.
class DownloadableContent : public testing::Test {
protected:
    // mkdtemp fills in the X's of the array in place, so the folder name can only be taken after
    // it. The earlier documents path is saved before it is replaced. An ASSERT that fails here
    // leaves SetUp at once, and GoogleTest then skips the test body but still runs TearDown.
    void SetUp() override {
        char pattern[] = "/tmp/gulper-dlc-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_docs = pattern;
        m_savedDocs = FileMgr::getDocumentsPath();
        FileMgr::setDocumentsPath(m_docs.c_str());
        ASSERT_TRUE(AWSCloudFrontDistributionContentRetriever::setContentServer(server.base()));
        // The proxy's base is given with a closing slash and the retriever's without:
        // packs/level.pak is then asked for as /packs/level.pak, and the mirror dist as /dist.
        ASSERT_TRUE(AsynchronousDownloadProxy::setBaseAddress(server.base() + "/"));
    }
    // These settings are static and would otherwise reach into the next test, so they are reset
    // before the folder goes.
    void TearDown() override {
        AWSCloudFrontDistributionContentRetriever::setContentServer("");
        AWSCloudFrontDistributionContentRetriever::setTimeoutSeconds(0);
        AsynchronousDownloadProxy::setBaseAddress("");
        AsynchronousDownloadProxy::setTimeoutSeconds(0);
        FileMgr::setDocumentsPath(m_savedDocs.c_str());
        fs::remove_all(m_docs);
    }
    // The names in the documents folder (recursively), to see that no stray file was left.
    std::vector<std::string> documents() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(m_docs))
            if (entry.is_regular_file()) names.push_back(fs::relative(entry.path(), m_docs).string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // Waits (without a deadline that could fail the test) for a condition set by another thread.
    template <class Condition>
    static bool eventually(Condition condition) {
        // Looks up to 1000 times, 10 ms apart, so it gives up after about ten seconds; the last
        // look after the loop then decides the result.
        for (int i = 0; i < 1000; ++i) {
            if (condition()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return condition();
    }

    // Base-class members are destroyed after those of a derived fixture, so the server outlives
    // the proxy of Downloads and its threads.
    LoopbackHttpServer server;
    fs::path m_docs;
    std::string m_savedDocs;
};

// ---- addresses ----

TEST(ContentFetcherAddresses, HttpsAnywherePlainHttpOnlyOnLoopback) {
    const struct {
        const char* url;
        bool allowed;
    } cases[] = {
        {"https://cdn.example.org/dist", true},
        {"http://127.0.0.1:8080/a", true},
        {"http://localhost/a", true},
        {"http://[::1]:99/", true},
        {"http://cdn.example.org/dist", false},
        {"http://127.0.0.1.example.org/", false},
        {"http://localhost:80@evil.example.org/", false},
        {"ftp://127.0.0.1/a", false},
        {"file:///etc/passwd", false},
        {"https://", false},
        {"https://host/a b", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(ContentFetcher::isAllowedURL(c.url), c.allowed) << c.url;
    EXPECT_FALSE(AWSCloudFrontDistributionContentRetriever::setContentServer("http://cdn.example.org"));
    EXPECT_FALSE(AsynchronousDownloadProxy::setBaseAddress("file:///tmp/"));
}

// ---- the mirror ----

TEST_F(DownloadableContent, ATwoFileListingMirrorsBothAndMarksTheMirrorDone) {
    server.route("/dist", listing({{"a.txt", "5"}, {"sub/b.bin", "3"}}));
    server.route("/dist/a.txt", "hello");
    server.route("/dist/sub/b.bin", "xyz");
    AWSCloudFrontDistributionContentRetriever retriever;
    // Before a listing is known the only step is fetching the listing itself; each accepted key
    // then adds one, so two files make three.
    EXPECT_EQ(retriever.totalNumberOfSteps(), 1);
    EXPECT_FALSE(retriever.isDistributionLoaded("dist"));
    int delegate = 0;
    retriever.loadDistribution("dist", &delegate);
    // loadDistribution works in the background, so the results may only be read once wait() has
    // returned; loadDataAt, by contrast, has finished its work when it returns.
    retriever.wait();
    EXPECT_EQ(retriever.delegate(), &delegate);

    ASSERT_EQ(retriever.descriptions().size(), 2u);
    EXPECT_EQ(retriever.descriptions().at("a.txt").path(), "a.txt");
    EXPECT_EQ(retriever.descriptions().at("a.txt").size(), 5);
    EXPECT_EQ(retriever.descriptions().at("sub/b.bin").size(), 3);
    EXPECT_EQ(retriever.totalNumberOfSteps(), 3);
    EXPECT_EQ(retriever.currentStep(), 3);
    EXPECT_TRUE(retriever.isDistributionLoaded("dist"));
    EXPECT_EQ(readFile(m_docs / "dist/a.txt"), "hello");
    EXPECT_EQ(readFile(m_docs / "dist/sub/b.bin"), "xyz");
    // Beside the two files the mirror keeps the listing as contents.xml and an empty file done,
    // the mark of a complete mirror.
    EXPECT_EQ(documents(), (std::vector<std::string>{"dist/a.txt", "dist/contents.xml", "dist/done", "dist/sub/b.bin"}));
    EXPECT_EQ(fs::file_size(m_docs / "dist/done"), 0u);

    // Once done, a new mirror asks the server nothing.
    retriever.loadDataAt("dist");
    // The counts include the first mirror, so 1 means that the second call sent no request.
    EXPECT_EQ(server.requests("/dist"), 1);
    EXPECT_EQ(server.requests("/dist/a.txt"), 1);
}

TEST_F(DownloadableContent, APresentFileOfTheListedSizeIsNotFetchedAgain) {
    server.route("/dist", listing({{"a.txt", "5"}, {"b.txt", "2"}, {"c.txt", "4"}}));
    server.route("/dist/b.txt", "bb");
    server.route("/dist/c.txt", "cccc");
    fs::create_directories(m_docs / "dist");
    // Only the size decides, not the content. The unnamed stream is closed at the end of the
    // statement, so the bytes are on disk before the mirror starts.
    std::ofstream(m_docs / "dist/a.txt") << "HELLO"; // right size: kept
    std::ofstream(m_docs / "dist/c.txt") << "old";   // wrong size: fetched again
    AWSCloudFrontDistributionContentRetriever retriever;
    retriever.loadDataAt("dist");
    EXPECT_EQ(server.requests("/dist/a.txt"), 0);
    EXPECT_EQ(server.requests("/dist/b.txt"), 1);
    EXPECT_EQ(server.requests("/dist/c.txt"), 1);
    EXPECT_EQ(readFile(m_docs / "dist/a.txt"), "HELLO");
    EXPECT_EQ(readFile(m_docs / "dist/c.txt"), "cccc");
    EXPECT_EQ(retriever.currentStep(), 4);
    EXPECT_TRUE(retriever.isDistributionLoaded("dist"));
}

TEST_F(DownloadableContent, BadKeysAreSkippedAndASizeMismatchFailsOnlyThatFile) {
    // The first four keys climb out of the mirror's folder, are absolute or use a backslash;
    // ok/../../x.txt shows that starting with an ordinary folder does not help. Only the last two
    // are accepted.
    server.route("/dist", listing({{"../escape.txt", "1"},
                                   {"/etc/abs.txt", "1"},
                                   {"dir\\back.txt", "1"},
                                   {"ok/../../x.txt", "1"},
                                   {"good.txt", "4"},
                                   {"short.txt", "10"}}));
    server.route("/dist/good.txt", "good");
    server.route("/dist/short.txt", "only5");
    AWSCloudFrontDistributionContentRetriever retriever;
    testing::internal::CaptureStdout();
    retriever.loadDataAt("dist");
    const std::string log = testing::internal::GetCapturedStdout();
    std::vector<std::string> keys;
    for (const auto& [key, description] : retriever.descriptions()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"good.txt", "short.txt"}));
    EXPECT_NE(log.find("[../escape.txt] Key refused"), std::string::npos) << log;
    EXPECT_NE(log.find("[dir\\back.txt] Key refused"), std::string::npos) << log;
    EXPECT_NE(log.find("WARNING! [short.txt] File size is incorrect !"), std::string::npos) << log;
    // Refused keys are not counted: the listing plus two accepted keys make three steps, and the
    // short file does not complete its own, which leaves the current step at two.
    EXPECT_EQ(retriever.totalNumberOfSteps(), 3);
    EXPECT_EQ(retriever.currentStep(), 2);
    // The good file is kept, the short one never written, and the mirror stays incomplete.
    EXPECT_EQ(documents(), (std::vector<std::string>{"dist/contents.xml", "dist/good.txt"}));
    EXPECT_FALSE(retriever.isDistributionLoaded("dist"));
    EXPECT_FALSE(fs::exists(m_docs.parent_path() / "escape.txt"));
    EXPECT_EQ(server.requests("/dist/../escape.txt") + server.requests("/escape.txt"), 0);
}

// A page in place of the listing, a cut listing or one that names nothing is not kept (nor an
// earlier cached one): the next mirror asks again and recovers once the server is mended.
TEST_F(DownloadableContent, BadListingsAreNotKeptAndTheMirrorRecovers) {
    // The cuts are counted from the end, where the closing Listing tag takes 10 characters and the
    // closing Contents tag before it 11. Taking 20 off leaves only the opening bracket of the
    // Contents tag, and taking 11 off costs that tag just its last character.
    const std::string good = listing({{"a.txt", "5"}});
    const struct {
        const char* what;
        std::string document;
        bool cached; // found in the mirror's folder instead of on the server
    } cases[] = {
        {"html page", "<!DOCTYPE html><html><head><meta charset=utf-8></head><body>Moved<br></body></html>", false},
        {"cut listing", good.substr(0, good.size() - 20), false},
        {"names no file", "<?xml version=\"1.0\"?><Listing><Title>dist</Title></Listing>", false},
        {"size not a count", listing({{"a.txt", "five"}}), false},
        {"cached cut listing", good.substr(0, good.size() - 11), true},
    };
    for (const auto& c : cases) {
        // Each case starts without the mirror of the one before, whose done mark would otherwise
        // stop the load at once.
        fs::remove_all(m_docs / "dist");
        if (c.cached) {
            fs::create_directories(m_docs / "dist");
            std::ofstream(m_docs / "dist/contents.xml") << c.document;
        }
        server.route("/dist", c.document);
        server.route("/dist/a.txt", "hello");
        AWSCloudFrontDistributionContentRetriever retriever;
        testing::internal::CaptureStdout();
        // A cached listing gets no failing load first: its one load, below, finds the bad copy in
        // the folder, drops it and takes the good one from the server within the same call.
        if (!c.cached) {
            retriever.loadDataAt("dist");
            EXPECT_FALSE(retriever.isDistributionLoaded("dist")) << c.what;
            EXPECT_FALSE(fs::exists(m_docs / "dist/contents.xml")) << c.what;
            EXPECT_TRUE(retriever.descriptions().empty()) << c.what;
        }
        server.route("/dist", good);
        retriever.loadDataAt("dist");
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(retriever.isDistributionLoaded("dist")) << c.what << ": " << log;
        EXPECT_EQ(readFile(m_docs / "dist/contents.xml"), good) << c.what;
        EXPECT_EQ(readFile(m_docs / "dist/a.txt"), "hello") << c.what;
    }
}

// The listing cannot name the mirror's own files: a key "done" does not mark an incomplete mirror
// loaded, nor does a key "contents.xml" replace the listing.
TEST_F(DownloadableContent, KeysOfTheMirrorsOwnFilesAreRefused) {
    // The key done announces size 0 and its route sends an empty body, so without the refusal it
    // would pass the size check and create the mark. The key done/x would need a folder where that
    // file belongs.
    server.route("/dist", listing({{"done", "0"}, {"contents.xml", "4"}, {"done/x", "1"}, {"a.txt", "5"}}));
    server.route("/dist/done", "");
    server.route("/dist/contents.xml", "junk");
    server.route("/dist/done/x", "x");
    AWSCloudFrontDistributionContentRetriever retriever;
    testing::internal::CaptureStdout();
    retriever.loadDataAt("dist"); // a.txt is missing on the server
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("[done] Key refused"), std::string::npos) << log;
    EXPECT_EQ(retriever.descriptions().size(), 1u);
    EXPECT_FALSE(retriever.isDistributionLoaded("dist"));
    EXPECT_EQ(documents(), (std::vector<std::string>{"dist/contents.xml"}));
    EXPECT_EQ(server.requests("/dist/done") + server.requests("/dist/contents.xml"), 0);
    server.route("/dist/a.txt", "hello");
    // The listing was sound and stayed in the folder; this load only has to get a.txt, which now
    // has a route, and then sets the mark.
    retriever.loadDataAt("dist");
    EXPECT_TRUE(retriever.isDistributionLoaded("dist"));
}

TEST_F(DownloadableContent, WithoutAServerOrWithABadNameNothingIsFetched) {
    AWSCloudFrontDistributionContentRetriever retriever;
    AWSCloudFrontDistributionContentRetriever::setContentServer("");
    testing::internal::CaptureStdout();
    retriever.loadDataAt("dist");
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Could not load XML from server."), std::string::npos);
    ASSERT_TRUE(AWSCloudFrontDistributionContentRetriever::setContentServer(server.base()));
    // A distribution name becomes one folder under the documents and one path on the server, so it
    // must be a single component: no separators, no parent folder, not empty.
    for (const char* name : {"..", "a/b", "", "x\\y"}) {
        EXPECT_FALSE(AWSCloudFrontDistributionContentRetriever::isValidDistributionName(name)) << name;
        retriever.loadDataAt(name);
    }
    EXPECT_TRUE(documents().empty());
    EXPECT_EQ(server.requests("/dist"), 0);
    EXPECT_EQ(retriever.totalNumberOfSteps(), 1);
}

// ---- single downloads ----

class Downloads : public DownloadableContent {
protected:
    void SetUp() override {
        DownloadableContent::SetUp();
        // The handler runs on whichever thread raises the alert, a download thread or the
        // caller's, so the list is guarded by a mutex.
        proxy.setAlertHandler([this](const char* title, const char* text) {
            std::lock_guard<std::mutex> lock(m_alertMutex);
            alerts.push_back(std::string(title) + "/" + text);
        });
    }
    std::vector<std::string> takeAlerts() {
        std::lock_guard<std::mutex> lock(m_alertMutex);
        // Moving the list out leaves the member empty, so each call returns only the alerts since
        // the last one. The lock is held until the returned value has been built.
        return std::move(alerts);
    }
    std::mutex m_alertMutex;
    std::vector<std::string> alerts;
    AsynchronousDownloadProxy proxy; // after what its alert handler uses: its threads end first
    const std::vector<std::string> kConnectionFailed{"STR_CONNECTION_FAILED_TITLE/STR_CONNECTION_FAILED_TEXT"};
};

TEST_F(Downloads, CompletionFollowsTheBytesAndTheFileLandsInTheDocuments) {
    // 50 of 200 bytes are sent before the server holds back, so the completion stands still at 50
    // * 100 / 200 = 25 until release(). Without that stop the polling could miss the value between
    // two looks.
    const auto held = LoopbackHttpServer::Route::sent(std::string(50, 'a') + std::string(150, 'b'),
                                                      LoopbackHttpServer::Mode::Hold, 50);
    server.route("/packs/level.pak", held);
    // Completion is looked up by the bare file name, without its folder, and -1 stands for a name
    // that is not known.
    EXPECT_EQ(proxy.getDownLoadCompletion("level.pak"), -1);
    ASSERT_TRUE(proxy.downloadFileAsynchronously("packs/level.pak", "unpacked"));
    EXPECT_TRUE(eventually([&] { return proxy.getDownLoadCompletion("level.pak") == 25; }));
    EXPECT_FALSE(fs::exists(m_docs / "level.pak"));                        // nothing under the real name before the end
    // Both addresses end in level.pak and would be written to the same file. The refusal raises
    // its alert before the call returns, so it can be taken at once.
    EXPECT_FALSE(proxy.downloadFileAsynchronously("other/level.pak", "")); // that name is under way
    EXPECT_EQ(takeAlerts(), kConnectionFailed);
    server.release();
    proxy.wait();
    EXPECT_EQ(proxy.getDownLoadCompletion("level.pak"), 100);
    EXPECT_EQ(readFile(m_docs / "level.pak"), std::string(50, 'a') + std::string(150, 'b'));
    EXPECT_EQ(documents(), (std::vector<std::string>{"level.pak"}));
    EXPECT_TRUE(takeAlerts().empty());
    EXPECT_EQ(proxy.getDownLoadCompletion("other.pak"), -1);
}

TEST_F(Downloads, AnUnannouncedLengthIsUnknownUntilTheEnd) {
    server.route("/nolength.bin", LoopbackHttpServer::Route::sent(std::string(80, 'n'),
                                                                  LoopbackHttpServer::Mode::Chunked, 0));
    server.route("/held.bin", LoopbackHttpServer::Route::sent(std::string(80, 'n'),
                                                              LoopbackHttpServer::Mode::HoldWithoutLength, 30));
    ASSERT_TRUE(proxy.downloadFileAsynchronously("held.bin", ""));
    // The placeholder length first, then unknown once the response is in.
    EXPECT_TRUE(eventually([&] { return proxy.getDownLoadCompletion("held.bin") == -1; }));
    server.release();
    // A body in chunks has its end marked: it is complete once the last chunk is in.
    ASSERT_TRUE(proxy.downloadFileAsynchronously("nolength.bin", ""));
    proxy.wait();
    EXPECT_EQ(proxy.getDownLoadCompletion("nolength.bin"), 100);
    EXPECT_EQ(fs::file_size(m_docs / "nolength.bin"), 80u);
}

// A body that ends with the connection, without a length or chunks, may have been cut short:
// it is never stored as complete.
TEST_F(Downloads, ABodyWithoutAMarkedEndIsNotStored) {
    using Mode = LoopbackHttpServer::Mode;
    // The first body breaks off after 400 of 1000 bytes, the second is sent whole; without a
    // marked end the receiver cannot tell them apart, so both have to fail.
    const struct {
        const char* name;
        Mode mode;
        size_t before;
    } cases[] = {{"cut.bin", Mode::CutWithoutLength, 400}, {"ends.bin", Mode::NoLength, 0}};
    for (const auto& c : cases) {
        server.route(std::string("/") + c.name, LoopbackHttpServer::Route::sent(std::string(1000, 'c'), c.mode, c.before));
        ASSERT_TRUE(proxy.downloadFileAsynchronously(c.name, ""));
        proxy.wait();
        EXPECT_EQ(takeAlerts(), kConnectionFailed) << c.name;
        EXPECT_EQ(proxy.getDownLoadCompletion(c.name), -1) << c.name;
    }
    EXPECT_TRUE(documents().empty());
}

TEST_F(Downloads, ACutTransferLeavesNoFileBehind) {
    server.route("/big.bin", LoopbackHttpServer::Route::sent(std::string(1000, 'x'), LoopbackHttpServer::Mode::Cut, 500));
    ASSERT_TRUE(proxy.downloadFileAsynchronously("big.bin", ""));
    proxy.wait();
    EXPECT_EQ(takeAlerts(), kConnectionFailed);
    EXPECT_TRUE(documents().empty());
    // Zero bytes of a known length give 0, where a download of unknown length gives -1.
    EXPECT_EQ(proxy.getDownLoadCompletion("big.bin"), 0); // the count is dropped, the length stays
}

TEST_F(Downloads, ANegativeLengthFailsWithTheCompletionUnknown) {
    server.route("/negative.bin", LoopbackHttpServer::Route::sent(std::string(40, 'q'), LoopbackHttpServer::Mode::NegativeLength, 0));
    ASSERT_TRUE(proxy.downloadFileAsynchronously("negative.bin", ""));
    proxy.wait();
    EXPECT_EQ(takeAlerts(), kConnectionFailed);
    // The result is -1 here and not 0 as after a cut, because a negative length is not kept as a
    // known one.
    EXPECT_EQ(proxy.getDownLoadCompletion("negative.bin"), -1);
    EXPECT_TRUE(documents().empty());
}

TEST_F(Downloads, TheTimeOutIsASetting) {
    // This needs the setting untouched by earlier tests: the value is static and shared by every
    // proxy.
    EXPECT_EQ(AsynchronousDownloadProxy::getTimeoutSeconds(), 240);
    AsynchronousDownloadProxy::setTimeoutSeconds(1);
    server.route("/stalls.bin", LoopbackHttpServer::Route::sent(std::string(100, 's'), LoopbackHttpServer::Mode::Hold, 10));
    ASSERT_TRUE(proxy.downloadFileAsynchronously("stalls.bin", ""));
    proxy.wait(); // ends through the time-out; the server still holds the rest
    EXPECT_EQ(takeAlerts(), kConnectionFailed);
    EXPECT_TRUE(documents().empty());
    // The time-out is for silence: a transfer longer than it goes on while bytes keep coming.
    server.route("/slow.bin", LoopbackHttpServer::Route::sent(std::string(15, 'w'), LoopbackHttpServer::Mode::Trickle, 100));
    ASSERT_TRUE(proxy.downloadFileAsynchronously("slow.bin", ""));
    proxy.wait();
    EXPECT_TRUE(takeAlerts().empty());
    EXPECT_EQ(readFile(m_docs / "slow.bin"), std::string(15, 'w'));
}

TEST_F(Downloads, RedirectsStayOnAllowedAddresses) {
    server.route("/real.bin", "REAL");
    server.route("/to-file", LoopbackHttpServer::Route::redirect(302, "file:///etc/passwd"));
    server.route("/to-plain-http", LoopbackHttpServer::Route::redirect(302, "http://content.example.org/real.bin"));
    // The redirect carries a body of its own, the word moved, which must not end up in the stored
    // file.
    server.route("/to-real", LoopbackHttpServer::Route::redirect(301, server.base() + "/real.bin", "moved"));
    // The address asked for is allowed, so the download starts and the call returns true; the
    // refusal comes when the redirect is followed, and is seen only after wait().
    for (const char* refused : {"to-file", "to-plain-http"}) {
        ASSERT_TRUE(proxy.downloadFileAsynchronously(refused, ""));
        proxy.wait();
        EXPECT_EQ(takeAlerts(), kConnectionFailed) << refused;
    }
    ASSERT_TRUE(proxy.downloadFileAsynchronously("to-real", ""));
    proxy.wait();
    EXPECT_TRUE(takeAlerts().empty());
    // Stored under the name of the address asked for, with the final body only.
    EXPECT_EQ(documents(), (std::vector<std::string>{"to-real"}));
    EXPECT_EQ(readFile(m_docs / "to-real"), "REAL");
}

// None of these starts a transfer, so the alerts are there without waiting: four bad addresses and
// one call without a base address make five.
TEST_F(Downloads, AddressesThatCannotStartAlertAtOnce) {
    for (const char* address : {"..", "dir/", "a\\..\\b", "x y"}) {
        EXPECT_FALSE(proxy.downloadFileAsynchronously(address, "")) << address;
    }
    AsynchronousDownloadProxy::setBaseAddress("");
    EXPECT_FALSE(proxy.downloadFileAsynchronously("file.bin", ""));
    EXPECT_EQ(takeAlerts().size(), 5u);
    proxy.wait();
    EXPECT_TRUE(documents().empty());
    EXPECT_EQ(server.requests("/file.bin"), 0);
}

TEST_F(Downloads, TheFileManagerDownloadsThroughItsProxy) {
    server.route("/packs/extra.dat", "EXTRA");
    // The file manager has a proxy of its own, not the fixture's, but shares the static base
    // address. Its calls take the full address, while the file is stored as extra.dat.
    IPFileMgr files;
    ASSERT_NE(files.getDownloadProxy(), nullptr);
    EXPECT_EQ(files.getDownloadCompletion("packs/extra.dat"), -1.0f);
    // 0 means that the download was started, not that it has finished.
    EXPECT_EQ(files.download("packs/extra.dat"), 0);
    files.getDownloadProxy()->wait();
    EXPECT_EQ(files.getDownloadCompletion("packs/extra.dat"), 100.0f);
    EXPECT_EQ(readFile(m_docs / "extra.dat"), "EXTRA");
}

} // namespace
