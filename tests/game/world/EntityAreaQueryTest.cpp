/*
 * Tests the search for entities in a rectangle, first as arithmetic and then on a loaded level.
 * cellRange() turns a rectangle into a block of tile cells; the queries then walk active actors,
 * entities parked in the actor grid and, for EntityAreaQuery, the tiles of that block. An
 * inclusive search accepts things that merely touch the rectangle, an open one needs a real
 * overlap. The fixture loads a level before each test, and its helpers collect a whole walk into a
 * vector so that order can be compared too.
 */
#include "support/GameTestWorld.h"

#include "game/world/BoundingBoxComponents.h"
#include "game/world/EntityAreaQuery.h"
#include "game/world/TiledWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

using namespace Kesto;
using KestoTest::GameTestWorld;
using KestoTest::TestLevel;

namespace {

using Range = EntityAreaQuery::CellRange;

// Two empty ranges count as equal whatever their bounds are, since emptiness can be expressed by
// many combinations of corners. The corners matter only when both ranges hold cells.
bool sameRange(const Range& a, const Range& b) {
    if (a.isEmpty() || b.isEmpty()) return a.isEmpty() && b.isEmpty();
    return a.minCol == b.minCol && a.minRow == b.minRow && a.maxCol == b.maxCol && a.maxRow == b.maxRow;
}

TEST(EntityAreaCellRangeTest, CellsWhoseSquareOverlapsTheRectangleInTheSameSenseAsActors) {
    struct Case {
        AARectangle rect;
        bool inclusive;
        Range expected;
    };
    // The expected value of the rows without cells relies on a default CellRange being empty.
    const Range none;
    // Cell (c, r) covers c to c + 1 and r to r + 1. The rectangle 2 to 3 touches cell 1 at x = 2
    // and cell 3 at x = 3, so the inclusive range is 1 to 3 and the open one just 2. With 2.5 to
    // 3.5 no edge lies on a cell border, and both give 2 to 3. The clamped row covers rows 8 to
    // 11, of which 8 and 9 exist.
    const Case cases[] = {
        {{2.0f, 2.0f, 3.0f, 3.0f}, true, {1, 1, 3, 3}},
        {{2.0f, 2.0f, 3.0f, 3.0f}, false, {2, 2, 2, 2}},
        {{2.5f, 2.5f, 3.5f, 3.5f}, true, {2, 2, 3, 3}},
        {{2.5f, 2.5f, 3.5f, 3.5f}, false, {2, 2, 3, 3}},
        {{-4.0f, 8.5f, 3.0f, 12.0f}, false, {0, 8, 2, 9}}, // clamped into the level
        {{0.0f, 0.0f, 10.0f, 10.0f}, true, {0, 0, 9, 9}},
        // Covering no cell of the level: nothing, not the nearest edge.
        {{-3.0f, 2.0f, -1.0f, 3.0f}, true, none},
        {{-3.0f, 2.0f, 0.0f, 3.0f}, false, none},
        {{11.0f, 11.0f, 12.0f, 12.0f}, false, none},
        {{10.0f, 2.0f, 12.0f, 3.0f}, false, none},
        {{2.0f, 2.0f, 2.0f, 3.0f}, false, none}, // no extent in the open sense
        {{NAN, 2.0f, 3.0f, 3.0f}, true, none},
    };
    for (const Case& c : cases) {
        const Range r = EntityAreaQuery::cellRange(c.rect, c.inclusive, 10, 10);
        EXPECT_TRUE(sameRange(r, c.expected)) << c.rect.minX << "," << c.rect.minY << "-" << c.rect.maxX << "," << c.rect.maxY
                                              << (c.inclusive ? " inclusive" : "") << ": " << r.minCol << "," << r.minRow << "-"
                                              << r.maxCol << "," << r.maxRow;
    }
}

// A 10 x 10 level with a tile in every cell but (5, 5), loaded; actors carry a transform and a
// bounding box.
class EntityAreaQueryTest : public testing::Test {
protected:
    EntityAreaQueryTest() : level(10, 10) {
        game.makeLayout("CameraModifier");
        game.makeLayout("bg");
        Entity* tile = game.makePrototype("wall");
        // The tag sends the loaded copies into the tiled world; without it they would not be found
        // as tiles.
        tile->addTag(kTagTile, false);
        const size_t layer = level.addLayer(LevelLayout::kLayerLD);
        for (int32_t row = 0; row < 10; ++row) {
            for (int32_t col = 0; col < 10; ++col) {
                // The hole at (5, 5) gives the tile walk an empty cell to step over.
                if (col != 5 || row != 5) level.set(layer, col, row, tile);
            }
        }
        game.engine->setLevel(&level);
        game.engine->loadLevel(0, nullptr, 1.0f);
        // The camera modifier made at load is an actor without a box: it never matches.
    }
    // The engine keeps a pointer to the level, and level, declared after game, is destroyed before
    // it. Unloading in the destructor's body happens while both still exist.
    ~EntityAreaQueryTest() override { game.engine->unloadLevel(); }

