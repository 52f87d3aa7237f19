/*
 * Checks how the four player slots change state through touches and refreshes, an online reset,
 * connection data and game events. Tests either call the slot table directly or post events on a
 * local EventMgr, whose dispatchEvents() hands them to MatchEventServices, which works on the same
 * table. That table is one shared object reached through PlayerSlots::get(), so the fixture calls
 * resetPlayerRecords() before each test body. Time is the clock game.time.now, which the tests
 * move by hand, while match.online and players.onlineState select the online or offline behaviour.
 */
#include "support/FakeManagers.h"
#include "support/GameTestWorld.h"
#include "support/PlayerTestServices.h"

#include "game/rules/MatchEventServices.h"
#include "game/rules/PlayerSlots.h"
#include "game/rules/events/EventMgr.h"
#include "game/world/EventPayloads.h"
#include "game/rules/events/EventTypes.h"
#include "game/online/OnlineMgr.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

using namespace KestoTest;

namespace {

class PlayerSlotsTest : public testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so this runs before each test body. Index 0
    // makes slot 0 the local one, which the refresh test relies on.
    PlayerSlotsTest() {
        resetPlayerRecords();
        game.engine->getOnlineMgr().setLocalPlayerIndex(0);
    }
    // Gives a reference to the live table: assigning to slots() overwrites the state that services
    // and events use, and a snapshot has to be taken by value.
    PlayerSlots& slots() { return PlayerSlots::get(); }

    // Members are built in this order and destroyed in reverse, so both setup objects exist before
    // the world is made and outlive it.
    TestMatchSetup match;
    TestPlayerServices players;
    GameTestWorld game;
};

TEST_F(PlayerSlotsTest, ARemotePlayerIsSilentAfterMoreThan3000MsWithoutAMessage) {
    match.online = true;
    // The limit itself still counts as connected: touched at 10000, slot 1 is connected at 13000
    // and silent at 13001.
    const struct {
        int64_t quiet;
        int32_t state;
    } rows[] = {{0, PlayerSlot::kConnected}, {3000, PlayerSlot::kConnected}, {3001, PlayerSlot::kSilent}};
    for (const auto& row : rows) {
        // A new table for each row keeps the state and time stamp of one row out of the next.
        slots() = PlayerSlots();
        game.time.now = 10000;
        // The touch connects slot 1 and stamps it with 10000. Without it the slot would stay
        // absent, as slot 2 does.
        slots().touchSlot(1);
        game.time.now += row.quiet;
        slots().refresh();
        EXPECT_EQ(slots()[1].connectionState, row.state) << row.quiet;
        // The local slot is connected by every refresh; absent and left slots stay as they are.
        EXPECT_EQ(slots()[0].connectionState, PlayerSlot::kConnected);
        EXPECT_EQ(slots()[0].timeStamp, game.time.now);
        EXPECT_EQ(slots()[2].connectionState, PlayerSlot::kAbsent);
    }
    // Bots are never refreshed.
    slots()[2].kind = PlayerSlot::kBot;
    slots()[2].connectionState = PlayerSlot::kConnected;
    // Far beyond the 3000 ms limit, so it is the bot kind and not a recent message that keeps the
    // slot connected.
    game.time.now += 100000;
    slots().refresh();
    EXPECT_EQ(slots()[2].connectionState, PlayerSlot::kConnected);
    // Outside an online game state every slot becomes absent.
    players.onlineState = false;
    // The same refresh now clears the bot and the local slot too, which the online case had left
    // connected.
    slots().refresh();
    for (int32_t k = 0; k < 4; ++k) EXPECT_EQ(slots()[k].connectionState, PlayerSlot::kAbsent) << k;
}

