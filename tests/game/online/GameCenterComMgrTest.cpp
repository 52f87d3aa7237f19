// The transport over the match layer, with the match stood in for: its receive ring, who receives
// a game event, slots and the host election, the hand-over, and the packets it refuses.
#include "engine/core/log/Log.h"
#include "game/online/GameCenterComMgr.h"
#include "game/online/OnlineMgr.h"
#include "game/online/OnlineSetupServices.h"
#include "game/world/EventDescriptor.h"
#include "game/rules/events/EventMgr.h"
#include "game/rules/events/EventPacket.h"
#include "game/world/EventPayloads.h"
#include "game/rules/events/EventTypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using Kesto::MatchPlayer;

namespace {

MatchPlayer player(const std::string& id) { return MatchPlayer{id, "alias-" + id}; }

// A transport whose match is a list of players; what it sends is recorded.
class StandInMatchComMgr : public GameCenterComMgr {
public:
    // An empty `to` stands for a packet to everybody. The bytes are a copy, so a test can look at
    // them after the transport has reused or freed its buffer.
    struct Sent {
        std::string to;
        std::vector<uint8_t> bytes;
        bool reliable;
    };
    // Version 11 is also what `hostStatus` and `newHost` write and what most `slotPacket` calls
    // pass, so both ends agree unless a test changes one side. The random source reads
    // `nextRandom` at the moment of the draw, so a test may set it after construction but must do
    // so before the match is reported.
    explicit StandInMatchComMgr(MatchPlayer me) : GameCenterComMgr(NoLayer{}), m_me(std::move(me)) {
        setProtocolVersion(11);
        setRandomSource([this] { return nextRandom; });
    }

    // These overrides replace the match layer. The transport sees `others` as it stands at the
    // time of the call, so a test that adds or removes a player edits the list first and reports
    // the connection or departure afterwards.
    bool hasMatch() const override { return match; }
    std::vector<MatchPlayer> matchPlayers() const override { return others; }
    MatchPlayer localPlayer() const override { return m_me; }
    bool sendPacket(const uint8_t* bytes, size_t size, bool reliable, const std::string& to) override {
        sent.push_back({to, std::vector<uint8_t>(bytes, bytes + size), reliable});
        return true;
    }

    void receive(const std::vector<uint8_t>& bytes, const MatchPlayer& from) {
        receivePacket(static_cast<uint32_t>(bytes.size()), bytes.data(), from);
    }
    // The recipients of the sent packets of one kind ("*" for everybody), in order.
    std::vector<std::string> recipients(uint8_t kind) const {
        // A broadcast is one entry "*", not one entry per player, which lets a test tell a single
        // packet to everybody from several addressed ones.
        std::vector<std::string> to;
        for (const Sent& s : sent)
            if (!s.bytes.empty() && s.bytes[0] == kind) to.push_back(s.to.empty() ? "*" : s.to);
        return to;
    }
    // Searches from the newest packet back and gives null when there is none of that kind. The
    // pointer leads into `sent`, so the next send or a `clear()` can make it invalid.
    const Sent* lastOfKind(uint8_t kind) const {
        for (auto it = sent.rbegin(); it != sent.rend(); ++it)
            if (!it->bytes.empty() && it->bytes[0] == kind) return &*it;
        return nullptr;
    }

