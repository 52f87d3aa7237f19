/*
 * Follows an entity's box from its definition to the culling box: the definition yields a local
 * box, the bounding box system turns it by the entity's orientation, and the culling system copies
 * the result. The geometry tests need no world. Fixture tests call the systems by hand, bounding
 * boxes before culling, because the copy is taken from what the first one stored. The last test
 * leaves that order to a whole game frame. The debug overlay is checked by recording its drawing
 * calls and comparing them with lists worked out by hand.
 */
#include "engine/ecs/Entity.h"
#include "engine/graphics/Graphic.h"
#include "engine/reflection/ReadLua.h"
#include "game/world/GameTags.h"
#include "game/root/GameWorld.h"
#include "support/FakeManagers.h"
#include "support/GameTestWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Kesto;

namespace {

// Width and height may be negative. localBox is derived, so computeLocalBox has to run after the
// other fields are set: start (-0.5, -0.25) with sides 1 and 2 gives (-0.5, -0.25)-(0.5, 1.75).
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
    // From (0.5, 0.5) both sides lead back to (-0.5, -0.5), so the same square comes out with its
    // smaller corner first.
    EXPECT_EQ(definition(0.5f, 0.5f, -1.0f, -1.0f).localBox, positive);
}

TEST(BoundingBoxCptTest, OnlyTwoNumbersOfTheStartAreRead) {
    ReadLua reader;
    const char* text = "bb = { boundingBoxStart = { 1, 2, 30, 40 }, boundingBoxWidth = 3, boundingBoxHeight = -1 }";
    ASSERT_TRUE(reader.loadBuffer(text, 0));
    BoundingBoxCptGD gd;
    // The test does not call computeLocalBox, so reading must leave localBox ready. The start is
    // (1, 2): x spans 1 to 1 + 3 = 4, and y spans 2 - 1 = 1 to 2.
    reflectTop(reader, gd, "bb");
    EXPECT_EQ(gd.localBox, AARectangle(1.0f, 1.0f, 4.0f, 2.0f));
}

// The angles 0, 90, 180 and 270 give a box; 45 and -90 yield the zero box, so a negative angle is
// not wrapped to 270. The flip mirrors x before the turn: (-1, -2)-(3, 4) becomes (-3, -2)-(1, 4),
// and 90 degrees then make it (-4, -3)-(2, 1).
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

    // degrees has no effect without a transform. The box components made here are all given the
    // address of the same gd.
    Entity* makeEntity(bool withTransform, bool withCulling, float degrees = 0.0f) {
        Entity* entity = world.createEntity(false);
        if (withTransform) entity->addComponent<TransformCpt>()->orientation = degrees;
        entity->addComponent<BoundingBoxCpt>(&gd);
        if (withCulling) entity->addComponent<CullingCpt>();
        return entity;
    }

    KestoTest::FakeTimeMgr time;
    GameWorld world;
    // This local box is off centre in y, so each quarter turn gives a different box and a missed
    // or repeated turn shows.
    BoundingBoxCptGD gd = definition(-0.5f, -0.25f, 1.0f, 2.0f);
};

TEST_F(BoundingBoxWorldTest, BoxesAreComputedOnceAndCullingCopiesThemInTheSameFrame) {
    Entity* turned = makeEntity(true, true, 90.0f);
    Entity* bare = makeEntity(false, true);
    EXPECT_TRUE(turned->getComponent<BoundingBoxCpt>()->isUnset());
    world.m_boundingBoxSystem->update();
    world.m_cullingSystem->update();
    // For 90 degrees this is (-1.75, -0.5)-(0.25, 0.5).
    const AARectangle expected = getOrientedBox(gd.localBox, false, 90.0f);
    EXPECT_EQ(turned->getComponent<BoundingBoxCpt>()->box, expected);
    EXPECT_EQ(turned->getComponent<CullingCpt>()->box, expected);
    // Without a transform the entity never joins the filter: its box stays unset.
    EXPECT_TRUE(bare->getComponent<BoundingBoxCpt>()->isUnset());
    EXPECT_EQ(bare->getComponent<CullingCpt>()->box, AARectangle(0.0f, 0.0f, 0.0f, 0.0f));

    // Turning does not recompute the box; a forced ensureBox does.
    turned->getComponent<TransformCpt>()->orientation = 180.0f;
    world.m_boundingBoxSystem->update();
    // With false, a box that is already set is kept; with true it is computed anew, here to (-0.5,
    // -1.75)-(0.5, 0.25).
    BoundingBoxSystem::ensureBox(turned, false);
    EXPECT_EQ(turned->getComponent<BoundingBoxCpt>()->box, expected);
    BoundingBoxSystem::ensureBox(turned, true);
    EXPECT_EQ(turned->getComponent<BoundingBoxCpt>()->box, getOrientedBox(gd.localBox, false, 180.0f));
    // The culling box keeps its copy.
    EXPECT_EQ(turned->getComponent<CullingCpt>()->box, expected);
}

