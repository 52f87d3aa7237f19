#include "EventTestSupport.h"
#include "game/rules/events/EventPacket.h"
#include "game/rules/events/EventTypes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace EventTest;

namespace {

constexpr int16_t H = ThreeDevices::H, A = ThreeDevices::A, B = ThreeDevices::B;

// A packet as a peer's link would carry it.
std::vector<uint8_t> packet(uint16_t typeId, const void* payload, uint32_t length) {
    std::vector<uint8_t> out;
    EXPECT_TRUE(encodeEventPacket(typeId, payload, length, out));
    return out;
}

template <class T>
void deliver(LoopbackSession& s, int16_t to, int16_t from, const T& payload, uint32_t length = T::kSize) {
    const auto bytes = packet(BaseEvent<T>::getTypeId(), &payload, length);
    s.transport(to).receivePacket(from, bytes.data(), bytes.size());
}

// A 24-byte event any player may send about itself.
ReadingRulesEvent readingFrom(int16_t slot) {
    ReadingRulesEvent e;
    e.senderSlot = slot;
    e.slot = static_cast<uint16_t>(slot);
    e.reading = 1;
    return e;
}

TEST(EventDecoder, PacketsCarryTheKindByteTheTypeIdByteAndThePayload) {
    const ReadingRulesEvent e = readingFrom(A);
    const auto bytes = packet(10, &e, 24);
    ASSERT_EQ(bytes.size(), 26u);
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[1], 10);
    DecodedEventPacket d;
    ASSERT_TRUE(decodeEventPacket(bytes.data(), bytes.size(), d));
    EXPECT_EQ(d.typeId, 10);
    EXPECT_EQ(d.length, 24u);
    EXPECT_EQ(std::memcmp(d.payload, &e, 24), 0);

    const uint8_t otherKind[] = {2, 10, 0};
    const uint8_t tooShort[] = {1};
    EXPECT_FALSE(decodeEventPacket(otherKind, sizeof otherKind, d));
    EXPECT_FALSE(decodeEventPacket(tooShort, sizeof tooShort, d));
    EXPECT_FALSE(decodeEventPacket(nullptr, 0, d));
    std::vector<uint8_t> big;
    EXPECT_FALSE(encodeEventPacket(256, nullptr, 0, big)) << "the id travels in one byte";
}

// A packet of a type the table does not have is refused whole by the transport as it arrives: it
// never waits in front of the records behind it.
TEST(EventDecoder, AnUnknownTypeIdIsRefusedOnArrivalAndTheNextRecordFlows) {
    ThreeDevices d;
    LogCapture log;
    const uint8_t unknown[] = {1, 39, 0, 0, 0xFF, 0xFF};
    const uint32_t droppedBefore = d.session.transport(H).getDroppedPackets();
    d.session.transport(H).receivePacket(A, unknown, sizeof unknown);
    EXPECT_EQ(d.session.transport(H).getDroppedPackets(), droppedBefore + 1);
    deliver(d.session, H, A, readingFrom(A));
    d.session.update(H);
    EXPECT_EQ(d.recorder(H).readings.size(), 1u) << "the next record is read in the same update";
    EXPECT_EQ(d.session.online(H).getRefusedRecords(), 0u);
}

TEST(EventDecoder, RecordsOfTheWrongLengthAreDroppedAndLogged) {
    ThreeDevices d;
    LogCapture log;
    const ReadingRulesEvent e = readingFrom(A);
    std::vector<uint8_t> longer(600, 0);
    std::memcpy(longer.data(), &e, sizeof e);
    deliver(d.session, H, A, e, 16); // shorter than the type
    deliver(d.session, H, A, e, 8);
    const uint16_t reading = BaseEvent<ReadingRulesEvent>::getTypeId();
    auto bytes = packet(reading, longer.data(), 32); // longer than the type
    d.session.transport(H).receivePacket(A, bytes.data(), bytes.size());
    bytes = packet(reading, longer.data(), 600); // past the receive buffer
    d.session.transport(H).receivePacket(A, bytes.data(), bytes.size());
    deliver(d.session, H, A, e); // the right size
    d.session.update(H);
    EXPECT_EQ(d.recorder(H).readings.size(), 1u);
    EXPECT_EQ(d.session.online(H).getRefusedRecords(), 4u);
    EXPECT_NE(log.text().find("bad length"), std::string::npos);

    // The shorter posted lengths of the two types that have one are taken (both are the host's
    // word, as a client receives it).
    const PowerEndEvent<AirStrikeSystem> end = [] {
        PowerEndEvent<AirStrikeSystem> p;
        p.senderSlot = H;
        return p;
    }();
    deliver(d.session, A, H, end, 6);
    EndGameEvent over;
    over.senderSlot = H;
    over.endKind = 2;
    deliver(d.session, A, H, over, 20);
    d.session.update(A);
    EXPECT_EQ(d.recorder(A).powerEnds.size(), 1u);
    EXPECT_EQ(d.session.online(A).getRefusedRecords(), 0u);
}