    bool match = true;
    std::vector<MatchPlayer> others;
    std::vector<Sent> sent;
    uint32_t nextRandom = 0;

private:
    MatchPlayer m_me;
};

// Setup menus shown, kind online party, no level: the host may give out slots.
class SetupShown : public OnlineSetupServices {
public:
    bool isGameRunning() override { return false; }
    // `playing` is the switch between the two ways of losing a host: false leads to a hand-over in
    // the lobby, true to the client going on alone.
    bool isPlaying() override { return playing; }
    int32_t getSetupKind() override { return 1; }
    void switchToEmergencySolo() override { ++emergencySolos; }
    bool playing = false;
    int emergencySolos = 0;
};

// Kind 0, the slot in one byte, then the host's slot in 16 bits and the version in 32 bits, low
// byte first. `slotPacket(2, 0, 11)` gives 0, 2, 0, 0, 11, 0, 0, 0. The refused-packet cases count
// on this size of exactly 8 bytes.
std::vector<uint8_t> slotPacket(uint8_t slot, uint16_t hostSlot, uint32_t version) {
    return {0, slot, uint8_t(hostSlot), uint8_t(hostSlot >> 8), uint8_t(version), uint8_t(version >> 8), uint8_t(version >> 16),
            uint8_t(version >> 24)};
}
// Kind 5, the host flag and three zero bytes, so that the three 32-bit values start at byte 5.
// Random, hash and version follow in that order, low byte first, 17 bytes in all.
std::vector<uint8_t> hostStatus(uint8_t isHost, uint32_t random, uint32_t hash) {
    std::vector<uint8_t> p{5, isHost, 0, 0, 0};
    for (uint32_t v : {random, hash, 11u})
        for (int i = 0; i < 4; ++i) p.push_back(uint8_t(v >> (8 * i)));
    return p;
}
// Kind 2 and the slot, then arms, hat and legs, each as a 16-bit length and its characters without
// a terminator, then two 16-bit values, 1 and 2. With empty names that is 2 + 3 * 2 + 4 = 12
// bytes. The length fields must add up to the packet's size.
std::vector<uint8_t> announcement(uint8_t slot, const std::string& arms = "", const std::string& hat = "", const std::string& legs = "") {
    std::vector<uint8_t> p{2, slot};
    for (const std::string* name : {&arms, &hat, &legs}) {
        p.push_back(uint8_t(name->size()));
        p.push_back(uint8_t(name->size() >> 8));
        p.insert(p.end(), name->begin(), name->end());
    }
    p.insert(p.end(), {1, 0, 2, 0});
    return p;
}
// Kind 6, the new host's slot in 16 bits, two zero bytes and version 11 in 32 bits, 9 bytes
// together. One test compares a sent packet with this byte for byte, so the padding has to stay
// zero.
std::vector<uint8_t> newHost(uint16_t slot) { return {6, uint8_t(slot), uint8_t(slot >> 8), 0, 0, 11, 0, 0, 0}; }
// Encodes with the same function and type id as the game's events, so the ring tests receive real
// packets. The type must have been registered, which the fixture's constructor does.
template <class T>
std::vector<uint8_t> eventPacket(const T& payload, uint32_t size = T::kPostedSize) {
    std::vector<uint8_t> packet;
    encodeEventPacket(BaseEvent<T>::getTypeId(), &payload, size, packet);
    return packet;
}
// The sender slot is what the receiving side holds against the peer that delivered the packet, so
// tests set it freely, even to -1 or to somebody else's slot.
Ping pingFrom(int16_t slot) {
    Ping p = Ping::make(5);
    p.senderSlot = slot;
    return p;
}

class GameCenterComMgrTest : public testing::Test {
protected:
    // The members are already built when this body runs, so `setup` can be installed by address.
    // Event types are registered before a test asks for a type id or walks the descriptor table.
    GameCenterComMgrTest() {
        registerEventTypes();
        OnlineSetupServices::install(&setup);
    }
    // `setup` is a member and dies after this body, so its address is taken out first. The log is
    // detached before the file is closed; otherwise a line logged while the transport is torn down
    // would go to a closed file.
    ~GameCenterComMgrTest() override {
        OnlineSetupServices::install(nullptr);
        Kesto::setLogFile(nullptr);
        if (m_log) std::fclose(m_log);
    }

    // A host in slot 0 whose clients a, b, c (as many as asked) hold slots 1, 2, 3.
    StandInMatchComMgr& hostWith(int clients) {
        // The host flag is set before joining, so the device hosts at once and no election is
        // needed. Each client is put in the match list, connected, which gives it the lowest free
        // slot, and then announced.
        StandInMatchComMgr& t = make(player("h"));
        t.connect();
        t.setHostClient(true);
        t.joinRoom();
        for (int i = 0; i < clients; ++i) {
            const MatchPlayer p = player(std::string(1, char('a' + i)));
            t.others.push_back(p);
            t.clientDidConnect(p);
            announce(t, p);
        }
        // Slot packets and announcements from the set-up are dropped, so a test sees just what its
        // own steps send.
        t.sent.clear();
        return t;
    }
    // A client b in slot 2 of host h, with client a in slot 1 and c in slot 3 when asked.
    StandInMatchComMgr& clientOf(bool withA, bool withC) {
        // The slot packet from h does two things: it gives this device slot 2 and names h, in slot
        // 0, as the host. It comes before the announcements. h is first in `others`, which the
        // host-lost tests rely on when they erase the first entry.
        StandInMatchComMgr& t = make(player("b"));
        t.connect();
        t.joinRoom();
        t.others = {player("h")};
        t.receive(slotPacket(2, 0, 11), player("h"));
        announce(t, player("h"), 0);
        if (withA) {
            t.others.push_back(player("a"));
            announce(t, player("a"), 1);
        }
        if (withC) {
            t.others.push_back(player("c"));
            announce(t, player("c"), 3);
        }
        t.sent.clear();
        return t;
    }
    // The player's announcement, and the connection it posts taken by the online manager.
    void announce(StandInMatchComMgr& t, const MatchPlayer& p, int slot = -1) {
        // Without a given slot this starts from the last one counted, but the loop then prefers
        // the slot the player already holds, even over a slot passed in. In `hostWith(2)`, b was
        // given slot 2 on connecting, so its announcement carries 2.
        if (slot < 0) slot = t.getSlotCount() ? static_cast<int>(t.getSlotCount()) - 1 : 0;
        for (int s = 0; s < 4; ++s)
            if (t.getSlotPlayer(s) == p) slot = s;
        t.receive(announcement(uint8_t(slot)), p);
        // Dispatching empties the queue of the connection just posted. Tests that count events
        // with `posted` would otherwise find those of the set-up as well.
        events.dispatchEvents();
    }
    // The former transport is destroyed here, so a reference from an earlier `make`, `hostWith` or
    // `clientOf` is dead after the next one. Loops over cases take a new reference on each pass
    // for that reason.
    StandInMatchComMgr& make(MatchPlayer me) {
        m_transport = std::make_unique<StandInMatchComMgr>(std::move(me));
        online.setComMgr(m_transport.get());
        return *m_transport;
    }
    // Events of a type posted on this device and not handled yet.
    std::vector<std::vector<uint8_t>> posted(uint16_t type) const {
        std::vector<std::vector<uint8_t>> out;
        // Both queues are searched, since an event may still be among the generated ones or
        // already have moved on. Walking with a cursor leaves the queues as they are, and the
        // payloads are copied out, so calling this twice gives the same answer.
        for (const EventQueue* q : {&events.getGeneratedQueue(), &events.getEventQueue()}) {
            uint32_t cursor = 0;
            EventQueue::Entry e;
            while (q->next(cursor, e))
                if (e.typeId == type) out.emplace_back(e.payload, e.payload + e.length);
        }
        return out;
    }
    // Each call starts with an empty file, so lines written before it are not in `logText`. Where
    // it is called, before or after the set-up, decides whether set-up lines count.
    void captureLog() {
        m_log = std::tmpfile();
        Kesto::setLogFile(m_log);
    }
    std::string logText() {
        // The flush comes before the rewind and the read because the logger writes through the
        // same stream. Reading starts at the beginning, so the text is everything since
        // `captureLog`.
        std::fflush(m_log);
        std::rewind(m_log);
        std::string text;
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof(buffer), m_log)) > 0) text.append(buffer, n);
        return text;
    }

    SetupShown setup;
    // Order of declaration matters: `events` takes the address of `online`, so `online` has to be
    // built first and destroyed later.
    OnlineMgr online{OnlineMgr::kNoIndex};
    EventMgr events{&online};

