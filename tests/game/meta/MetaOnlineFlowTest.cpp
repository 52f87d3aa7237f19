// The online side of the meta state with a transport that answers what the test says: the
// heartbeat and the clocks, the payloads the meta state builds, the party room's join results and
// set-up, the battle arena's matchmaking and host draw, a lost transport, a failed connection and
// the application going to the background.

#include "game/meta/MetaStateMgr.h"

#include "engine/core/log/Log.h"
#include "engine/services/PlayersDataMgr.h"
#include "game/hud/GameUI.h"
#include "game/meta/BattleArenaSetupMenu.h"
#include "game/meta/GameViewMgr.h"
#include "game/meta/GenericErrorMenu.h"
#include "game/meta/LoadingMenu.h"
#include "game/meta/MetaEditor.h"
#include "game/meta/MetaMenu.h"
#include "game/meta/SecretCodeMenu.h"
#include "game/online/ComMgr.h"
#include "game/online/LoopbackComMgr.h"
#include "game/online/OnlineMgr.h"
#include "game/online/OnlineSetupServices.h"
#include "game/playerdata/SaveGame.h"
#include "game/playerdata/UserData.h"
#include "game/rules/MatchEventServices.h"
#include "game/rules/PlayerSlots.h"
#include "game/world/EventDescriptor.h"
#include "game/rules/events/EventHandlers.h"
#include "game/rules/events/EventMgr.h"
#include "game/world/EventPayloads.h"
#include "game/rules/events/EventTypes.h"
#include "game/root/GameEngine.h"
#include "game/world/GameParams.h"
#include "support/SignedInPlayers.h"
#include "OnlinePartyProfile.h"
#include "support/FakeManagers.h"
#include "support/MemorySaveStores.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using M = MetaStateMgr;

using FakePlayers = KestoTest::SignedInPlayers;

// A transport whose answers the test sets; every event it is given is kept with its bytes.
class TestTransport : public ComMgr {
public:
    // Keeps a copy of the payload's bytes, so a test can compare them long after the sender's own
    // event object has gone.
    struct Sent {
        uint16_t typeId;
        std::vector<uint8_t> bytes;
    };
    uint16_t getLocalSlot() const override { return slot; }
    bool isConnected() const override { return connected; }
    // Joined is derived from the same value getConnectionState() returns: setting joinResult to 5
    // makes both answers agree, and any other value, -1 included, counts as not joined.
    bool isJoined() const override { return joinResult == 5; }
    int32_t getConnectionState() const override { return joinResult; }
    bool canPlayOnline() const override { return canPlay; }
    bool hasConnectionFailed() const override { return failed; }
    // The connection is up as soon as it is asked for, so a test that wants it down must clear
    // connected after this call or before a state that does not connect.
    void connect() override { ++connects, connected = true; }
    void joinRoom() override { ++joins; }
    void exitRoom() override { ++exits; }
    // Also puts joinResult back to -1, so after a disconnect the transport reads as pending again,
    // not as still joined or still refused.
    void disconnect() override { ++disconnects, connected = false, joinResult = -1; }
    void clearSession() override {}
    void send(uint16_t typeId, const void* payload, uint32_t size) override {
        const auto* bytes = static_cast<const uint8_t*>(payload);
        sent.push_back({typeId, std::vector<uint8_t>(bytes, bytes + size)});
    }
    // Nothing ever arrives through this transport. A test that needs an event from another device
    // hands it to handleEvent() itself.
    bool peekReceived(ReceivedRecordInfo&) override { return false; }
    uint32_t popReceived(void*, uint32_t) override { return 0; }
    void discardPendingData() override {}

    // Copies of the sends of one event type, oldest first. The list grows over the whole test, so
    // a count taken after a second step includes the sends of the first.
    template <class T>
    std::vector<Sent> sentOf() const {
        std::vector<Sent> of;
        for (const Sent& s : sent)
            if (s.typeId == BaseEvent<T>::getTypeId()) of.push_back(s);
        return of;
    }

    // Slot 1 is also the local index the fixture sets and the sender slot payload() writes. Slot 0
    // is left for the remote host when this device is a client.
    uint16_t slot = 1;
    bool connected = true;
    bool canPlay = true;
    bool failed = false;
    int32_t joinResult = -1;
    int connects = 0, joins = 0, exits = 0, disconnects = 0;
    std::vector<Sent> sent;
};

// An engine that simulates no match: execute() counts the call and returns -1, so an update of the
// meta state runs the state's rule without a game behind it. The rest of GameEngine, such as its
// online manager and interface, is inherited as it is.
class QuietEngine : public GameEngine {
public:
    void stop() override { ++stops; }
    int32_t execute(int64_t) override {
        ++frames;
        return -1;
    }
    int stops = 0;
    int frames = 0;
};

class OnlineFlow : public testing::Test {
protected:
    // Builds the meta state around the quiet engine. The raw pointers engine and transport are
    // taken before the unique_ptrs are moved, because the tests go on using the objects after the
    // meta state owns them.
    OnlineFlow() {
        MetaTest::startOnlinePartyProfile();
        auto made = std::make_unique<QuietEngine>();
        engine = made.get();
        meta = std::make_unique<M>(std::move(made));
        meta->load();
        meta->createMenus();
        meta->setEditor(&editor);
        // The online manager lives in the engine, so it can be installed only after the engine is
        // made, and the event manager is built on that same one.
        OnlineMgr::setInstance(&online());
        events = std::make_unique<EventMgr>(&online());
        events->setServices(&MatchEventServices::get());
        auto transportMade = std::make_unique<TestTransport>();
        transport = transportMade.get();
        // The meta state owns the transport while the online manager gets a plain pointer to it.
        // Both need it: the Silence test detaches just the online manager's side.
        meta->setComMgr(std::move(transportMade));
        online().setComMgr(transport);
        online().setLocalIndex(1);
        meta->setGameClock(0);
        m_savedConsole = Kesto::getLogConsole();
        Kesto::setLogConsole(stdout);
    }
    ~OnlineFlow() override {
        Kesto::setLogConsole(m_savedConsole);
        // Taken down in reverse order of use: the installed instance is cleared before the event
        // manager is destroyed, and that goes before the meta state, whose engine holds the online
        // manager it was built on.
        EventMgr::setInstance(nullptr);
        events.reset();
        meta.reset();
        UserData::get().reset();
    }