TEST(EventDecoder, LocalOnlyTypesAndTheSpeedCheatAreRefusedFromPeers) {
    ThreeDevices d;
    RefuseConnection refuse;
    refuse.senderSlot = H;
    deliver(d.session, A, H, refuse);
    PlayerConnection connection = PlayerConnection::make(2, "x", 0);
    connection.senderSlot = H;
    deliver(d.session, A, H, connection);
    PlayerDisconnection gone;
    gone.senderSlot = H;
    gone.slot = B;
    deliver(d.session, A, H, gone);
    CheatChangeSpeedEvent cheat;
    cheat.senderSlot = H;
    cheat.timeScale = 8.0f;
    deliver(d.session, A, H, cheat);
    d.session.update(A);
    EXPECT_TRUE(d.session.transport(A).isConnected());
    EXPECT_FALSE(d.recorder(A).state().slots[B].present);
    EXPECT_EQ(d.recorder(A).state().slots[B].status, kSlotNone);
    EXPECT_EQ(d.recorder(A).state().timeScale, 1.0f);
    EXPECT_EQ(d.session.online(A).getRefusedRecords(), 4u);
}

TEST(EventDecoder, SlotFieldsOutsideThePlayerSlotsWriteNothing) {
    ThreeDevices d;
    const EventSessionState before = d.recorder(A).state();
    for (uint16_t slot : {4, 0x7FFF, 0x8000, 0xFFFE, 0xFFFF}) {
        QuitGameEvent quit;
        quit.senderSlot = H;
        quit.slot = slot;
        deliver(d.session, A, H, quit);
        AliveEvent alive;
        alive.senderSlot = H;
        alive.slot = slot;
        deliver(d.session, A, H, alive);
        ApplicationStatusEvent status;
        status.senderSlot = H;
        status.slot = slot;
        status.status = 1;
        deliver(d.session, A, H, status);
    }
    d.session.update(A);
    for (int s = 0; s < kPlayerSlotCount; ++s) {
        EXPECT_EQ(d.recorder(A).state().slots[s].status, before.slots[s].status) << s;
        EXPECT_EQ(d.recorder(A).state().slots[s].lastHeard, before.slots[s].lastHeard) << s;
    }
    EXPECT_TRUE(d.recorder(A).playersLeft.empty());
    EXPECT_EQ(d.session.online(A).getRefusedRecords(), 0u) << "well-formed records, ignored by their handlers";
    // The default services keep to the four slots as well.
    EventServices services;
    services.setSlotStatus(-1, kSlotLeft);
    services.touchSlot(4);
    services.setSlotValue(100, 1);
    EXPECT_EQ(services.getSlotStatus(-1), kSlotNone);
}

TEST(EventDecoder, ClockSynchronisationIsTakenFromTheHostOnly) {
    ThreeDevices d;
    d.recorder(A).state().gameClock = 100;
    d.recorder(H).state().gameClock = 100;
    // Relayed by the host but posted by another client: ignored.
    SynchroTime forged;
    forged.senderSlot = B;
    forged.hostClock = 99'999;
    deliver(d.session, A, H, forged);
    // Straight from a client to the host: ignored too.
    SynchroTime fromClient;
    fromClient.senderSlot = B;
    fromClient.hostClock = 99'999;
    deliver(d.session, H, B, fromClient);
    d.session.update(A);
    d.session.update(H);
    EXPECT_EQ(d.recorder(A).state().gameClock, 100);
    EXPECT_EQ(d.recorder(H).state().gameClock, 100);
    EXPECT_TRUE(d.session.transport(H).getSentPackets().empty()) << "not relayed";
    EXPECT_EQ(d.session.online(A).getRefusedRecords() + d.session.online(H).getRefusedRecords(), 2u);
}