private:
    std::unique_ptr<StandInMatchComMgr> m_transport;
    std::FILE* m_log = nullptr;
};

// --- The ring -------------------------------------------------------------------------------------

TEST_F(GameCenterComMgrTest, AGameEventPacketAddsARecordTwoBytesLonger) {
    StandInMatchComMgr& t = clientOf(false, false);
    // The packet is kind 1, a type byte and 58 bytes of payload. In the ring, a 4-byte header
    // takes the place of the 2 packet bytes, so the record is 4 + 58 = 62 bytes. The zero payload
    // reads as sender slot 0, which is h's slot.
    std::vector<uint8_t> packet(60, 0);
    packet[0] = 1;
    packet[1] = 7;
    t.receive(packet, player("h"));
    EXPECT_EQ(t.getRingFill(), 62);
    ReceivedRecordInfo info;
    ASSERT_TRUE(t.peekReceived(info));
    EXPECT_EQ(info.typeId, 7);
    EXPECT_EQ(info.length, 58u);
}

TEST_F(GameCenterComMgrTest, RecordsSplitAtTheRingsEndReadBackIntact) {
    struct Case {
        const char* name;
        int32_t start;
    };
    // A record is a 4-byte header and its payload. Starting 2 bytes before the end cuts the header
    // in half, 4 before it puts the whole payload at the front, and 9 before it leaves room for
    // the header and 5 payload bytes. Starting at the end itself must wrap before the first byte.
    for (const Case& c : {Case{"header split 2 + 2", GameCenterComMgr::kRingBytes - 2}, Case{"header ends at the end", GameCenterComMgr::kRingBytes - 4},
                          Case{"payload split", GameCenterComMgr::kRingBytes - 9}, Case{"at the end", GameCenterComMgr::kRingBytes}}) {
        StandInMatchComMgr& t = clientOf(false, false);
        t.resetRingAt(c.start);
        Ping p = pingFrom(0);
        // All eight bytes differ, so a piece copied to the wrong place or in the wrong order shows
        // up in the comparison.
        p.time = 0x0102030405060708;
        t.receive(eventPacket(p), player("h"));
        // The second record begins wherever the first one ended, which checks that the write and
        // read positions were both wrapped the same way.
        t.receive(eventPacket(p), player("h"));
        for (int n = 0; n < 2; ++n) {
            ReceivedRecordInfo info;
            ASSERT_TRUE(t.peekReceived(info)) << c.name;
            EXPECT_EQ(info.typeId, BaseEvent<Ping>::getTypeId()) << c.name;
            EXPECT_EQ(info.length, Ping::kPostedSize) << c.name;
            Ping out;
            EXPECT_EQ(t.popReceived(&out, sizeof(out)), Ping::kPostedSize) << c.name;
            EXPECT_EQ(std::memcmp(&out, &p, sizeof(p)), 0) << c.name;
        }
        EXPECT_EQ(t.getRingFill(), 0) << c.name;
    }
}

