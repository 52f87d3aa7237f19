#include "game/rules/RulesComponents.h"
#include "game/world/EventDescriptor.h"
#include "game/world/EventPayloads.h"
#include "game/rules/events/EventTypes.h"

#include "engine/reflection/ReadLua.h"
#include "game/characters/CharacterComponents.h"
#include "game/world/ActorFactory.h"
#include "game/world/MatchServices.h"
#include "game/world/WorldComponents.h"
#include "tests/support/GameTestWorld.h"
#include "tests/support/TestMaze.h"
#include "game/root/GameWorld.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Kesto;
using namespace KestoTest;

namespace {

std::vector<MissileExplosionEvent> explosionsPosted(const GameTestWorld& game) {
    std::vector<MissileExplosionEvent> out;
    auto all = game.events.dispatched;
    all.insert(all.end(), game.events.posted.begin(), game.events.posted.end());
    for (const auto& posted : all) {
        if (posted.type != BaseEvent<MissileExplosionEvent>::getTypeId()) continue;
        EXPECT_EQ(posted.payload.size(), 56u);
        MissileExplosionEvent event;
        std::memcpy(&event, posted.payload.data(), sizeof(event));
        out.push_back(event);
    }
    return out;
}

// An online game, this device not being the host.
class OnlineClient : public MatchServices {
public:
    bool isOnlineGame() override { return true; }
};

} // namespace

// The definition's two keys and their defaults; the component holds one value.
TEST(MissileTest, TheDefinitionReadsItsTwoKeys) {
    const MissileCptGD defaults;
    EXPECT_FLOAT_EQ(defaults.explosionRadius, 3.5f);
    EXPECT_EQ(defaults.explosionDuration, 1000);
    EXPECT_EQ(std::string(MissileCptGD::classDesc().name), "MissileCptGD");
    const std::string text = "GD = { explosionRadius = 2.25, explosionDuration = 600 }";
    ReadLua reader;
    ASSERT_TRUE(reader.loadBuffer(text.data(), text.size()));
    MissileCptGD gd;
    ASSERT_TRUE(reader.beginObject(&MissileCptGD::classDesc(), "GD", nullptr));
    gd.reflect(reader);
    reader.endObject("GD");
    EXPECT_FLOAT_EQ(gd.explosionRadius, 2.25f);
    EXPECT_EQ(gd.explosionDuration, 600);
}

// While the game runs the explosion carries the header, a zero value, the missile's value and
// id, four fresh consecutive ids, the position and the cause; before the start, after the end
// or without a missile nothing is posted.
TEST(MissileTest, TheExplosionEventIsBuiltWhileTheGameRuns) {
    GameTestWorld game;
    Entity* prototype = game.makeLayout("rocket");
    prototype->addComponent<TransformCpt>(nullptr, false);
    prototype->addComponent<MissileCpt>(nullptr, false);
    Entity* missile = game.spawnActive("rocket", 2.5f, 3.5f);
    missile->getComponent<MissileCpt>()->value = -7;

    EXPECT_FALSE(postMissileExplosion(missile, Vector2(1.0f, 2.0f), 1));
    game.startPlay();
    EXPECT_FALSE(postMissileExplosion(nullptr, Vector2(1.0f, 2.0f), 1));
    EXPECT_TRUE(explosionsPosted(game).empty());

    const int32_t nextId = ActorFactory::reserveActorGuid() + 1;
    EXPECT_TRUE(postMissileExplosion(missile, Vector2(4.25f, -1.5f), 1));
    const auto events = explosionsPosted(game);
    ASSERT_EQ(events.size(), 1u);
    const MissileExplosionEvent& e = events[0];
    EXPECT_EQ(e.targetSlot, -1);
    EXPECT_EQ(e.value, 0u);
    EXPECT_EQ(e.missileValue, -7);
    EXPECT_EQ(e.missile, static_cast<int32_t>(getEntityGuid(missile)));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(e.reserved[i], nextId + i) << i;
    EXPECT_FLOAT_EQ(e.x, 4.25f);
    EXPECT_FLOAT_EQ(e.y, -1.5f);
    EXPECT_EQ(e.argument, 1);
    // The type keeps out of the registered ids: peers refuse it, and an event manager drops it.
    EXPECT_GE(BaseEvent<MissileExplosionEvent>::getTypeId(), kRegisteredEventTypes);

    game.engine->setGameOver(true);
    EXPECT_FALSE(postMissileExplosion(missile, Vector2(), 0));
    EXPECT_EQ(explosionsPosted(game).size(), 1u);
}

// A mover whose wall effect is 3 explodes where it hits the wall (cause 0), offline; an online
// device that is not the host leaves it to the host.
TEST(MissileTest, AMoverWithWallEffectThreeExplodesOnTheWallOfflineOnly) {
    for (const bool online : {false, true}) {
        GameTestWorld game;
        TestMaze maze(game, {"#######", "#.....#", "#######"});
        TestCharacterDef def;
        def.wallEffect = 3;
        maze.defineCharacter("rocket", def);
        Entity* rocket = maze.spawn("rocket", 1.5f, 1.5f, RIGHT);
        rocket->addComponent<MissileCpt>()->value = 3;
        maze.start();
        OnlineClient client;
        if (online) MatchServices::install(&client);
        for (int i = 0; i < 40 && explosionsPosted(game).empty(); ++i) game.world().m_movementSystem->update(100);
        MatchServices::install(nullptr);
        const auto events = explosionsPosted(game);
        if (online) {
            EXPECT_GT(getEntityPosition(rocket).x, 4.0f) << "it reached the wall all the same";
            EXPECT_TRUE(events.empty());
            continue;
        }
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].argument, 0);
        EXPECT_EQ(events[0].missileValue, 3);
        EXPECT_EQ(events[0].missile, static_cast<int32_t>(getEntityGuid(rocket)));
        EXPECT_GT(events[0].x, 4.0f) << "at the wall on the right";
        EXPECT_NEAR(events[0].y, 1.5f, 0.01f);
    }
}
