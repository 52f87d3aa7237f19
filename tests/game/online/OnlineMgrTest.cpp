// The online manager: its players table, the match start, and the events it sends and receives
// between devices joined by loopback transports.

#include "game/online/LoopbackSession.h"
#include "game/online/OnlineMgr.h"
#include "game/online/OnlineSetupServices.h"
#include "game/world/EventDescriptor.h"
#include "game/rules/events/EventPacket.h"
#include "game/world/EventPayloads.h"
#include "game/rules/events/EventTypes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int16_t kHost = 0;

PlayerConnection connectionOf(uint16_t index, const char* name = "p") { return PlayerConnection::make(index, name, 0); }

// Gives the device in slot `to` a packet as if the peer in `from` had sent it.
template <class T>
void deliver(LoopbackSession& session, int16_t to, int16_t from, const T& payload, uint32_t size = T::kPostedSize) {
    std::vector<uint8_t> packet;
    ASSERT_TRUE(encodeEventPacket(BaseEvent<T>::getTypeId(), &payload, size, packet));
    // The packet goes straight into the receiver's transport, so nothing shows up among the
    // sender's sent packets. An encoding failure ends the helper before this line.
    session.transport(to).receivePacket(from, packet.data(), packet.size());
}

// The transport lists a packet for each addressee, so an event the host sends to two clients
// counts as 2.
size_t sentOfType(LoopbackComMgr& transport, uint16_t type) {
    size_t n = 0;
    for (const auto& p : transport.getSentPackets()) n += p.typeId == type;
    return n;
}

// The first registered type that is posted shorter than its payload and relayed to everybody.
uint16_t shortPostedHostAppliedType() {
    const EventDescriptorTable& table = EventDescriptorTable::get();
    for (uint16_t t = 0; t < table.count(); ++t) {
        const EventDescriptor* d = table.find(t);
        if (d->postedSize < d->payloadSize && EventDescriptor::isHostApplied(d->routing)) return t;
    }
    // Stands for no such type; the caller has to check for it before looking up the descriptor.
    return 0xFFFF;
}

class OnlineMgrTest : public testing::Test {
protected:
    OnlineMgrTest() { registerEventTypes(); }
    OnlineMgr online{0};
};

TEST_F(OnlineMgrTest, TheFirstFreeOnlineIndexIsTheSmallestOfOneToThreeNoPlayerTakes) {
    struct Case {
        const char* name;
        std::vector<uint16_t> players;
        int32_t expected;
    };
    // Index 0 is never offered, so a table holding 0 alone still gives 1. With 1 and 3 taken the
    // gap at 2 is found, and with all three taken the answer is -1. The order in which players
    // were added makes no difference.
    for (const Case& c : {Case{"no player", {}, 1}, Case{"1 and 3", {1, 3}, 2}, Case{"1, 2 and 3", {1, 2, 3}, -1},
                          Case{"0 alone", {0}, 1}, Case{"3 and 2", {3, 2}, 1}}) {
        online.clearPlayers();
        for (uint16_t index : c.players) online.addOrUpdatePlayer(connectionOf(index));
        EXPECT_EQ(online.getFirstFreeOnlineIndex(), c.expected) << c.name;
    }
}

TEST_F(OnlineMgrTest, AConnectionForAnIndexAlreadyThereReplacesItsRecordAndTheTableStaysSorted) {
    for (uint16_t index : {3, 1, 2}) online.addOrUpdatePlayer(connectionOf(index, "first"));
    // Changed by hand so that its return to 0 below shows the whole record is replaced and not
    // only the name.
    online.findPlayer(2)->state = 1;
    online.addOrUpdatePlayer(connectionOf(2, "second"));
    ASSERT_EQ(online.getPlayers().size(), 3u);
    // Added as 3, 1, 2, the records must read back as 1, 2, 3.
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(online.getPlayers()[i].key, i + 1);
    EXPECT_STREQ(online.findPlayer(2)->name, "second");
    EXPECT_EQ(online.findPlayer(2)->state, 0);
    EXPECT_EQ(online.findPlayer(2)->onlineIndex, 2);
    online.removePlayer(2);
    EXPECT_EQ(online.findPlayer(2), nullptr);
    EXPECT_EQ(online.getPlayers().size(), 2u);
    online.startMatch();
    EXPECT_TRUE(online.isMatchStarted());
    // Clearing the table must also take back the started match, not just remove the players.
    online.clearPlayers();
    EXPECT_TRUE(online.getPlayers().empty());
    EXPECT_FALSE(online.isMatchStarted());
}

