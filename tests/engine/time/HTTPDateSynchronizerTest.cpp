/*
 * Checks how the synchronizer turns HTTP replies into a server time: first its two static parsers
 * and its address check on their own, then whole fetches against a loopback server. The outcome of
 * a fetch is read from a fake time manager, and the server's request counts tell which service was
 * asked. The zone service is tried first, and the seconds service only when the zone gives no
 * usable time. Fetches run in the background, so a test must call wait() before it reads the final
 * state.
 */
#include <gtest/gtest.h>

#include "engine/time/HTTPDateSynchronizer.h"
#include "tests/support/FakeManagers.h"
#include "tests/engine/time/LoopbackHttpServer.h"

using namespace Kesto;
using KestoTest::FakeTimeMgr;
using KestoTest::LoopbackHttpServer;

namespace {

constexpr const char* kZone = HTTPDateSynchronizer::kZonePath;
constexpr const char* kSeconds = HTTPDateSynchronizer::kSecondsPath;

TEST(HTTPDateSynchronizerTest, ReplyParsing) {
    using Parser = bool (*)(const std::string&, uint32_t&);
    // Both parsers share one signature, so a single table can drive them.
    const Parser zone = HTTPDateSynchronizer::parseZoneReply;
    const Parser seconds = HTTPDateSynchronizer::parseSecondsReply;
    struct Case {
        Parser parse;
        const char* body;
        bool ok;
        uint32_t value;
    };
    // The limit is what uint32_t holds: 4294967295 passes and one more is refused. The seconds
    // parser accepts white space around the number but no sign and no letter inside it, and it
    // refuses "12" although that is a well-formed number.
    const Case cases[] = {
        {zone, R"({"unixtime": 1700000000, "timezone": "Europe/London"})", true, 1700000000u},
        {zone, R"({"unixtime": 4294967295})", true, 4294967295u},
        {zone, R"({"unixtime": 4294967296})", false, 0}, // does not fit the 32-bit server time
        {zone, R"({"unixtime": -5})", false, 0},
        {zone, R"({"unixtime": 0})", false, 0}, // 1970 is no real clock
        {zone, R"({"unixtime": 1700000000.5})", false, 0},
        {zone, R"({"unixtime": "1700000000"})", false, 0},
        {zone, R"({"datetime": "2023-11-14"})", false, 0}, // no "unixtime"
        {zone, R"([1700000000])", false, 0},
        {zone, "<html>busy</html>", false, 0},
        {zone, "", false, 0},
        {seconds, "1700000123", true, 1700000123u},
        {seconds, " 1700000123\r\n", true, 1700000123u},
        {seconds, "-1700000123", false, 0},
        {seconds, "17000x0123", false, 0},
        {seconds, "99999999999999999999", false, 0},
        {seconds, "", false, 0},
        {seconds, "12", false, 0},
    };
    // A reply as large as a reply may be, nested all the way down: refused, on any thread's stack.
    const std::string deep = "{\"unixtime\": 1700000000, \"x\": " +
                             std::string(HTTPDateSynchronizer::kMaxReplyBytes / 2 - 40, '[') + "}";
    uint32_t deepOut = 0;
    // The usable unixtime at the front must not be enough: the brackets after it are never closed,
    // so the body as a whole is not JSON.
    EXPECT_FALSE(zone(deep, deepOut));
    for (const Case& c : cases) {
        uint32_t out = 0;
        EXPECT_EQ(c.parse(c.body, out), c.ok) << c.body;
        // For a refused body only the return value is checked; the 0 in those rows is a filler,
        // not a promise about the output.
        if (c.ok) {
            EXPECT_EQ(out, c.value);
        }
    }
}

TEST(HTTPDateSynchronizerTest, AcceptsHttpsOrLoopbackHttpOnly) {
    struct Case {
        const char* address;
        bool ok;
    };
    // The host must be compared whole: 127.0.0.1.example.org begins like the loopback address but
    // is an ordinary host name, so plain http to it is refused.
    const Case cases[] = {
        {"https://time.example.org", true},
        {"http://127.0.0.1:8080", true},
        {"http://localhost", true},
        {"http://[::1]:99", true},
        {"http://time.example.org", false},
        {"http://127.0.0.1.example.org", false},
        {"file:///etc/passwd", false},
        {"https://", false},
    };
    for (const Case& c : cases) EXPECT_EQ(HTTPDateSynchronizer::isAcceptedAddress(c.address), c.ok) << c.address;
    HTTPDateSynchronizer sync;
    // One refused address is enough to refuse the pair, even though the second one is https.
    EXPECT_FALSE(sync.setServiceAddresses("http://time.example.org", "https://b.example.org"));
    EXPECT_TRUE(sync.setServiceAddresses("https://a.example.org", ""));
}

// One scenario: what each service replies, and the state and time the manager must hold
// afterwards. The seconds bodies differ from the zone's time, so the resulting number shows which
// service it came from.
struct ChainCase {
    const char* name;
    int zoneStatus;
    const char* zoneBody;
    int secondsStatus;
    const char* secondsBody;
    TimeMgr::ServerTimeState state;
    uint32_t serverTime;
};

TEST(HTTPDateSynchronizerTest, FetchChainAgainstLoopbackServer) {
    const ChainCase cases[] = {
        {"zone answers", 200, R"({"unixtime":1700000000})", 200, "1800000000", TimeMgr::ServerTimeState::Valid,
         1700000000u},
        {"zone error, seconds answer", 500, "oops", 200, "1700000123\n", TimeMgr::ServerTimeState::Valid,
         1700000123u},
        {"zone not JSON", 200, "<html/>", 200, "1700000124", TimeMgr::ServerTimeState::Valid, 1700000124u},
        {"zone without unixtime", 200, R"({"utc":"x"})", 200, "1700000125", TimeMgr::ServerTimeState::Valid,
         1700000125u},
        {"zone negative", 200, R"({"unixtime":-3})", 200, "1700000126", TimeMgr::ServerTimeState::Valid,
         1700000126u},
        {"both fail", 404, "", 500, "", TimeMgr::ServerTimeState::Failed, 0u},
        {"both answer nonsense", 200, R"({"unixtime":99999999999})", 200, "soon", TimeMgr::ServerTimeState::Failed,
         0u},
    };
    // One server serves all the rows, so its counts add up over the loop, while set() replaces the
    // previous row's replies.
    LoopbackHttpServer server;
    for (const ChainCase& c : cases) {
        SCOPED_TRACE(c.name);
        server.set(kZone, c.zoneStatus, c.zoneBody);
        server.set(kSeconds, c.secondsStatus, c.secondsBody);
        FakeTimeMgr time;
        time.setServerTime(123); // a previous value is replaced either way
        HTTPDateSynchronizer sync;
        sync.setTimeMgr(&time);
        ASSERT_TRUE(sync.setServiceAddresses(server.address(), server.address()));
        sync.synchronise();
        sync.wait();
        // Synchronised only means that the fetch is over. It is true for the failed rows too, and
        // the state tells the two outcomes apart.
        EXPECT_TRUE(time.isSynchronised());
        EXPECT_EQ(time.getServerTimeState(), c.state);
        EXPECT_EQ(time.getServerTime(), c.serverTime);
    }
    EXPECT_EQ(server.requestCount(kZone), 7);
    // Seven rows less the first, whose zone reply was usable.
    EXPECT_EQ(server.requestCount(kSeconds), 6); // not asked when the zone service answered
}

TEST(HTTPDateSynchronizerTest, UnreachableOrUnsetServicesFail) {
    int closedPort = 0;
    {
        // The system picks a free port for this server, and leaving the block closes it, so
        // nothing should be listening there when the fetch connects.
        LoopbackHttpServer gone;
        closedPort = std::stoi(gone.address().substr(gone.address().rfind(':') + 1));
    }
    const std::string closed = "http://127.0.0.1:" + std::to_string(closedPort);
    const std::pair<std::string, std::string> settings[] = {{closed, closed}, {"", ""}};
    for (const auto& [zone, seconds] : settings) {
        FakeTimeMgr time;
        HTTPDateSynchronizer sync;
        sync.setTimeMgr(&time);
        sync.setTimeoutMs(3000);
        ASSERT_TRUE(sync.setServiceAddresses(zone, seconds));
        sync.synchronise();
        sync.wait();
        EXPECT_TRUE(time.isSynchronised());
        EXPECT_EQ(time.getServerTimeState(), TimeMgr::ServerTimeState::Failed);
        EXPECT_FALSE(time.hasServerTime());
        EXPECT_EQ(time.getServerTime(), 0u);
    }
}

TEST(HTTPDateSynchronizerTest, FlagIsClearedWhileAFetchRunsAndASecondRequestWaits) {
    LoopbackHttpServer server;
    server.set(kZone, 200, R"({"unixtime":1700000000})");
    // Holding the reply keeps the fetch running for certain; otherwise it could finish before the
    // two checks that follow synchronise().
    server.hold();
    FakeTimeMgr time;
    HTTPDateSynchronizer sync;
    sync.setTimeMgr(&time);
    ASSERT_TRUE(sync.setServiceAddresses(server.address(), server.address()));
    sync.synchronise();
    EXPECT_FALSE(time.isSynchronised());
    EXPECT_TRUE(sync.isFetching());
    sync.synchronise(); // ignored: one fetch at a time
    // This must come before wait(), since the fetch cannot get its reply while the server holds
    // it.
    server.release();
    sync.wait();
    EXPECT_TRUE(time.isSynchronised());
    EXPECT_EQ(time.getServerTime(), 1700000000u);
    // A count of one shows that the second call was dropped and started no request of its own.
    EXPECT_EQ(server.requestCount(kZone), 1);
}

// With no manager to report to, synchronise() leaves no fetch running, so there is nothing to wait
// for.
TEST(HTTPDateSynchronizerTest, WithoutTimeManagerNothingHappens) {
    HTTPDateSynchronizer sync;
    sync.synchronise();
    EXPECT_FALSE(sync.isFetching());
}

} // namespace