    OnlineMgr& online() { return engine->getOnlineMgr(); }
    // Dereferences the result unchecked, so the id must be that of a menu createMenus() has made.
    MetaMenu& menu(M::MenuId id) { return *meta->getMenu(id); }
    // The cast is unchecked here and in the accessors like it: the id and the class must be
    // changed together.
    GenericErrorMenu& error() { return static_cast<GenericErrorMenu&>(menu(M::kGenericErrorMenu)); }
    BattleArenaSetupMenu& arena() { return static_cast<BattleArenaSetupMenu&>(menu(M::kBattleArenaSetupMenu)); }
    // The state current without its entry, its rule run on the next frame.
    void frameIn(uint32_t state) { meta->setMetaState(static_cast<int32_t>(state)); }
    // The state entered at the next frame.
    void enter(uint32_t state) {
        // setMetaState() sets the current and the next state alike, so on its own it leaves no
        // change for the next frame to act on. Going through 0 first makes the requested state
        // differ from the current one, even when the test was already in it, and the entry runs.
        meta->setMetaState(0);
        meta->setNextState(state);
    }
    void joined(bool host) {
        // The result 5 makes isJoined() true. The host slot is worked out from the slot held at
        // this moment, so a test that changes transport->slot afterwards leaves the host slot
        // where it was.
        transport->joinResult = 5;
        transport->setHostClient(host);
        transport->setHostSlot(host ? transport->slot : 0);
    }

    KestoTest::MemoryPersistentMgr store;
    KestoTest::FakeTimeMgr time;
    FakePlayers players;
    MetaEditor editor;
    QuietEngine* engine = nullptr;
    std::unique_ptr<M> meta;
    std::unique_ptr<EventMgr> events;
    // Owned by the meta state. It is valid until the meta state is reset or is given another
    // transport, which is why RoomCodeFlow sets it to null.
    TestTransport* transport = nullptr;
    std::FILE* m_savedConsole = nullptr;
};

// --- Heartbeat ---

struct SynchroCase {
    // The clock before the heartbeat and the step, both in milliseconds, and the number of
    // SynchroTime events expected from that one heartbeat.
    const char* name;
    int64_t clock;
    int64_t step;
    size_t sent;
};

class Heartbeat : public OnlineFlow, public testing::WithParamInterface<SynchroCase> {};

TEST_P(Heartbeat, TheHostSendsOneSynchroTimeWhenTheWholeSecondChanges) {
    const SynchroCase& c = GetParam();
    // The device has to be both joined and host, in a state that has a heartbeat; the tests after
    // this one take these conditions away one at a time.
    joined(true);
    meta->setMetaState(M::PLAYING_MULTI);
    meta->setGameClock(c.clock);
    meta->sendNetworkHeartbeat(c.step);
    EXPECT_EQ(meta->getGameClock(), c.clock + c.step);
    EXPECT_EQ(meta->getGameClockReference(), c.clock + c.step);
    const auto synchro = transport->sentOf<SynchroTime>();
    ASSERT_EQ(synchro.size(), c.sent);
    if (c.sent) {
        SynchroTime e;
        // The sent bytes are copied into a real event instead of being read through a cast
        // pointer, which would depend on the vector's alignment.
        std::memcpy(&e, synchro[0].bytes.data(), sizeof e);
        // The event carries the clock after the step: 1990 plus 20 is sent as 2010, not as 1990
        // and not rounded to 2000.
        EXPECT_EQ(e.hostClock, c.clock + c.step);
    }
}

// The number of the whole second before and after the step decides. From 2000 to 2016 it stays 2
// and nothing is sent; from 1990 to 2000 it goes from 1 to 2 and one is sent; from 1990 to 4010 it
// goes from 1 to 4 and still just one is sent, since a heartbeat compares the two ends and does
// not count the seconds between.
INSTANTIATE_TEST_SUITE_P(Steps, Heartbeat,
                         testing::Values(SynchroCase{"WithinASecond", 2000, 16, 0}, SynchroCase{"OntoASecond", 1990, 10, 1},
                                         SynchroCase{"AcrossOne", 1990, 20, 1}, SynchroCase{"AcrossTwoAtOnce", 1990, 2020, 1},
                                         SynchroCase{"NoStep", 3000, 0, 0}),
                         [](const testing::TestParamInfo<SynchroCase>& info) { return std::string(info.param.name); });

TEST_F(OnlineFlow, AClientSendsNoSynchroTime) {
    joined(false);
    meta->setMetaState(M::PLAYING_MULTI);
    // The same step as the host's "AcrossOne" case, 1990 to 2010, so the missing SynchroTime comes
    // from being a client and not from the clock. The AliveEvent does go out, as the first one is
    // due at once.
    meta->setGameClock(1990);
    meta->sendNetworkHeartbeat(20);
    EXPECT_TRUE(transport->sentOf<SynchroTime>().empty());
    EXPECT_EQ(transport->sentOf<AliveEvent>().size(), 1u);
}

// Whether the device is joined and whether the online manager has a transport are set apart, so
// that each case is silent for a reason of its own.
struct SilenceCase {
    const char* name;
    uint32_t state;
    bool joined;
    bool transport;
};

class Silence : public OnlineFlow, public testing::WithParamInterface<SilenceCase> {};

TEST_P(Silence, NothingIsSentWithoutAJoinedTransportOrOutsideTheHeartbeatStates) {
    const SilenceCase& c = GetParam();
    if (c.joined) joined(true);
    // Detaches the online manager only. The meta state still owns the transport, so its list of
    // sends can be read below.
    if (!c.transport) online().setComMgr(nullptr);
    meta->setMetaState(static_cast<int32_t>(c.state));
    meta->setGameClock(990);
    // 200 frames of 16 ms make 3200 ms, so the game clock goes from 990 to 4190 and passes four
    // whole seconds, and more than twenty 150 ms alive periods go by. Both kinds of heartbeat
    // would have had their chance to be sent.
    for (int frame = 0; frame < 200; ++frame) {
        time.now += 16;
        meta->sendNetworkHeartbeat(16);
    }
    EXPECT_TRUE(transport->sent.empty());
    EXPECT_EQ(meta->getGameClock(), 990 + 200 * 16) << "the clock runs in every state";
}