TEST_F(BoundingBoxWorldTest, LevelStartComputesTheWholeFilterAndRestartsKeepTwoFilters) {
    Entity* entity = makeEntity(true, true);
    // With the list of new entities emptied, the boxes checked below must come from the level
    // start going over the whole filter.
    world.m_boundingBoxSystem->getFilter()->getJustAdded().clear();
    world.startLevel();
    EXPECT_EQ(entity->getComponent<BoundingBoxCpt>()->box, gd.localBox);
    EXPECT_EQ(entity->getComponent<CullingCpt>()->box, gd.localBox);

    world.m_boundingBoxSystem->deactivate();
    EXPECT_EQ(world.m_boundingBoxSystem->getFilter(), nullptr);
    world.m_boundingBoxSystem->activate();
    // activate has to build the filters again after deactivate dropped them; the assert stops the
    // test before getName would be called on null.
    ASSERT_NE(world.m_boundingBoxSystem->getFilter(), nullptr);
    ASSERT_NE(world.m_boundingBoxSystem->getActiveFilter(), nullptr);
    EXPECT_STREQ(world.m_boundingBoxSystem->getFilter()->getName(), "bounding box Filter");
}

// Records the drawing calls the debug overlay makes (and keeps the base state stack working).
class RecordingGraphic : public Graphic {
public:
    struct Call {
        std::string op;
        std::vector<float> args;
    };

    void pushState() override {
        calls.push_back({"push", {}});
        Graphic::pushState();
    }
    void popState() override {
        calls.push_back({"pop", {}});
        Graphic::popState();
    }
    void setColor(float r, float g, float b) override { calls.push_back({"color", {r, g, b}}); }
    void setAlpha(float alpha) override { calls.push_back({"alpha", {alpha}}); }
    void translate(float x, float y, float z) override { calls.push_back({"translate", {x, y, z}}); }
    void drawRect(float x, float y, float w, float h, float z) override { calls.push_back({"rect", {x, y, w, h, z}}); }

    std::vector<Call> calls;
};

// The sizes are asserted before the loops index both lists by the expected size. A failed ASSERT
// leaves only this function, not the calling test. Numbers are compared with a tolerance because a
// result such as 3.0f - 0.1f need not equal 2.9f exactly.
void expectCalls(const std::vector<RecordingGraphic::Call>& actual, const std::vector<RecordingGraphic::Call>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(actual[i].op, expected[i].op) << "call " << i;
        ASSERT_EQ(actual[i].args.size(), expected[i].args.size()) << "call " << i;
        for (size_t a = 0; a < expected[i].args.size(); ++a) {
            EXPECT_NEAR(actual[i].args[a], expected[i].args[a], 1e-5f) << "call " << i << " argument " << a;
        }
    }
}

