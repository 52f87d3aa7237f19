// The view system over a 28 x 31 level seen by a camera at (10, 5) on a 1920 x 1080 screen: the
// view rectangle is [0, 28] x [0, 15.588]. Entities touching it carry DisplayCulled and are drawn in
// order; the others wait in the grid; leavers go at the next cleanup.

#include "support/GameTestWorld.h"

#include "engine/core/device/DeviceMgr.h"
#include "engine/core/hash/HashedName.h"
#include "engine/ecs/Entity.h"
#include "engine/ecs/EntityFilter.h"
#include "game/presentation/PresentationSystems.h"
#include "game/root/GameWorld.h"
#include "game/world/GameTags.h"
#include "game/world/LifeCycleComponents.h"
#include "game/world/WorldComponents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace Kesto;
using KestoTest::GameTestWorld;
using KestoTest::TestLevel;

namespace {

// Runs the view system over a small loaded level and checks where it holds each entity: in the
// grid, in the draw list, or still waiting to be taken in. The device fixes the screen size that
// shapes the view rectangle, and the fixture loads the level, aims the camera and spawns entities
// whose boxes reach 0.5 from their centre. Tests spawn or move entities, run a pass or a whole
// game frame, then read the tag, the grid and the draw list. A new position has no effect on these
// until a pass runs.
class FullHdDevice : public DeviceMgr {
public:
    FullHdDevice() {
        setLandscape(true);
        setPhysicalSizeCurrent(1920, 1080);
        setLogicalSize(1920, 1080);
    }
};

class ViewSystemTest : public testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"deco", "other"}) {
            Entity* prototype = game.makeLayout(name);
            prototype->addComponent<TransformCpt>(nullptr, false);
            prototype->addComponent<ViewLayerCpt>(nullptr, false);
            // The box is relative to the entity's position: an entity at x = 28.5 spans 28 to 29
            // and still touches a view that ends at 28.
            prototype->addComponent<ViewBoundingBoxCpt>(nullptr, false)->box = AARectangle(-0.5f, -0.5f, 0.5f, 0.5f);
        }
        game.engine->setLevel(&level);
        game.engine->loadLevel(0, nullptr, 1.0f);
        // A close view of part of the level, not the whole-maze framing of a level load.
        game.engine->getCamera().setPosition(Vector2(10.0f, 5.0f));
        // At this zoom the view reaches 10.588 above the camera's height of 5. At 16:9 the half
        // width is about 18.8, so the left, right and bottom edges all fall outside the level and
        // are clamped.
        game.engine->getCamera().setZoom(Game::Camera::kDefaultZoom);
        game.engine->startLevel();
        views = game.world().m_viewSystem;
    }
    // Unload while every member is alive: level is declared after game, so it is destroyed before
    // the engine that was given its address.
    void TearDown() override { game.engine->unloadLevel(); }

    // Layer and hash are written after activation but before a pass has seen the entity, so the
    // first sort already uses them. A hash of 0 keeps the one it was spawned with.
    Entity* spawn(float x, float y, int32_t layerType = GPE, uint32_t templateHash = 0) {
        Entity* e = game.spawnActive("deco", x, y);
        e->getComponent<ViewLayerCpt>()->layerType = layerType;
        if (templateHash) e->setGDHash(templateHash);
        return e;
    }
    // The order matters: newcomers and movers are taken in first, culling then settles who is
    // visible, and the sort makes the draw list from that result.
    void pass() {
        views->updateQuadTree();
        views->culling();
        views->sort();
    }
    // Searches the list left by the last sort, so the answer is only as fresh as that sort.
    bool drawn(const Entity* e) const {
        const auto& list = views->getDrawList();
        return std::any_of(list.begin(), list.end(), [&](const ViewSystem::DrawEntry& d) { return d.layer->getEntity() == e; });
    }
    // Exactly one of grid and DisplayCulled for every layer-view entity.
    void expectInvariant() const {
        for (Entity* e : views->getLayerViewFilter()->getEntities()) {
            // Two bools that differ mean that one and only one is true, so "both" and "neither"
            // fail alike. An entity that has not been taken in yet has neither, so call this after
            // a full pass.
            EXPECT_NE(views->isInGrid(e), e->hasTag(kTagDisplayCulled)) << e;
        }
    }

    FullHdDevice device;
    GameTestWorld game;
    TestLevel level{28, 31};
    ViewSystem* views = nullptr;
};

