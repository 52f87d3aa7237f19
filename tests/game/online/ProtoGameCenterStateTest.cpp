// The match test state, headless: two states driven through the window's actions create and
// join a party, start the match and exchange texts and pings.
#include "game/online/ProtoGameCenterState.h"
#include "tests/platform/MatchTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace Kesto;
using namespace MatchTest;

namespace {

// Fixture with two states that share one UDP port and one driven clock, so a test moves time for
// both at once. Each has its own identity, and that alias is what the other side should report.
class ProtoGameCenterStateTest : public ::testing::Test {
protected:
    ProtoGameCenterStateTest()
        : creatorId(MatchPlayer{"P:creator", "Creator"}), joinerId(MatchPlayer{"P:joiner", "Joiner"}),
          creator(settingsOnPort(port), &clock, &creatorId), joiner(settingsOnPort(port), &clock, &joinerId) {
        creator.start();
        joiner.start();
    }
    // Frames of both states until done or limitMs of driven time.
    void frames(int64_t limitMs, const std::function<bool()>& done) {
        // The limit counts driven time, not real time: each pass adds 16 ms to the clock but
        // sleeps about 1 ms, so a limit of 3000 gives at most 188 passes. The sleep leaves real
        // time for packets to travel between the states.
        const int64_t start = clock.now;
        while (clock.now - start < limitMs) {
            creator.update(16);
            joiner.update(16);
            if (done()) return;
            clock.now += 16;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // Members are built in declaration order, and the states take the port and the addresses of
    // the clock and identities, so these must stay declared above them. They are then also
    // destroyed after the states.
    uint16_t port = freeUdpPort();
    DrivenClock clock;
    DefaultLocalPlayerIdentity creatorId;
    DefaultLocalPlayerIdentity joinerId;
    ProtoGameCenterState creator;
    ProtoGameCenterState joiner;
};

TEST_F(ProtoGameCenterStateTest, StartsChoosingPartyOne) {
    EXPECT_EQ(creator.getMode(), 0);
    EXPECT_EQ(creator.getPartyId(), 1);
    // Party ids are clamped to 0..4 rather than refused: 9 becomes 4 and -1 becomes 0.
    creator.setPartyId(9);
    EXPECT_EQ(creator.getPartyId(), 4);
    creator.setPartyId(-1);
    EXPECT_EQ(creator.getPartyId(), 0);
    EXPECT_EQ(creator.lastTextLines(), std::vector<std::string>{"No Text Received"});
    EXPECT_TRUE(creator.pingLines().empty());
    EXPECT_TRUE(creator.layer().isReliable());
}

TEST_F(ProtoGameCenterStateTest, CreatorAndJoinerOfPartyOneExchangeTextsAndPings) {
    creator.create();
    EXPECT_EQ(creator.getMode(), 1);
    EXPECT_TRUE(creator.isCreator());
    EXPECT_TRUE(creator.canAddPlayer());
    creator.addPlayer();
    EXPECT_EQ(creator.layer().getCurrentAutoMatchRequest().m_nbPlayers, 2);
    EXPECT_EQ(creator.layer().getCurrentAutoMatchRequest().m_playerAttributes, 0xFFFF0000u);
    joiner.join();
    EXPECT_EQ(joiner.getMode(), 1);
    EXPECT_EQ(joiner.layer().getCurrentAutoMatchRequest().m_nbPlayers, 4);
    EXPECT_EQ(joiner.layer().getCurrentAutoMatchRequest().m_groupId, 1u);

    // Waiting for non-empty player lists as well matters because front() is read on both below.
    frames(3000, [&] { return creator.canStartMatch() && joiner.canStartMatch() && !creator.layer().matchPlayers().empty() &&
                              !joiner.layer().matchPlayers().empty(); });
    ASSERT_TRUE(creator.canStartMatch());
    ASSERT_TRUE(joiner.canStartMatch());
    EXPECT_EQ(creator.layer().matchPlayers().front().alias, "Joiner");
    EXPECT_EQ(joiner.layer().matchPlayers().front().alias, "Creator");

    // Different sizes show which side a text came from: the creator must receive the joiner's
    // seven letters, the joiner the creator's five.
    creator.setMessageSize(5);
    joiner.setMessageSize(7);
    creator.startMatch();
    joiner.startMatch();
    EXPECT_TRUE(creator.layer().isMatchStarted());
    const auto started = std::chrono::steady_clock::now();
    auto exchanged = [&] {
        return creator.layer().hasLastReceivedMessage() && joiner.layer().hasLastReceivedMessage() &&
               !creator.pingLines().empty() && !joiner.pingLines().empty();
    };
    // This wait is bounded by one second of real time, unlike frames(), while the driven clock
    // still advances 16 ms a pass.
    while (!exchanged() && std::chrono::steady_clock::now() - started < std::chrono::seconds(1)) {
        creator.update(16);
        joiner.update(16);
        clock.now += 16;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(exchanged());
    EXPECT_EQ(creator.layer().getLastReceivedText(), "abcdefg");
    EXPECT_EQ(joiner.layer().getLastReceivedText(), "abcde");
    EXPECT_EQ(creator.layer().getLastMessageSender().alias, "Joiner");
    const std::vector<std::string> text = creator.lastTextLines();
    ASSERT_EQ(text.size(), 3u);
    EXPECT_EQ(text[1], "\t\tText\tabcdefg");
    EXPECT_EQ(text[2], "\t\tFrom\tJoiner");
    ASSERT_EQ(creator.pingLines().size(), 1u);
    // rfind with position 0 tests only the prefix, since the measured ping after it varies between
    // runs.
    EXPECT_EQ(creator.pingLines()[0].rfind("Joiner Last Ping : ", 0), 0u);
    EXPECT_EQ(joiner.pingLines()[0].rfind("Creator Last Ping : ", 0), 0u);

    joiner.quit();
    EXPECT_EQ(joiner.getMode(), 0);
    EXPECT_FALSE(joiner.layer().hasCurrentMatch());
}

TEST_F(ProtoGameCenterStateTest, TwoJoinersAloneNeverMeet) {
    creator.join();
    joiner.join();
    // The condition is never true, so the full 3000 ms of driven time passes before the absence of
    // a match is checked.
    frames(3000, [] { return false; });
    EXPECT_FALSE(creator.layer().hasCurrentMatch());
    EXPECT_FALSE(joiner.layer().hasCurrentMatch());
    EXPECT_FALSE(creator.canStartMatch());
}

} // namespace