TEST_F(PlayerSlotsTest, TheBackgroundStateIsLeftOnlyByAnApplicationStatusEvent) {
    registerEventTypes();
    EventMgr mgr(&game.engine->getOnlineMgr());
    mgr.setServices(&MatchEventServices::get());
    game.time.now = 5000;
    // The last argument is the status: 0 puts slot 2 in the background, 1 further down brings it
    // back.
    mgr.postEvent(ApplicationStatusEvent::make(2, 0, 0));
    mgr.dispatchEvents();
    ASSERT_EQ(slots()[2].connectionState, PlayerSlot::kBackground);
    // Messages do not clear it, nor does the silence limit.
    CharacterStateEvent state;
    // This event goes straight to the service while the alive event below goes through the queue,
    // so both routes are tried against the background state.
    state.senderSlot = 2;
    MatchEventServices::get().onCharacterStateEvent(mgr, state);
    mgr.postEvent(AliveEvent::make(2, 0));
    mgr.dispatchEvents();
    // The clock goes from 5000 to 15000. A connected remote slot would turn silent after such a
    // gap.
    game.time.now += 10000;
    slots().refresh();
    EXPECT_EQ(slots()[2].connectionState, PlayerSlot::kBackground);
    mgr.postEvent(ApplicationStatusEvent::make(2, 0, 1));
    mgr.dispatchEvents();
    EXPECT_EQ(slots()[2].connectionState, PlayerSlot::kConnected);
    // The stamp is the time of the return, 5000 + 10000, so silence is measured from there and not
    // from before the background period.
    EXPECT_EQ(slots()[2].timeStamp, 15000);
}

TEST_F(PlayerSlotsTest, WaitingSlotsComeFirstThenTheFirstPlayerWithADisconnectedPad) {
    // padMissing is the slot whose pad is reported missing, and -1 means that no pad is. It is
    // consulted only when no slot is waiting.
    players.padMissing = 2;
    EXPECT_EQ(slots().findWaitingSlot(), 2) << "nobody expected or reading rules: the input mapper's answer";
    players.padMissing = -1;
    EXPECT_TRUE(slots().isNobodyWaiting());
    // An expected slot waits while it is absent or silent, unless it is a bot; a slot that has
    // left is not waited for. The last row shows that reading the rules is enough, even for a
    // connected bot that nobody expects.
    const struct {
        bool expected;
        int32_t state;
        int32_t kind;
        bool reading;
        bool waits;
    } rows[] = {
        {true, PlayerSlot::kAbsent, PlayerSlot::kRemote, false, true},
        {true, PlayerSlot::kSilent, PlayerSlot::kRemote, false, true},
        {true, PlayerSlot::kConnected, PlayerSlot::kRemote, false, false},
        {true, PlayerSlot::kLeft, PlayerSlot::kRemote, false, false},
        {true, PlayerSlot::kAbsent, PlayerSlot::kBot, false, false},
        {false, PlayerSlot::kAbsent, PlayerSlot::kRemote, false, false},
        {false, PlayerSlot::kConnected, PlayerSlot::kBot, true, true},
    };
    for (const auto& row : rows) {
        slots() = PlayerSlots();
        slots()[1].expected = row.expected;
        slots()[1].connectionState = row.state;
        slots()[1].kind = row.kind;
        slots()[1].readingRules = row.reading;
        // With a missing pad on slot 3 in every row, the answer 1 shows that the waiting slot goes
        // first, and 3 that slot 1 is not waiting.
        players.padMissing = 3;
        EXPECT_EQ(slots().findWaitingSlot(), row.waits ? 1 : 3) << row.expected << row.state << row.kind << row.reading;
    }
}

