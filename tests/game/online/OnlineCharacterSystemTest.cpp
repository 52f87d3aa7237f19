// Character replication on one device: when a sender sends its state, and what a receiver takes.

#include "support/GameTestWorld.h"
#include "support/TestMaze.h"

#include "game/characters/CharacterComponents.h"
#include "game/characters/PlayerServices.h"
#include "game/characters/ai/GhostAIComponents.h"
#include "game/characters/ghosts/GhostComponents.h"
#include "game/characters/movement/MovementServices.h"
#include "game/characters/movement/MovementSystem.h"
#include "game/online/OnlineMgr.h"
#include "game/online/OnlineSystems.h"
#include "game/rules/MatchEventServices.h"
#include "game/rules/events/EventMgr.h"
#include "game/world/EventPayloads.h"
#include "game/world/PowerUpPelletCpt.h"
#include "game/world/GameParams.h"
#include "game/world/GameTags.h"
#include "game/world/EventDescriptor.h"
#include "game/rules/events/EventTypes.h"
#include "game/world/ActorFactory.h"
#include "game/world/MatchServices.h"
#include "game/world/WorldComponents.h"
#include "game/root/GameWorld.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace Kesto;
using namespace KestoTest;

namespace {

// Installs itself as the match services for as long as it lives and leaves none installed
// afterwards. Tests flip the flag to take the match offline without touching the character.
class OnlineMatch : public MatchServices {
public:
    OnlineMatch() { install(this); }
    ~OnlineMatch() override { install(nullptr); }
    bool isOnlineGame() override { return online; }
    bool online = true;
};

class OnlineCharacterSystemTest : public testing::Test {
protected:
    OnlineCharacterSystemTest() {
        registerEventTypes();
        maze = std::make_unique<TestMaze>(game, std::vector<std::string>{"##############", "#            #", "#            #",
                                                                         "##############"});
        maze->defineCharacter("bot");
        character = maze->spawn("bot", 1.5f, 1.5f, RIGHT);
        // States find their character by this id: stateAt writes the same 77, and a state for 78
        // finds nobody.
        setEntityGuid(character, 77);
        maze->start();
    }
    OnlineCharacterSystem& system() { return *game.world().m_onlineCharacterSystem; }
    // Collects the character states among all events posted so far, in posting order. The list
    // isn't cleared between calls, so the sizes the tests compare are running totals. The bytes
    // are copied into a real event instead of being cast, which avoids relying on their alignment;
    // the payload must be at least as long as the event.
    std::vector<CharacterStateEvent> sent() {
        std::vector<CharacterStateEvent> out;
        for (const auto& p : game.events.posted) {
            if (p.type != BaseEvent<CharacterStateEvent>::getTypeId()) continue;
            CharacterStateEvent e;
            std::memcpy(static_cast<void*>(&e), p.payload.data(), sizeof e);
            out.push_back(e);
        }
        return out;
    }
    // The parameters are global and one test changes the pull factor, so each test ends by putting
    // the defaults back.
    ~OnlineCharacterSystemTest() override { getBrovaGlobalParams() = BrovaGlobalParams(); }
    // Builds a state for the fixture's character with the same vector for both directions, so it
    // describes a character that keeps going the way it already moves.
    CharacterStateEvent stateAt(int64_t time, Vector2 position, Vector2 motion) {
        CharacterStateEvent e = CharacterStateEvent::make();
        e.setTimeStamp(time);
        e.setGuid(77);
        e.setPosition(position);
        e.setDirections(motion, motion);
        return e;
    }