// The first two cases lack the join, the third lacks the transport, and the others are joined
// hosts in a state that has no heartbeat.
INSTANTIATE_TEST_SUITE_P(States, Silence,
                         testing::Values(SilenceCase{"NotJoinedPlaying", M::PLAYING_MULTI, false, true}, SilenceCase{"NotJoinedSetup", M::GAME_SETUP_ONLINE, false, true},
                                         SilenceCase{"NoTransport", M::PLAYING_MULTI, true, false}, SilenceCase{"MainMenu", M::MAIN_MENU_SCREEN, true, true},
                                         SilenceCase{"JoiningRoom", M::JOINING_ROOM, true, true}, SilenceCase{"InitialisingRoom", M::INITIALIZING_ROOM, true, true},
                                         SilenceCase{"Leaving", M::LEAVING_GAME, true, true}, SilenceCase{"Editing", M::EDITING, true, true}),
                         [](const testing::TestParamInfo<SilenceCase>& info) { return std::string(info.param.name); });

TEST_F(OnlineFlow, AliveEventGoesOutEvery150MsToThePeersOnly) {
    joined(false);
    meta->setMetaState(M::GAME_SETUP_ONLINE);
    // The alive timer runs on the time manager's clock and not on the game clock, so the test
    // moves time.now itself.
    time.now = 10000;
    std::vector<int64_t> times;
    for (int frame = 0; frame < 100; ++frame) {
        const size_t before = transport->sentOf<AliveEvent>().size();
        meta->sendNetworkHeartbeat(10);
        // The time is noted before it moves on, so it is the time the heartbeat saw. With 10 ms
        // frames from 10000, the sends fall on 10000, 10150, 10300 and so on to 10900, which is
        // seven, one more than the check above asks for.
        if (transport->sentOf<AliveEvent>().size() != before) times.push_back(time.now);
        time.now += 10;
    }
    ASSERT_GE(times.size(), 6u);
    for (size_t i = 1; i < times.size(); ++i) EXPECT_EQ(times[i] - times[i - 1], 150) << i;
    AliveEvent e;
    std::memcpy(&e, transport->sentOf<AliveEvent>()[0].bytes.data(), sizeof e);
    EXPECT_EQ(e.slot, 1);
    EXPECT_EQ(e.time, 10000);
    EXPECT_TRUE(events->getGeneratedQueue().empty()) << "never queued on this device";
    // A reset counts from the present moment, not from the last send: time.now is 11000 after the
    // loop, so the next alive is due at 11150.
    meta->resetAliveTimer();
    EXPECT_EQ(meta->getNextAliveTime(), time.now + 150);
}

TEST_F(OnlineFlow, TheAliveTimerKeepsWholeMillisecondsOnALargeClock) {
    joined(false);
    meta->setMetaState(M::PLAYING_MULTI);
    // A time of this size needs 64-bit integers all the way. As a float, neighbouring values here
    // lie 131072 ms apart, and the added 150 ms would be lost; the sum must come out as exactly
    // 1700000000273.
    time.now = 1700000000123;
    meta->sendNetworkHeartbeat(16);
    EXPECT_EQ(meta->getNextAliveTime(), 1700000000273);
}

// The client's clock before the event, then the clock and the reference expected after it.
struct ClockCase {
    const char* name;
    int64_t local;
    int64_t clock;
    int64_t reference;
};

class ClientClock : public OnlineFlow, public testing::WithParamInterface<ClockCase> {};

// The host's clock is 10,000 ms.
TEST_P(ClientClock, FollowsTheHostsSynchroTime) {
    const ClockCase& c = GetParam();
    joined(false);
    // This sets the reference along with the clock, which is why the cases that keep their
    // reference expect the local value in both.
    meta->setGameClock(c.local);
    SynchroTime e = SynchroTime::make(10000);
    // Slot 0 is the host slot joined(false) sets, so the event comes from the host. It is handled
    // directly because the transport delivers nothing.
    e.senderSlot = 0;
    handleEvent(*events, e);
    EXPECT_EQ(meta->getGameClock(), c.clock);
    EXPECT_EQ(meta->getGameClockReference(), c.reference);
}

// The client's clock is never set back: the result is the later of the two clocks. The reference
// takes the host's value once the client is more than 1000 ms ahead, so 11000 against 10000 keeps
// 11000, while one millisecond more gives 10000. A client that is behind takes the host's value
// for both.
INSTANTIATE_TEST_SUITE_P(Offsets, ClientClock,
                         testing::Values(ClockCase{"AheadBy1000KeepsItsReference", 11000, 11000, 11000},
                                         ClockCase{"AheadBy1001TakesTheHostsReference", 11001, 11001, 10000},
                                         ClockCase{"BehindJumpsForward", 9000, 10000, 10000},
                                         ClockCase{"EqualKeepsBoth", 10000, 10000, 10000}),
                         [](const testing::TestParamInfo<ClockCase>& info) { return std::string(info.param.name); });

// --- Payloads ---

struct PayloadCase {
    // What to do, and the event type and bytes that must come of it. The action takes the base
    // fixture because Payloads is declared further down; each one casts to Payloads to reach the
    // members.
    const char* name;
    std::function<void(OnlineFlow&)> post;
    uint16_t typeId;
    std::vector<uint8_t> bytes;
};

// The value's lowest byte first: le(1, 2) gives 1, 0 and le(0xFFFF, 2) gives the two bytes of a
// 16-bit -1. The width must not go over 8, as the shift would then reach the size of the value.
std::vector<uint8_t> le(uint64_t value, size_t width) {
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < width; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
    return bytes;
}
// Sender slot 1, target -1, then the fields in order.
std::vector<uint8_t> payload(std::initializer_list<std::vector<uint8_t>> fields) {
    // Both parts of this header are 16-bit: 1, 0 is slot 1 and 0xFF, 0xFF is -1. It counts as 4
    // bytes towards the size at the end of each case's name.
    std::vector<uint8_t> bytes = {1, 0, 0xFF, 0xFF};
    for (const auto& f : fields) bytes.insert(bytes.end(), f.begin(), f.end());
    return bytes;
}
// Wider than 32 bits and with six different non-zero bytes, so a cut-off value or a wrong byte
// order shows. It goes out as BC 8A 67 45 23 01 00 00.
constexpr int64_t kClock = 0x0000012345678ABCll;

// The using declarations make the fixture's protected members public, because the actions are
// lambdas outside the class and could not reach them otherwise.
class Payloads : public OnlineFlow, public testing::WithParamInterface<PayloadCase> {
public:
    using OnlineFlow::enter;
    using OnlineFlow::joined;
    using OnlineFlow::meta;
    using OnlineFlow::time;
    using OnlineFlow::transport;
};