TEST_F(OnlineMgrTest, ANameFillingItsFieldWithoutATerminatorKeeps126Characters) {
    PlayerConnection c = connectionOf(1);
    // Leaves no zero anywhere in the field, so the copy has to cut the name and add its own
    // terminator; without one, building a string from it would read past the field.
    std::memset(c.alias, 'n', sizeof(c.alias));
    c.costume[2].name[0] = 'H';
    // Two numbers packed into one value: the upper 32 bits hold the rank, 7, and the lower 32 bits
    // the league, which is read back below as SILVER.
    c.playerValue = (uint64_t(7) << 32) | 2u;
    online.addOrUpdatePlayer(c);
    const OnlinePlayerInfo* player = online.findPlayer(1);
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(std::string(player->name), std::string(126, 'n'));
    EXPECT_EQ(player->costume.elements[2].name, "H");
    // SILVER has no rank 7: the record takes the nearest badge.
    EXPECT_EQ(player->ranking, LeagueRanking(LeagueRanking::SILVER, 3));
}

// A transport whose answers the test sets.
class ScriptedTransport : public ComMgr {
public:
    uint16_t getLocalSlot() const override { return 0; }
    // One flag answers for both connected and joined, so clearing it takes away both conditions at
    // once.
    bool isConnected() const override { return connected; }
    bool isJoined() const override { return connected; }
    int32_t getOtherPlayerCount() const override { return others; }
    void startMatch() override { ++starts; }
    void disconnect() override { connected = false, ++disconnects; }
    void clearSession() override {}
    // Records the type, the size and the reliability but not the payload, which is enough to tell
    // which sends got through and how.
    void send(uint16_t typeId, const void*, uint32_t size, bool unreliable) override { sent.push_back({typeId, size, unreliable}); }
    bool peekReceived(ReceivedRecordInfo&) override { return false; }
    uint32_t popReceived(void*, uint32_t) override { return 0; }
    void discardPendingData() override {}

    struct Sent {
        uint16_t type;
        uint32_t size;
        bool unreliable;
    };
    bool connected = true;
    int32_t others = 0, starts = 0, disconnects = 0;
    std::vector<Sent> sent;
};

class AgreeingSetup : public OnlineSetupServices {
public:
    // Installs itself on construction and leaves nothing installed on destruction; it doesn't
    // bring back an earlier instance. After a nested one goes out of scope, a test has to create
    // another before it asks again.
    AgreeingSetup() { install(this); }
    ~AgreeingSetup() override { install(nullptr); }
    bool isInGameSetup() override { return inSetup; }
    bool isGameRunning() override { return running; }
    int32_t getSetupKind() override { return kind; }
    bool isSetupReadyToStart(int32_t) override { return ready; }
    // By default every answer allows a start, so a test only changes the one it wants to see
    // refused.
    bool inSetup = true, running = false, ready = true;
    int32_t kind = 1;
};

TEST_F(OnlineMgrTest, AMatchStartsOnlyOnAJoinedHostInSetupWithRoomForTheOthers) {
    AgreeingSetup setup;
    ScriptedTransport transport;
    EXPECT_FALSE(online.canStartMatch(true)) << "no transport";
    online.setComMgr(&transport);
    transport.setHostClient(true);
    transport.others = 3;
    // Three others and the host make four players, which is allowed only when the argument is
    // true.
    EXPECT_FALSE(online.canStartMatch(false)) << "three others, four not allowed";
    EXPECT_TRUE(online.canStartMatch(true));
    struct Case {
        const char* name;
        void (*change)(AgreeingSetup&, ScriptedTransport&);
    };
    for (const Case& c : {Case{"a client", [](AgreeingSetup&, ScriptedTransport&t) { t.setHostClient(false); }},
                          Case{"not in setup", [](AgreeingSetup&s, ScriptedTransport&) { s.inSetup = false; }},
                          Case{"a level runs", [](AgreeingSetup&s, ScriptedTransport&) { s.running = true; }},
                          Case{"not joined", [](AgreeingSetup&, ScriptedTransport&t) { t.connected = false; }},
                          Case{"four others", [](AgreeingSetup&, ScriptedTransport&t) { t.others = 4; }},
                          Case{"a couch game", [](AgreeingSetup&s, ScriptedTransport&) { s.kind = 2; }},
                          Case{"the menu is not ready", [](AgreeingSetup&s, ScriptedTransport&) { s.ready = false; }}}) {
        // Setup and transport are new for each case, so exactly one condition differs from a state
        // in which the match could start. This setup replaces the outer one, and none is installed
        // once the loop is over.
        AgreeingSetup scenario;
        ScriptedTransport t;
        t.setHostClient(true);
        online.setComMgr(&t);
        c.change(scenario, t);
        EXPECT_FALSE(online.canStartMatch(true)) << c.name;
    }
    // A new setup is needed because the last case left none installed. Kind 3 is accepted like
    // kind 1, while kind 2 was refused above.
    AgreeingSetup arena;
    arena.kind = 3;
    // The manager was last given a transport that lived only for one case, so it has to be pointed
    // at the outer one before it is asked again.
    online.setComMgr(&transport);
    EXPECT_TRUE(online.canStartMatch(true)) << "battle arena";
    online.startMatch();
    EXPECT_EQ(transport.starts, 1);
}

