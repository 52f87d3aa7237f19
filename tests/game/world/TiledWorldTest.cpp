/*
 * Checks which tiles and actors of a level take part in a frame as the camera moves. The camera
 * position and zoom give a rectangle of visible cells; tiles inside it carry kTagCulled, so the
 * tag marks what is seen, not what is left out. Actors outside the visible area are parked: they
 * leave the active list, their views are released and the actor grid holds them until the area
 * reaches them again. The fixture loads and starts a full level of tiles, and its tests move the
 * camera, then run updateCulling or a whole frame. A separate test uses the grid alone, with
 * queries and with erasing during a query.
 */
#include "support/GameTestWorld.h"

#include "engine/ecs/EntityFilter.h"
#include "game/world/BoundingBoxComponents.h"
#include "game/characters/CharacterComponents.h"
#include "game/presentation/PresentationComponents.h"
#include "game/world/ActorBounds.h"
#include "game/world/TiledWorld.h"

#include "engine/core/device/DeviceMgr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>

using namespace Kesto;
using KestoTest::GameTestWorld;
using KestoTest::TestLevel;

namespace {

// A level of width x height whose every cell holds a tile, loaded and started; the camera looks
// at the middle at 100 screen units per cell, which on the 1280 x 720 default screen shows 14 x 8
// cells (the margin included).
// The 1280 x 720 screen the tile culling cases are written for.
class DesignScreenDevice : public DeviceMgr {
public:
    // The visible cell counts expected below follow from this size, so a different screen would
    // change almost every number in the tests.
    DesignScreenDevice() {
        setLandscape(true);
        setPhysicalSizeCurrent(1280, 720);
    }
};

class TiledWorldTest : public testing::Test {
protected:
    explicit TiledWorldTest(int32_t size = 30) : level(size, size) {
        game.makeLayout("CameraModifier");
        game.makeLayout("bg");
        // Both boxes run from 0 to 1, so a crate placed at x = 22 covers 22 to 23 and its position
        // is its min corner.
        Entity* actor = game.makeLayout("crate");
        actor->addComponent<TransformCpt>(nullptr, false);
        actor->addComponent<BoundingBoxCpt>(nullptr, false)->box = AARectangle(0.0f, 0.0f, 1.0f, 1.0f);
        actor->addComponent<CullingCpt>(nullptr, false)->box = AARectangle(0.0f, 0.0f, 1.0f, 1.0f);
        Entity* tile = game.makePrototype("wall");
        tile->addTag(kTagTile, false);
        const size_t layer = level.addLayer(LevelLayout::kLayerLD);
        for (int32_t row = 0; row < size; ++row) {
            for (int32_t col = 0; col < size; ++col) level.set(layer, col, row, tile);
        }
        game.engine->setLevel(&level);
        game.engine->loadLevel(0, nullptr, 1.0f);
        // The camera is set before startLevel because the start tags the visible tiles, and the
        // tests count on the 14 x 8 cells around (15, 15).
        camera().setZoom(100.0f);
        camera().setPosition(Vector2(15.0f, 15.0f));
        tiles().computeVisibleRect();
        game.engine->startLevel();
    }
    // Some tests unload the level themselves, so unloadLevel is called a second time here and must
    // accept that.
    ~TiledWorldTest() override { game.engine->unloadLevel(); }

    TiledWorld& tiles() { return *game.engine->getTiledWorld(); }
    Game::Camera& camera() { return game.engine->getCamera(); }
    ActorGrid& grid() { return game.engine->getActorGrid(); }
    // This looks in the engine's list of active actors and not at kTagActive, because a parked
    // actor can be out of the list while it keeps the tag.
    bool isActive(Entity* e) {
        const auto& list = game.engine->getActiveActors();
        return std::find(list.begin(), list.end(), e) != list.end();
    }
    // A crate whose culling box's min corner is at (x, y), active.
    Entity* crate(float x, float y) { return game.spawnActive("crate", x, y); }
    // Tiles are found by walking the cells, so an entity in the set that no cell holds any more is
    // not reported.
    std::set<std::pair<int32_t, int32_t>> cellsOf(const EntitySet& set) {
        std::set<std::pair<int32_t, int32_t>> cells;
        for (int32_t r = 0; r < tiles().getHeight(); ++r) {
            for (int32_t c = 0; c < tiles().getWidth(); ++c) {
                if (set.contains(tiles().getTile(c, r))) cells.insert({c, r});
            }
        }
        return cells;
    }