    // The order matters: the match services are installed before the world is built and, as
    // members are destroyed in reverse, removed only after the maze and the world are gone.
    OnlineMatch match;
    GameTestWorld game;
    std::unique_ptr<TestMaze> maze;
    Entity* character = nullptr;
};

TEST_F(OnlineCharacterSystemTest, ASenderSendsAtOnceOnATurnAndOtherwiseOnlyPast100Ms) {
    PlayerServices::get().makeCharacterSender(character);
    DirectionCpt* direction = character->getComponent<DirectionCpt>();
    direction->motion = {1.0f, 0.0f};
    system().execute(1000);
    ASSERT_EQ(sent().size(), 1u) << "never sent: sent at once";
    EXPECT_EQ(sent()[0].guid, 77u);
    // The state carries a direction as a code and not as a vector: {1, 0} goes out as 1 and,
    // further down, {0, 1} as 2.
    EXPECT_EQ(sent()[0].firstDirection, 1);
    EXPECT_EQ(sent()[0].stateCode, CharacterStateEvent::kMove);
    system().execute(1100);
    EXPECT_EQ(sent().size(), 1u) << "exactly 100 ms is not enough";
    system().execute(1101);
    EXPECT_EQ(sent().size(), 2u);
    direction->motion = {0.0f, 1.0f};
    // Only 1 ms has passed since the last send, so the changed motion alone can have caused this
    // one.
    system().execute(1102);
    ASSERT_EQ(sent().size(), 3u) << "a turn is sent at once";
    EXPECT_EQ(sent()[2].firstDirection, 2);
    // Offline nothing is sent; a receiver sends nothing.
    match.online = false;
    // The last send was at 1102, far more than 100 ms ago, so only the offline match can hold this
    // one back.
    system().execute(5000);
    EXPECT_EQ(sent().size(), 3u);
    match.online = true;
    PlayerServices::get().makeCharacterReceiver(character);
    // Online again and long past the interval: the role alone keeps the character quiet, which
    // also shows that becoming a receiver ends its time as a sender.
    system().execute(6000);
    EXPECT_EQ(sent().size(), 3u);
}

// A receiver after a state that put the prediction where the test wants it: the character stands
// at `at`, moving right and wishing right, and the state (sent now) says `said`.
struct Follow {
    Vector2 at;
    Vector2 said;
};

class ReceiverTest : public OnlineCharacterSystemTest {
protected:
    ReceiverTest() {
        PlayerServices::get().makeCharacterReceiver(character);
        // This is the present against which a state's age is measured. One sent at 1000 has no
        // latency, so its prediction is the very position it states.
        game.engine->setGameTime(1000);
    }
    CharacterReceiverCpt& receiver() { return *character->getComponent<CharacterReceiverCpt>(); }
    TransformCpt& transform() { return *character->getComponent<TransformCpt>(); }
    // Sets the previous position as well, so no step from the old place to the new one is left
    // over. The wished direction matches the motion in the states that apply sends.
    void place(Vector2 at) {
        transform().position = transform().previousPosition = at;
        character->getComponent<DirectionCpt>()->wishedDirection = {1.0f, 0.0f};
    }
    void apply(Vector2 said, int64_t sentAt) { system().applyStateEvent(stateAt(sentAt, said, {1.0f, 0.0f})); }
    // The vector from where the character stands to where the receiver predicts it: standing at
    // 1.5 with a prediction at 2.5 gives +1 in x. It is zero after a snap.
    Vector2 error() { return receiver().getPositionError(transform().position); }
};

TEST_F(ReceiverTest, AnOlderStateIsIgnoredAndUnknownOrSimulatedCharactersTakeNone) {
    place({1.5f, 1.5f});
    apply({3.5f, 1.5f}, 1000);
    EXPECT_EQ(receiver().lastState.position, Vector2(3.5f, 1.5f));
    // Sent 1 ms before the state already taken, so it arrived out of order and must change
    // nothing.
    apply({2.5f, 1.5f}, 999);
    EXPECT_EQ(receiver().lastState.position, Vector2(3.5f, 1.5f)) << "older than the last one";
    EXPECT_EQ(receiver().mode, CharacterReceiverState::kModeFollowing);

    CharacterStateEvent unknown = stateAt(1000, {5.0f, 1.5f}, {1.0f, 0.0f});
    unknown.setGuid(78);
    testing::internal::CaptureStdout();
    system().applyStateEvent(unknown);
    // Matched letter by letter against the log line, id included, so rewording that message in the
    // system breaks this check.
    EXPECT_NE(testing::internal::GetCapturedStdout().find("CharacterStateEvent event reveiced, but this entity is null (guid = 78)"),
              std::string::npos);
    PlayerServices::get().makeCharacterSender(character);
    place({1.5f, 1.5f});
    // The state is newer than the last one and 5 tiles away, which would make a receiver snap. The
    // unchanged position therefore shows that the sender role makes the character ignore it.
    apply({6.5f, 1.5f}, 1001);
    EXPECT_EQ(transform().position, Vector2(1.5f, 1.5f)) << "this device simulates it";
}

TEST_F(ReceiverTest, ALatencyOf250MsIsPredictedOverTheCapOf100Ms) {
    place({1.5f, 2.5f});
    // The speed is asked of the movement system, so the expected prediction follows the
    // character's tuning instead of a fixed number.
    const float speed = game.world().m_movementSystem->computeSpeed(character).speed;
    ASSERT_GT(speed, 0.0f);
    game.engine->setGameTime(1250);
    apply({2.5f, 1.5f}, 1000);
    // The state is 1250 - 1000 = 250 ms old, but only 100 ms of movement is added. At a speed of 5
    // tiles per second, for example, x would be 2.5 + 5 * 0.1 = 3.0 and not 3.75. The motion
    // points right, so y stays as sent.
    EXPECT_NEAR(receiver().predictedPosition.x, 2.5f + speed * 0.1f, 1e-4f);
    EXPECT_FLOAT_EQ(receiver().predictedPosition.y, 1.5f);
    // A stopped state is not moved on.
    CharacterStateEvent stop = stateAt(1100, {4.5f, 1.5f}, {1.0f, 0.0f});
    stop.setStateCode(CharacterStateEvent::kStop);
    system().applyStateEvent(stop);
    // This state is 150 ms old, which would carry a moving character on; stopped, its prediction
    // is exactly the position sent.
    EXPECT_EQ(receiver().predictedPosition, Vector2(4.5f, 1.5f));
    EXPECT_NE(character->getComponent<StopStateCpt>(), nullptr);
}

TEST_F(ReceiverTest, TooFarOrTooCloseSnapsAndInBetweenTheMovementPullsByTheError) {
    struct Case {
        const char* name;
        Follow follow;
        bool snaps;
    };
    // Each state is sent at the current game time, so the prediction equals the stated position. A
    // character 1 tile ahead of it has an error of (-1, 0), which lies on its line of movement,
    // and keeps its place. With (-1, 1) the target is behind it and also off that line, so it
    // snaps although the distance is well below 5 tiles.
    for (const Case& c : {Case{"5 tiles", {{1.5f, 1.5f}, {6.5f, 1.5f}}, true},
                          Case{"0.02 tiles", {{1.5f, 1.5f}, {1.52f, 1.5f}}, true},
                          Case{"1 tile", {{1.5f, 1.5f}, {2.5f, 1.5f}}, false},
                          Case{"behind it", {{3.5f, 1.5f}, {2.5f, 1.5f}}, false},
                          Case{"past it, off its line", {{3.5f, 1.5f}, {2.5f, 2.5f}}, true}}) {
        place(c.follow.at);
        // The cases share one receiver, so time moves on by 10 ms before each of them; a state
        // older than the last one would be ignored.
        game.engine->setGameTime(game.engine->getGameTime() + 10);
        apply(c.follow.said, game.engine->getGameTime());
        EXPECT_EQ(receiver().snapped, c.snaps) << c.name;
        if (c.snaps) {
            // A snap moves the character onto the prediction within the call, which leaves no
            // error for the movement to work off.
            EXPECT_EQ(transform().position, c.follow.said) << c.name;
            EXPECT_EQ(error(), Vector2(0.0f, 0.0f)) << c.name;
        } else {
            // Applying the state leaves the character where it is; the remaining error is what the
            // movement later corrects.
            EXPECT_EQ(transform().position, c.follow.at) << c.name;
            EXPECT_EQ(error(), c.follow.said - c.follow.at) << c.name;
        }
    }
    // The pull: the error times "multiSmoothLerpValue", toward the prediction.
    getBrovaGlobalParams().multiSmoothLerpValue = 2.0f;
    place({1.5f, 1.5f});
    // Dated 1 ms after the current time, so it counts as newer than the state of the last case,
    // which was sent at that time.
    apply({2.5f, 1.5f}, game.engine->getGameTime() + 1);
    MovementServices::ReceivedState state;
    ASSERT_TRUE(MovementServices::get().getReceivedState(character, state));
    EXPECT_EQ(state.position, Vector2(2.5f, 1.5f));
    // The error is 2.5 - 1.5 = 1 tile, and 1 * 2 gives a catch-up speed of 2.
    EXPECT_FLOAT_EQ(game.world().m_movementSystem->remoteCatchUpSpeed(character), 2.0f);
}

TEST_F(ReceiverTest, AfterASnapTheErrorStaysZeroUntilTheNextState) {
    place({1.5f, 1.5f});
    apply({7.5f, 1.5f}, 1000);
    ASSERT_TRUE(receiver().snapped);
    for (int i = 0; i < 5; ++i) {
        // The character may walk on during these frames while no new state arrives. If the error
        // were still measured against the old prediction it would grow and pull the character
        // back, so after a snap the movement is offered no received state at all.
        game.frame();
        EXPECT_EQ(error(), Vector2(0.0f, 0.0f));
        MovementServices::ReceivedState state;
        EXPECT_FALSE(MovementServices::get().getReceivedState(character, state));
    }
    // One tile lies between the two snap distances, so the new state ends the hold and leaves an
    // error again.
    place({1.5f, 1.5f});
    apply({2.5f, 1.5f}, game.engine->getGameTime());
    EXPECT_NE(error(), Vector2(0.0f, 0.0f));
}

TEST_F(OnlineCharacterSystemTest, OnlineComponentsStartWithoutIdAndTheFirstEntityOfAnIdIsFound) {
    Entity* plain = game.world().createEntity(false);
    EXPECT_EQ(getOnlineIdOfEntity(plain), -1);
    // The fresh component holds the same 32 bits that read as -1 when signed, so an entity with an
    // unset id and one without the component look alike to signed callers.
    EXPECT_EQ(plain->addComponent<OnlineCpt>()->onlineId, 0xFFFFFFFFu);
    EXPECT_EQ(plain->addComponent<OnlinePlayerCpt>()->onlineIndex, -1);
    EXPECT_EQ(plain->getComponent<OnlinePlayerCpt>()->name[0], 0);
    EXPECT_EQ(getOnlineIdOfEntity(character), 77);
    Entity* twin = game.world().createEntity(false);
    // The id is given twice on purpose, to pin down which entity a lookup returns.
    setEntityGuid(twin, 77);
    const auto& filtered = game.world().m_onlineSystem->getFilter()->getEntities();
    Entity* first = nullptr;
    // The expected entity is found by walking the filter in its own order, so the test doesn't
    // assume that the older of the two comes first.
    for (Entity* e : filtered)
        if (!first && getOnlineIdOfEntity(e) == 77) first = e;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(game.world().m_onlineSystem->getOnlineEntityById(77), first);
    EXPECT_EQ(game.engine->findEntityByOnlineId(77), first);
    EXPECT_EQ(game.world().m_onlineSystem->getOnlineEntityById(79), nullptr);
}

TEST_F(OnlineCharacterSystemTest, ARemotePlayersCharacterKeepsItsWholeNameAndFollows) {
    PlayerConnection c = PlayerConnection::make(2, "Alias", 0);
    // The player's record has to be in the table first: only the index 2 is passed below, and the
    // name on the character comes from the record with that index.
    game.engine->getOnlineMgr().addOrUpdatePlayer(c);
    // Given a local controller beforehand, so its absence at the end shows that the call removes
    // it; a remote player's character is driven by received states instead.
    character->addComponent<LocalPlayerControllerCpt>();
    PlayerServices::get().addOnlinePlayerComponent(character, 2);
    const OnlinePlayerCpt* player = character->getComponent<OnlinePlayerCpt>();
    ASSERT_NE(player, nullptr);
    EXPECT_STREQ(player->name, "Alias");
    EXPECT_EQ(player->onlineIndex, 2);
    EXPECT_EQ(character->getComponent<LocalPlayerControllerCpt>(), nullptr);
    EXPECT_NE(character->getComponent<CharacterReceiverCpt>(), nullptr);
}

TEST_F(OnlineCharacterSystemTest, TheHostTakesAStateOfAPeerOnlyForThatPeersOwnPlayer) {
    OnlineMgr& online = game.engine->getOnlineMgr();
    online.setLocalPlayerIndex(0);
    EventMgr mgr(&online);
    MatchEventServices services;
    CharacterStateEvent e = stateAt(10, {1.5f, 1.5f}, {1.0f, 0.0f});
    struct Case {
        const char* name;
        bool host;
        int16_t sender;
        int16_t owner; // the character's online player index, -2: none
        bool accepted;
    };
    // A client accepts whatever it is sent. The host accepts its own slot 0, and from another slot
    // only a state whose character carries that same player index: sender 2 with owner 2 passes,
    // while sender 3 with owner 2 and a bot without an owner are refused.
    for (const Case& c : {Case{"a client takes the host's word", false, 2, -2, true},
                          Case{"the host's own state", true, 0, -2, true},
                          Case{"a peer's bot", true, 2, -2, false},
                          Case{"another peer's player", true, 3, 2, false},
                          Case{"the peer's own player", true, 2, 2, true}}) {
        online.setHost(c.host);
        // Removes the component left by the case before, so an owner of -2 really means a
        // character without an online player.
        character->removeComponent<OnlinePlayerCpt>(true);
        if (c.owner != -2) character->addComponent<OnlinePlayerCpt>()->onlineIndex = c.owner;
        e.senderSlot = static_cast<uint16_t>(c.sender);
        // Captured only to keep messages of the check out of the test's output; the text is thrown
        // away.
        testing::internal::CaptureStdout();
        EXPECT_EQ(services.checkCharacterStateEvent(mgr, e), c.accepted) << c.name;
        testing::internal::GetCapturedStdout();
    }
    online.setHost(false);
}

TEST_F(OnlineCharacterSystemTest, TakingOverMakesBotsAIAndUnboundGhostsAndPowerUpPelletsSenders) {
    // The active tag is put on last, so the entity already has its parts when it becomes active.
    auto make = [&](auto addParts) {
        Entity* e = game.world().createEntity(false);
        addParts(e);
        e->addTag(kTagActive, true);
        return e;
    };
    Entity* bot = make([](Entity* e) {
        e->addComponent<GulperCpt>();
        e->addComponent<GulperAIControllerCpt>()->playerIndex = 2;
    });
    Entity* human = make([](Entity* e) { e->addComponent<GulperCpt>(); });
    Entity* unbound = make([](Entity* e) { e->addComponent<GhostCpt>(); });
    Entity* playerGhost = make([](Entity* e) { e->addComponent<GhostCpt>()->playerIndex = 1; });
    Entity* botGhost = make([](Entity* e) {
        e->addComponent<GhostCpt>()->playerIndex = 2;
        e->addComponent<GhostControllerCpt>()->playerIndex = 3;
    });
    Entity* pellet = make([](Entity* e) { e->addComponent<PowerUpPelletCpt>(); });
    // All six start as receivers, so any sender found later was made by the takeover.
    for (Entity* e : {bot, human, unbound, playerGhost, botGhost, pellet}) PlayerServices::get().makeCharacterReceiver(e);

    game.engine->getOnlineMgr().setHost(false);
    system().takeOverCharacters();
    EXPECT_EQ(bot->getComponent<CharacterSenderCpt>(), nullptr) << "not the host";

    game.engine->getOnlineMgr().setHost(true);
    // The same call now acts, since this device has become the host. It takes the characters no
    // person plays: those with an AI controller, the ghost bound to no player, and the pellet.
    system().takeOverCharacters();
    game.engine->getOnlineMgr().setHost(false);
    for (Entity* e : {bot, unbound, botGhost, pellet}) {
        EXPECT_NE(e->getComponent<CharacterSenderCpt>(), nullptr);
        EXPECT_EQ(e->getComponent<CharacterReceiverCpt>(), nullptr);
    }
    // A gulper without an AI controller and a ghost that has a player index but no controller
    // belong to people, so they go on following received states.
    for (Entity* e : {human, playerGhost}) EXPECT_NE(e->getComponent<CharacterReceiverCpt>(), nullptr);
    ASSERT_NE(unbound->getComponent<GhostControllerCpt>(), nullptr);
    // The unbound ghost had no controller and gets one that names no player. The bot's ghost keeps
    // its existing controller with index 3, which isn't overwritten by the ghost's own index 2.
    EXPECT_EQ(unbound->getComponent<GhostControllerCpt>()->playerIndex, -1);
    EXPECT_EQ(botGhost->getComponent<GhostControllerCpt>()->playerIndex, 3);
    EXPECT_EQ(playerGhost->getComponent<GhostControllerCpt>(), nullptr);
}

} // namespace