TEST_F(GameCenterComMgrTest, PeekOnAnEmptyRingIsFalseAndPeekingTwiceGivesTheSameRecord) {
    StandInMatchComMgr& t = clientOf(false, false);
    ReceivedRecordInfo info;
    EXPECT_FALSE(t.peekReceived(info));
    // Popping from an empty ring returns 0 and must not touch the destination, which is null here.
    EXPECT_EQ(t.popReceived(nullptr, 0), 0u);
    t.receive(eventPacket(pingFrom(0)), player("h"));
    ReceivedRecordInfo first, second;
    ASSERT_TRUE(t.peekReceived(first));
    ASSERT_TRUE(t.peekReceived(second));
    EXPECT_EQ(first.typeId, second.typeId);
    EXPECT_EQ(first.length, second.length);
    EXPECT_EQ(first.fromSlot, 0);
    // Discard drops the head record.
    t.discardPendingData();
    EXPECT_FALSE(t.peekReceived(info));
    EXPECT_EQ(t.getRingFill(), 0);
}

TEST_F(GameCenterComMgrTest, AGameEventDoesNotEnterARingWithLessRoomThanItsRecord) {
    StandInMatchComMgr& t = clientOf(false, false);
    // Records of a 60-byte packet are 62 bytes: fill the ring until fewer than 62 bytes are left.
    std::vector<uint8_t> packet(60, 0);
    packet[0] = 1;
    packet[1] = 7;
    const int32_t fits = GameCenterComMgr::kRingBytes / 62;
    for (int32_t i = 0; i < fits; ++i) t.receive(packet, player("h"));
    const int32_t left = t.getRingFree();
    ASSERT_LT(left, 62);
    // One record out, and one sized to leave exactly 61 bytes free.
    ReceivedRecordInfo info;
    ASSERT_TRUE(t.peekReceived(info));
    t.discardPendingData();
    // After one record is taken out, 62 + `left` bytes are free. The filler's record has to use
    // all but 61 of them, and a record is 2 bytes longer than its packet. With 20 bytes left over,
    // 82 are free, the packet is 19 bytes and its record 21, leaving 61.
    std::vector<uint8_t> filler(static_cast<size_t>(62 + left - 61 - 2), 0);
    filler[0] = 1;
    t.receive(filler, player("h"));
    ASSERT_EQ(t.getRingFree(), 61);
    const uint64_t drops = t.getRingDrops();
    // The record needs 62 bytes and 61 are free. It is dropped whole: the free space stays the
    // same and the drop counter goes up by one, with no partial record written.
    t.receive(packet, player("h"));
    EXPECT_EQ(t.getRingFree(), 61);
    EXPECT_EQ(t.getRingDrops(), drops + 1);
}

// --- Who receives what ----------------------------------------------------------------------------

TEST_F(GameCenterComMgrTest, AClientSendsNothingWithoutAKnownHostAndOnlyToItWithOne) {
    // h is in the match list, but no slot packet has said who the host is. Being listed is not
    // enough, so the event goes to nobody.
    StandInMatchComMgr& lost = make(player("b"));
    lost.connect();
    lost.joinRoom();
    lost.others = {player("h"), player("a")};
    const Ping p = pingFrom(2);
    lost.send(BaseEvent<Ping>::getTypeId(), &p, Ping::kPostedSize, false);
    EXPECT_TRUE(lost.recipients(1).empty());

    StandInMatchComMgr& t = clientOf(true, false);
    t.send(BaseEvent<Ping>::getTypeId(), &p, Ping::kPostedSize, true);
    EXPECT_EQ(t.recipients(1), std::vector<std::string>{"h"});
    // The packet is recorded as not reliable although the last argument of `send` is true.
    EXPECT_FALSE(t.lastOfKind(1)->reliable);
}

TEST_F(GameCenterComMgrTest, TheHostLeavesTheSenderOutOfModeThreeAndIncludesItInModeFour) {
    const EventDescriptorTable& table = EventDescriptorTable::get();
    uint16_t modeThree = 0xFFFF, modeFour = 0xFFFF;
    // Takes the first type of each routing mode from the table, so the test does not depend on a
    // particular event. Payloads under 2 bytes are skipped because the sender slot has to fit.
    // Ping is skipped because it has its own rule, checked at the end.
    for (uint16_t type = 0; type < table.count(); ++type) {
        const EventDescriptor* d = table.find(type);
        if (type == BaseEvent<Ping>::getTypeId() || d->payloadSize < 2) continue;
        if (d->routing == 3 && modeThree == 0xFFFF) modeThree = type;
        if (d->routing == 4 && modeFour == 0xFFFF) modeFour = type;
    }
    ASSERT_NE(modeThree, 0xFFFF);
    ASSERT_NE(modeFour, 0xFFFF);
    StandInMatchComMgr& t = hostWith(3);
    // The buffer is shared by both chosen types, so neither payload size may exceed 512 bytes. The
    // sender slot is stored low byte first at the start, so 2 in the first byte is slot 2.
    std::vector<uint8_t> payload(512, 0);
    payload[0] = 2; // posted by b, in slot 2
    t.send(modeThree, payload.data(), static_cast<uint32_t>(table.find(modeThree)->payloadSize), false);
    EXPECT_EQ(t.recipients(1), (std::vector<std::string>{"a", "c"}));
    t.sent.clear();
    t.send(modeFour, payload.data(), static_cast<uint32_t>(table.find(modeFour)->payloadSize), false);
    EXPECT_EQ(t.recipients(1), std::vector<std::string>{"*"});
    t.sent.clear();
    // A Ping posted by slot 2 goes back to b alone, not to the other clients.
    const Ping p = pingFrom(2);
    t.send(BaseEvent<Ping>::getTypeId(), &p, Ping::kPostedSize, false);
    EXPECT_EQ(t.recipients(1), std::vector<std::string>{"b"});
}

