/*
 * Feeds connection, disconnection, quit, status, liveness and refusal events to one device of a
 * three-device loopback session and checks what they leave in its slots, its players table and its
 * transport. A test holds the result of session.run() for the device it works on, posts to that
 * device's event manager, dispatches, and then reads the device's recorder. Events that a handler
 * posts itself need a further dispatch before they are handled locally. The players table is also
 * tested alone, on an OnlineMgr without a session.
 */
#include "EventTestSupport.h"
#include "game/online/OnlineMgr.h"

#include <gtest/gtest.h>

using namespace EventTest;

namespace {

constexpr int16_t H = ThreeDevices::H, A = ThreeDevices::A, B = ThreeDevices::B;

// The host answers a new player with the setup for game kinds 1 and 3, and adds the popup for kind
// 1 alone. A client fills in the slot and the player record in the same way but sends neither.
TEST(SessionEvents, AConnectionOnTheHostSendsTheSetupAndOnAClientPostsNothing) {
    struct Case {
        int32_t gameKind;
        bool host;
        size_t setupPosts;
        size_t popupPosts;
    };
    const Case cases[] = {{1, true, 1, 1}, {3, true, 1, 0}, {1, false, 0, 0}};
    for (const Case& c : cases) {
        ThreeDevices d;
        const int16_t self = c.host ? H : A;
        // The kind has to be set before the dispatch, because the connection handler chooses its
        // answer by it.
        d.recorder(self).state().gameKind = c.gameKind;
        auto running = d.session.run(self);
        EventMgr& mgr = d.session.events(self);
        mgr.postEvent(PlayerConnection::make(B, "Bea", 77));
        mgr.dispatchEvents();
        EXPECT_TRUE(d.recorder(self).state().slots[B].present);
        EXPECT_STREQ(d.recorder(self).state().slots[B].alias, "Bea");
        const OnlinePlayerInfo* player = d.session.online(self).findPlayer(B);
        ASSERT_NE(player, nullptr);
        EXPECT_STREQ(player->name, "Bea");
        // Material 77 is above every badge: the record takes LEGENDARY 1.
        EXPECT_EQ(player->ranking, LeagueRanking(LeagueRanking::LEGENDARY, 1));
        EXPECT_EQ(d.recorder(self).menuConnections, std::vector<int32_t>{c.gameKind});

        size_t setups = 0, popups = 0;
        // The transport lists one packet per receiver, so a single posted setup counts as 1 * 2 =
        // 2 packets on a session of three devices.
        for (const auto& p : d.session.transport(self).getSentPackets()) {
            setups += p.typeId == BaseEvent<GameSetupEvent>::getTypeId();
            popups += p.typeId == BaseEvent<GameSetupPopupEvent>::getTypeId();
        }
        EXPECT_EQ(setups, c.setupPosts * 2) << "to both other devices";
        EXPECT_EQ(popups, c.popupPosts * 2);
        // The setup was posted while the connection was being dispatched, so the local handler
        // sees it only in this second round.
        mgr.dispatchEvents();
        EXPECT_EQ(d.recorder(self).setups.size(), c.setupPosts) << c.gameKind;
    }
}

// Slots are added as 3, then 1, and read back as 1, 3. The second connection of slot 3 adds no
// third entry; it replaces the name and puts the state, set to 5 here, back to 0.
TEST(SessionEvents, ThePlayersTableStaysSortedBySlotAndAReconnectionReplacesTheRecord) {
    OnlineMgr online;
    online.addOrUpdatePlayer(PlayerConnection::make(3, "c", 1));
    online.addOrUpdatePlayer(PlayerConnection::make(1, "a", 2));
    online.findPlayer(3)->state = 5;
    online.addOrUpdatePlayer(PlayerConnection::make(3, "c2", 3));
    ASSERT_EQ(online.getPlayers().size(), 2u);
    EXPECT_EQ(online.getPlayers()[0].key, 1);
    EXPECT_STREQ(online.getPlayers()[1].info.name, "c2");
    EXPECT_EQ(online.getPlayers()[1].info.state, 0);
    EXPECT_EQ(online.findPlayer(2), nullptr);
    // An alias keeps at most 126 characters.
    const std::string longAlias(300, 'x');
    online.addOrUpdatePlayer(PlayerConnection::make(2, longAlias.c_str(), 0));
    EXPECT_EQ(std::string(online.findPlayer(2)->name).size(), 126u);
}

TEST(SessionEvents, ConnectionEventsOfTheLocalSlotOrNoPlayerSlotChangeNoPlayers) {
    ThreeDevices d;
    auto running = d.session.run(A);
    EventMgr& mgr = d.session.events(A);
    mgr.postEvent(PlayerConnection::make(A, "me", 0));
    mgr.postEvent(PlayerConnection::make(9, "nobody", 0));
    mgr.postEvent(PlayerConnection::make(0xFFFF, "nobody", 0));
    mgr.dispatchEvents();
    EXPECT_TRUE(d.session.online(A).getPlayers().empty());
    EXPECT_TRUE(d.recorder(A).state().slots[A].present) << "the slot itself is still filled in";
}

// Seven events leave two marks. The repeated disconnection of B finds the slot already left,
// events about the local slot A are ignored, and 0xFFFF and 7 are no player slots. The quit of H
// passes its time, 1234, on to onPlayerLeft().
TEST(SessionEvents, DisconnectionAndQuittingMarkTheSlotLeftOnce) {
    ThreeDevices d;
    RecordingServices& rec = d.recorder(A);
    auto running = d.session.run(A);
    EventMgr& mgr = d.session.events(A);
    mgr.postEvent(PlayerDisconnection::make(B, 0));
    mgr.postEvent(PlayerDisconnection::make(B, 0));
    mgr.postEvent(PlayerDisconnection::make(A, 0));
    mgr.postEvent(QuitGameEvent::make(0xFFFF, 0));
    mgr.postEvent(QuitGameEvent::make(A, 0));
    mgr.postEvent(QuitGameEvent::make(7, 0));
    mgr.postEvent(QuitGameEvent::make(H, 1234));
    mgr.dispatchEvents();
    EXPECT_EQ(rec.state().slots[B].status, kSlotLeft);
    EXPECT_EQ(rec.state().slots[H].status, kSlotLeft);
    EXPECT_EQ(rec.state().slots[A].status, kSlotNone);
    EXPECT_EQ(rec.playersLeft, (std::vector<std::pair<int32_t, int64_t>>{{B, 0}, {H, 1234}}));
}

TEST(SessionEvents, StatusAndLivenessSetTheSlotStates) {
    ThreeDevices d;
    RecordingServices& rec = d.recorder(A);
    // The recorder's getTimeMs() returns this value, and it comes back below as the lastHeard of
    // slot H.
    rec.now = 500;
    auto running = d.session.run(A);
    EventMgr& mgr = d.session.events(A);
    mgr.postEvent(ApplicationStatusEvent::make(B, 0, 0));
    mgr.postEvent(AliveEvent::make(B, 0)); // a slot in the background stays there
    mgr.postEvent(ApplicationStatusEvent::make(H, 0, 1));
    mgr.postEvent(AliveEvent::make(A, 0)); // the local slot: the heartbeat restarts
    mgr.postEvent(AliveEvent::make(0xFFFF, 0));
    mgr.postEvent(ApplicationStatusEvent::make(4, 0, 1));
    mgr.dispatchEvents();
    EXPECT_EQ(rec.state().slots[B].status, kSlotBackground);
    EXPECT_EQ(rec.state().slots[H].status, kSlotActive);
    EXPECT_EQ(rec.state().slots[H].lastHeard, 500);
    EXPECT_EQ(rec.state().slots[A].status, kSlotActive);
    EXPECT_EQ(rec.state().aliveTimerResets, 1);
}

// The guard from session.run() lives for one pass of the loop, so the host's turn is over before
// the client's begins. The same event leaves the host's transport connected and closes the
// client's.
TEST(SessionEvents, RefusedConnectionsDisconnectAClientOnly) {
    ThreeDevices d;
    for (int16_t s : {H, A}) {
        auto running = d.session.run(s);
        d.session.events(s).postEvent(RefuseConnection());
        d.session.events(s).dispatchEvents();
    }
    EXPECT_TRUE(d.session.transport(H).isConnected());
    EXPECT_FALSE(d.session.transport(A).isConnected());
}

} // namespace