TEST_P(Payloads, MatchTheLayoutByteForByte) {
    const PayloadCase& c = GetParam();
    c.post(*this);
    ASSERT_FALSE(transport->sent.empty());
    const TestTransport::Sent* found = nullptr;
    // The loop does not stop at the first match: an action may send several events, and the last
    // one of the wanted type is compared.
    for (const auto& s : transport->sent)
        if (s.typeId == c.typeId) found = &s;
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->bytes, c.bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Events, Payloads,
    testing::Values(
        PayloadCase{"SynchroTime24",
                    [](OnlineFlow& t) {
                        auto& p = static_cast<Payloads&>(t);
                        p.joined(true);
                        p.meta->setMetaState(M::PLAYING_MULTI);
                        // One millisecond before a whole second, so the step of 1 lands on it and
                        // the SynchroTime is sent. kClock is 1250999896764, so the clock is set to
                        // 1250999895999 and the event carries 1250999896000. The size is 4 + 2 + 2
                        // + 8 + 8 = 24 bytes.
                        p.meta->setGameClock(kClock - (kClock % 1000) - 1);
                        p.meta->sendNetworkHeartbeat(1);
                    },
                    BaseEvent<SynchroTime>::getTypeId(), payload({le(0xFFFF, 2), le(0, 2), le(kClock - (kClock % 1000), 8), le(0, 8)})},
        PayloadCase{"AliveEvent16",
                    [](OnlineFlow& t) {
                        auto& p = static_cast<Payloads&>(t);
                        p.joined(false);
                        p.meta->setMetaState(M::PLAYING_MULTI);
                        // The alive event takes its time from the time manager, so here time.now
                        // is set and the game clock is left at 0.
                        p.time.now = kClock;
                        p.meta->sendNetworkHeartbeat(16);
                    },
                    BaseEvent<AliveEvent>::getTypeId(), payload({le(1, 2), le(0, 2), le(kClock, 8)})},
        PayloadCase{"PauseEvent24",
                    [](OnlineFlow& t) {
                        auto& p = static_cast<Payloads&>(t);
                        p.joined(false);
                        p.meta->setMetaState(M::PLAYING_MULTI);
                        p.meta->setGameClock(kClock);
                        // No frame runs between setting the clock and this call, so the event
                        // carries kClock itself. An ApplicationStatusEvent is sent by the same
                        // call, which is why the test looks the event up by its type.
                        p.meta->onPause();
                    },
                    BaseEvent<PauseEvent>::getTypeId(), payload({le(0, 2), le(0, 2), le(kClock, 8), le(1, 4), le(0xFFFFFFFF, 4)})},
        PayloadCase{"ApplicationStatusEvent24",
                    [](OnlineFlow& t) {
                        auto& p = static_cast<Payloads&>(t);
                        p.joined(false);
                        p.meta->setMetaState(M::GAME_SETUP_ONLINE);
                        p.meta->setGameClock(kClock);
                        // Resuming sends status 1. Going to the background sends 0, which the
                        // background test further down checks.
                        p.meta->onResume();
                    },
                    BaseEvent<ApplicationStatusEvent>::getTypeId(), payload({le(1, 2), le(0, 2), le(kClock, 8), le(1, 4), le(0, 4)})},
        PayloadCase{"PlayerReadyEvent24",
                    [](OnlineFlow& t) {
                        auto& p = static_cast<Payloads&>(t);
                        p.joined(false);
                        p.meta->setGameClock(kClock);
                        p.enter(M::WAITING_ALLPLAYERSREADY3);
                        // Set 16 ms back because the update first moves the clock by its 16 ms:
                        // the event is made on the entry of the state and must carry exactly
                        // kClock.
                        p.meta->setGameClock(kClock - 16);
                        p.meta->update(16);
                    },
                    BaseEvent<PlayerReadyEvent>::getTypeId(), payload({le(1, 2), le(0, 2), le(kClock, 8), le(3, 4), le(0, 4)})},
        PayloadCase{"ReadingRulesEvent24",
                    [](OnlineFlow& t) {
                        auto& p = static_cast<Payloads&>(t);
                        p.joined(false);
                        // With this flag off, entering the state announces that the player is
                        // reading the rules, which is the event this case looks for.
                        SaveGame::get().getProgression().m_hasRedRules = false;
                        p.enter(M::WAITING_ALLPLAYERSREADY2);
                        p.meta->setGameClock(kClock - 16);
                        p.meta->update(16);
                    },
                    BaseEvent<ReadingRulesEvent>::getTypeId(), payload({le(1, 2), le(0, 2), le(kClock, 8), le(1, 4), le(0, 4)})},
        PayloadCase{"QuitGameEvent16",
                    [](OnlineFlow& t) {
                        auto& p = static_cast<Payloads&>(t);
                        p.joined(false);
                        // The event is sent on the entry of the leaving state, so one frame is
                        // enough.
                        p.enter(M::LEAVING_GAME);
                        p.meta->update(16);
                    },
                    BaseEvent<QuitGameEvent>::getTypeId(), payload({le(1, 2), le(0, 2), le(0, 8)})}),
    [](const testing::TestParamInfo<PayloadCase>& info) { return std::string(info.param.name); });

// --- Joining a party room ---

// A kind no rule sets: the rule left the transition kind alone.
constexpr MenuTransition kUnchanged = static_cast<MenuTransition>(77);

// The transport's result, whether this device is host, whether the player asks to quit, and the
// state, transition and error text that follow. A null text means that no error is expected.
struct JoinCase {
    const char* name;
    int32_t result;
    bool host;
    bool quit;
    uint32_t next;
    MenuTransition kind;
    const char* text;
};

class JoinResults : public OnlineFlow, public testing::WithParamInterface<JoinCase> {};

TEST_P(JoinResults, LeadToTheirState) {
    const JoinCase& c = GetParam();
    enter(M::JOINING_ROOM);
    transport->setHostClient(c.host);
    // The first frame only enters the state and asks for the room. The result is set after it, so
    // the entry still sees a pending join.
    meta->update(16);
    ASSERT_EQ(meta->getCurrentState(), M::JOINING_ROOM);
    EXPECT_EQ(transport->joins, 1);
    transport->joinResult = c.result;
    // What the connection screen's quit button leaves behind; the cases use it while the join is
    // still pending.
    if (c.quit) static_cast<LoadingMenu&>(menu(M::kConnectionScreen)).m_quitRequested = true;
    // Set after the entry, so that a transition the entry may have chosen is overwritten and any
    // other value read below comes from the rule itself.
    meta->setTransitionKind(kUnchanged);
    meta->update(16);
    EXPECT_EQ(meta->getNextState(), c.next);
    EXPECT_EQ(meta->getTransitionKind(), c.kind);
    if (c.text) {
        EXPECT_EQ(error().getTitleKey(), "STR_ERROR_JOIN_TITLE");
        EXPECT_EQ(error().getTextKey(), c.text);
        EXPECT_EQ(transport->disconnects, 1) << "the session is left";
    }
}