TEST_F(BoundingBoxWorldTest, DebugBoxCoversTheWorldBoxAndMarksThePositionWithYNegated) {
    Entity* actor = makeEntity(true, false);
    actor->getComponent<TransformCpt>()->position = Vector2(3.0f, 2.0f);
    Entity* tile = makeEntity(true, false);
    // The tag turns the overlay's colour from red to green. The tile's world box is (-1.5,
    // -0.25)-(-0.5, 1.75), hence the drawn corner (-1.5, -1.75) in the table.
    tile->addTag(kTagTile, true);
    tile->getComponent<TransformCpt>()->position = Vector2(-1.0f, 0.0f);
    Entity* bare = makeEntity(false, false);
    world.m_boundingBoxSystem->update();
    // Local box (-0.5, -0.25)-(0.5, 1.75): the actor's world box is (2.5, 1.75)-(3.5, 3.75).
    EXPECT_EQ(BoundingBoxSystem::getWorldBox(actor), AARectangle(2.5f, 1.75f, 3.5f, 3.75f));

    const struct {
        Entity* entity;
        std::vector<RecordingGraphic::Call> calls;
    } rows[] = {
        // The filled rectangle spans drawn y -3.75..-1.75, world y 1.75..3.75; the marker spans
        // world (2.9, 1.9)-(3.1, 2.1), centred on the position.
        {actor,
         {{"push", {}}, {"color", {1, 0, 0}}, {"alpha", {0.8f}}, {"translate", {2.5f, -3.75f, 0}}, {"rect", {0, 0, 1, 2, 0}}, {"pop", {}}, {"push", {}}, {"translate", {2.9f, -2.1f, 0}}, {"rect", {0, 0, 0.2f, 0.2f, 0}}, {"pop", {}}}},
        {tile,
         {{"push", {}}, {"color", {0, 1, 0}}, {"alpha", {0.8f}}, {"translate", {-1.5f, -1.75f, 0}}, {"rect", {0, 0, 1, 2, 0}}, {"pop", {}}, {"push", {}}, {"translate", {-1.1f, -0.1f, 0}}, {"rect", {0, 0, 0.2f, 0.2f, 0}}, {"pop", {}}}},
        // No transform: an empty box at the origin and no marker.
        {bare,
         {{"push", {}}, {"color", {1, 0, 0}}, {"alpha", {0.8f}}, {"translate", {0, 0, 0}}, {"rect", {0, 0, 0, 0, 0}}, {"pop", {}}}},
    };
    for (const auto& row : rows) {
        RecordingGraphic graphic;
        BoundingBoxSystem::drawDebugBox(graphic, row.entity);
        // Failures are reported from inside expectCalls; the trace tells which row caused them.
        SCOPED_TRACE(row.entity == actor ? "actor" : row.entity == tile ? "tile"
                                                                        : "bare");
        expectCalls(graphic.calls, row.calls);
    }
}

TEST(BoundingBoxDebugViewTest, BothBoxComponentsShowTheirBoxInFourLinesWithFlag4) {
    // The y values stand in descending order here and are printed as they are; only the height is
    // made positive: |-0.75 - 1.25| = 2.
    const AARectangle box(-0.5f, 1.25f, 2.0f, -0.75f);
    const auto lines = boxDebugLines(box);
    EXPECT_EQ(lines[0], "BoundingBox TopLeft: { x: -0.500000 - y: 1.250000 }");
    EXPECT_EQ(lines[1], "BoundingBox BottomRight: { x: 2.000000 - y: -0.750000 }");
    EXPECT_EQ(lines[2], "BoundingBoxWidth: 2.500000");
    EXPECT_EQ(lines[3], "BoundingBoxHeight: 2.000000"); // |max y - min y|

    KestoTest::FakeTimeMgr time;
    GameWorld world;
    Entity* entity = world.createEntity(false);
    const ComponentBase* components[] = {entity->addComponent<BoundingBoxCpt>(), entity->addComponent<CullingCpt>()};
    for (const ComponentBase* component : components) {
        // The view flag is tested as a bit: 7 is 4 + 2 + 1 and contains it, 3 is 2 + 1 and does
        // not.
        EXPECT_TRUE(component->hasDebugView(4)) << component->getName();
        EXPECT_TRUE(component->hasDebugView(7)) << component->getName();
        EXPECT_FALSE(component->hasDebugView(0)) << component->getName();
        EXPECT_FALSE(component->hasDebugView(3)) << component->getName();
    }
    // Without a debug UI, drawing the view does nothing.
    EXPECT_EQ(entity->getComponent<CullingCpt>()->drawDebug(4), 0);
}

TEST(BoundingBoxFrameTest, TheWorldFrameComputesBoxesAndCopiesCullingBoxesInOneFrame) {
    KestoTest::GameTestWorld game;
    BoundingBoxCptGD gd = definition(-0.5f, -0.5f, 1.0f, 2.0f);
    Entity* entity = game.world().createEntity(false);
    TransformCpt* transform = entity->addComponent<TransformCpt>();
    transform->orientation = 90.0f;
    entity->addComponent<BoundingBoxCpt>(&gd);
    entity->addComponent<CullingCpt>();
    EXPECT_TRUE(entity->getComponent<BoundingBoxCpt>()->isUnset());
    // If the frame ran culling first, its box would lag behind here. The local box (-0.5,
    // -0.5)-(0.5, 1.5) turned by 90 degrees is (-1.5, -0.5)-(0.5, 0.5).
    game.frame();
    const AARectangle expected = getOrientedBox(gd.localBox, false, 90.0f);
    EXPECT_EQ(entity->getComponent<BoundingBoxCpt>()->box, expected);
    EXPECT_EQ(entity->getComponent<CullingCpt>()->box, expected);
    // gd is declared after game, so it is destroyed first; the destruction of the entity, whose
    // component was given gd's address, is therefore asked for while gd still exists.
    game.world().getEntityMgr().destroyEntity(entity, false);
}

} // namespace
