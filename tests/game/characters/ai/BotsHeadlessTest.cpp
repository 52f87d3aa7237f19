// Four bots play a small maze full of gulp-dots for a minute of game time through the whole game
// world frame: movement, the bot AI and the collisions that eat the dots.

#include "game/characters/CharacterComponents.h"
#include "game/characters/ai/BotServices.h"
#include "game/characters/collisions/CollisionTypes.h"
#include "game/world/EventDescriptor.h"
#include "game/world/EventPayloads.h"
#include "game/world/ActorFactory.h"
#include "game/world/WorldComponents.h"
#include "support/GameTestWorld.h"
#include "support/TestMaze.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

using namespace Kesto;
using KestoTest::GameTestWorld;
using KestoTest::TestMaze;

namespace {

TEST(BotsHeadlessTest, FourBotsKeepMovingAndEachEatsDots) {
    // A fixed seed makes each run draw the same random numbers.
    GameTestWorld game(GameTestWorld::kDefaultSeed);
    // 'o' holds a dot; the four corners where the bots start are bare.
    TestMaze maze(game,
                  {
                      "###############",
                      "#.ooooooooooo.#",
                      "#o###o###o###o#",
                      "#ooooooooooooo#",
                      "#o#o#######o#o#",
                      "#ooooooooooooo#",
                      "#o###o###o###o#",
                      "#.ooooooooooo.#",
                      "###############",
                  },
                  {}, 'o');
    KestoTest::TestCharacterDef def;
    def.collisionType = CollisionType::GulperLocal;
    maze.defineCharacter("bot", def);
    const Vector2 starts[4] = {{1.5f, 1.5f}, {13.5f, 1.5f}, {1.5f, 7.5f}, {13.5f, 7.5f}};
    std::vector<Entity*> bots;
    for (int32_t slot = 0; slot < 4; ++slot) {
        Entity* e = maze.spawn("bot", starts[slot].x, starts[slot].y, NONE, true);
        // Two numberings meet here: GulperCpt counts players from 0 and the AI controller from 1,
        // so slot 2 is player 3 to its bot.
        e->getComponent<GulperCpt>()->playerIndex = static_cast<int16_t>(slot);
        e->addComponent<GulperAIControllerCpt>()->playerIndex = slot + 1;
        // The dot events name the eater by this id, so it has to be known in advance: slot 2 gets
        // 0x01000003, and the tally at the end looks it up again.
        setEntityGuid(e, 0x01000001u + static_cast<uint32_t>(slot));
        bots.push_back(e);
    }
    maze.start();

    std::vector<int> stillFrames(bots.size(), 0), longestStill(bots.size(), 0);
    for (int frame = 0; frame < 3600; ++frame) {
        game.frame();
        for (size_t i = 0; i < bots.size(); ++i) {
            const DirectionCpt* d = bots[i]->getComponent<DirectionCpt>();
            // A dead bot has no reason to wish for a direction, so it does not count as still, and
            // its run of still frames starts again from zero.
            const bool still = !bots[i]->getComponent<DeadCpt>() && d->wishedDirection.x == 0.0f && d->wishedDirection.y == 0.0f;
            stillFrames[i] = still ? stillFrames[i] + 1 : 0;
            longestStill[i] = std::max(longestStill[i], stillFrames[i]);
        }
    }
    std::map<int32_t, int> eaten;
    // Both lists are joined so that a pick still posted after the last frame counts too. A pick
    // present in both would count twice, which cannot upset a minimum of one.
    std::vector<KestoTest::RecordingEventHooks::Posted> events = game.events.dispatched;
    events.insert(events.end(), game.events.posted.begin(), game.events.posted.end());
    for (const auto& event : events) {
        if (event.type != BaseEvent<PickableEvent>::getTypeId()) continue;
        PickableEvent pick;
        // The payload is raw bytes, so its size must match before it is copied into the struct; a
        // mismatch ends the test.
        ASSERT_EQ(event.payload.size(), sizeof pick);
        std::memcpy(&pick, event.payload.data(), sizeof pick);
        ++eaten[pick.eater];
    }
    for (size_t i = 0; i < bots.size(); ++i) {
        // At 3600 frames to the minute, 120 frames allow a pause of two seconds. The longest pause
        // is judged, not the sum of all short ones.
        EXPECT_LE(longestStill[i], 120) << "bot " << i + 1;
        // Looking up a bot that ate nothing inserts a zero, so it fails the check instead of
        // throwing.
        EXPECT_GE(eaten[static_cast<int32_t>(0x01000001u + i)], 1) << "bot " << i + 1;
        // A time other than zero shows that the AI itself decided, and that the bot was not merely
        // carried along by the movement code.
        EXPECT_NE(bots[i]->getComponent<GulperAIControllerCpt>()->lastDecisionTime, 0) << "bot " << i + 1;
    }
}

} // namespace