// --- Session --------------------------------------------------------------------------------------

TEST_F(GameCenterComMgrTest, TheConnectionStateIsFiveOnceTheSlotIsSetAndExitKeepsTheConnection) {
    StandInMatchComMgr& t = make(player("b"));
    t.connect();
    t.joinRoom();
    EXPECT_EQ(t.getConnectionState(), -1);
    t.others = {player("h")};
    // A failed match request moves the state to 4, yet the slot packet that follows still
    // completes the join with 5.
    t.onMatchRequestFailed();
    EXPECT_EQ(t.getConnectionState(), 4);
    t.receive(slotPacket(1, 0, 11), player("h"));
    EXPECT_EQ(t.getConnectionState(), 5);
    EXPECT_TRUE(t.isJoined());
    // Leaving the room resets the state to -1 but keeps the connection; it takes `disconnect` to
    // end that.
    t.exitRoom();
    EXPECT_TRUE(t.isConnected());
    EXPECT_EQ(t.getConnectionState(), -1);
    t.disconnect();
    EXPECT_FALSE(t.isConnected());
}

TEST_F(GameCenterComMgrTest, AVersionMismatchEndsTheJoinWithoutASlot) {
    struct Case {
        const char* name;
        uint32_t mine, host;
        int32_t state;
    };
    // The state tells which side is behind: 1 when this device's version is lower than the host's,
    // 2 when it is higher. 5 is the ordinary join. The host is recorded in all three cases, even
    // when no slot is taken.
    for (const Case& c : {Case{"older client", 10, 11, 1}, Case{"newer client", 11, 10, 2}, Case{"same version", 11, 11, 5}}) {
        StandInMatchComMgr& t = make(player("b"));
        t.connect();
        t.setProtocolVersion(c.mine);
        t.joinRoom();
        t.others = {player("h")};
        t.receive(slotPacket(1, 0, c.host), player("h"));
        EXPECT_EQ(t.getConnectionState(), c.state) << c.name;
        EXPECT_EQ(t.getServer(), player("h")) << c.name;
    }
}

TEST_F(GameCenterComMgrTest, ARefusedClientEndsAtPartyFull) {
    StandInMatchComMgr& t = make(player("b"));
    t.connect();
    t.joinRoom();
    t.others = {player("h")};
    // Kind 7 carries the host's version, 11, in 32 bits. Unlike `exitRoom`, a refusal also ends
    // the connection.
    t.receive({7, 11, 0, 0, 0}, player("h"));
    EXPECT_EQ(t.getConnectionState(), 3);
    EXPECT_FALSE(t.isConnected());
}

// --- Election -------------------------------------------------------------------------------------

TEST_F(GameCenterComMgrTest, TheElectionChoosesByHostFlagThenRandomThenIdHash) {
    // Of `mine`, the loop uses just the id and the random number; the flag and hash written there
    // have no effect. For the others, all fields go into their status packets.
    struct Status {
        std::string id;
        uint8_t isHost;
        uint32_t random, hash;
    };
    struct Case {
        const char* name;
        Status mine;
        std::vector<Status> others;
        std::string elected;
    };
    // Table order is id order; this device is "m", its hash that of its id.
    const std::vector<Case> cases = {
        {"equal random, greater hash", {"m", 0, 0, 0}, {{"x", 0, 7, 5}, {"y", 0, 7, 9}}, "y"},
        {"greater random", {"m", 0, 9, 0}, {{"x", 0, 7, 9}}, "m"},
        {"random compared unsigned", {"m", 0, 0x80000000u, 0}, {{"x", 0, 7, 9}}, "m"},
        {"the host flag with a lower random", {"m", 0, 9, 0}, {{"x", 1, 1, 1}, {"y", 0, 8, 8}}, "x"},
    };
    for (const Case& c : cases) {
        StandInMatchComMgr& t = make(player(c.mine.id));
        t.connect();
        t.joinRoom();
        for (const Status& s : c.others) t.others.push_back(player(s.id));
        // Set before the match is reported, so that the draw for this device's own status gives
        // this number.
        t.nextRandom = c.mine.random;
        t.onMatchRequestSucceed();
        for (size_t i = 0; i < c.others.size(); ++i) {
            // The election waits for the status of every other player, so before each packet is
            // delivered the host must still be unknown.
            EXPECT_FALSE(t.isServerKnown()) << c.name << ": a status is missing";
            t.receive(hostStatus(c.others[i].isHost, c.others[i].random, c.others[i].hash), player(c.others[i].id));
        }
        ASSERT_TRUE(t.isServerKnown()) << c.name;
        EXPECT_EQ(t.getServer().playerId, c.elected) << c.name;
        EXPECT_EQ(t.isHost(), c.elected == c.mine.id) << c.name;
    }
}