TEST_F(OnlineMgrTest, SendsGoByRoutingModeAndReliabilityAndCloseDisconnectsOnce) {
    ScriptedTransport transport;
    online.sendEvent(PlayerConnection::make(1, "x", 0)); // no transport: skipped
    online.setComMgr(&transport);
    online.sendEvent(PlayerConnection::make(1, "x", 0)); // routing 2
    online.sendEvent(Ping::make(5));                     // routing 3, unreliable
    online.sendEvent(PauseEvent::make(0, 0, 1, -1));     // routing 3, reliable
    // Of the four sends two arrive. The one without a transport is lost and not kept for later,
    // and the one with routing 2 is held back.
    ASSERT_EQ(transport.sent.size(), 2u);
    EXPECT_EQ(transport.sent[0].type, BaseEvent<Ping>::getTypeId());
    EXPECT_TRUE(transport.sent[0].unreliable);
    EXPECT_FALSE(transport.sent[1].unreliable);
    online.closeSession();
    // The second close must not reach the transport again, so a caller may close without knowing
    // whether it was done before.
    online.closeSession();
    EXPECT_EQ(transport.disconnects, 1);
    EXPECT_TRUE(online.wasClosed());
}

// Handling counted on each device.
class CountingServices : public EventServices {
public:
    void onPlayerReadyEvent(EventMgr&, const PlayerReadyEvent&) override { ++readies; }
    // Counts and then hands over to the base class, so the normal storing of the ping still takes
    // place; the ready event above is only counted.
    void storePing(uint32_t roundTrip, int64_t now) override {
        ++pongs;
        EventServices::storePing(roundTrip, now);
    }
    int readies = 0, pongs = 0;
};

class ThreeDevicesTest : public testing::Test {
protected:
    ThreeDevicesTest() {
        registerEventTypes();
        // Each device has its own counters, so a test can tell where an event was handled and how
        // often.
        for (int16_t s = 0; s < 3; ++s) session.setServices(s, &counts[s]);
    }
    LoopbackSession session{{0, 1, 2}, kHost};
    CountingServices counts[3];
};

TEST_F(ThreeDevicesTest, ARelayedEventReachesEveryPeerButItsPosterUnlessItsModeSendsItBack) {
    auto running = session.run(1);
    session.events(1).postEvent(PlayerReadyEvent::make(1, 0, 1));
    // The event needs several updates to get from device 1 to the host and on to device 2. Running
    // more rounds than one would also expose a second handling if the relay came back.
    for (int round = 0; round < 3; ++round) session.updateAll();
    EXPECT_EQ(counts[0].readies, 1);
    EXPECT_EQ(counts[1].readies, 1) << "applied on its poster once";
    EXPECT_EQ(counts[2].readies, 1);
    const uint16_t pause = BaseEvent<PlayerReadyEvent>::getTypeId();
    // The poster addresses the host alone; reaching the other client is the host's work.
    ASSERT_EQ(session.transport(1).getSentPackets().size(), 1u);
    EXPECT_EQ(session.transport(1).getSentPackets()[0].toSlot, kHost);
    // pause holds the type id of the ready event. One packet to slot 2 means that the relay skips
    // slot 1, where the event came from and has already been applied.
    ASSERT_EQ(sentOfType(session.transport(kHost), pause), 1u);
    EXPECT_EQ(session.transport(kHost).getSentPackets()[0].toSlot, 2);
    EXPECT_EQ(session.transport(kHost).getSentPackets()[0].length, PlayerReadyEvent::kSize);
}