    // Members are built in this order and destroyed in reverse, so the device exists before the
    // game world and outlasts it.
    DesignScreenDevice device;
    GameTestWorld game;
    TestLevel level;
};

TEST_F(TiledWorldTest, VisibleRectangleIsTheScreenAndItsMarginInCellsClampedIntoTheLevel) {
    struct Case {
        Vector2 camera;
        float unitsPerCell;
        TiledWorld::CellRect expected;
    };
    // Width: 15 + (-10 - 640) / 100 = 8.5 to 15 + (1290 - 640) / 100 = 21.5; height 11.3 to 18.7.
    const Case cases[] = {
        {{15.0f, 15.0f}, 100.0f, {8, 21, 11, 18}},
        {{16.0f, 15.0f}, 100.0f, {9, 22, 11, 18}},
        {{0.0f, 0.0f}, 100.0f, {0, 6, 0, 3}},
        {{-500.0f, 900.0f}, 100.0f, {0, 0, 29, 29}},
        {{15.0f, 15.0f}, 10.0f, {0, 29, 0, 29}}, // zoomed out: the whole level and more
    };
    for (const Case& c : cases) {
        camera().setPosition(c.camera);
        camera().setZoom(c.unitsPerCell);
        tiles().computeVisibleRect();
        EXPECT_EQ(tiles().getVisibleCells(), c.expected) << c.camera.x << "," << c.camera.y;
    }
    // The last case shows cells 0 to 29, and the area ends at the far edge of the last cell, hence
    // 30.
    EXPECT_EQ(tiles().getVisibleArea(), AARectangle(0.0f, 0.0f, 30.0f, 30.0f));
}

TEST_F(TiledWorldTest, MovingTheCameraOneCellRightMovesCulledByOneColumnOfTiles) {
    EntityFilter* culled = game.world().getFilterMgr().createTrackingFilter("culled tiles");
    culled->addRequiredTag(kTagTile);
    culled->addRequiredTag(kTagCulled);
    game.engine->startLevel();
    EXPECT_EQ(culled->size(), 14u * 8u);
    // The lists are emptied so that afterwards they hold only what the camera move causes.
    culled->getJustAdded().clear();
    culled->getJustRemoved().clear();
    int notices = 0;
    // Both hooks share one counter: eight tiles leaving and eight entering make the 16 expected
    // below.
    culled->onAdded = culled->onRemoved = [&](Entity*, const EntityFilter::CallbackInfos&) { ++notices; };

    // The visible columns go from 8 to 21 to 9 to 22, so column 8 leaves and column 22 enters
    // while the rows stay the same.
    camera().setPosition(camera().getPosition() + Vector2(1.0f, 0.0f));
    tiles().updateCulling();
    std::set<std::pair<int32_t, int32_t>> left, right;
    for (int32_t r = 11; r <= 18; ++r) {
        left.insert({8, r});
        right.insert({22, r});
    }
    EXPECT_EQ(cellsOf(culled->getJustRemoved()), left);
    EXPECT_EQ(cellsOf(culled->getJustAdded()), right);
    EXPECT_EQ(notices, 16);
    EXPECT_EQ(culled->size(), 14u * 8u);

    // A still camera touches nothing.
    tiles().updateCulling();
    EXPECT_EQ(notices, 16);
    // The hooks refer to a local counter, and the fixture unloads the level after this body has
    // ended, so they are dropped here together with the filter.
    culled->onAdded = culled->onRemoved = nullptr;
    game.world().getFilterMgr().destroyFilter(culled);
}

TEST_F(TiledWorldTest, TileCellOperations) {
    Entity* tile = tiles().getTile(3, 4);
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tiles().getTileAt({3, 4}), tile);
    // Valid cells run from 0 to 29; each pair steps just outside one side of the level.
    for (auto [c, r] : {std::pair{-1, 0}, {0, -1}, {30, 0}, {0, 30}}) {
        EXPECT_EQ(tiles().getTile(c, r), nullptr);
        EXPECT_FALSE(tiles().setTile(c, r, tile));
        tiles().destroyTile(c, r, true); // nothing
    }
    tiles().destroyTile(3, 4, true);
    EXPECT_EQ(tiles().getTile(3, 4), nullptr);
    EXPECT_FALSE(game.world().getEntityMgr().isLive(tile));
    tiles().destroyTile(3, 4, true); // empty: nothing
    // Unlike destroyTile, takeTile empties the cell and hands the entity to the caller, which is
    // why it can be put back below.
    Entity* taken = tiles().takeTile(5, 5);
    EXPECT_NE(taken, nullptr);
    EXPECT_EQ(tiles().getTile(5, 5), nullptr);
    EXPECT_TRUE(tiles().setTile(5, 5, taken));
}