TEST(EventDecoder, TheHostRefusesRecordsWhoseSenderIsNotThePeerTheyCameFrom) {
    ThreeDevices d;
    // B claims to be A and quits for it.
    QuitGameEvent quit;
    quit.senderSlot = A;
    quit.slot = A;
    deliver(d.session, H, B, quit);
    d.session.update(H);
    EXPECT_EQ(d.recorder(H).state().slots[A].status, kSlotNone);
    EXPECT_TRUE(d.session.transport(H).getSentPackets().empty());
    // A client takes records from the host only.
    deliver(d.session, A, B, readingFrom(B));
    d.session.update(A);
    EXPECT_TRUE(d.recorder(A).readings.empty());
    EXPECT_EQ(d.session.online(H).getRefusedRecords() + d.session.online(A).getRefusedRecords(), 2u);
}

// The next game, the end of a game, the pause, the dots' refill and the glitch zone are decided by
// the host: from a client they are refused (neither handled nor relayed); from the host a client
// takes them. A player quits only itself, unless the host says so.
TEST(EventDecoder, HostDecisionsComeFromTheHostAndAQuitFromItsOwnPlayerOnly) {
    const uint16_t order[4] = {0, 1, 2, 3};
    const struct {
        const char* name;
        std::function<void(LoopbackSession&, int16_t to, int16_t from)> send;
        std::function<size_t(RecordingServices&)> handled;
    } rows[] = {
        {"PauseEvent", [](LoopbackSession& s, int16_t to, int16_t from) {
             PauseEvent e = PauseEvent::make(static_cast<uint16_t>(from), 0, 1, -1);
             e.senderSlot = from;
             deliver(s, to, from, e); }, [](RecordingServices& r) { return r.pauses.size(); }},
        {"EndGameEvent", [](LoopbackSession& s, int16_t to, int16_t from) {
             EndGameEvent e = EndGameEvent::make(0, -1, from);
             e.senderSlot = from;
             deliver(s, to, from, e); }, [](RecordingServices& r) { return r.decisions.size(); }},
        {"NextGameParamsEvent", [&order](LoopbackSession& s, int16_t to, int16_t from) {
             NextGameParamsEvent e = NextGameParamsEvent::make(order, 5, 4, 3, true, 0, 0);
             e.senderSlot = from;
             deliver(s, to, from, e); }, [](RecordingServices& r) { return r.decisions.size(); }},
        {"SpawnGlitchEvent", [](LoopbackSession& s, int16_t to, int16_t from) {
             SpawnGlitchEvent e = SpawnGlitchEvent::make(900);
             e.senderSlot = from;
             deliver(s, to, from, e); }, [](RecordingServices& r) { return r.decisions.size(); }},
        {"SpawnGulpDotsEvent", [](LoopbackSession& s, int16_t to, int16_t from) {
             SpawnGulpDotsEvent e = SpawnGulpDotsEvent::make(2147483600, 100);
             e.senderSlot = from;
             deliver(s, to, from, e); }, [](RecordingServices& r) { return r.decisions.size(); }},
    };
    for (const auto& row : rows) {
        ThreeDevices d;
        LogCapture log;
        row.send(d.session, H, A);
        d.session.update(H);
        EXPECT_EQ(row.handled(d.recorder(H)), 0u) << row.name << " from a client";
        EXPECT_TRUE(d.session.transport(H).getSentPackets().empty()) << row.name << " relayed";
        EXPECT_NE(log.text().find("refused"), std::string::npos) << row.name;
        row.send(d.session, A, H);
        d.session.update(A);
        EXPECT_EQ(row.handled(d.recorder(A)), 1u) << row.name << " from the host";
    }
    // A quit of another player's slot is refused from anybody, the host included.
    for (int16_t from : {A, H}) {
        ThreeDevices q;
        LogCapture log;
        QuitGameEvent other = QuitGameEvent::make(B);
        other.senderSlot = from;
        const int16_t to = from == H ? A : H;
        deliver(q.session, to, from, other);
        q.session.update(to);
        EXPECT_TRUE(q.recorder(to).playersLeft.empty()) << "from slot " << from;
        EXPECT_NE(log.text().find("quit of slot 2 from slot " + std::to_string(from) + " refused"), std::string::npos);
    }
    // A player's own quit is taken and relayed.
    ThreeDevices d;
    QuitGameEvent own = QuitGameEvent::make(A);
    own.senderSlot = A;
    deliver(d.session, H, A, own);
    d.session.update(H);
    ASSERT_EQ(d.recorder(H).playersLeft.size(), 1u);
    EXPECT_EQ(d.recorder(H).playersLeft[0].first, A);
}

} // namespace
