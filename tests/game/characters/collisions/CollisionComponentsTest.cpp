/*
 * Reads a Lua table through reflection into a CollisionCptGD, then creates a CollisionCpt from it
 * on an entity and checks what arrived on both sides. Keys missing from the text leave their
 * fields as they were, as huggable shows. The component still points at gd after its creation, so
 * gd has to outlive it.
 */
#include "engine/ecs/Entity.h"
#include "engine/reflection/ReadLua.h"
#include "game/characters/CharacterComponents.h"
#include "game/root/GameWorld.h"
#include "support/FakeManagers.h"

#include <gtest/gtest.h>

using namespace Kesto;

namespace {

TEST(CollisionCptGDTest, KeysAreReadAndTheSideTypesGoToNewComponents) {
    ReadLua reader;
    const char* text =
        "c = { bottomType = 4, topType = 3, leftType = 1, rightType = 2, staticColl = true, tile = true,"
        " collideWithTiles = false, climbable = true }";
    ASSERT_TRUE(reader.loadBuffer(text, 0));
    CollisionCptGD gd;
    reflectTop(reader, gd, "c");
    EXPECT_EQ(gd.bottomType, 4);
    EXPECT_EQ(gd.topType, 3);
    EXPECT_TRUE(gd.staticColl);
    EXPECT_TRUE(gd.tile);
    EXPECT_FALSE(gd.collideWithTiles);
    EXPECT_TRUE(gd.climbable);
    EXPECT_FALSE(gd.huggable);
    EXPECT_EQ(gd.shapeIndex, CollisionCptGD::kNoShape); // no shape before a level set-up
    EXPECT_STREQ(gd.getComponentName(), "CollisionCpt");

    KestoTest::FakeTimeMgr time;
    GameWorld world;
    Entity* entity = world.createEntity(false);
    CollisionCpt* collision = entity->addComponent<CollisionCpt>(&gd);
    EXPECT_EQ(collision->leftType(), 1);
    EXPECT_EQ(collision->rightType(), 2);
    EXPECT_EQ(collision->topType(), 3);
    EXPECT_EQ(collision->bottomType(), 4);
    // Sides of types 1, 2, 3 and 4 make no wall, but setType(1) does.
    EXPECT_FALSE(collision->isWall());
    collision->setType(1);
    EXPECT_TRUE(collision->isWall());
    EXPECT_EQ(getCollisionGD(collision), &gd);
    world.getEntityMgr().destroyEntity(entity, false);
}

} // namespace