TEST_F(GameCenterComMgrTest, NoElectionRunsWhileAHostIsKnown) {
    StandInMatchComMgr& t = clientOf(false, false);
    t.receive(hostStatus(1, 1, 1), player("h"));
    EXPECT_EQ(t.getServer(), player("h"));
    EXPECT_FALSE(t.isHost());
}

TEST_F(GameCenterComMgrTest, TheElectedHostGivesSlotsToItselfAndEveryOtherPlayer) {
    StandInMatchComMgr& t = make(player("m"));
    t.connect();
    t.joinRoom();
    t.others = {player("x"), player("y")};
    // 100 beats the 1 and 2 of the others, so m is elected. It takes slot 0 itself, x gets 1 and y
    // gets 2, which is why the last slot packet carries 2.
    t.nextRandom = 100;
    t.onMatchRequestSucceed();
    t.receive(hostStatus(0, 1, 1), player("x"));
    t.receive(hostStatus(0, 2, 2), player("y"));
    ASSERT_TRUE(t.isHost());
    EXPECT_EQ(t.getMySlot(), 0);
    EXPECT_EQ(t.recipients(0), (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(t.lastOfKind(0)->bytes, slotPacket(2, 0, 11));
}

// --- Slots ----------------------------------------------------------------------------------------

TEST_F(GameCenterComMgrTest, AHostWithThreeClientsRefusesAFourth) {
    // The host's slot 0 and the three clients fill slots 0 to 3. The fourth client is told so with
    // kind 7 and gets no slot packet.
    StandInMatchComMgr& t = hostWith(3);
    t.others.push_back(player("d"));
    t.clientDidConnect(player("d"));
    EXPECT_EQ(t.recipients(7), std::vector<std::string>{"d"});
    EXPECT_TRUE(t.recipients(0).empty());
}

TEST_F(GameCenterComMgrTest, TheThirdClientGetsSlotThreeOrTheLowestFreedSlot) {
    {
        StandInMatchComMgr& t = hostWith(2);
        t.others.push_back(player("c"));
        t.clientDidConnect(player("c"));
        EXPECT_EQ(t.lastOfKind(0)->bytes, slotPacket(3, 0, 11));
    }
    {
        StandInMatchComMgr& t = hostWith(2);
        // a was added first, so it is the entry erased. Its slot 1 becomes free, and c then gets 1
        // rather than the next unused slot, 3.
        t.others.erase(t.others.begin());
        t.clientDidDisconnect(player("a"));
        EXPECT_EQ(t.recipients(3), std::vector<std::string>{"*"});
        EXPECT_EQ(posted(BaseEvent<PlayerDisconnection>::getTypeId()).size(), 1u);
        t.others.push_back(player("c"));
        t.clientDidConnect(player("c"));
        EXPECT_EQ(t.lastOfKind(0)->bytes, slotPacket(1, 0, 11));
    }
}

TEST_F(GameCenterComMgrTest, APlayerComingBackWithItsIdGetsItsSlotBack) {
    // b still holds slot 2 when it connects again. It is recognised by its id and sent the same
    // slot, and slot 3 stays free.
    StandInMatchComMgr& t = hostWith(2);
    t.clientDidConnect(player("b"));
    EXPECT_EQ(t.lastOfKind(0)->bytes, slotPacket(2, 0, 11));
    EXPECT_EQ(t.getSlotPlayer(2), player("b"));
}

TEST_F(GameCenterComMgrTest, AnAnnouncementWithEmptyNamesGivesEmptyCostumeNames) {
    StandInMatchComMgr& t = clientOf(false, false);
    t.others.push_back(player("a"));
    // Received directly instead of through `announce`, which would dispatch the connection event
    // before it could be read.
    t.receive(announcement(1), player("a"));
    const auto connections = posted(BaseEvent<PlayerConnection>::getTypeId());
    ASSERT_EQ(connections.size(), 1u);
    PlayerConnection c;
    std::memcpy(static_cast<void*>(&c), connections[0].data(), sizeof(c));
    EXPECT_EQ(c.slot, 1);
    EXPECT_STREQ(c.alias, "alias-a");
    for (const SkinElementRecord& e : c.costume) EXPECT_STREQ(e.name, "");
    // The announcement ends with the 16-bit values 1 and 2. The first becomes the low 32 bits of
    // `playerValue`, the second the high 32 bits.
    EXPECT_EQ(c.playerValue, (uint64_t(2) << 32) | 1u);
    // The newcomer hears about this device.
    EXPECT_EQ(t.recipients(2), std::vector<std::string>{"*"});
}

// --- Hand-over ------------------------------------------------------------------------------------

TEST_F(GameCenterComMgrTest, AHostLeavingTheLobbyHandsTheRoleToTheLowestClient) {
    StandInMatchComMgr& host = make(player("h"));
    host.connect();
    host.setHostClient(true);
    host.joinRoom();
    for (const char* id : {"b", "c"}) {
        host.others.push_back(player(id));
        host.clientDidConnect(player(id));
    }
    // Slots 1 and 2 were given; the client in slot 1 left before.
    host.others.erase(host.others.begin());
    host.clientDidDisconnect(player("b"));
    host.others.push_back(player("d"));
    host.clientDidConnect(player("d"));
    announce(host, player("c"));
    announce(host, player("d"));
    ASSERT_EQ(host.getSlotPlayer(2), player("c"));
    ASSERT_EQ(host.getSlotPlayer(1), player("d"));
    host.sent.clear();
    host.exitRoom();
    const auto* packet = host.lastOfKind(6);
    ASSERT_NE(packet, nullptr);
    EXPECT_EQ(packet->bytes, newHost(1));
    EXPECT_FALSE(host.isHost());
}

TEST_F(GameCenterComMgrTest, AClientTakesTheNewHostFromTheHostOnly) {
    // This device is b in slot 2. The same packet naming slot 2 is sent twice; from a it has no
    // effect, from h it makes this device the host.
    StandInMatchComMgr& t = clientOf(true, true);
    t.receive(newHost(2), player("a"));
    EXPECT_EQ(t.getServer(), player("h")) << "from a client that is not the host";
    t.receive(newHost(2), player("h"));
    EXPECT_TRUE(t.isHost());
    EXPECT_EQ(t.getServer(), player("b"));
    // The old host is gone: its departure is posted and told to the others.
    EXPECT_EQ(posted(BaseEvent<PlayerDisconnection>::getTypeId()).size(), 1u);
    EXPECT_EQ(t.recipients(3), std::vector<std::string>{"*"});
}

TEST_F(GameCenterComMgrTest, AHostLostInTheLobbyIsReplacedByTheLowestClientAndTheOthersWait) {
    // Client b (slot 2) with a (1) and c (3): a takes over; b waits for a's new-host packet.
    StandInMatchComMgr& t = clientOf(true, true);
    // h is taken off the list before its departure is reported. `playing` is false, so this is the
    // lobby case, in which a client with a lower slot left in the room means waiting, not taking
    // over.
    t.others.erase(t.others.begin());
    t.clientDidDisconnect(player("h"));
    EXPECT_FALSE(t.isHost());
    EXPECT_TRUE(t.recipients(6).empty());
    t.receive(newHost(3), player("c"));
    EXPECT_FALSE(t.isServerKnown()) << "c is not the peer the take-over names";
    t.receive(newHost(1), player("a"));
    EXPECT_EQ(t.getServer(), player("a"));
    EXPECT_FALSE(t.isHost());
}

TEST_F(GameCenterComMgrTest, AHostLostDuringPlayLeavesTheClientIndependent) {
    StandInMatchComMgr& t = clientOf(true, false);
    // Set before the host is lost, since this is what turns the loss into solo play. The client
    // becomes its own host, drops the connection and treats a as gone too, hence two departures.
    setup.playing = true;
    captureLog();
    t.others.erase(t.others.begin());
    t.clientDidDisconnect(player("h"));
    EXPECT_TRUE(t.isHost());
    EXPECT_FALSE(t.isConnected());
    EXPECT_EQ(setup.emergencySolos, 1);
    // The host's and a's departures are posted.
    EXPECT_EQ(posted(BaseEvent<PlayerDisconnection>::getTypeId()).size(), 2u);
    EXPECT_NE(logText().find("_____________\tBecoming independant\n"), std::string::npos);
}

// --- Refused packets ------------------------------------------------------------------------------

TEST_F(GameCenterComMgrTest, MalformedOrUnauthorisedPacketsChangeNothing) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        std::string from;
    };
    std::vector<uint8_t> longName = announcement(1, std::string(256, 'x'));
    std::vector<uint8_t> badLengths = announcement(1, "ab");
    // Byte 2 is the low byte of the first name's length. With 3 instead of 2, the name swallows a
    // byte of the next length and everything after it shifts: the third length becomes 256, far
    // past the end of the packet.
    badLengths[2] = 3;
    std::vector<uint8_t> hugeEvent(2 + 70000, 0);
    hugeEvent[0] = 1;
    Ping fromA = pingFrom(1);
    // The packets from a are mostly well formed, so it is the sender that gets them refused; those
    // from h fail on size, kind or slot. Each case should break one rule, or a failure would not
    // say which check is missing.
    const std::vector<Case> cases = {
        {"empty", {}, "h"},
        {"kind 8", {8, 0, 0}, "h"},
        {"kind 255", {255}, "h"},
        {"slot truncated", {0, 1, 0}, "h"},
        {"slot over-long", {0, 1, 0, 0, 11, 0, 0, 0, 0}, "h"},
        {"slot above 3", slotPacket(4, 0, 11), "h"},
        {"slot from a client", slotPacket(3, 0, 11), "a"},
        {"slot of the host itself", slotPacket(0, 0, 11), "h"},
        {"game event of one byte", {1}, "h"},
        {"game event without a sender slot", {1, 3, 0}, "h"},
        {"game event past any payload", hugeEvent, "h"},
        {"game event from a client", eventPacket(fromA), "a"},
        {"announcement truncated", {2, 1, 0, 0}, "a"},
        {"announcement slot above 3", announcement(4), "a"},
        {"announcement name of 256 bytes", longName, "a"},
        {"announcement lengths not the size", badLengths, "a"},
        {"announcement of the host's slot", announcement(0), "a"},
        {"announcement of this device's slot", announcement(2), "a"},
        {"player left truncated", {3}, "h"},
        {"player left slot above 3", {3, 4}, "h"},
        {"player left from a client", {3, 1}, "a"},
        {"server left over-long", {4, 0}, "h"},
        {"server left from a client", {4}, "a"},
        {"host status truncated", {5, 1, 0}, "a"},
        {"new host slot above 3", newHost(4), "h"},
        {"new host from a client", newHost(1), "a"},
        {"new host over-long", {6, 1, 0, 0, 0, 11, 0, 0, 0, 0}, "h"},
        {"refused from a client", {7, 11, 0, 0, 0}, "a"},
        {"refused truncated", {7, 11}, "h"},
    };
    for (const Case& c : cases) {
        StandInMatchComMgr& t = clientOf(false, false);
        // a is in the match but has not announced itself, so slot 1 is empty and has to stay so
        // after each case.
        t.others.push_back(player("a"));
        const uint64_t refused = t.getRefusedPackets();
        // Capturing starts after the client is set up, so that the single line expected below is
        // the one for the refused packet.
        captureLog();
        t.receive(c.bytes, player(c.from));
        EXPECT_EQ(t.getRefusedPackets(), refused + 1) << c.name;
        EXPECT_EQ(t.getRingFill(), 0) << c.name;
        EXPECT_EQ(t.getMySlot(), 2) << c.name;
        EXPECT_EQ(t.getServer(), player("h")) << c.name;
        EXPECT_TRUE(t.isConnected()) << c.name;
        EXPECT_FALSE(t.isHost()) << c.name;
        EXPECT_EQ(t.getSlotPlayer(1).playerId, "") << c.name;
        EXPECT_TRUE(posted(BaseEvent<PlayerConnection>::getTypeId()).empty()) << c.name;
        EXPECT_TRUE(posted(BaseEvent<PlayerDisconnection>::getTypeId()).empty()) << c.name;
        const std::string log = logText();
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << c.name << ": " << log;
    }
}