// Results 1 to 4 each have their own error text, 5 goes on to the room, and both -1 and the
// unlisted 6 keep waiting. Quitting a pending join takes the host back to the lobby, but a client
// back to the code it typed.
INSTANTIATE_TEST_SUITE_P(
    Results, JoinResults,
    testing::Values(JoinCase{"VersionInferior", 1, false, false, M::GENERIC_ERROR, MenuTransition::kSlideDown,
                             "STR_ERROR_VERSION_INFERIOR_DESC"},
                    JoinCase{"VersionSuperior", 2, false, false, M::GENERIC_ERROR, MenuTransition::kSlideDown,
                             "STR_ERROR_VERSION_SUPERIOR_DESC"},
                    JoinCase{"PartyFull", 3, false, false, M::GENERIC_ERROR, MenuTransition::kSlideDown, "STR_ERROR_PARTY_FULL_DESC"},
                    JoinCase{"NetworkError", 4, false, false, M::GENERIC_ERROR, MenuTransition::kSlideDown, "STR_ERROR_NETWORK"},
                    JoinCase{"Joined", 5, false, false, M::INITIALIZING_ROOM, kUnchanged, nullptr},
                    JoinCase{"PendingWaits", -1, false, false, M::JOINING_ROOM, kUnchanged, nullptr},
                    JoinCase{"PendingValueSix", 6, false, false, M::JOINING_ROOM, kUnchanged, nullptr},
                    JoinCase{"QuitPendingHost", -1, true, true, M::LOBBY_SELECTION, MenuTransition::kSlideRight, nullptr},
                    JoinCase{"QuitPendingClient", -1, false, true, M::SECRET_CODE_MENU, MenuTransition::kSlideRight, nullptr}),
    [](const testing::TestParamInfo<JoinCase>& info) { return std::string(info.param.name); });

class RoomInit : public OnlineFlow, public testing::WithParamInterface<bool> {};

