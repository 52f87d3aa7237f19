#include "engine/ecs/Entity.h"
#include "engine/reflection/ReadLua.h"
#include "game/world/GameWorld.h"
#include "support/FakeManagers.h"

#include <gtest/gtest.h>

using namespace Kesto;

namespace {

BoundingBoxCptGD definition(float x, float y, float w, float h) {
    BoundingBoxCptGD gd;
    gd.start = {x, y};
    gd.width = w;
    gd.height = h;
    gd.computeLocalBox();
    return gd;
}

TEST(BoundingBoxCptTest, LocalBoxesSortTheirCorners) {
    const AARectangle positive = definition(-0.5f, -0.5f, 1.0f, 1.0f).localBox;
    EXPECT_EQ(positive, AARectangle(-0.5f, -0.5f, 0.5f, 0.5f));
    EXPECT_EQ(definition(0.5f, 0.5f, -1.0f, -1.0f).localBox, positive);
}

TEST(BoundingBoxCptTest, OnlyTwoNumbersOfTheStartAreRead) {
    ReadLua reader;
    const char* text = "bb = { boundingBoxStart = { 1, 2, 30, 40 }, boundingBoxWidth = 3, boundingBoxHeight = -1 }";
    ASSERT_TRUE(reader.loadBuffer(text, 0));
    BoundingBoxCptGD gd;
    reflectTop(reader, gd, "bb");
    EXPECT_EQ(gd.localBox, AARectangle(1.0f, 1.0f, 4.0f, 2.0f));
}

TEST(BoundingBoxCptTest, OrientedBoxesByAngleAndFlip) {
    const AARectangle local(-1.0f, -2.0f, 3.0f, 4.0f);
    const struct {
        bool flipped;
        float degrees;
        AARectangle box;
    } rows[] = {
        {false, 0.0f, local},
        {false, 90.0f, AARectangle(-4.0f, -1.0f, 2.0f, 3.0f)}, // (-maxY, minX)-(-minY, maxX)
        {false, 180.0f, AARectangle(-3.0f, -4.0f, 1.0f, 2.0f)},
        {false, 270.0f, AARectangle(-2.0f, -3.0f, 4.0f, 1.0f)},
        {false, 45.0f, AARectangle(0.0f, 0.0f, 0.0f, 0.0f)},
        {false, -90.0f, AARectangle(0.0f, 0.0f, 0.0f, 0.0f)},
        {true, 0.0f, AARectangle(-3.0f, -2.0f, 1.0f, 4.0f)},
        {true, 90.0f, AARectangle(-4.0f, -3.0f, 2.0f, 1.0f)},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(getOrientedBox(local, row.flipped, row.degrees), row.box) << row.flipped << " " << row.degrees;
    }
}

class BoundingBoxWorldTest : public testing::Test {
protected:
    void SetUp() override { world.activateAll(); }
    void TearDown() override { world.deactivateAll(); }

    Entity* makeEntity(bool withTransform, bool withCulling, float degrees = 0.0f) {
        Entity* entity = world.createEntity(false);
        if (withTransform) entity->addComponent<TransformCpt>()->orientation = degrees;
        entity->addComponent<BoundingBoxCpt>(&gd);
        if (withCulling) entity->addComponent<CullingCpt>();
        return entity;
    }

    KestoTest::FakeTimeMgr time;
    GameWorld world;
    BoundingBoxCptGD gd = definition(-0.5f, -0.25f, 1.0f, 2.0f);
};

TEST_F(BoundingBoxWorldTest, BoxesAreComputedOnceAndCullingCopiesThemInTheSameFrame) {
    Entity* turned = makeEntity(true, true, 90.0f);
    Entity* bare = makeEntity(false, true);
    EXPECT_TRUE(turned->getComponent<BoundingBoxCpt>()->isUnset());
    world.m_boundingBoxSystem->update();
    world.m_cullingSystem->update();
    const AARectangle expected = getOrientedBox(gd.localBox, false, 90.0f);
    EXPECT_EQ(turned->getComponent<BoundingBoxCpt>()->box, expected);
    EXPECT_EQ(turned->getComponent<CullingCpt>()->box, expected);
    // Without a transform the entity never joins the filter: its box stays unset.
    EXPECT_TRUE(bare->getComponent<BoundingBoxCpt>()->isUnset());
    EXPECT_EQ(bare->getComponent<CullingCpt>()->box, AARectangle(0.0f, 0.0f, 0.0f, 0.0f));

    // Turning does not recompute the box; a forced ensureBox does.
    turned->getComponent<TransformCpt>()->orientation = 180.0f;
    world.m_boundingBoxSystem->update();
    BoundingBoxSystem::ensureBox(turned, false);
    EXPECT_EQ(turned->getComponent<BoundingBoxCpt>()->box, expected);
    BoundingBoxSystem::ensureBox(turned, true);
    EXPECT_EQ(turned->getComponent<BoundingBoxCpt>()->box, getOrientedBox(gd.localBox, false, 180.0f));
    // The culling box keeps its copy.
    EXPECT_EQ(turned->getComponent<CullingCpt>()->box, expected);
}

TEST_F(BoundingBoxWorldTest, LevelStartComputesTheWholeFilterAndRestartsKeepTwoFilters) {
    Entity* entity = makeEntity(true, true);
    world.m_boundingBoxSystem->getFilter()->getJustAdded().clear();
    world.startLevel();
    EXPECT_EQ(entity->getComponent<BoundingBoxCpt>()->box, gd.localBox);
    EXPECT_EQ(entity->getComponent<CullingCpt>()->box, gd.localBox);

    world.m_boundingBoxSystem->deactivate();
    EXPECT_EQ(world.m_boundingBoxSystem->getFilter(), nullptr);
    world.m_boundingBoxSystem->activate();
    ASSERT_NE(world.m_boundingBoxSystem->getFilter(), nullptr);
    ASSERT_NE(world.m_boundingBoxSystem->getActiveFilter(), nullptr);
    EXPECT_STREQ(world.m_boundingBoxSystem->getFilter()->getName(), "bounding box Filter");
}

} // namespace
