// The match layer on 127.0.0.1: matches form between complementary requests of one room and
// nowhere else, data reaches the other members, the per-frame timers retry, cancel and stop as
// they should, and bad datagrams and connections are turned away. Every test has a discovery
// port and a room of its own.
#include "platform/ProtoGameCenter.h"
#include "platform/ProtoMessage.h"
#include "tests/platform/MatchTestSupport.h"

#include <enet/enet.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <memory>
#include <sys/wait.h>

using namespace Kesto;
using namespace MatchTest;

namespace {

// Runs ProtoGameCenter peers in one process against real local sockets but on a clock the tests
// drive, so that timeouts of many seconds can be reached quickly. A test makes its peers from the
// fixture's shared settings and clock, issues requests on their layers, then steps the layers with
// runFrames until a condition holds or the driven time is used up. Outcomes are read from each
// peer's Recorder, as event strings and packets, and from the layer's getters. Where a test needs
// a badly behaved other side, RawDiscovery or a bare ENet host takes the place of a peer.
// FormedMatch starts its tests from a match of two.
constexpr uint32_t kHostSide = 0xFFFFFFFDu;
// The masks complement each other: 0xFFFFFFFD lacks bit 1, 0xFFFFFFFE lacks bit 0, and ORed they
// give 0xFFFFFFFF. Two client masks still lack bit 0, which is why clients alone are expected not
// to match.
constexpr uint32_t kClientSide = 0xFFFFFFFEu;
// How long (driven time) a test waits for what it expects. The frames pause for real time and
// the datagrams travel in it, so how many frames an exchange takes depends on the machine's load:
// the tests wait for the outcome and assert on it, never on how soon it came.
constexpr int64_t kGenerousMs = 30000;

// The layer is given pointers to the identity and the recorder beside it, so a Peer has to stay at
// one address. make() puts it on the heap, and a vector of peers can then grow without moving one.
struct Peer {
    Peer(const MatchLayerSettings& settings, DrivenClock& clock, const std::string& id)
        : identity(MatchPlayer{id, "alias-" + id}), layer(settings, &clock, &identity) {
        layer.setListener(&recorder);
    }
    // Declared before the layer because members are built in this order and destroyed in reverse:
    // the identity exists when the layer receives its address and outlives it.
    DefaultLocalPlayerIdentity identity;
    ProtoGameCenter layer;
    Recorder recorder;
};

class MatchLayer : public ::testing::Test {
protected:
    // Peers of one test share the clock, so one step of driven time counts for them all. They
    // refer to the fixture's members and must be gone before it, as locals of a test body are.
    std::unique_ptr<Peer> make(const std::string& id) { return std::make_unique<Peer>(settings, clock, id); }
    // Must stay above settings, whose initializer reads it.
    uint16_t port = freeUdpPort();
    MatchLayerSettings settings = settingsOnPort(port);
    uint64_t room = randomRoom();
    DrivenClock clock;
};

// Keeps the layer's order, so a comparison of more than one id has to sort both sides first.
std::vector<std::string> idsOf(const std::vector<MatchPlayer>& players) {
    std::vector<std::string> ids;
    for (const MatchPlayer& player : players) ids.push_back(player.playerId);
    return ids;
}

TEST_F(MatchLayer, HostSideAndOneClientMeet) {
    auto host = make("P:host");
    auto client = make("P:client");
    host->layer.sendAutoMatch(4, room, kHostSide);
    client->layer.sendAutoMatch(4, room, kClientSide);
    runFrames({&host->layer, &client->layer}, clock, kGenerousMs, [&] {
        return host->recorder.heard("succeed") && client->recorder.heard("succeed");
    });
    // Comparing the whole list checks the order as well: the connection is reported before the
    // success, and nothing is reported twice or besides.
    EXPECT_EQ(host->recorder.events, (std::vector<std::string>{"connect:P:client", "succeed"}));
    EXPECT_EQ(client->recorder.events, (std::vector<std::string>{"connect:P:host", "succeed"}));
    EXPECT_EQ(idsOf(host->layer.matchPlayers()), std::vector<std::string>{"P:client"});
    EXPECT_FALSE(host->layer.isPendingInvitation());
    // Four players were asked for and two met, yet nobody is awaited any more: the request counts
    // as fulfilled with fewer than its number.
    EXPECT_EQ(host->layer.expectedPlayerCount(), 0);
}

TEST_F(MatchLayer, WithThreeClientsEveryMemberListsTheThreeOthers) {
    std::vector<std::unique_ptr<Peer>> peers;
    for (const char* id : {"P:c1", "P:c2", "P:c3"}) peers.push_back(make(id));
    // The clients ask first. Their masks do not complement one another, so nothing can form among
    // them before the host's request arrives.
    for (auto& peer : peers) peer->layer.sendAutoMatch(4, room, kClientSide);
    peers.push_back(make("P:h"));
    peers.back()->layer.sendAutoMatch(4, room, kHostSide);
    std::vector<ProtoGameCenter*> layers;
    for (auto& peer : peers) layers.push_back(&peer->layer);
    const auto allMet = [&] {
        for (auto& peer : peers)
            if (!peer->recorder.heard("succeed")) return false;
        return true;
    };
    runFrames(layers, clock, kGenerousMs, allMet);
    // runFrames also returns when its time runs out, so the condition is asserted again here
    // before the lists are compared.
    ASSERT_TRUE(allMet());
    for (auto& peer : peers) {
        std::vector<std::string> others;
        for (auto& other : peers)
            if (other != peer) others.push_back(other->layer.getLocalPlayer().playerId);
        std::vector<std::string> listed = idsOf(peer->layer.matchPlayers());
        std::sort(listed.begin(), listed.end());
        std::sort(others.begin(), others.end());
        EXPECT_EQ(listed, others) << peer->layer.getLocalPlayer().playerId;
        // With success as the last event, every connection was reported before it.
        EXPECT_EQ(peer->recorder.events.back(), "succeed");
    }
}

struct NoMatchCase {
    // Becomes the suffix of the test's name, so it must be unique among the cases and hold only
    // letters, digits and underscores.
    const char* name;
    uint32_t firstMask;
    uint32_t secondMask;
    bool sameRoom;
};

// Each case gives the masks of two requests and whether they share a room; a case passes when
// neither side hears anything at all.
class MatchLayerNoMatch : public MatchLayer, public ::testing::WithParamInterface<NoMatchCase> {};

TEST_P(MatchLayerNoMatch, NothingFormsInFiveSeconds) {
    auto first = make("P:one");
    auto second = make("P:two");
    first->layer.sendAutoMatch(4, room, GetParam().firstMask);
    second->layer.sendAutoMatch(4, GetParam().sameRoom ? room : room + 1, GetParam().secondMask);
    // Without a condition the frames run for the full five seconds, since the absence of a match
    // can only be shown by waiting.
    runFrames({&first->layer, &second->layer}, clock, 5000, nullptr);
    EXPECT_FALSE(first->layer.hasCurrentMatch());
    EXPECT_FALSE(second->layer.hasCurrentMatch());
    EXPECT_TRUE(first->recorder.events.empty());
    EXPECT_TRUE(second->recorder.events.empty());
    // The request outlives the fruitless wait: five seconds are well short of the twenty after
    // which it is sent anew.
    EXPECT_TRUE(first->layer.isPendingInvitation());
}

// The first two cases fail on the masks: 0xFFFFFFFE twice leaves bit 0 clear, and 0xFFFF twice
// leaves the upper sixteen bits clear. The third has complementary masks, so only the differing
// room (room + 1) can keep the two apart.
INSTANTIATE_TEST_SUITE_P(Cases, MatchLayerNoMatch,
                         ::testing::Values(NoMatchCase{"TwoClientsAlone", kClientSide, kClientSide, true},
                                           NoMatchCase{"TwoTestJoinersAlone", 0xFFFFu, 0xFFFFu, true},
                                           NoMatchCase{"OtherRooms", kHostSide, kClientSide, false}),
                         [](const ::testing::TestParamInfo<NoMatchCase>& info) { return std::string(info.param.name); });

class FormedMatch : public MatchLayer {
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests below can rely on
    // both sides having reported success.
    void SetUp() override {
        host = make("P:a-host");
        client = make("P:b-client");
        host->layer.sendAutoMatch(4, room, kHostSide);
        client->layer.sendAutoMatch(4, room, kClientSide);
        runFrames({&host->layer, &client->layer}, clock, 5000,
                  [&] { return host->recorder.heard("succeed") && client->recorder.heard("succeed"); });
        ASSERT_TRUE(host->recorder.heard("succeed") && client->recorder.heard("succeed"));
    }
    // Steps both sides together, because each handles its traffic only in its own frames. Without
    // a condition the whole time is run.
    void frames(int64_t ms, const std::function<bool()>& done = nullptr) {
        runFrames({&host->layer, &client->layer}, clock, ms, done);
    }
    // As members of the derived fixture, both peers are destroyed before the clock and settings of
    // the base that they refer to.
    std::unique_ptr<Peer> host;
    std::unique_ptr<Peer> client;
};

TEST_F(FormedMatch, ReliableAndUnreliableDataReachTheOtherWithTheSender) {
    const uint8_t reliable[] = {1, 2, 3};
    const uint8_t unreliable[] = {9, 8};
    EXPECT_TRUE(host->layer.sendData(reliable, sizeof(reliable), true));
    // Naming a player sends to that one alone; the call above names nobody and goes to the members
    // of the match.
    EXPECT_TRUE(host->layer.sendData(unreliable, sizeof(unreliable), false, "P:b-client"));
    frames(2000, [&] { return client->recorder.packets.size() >= 2; });
    ASSERT_EQ(client->recorder.packets.size(), 2u);
    for (const auto& packet : client->recorder.packets) EXPECT_EQ(packet.from, "P:a-host");
    EXPECT_EQ(client->recorder.packets[0].bytes, std::vector<uint8_t>(reliable, reliable + 3));
    EXPECT_EQ(client->recorder.packets[1].bytes, std::vector<uint8_t>(unreliable, unreliable + 2));
}

TEST_F(FormedMatch, PacketsOverTheMaximumAreNotSent) {
    std::vector<uint8_t> big(ProtoGameCenter::kMaxPacketSize + 1, 7);
    EXPECT_FALSE(host->layer.sendData(big.data(), big.size(), true));
    // One byte is a permitted size, so this refusal can only come from the unknown player id.
    EXPECT_FALSE(host->layer.sendData(big.data(), 1, true, "P:nobody"));
    big.resize(ProtoGameCenter::kMaxPacketSize);
    EXPECT_TRUE(host->layer.sendData(big.data(), big.size(), true));
    frames(3000, [&] { return !client->recorder.packets.empty(); });
    // Exactly one packet, of the full size, also shows that the two refused calls put nothing on
    // the wire.
    ASSERT_EQ(client->recorder.packets.size(), 1u);
    EXPECT_EQ(client->recorder.packets[0].bytes.size(), ProtoGameCenter::kMaxPacketSize);
}

TEST_F(FormedMatch, TextOfThreeLettersArrivesAsTwentyEightBytes) {
    host->layer.sendMessageTextSize(3);
    frames(2000, [&] { return !client->recorder.packets.empty(); });
    ASSERT_EQ(client->recorder.packets.size(), 1u);
    const std::vector<uint8_t>& bytes = client->recorder.packets[0].bytes;
    // 24 bytes of header, three letters and the terminator. The comparison below covers four bytes
    // so that the terminator is checked too.
    ASSERT_EQ(bytes.size(), 28u);
    EXPECT_EQ(std::memcmp(bytes.data() + 24, "abc", 4), 0);
}

TEST_F(FormedMatch, APingHeardWithoutListenerIsAnsweredWithItsTime) {
    // Without a listener the layer handles test messages itself. The client keeps its recorder, so
    // the answer shows up there as a plain packet.
    host->layer.setListener(nullptr);
    std::vector<uint8_t> ping = ProtoMessage::makePing();
    ProtoMessage header;
    header.type = ProtoMessage::Ping;
    header.timeMs = 123456789;
    // Overwrites the header that makePing produced, so the ping carries a time known to the test
    // and the answer can be compared with it.
    header.write(ping.data());
    ASSERT_TRUE(client->layer.sendData(ping.data(), ping.size(), true));
    frames(2000, [&] { return !client->recorder.packets.empty(); });
    ASSERT_EQ(client->recorder.packets.size(), 1u);
    const std::vector<uint8_t>& pong = client->recorder.packets[0].bytes;
    int64_t pingTime = 0;
    ASSERT_TRUE(ProtoMessage::readPongTime(pong.data(), pong.size(), pingTime));
    // The 24 header bytes followed by the ping's time in 8 bytes.
    EXPECT_EQ(pong.size(), 32u);
    EXPECT_EQ(pingTime, 123456789);
}

TEST_F(FormedMatch, ShortTestMessagesAreDroppedAndUnterminatedTextIsCut) {
    host->layer.setListener(nullptr);
    const std::vector<uint8_t> pong = ProtoMessage::makePong(5);
    ASSERT_TRUE(client->layer.sendData(pong.data(), 31, true)); // a pong one byte short
    ASSERT_TRUE(client->layer.sendData(pong.data(), 20, true)); // shorter than a header
    std::vector<uint8_t> text = ProtoMessage::makeText(4);
    // makeText(4) gives 24 + 4 + 1 = 29 bytes; without the last one the letters run right up to
    // the end of the packet.
    text.pop_back();
    ASSERT_TRUE(client->layer.sendData(text.data(), text.size(), true));
    // Reliable packets arrive in the order sent, so once the text is there both short messages
    // have been handled. The empty ping list then means they were dropped, not that they are late.
    frames(2000, [&] { return host->layer.hasLastReceivedMessage(); });
    EXPECT_TRUE(host->layer.getLastPings().empty());
    EXPECT_EQ(host->layer.getLastReceivedText(), "abcd");
    EXPECT_EQ(host->layer.getLastMessageSender().playerId, "P:b-client");
}

TEST_F(FormedMatch, StopMatchWhilePendingIsApplied) {
    host->layer.sendAutoMatch(3, room, kHostSide); // ask for one more: a pending request
    frames(100);
    ASSERT_TRUE(host->layer.isPendingInvitation());
    host->layer.stopMatch();
    // stopMatch only marks the match. The stop is carried out in a later frame, which also clears
    // the mark and the pending request.
    EXPECT_TRUE(host->layer.isMatchToStop());
    runFrames({&host->layer, &client->layer}, clock, kGenerousMs, [&] { return !host->layer.hasCurrentMatch(); });
    EXPECT_FALSE(host->layer.hasCurrentMatch());
    EXPECT_FALSE(host->layer.isMatchToStop());
    EXPECT_FALSE(host->layer.isPendingInvitation());
    frames(3000, [&] { return client->recorder.heard("disconnect:P:a-host"); });
    EXPECT_TRUE(client->recorder.heard("disconnect:P:a-host"));
    EXPECT_TRUE(client->layer.matchPlayers().empty());
}

TEST_F(FormedMatch, ConnectionsBeyondTheMatchOrNamingNoFreeMemberAreClosed) {
    ENetAddress any{};
    any.host = ENET_HOST_ANY;
    // The zero port in the address lets the system choose one. The host gets room for 4 peers, 2
    // channels and no bandwidth limits.
    ENetHost* intruder = enet_host_create(&any, 4, 2, 0, 0);
    ASSERT_NE(intruder, nullptr);
    ENetAddress target{};
    enet_address_set_host(&target, "127.0.0.1");
    target.port = host->layer.getMatchPort();
    enet_host_connect(intruder, &target, 2, 0);
    bool closed = false;
    // Up to 400 rounds of 16 ms, 6400 ms of driven time. The layers and the intruder take turns
    // because ENet does its work only while it is serviced.
    for (int i = 0; i < 400 && !closed; ++i) {
        frames(16);
        ENetEvent event;
        while (enet_host_service(intruder, &event, 0) > 0) {
            if (event.type == ENET_EVENT_TYPE_CONNECT) {
                // Claims the id of the member still connected.
                const std::vector<uint8_t> hello = MatchDatagram::encode(MatchDatagram::HelloInfo{0, "P:b-client"});
                // Only queues the hello, which leaves with a later service call; ENet then owns
                // the packet and frees it. Received packets, by contrast, must be destroyed here.
                enet_peer_send(event.peer, 0, enet_packet_create(hello.data(), hello.size(), ENET_PACKET_FLAG_RELIABLE));
            }
            if (event.type == ENET_EVENT_TYPE_DISCONNECT) closed = true;
            if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
        }
    }
    enet_host_destroy(intruder);
    EXPECT_TRUE(closed);
    EXPECT_EQ(idsOf(host->layer.matchPlayers()), std::vector<std::string>{"P:b-client"});
    // The false claim must not cost the real member its place: it is still listed and was never
    // reported lost.
    EXPECT_FALSE(host->recorder.heard("disconnect:P:b-client"));
}

TEST_F(FormedMatch, ARequestClaimingAConnectedMembersIdIsDropped) {
    RawDiscovery attacker(port);
    MatchDatagram::RequestInfo request;
    request.group = room;
    request.attributes = kClientSide;
    request.nbPlayers = 4;
    request.port = 1234;
    request.player = MatchPlayer{"P:b-client", "impostor"};
    attacker.send(MatchDatagram::encode(request));
    // Read after the send but before any frame has taken the datagram in, so exactly one more drop
    // is expected afterwards.
    const uint64_t dropped = host->layer.getDroppedDatagramCount();
    frames(100);
    EXPECT_EQ(host->layer.getHeardRequestCount(), 0u);
    EXPECT_EQ(host->layer.getDroppedDatagramCount(), dropped + 1);
}

TEST_F(MatchLayer, AHelloClaimingAConnectedMembersIdIsRefused) {
    RawDiscovery spy(port);
    auto host = make("P:a-host");
    auto client = make("P:b-client");
    host->layer.sendAutoMatch(4, room, kHostSide);
    client->layer.sendAutoMatch(4, room, kClientSide);
    runFrames({&host->layer, &client->layer}, clock, 5000, [&] { return host->recorder.heard("succeed"); });
    ASSERT_TRUE(host->recorder.heard("succeed"));
    // The host asks for one more player and a client that never connects answers (its lower id
    // leaves the dialing to it); the proposal names the match, which an impostor then uses.
    host->layer.sendAutoMatch(3, room, kHostSide);
    MatchDatagram::RequestInfo late;
    late.group = room;
    late.attributes = kClientSide;
    late.nbPlayers = 4;
    late.nonce = 3;
    late.port = freeUdpPort();
    late.player = MatchPlayer{"P:0-late", "late"};
    uint64_t matchId = 0;
    runFrames({&host->layer, &client->layer}, clock, 3000, [&] {
        // Sent anew in each round because a heard request is forgotten after a while, and the host
        // must know this one when it looks for a third player.
        spy.send(MatchDatagram::encode(late));
        // Called to take in what has arrived, which also fills spy.proposals; the returned
        // requests are not needed.
        spy.requests();
        for (const auto& proposal : spy.proposals)
            if (proposal.members.size() == 3) matchId = proposal.matchId;
        return matchId != 0;
    });
    ASSERT_NE(matchId, 0u);

    // A connected member's id, nobody's id, a listed member's id from another port, and no hello at all.
    for (const char* claimed : {"P:b-client", "P:nobody", "P:0-late", ""}) {
        ENetAddress any{};
        any.host = ENET_HOST_ANY;
        ENetHost* impostor = enet_host_create(&any, 4, 2, 0, 0);
        ASSERT_NE(impostor, nullptr);
        ENetAddress target{};
        enet_address_set_host(&target, "127.0.0.1");
        target.port = host->layer.getMatchPort();
        enet_host_connect(impostor, &target, 2, 0);
        // Both are checked at the end: a connection that never came about must not pass for one
        // that was accepted and then closed.
        bool connected = false, closed = false;
        for (int i = 0; i < 400 && !closed; ++i) {
            runFrames({&host->layer, &client->layer}, clock, 16, nullptr);
            ENetEvent event;
            while (enet_host_service(impostor, &event, 0) > 0) {
                if (event.type == ENET_EVENT_TYPE_CONNECT) {
                    connected = true;
                    // The empty id stands for staying silent: the connection is made but no hello
                    // follows, and the host still has to close it.
                    if (!*claimed) continue;
                    const std::vector<uint8_t> hello = MatchDatagram::encode(MatchDatagram::HelloInfo{matchId, claimed});
                    enet_peer_send(event.peer, 0, enet_packet_create(hello.data(), hello.size(), ENET_PACKET_FLAG_RELIABLE));
                }
                if (event.type == ENET_EVENT_TYPE_DISCONNECT) closed = true;
                if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
            }
        }
        enet_host_destroy(impostor);
        EXPECT_TRUE(connected) << claimed;
        EXPECT_TRUE(closed) << claimed;
    }
    EXPECT_EQ(idsOf(host->layer.matchPlayers()), std::vector<std::string>{"P:b-client"});
    // The place of the late client is still open, so none of the four connections was counted as
    // its arrival.
    EXPECT_EQ(host->layer.expectedPlayerCount(), 1);
    EXPECT_FALSE(host->recorder.heard("disconnect:P:b-client"));
}

TEST_F(MatchLayer, AnInvitedFreePlayerJoinsTheInviterAndOthersStayOut) {
    auto inviter = make("P:b-inviter");
    auto invited = make("P:a-invited");
    auto bystander = make("P:c-bystander");
    inviter->layer.sendInvitation("P:a-invited");
    runFrames({&inviter->layer, &invited->layer, &bystander->layer}, clock, kGenerousMs,
              [&] { return inviter->recorder.heard("succeed") && invited->recorder.heard("succeed"); });
    EXPECT_EQ(inviter->recorder.events, (std::vector<std::string>{"connect:P:a-invited", "succeed"}));
    EXPECT_EQ(invited->recorder.events, (std::vector<std::string>{"connect:P:b-inviter", "succeed"}));
    // The roles follow the invitation, not the ids: the inviter is host although the invited
    // player's id sorts first.
    EXPECT_TRUE(inviter->layer.getIsHost());
    EXPECT_FALSE(invited->layer.getIsHost());
    EXPECT_EQ(invited->layer.getServer().playerId, "P:b-inviter");
    // The bystander ran through the same frames on the same port, so it had the same chance to
    // hear the invitation.
    EXPECT_FALSE(bystander->layer.hasCurrentMatch());
    EXPECT_TRUE(bystander->recorder.events.empty());
}

TEST_F(MatchLayer, InvitingNobodyFails) {
    auto peer = make("P:solo");
    // The player's own id and an empty one leave nobody to invite, which is reported as a failure
    // and ends the request.
    peer->layer.sendInvitationWithPlayers({"P:solo", ""});
    runFrames({&peer->layer}, clock, 50, nullptr);
    EXPECT_EQ(peer->recorder.events, std::vector<std::string>{"failed"});
    EXPECT_FALSE(peer->layer.isMatchRequested());
}

TEST_F(MatchLayer, SendAutoMatchWhilePendingSendsTheNewRequest) {
    RawDiscovery spy(port);
    auto peer = make("P:solo");
    peer->layer.sendAutoMatch(4, room, kHostSide);
    runFrames({&peer->layer}, clock, 300, nullptr);
    const auto first = spy.requests();
    ASSERT_FALSE(first.empty());
    peer->layer.sendAutoMatch(3, room, 0xFFFF0000u);
    EXPECT_TRUE(peer->layer.isMatchRequested());
    bool seen = false;
    runFrames({&peer->layer}, clock, kGenerousMs, [&] {
        for (const auto& request : spy.requests())
            if (request.nbPlayers == 3 && request.attributes == 0xFFFF0000u && request.nonce != first.back().nonce) seen = true;
        return seen;
    });
    EXPECT_TRUE(seen);
    EXPECT_TRUE(peer->recorder.events.empty()); // an internal cancel is not reported
}

TEST_F(MatchLayer, ARequestUnansweredForTwentySecondsIsSentAgain) {
    RawDiscovery spy(port);
    auto peer = make("P:solo");
    peer->layer.sendAutoMatch(4, room, kHostSide);
    runFrames({&peer->layer}, clock, 300, nullptr);
    const auto first = spy.requests();
    ASSERT_FALSE(first.empty());
    const uint32_t nonce = first.front().nonce;
    bool resent = false;
    const int64_t start = clock.now;
    int64_t resentAt = 0;
    runFrames(
        {&peer->layer}, clock, 25000, [&] {
            for (const auto& request : spy.requests()) {
                // One request is announced repeatedly under the same nonce; only a new nonce marks
                // the renewed request, whose contents must equal the first.
                if (request.nonce == nonce) continue;
                EXPECT_EQ(request.nbPlayers, 4);
                EXPECT_EQ(request.group, room);
                EXPECT_EQ(request.attributes, kHostSide);
                resent = true;
                resentAt = clock.now - start;
            }
            return resent;
        },
        50);
    EXPECT_TRUE(resent);
    // 300 ms had passed before start was read, so twenty seconds after the request is about 19700
    // here. The upper bound leaves 800 ms for the length of the frames.
    EXPECT_GE(resentAt, 19700);
    EXPECT_LE(resentAt, 20500);
    EXPECT_TRUE(peer->layer.isPendingInvitation());
}

TEST_F(MatchLayer, UserCancelIsReportedAndEndsTheRequest) {
    auto peer = make("P:solo");
    peer->layer.sendAutoMatch(4, room, kHostSide);
    runFrames({&peer->layer}, clock, 100, nullptr);
    peer->layer.cancelPendingInvitation();
    runFrames({&peer->layer}, clock, 100, nullptr);
    EXPECT_EQ(peer->recorder.events, std::vector<std::string>{"canceled"});
    EXPECT_FALSE(peer->layer.isMatchRequested());
    // -1 marks that there is no current request.
    EXPECT_EQ(peer->layer.getCurrentAutoMatchRequest().m_nbPlayers, -1);
}

TEST_F(MatchLayer, AMatchNotFilledInFifteenSecondsIsReportedAndRequestedAgain) {
    RawDiscovery fake(port);
    auto peer = make("P:a");
    peer->layer.sendAutoMatch(4, room, kHostSide);
    // A client that announces itself and never connects.
    MatchDatagram::RequestInfo ghost;
    ghost.group = room;
    ghost.attributes = kClientSide;
    ghost.nbPlayers = 4;
    ghost.nonce = 5;
    // Nobody answers on this port, so the connection cannot come about whatever the peer tries.
    ghost.port = freeUdpPort();
    ghost.player = MatchPlayer{"P:z-ghost", "ghost"};
    const std::vector<uint8_t> announcement = MatchDatagram::encode(ghost);
    uint32_t firstNonce = 0;
    int64_t formedAt = 0;
    runFrames({&peer->layer}, clock, 3000, [&] {
        fake.send(announcement);
        for (const auto& request : fake.requests())
            if (request.player.playerId == "P:a") firstNonce = request.nonce;
        // A match exists from the moment it is proposed, before anyone connects; the fifteen
        // seconds are measured from here.
        if (peer->layer.hasCurrentMatch()) formedAt = clock.now;
        return formedAt != 0;
    });
    ASSERT_TRUE(peer->layer.hasCurrentMatch());
    EXPECT_EQ(peer->layer.expectedPlayerCount(), 1);
    bool again = false;
    runFrames(
        {&peer->layer}, clock, 17000, [&] {
            for (const auto& request : fake.requests())
                if (request.player.playerId == "P:a" && request.nonce != firstNonce) again = true;
            // Waits for both the report and the renewed request, as they need not come in the same
            // frame.
            return peer->recorder.heard("validation:keep") && again;
        },
        50);
    EXPECT_TRUE(peer->recorder.heard("validation:keep"));
    EXPECT_TRUE(again);
    EXPECT_GE(clock.now - formedAt, 15000);
    EXPECT_FALSE(peer->recorder.heard("succeed"));
    // The ghost stopped announcing itself once the match had formed, so the renewed request finds
    // nobody and no second match takes its place.
    EXPECT_FALSE(peer->layer.hasCurrentMatch());
}

TEST_F(MatchLayer, BadDatagramsAreDroppedWithAtMostOneLogLinePerSenderPerSecond) {
    RawDiscovery attacker(port);
    auto peer = make("P:victim");
    std::vector<std::vector<uint8_t>> junk;
    MatchDatagram::RequestInfo request;
    request.group = room;
    request.attributes = kClientSide;
    request.nbPlayers = 4;
    request.port = 1234;
    request.player = MatchPlayer{"P:x", "x"};
    // The valid original. Most of the junk is a copy with one thing spoiled, so that each copy is
    // turned away for that reason alone.
    std::vector<uint8_t> good = MatchDatagram::encode(request);
    junk.push_back(std::vector<uint8_t>(good.begin(), good.begin() + 20)); // truncated
    std::vector<uint8_t> magic = good;
    magic[1] ^= 1;
    junk.push_back(magic);
    std::vector<uint8_t> version = good;
    version[4] = 9;
    junk.push_back(version);
    std::vector<uint8_t> port0 = good;
    port0[28] = port0[29] = 0;
    junk.push_back(port0);
    junk.push_back(std::vector<uint8_t>(3000, 0xAB));
    for (int round = 0; round < 10; ++round)
        for (const auto& bytes : junk) attacker.send(bytes);
    runFrames({&peer->layer}, clock, 200, nullptr);
    // Five kinds of junk in ten rounds make 50 drops. They come from one sender within 200 ms, so
    // they share a single log line.
    EXPECT_EQ(peer->layer.getDroppedDatagramCount(), 50u);
    EXPECT_EQ(peer->layer.getDropLogLineCount(), 1u);
    EXPECT_EQ(peer->layer.getHeardRequestCount(), 0u);
    // Moves past the second directly, without frames, so the next bad datagram earns a new log
    // line.
    clock.now += 1000;
    attacker.send(junk[0]);
    runFrames({&peer->layer}, clock, 50, nullptr);
    EXPECT_EQ(peer->layer.getDropLogLineCount(), 2u);
}

TEST_F(MatchLayer, AFloodOfRequestsIsBoundedAndForgotten) {
    RawDiscovery attacker(port);
    auto peer = make("P:victim");
    for (int i = 0; i < 500; ++i) {
        MatchDatagram::RequestInfo request;
        request.group = room;
        request.attributes = kClientSide;
        request.nbPlayers = 4;
        request.port = 1234;
        request.nonce = static_cast<uint32_t>(i);
        // A different id each time, so that the requests count as 500 players and not as one
        // repeating itself.
        request.player = MatchPlayer{"P:flood" + std::to_string(i), "f"};
        attacker.send(MatchDatagram::encode(request));
        // Empties the socket after every hundred datagrams, at i = 99, 199 and so on, so that the
        // system's receive buffer does not overflow and lose them before the layer sees them.
        if (i % 100 == 99) runFrames({&peer->layer}, clock, 16, nullptr, 1);
    }
    runFrames({&peer->layer}, clock, 16, nullptr, 1);
    // Equal to the limit, not merely below it: the table fills up and then takes no more.
    EXPECT_EQ(peer->layer.getHeardRequestCount(), ProtoGameCenter::kMaxHeardRequests);
    EXPECT_LE(peer->layer.getDropLogLineCount(), 1u);
    runFrames({&peer->layer}, clock, 2000, nullptr);
    EXPECT_EQ(peer->layer.getHeardRequestCount(), 0u);
}

// A member whose process dies is reported lost by the others once ENet gives up on it.
TEST_F(MatchLayer, AKilledMemberProcessIsReportedDisconnected) {
    // Forks before the host exists, so the child inherits none of its sockets, while both
    // processes hold the same port, room and settings.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        DrivenClock childClock;
        DefaultLocalPlayerIdentity identity(MatchPlayer{"P:b-child", "child"});
        ProtoGameCenter layer(settings, &childClock, &identity);
        layer.sendAutoMatch(4, room, kClientSide);
        // Never returns, so the child cannot run on into the rest of the test program; it ends
        // only by the signal.
        for (;;) {
            layer.exec();
            childClock.now += 16;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    auto host = make("P:a-host");
    host->layer.sendAutoMatch(4, room, kHostSide);
    runFrames({&host->layer}, clock, 5000, [&] { return host->recorder.heard("succeed"); });
    const bool formed = host->recorder.heard("succeed");
    // Killed and reaped before the assertion, which would otherwise leave the test early with the
    // child still running.
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    ASSERT_TRUE(formed);
    const auto killed = std::chrono::steady_clock::now();
    // ENet measures its timeouts in real time, so this wait is bounded by the steady clock, while
    // the driven clock is still advanced for the layer's own timers.
    while (!host->recorder.heard("disconnect:P:b-child") && std::chrono::steady_clock::now() - killed < std::chrono::seconds(60)) {
        host->layer.exec();
        clock.now += 16;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const auto lostAfter = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - killed).count();
    std::printf("member lost after %lld ms\n", static_cast<long long>(lostAfter));
    EXPECT_TRUE(host->recorder.heard("disconnect:P:b-child"));
    EXPECT_TRUE(host->layer.matchPlayers().empty());
}

} // namespace