TEST_F(TiledWorldTest, ActorsTouchingTheVisibleAreaStayAndOthersAreParkedUntilItComesBack) {
    // The visible area is (8, 11)-(22, 19).
    Entity* touching = crate(22.0f, 12.0f);
    Entity* beyond = crate(22.001f, 12.0f);
    // The next three lie well outside the area and stay active all the same: one has a
    // LinearMoveCpt, one is a dead ghost and one has no culling box to compare.
    Entity* mover = crate(29.0f, 29.0f);
    mover->addComponent<LinearMoveCpt>();
    Entity* dead = crate(0.0f, 0.0f);
    dead->addComponent<GhostCpt>();
    DeadSystem::setDead(dead, true, 1000000);
    Entity* boxless = crate(0.0f, 29.0f);
    boxless->removeComponent<CullingCpt>();

    game.matchFrame();
    for (Entity* e : {touching, mover, dead, boxless}) {
        EXPECT_TRUE(isActive(e) && e->hasTag(kTagCulled)) << e;
        EXPECT_FALSE(grid().contains(e));
    }
    EXPECT_FALSE(isActive(beyond));
    EXPECT_FALSE(beyond->hasTag(kTagCulled));
    EXPECT_TRUE(grid().contains(beyond));
    EXPECT_EQ(std::count(game.views.released.begin(), game.views.released.end(), beyond), 1);

    // The area now reaches x = 23, so the crate at 22.001 overlaps it and comes back.
    camera().setPosition(camera().getPosition() + Vector2(1.0f, 0.0f));
    game.matchFrame();
    EXPECT_TRUE(isActive(beyond) && beyond->hasTag(kTagCulled));
    EXPECT_FALSE(grid().contains(beyond));

    // Back to the left: the crate at 22.001 is parked again, then stripped of Active it stays parked.
    camera().setPosition(camera().getPosition() + Vector2(-1.0f, 0.0f));
    game.matchFrame();
    ASSERT_TRUE(grid().contains(beyond));
    // The tag is taken off while the actor is parked. When the area returns, the grid gives back
    // only actors that still carry it.
    beyond->removeTag(kTagActive, true);
    camera().setPosition(camera().getPosition() + Vector2(1.0f, 0.0f));
    game.matchFrame();
    EXPECT_FALSE(isActive(beyond));
    EXPECT_TRUE(grid().contains(beyond));
}

TEST_F(TiledWorldTest, AnActorSpawnedOffScreenIsActivatedThenParkedInTheSameFrame) {
    // The actor is queued as spawned instead of made active, so the frame has to activate it
    // first. Its view is therefore created once and released once, and the queue ends up empty.
    Entity* far = game.factory().createActorAt(HashedName("crate").value, {2.0f, 2.0f});
    game.engine->addSpawnedActor(far);
    game.matchFrame();
    EXPECT_EQ(std::count(game.views.created.begin(), game.views.created.end(), far), 1);
    EXPECT_EQ(std::count(game.views.released.begin(), game.views.released.end(), far), 1);
    EXPECT_FALSE(isActive(far));
    EXPECT_TRUE(grid().contains(far));
    EXPECT_TRUE(game.engine->getSpawnedActors().empty());
}

TEST_F(TiledWorldTest, AnActorDestroyedWhileParkedLeavesTheGrid) {
    game.startPlay();
    Entity* marked = crate(2.0f, 2.0f);
    Entity* destroyedAtOnce = crate(3.0f, 2.0f);
    Entity* kept = crate(4.0f, 2.0f);
    game.matchFrame();
    // The count covers the three crates alone, as the tiles are not kept in the actor grid.
    ASSERT_EQ(grid().size(), 3u);

    // Deferred destruction: the mark leaves the entity parked, the destruction takes it out.
    game.engine->destroyActor(marked);
    game.matchFrame();
    EXPECT_TRUE(grid().contains(marked));
    game.matchFrame();
    EXPECT_FALSE(grid().contains(marked));
    // Destroyed at once by other code: the entity leaves the grid with its destruction notice.
    ActorFactory::destroyActor(destroyedAtOnce, true);
    // No frame runs in between, so the entity must have left the grid within the destroy call
    // itself.
    EXPECT_FALSE(grid().contains(destroyedAtOnce));
    EXPECT_TRUE(grid().contains(kept));
    // The level still holds one parked crate; the unload destroys it (the ASan build checks that
    // nothing freed is touched on the way).
    game.engine->unloadLevel();
    EXPECT_EQ(grid().size(), 0u);
    EXPECT_FALSE(game.world().getEntityMgr().isLive(kept));
}

