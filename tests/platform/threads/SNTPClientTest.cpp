/*
 * Checks the client's stamp arithmetic and packet parsing directly, and its fetches against a
 * server on the loopback address, so no outside network is needed. The faulty-reply tests script
 * the server, start the client on its port and turn the callbacks into one Outcome through
 * fetchOnce. Each faulty kind runs twice: followed by a valid reply, and alone until the time-out.
 */
#include "platform/SNTPClient.h"
#include "support/LoopbackSntpServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>

namespace {

using Kesto::SNTPClient;
using KestoTest::LoopbackSntpServer;
using Reply = LoopbackSntpServer::Reply;

constexpr int64_t kGoodTime = 1'767'225'600; // 2026-01-01 00:00:00
// Far below kGoodTime, so a fetch that took its time from the faulty reply would fail the lower
// bound on the result.
constexpr int64_t kBadTime = 1'000'000'000;

struct Outcome {
    bool ok = false;
    int64_t unixMs = 0;
    std::string why;
};

// Runs one fetch and waits for its outcome.
Outcome fetchOnce(SNTPClient& client) {
    // Both callbacks hold this one promise through the shared pointer, since std::promise itself
    // cannot be copied. It can be set only once: a second callback would throw std::future_error.
    auto promise = std::make_shared<std::promise<Outcome>>();
    std::future<Outcome> future = promise->get_future();
    EXPECT_TRUE(client.fetch([promise](int64_t ms) { promise->set_value({true, ms, ""}); },
                             [promise](const std::string& why) { promise->set_value({false, 0, why}); }));
    EXPECT_EQ(future.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    return future.get();
}

struct StampCase {
    const char* name;
    int64_t unixMs;
};

class SNTPStamps : public testing::TestWithParam<StampCase> {};

TEST_P(SNTPStamps, RoundTripThroughBothEras) {
    const int64_t ms = GetParam().unixMs;
    EXPECT_EQ(SNTPClient::toUnixMs(SNTPClient::toStamp(ms)), ms);
}

// NTP counts 32-bit seconds from 1900, which is 2'208'988'800 s before the Unix epoch, so the
// count wraps at 4'294'967'296 - 2'208'988'800 = 2'085'978'496 Unix seconds. The two era cases are
// the milliseconds on either side of that wrap.
INSTANTIATE_TEST_SUITE_P(SNTPClient, SNTPStamps,
                         testing::Values(StampCase{"Epoch", 0}, StampCase{"Now", 1'700'000'000'123},
                                         StampCase{"LastSecondOfFirstEra", 2'085'978'495'999},
                                         StampCase{"FirstSecondOfSecondEra", 2'085'978'496'000},
                                         StampCase{"In2100", 4'102'444'800'500}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ReplyCase {
    const char* name;
    Reply kind;
};

class SNTPFaultyReplies : public testing::TestWithParam<ReplyCase> {};

TEST_P(SNTPFaultyReplies, AreIgnoredAndTheRealAnswerCounts) {
    LoopbackSntpServer server;
    server.script({{GetParam().kind, kBadTime}, {Reply::Valid, kGoodTime}});
    SNTPClient client;
    client.start("127.0.0.1", server.port());
    const Outcome outcome = fetchOnce(client);
    ASSERT_TRUE(outcome.ok) << outcome.why;
    EXPECT_GE(outcome.unixMs, kGoodTime * 1000);
    EXPECT_LT(outcome.unixMs, kGoodTime * 1000 + 5000);
}

TEST_P(SNTPFaultyReplies, AloneEndInATimeOut) {
    LoopbackSntpServer server;
    server.script({{GetParam().kind, kBadTime}});
    SNTPClient client;
    // Well inside the 10 seconds fetchOnce waits, so the client's own time-out is what ends the
    // fetch.
    client.setTimeoutMs(300);
    client.start("127.0.0.1", server.port());
    const Outcome outcome = fetchOnce(client);
    EXPECT_FALSE(outcome.ok);
    EXPECT_NE(outcome.why.find("no answer"), std::string::npos) << outcome.why;
}

INSTANTIATE_TEST_SUITE_P(SNTPClient, SNTPFaultyReplies,
                         testing::Values(ReplyCase{"Short", Reply::Short}, ReplyCase{"ClientMode", Reply::ClientMode},
                                         ReplyCase{"Stratum0", Reply::Stratum0}, ReplyCase{"Stratum16", Reply::Stratum16},
                                         ReplyCase{"ZeroTransmit", Reply::ZeroTransmit},
                                         ReplyCase{"OtherOriginate", Reply::OtherOriginate},
                                         ReplyCase{"OtherPort", Reply::OtherPort}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SNTPClient, ParsesOnlyAServersAnswerToOurRequest) {
    uint8_t packet[SNTPClient::kPacketSize];
    SNTPClient::buildRequest(0x1122334455667788ULL, packet);
    EXPECT_EQ(packet[0], (4 << 3) | 3);
    int64_t ms = 0;
    std::string why;
    // Our own request is no answer: client mode.
    EXPECT_FALSE(SNTPClient::parseReply(packet, sizeof(packet), 0x1122334455667788ULL, ms, &why));
    EXPECT_EQ(why, "the reply is not from a server");
    packet[0] = (4 << 3) | 4;
    packet[1] = 1;
    // A server echoes the request's transmit stamp (offset 40) as the originate stamp (offset 24),
    // which ties the answer to the request. The transmit field keeps the same value here, so the
    // parsed time must equal that stamp.
    std::memcpy(packet + 24, packet + 40, 8);
    EXPECT_TRUE(SNTPClient::parseReply(packet, sizeof(packet), 0x1122334455667788ULL, ms, &why));
    EXPECT_EQ(ms, SNTPClient::toUnixMs(0x1122334455667788ULL));
    EXPECT_FALSE(SNTPClient::parseReply(nullptr, 0, 0, ms, &why));
}

TEST(SNTPClient, ASecondFetchWhileOneRunsIsRefusedAndStoppingDoesNotWaitForTheTimeOut) {
    LoopbackSntpServer server; // answers nothing
    auto client = std::make_unique<SNTPClient>();
    EXPECT_FALSE(client->fetch(nullptr, nullptr)); // not started
    client->setTimeoutMs(60'000);
    client->start("127.0.0.1", server.port());
    bool called = false;
    EXPECT_TRUE(client->fetch([&](int64_t) { called = true; }, [&](const std::string&) { called = true; }));
    EXPECT_FALSE(client->fetch(nullptr, nullptr));
    EXPECT_TRUE(client->isFetching());
    while (server.requests() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const auto before = std::chrono::steady_clock::now();
    // The loop above waited until the request reached the server, so this destroys the client in
    // the middle of a fetch. With a 60 s time-out, finishing within 5 s shows that the destructor
    // cuts the wait short. The callbacks refer to a local variable, so none may run later.
    client.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(5));
    EXPECT_FALSE(called);
}

} // namespace