TEST_F(ViewSystemTest, TheViewRectangleIsTheScreenClampedToTheLevel) {
    pass();
    const AARectangle& r = views->getViewRectangle();
    EXPECT_EQ(r.minX, 0.0f);
    EXPECT_EQ(r.minY, 0.0f);
    EXPECT_EQ(r.maxX, 28.0f);
    EXPECT_NEAR(r.maxY, 15.5882f, 1e-3f);
    EXPECT_EQ(views->getGrid().getLevelCount(), 6);
}

TEST_F(ViewSystemTest, ExactlyTheEntitiesTouchingTheViewAreTaggedAndDrawn) {
    const struct {
        const char* name;
        float x, y;
        bool visible;
    } rows[] = {
        {"Inside", 5.0f, 5.0f, true},
        {"InsideCorner", 27.5f, 15.0f, true},
        {"TouchingRightEdge", 28.5f, 5.0f, true},
        {"TouchingLeftEdge", -0.5f, 3.0f, true},
        {"TouchingBottomEdge", 4.0f, -0.5f, true},
        {"OverTheTopEdge", 14.0f, 16.0f, true},
        {"RightOfTheView", 29.0f, 5.0f, false},
        {"AboveTheView", 14.0f, 16.2f, false},
        {"FarAbove", 5.0f, 25.0f, false},
    };
    std::vector<Entity*> entities;
    for (const auto& row : rows) entities.push_back(spawn(row.x, row.y));
    // Half a unit of box decides the close rows. At y = 16 the bottom is 15.5, below the view's
    // top of 15.588; at 16.2 it is 15.7 and outside. At x = 29 the left side is 28.5, past 28.
    pass();
    for (size_t i = 0; i < entities.size(); ++i) {
        EXPECT_EQ(entities[i]->hasTag(kTagDisplayCulled), rows[i].visible) << rows[i].name;
        EXPECT_EQ(drawn(entities[i]), rows[i].visible) << rows[i].name;
        EXPECT_EQ(views->isInGrid(entities[i]), !rows[i].visible) << rows[i].name;
    }
    EXPECT_EQ(views->getDrawList().size(), 6u);
    expectInvariant();
}

TEST_F(ViewSystemTest, DrawOrderIsForegroundThenGameplayByHeightThenBackground) {
    // Height outranks hash here: the entity with the lowest hash, 1, stands at height 3 and comes
    // last, while the two at height 5 are split by hashes 2 and 9.
    Entity* gpe[] = {spawn(3.0f, 5.0f, GPE, 9), spawn(4.0f, 3.0f, GPE, 1), spawn(5.0f, 5.0f, GPE, 2)};
    // For decorations height must not count: the one at height 9 has hash 7 and follows the one at
    // height 2 with hash 3.
    Entity* bg[] = {spawn(6.0f, 9.0f, DECO_BG, 7), spawn(6.0f, 2.0f, DECO_BG, 3)};
    Entity* fg[] = {spawn(7.0f, 1.0f, DECO_FG, 8), spawn(7.0f, 12.0f, DECO_FG, 4)};
    pass();
    std::vector<Entity*> order;
    for (const ViewSystem::DrawEntry& d : views->getDrawList()) order.push_back(d.layer->getEntity());
    // Decorations by template hash, gameplay elements by height (the higher first), then hash.
    const std::vector<Entity*> expected = {fg[1], fg[0], gpe[2], gpe[0], gpe[1], bg[1], bg[0]};
    EXPECT_EQ(order, expected);
}

TEST_F(ViewSystemTest, MoversCrossBetweenTheGridAndTheView) {
    Entity* leaving = spawn(5.0f, 5.0f);
    Entity* coming = spawn(5.0f, 25.0f);
    Entity* edge = spawn(5.0f, 10.0f);
    pass();
    ASSERT_TRUE(leaving->hasTag(kTagDisplayCulled));
    ASSERT_TRUE(views->isInGrid(coming));
    // The positions are written straight into the components, so the pass has to notice the moves
    // by itself.
    leaving->getComponent<TransformCpt>()->position = Vector2(5.0f, 25.0f);
    coming->getComponent<TransformCpt>()->position = Vector2(5.0f, 5.0f);
    edge->getComponent<TransformCpt>()->position = Vector2(28.5f, 10.0f);
    pass();
    EXPECT_TRUE(views->isInGrid(leaving));
    EXPECT_FALSE(drawn(leaving));
    EXPECT_TRUE(coming->hasTag(kTagDisplayCulled));
    EXPECT_TRUE(drawn(coming));
    EXPECT_TRUE(edge->hasTag(kTagDisplayCulled)); // touching the edge stays visible
    expectInvariant();
}