TEST_F(TiledWorldTest, AMarkedTileLeavesItsCellWhenItIsDestroyed) {
    game.startPlay();
    // Cell (10, 12) lies inside the visible columns 8 to 21 and rows 11 to 18; cell (1, 1) does
    // not.
    Entity* visible = tiles().getTile(10, 12);
    Entity* hidden = tiles().getTile(1, 1);
    ASSERT_TRUE(visible->hasTag(kTagCulled));
    visible->addComponent<ViewLayerCpt>();
    for (Entity* tile : {visible, hidden}) game.engine->destroyActor(tile);
    // Two frames are needed because destroyActor only marks; the entity goes away in the second.
    game.frames(2);
    EXPECT_EQ(tiles().getTile(10, 12), nullptr);
    EXPECT_EQ(tiles().getTile(1, 1), nullptr);
    EXPECT_EQ(std::count(game.views.released.begin(), game.views.released.end(), visible), 1);
    EXPECT_EQ(std::count(game.views.released.begin(), game.views.released.end(), hidden), 0);
    // The unload destroys the other tiles only (the ASan build checks it).
    game.engine->unloadLevel();
}

TEST_F(TiledWorldTest, LevelStartTagsOnlyTheVisibleTilesAndUntagsParkedActors) {
    size_t culled = 0;
    for (int32_t r = 0; r < 30; ++r) {
        for (int32_t c = 0; c < 30; ++c) culled += tiles().getTile(c, r)->hasTag(kTagCulled);
    }
    EXPECT_EQ(culled, 14u * 8u);
    Entity* parked = crate(2.0f, 2.0f);
    game.matchFrame();
    ASSERT_TRUE(grid().contains(parked));
    // The tag is forced onto a parked actor, a state culling does not leave behind, to show that
    // the level start takes it off again.
    parked->addTag(kTagCulled, true);
    game.engine->startLevel();
    EXPECT_FALSE(parked->hasTag(kTagCulled));
}

// The grid itself: the entries a rectangle finds, and erasing during a query.
TEST(ActorGridTest, QueriesFindStoredBoxesOverlappingTheRectangle) {
    GameTestWorld game;
    ActorGrid grid;
    // The bounds are 10 x 10, yet one box below lies wholly outside and another reaches past them;
    // both must still be found by queries that touch them.
    grid.setBounds(10, 10);
    std::vector<Entity*> e;
    const AARectangle boxes[] = {
        {1.0f, 1.0f, 2.0f, 2.0f},
        {4.5f, 4.5f, 7.5f, 5.0f},
        {-3.0f, -3.0f, -2.0f, -2.0f},
        {9.5f, 9.5f, 30.0f, 30.0f},
        {5.0f, 1.0f, 6.0f, 2.0f},
    };
    for (const AARectangle& box : boxes) {
        e.push_back(game.world().createEntity());
        grid.add(box, e.back());
    }
    struct Case {
        AARectangle rect;
        std::set<size_t> found;
    };
    const Case cases[] = {
        {{0.0f, 0.0f, 10.0f, 10.0f}, {0, 1, 3, 4}},
        {{2.0f, 2.0f, 3.0f, 3.0f}, {0}},     // touching counts
        {{6.0f, 4.0f, 7.0f, 4.9f}, {1}},     // a box stored left of the rectangle
        {{-5.0f, -5.0f, -2.5f, -2.5f}, {2}}, // outside the level
        {{20.0f, 20.0f, 21.0f, 21.0f}, {3}},
        {{7.6f, 0.0f, 9.0f, 4.0f}, {}},
    };
    // The pointer found is turned into its index in the list of boxes. In the third case box 1
    // begins at x = 4.5, left of the query's 6, so a query has to look beyond the cells its own
    // rectangle covers.
    for (const Case& c : cases) {
        std::set<size_t> found;
        for (ActorGrid::Query q = grid.query(c.rect); !q.isEnd(); q.next()) {
            found.insert(static_cast<size_t>(std::find(e.begin(), e.end(), q.current()) - e.begin()));
        }
        EXPECT_EQ(found, c.found) << c.rect.minX << "," << c.rect.minY;
    }
    // Erasing while querying goes on with the following entries.
    size_t erased = 0;
    // The loop has no call to next because erase moves the query on; calling both would skip
    // entries. Boxes 0, 1, 3 and 4 are erased, and box 2 remains since it lies outside the
    // rectangle.
    for (ActorGrid::Query q = grid.query({0.0f, 0.0f, 10.0f, 10.0f}); !q.isEnd(); ++erased) grid.erase(q);
    EXPECT_EQ(erased, 4u);
    EXPECT_EQ(grid.size(), 1u);
    EXPECT_TRUE(grid.contains(e[2]));
    EXPECT_TRUE(grid.remove(e[2]));
    EXPECT_FALSE(grid.remove(e[2]));
}

} // namespace