// The setup follows on the eleventh frame after the entry's: the host keeps its clock as the
// reference, a client starts both from 0.
TEST_P(RoomInit, MovesOnAtFrameEleven) {
    const bool host = GetParam();
    joined(host);
    // The fixture sets the local index to 1, so slot 2 shows that the entry really takes the
    // transport's slot over.
    transport->slot = 2;
    enter(M::INITIALIZING_ROOM);
    meta->setGameClock(40000);
    meta->update(16);
    EXPECT_EQ(online().getLocalIndex(), 2) << "the transport's slot";
    int frames = 0;
    // Counts the frames after the entry's. The limit of 50 ends the loop if the state never moves
    // on, and the count check then fails instead of the test hanging.
    while (meta->getNextState() == M::INITIALIZING_ROOM && frames < 50) {
        meta->update(16);
        ++frames;
    }
    EXPECT_EQ(frames, 11);
    EXPECT_EQ(meta->getNextState(), M::GAME_SETUP_ONLINE);
    if (host) {
        EXPECT_GT(meta->getGameClock(), 40000);
        EXPECT_EQ(meta->getGameClockReference(), meta->getGameClock());
    } else {
        EXPECT_EQ(meta->getGameClock(), 0);
        EXPECT_EQ(meta->getGameClockReference(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, RoomInit, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Host" : "Client"; });

// --- The battle arena ---

class Arena : public OnlineFlow {
protected:
    // The game kind is set before the state is entered. After this one frame the arena is entered
    // but its roulette is not rolling, so no room has been asked for yet.
    Arena() {
        UserData::get().gameKind = UserData::kKindBattleArena;
        enter(M::JOINING_BATTLE_ARENA);
        meta->update(16);
    }
    // A draw state whose first draw makes this device a client (or the host).
    void seedFirstDraw(bool host) {
        for (uint32_t seed = 1; seed < 1000; ++seed) {
            meta->seedHostDraw(seed);
            if (meta->drawArenaHost() == host) {
                // The trial draw has moved the generator on, so the same seed is set again: the
                // next draw, the one made inside update(), is then the one just tried.
                meta->seedHostDraw(seed);
                return;
            }
        }
        FAIL() << "no seed";
    }
};

TEST_F(Arena, TheFirstFrameAfterTheRouletteStartsJoins) {
    ASSERT_EQ(meta->getCurrentState(), M::JOINING_BATTLE_ARENA);
    meta->update(16);
    EXPECT_EQ(transport->joins, 0) << "the roulette has not started";
    seedFirstDraw(true);
    // The roulette starts the search. The next frame draws the role and joins, so the seed must be
    // in place before this.
    arena().setRouletteRolling(true);
    meta->update(16);
    EXPECT_EQ(transport->joins, 1);
    EXPECT_EQ(transport->getPlayerId(), 0);
    EXPECT_TRUE(transport->isHost());
    EXPECT_TRUE(arena().hasShownCreateMatch());
    meta->update(16);
    EXPECT_EQ(transport->joins, 1) << "once";
}

TEST_F(Arena, AClientUnjoinedAfterTheSearchLimitBecomesTheHost) {
    seedFirstDraw(false);
    arena().setRouletteRolling(true);
    meta->update(16);
    ASSERT_FALSE(transport->isHost());
    int64_t searched = 0;
    // Runs until a second join is made. The limit of 10000 ms ends the loop should that never
    // happen.
    while (transport->joins == 1 && searched < 10000) {
        meta->update(16);
        searched += 16;
    }
    EXPECT_GE(searched, BattleArenaSetupMenu::kSearchLimitMs);
    EXPECT_LE(searched, BattleArenaSetupMenu::kSearchLimitMs + 32);
    EXPECT_EQ(transport->joins, 2);
    EXPECT_TRUE(transport->isHost());
    // The room searched as a client is left once before the device joins again as host. The state
    // stays the same throughout, so the player sees no other screen.
    EXPECT_EQ(transport->disconnects, 1);
    EXPECT_EQ(transport->getPlayerId(), 0);
    EXPECT_EQ(meta->getNextState(), M::JOINING_BATTLE_ARENA);
}

TEST_F(Arena, JoinedLeadsToTheSetup) {
    seedFirstDraw(false);
    arena().setRouletteRolling(true);
    meta->update(16);
    // Slot 3 differs from the fixture's index 1 and the clock of 7000 from 0, so both checks below
    // can pass only if the join really changed them.
    transport->slot = 3;
    transport->joinResult = 5;
    meta->setGameClock(7000);
    meta->update(16);
    EXPECT_EQ(meta->getNextState(), M::GAME_SETUP_BATTLE_ARENA);
    EXPECT_EQ(online().getLocalIndex(), 3);
    EXPECT_EQ(meta->getGameClock(), 0) << "a client starts from 0";
    EXPECT_TRUE(arena().m_startRequested);
}

TEST_F(Arena, AFailedJoinShowsItsError) {
    arena().setRouletteRolling(true);
    meta->update(16);
    // The arena shares the party room's error texts: 3 is the "PartyFull" result of the join cases
    // above.
    transport->joinResult = 3;
    meta->update(16);
    EXPECT_EQ(meta->getNextState(), M::GENERIC_ERROR);
    EXPECT_EQ(error().getTextKey(), "STR_ERROR_PARTY_FULL_DESC");
}

TEST_F(Arena, ALostConnectionShowsTheHostLeftError) {
    arena().setRouletteRolling(true);
    meta->update(16);
    transport->connected = false;
    meta->update(16);
    EXPECT_EQ(meta->getNextState(), M::GENERIC_ERROR);
    EXPECT_EQ(error().getTextKey(), "STR_ERROR_HOST_LEFT");
}

// The draw has its own state: the level jobs' reseeding of the process's generator leaves it alone,
// and devices that enter the arena at other times draw differently.
TEST_F(OnlineFlow, TheArenaHostDrawComesFromTheSeedTakenWhenTheArenaStarts) {
    SaveGame::get().getProgression().m_hasAcceptedTerms = true;
    // Goes through the terms screen into the online mode with the time manager at the given time,
    // then takes the next 32 draws. Each run sets the state anew, so it can be repeated within one
    // test.
    auto arenaStart = [&](int64_t now) {
        time.now = now;
        frameIn(M::TERMS);
        menu(M::kPrivacyMenu).m_accepted = true;
        menu(M::kPrivacyMenu).m_nextOnlineMode = 1;
        meta->update(16);
        EXPECT_EQ(meta->getNextState(), M::CONNECTING_TO_SERVER);
        std::vector<bool> draws;
        for (int i = 0; i < 32; ++i) {
            // Puts the process's generator into the same state before each draw. If the draw used
            // it, all starts would give the same series and the comparison of two start times
            // below would fail.
            std::srand(7);
            draws.push_back(meta->drawArenaHost());
        }
        return draws;
    };
    const std::vector<bool> first = arenaStart(123456);
    EXPECT_EQ(arenaStart(123456), first);
    // The seed comes from the start time, so a single millisecond is enough to give another
    // series, while the same time repeats it.
    EXPECT_NE(arenaStart(123457), first);
    int hosts = 0;
    for (int i = 0; i < 4000; ++i) hosts += meta->drawArenaHost() ? 1 : 0;
    // The device is host in about one draw of four: 1000 of 4000, with 150 allowed either way. The
    // seed is fixed by the last start, so the count is the same at each run.
    EXPECT_GT(hosts, 850);
    EXPECT_LT(hosts, 1150);
}

// --- A lost transport and a failed connection ---

struct LostCase {
    // With transportLost the transport's connection is gone; without it the transport stays up and
    // the players' data service goes offline instead.
    const char* name;
    uint32_t state;
    bool transportLost;
};

class LostTransport : public OnlineFlow, public testing::WithParamInterface<LostCase> {};

TEST_P(LostTransport, EndsOnTheHostLeftError) {
    const LostCase& c = GetParam();
    // Joined first, so what is tested is the loss of a running session and not the lack of one.
    // isJoined() stays true in these cases, as losing the connection leaves joinResult alone.
    joined(false);
    if (c.transportLost) transport->connected = false;
    else players.online = false;
    // The state is set without its entry, so the single frame below runs just the state's own
    // rule.
    frameIn(c.state);
    meta->update(16);
    EXPECT_EQ(meta->getNextState(), M::GENERIC_ERROR);
    EXPECT_EQ(error().getTitleKey(), "STR_ERROR_HOST_LEFT_TITLE");
    EXPECT_EQ(error().getTextKey(), "STR_ERROR_HOST_LEFT");
}

INSTANTIATE_TEST_SUITE_P(States, LostTransport,
                         testing::Values(LostCase{"WaitingAllPlayersReady", M::WAITING_ALLPLAYERSREADY, true},
                                         LostCase{"WaitingAllPlayersReady2", M::WAITING_ALLPLAYERSREADY2, true},
                                         LostCase{"WaitingAllPlayersReady3", M::WAITING_ALLPLAYERSREADY3, true}, LostCase{"ReadingRules", M::READING_RULES, true},
                                         LostCase{"AfterReadingRules", M::AFTER_READING_RULES, true}, LostCase{"PlayingMulti", M::PLAYING_MULTI, true},
                                         LostCase{"PlayingMultiPlayersDataOffline", M::PLAYING_MULTI, false},
                                         LostCase{"SetupOnline", M::GAME_SETUP_ONLINE, true}, LostCase{"SetupBattleArena", M::GAME_SETUP_BATTLE_ARENA, true}),
                         [](const testing::TestParamInfo<LostCase>& info) { return std::string(info.param.name); });

TEST_F(OnlineFlow, TheTransportsEmergencySwitchLeadsToSoloPlayAndTheGameGoesOn) {
    joined(false);
    frameIn(M::PLAYING_MULTI);
    OnlineSetupServices::get().switchToEmergencySolo();
    EXPECT_EQ(meta->getNextState(), M::PLAYING_EMERGENCY_SOLO);
    // The loss comes after the switch. Two frames follow because the first one enters the solo
    // state and the second runs its rule with the transport gone.
    transport->connected = false;
    const int before = engine->frames;
    meta->update(16);
    meta->update(16);
    EXPECT_EQ(meta->getCurrentState(), M::PLAYING_EMERGENCY_SOLO);
    EXPECT_EQ(meta->getNextState(), M::PLAYING_EMERGENCY_SOLO) << "no error once playing alone";
    (void)before;
    // The same call from another playing state must change nothing, so a late switch cannot pull a
    // solo game away.
    frameIn(M::PLAYING_SOLO);
    OnlineSetupServices::get().switchToEmergencySolo();
    EXPECT_EQ(meta->getNextState(), M::PLAYING_SOLO) << "only from 53";
}

// The game kind, the online flag of the user's data, and what must follow. As in the join cases, a
// null text means that no error is checked.
struct ConnectCase {
    const char* name;
    int32_t kind;
    bool online;
    uint32_t next;
    const char* text;
};

class ConnectionFailed : public OnlineFlow, public testing::WithParamInterface<ConnectCase> {};

// Going back to the menus from a party game would come straight back here every frame.
TEST_P(ConnectionFailed, InStateFourteenLeavesForGood) {
    const ConnectCase& c = GetParam();
    UserData::get().gameKind = c.kind;
    UserData::get().m_online.online = c.online ? 1 : 0;
    transport->connected = false;
    transport->failed = true;
    frameIn(M::CONNECTING_TO_SERVER);
    meta->update(16);
    EXPECT_EQ(meta->getNextState(), c.next);
    if (c.text) {
        EXPECT_EQ(error().getTextKey(), c.text);
    }
    // A second frame shows that the next state is really entered and does not send the player
    // straight back to connecting.
    meta->update(16);
    EXPECT_NE(meta->getCurrentState(), M::CONNECTING_TO_SERVER);
}

// Only the online party game stops at the network error. The arena, and a party kind that is not
// online, go to the main menu without one.
INSTANTIATE_TEST_SUITE_P(Kinds, ConnectionFailed,
                         testing::Values(ConnectCase{"OnlineParty", 1, true, M::GENERIC_ERROR, "STR_ERROR_NETWORK"},
                                         ConnectCase{"OnlineArena", 3, true, M::MAIN_MENU_SCREEN, nullptr},
                                         ConnectCase{"Offline", 1, false, M::MAIN_MENU_SCREEN, nullptr}),
                         [](const testing::TestParamInfo<ConnectCase>& info) { return std::string(info.param.name); });

TEST_F(OnlineFlow, ConnectingWaitsTwoSecondsThenGoesByTheGameKind) {
    enter(M::CONNECTING_TO_SERVER);
    // Cleared before the entry, so that the entry has a connection to make. The transport is then
    // connected at once, and the rest of the wait is the state's own two seconds.
    transport->connected = false;
    meta->update(16);
    EXPECT_EQ(transport->connects, 1);
    // Starts at 16 to count the entry's frame. At 16 ms a frame, 2000 ms is reached after 125
    // frames.
    int64_t waited = 16;
    while (meta->getNextState() == M::CONNECTING_TO_SERVER && waited < 5000) {
        meta->update(16);
        waited += 16;
    }
    EXPECT_GE(waited, 2000);
    EXPECT_EQ(meta->getNextState(), M::LOBBY_SELECTION);
}

// --- Background ---

TEST_F(OnlineFlow, AParyGameGoingToTheBackgroundPausesAndGoesOn) {
    joined(false);
    frameIn(M::PLAYING_MULTI);
    meta->onPause();
    EXPECT_EQ(transport->sentOf<PauseEvent>().size(), 1u);
    const auto status = transport->sentOf<ApplicationStatusEvent>();
    ASSERT_EQ(status.size(), 1u);
    ApplicationStatusEvent e;
    std::memcpy(&e, status[0].bytes.data(), sizeof e);
    // Status 0 tells the other players that this one is away. The game stays in its state and the
    // session is kept, so the player can come back to it.
    EXPECT_EQ(e.status, 0u);
    EXPECT_EQ(meta->getNextState(), M::PLAYING_MULTI);
    EXPECT_EQ(transport->disconnects, 0);
    meta->onResume();
    const auto back = transport->sentOf<ApplicationStatusEvent>();
    // The list still holds the event from the pause, so the one sent on resuming is the second.
    ASSERT_EQ(back.size(), 2u);
    std::memcpy(&e, back[1].bytes.data(), sizeof e);
    EXPECT_EQ(e.status, 1u);
}

TEST_F(OnlineFlow, AnArenaGameGoingToTheBackgroundDropsThePlayer) {
    UserData::get().gameKind = UserData::kKindBattleArena;
    joined(false);
    frameIn(M::PLAYING_MULTI);
    // The same call as for a party game, but here the session is left at once and the player gets
    // the host-left error, so no pause is announced to the others.
    meta->onPause();
    EXPECT_EQ(meta->getNextState(), M::GENERIC_ERROR);
    EXPECT_EQ(error().getTextKey(), "STR_ERROR_HOST_LEFT");
    EXPECT_EQ(transport->disconnects, 1);
    EXPECT_TRUE(transport->sentOf<PauseEvent>().empty());
}

// --- The ready steps ---

TEST_F(OnlineFlow, TheCountdownWaitsForEveryPlayerAtStepFour) {
    joined(false);
    // A second player in slot 0, the host, whose step the test sets by hand. Without it there
    // would be nobody to wait for.
    PlayerConnection other = PlayerConnection::make(0, "host", 0);
    online().addOrUpdatePlayer(other);
    frameIn(M::PLAYING_MULTI);
    GameUI* ui = engine->getGameUI();
    ASSERT_NE(ui, nullptr);
    // The countdown also depends on the interface having been drawn, and nothing is painted in
    // this test.
    ui->m_painted = true;
    meta->update(16);
    // Two different flags: the meta state's says that this device has done its part and sent its
    // ready event, the interface's says that the countdown is running on the screen. The second
    // one waits for the other player.
    EXPECT_TRUE(meta->isCountdownStarted());
    ASSERT_EQ(transport->sentOf<PlayerReadyEvent>().size(), 1u);
    EXPECT_FALSE(ui->m_countdownStarted) << "the host has not reached step 4";
    online().findPlayer(0)->state = 4;
    meta->update(16);
    EXPECT_TRUE(ui->m_countdownStarted);
    // The step is cleared once it has been used, so the next wait cannot pass on an old value.
    EXPECT_EQ(online().findPlayer(0)->state, 0);
}

// --- The room code ---

// Over the loopback transport: this device alone in its hub, in slot 1.
class RoomCodeFlow : public OnlineFlow {
protected:
    RoomCodeFlow() {
        auto made = std::make_unique<LoopbackComMgr>(hub, 1);
        loopback = made.get();
        // The online manager is pointed at the new transport before the meta state takes it over
        // in place of the old one, so it does not keep a pointer to a transport that has been
        // replaced.
        online().setComMgr(loopback);
        meta->setComMgr(std::move(made));
        transport = nullptr;
    }
    // The transport leaves its hub before the hub goes.
    ~RoomCodeFlow() override {
        // Needed here because the hub, a member of this class, is destroyed before the base
        // destructor resets the meta state. Left alone, the transport would outlive its hub.
        online().setComMgr(nullptr);
        meta->setComMgr(nullptr);
    }
    // This device the host of its hub, or a client.
    void host(bool host) {
        // The hub and the transport each keep their own idea of who is host, so both are set. Slot
        // 1 is the one the transport was made with.
        hub.setHostSlot(host ? 1 : -1);
        loopback->setHostClient(host);
    }
    SecretCodeMenu& code() { return static_cast<SecretCodeMenu&>(menu(M::kSecretCodeMenu)); }
    // The lobby entered, then its room button.
    void roomFromTheLobby() {
        // A failed ASSERT in this helper ends the helper, not the test that called it, so the
        // tests check the state they need themselves.
        enter(M::LOBBY_SELECTION);
        meta->update(16);
        ASSERT_EQ(meta->getCurrentState(), M::LOBBY_SELECTION);
        // The lobby's button once the lobby runs (a slide starts it on a later frame).
        for (int frame = 0; frame < 120 && !menu(M::kLobbyMenu).isActive(); ++frame) meta->update(16);
        ASSERT_TRUE(menu(M::kLobbyMenu).isActive());
        ASSERT_EQ(meta->getCurrentState(), M::LOBBY_SELECTION);
        // Stands for the click on the room button; the flag is read by the next frame.
        menu(M::kLobbyMenu).m_roomRequested = true;
        meta->update(16);
    }
    // Long enough for the slides between the screens to end.
    void settle() {
        // 120 frames of 16 ms are 1920 ms.
        for (int frame = 0; frame < 120; ++frame) meta->update(16);
    }
    // The six places as shown on the screen, with -1 for an empty one. The cast lets a const
    // method use code(), and nothing is changed through it.
    std::vector<int32_t> places() const {
        const RoomCodeRecord::Digits& digits = const_cast<RoomCodeFlow*>(this)->code().getPlaces();
        return std::vector<int32_t>(digits.begin(), digits.end());
    }

    LoopbackHub hub;
    LoopbackComMgr* loopback = nullptr;
};

TEST_F(RoomCodeFlow, ACodeLeftWithHomeIsShownAgainWhenTheClientComesBack) {
    host(false);
    roomFromTheLobby();
    EXPECT_EQ(meta->getNextState(), M::SECRET_CODE_MENU);
    settle();
    ASSERT_EQ(meta->getCurrentState(), M::SECRET_CODE_MENU);
    EXPECT_EQ(code().getMode(), SecretCodeMenu::kModeEmpty);
    for (int32_t digit : {1, 2, 3}) code().addDigit(digit);
    code().m_backRequested = true; // what "BT Home" does
    meta->update(16);
    EXPECT_EQ(meta->getNextState(), M::LOBBY_SELECTION);
    EXPECT_EQ(meta->getTransitionKind(), MenuTransition::kSlideRight);
    // The record of typed digits is kept apart from the places on the screen and is filled when
    // the player leaves.
    EXPECT_EQ(code().m_enteredCode.count, 3);
    settle();
    ASSERT_EQ(meta->getCurrentState(), M::LOBBY_SELECTION);

    // Empties the screen's places, so the digits seen below can only come from the kept record.
    // Three digits of six put the menu in its typing mode, not the full one.
    code().resetCode();
    menu(M::kLobbyMenu).m_roomRequested = true;
    meta->update(16);
    EXPECT_EQ(meta->getNextState(), M::SECRET_CODE_MENU);
    EXPECT_EQ(places(), std::vector<int32_t>({1, 2, 3, -1, -1, -1}));
    EXPECT_EQ(code().getMode(), SecretCodeMenu::kModeTyping);
}

TEST_F(RoomCodeFlow, JoiningFromTheLobbyShowsTheLastTypedCodeAndStartsWithIt) {
    host(false);
    RoomCodeRecord typed;
    typed.digits = {0, 1, 2, 3, 4, 5};
    typed.count = 6;
    code().m_enteredCode = typed;
    roomFromTheLobby();
    EXPECT_EQ(places(), std::vector<int32_t>({0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(code().getMode(), SecretCodeMenu::kModeFull);
    // The number is the digits read in base 9, the first one highest: 1 x 6561 + 2 x 729 + 3 x 81
    // + 4 x 9 + 5 = 8303.
    EXPECT_EQ(loopback->getPlayerId(), 8303) << "the sixth digit hands the number over";
    meta->update(16);
    code().m_startRequested = true;
    meta->update(16);
    EXPECT_EQ(meta->getNextState(), M::INITIALIZING_ROOM) << "the loopback transport is joined already";
    EXPECT_EQ(code().m_enteredCode.digits, typed.digits);
}

TEST_F(RoomCodeFlow, TheHostShowsTheSameCodeInEveryPartyOfTheRun) {
    host(true);
    roomFromTheLobby();
    EXPECT_EQ(meta->getNextState(), M::JOINING_ROOM);
    // The host's code is made when the room button is used, so the test reads it and compares with
    // it later instead of expecting a fixed number.
    ASSERT_TRUE(RoomCodeRecord::isComplete(code().m_hostCode.digits));
    const int64_t first = RoomCodeRecord::numberOf(code().m_hostCode.digits);
    EXPECT_EQ(loopback->getPlayerId(), first);
    EXPECT_EQ(code().getMode(), SecretCodeMenu::kModeShown);

    // Clears what the menu shows but not the host's own code. The second trip through the lobby
    // must bring back the same number.
    code().resetCode();
    roomFromTheLobby();
    EXPECT_EQ(loopback->getPlayerId(), first);
    EXPECT_EQ(code().getCodeNumber(), first);
}

TEST_F(RoomCodeFlow, InitialisingTheRoomResetsTheCodeAfterItsEleventhFrame) {
    for (int32_t digit : {4, 4}) code().addDigit(digit);
    host(false);
    enter(M::INITIALIZING_ROOM);
    meta->update(16);
    int frames = 0;
    while (meta->getNextState() == M::INITIALIZING_ROOM && frames < 50) {
        // Checked before each frame, so the typed digits must still be there right up to the frame
        // that moves on. Clearing them at the entry would fail on frame 0.
        EXPECT_EQ(places()[1], 4) << "frame " << frames;
        meta->update(16);
        ++frames;
    }
    // The same eleven frames as in RoomInit: the reset of the code belongs to the frame that leads
    // to the setup.
    EXPECT_EQ(frames, 11);
    EXPECT_EQ(places(), std::vector<int32_t>(6, -1));
    EXPECT_EQ(code().getMode(), SecretCodeMenu::kModeEmpty);
}

} // namespace