TEST_F(ThreeDevicesTest, TheHostNeitherRelaysNorHandlesAPingAndAClientEchoesIt) {
    auto running = session.run(1);
    const Ping ping = Ping::make(10);
    deliver(session, kHost, 1, ping);
    session.update(kHost);
    // The host neither passes the ping on to device 2 nor answers device 1.
    EXPECT_TRUE(session.transport(kHost).getSentPackets().empty());
    auto running2 = session.run(kHost);
    const Ping hostPing = Ping::make(20);
    deliver(session, 1, kHost, hostPing);
    session.update(1);
    ASSERT_EQ(sentOfType(session.transport(1), BaseEvent<Ping>::getTypeId()), 1u) << "the client sends it back";
    // The host's transport returns it to the poster alone, who takes it as its pong.
    session.update(kHost);
    session.update(kHost);
    EXPECT_EQ(counts[kHost].pongs, 0) << "the host does not handle a received ping";
    auto running3 = session.run(kHost);
    session.online(kHost).sendEvent(Ping::make(30));
    const auto& sent = session.transport(kHost).getSentPackets();
    // One packet for slot 1 and one for slot 2.
    ASSERT_EQ(sent.size(), 2u) << "a ping of the host goes to every client";
}

TEST_F(ThreeDevicesTest, ARoutingTwoEventNeverReachesTheTransport) {
    auto running = session.run(1);
    session.events(1).postEvent(PlayerDisconnection::make(2));
    session.updateAll();
    // The event is posted like any other, but its routing keeps it on the device, so not even the
    // host is sent a copy.
    EXPECT_TRUE(session.transport(1).getSentPackets().empty());
}

TEST_F(ThreeDevicesTest, UnknownTypesAndMisshapedRecordsAreDroppedAndTheRestStillArrives) {
    auto running = session.run(1);
    const PlayerReadyEvent pause = PlayerReadyEvent::make(1, 0, 1);
    // The first byte is the kind of packet and the second the event type, with the payload from
    // the third on. The kind is right here, so the type 0xF0 alone causes the refusal.
    const uint8_t unknown[4] = {kGameEventPacketKind, 0xF0, 0, 0};
    const uint32_t droppedBefore = session.transport(kHost).getDroppedPackets();
    session.transport(kHost).receivePacket(1, unknown, sizeof unknown);
    EXPECT_EQ(session.transport(kHost).getDroppedPackets(), droppedBefore + 1) << "a packet of an unknown type is refused whole";
    deliver(session, kHost, 1, pause);
    // Two leading bytes and 600 of payload. A proper ready event is copied to the front, so the
    // length is the only thing wrong with it. The type id has to fit into the single byte it is
    // given.
    std::vector<uint8_t> tooLong(2 + 600, 0);
    tooLong[0] = kGameEventPacketKind;
    tooLong[1] = static_cast<uint8_t>(BaseEvent<PlayerReadyEvent>::getTypeId());
    std::memcpy(tooLong.data() + 2, &pause, sizeof pause);
    session.transport(kHost).receivePacket(1, tooLong.data(), tooLong.size());
    deliver(session, kHost, 1, pause, PlayerReadyEvent::kSize - 4); // neither its size nor its posted size
    // The transport queues the good record and both of the wrong size. Unlike an unknown type, a
    // wrong size is found only when the host works through its records.
    EXPECT_EQ(session.transport(kHost).pendingRecords(), 3u);
    testing::internal::CaptureStdout();
    session.update(kHost);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(counts[kHost].readies, 1);
    // The two refused records are taken off the queue as well, so a bad one can't block those
    // behind it.
    EXPECT_EQ(session.transport(kHost).pendingRecords(), 0u);
    EXPECT_EQ(session.online(kHost).getRefusedRecords(), 2u) << log;
}

// The one type posted shorter than its payload and sent back to everybody is the end of a power,
// which the host alone decides: a client's is refused by the host, neither relayed nor applied.
TEST_F(ThreeDevicesTest, AClientsEndOfAPowerIsNeitherRelayedNorSentBack) {
    // Looked up by its properties and not by name, so the test follows the event table if the type
    // with these properties changes.
    const uint16_t shortType = shortPostedHostAppliedType();
    ASSERT_NE(shortType, 0xFFFF);
    const EventDescriptor& d = *EventDescriptorTable::get().find(shortType);
    auto running = session.run(1);
    // Zeroed bytes with a proper header are enough, because the event is refused before its
    // content matters. The posted size of the type found must not exceed these 8 bytes.
    uint8_t payload[8] = {};
    initEventHeader(payload);
    session.events(1).postEvent(shortType, payload, d.postedSize);
    for (int round = 0; round < 2; ++round) session.updateAll();
    // The client doesn't hold the event back itself; the refusal happens on the host, which counts
    // it by type and sends nothing on.
    EXPECT_EQ(sentOfType(session.transport(1), shortType), 1u) << "the client sends it to the host";
    EXPECT_EQ(session.online(kHost).getRefusedEvents(shortType), 1u);
    EXPECT_EQ(sentOfType(session.transport(kHost), shortType), 0u);
}

} // namespace
