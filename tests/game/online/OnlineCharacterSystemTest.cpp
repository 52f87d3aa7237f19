// Character replication on one device: when a sender sends its state, and what a receiver takes.

#include "support/GameTestWorld.h"
#include "support/TestMaze.h"

#include "game/characters/CharacterComponents.h"
#include "game/characters/PlayerServices.h"
#include "game/online/OnlineSystems.h"
#include "game/rules/events/EventDescriptor.h"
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
        maze = std::make_unique<TestMaze>(game, std::vector<std::string>{"#######", "#     #", "#     #", "#######"});
        maze->defineCharacter("bot");
        character = maze->spawn("bot", 1.5f, 1.5f, RIGHT);
        setEntityGuid(character, 77);
        maze->start();
    }
    OnlineCharacterSystem& system() { return *game.world().m_onlineCharacterSystem; }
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
    CharacterStateEvent stateAt(int64_t time, Vector2 position, Vector2 motion) {
        CharacterStateEvent e = CharacterStateEvent::make();
        e.setTimeStamp(time);
        e.setGuid(77);
        e.setPosition(position);
        e.setDirections(motion, motion);
        return e;
    }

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
    EXPECT_EQ(sent()[0].firstDirection, 1);
    EXPECT_EQ(sent()[0].stateCode, CharacterStateEvent::kMove);
    system().execute(1100);
    EXPECT_EQ(sent().size(), 1u) << "exactly 100 ms is not enough";
    system().execute(1101);
    EXPECT_EQ(sent().size(), 2u);
    direction->motion = {0.0f, 1.0f};
    system().execute(1102);
    ASSERT_EQ(sent().size(), 3u) << "a turn is sent at once";
    EXPECT_EQ(sent()[2].firstDirection, 2);
    // Offline nothing is sent; a receiver sends nothing.
    match.online = false;
    system().execute(5000);
    EXPECT_EQ(sent().size(), 3u);
    match.online = true;
    PlayerServices::get().makeCharacterReceiver(character);
    system().execute(6000);
    EXPECT_EQ(sent().size(), 3u);
}

TEST_F(OnlineCharacterSystemTest, AReceiverTakesTheNewestStateAndDropsOlderOnesAndUnknownIds) {
    PlayerServices::get().makeCharacterReceiver(character);
    TransformCpt* transform = character->getComponent<TransformCpt>();
    system().applyStateEvent(stateAt(500, {3.5f, 2.0f}, {0.0f, 1.0f}));
    EXPECT_EQ(transform->position, Vector2(3.5f, 2.0f));
    EXPECT_EQ(character->getComponent<DirectionCpt>()->motion, Vector2(0.0f, 1.0f));
    system().applyStateEvent(stateAt(400, {1.5f, 1.5f}, {1.0f, 0.0f}));
    EXPECT_EQ(transform->position, Vector2(3.5f, 2.0f)) << "an older state is dropped";
    CharacterStateEvent stop = stateAt(600, {4.0f, 2.5f}, {0.0f, 0.0f});
    stop.setStateCode(CharacterStateEvent::kStop);
    system().applyStateEvent(stop);
    EXPECT_NE(character->getComponent<StopStateCpt>(), nullptr);
    EXPECT_EQ(transform->position, Vector2(4.0f, 2.5f));

    CharacterStateEvent unknown = stateAt(700, {5.0f, 2.5f}, {1.0f, 0.0f});
    unknown.setGuid(78);
    testing::internal::CaptureStdout();
    system().applyStateEvent(unknown);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("CharacterStateEvent event reveiced"), std::string::npos);
    EXPECT_EQ(transform->position, Vector2(4.0f, 2.5f));
    // The device that simulates the character takes nobody's state for it.
    PlayerServices::get().makeCharacterSender(character);
    system().applyStateEvent(stateAt(800, {5.5f, 2.5f}, {1.0f, 0.0f}));
    EXPECT_EQ(transform->position, Vector2(4.0f, 2.5f));
}

} // namespace