TEST_F(ViewSystemTest, WithTheUIStateOddNewcomersAndMoversWaitWhileCullingAndSortRun) {
    game.startPlay();
    Entity* shown = spawn(5.0f, 5.0f);
    Entity* parked = spawn(5.0f, 25.0f);
    game.frame();
    ASSERT_TRUE(shown->hasTag(kTagDisplayCulled));
    ASSERT_TRUE(views->isInGrid(parked));
    ASSERT_TRUE(game.engine->setUIState(GameEngine::kUIPaused));
    ASSERT_EQ(game.engine->getUIState() & 1u, 1u);
    Entity* newcomer = spawn(6.0f, 6.0f);
    parked->getComponent<TransformCpt>()->position = Vector2(5.0f, 5.0f);
    shown->getComponent<TransformCpt>()->position = Vector2(5.0f, 25.0f);
    game.frame();
    EXPECT_FALSE(newcomer->hasTag(kTagDisplayCulled));
    // A newcomer held back is in neither place, so expectInvariant would fail at this point and is
    // called only after play resumes.
    EXPECT_FALSE(views->isInGrid(newcomer));
    EXPECT_TRUE(views->isInGrid(parked)); // not filed again: still under its old bounds
    EXPECT_TRUE(views->isInGrid(shown));  // culling ran
    EXPECT_FALSE(drawn(shown));           // and sort
    ASSERT_TRUE(game.engine->setUIState(GameEngine::kUIRunning));
    game.frame();
    EXPECT_TRUE(newcomer->hasTag(kTagDisplayCulled));
    EXPECT_TRUE(parked->hasTag(kTagDisplayCulled));
    expectInvariant();
}

TEST_F(ViewSystemTest, LeaversGoAtTheNextCleanupAndAreNeverSortedOrExecutedAgain) {
    const struct {
        const char* name;
        float y;
        bool destroy;
    } rows[] = {{"VisibleLosesLayer", 5.0f, false}, {"ParkedLosesLayer", 25.0f, false}, {"VisibleDestroyed", 6.0f, true}, {"ParkedDestroyed", 26.0f, true}};
    std::vector<Entity*> entities;
    for (const auto& row : rows) entities.push_back(spawn(5.0f, row.y));
    Entity* stays = spawn(7.0f, 7.0f);
    pass();
    for (size_t i = 0; i < entities.size(); ++i) {
        // The table crosses both ways of leaving, a lost layer and a destroy request, with both
        // places an entity can leave from, the view and the grid.
        if (rows[i].destroy) {
            entities[i]->addComponent<DestroyEntityCpt>(nullptr, true);
        } else {
            entities[i]->removeComponent<ViewLayerCpt>(true);
        }
    }
    views->cleanup();
    for (size_t i = 0; i < entities.size(); ++i) {
        EXPECT_FALSE(entities[i]->hasTag(kTagDisplayCulled)) << rows[i].name;
        EXPECT_FALSE(views->isInGrid(entities[i])) << rows[i].name;
        EXPECT_FALSE(views->getLayerViewFilter()->contains(entities[i])) << rows[i].name;
    }
    // A pass after the cleanup shows that no leaver is taken in again: only stays is drawn and the
    // grid is empty.
    pass();
    EXPECT_EQ(views->getDrawList().size(), 1u);
    EXPECT_TRUE(drawn(stays));
    EXPECT_EQ(views->getGridCount(), 0u);
    expectInvariant();
}

TEST_F(ViewSystemTest, ALevelStartKeepsEveryEntityFiledOrVisible) {
    Entity* shown = spawn(5.0f, 5.0f);
    Entity* parked = spawn(5.0f, 25.0f);
    pass();
    Entity* newcomer = spawn(6.0f, 26.0f);
    views->onLevelStart();
    EXPECT_TRUE(shown->hasTag(kTagDisplayCulled));
    EXPECT_TRUE(views->isInGrid(parked));
    EXPECT_FALSE(views->isInGrid(newcomer)); // still waits among the newcomers
    pass();
    EXPECT_TRUE(shown->hasTag(kTagDisplayCulled));
    EXPECT_TRUE(views->isInGrid(newcomer));
    // The two are parked and newcomer, both above the view; shown is visible and so not counted.
    EXPECT_EQ(views->getGridCount(), 2u);
    expectInvariant();
}

} // namespace