TEST_F(PlayerSlotsTest, CountsAndTheRoundWinner) {
    slots()[0].connectionState = PlayerSlot::kConnected;
    slots()[1].connectionState = PlayerSlot::kConnected;
    slots()[1].kind = PlayerSlot::kBot;
    slots()[2].connectionState = PlayerSlot::kLeft;
    // Slots 0, 1 and 2 are not absent, which gives 3. The active count leaves out the bot in slot
    // 1 and the slot that left, so 1 remains.
    EXPECT_EQ(slots().countPlayers(), 3);
    EXPECT_EQ(slots().countActivePlayers(), 1);
    match.online = true;
    // Online the count is 4 although slot 3 is still absent.
    EXPECT_EQ(slots().countPlayers(), 4);
    EXPECT_EQ(slots().getRoundWinner(), -1);
    // With two slots marked, the lowest index is the answer.
    slots()[3].roundWinner = slots()[2].roundWinner = true;
    EXPECT_EQ(slots().getRoundWinner(), 2);
    // Online reset: the local player's slot connected, every slot a local human not expected.
    game.engine->getOnlineMgr().setLocalPlayerIndex(2);
    // Old values for the reset to clear, together with the bot kind that slot 1 still has from
    // above.
    slots()[0].expected = true;
    slots()[0].timeStamp = 77;
    slots().resetForOnline();
    for (int32_t k = 0; k < 4; ++k) {
        EXPECT_EQ(slots()[k].connectionState, k == 2 ? PlayerSlot::kConnected : PlayerSlot::kAbsent) << k;
        EXPECT_EQ(slots()[k].kind, PlayerSlot::kLocalHuman);
        EXPECT_FALSE(slots()[k].expected);
        EXPECT_EQ(slots()[k].timeStamp, 0);
    }
    match.online = false;
    // An online reset would turn this bot into a local human, so the kind shows whether the
    // offline call touched the slot.
    slots()[1].kind = PlayerSlot::kBot;
    slots().resetForOnline();
    EXPECT_EQ(slots()[1].kind, PlayerSlot::kBot) << "offline, nothing is reset";
}

TEST_F(PlayerSlotsTest, AConnectionCopiesTheCostumeNamesAndTheRanking) {
    game.time.now = 4321;
    // The last argument packs the ranking: 7 in the upper 32 bits is the rank and 2 in the lower
    // 32 bits is the league, which comes out as SILVER below.
    PlayerConnection connection = PlayerConnection::make(3, "Ann", (uint64_t(7) << 32) | 2u);
    std::strcpy(connection.costume[0].name, "Body");
    std::memset(connection.costume[2].name, 'h', sizeof(connection.costume[2].name)); // no terminating zero
    slots().setSlotInfo(connection);
    const PlayerSlot& s = slots()[3];
    EXPECT_EQ(s.connectionState, PlayerSlot::kConnected);
    EXPECT_EQ(s.timeStamp, 4321);
    EXPECT_EQ(s.costume.elements[0].name, "Body");
    EXPECT_EQ(s.costume.elements[1].name, "");
    // With no zero to end the name, the copy has to stop at the array's size, and the result is
    // exactly that many characters.
    EXPECT_EQ(s.costume.elements[2].name, std::string(sizeof(connection.costume[2].name), 'h'));
    // SILVER has no rank 7: the slot takes the nearest badge.
    EXPECT_EQ(s.ranking, LeagueRanking(LeagueRanking::SILVER, 3));
}