TEST_F(GameCenterComMgrTest, TheHostTakesAGameEventOnlyWithTheSendingPeersSlot) {
    struct Case {
        const char* name;
        int16_t sender;
        bool taken;
    };
    // The packets come from a, which holds slot 1. Slot 2 exists but belongs to b, so a may not
    // post in its name, nor in the host's.
    for (const Case& c : {Case{"its own slot", 1, true}, Case{"another client's slot", 2, false}, Case{"the host's slot", 0, false},
                          Case{"no slot", -1, false}}) {
        StandInMatchComMgr& t = hostWith(2);
        t.receive(eventPacket(pingFrom(c.sender)), player("a"));
        ReceivedRecordInfo info;
        EXPECT_EQ(t.peekReceived(info), c.taken) << c.name;
        // The sender is looked at just when a record is there, because a failed peek gives nothing
        // to compare.
        if (c.taken) {
            EXPECT_EQ(info.fromSlot, 1) << c.name;
        }
    }
}

TEST_F(GameCenterComMgrTest, LogLinesAreBlocksOfTheRuleTheIndentAndTheMessage) {
    // Started before the host is set up, since the lines on slot 0 and on a's connection are
    // written during the set-up.
    captureLog();
    StandInMatchComMgr& t = hostWith(1);
    t.clientDidDisconnect(player("a"));
    const std::string log = logText();
    // The number of tabs after the rule is the line's depth. The texts are matched letter for
    // letter, including the packet name, but the order of the lines is not checked.
    for (const char* line : {"_____________\t\tI'm Host\n", "_____________\tallocateNewSlot for alias-h\n",
                             "_____________\tslot => 0 because I'm the host\n", "_____________Client did connect alias-a\n",
                             "_____________\t\tI'm Host 0\n", "_____________\tslot => 1\n", "_____________\t\tSlots 1 = alias-a\n",
                             "_____________Receive PACKET_DIFFUSION_NOUVEAU_JOUEUR : 1\n", "_____________Client did disconnect alias-a\n",
                             "_____________\tRemove slot 1\n", "_____________\t\tSlots 1 = empty\n"})
        EXPECT_NE(log.find(line), std::string::npos) << line;
}

} // namespace
