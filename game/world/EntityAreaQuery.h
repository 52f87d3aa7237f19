#pragma once
// Which entities lie in a rectangle, across the three places where entities live during play: the
// active-actor list, the entity grid of parked actors and (for EntityAreaQuery) the tiles of the
// tiled world. The queries are forward iterators over those places, used like begin and end
// iterators; they allocate nothing and must not outlive a change to the places they walk.
//
//     for (EntityAreaQuery q = EntityAreaQuery::begin(rect, false); !q.isDone(); q.next()) use(q.current());

#include "engine/core/math/AARectangle.h"
#include "game/world/ActorGrid.h"
#include "game/world/Vector2i.h"

#include <cstddef>
#include <cstdint>

namespace Kesto {
class Entity;
}

class WorldEngine;
class TiledWorld;

// An area to query.
struct EntityArea {
    WorldEngine* engine = nullptr;
    Kesto::AARectangle rect;
    bool inclusive = false;

    // The unit square of a cell, not inclusive, over the one game engine.
    static EntityArea ofCell(const Vector2i& cell);
};

// A position in the game engine's active-actor list that rests only on matching actors.
struct ActorStagePosition {
    WorldEngine* engine = nullptr;
    size_t position = 0;
    Kesto::AARectangle rect;
    bool inclusive = false;

    bool isEnd() const;
    // The next matching actor from position on (itself included), or the end.
    void settle();
    bool operator==(const ActorStagePosition& o) const;
};

// Active actors, then parked actors, whose world bounding box overlaps the rectangle (touching
// edges only when inclusive). An actor is yielded once.
class ActorAreaQuery {
public:
    ActorAreaQuery() = default;
    static ActorAreaQuery begin(const Kesto::AARectangle& rect, bool inclusive);
    static ActorAreaQuery begin(const EntityArea& area) { return beginIn(area.engine, area.rect, area.inclusive); }
    static ActorAreaQuery beginIn(WorldEngine* engine, const Kesto::AARectangle& rect, bool inclusive);
    static ActorAreaQuery end();
    static ActorAreaQuery endIn(WorldEngine* engine);

    // The entity at a position that is not the end.
    Kesto::Entity* current() const;
    void next();
    bool equals(const ActorAreaQuery& o) const { return m_actors == o.m_actors && m_grid.equals(o.m_grid); }
    bool isEnd() const { return m_actors.isEnd() && m_grid.isEnd(); }

protected:
    WorldEngine* m_engine = nullptr;
    ActorStagePosition m_actors;
    ActorGrid::RectIterator m_grid;
    Kesto::AARectangle m_rect;
    bool m_inclusive = false;
};

// ActorAreaQuery, then every tile of the cells the rectangle covers (no overlap test), row by
// row. A rectangle that covers no cell of the level yields no tile.
class EntityAreaQuery : public ActorAreaQuery {
public:
    EntityAreaQuery() = default;
    static EntityAreaQuery begin(const Kesto::AARectangle& rect, bool inclusive);
    static EntityAreaQuery begin(const EntityArea& area) { return beginIn(area.engine, area.rect, area.inclusive); }
    static EntityAreaQuery beginIn(WorldEngine* engine, const Kesto::AARectangle& rect, bool inclusive);
    static EntityAreaQuery end();
    static EntityAreaQuery endIn(WorldEngine* engine);
    // The actor stage alone: on the first matching active actor, or at the list's end.
    static ActorStagePosition beginActors(WorldEngine* engine, const Kesto::AARectangle& rect, bool inclusive);

    Kesto::Entity* current() const;
    void next();
    // Every stage exhausted.
    bool isDone() const { return isEnd() && (m_col < 0 || m_row < 0); }
    bool equals(const EntityAreaQuery& o) const {
        return ActorAreaQuery::equals(o) && m_tiles == o.m_tiles && m_col == o.m_col && m_row == o.m_row;
    }

    struct CellRange {
        int32_t minCol = 0, minRow = 0, maxCol = -1, maxRow = -1;
        bool isEmpty() const { return minCol > maxCol || minRow > maxRow; }
    };
    // The cells whose unit square overlaps the rectangle in the closed (inclusive) or open sense,
    // clamped into a level of width x height; empty when the rectangle covers no cell of it.
    static CellRange cellRange(const Kesto::AARectangle& rect, bool inclusive, int32_t width, int32_t height);

private:
    // Steps the current cell once (row by row; (-1, -1) past the range).
    void stepCell();
    // From the current cell on (itself included), the first cell that holds a tile.
    void skipEmptyCells();

    TiledWorld* m_tiles = nullptr;
    CellRange m_range;
    int32_t m_col = -1;
    int32_t m_row = -1;
};