// Slot indices that name no player slot, as peers may send them: a warning, nothing changed.
TEST_F(PlayerSlotsTest, PeerSlotIndicesOutsideTheFourSlotsAreIgnoredWithAWarning) {
    registerEventTypes();
    EventMgr mgr(&game.engine->getOnlineMgr());
    MatchEventServices& services = MatchEventServices::get();
    mgr.setServices(&services);
    // Pick-ups and character states are heard while a level runs.
    game.startPlay();
    // Copied by value on purpose: a reference would compare the live table with itself and never
    // see a change.
    const PlayerSlots before = slots();
    // Compares the connection state, reading flag, time stamp and costume of all four slots with
    // the snapshot. If a row could write some other field, that field has to be added here to be
    // checked.
    const auto unchanged = [&] {
        for (int32_t k = 0; k < 4; ++k) {
            if (slots()[k].connectionState != before[k].connectionState || slots()[k].readingRules != before[k].readingRules ||
                slots()[k].timeStamp != before[k].timeStamp || slots()[k].costume != before[k].costume) {
                return false;
            }
        }
        return true;
    };
    // Closures delay each call until its output is being captured. The first rows call the table
    // or the services directly, the later ones go through the queue. Index 4 is the first past the
    // last slot, and 0xFFFF is -1 when read as a signed 16-bit value.
    const struct {
        const char* what;
        std::function<void()> send;
    } rows[] = {
        {"connection", [&] { slots().setSlotInfo(PlayerConnection::make(4, "x", 0)); }},
        {"connection -1", [&] { services.setSlotInfo(PlayerConnection::make(0xFFFF, "x", 0)); }},
        {"state", [&] { services.setSlotStatus(9, PlayerSlot::kLeft); }},
        {"state 2", [&] { slots().setSlotState2(-1); }},
        {"reading rules", [&] { services.onReadingRulesEvent(mgr, ReadingRulesEvent::make(4, 0, 1)); }},
        {"reading rules value", [&] { services.setSlotValue(70, 1); }},
        {"touch", [&] { slots().touchSlot(4); }},
        {"touch 0x8000", [&] { slots().touchSlot(0x8000); }},
        {"touch by a service", [&] { services.touchSlot(100000); }},
        {"pickable sender", [&] { services.onPickableEvent(mgr, [] { PickableEvent e; e.senderSlot = 12; return e; }()); }},
        {"character state sender", [&] { CharacterStateEvent e; e.senderSlot = 5; services.onCharacterStateEvent(mgr, e); }},
        {"status read", [&] { EXPECT_EQ(services.getSlotStatus(8), PlayerSlot::kAbsent); }},
        // The same, as received events.
        {"connection event", [&] { mgr.postEvent(PlayerConnection::make(9, "x", 0)), mgr.dispatchEvents(); }},
        {"status event", [&] { mgr.postEvent(ApplicationStatusEvent::make(4, 0, 1)), mgr.dispatchEvents(); }},
        {"disconnection event", [&] { mgr.postEvent(PlayerDisconnection::make(5)), mgr.dispatchEvents(); }},
        {"quit event", [&] { mgr.postEvent(QuitGameEvent::make(0x8001, 0)), mgr.dispatchEvents(); }},
        {"alive event", [&] { mgr.postEvent(AliveEvent::make(6, 0)), mgr.dispatchEvents(); }},
        {"reading rules event", [&] { mgr.postEvent(ReadingRulesEvent::make(4, 0, 1)), mgr.dispatchEvents(); }},
    };
    for (const auto& row : rows) {
        // GoogleTest allows one stdout capture at a time, so each row has to end its own before
        // the next one starts.
        testing::internal::CaptureStdout();
        row.send();
        const std::string out = testing::internal::GetCapturedStdout();
        // Every path must print these same words, so rewording the warning means changing this
        // check too.
        EXPECT_NE(out.find("is not a player slot; ignored"), std::string::npos) << row.what << ": " << out;
        EXPECT_TRUE(unchanged()) << row.what;
    }
    // The "none" index of a touch is no fault.
    testing::internal::CaptureStdout();
    slots().touchSlot(PlayerSlots::kNoSlot);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(unchanged());
}

TEST_F(PlayerSlotsTest, EventsDriveTheSlotsThroughTheMatchServices) {
    registerEventTypes();
    EventMgr mgr(&game.engine->getOnlineMgr());
    mgr.setServices(&MatchEventServices::get());
    game.time.now = 2000;
    // One dispatch delivers both queued events. The alive event acts like a touch: it connects
    // slot 1 and stamps it with the current time, 2000.
    mgr.postEvent(ReadingRulesEvent::make(3, 0, 1));
    mgr.postEvent(AliveEvent::make(1, 0));
    mgr.dispatchEvents();
    EXPECT_TRUE(slots()[3].readingRules);
    EXPECT_EQ(slots()[1].connectionState, PlayerSlot::kConnected);
    EXPECT_EQ(slots()[1].timeStamp, 2000);
    mgr.postEvent(PlayerDisconnection::make(1));
    mgr.dispatchEvents();
    EXPECT_EQ(slots()[1].connectionState, PlayerSlot::kLeft);
    // A later message from the player during a level connects it again; only the background state
    // is kept.
    game.startPlay();
    PickableEvent pickable;
    // The sender's slot is what brings slot 1 back from the left state; the other fields keep
    // their defaults.
    pickable.senderSlot = 1;
    MatchEventServices::get().onPickableEvent(mgr, pickable);
    EXPECT_EQ(slots()[1].connectionState, PlayerSlot::kConnected);
}

} // namespace