    // An entity with its box [x0, x1] x [y0, y1] (position at the min corner).
    Entity* boxed(float x0, float y0, float x1, float y1) {
        Entity* e = game.world().createEntity();
        e->addComponent<TransformCpt>()->setPosition({x0, y0});
        // The component's box is relative to the position. For 1.5 to 2.5 the position is 1.5 and
        // the box runs from 0 to 1.
        e->addComponent<BoundingBoxCpt>()->box = AARectangle(0.0f, 0.0f, x1 - x0, y1 - y0);
        return e;
    }
    Entity* active(float x0, float y0, float x1, float y1) {
        Entity* e = boxed(x0, y0, x1, y1);
        game.engine->activateActor(e, true);
        return e;
    }
    // Adds the entity to the actor grid without activating it. The grid takes the rectangle in
    // level coordinates, unlike the box of the component.
    Entity* parked(float x0, float y0, float x1, float y1) {
        Entity* e = boxed(x0, y0, x1, y1);
        game.engine->getActorGrid().add(AARectangle(x0, y0, x1, y1), e);
        return e;
    }
    std::vector<Entity*> actors(const EntityArea& area) {
        std::vector<Entity*> found;
        for (ActorAreaQuery q = ActorAreaQuery::begin(area); !q.equals(ActorAreaQuery::end()); q.next()) found.push_back(q.current());
        return found;
    }
    std::vector<Entity*> entities(const AARectangle& rect, bool inclusive) {
        std::vector<Entity*> found;
        for (EntityAreaQuery q = EntityAreaQuery::begin(rect, inclusive); !q.isDone(); q.next()) found.push_back(q.current());
        return found;
    }
    // Keeps the order of the given cells, written as column and row, so the result can be compared
    // with a walk directly.
    std::vector<Entity*> tilesOf(std::initializer_list<std::pair<int32_t, int32_t>> cells) {
        std::vector<Entity*> found;
        for (auto [c, r] : cells) found.push_back(game.engine->getTiledWorld()->getTile(c, r));
        return found;
    }

    GameTestWorld game;
    TestLevel level;
};

// The cell covers x from 3 to 4. One neighbour ends at 3 and the other begins at 4, so both only
// share an edge with it.
TEST_F(EntityAreaQueryTest, OfCellMissesANeighbourThatOnlyTouchesIt) {
    Entity* neighbour = active(2.0f, 4.0f, 3.0f, 5.0f);
    Entity* parkedNeighbour = parked(4.0f, 4.0f, 5.0f, 5.0f);
    EntityArea area = EntityArea::ofCell({3, 4});
    EXPECT_EQ(area.rect, AARectangle(3.0f, 4.0f, 4.0f, 5.0f));
    EXPECT_FALSE(area.inclusive);
    EXPECT_EQ(area.engine, game.engine.get());
    EXPECT_TRUE(actors(area).empty());
    area.inclusive = true;
    EXPECT_EQ(actors(area), (std::vector<Entity*>{neighbour, parkedNeighbour}));
}

TEST_F(EntityAreaQueryTest, TileStageWalksTheCellRangeRowByRowSkippingEmptyCells) {
    EXPECT_EQ(entities({2.0f, 2.0f, 3.0f, 3.0f}, true),
              tilesOf({{1, 1}, {2, 1}, {3, 1}, {1, 2}, {2, 2}, {3, 2}, {1, 3}, {2, 3}, {3, 3}}));
    EXPECT_EQ(entities({2.0f, 2.0f, 3.0f, 3.0f}, false), tilesOf({{2, 2}}));
    // The open rectangle overlaps four cells, but (5, 5) holds no tile, which leaves three.
    EXPECT_EQ(entities({4.5f, 4.5f, 5.5f, 5.5f}, false), tilesOf({{4, 4}, {5, 4}, {4, 5}}));
    // Wholly outside the level: nothing (the edge tiles are not yielded).
    EXPECT_TRUE(entities({-3.0f, -3.0f, -1.0f, -1.0f}, true).empty());
    EXPECT_TRUE(entities({12.0f, 3.0f, 13.0f, 4.0f}, false).empty());
    // Only the empty cell: done at its begin, and equal to the end.
    const EntityAreaQuery q = EntityAreaQuery::begin({5.25f, 5.25f, 5.75f, 5.75f}, false);
    EXPECT_TRUE(q.isDone());
    EXPECT_TRUE(q.equals(EntityAreaQuery::end()));
}

TEST_F(EntityAreaQueryTest, ActorsComeFirstThenParkedEntitiesThenTilesEachOnce) {
    Entity* a = active(2.2f, 2.2f, 2.8f, 2.8f);
    Entity* outside = active(7.0f, 7.0f, 8.0f, 8.0f);
    Entity* b = active(1.5f, 1.5f, 2.5f, 2.5f);
    Entity* p = parked(2.0f, 2.1f, 2.9f, 2.9f);
    // An active actor without a box must not be returned; if it were, the count below would be 5.
    Entity* noBox = game.world().createEntity();
    game.engine->activateActor(noBox, true);
    const std::vector<Entity*> found = entities({2.0f, 2.0f, 3.0f, 3.0f}, false);
    ASSERT_EQ(found.size(), 4u);
    EXPECT_EQ(found[0], a);
    EXPECT_EQ(found[1], b);
    EXPECT_EQ(found[2], p);
    EXPECT_EQ(found[3], game.engine->getTiledWorld()->getTile(2, 2));
    EXPECT_EQ(std::count(found.begin(), found.end(), outside), 0);
    // Copies walk on their own, and an exhausted walk equals the end.
    EntityAreaQuery q = EntityAreaQuery::begin({2.0f, 2.0f, 3.0f, 3.0f}, false);
    // The copy is taken before the first step and must stay on a while q moves on to b.
    EntityAreaQuery copy = q;
    q.next();
    EXPECT_EQ(copy.current(), a);
    EXPECT_EQ(q.current(), b);
    EXPECT_FALSE(q.equals(copy));
    // q stands on b, so three steps take it past p and past the tile, the last of the four
    // results.
    for (int i = 0; i < 3; ++i) q.next();
    EXPECT_TRUE(q.isDone());
    EXPECT_TRUE(q.equals(EntityAreaQuery::end()));
}

} // namespace
