/*
 * Checks the event table, the byte queue, the manager that posts and dispatches, and the byte
 * layout of the payloads. A posted event waits in the manager's generated queue until
 * dispatchEvents hands it to the services, where RecordingServices stores a copy for the test to
 * compare. Type ids tie the parts together: they index the table, tag queue entries and decide
 * whether a post is accepted. The payload test also depends on ambient state, namely the local
 * slot set on an OnlineMgr and the default services, so both are set before the events that read
 * them are built.
 */
#include "EventTestSupport.h"
#include "game/world/EventDescriptor.h"
#include "game/rules/events/EventTypes.h"
#include "game/online/OnlineMgr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace EventTest;

namespace {

// A row's position is its type id, so inserting or moving a row shifts every id after it.
// PlayerDeathEvent is the fifth row and has id 4; the MuzzleSystem row is the last of 39 and has
// id 38.
TEST(EventTypes, NamesIdsSizesAndRoutingFollowTheFixedOrder) {
    registerEventTypes();
    struct Row {
        const char* name;
        uint64_t size;
        // The byte count of a post, which can be less than the struct's size: a PowerEndEvent
        // occupies 8 bytes but posts 6, and EndGameEvent posts 20 of its 24.
        uint32_t posted;
        uint8_t reliable;
        // EventRoutingTest.cpp shows the effect: ReadingRulesEvent, with 3, is relayed to all but
        // its poster, while PlayerDeathEvent, with 4, and FPSEvent, with 6, go back to their
        // poster as well.
        uint32_t routing;
    };
    const Row rows[] = {
        {"RefuseConnection", 8, 8, 1, 2},
        {"PlayerConnection", 272, 272, 1, 2},
        {"PlayerDisconnection", 16, 16, 1, 2},
        {"CheatChangeSpeedEvent", 16, 16, 1, 3},
        {"PlayerDeathEvent", 32, 32, 1, 4},
        {"CharacterStateEvent", 56, 56, 0, 3},
        {"SynchroTime", 24, 24, 0, 3},
        {"Ping", 16, 16, 0, 3},
        {"AliveEvent", 16, 16, 0, 3},
        {"ApplicationStatusEvent", 24, 24, 1, 3},
        {"PauseEvent", 24, 24, 1, 3},
        {"ReadingRulesEvent", 24, 24, 1, 3},
        {"FPSEvent", 32, 32, 0, 6},
        {"PlayerReadyEvent", 24, 24, 1, 3},
        {"GameSetupEvent", 64, 64, 1, 3},
        {"ArenaMatchmakingOverEvent", 80, 80, 1, 3},
        {"StartSessionEvent", 16, 16, 1, 3},
        {"GulperPushedEvent", 40, 40, 1, 3},
        {"PickableEvent", 24, 24, 1, 3},
        {"NextGameParamsEvent", 32, 32, 1, 3},
        {"EndGameEvent", 24, 20, 1, 3},
        {"SpawnGulpDotsEvent", 24, 24, 1, 3},
        {"SpawnGlitchEvent", 24, 24, 1, 3},
        {"RespawnGhostEvent", 32, 32, 1, 3},
        {"QuitGameEvent", 16, 16, 1, 3},
        {"GameSetupPopupEvent", 24, 24, 1, 3},
        {"SpawnPowerPelletEvent<PowerUpPelletSystem>", 32, 32, 1, 3},
        {"SpawnPowerPelletEvent<PowerDownPelletSystem>", 32, 32, 1, 3},
        {"PowerPelletEatenEvent<PowerUpPelletSystem>", 32, 32, 1, 4},
        {"PowerPelletEatenEvent<PowerDownPelletSystem>", 32, 32, 1, 4},
        {"PowerPelletPanicEvent<PowerUpPelletSystem>", 24, 24, 1, 3},
        {"PowerEndEvent<EnergizedPowerupSystem>", 8, 6, 1, 4},
        {"PowerEndEvent<ElectricFieldSystem>", 8, 6, 1, 4},
        {"PowerEndEvent<LaserSystem>", 8, 6, 1, 4},
        {"PowerEndEvent<AirStrikeSystem>", 8, 6, 1, 4},
        {"PowerEndEvent<OppositeControlsSystem>", 8, 6, 1, 4},
        {"PowerEndEvent<SlowDownSystem>", 8, 6, 1, 4},
        {"PowerEndEvent<BaitSystem>", 8, 6, 1, 4},
        {"PowerEndEvent<MuzzleSystem>", 8, 6, 1, 4},
    };
    // Registering a type without adding its row stops the build here, which also keeps rows[id] in
    // range in the loop below.
    static_assert(std::size(rows) == kRegisteredEventTypes);
    const EventDescriptorTable& table = EventDescriptorTable::get();
    ASSERT_EQ(table.count(), kRegisteredEventTypes);
    EXPECT_FALSE(table.isInline()) << "39 records outgrow the 37 kept inside the table";
    for (uint32_t id = 0; id < kRegisteredEventTypes; ++id) {
        const EventDescriptor* r = table.find(id);
        ASSERT_NE(r, nullptr);
        EXPECT_STREQ(r->name, rows[id].name) << id;
        EXPECT_EQ(r->payloadSize, rows[id].size) << rows[id].name;
        EXPECT_EQ(r->postedSize, rows[id].posted) << rows[id].name;
        EXPECT_EQ(r->reliable, rows[id].reliable) << rows[id].name;
        EXPECT_EQ(r->routing, rows[id].routing) << rows[id].name;
        EXPECT_TRUE(r->checkEventIsValid && r->onlineManageReceivedEvent && r->gameManageEvent) << rows[id].name;
    }
    EXPECT_EQ(BaseEvent<PlayerDeathEvent>::getTypeId(), 4);
    EXPECT_EQ(BaseEvent<PowerEndEvent<MuzzleSystem>>::getTypeId(), 38);
    // Valid ids run from 0 to 38, so 39 is the first one without a name and gives null.
    EXPECT_EQ(getEventTypeName(kRegisteredEventTypes), nullptr);
}

// An entry costs 16 bytes plus its payload rounded up to a multiple of 8. Six bytes take 16 + 8 =
// 24, nine take 16 + 16 = 32, and an empty payload still takes 16.
TEST(EventQueue, EntriesAreRoundedToEightBytesAndReadBackWithTheRoundedLength) {
    EventQueue q;
    const uint8_t six[6] = {1, 2, 3, 4, 5, 6};
    q.push(33, six, 6, 0);
    EXPECT_EQ(q.size(), 24u);
    uint32_t cursor = 0;
    EventQueue::Entry e;
    ASSERT_TRUE(q.next(cursor, e));
    EXPECT_EQ(e.typeId, 33);
    // The reader sees the rounded length, not the 6 that was pushed, so the last two bytes must be
    // zero rather than leftovers.
    EXPECT_EQ(e.length, 8u);
    EXPECT_EQ(std::memcmp(e.payload, six, 6), 0);
    EXPECT_EQ(e.payload[6] | e.payload[7], 0) << "zero fill after the payload";
    // Payload structs hold 64-bit fields, which need this alignment when read in place.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(e.payload) % 8, 0u);
    EXPECT_FALSE(q.next(cursor, e));
    for (auto [length, entry] : {std::pair{0u, 16u}, {1u, 24u}, {8u, 24u}, {9u, 32u}, {272u, 288u}})
        EXPECT_EQ(EventQueue::entrySize(length), entry) << length;
}

TEST(EventQueue, ReusedBytesAreZeroFilledAgain) {
    EventQueue q;
    uint8_t full[16];
    std::memset(full, 0xAB, sizeof full);
    // Leaves 0xAB in the bytes the next push will reuse. If push relied on the buffer being zero
    // already, bytes 2 to 7 of the two-byte payload would still read 0xAB after clear.
    q.push(1, full, 16, 0);
    q.clear();
    q.push(2, full, 2, 0);
    uint32_t cursor = 0;
    EventQueue::Entry e;
    ASSERT_TRUE(q.next(cursor, e));
    for (uint32_t i = 2; i < e.length; ++i) EXPECT_EQ(e.payload[i], 0) << i;
}

class EventMgrTest : public ::testing::Test {
protected:
    void SetUp() override { mgr.setServices(&rec); }
    // Declared before mgr so that it is destroyed after it; the manager keeps a pointer to these
    // services.
    RecordingServices rec;
    EventMgr mgr{nullptr};
};

TEST_F(EventMgrTest, EventsRunAtTheNextDispatchInPostingOrder) {
    mgr.postEvent(PauseEvent::make(0, 1, 1, 10));
    mgr.postEvent(PauseEvent::make(0, 2, 0, 20));
    EXPECT_TRUE(rec.pauses.empty());
    mgr.dispatchEvents();
    ASSERT_EQ(rec.pauses.size(), 2u);
    EXPECT_EQ(rec.pauses[0].argument, 10);
    EXPECT_EQ(rec.pauses[1].argument, 20);
    EXPECT_TRUE(mgr.getEventQueue().empty());
    EXPECT_TRUE(mgr.getGeneratedQueue().empty());
}

// Handlers that post do not lengthen the dispatch in progress. Both pauses run first, their two
// reading events wait in the generated queue, and the second dispatch runs them in the order of
// the pauses, slot 2 before slot 3.
TEST_F(EventMgrTest, AnEventPostedByAHandlerRunsAtTheNextDispatchAfterTheQueuedOnes) {
    rec.postFromPause = true;
    mgr.postEvent(PauseEvent::make(2, 0, 1, -1));
    mgr.postEvent(PauseEvent::make(3, 0, 1, -1));
    mgr.dispatchEvents();
    EXPECT_EQ(rec.pauses.size(), 2u);
    EXPECT_TRUE(rec.readings.empty());
    EXPECT_FALSE(mgr.getGeneratedQueue().empty());
    mgr.dispatchEvents();
    ASSERT_EQ(rec.readings.size(), 2u);
    EXPECT_EQ(rec.readings[0].slot, 2);
    EXPECT_EQ(rec.readings[1].slot, 3);
}

TEST_F(EventMgrTest, ClearQueuesDropsPendingEvents) {
    mgr.postEvent(PauseEvent::make(0, 0, 1, -1));
    mgr.clearQueues();
    mgr.dispatchEvents();
    EXPECT_TRUE(rec.pauses.empty());

    // A handler that clears the queues ends the dispatch: what it dropped is not handled.
    struct ClearingServices : RecordingServices {
        void onPauseEvent(EventMgr& m, const PauseEvent& e) override {
            pauses.push_back(e);
            // Called while the second pause, with argument 2, is still waiting in the same
            // dispatch, so the walk over the queue has to notice that its remaining entries are
            // gone.
            m.clearQueues();
        }
    } clearing;
    mgr.setServices(&clearing);
    mgr.postEvent(PauseEvent::make(0, 0, 1, 1));
    mgr.postEvent(PauseEvent::make(0, 0, 1, 2));
    mgr.dispatchEvents();
    ASSERT_EQ(clearing.pauses.size(), 1u);
    // A second dispatch tells dropped from postponed: the count would reach 2 if the other pause
    // had only been put off.
    mgr.dispatchEvents();
    EXPECT_EQ(clearing.pauses.size(), 1u);
}

TEST_F(EventMgrTest, ABurstOverTheInlineBytesGrowsTheQueuesAndKeepsEveryEvent) {
    // 1600 pause events of 40-byte entries: 64,000 bytes.
    const int count = 1600;
    for (int i = 0; i < count; ++i) mgr.postEvent(PauseEvent::make(0, i, 1, i));
    // Guards the test itself: if the inline storage were raised to 64,000 bytes or more, this
    // fails instead of letting the test pass without any growth.
    EXPECT_GT(mgr.getGeneratedQueue().size(), EventQueue::kInlineBytes);
    EXPECT_FALSE(mgr.getGeneratedQueue().isInline());
    mgr.dispatchEvents();
    ASSERT_EQ(rec.pauses.size(), size_t(count));
    for (int i = 0; i < count; ++i) ASSERT_EQ(rec.pauses[i].argument, i);
    EXPECT_FALSE(mgr.getEventQueue().isInline()) << "the larger buffer is kept";
    EXPECT_GE(mgr.getEventQueue().capacity(), uint32_t(count * 40));
}

// Types outside the table still get distinct ids, but from 39 upwards, so posting finds no record,
// counts a drop and queues nothing.
TEST_F(EventMgrTest, EventsWithoutATableRecordAreDroppedAtPosting) {
    MissileExplosionEvent missile;
    FruitSpawnEvent fruit;
    mgr.postEvent(missile);
    mgr.postEvent(fruit);
    EXPECT_GE(BaseEvent<MissileExplosionEvent>::getTypeId(), kRegisteredEventTypes);
    EXPECT_GE(BaseEvent<FruitSpawnEvent>::getTypeId(), kRegisteredEventTypes);
    EXPECT_NE(BaseEvent<MissileExplosionEvent>::getTypeId(), BaseEvent<FruitSpawnEvent>::getTypeId());
    EXPECT_EQ(mgr.getDroppedPosts(), 2u);
    EXPECT_TRUE(mgr.getGeneratedQueue().empty());
    mgr.dispatchEvents();
    // A generic post whose length is not its type's is dropped too.
    const uint8_t bytes[8] = {};
    // PlayerConnection is registered with 272 bytes, so the length of 8 is the only reason for
    // this third drop.
    mgr.postEvent(BaseEvent<PlayerConnection>::getTypeId(), bytes, 8);
    EXPECT_TRUE(mgr.getGeneratedQueue().empty());
    EXPECT_EQ(mgr.getDroppedPosts(), 3u);
}

TEST(EventPayloads, HeadersAndLayoutsAreThoseOfTheWire) {
    // Must stay alive and have its slot set before any event is made: the make functions take no
    // sender and stamp slot 3 from here.
    OnlineMgr online;
    online.setLocalPlayerIndex(3);
    const uint64_t header = makeEventHeader();
    EXPECT_EQ(header, 0x0000FFFFFFFF0003ull);

    const PowerEndEvent<LaserSystem> end = PowerEndEvent<LaserSystem>::make();
    uint8_t bytes[8];
    std::memcpy(bytes, &end, 8);
    // The 6 posted bytes are 0 to 5, with the slot at byte 0 and again at byte 4; the two bytes
    // after them must be zero.
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 8), (std::vector<uint8_t>{3, 0, 0xFF, 0xFF, 3, 0, 0, 0}));

    CharacterStateEvent state = CharacterStateEvent::make();
    EXPECT_EQ(state.senderSlot, 3);
    EXPECT_EQ(state.value, 3);
    // The push strength travels in 8.8 fixed point: a push weaker than 1 keeps its fraction.
    const std::pair<float, uint16_t> bumps[] = {{2.75f, 704}, {0.4f, 102}, {1.0f / 512.0f, 1}, {-4.0f, 0}, {std::nanf(""), 0}, {1e9f, 0xFFFF}};
    for (const auto& [strength, encoded] : bumps) {
        state.setBumpValue(strength);
        EXPECT_EQ(state.bumpValue, encoded) << strength;
    }
    state.setBumpValue(0.4f);
    // Half a step of 1/256 is the largest rounding error: 102 / 256 is about 0.3984, off by
    // 0.0016.
    EXPECT_NEAR(state.getBumpValue(), 0.4f, 1.0f / 512.0f);
    const std::pair<Kesto::Vector2, uint8_t> directions[] = {
        {{0.5f, 0.0f}, 0}, {{1, 0}, 1}, {{0, 1}, 2}, {{-1, 0}, 3}, {{0, -1}, 4}, {{0, 0}, 0}, {{1, 1}, 0}};
    for (const auto& [v, code] : directions) {
        EXPECT_EQ(CharacterStateEvent::encodeDirection(v), code) << v.x << "," << v.y;
        // Code 0 covers every vector that is not an exact unit step along one axis, so it has no
        // single vector to decode back to.
        if (code) {
            EXPECT_EQ(CharacterStateEvent::decodeDirection(code), v);
        }
    }
    state.setDirections({1, 0}, {0, -1});
    EXPECT_EQ(state.firstDirection, 1);
    EXPECT_EQ(state.secondDirection, 4);

    // Fields land on their wire offsets.
    const uint16_t order[4] = {2, 0, 3, 1};
    const NextGameParamsEvent next = NextGameParamsEvent::make(order, 0x01020304, 4, 7, true, 0xAABB, 0xCCDD);
    uint8_t n[32];
    std::memcpy(n, &next, 32);
    // Bytes 4 to 29 are compared, low byte first. The four order entries fill bytes 6 to 13, and
    // two zero bytes follow so that the 32-bit value starts at 16.
    EXPECT_EQ(std::vector<uint8_t>(n + 4, n + 30),
              (std::vector<uint8_t>{0xFF, 0xFF, 2, 0, 0, 0, 3, 0, 1, 0, 0, 0, 4, 3, 2, 1, 4, 0, 7, 0, 1, 0, 0xBB, 0xAA,
                                    0xDD, 0xCC}));
    const PickableEvent pick = PickableEvent::make(true, 5, 6, 7, 8);
    uint8_t p[24];
    std::memcpy(p, &pick, 24);
    EXPECT_EQ(p[6], 1);
    EXPECT_EQ(p[8], 5);
    EXPECT_EQ(p[20], 8);
    const auto eaten = PowerPelletEatenEvent<PowerDownPelletSystem>::make(-3, 10, 11, 2, true);
    uint8_t e[32];
    std::memcpy(e, &eaten, 32);
    EXPECT_EQ(e[4], 3) << "the posting slot";
    EXPECT_EQ(e[8], 0xFD);
    EXPECT_EQ(e[15], 0xFF) << "a negative moment in 64 bits";
    EXPECT_EQ(e[28], 1);

    // fromCurrentSetup takes no arguments and reads these shared services, so the state has to be
    // filled in before it is called.
    EventServices& services = EventServices::getDefault();
    services.state().playerCount = 3;
    services.state().battle.firstTo = 5;
    services.state().powerUps[2] = 1;
    const GameSetupEvent setup = GameSetupEvent::fromCurrentSetup();
    const auto arena = ArenaMatchmakingOverEvent::make(9, setup);
    uint8_t a[80], s[64];
    std::memcpy(a, &arena, 80);
    std::memcpy(s, &setup, 64);
    EXPECT_EQ(std::memcmp(a + 16, s, 64), 0) << "bytes 16 to 79 decode as the setup event";
    EXPECT_EQ(s[20], 3);
    EXPECT_EQ(s[28], 5);
    EXPECT_EQ(s[54], 1);
    // Puts the shared state back for tests that run later in the process. The checks since it was
    // changed are all EXPECT, because a failing ASSERT would return early and skip this reset.
    services.state() = EventSessionState();
}

} // namespace
