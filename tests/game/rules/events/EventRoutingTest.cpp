/*
 * Runs a host and two clients in one process and checks which device sends, relays and applies
 * each event. A test makes one device current with session.run, posts or sends there, then calls
 * update on the devices in the order the packets should travel. Each device's recorder shows what
 * was applied and its transport's packet list shows what was sent, so a missing relay and a
 * doubled one both show up. Update order matters: a client sees a relayed event only once the host
 * has been updated.
 */
#include "EventTestSupport.h"
#include "game/rules/events/EventTypes.h"

#include <gtest/gtest.h>

using namespace EventTest;

namespace {

constexpr int16_t H = ThreeDevices::H, A = ThreeDevices::A, B = ThreeDevices::B;

// Looks an id up by comparing name text, and gives 0xFFFF when no registered type has that name.
uint16_t idOf(const char* name) {
    for (uint16_t id = 0; id < kRegisteredEventTypes; ++id)
        if (std::string(getEventTypeName(id)) == name) return id;
    return 0xFFFF;
}

// Packets that left a device, as (to slot, length) of one type.
std::vector<std::pair<int16_t, uint32_t>> sent(LoopbackSession& s, int16_t from, uint16_t typeId) {
    // One entry per recipient, in the order of the transport's list, so a comparison with an
    // expected vector checks recipients, lengths and order at once. Filtering by type keeps other
    // traffic out.
    std::vector<std::pair<int16_t, uint32_t>> out;
    for (const auto& p : s.transport(from).getSentPackets())
        if (p.typeId == typeId) out.emplace_back(p.toSlot, p.length);
    return out;
}

TEST(EventRouting, RelayToOthersIsAppliedByThePosterAndRelayedByTheHostToTheOthersOnly) {
    ThreeDevices d;
    // Events made from here on carry A's slot. The result is kept in a named variable because a
    // temporary would be destroyed at the end of this statement.
    auto running = d.session.run(A);
    d.session.events(A).postEvent(ReadingRulesEvent::make(A, 100, 1));
    EXPECT_TRUE(d.recorder(A).readings.empty()) << "applied at the next dispatch, not at posting";

    d.session.updateAll(); // H relays and applies; A dispatches its own
    d.session.updateAll(); // B handles the relayed copy
    ASSERT_EQ(d.recorder(A).readings.size(), 1u);
    ASSERT_EQ(d.recorder(H).readings.size(), 1u);
    ASSERT_EQ(d.recorder(B).readings.size(), 1u);
    EXPECT_EQ(d.recorder(B).readings[0].senderSlot, A);
    EXPECT_EQ(d.recorder(B).readings[0].reading, 1);

    const uint16_t reading = BaseEvent<ReadingRulesEvent>::getTypeId();
    EXPECT_EQ(sent(d.session, A, reading), (std::vector<std::pair<int16_t, uint32_t>>{{H, 24}}));
    // A copy back to A would make it apply the event twice, since A has already dispatched its own
    // post.
    EXPECT_EQ(sent(d.session, H, reading), (std::vector<std::pair<int16_t, uint32_t>>{{B, 24}}));
}

TEST(EventRouting, HostAppliedEventsWaitForTheHostsEchoOnAClient) {
    ThreeDevices d;
    const uint16_t death = BaseEvent<PlayerDeathEvent>::getTypeId();
    auto running = d.session.run(A);
    d.session.events(A).postEvent(PlayerDeathEvent::make(5, 6, 1, 0));
    d.session.update(A);
    EXPECT_TRUE(d.recorder(A).deaths.empty()) << "a client does not apply its own host-applied post";

    d.session.update(H); // checks, relays to everyone (the poster included) and applies
    ASSERT_EQ(d.recorder(H).deaths.size(), 1u);
    EXPECT_EQ(d.recorder(H).deaths[0].victim, 5);
    d.session.update(A);
    d.session.update(B);
    EXPECT_EQ(d.recorder(A).deaths.size(), 1u);
    EXPECT_EQ(d.recorder(B).deaths.size(), 1u);

    EXPECT_EQ(sent(d.session, A, death), (std::vector<std::pair<int16_t, uint32_t>>{{H, 32}}));
    // Unlike a relay to the others, this one includes A. That echo is the single application A
    // makes, so every device ends with exactly one death.
    EXPECT_EQ(sent(d.session, H, death), (std::vector<std::pair<int16_t, uint32_t>>{{A, 32}, {B, 32}}));
    for (int16_t s : {H, A, B}) {
        const PlayerDeathEvent& p = d.recorder(s).deaths[0];
        // The relay keeps the original poster's slot; the host does not put its own in.
        EXPECT_EQ(p.senderSlot, A);
        EXPECT_EQ(p.victim, 5);
        EXPECT_EQ(p.killer, 6);
    }
}

TEST(EventRouting, HostAppliedEventsPostedOnTheHostAreAppliedAtItsDispatchAndSentToAll) {
    ThreeDevices d;
    auto running = d.session.run(H);
    d.session.events(H).postEvent(PowerEndEvent<BaitSystem>::make());
    const uint16_t baitEnd = BaseEvent<PowerEndEvent<BaitSystem>>::getTypeId();
    // Checked before any update: a host's post is sent at once, and only its own handling waits
    // for the dispatch. The length is the 6 posted bytes, not the 8 of the struct.
    EXPECT_EQ(sent(d.session, H, baitEnd), (std::vector<std::pair<int16_t, uint32_t>>{{A, 6}, {B, 6}}));
    d.session.update(H);
    ASSERT_EQ(d.recorder(H).powerEnds.size(), 1u);
    EXPECT_EQ(d.recorder(H).powerEnds[0].first, PowerSystemKind::Bait);
    d.session.update(A);
    d.session.update(B);
    EXPECT_EQ(d.recorder(A).powerEnds.size(), 1u);
    EXPECT_EQ(d.recorder(B).powerEnds.size(), 1u);
    EXPECT_EQ(sent(d.session, A, baitEnd).size(), 0u) << "a received event is not sent again by a client";
}

TEST(EventRouting, OfflineHostAppliedEventsAreAppliedLocally) {
    RecordingServices rec;
    // With no online manager there is no host echo to wait for, so the local dispatch has to apply
    // the event itself.
    EventMgr mgr(nullptr);
    mgr.setServices(&rec);
    mgr.postEvent(PowerEndEvent<MuzzleSystem>::make());
    mgr.dispatchEvents();
    ASSERT_EQ(rec.powerEnds.size(), 1u);
    EXPECT_EQ(rec.powerEnds[0].first, PowerSystemKind::Muzzle);
}

TEST(EventRouting, FrameRateReportsReturnToTheirSender) {
    ThreeDevices d;
    const uint16_t fps = BaseEvent<FPSEvent>::getTypeId();
    auto running = d.session.run(A);
    d.session.events(A).postEvent(FPSEvent::make(A, 0, 60.0f, 55.0f, 61.0f));
    d.session.updateAll();
    // A posted the report and is still among the recipients, unlike with ReadingRulesEvent, which
    // goes to B alone.
    EXPECT_EQ(sent(d.session, H, fps), (std::vector<std::pair<int16_t, uint32_t>>{{A, 32}, {B, 32}}));
    for (const auto& p : d.session.transport(H).getSentPackets())
        if (p.typeId == fps) {
            EXPECT_FALSE(p.reliable);
        }
}

TEST(EventRouting, TheHostDropsAReceivedPingAndAClientStoresItsRoundTrip) {
    ThreeDevices d;
    const uint16_t ping = BaseEvent<Ping>::getTypeId();
    auto running = d.session.run(A);
    d.session.online(A).sendEvent(Ping::make(1000));
    d.session.update(H);
    EXPECT_TRUE(sent(d.session, H, ping).empty()) << "neither relayed nor sent back";
    EXPECT_EQ(d.recorder(H).state().ping, 0u);

    // A ping of A's coming back from the host goes to A alone; A stores the round trip.
    auto running2 = d.session.run(H);
    Ping back = Ping::make(1000);
    // Ping::make stamps the current device, which is now the host. The slot is set to A because a
    // ping sent by the host goes to the device named in it.
    back.senderSlot = A;
    d.session.online(H).sendEvent(back);
    EXPECT_EQ(sent(d.session, H, ping), (std::vector<std::pair<int16_t, uint32_t>>{{A, 16}}));
    // Must be set before A's update, as the handler subtracts the ping's time from it: 1042 - 1000
    // = 42.
    d.recorder(A).now = 1042;
    d.session.update(A);
    EXPECT_EQ(d.recorder(A).state().ping, 42u);
    EXPECT_EQ(d.recorder(A).state().lastPongTime, 1042);
}

TEST(EventRouting, AClientBehindTheHostSnapsToItsClockAndOneAheadKeepsIt) {
    struct Case {
        int64_t clientClock;
        int64_t expectedClock;
        int64_t expectedReference;
        int32_t restarts;
    };
    const int64_t host = 10'000;
    const Case cases[] = {
        {host - 300, host, host, 1},         // behind: pulled forward, frame timing restarted
        {host + 800, host + 800, 0, 0},      // ahead by less than 1001 ms: nothing
        {host + 5000, host + 5000, host, 0}, // far ahead: only the reference clock
    };
    for (const Case& c : cases) {
        // Each case gets a new session, so clocks, restart counts and slot states do not carry
        // over from the one before.
        ThreeDevices d;
        d.recorder(A).state().gameClock = c.clientClock;
        // Starts at a value other than the host's 10,000, so a reference clock left alone can be
        // told from one that was set.
        d.recorder(A).state().referenceClock = 0;
        auto running = d.session.run(H);
        d.session.events(H).postEvent(SynchroTime::make(host));
        d.session.update(A);
        EXPECT_EQ(d.recorder(A).state().gameClock, c.expectedClock) << c.clientClock;
        EXPECT_EQ(d.recorder(A).state().referenceClock, c.expectedReference) << c.clientClock;
        EXPECT_EQ(d.recorder(A).state().frameTimingRestarts, c.restarts) << c.clientClock;
        EXPECT_EQ(d.recorder(A).state().slots[H].status, kSlotActive) << "the host's slot is heard";
    }
}

TEST(EventRouting, ReceivedHostAppliedEventsFailingTheirCheckAreNeitherRelayedNorHandled) {
    struct RefusingServices : RecordingServices {
        // Refuses cause 0, the third argument of make, so of the two deaths posted below only the
        // second passes.
        bool checkPlayerDeathEvent(EventMgr&, const PlayerDeathEvent& e) override { return e.cause != 0; }
    };
    ThreeDevices d;
    RefusingServices hostServices;
    // Takes the place of the host's recorder, so the host's deaths are read from hostServices and
    // not from d.recorder(H).
    d.session.setServices(H, &hostServices);
    auto running = d.session.run(A);
    d.session.events(A).postEvent(PlayerDeathEvent::make(7, -1, 0, 5));
    d.session.events(A).postEvent(PlayerDeathEvent::make(7, -1, 1, 5));
    d.session.updateAll();
    d.session.updateAll();
    ASSERT_EQ(hostServices.deaths.size(), 1u);
    EXPECT_EQ(hostServices.deaths[0].cause, 1);
    ASSERT_EQ(d.recorder(B).deaths.size(), 1u);
    // A never applies its own post and gets no echo of a refused one, so the refused death happens
    // on no device, not even its poster's.
    ASSERT_EQ(d.recorder(A).deaths.size(), 1u);
    EXPECT_EQ(d.recorder(A).deaths[0].cause, 1);
}

TEST(EventRouting, AnEventPostedByAReceiveHandlerCarriesThisDevicesSlotAndRunsAtTheFollowingDispatch) {
    ThreeDevices d;
    d.recorder(B).postFromPause = true;
    auto running = d.session.run(H);
    d.session.events(H).postEvent(PauseEvent::make(H, 0, 1, H));
    d.session.update(H);
    d.session.update(B); // the receive step handles the pause; the dispatch right after runs B's own post
    ASSERT_EQ(d.recorder(B).pauses.size(), 1u);
    ASSERT_EQ(d.recorder(B).readings.size(), 1u);
    // The slot is B's although the host is the device made current above: update runs a device's
    // handlers as that device, and events made in them are stamped to match.
    EXPECT_EQ(d.recorder(B).readings[0].senderSlot, B);
    EXPECT_EQ(idOf("ReadingRulesEvent"), BaseEvent<ReadingRulesEvent>::getTypeId());
}

} // namespace
