#pragma once
// The actor grid: actors parked away from the screen, each stored with the box it had when it was
// parked, in a uniform grid of 1 x 1 cells over the level. An entry sits in the cell of its box's
// min corner (clamped into the grid); a rectangle query visits the cells from the rectangle's min
// corner less the widest stored box to its max corner, so it finds every stored box that overlaps
// the rectangle and visits only the cells around it.

#include "engine/core/math/AARectangle.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace Kesto {
class Entity;
}

class ActorGrid {
public:
    // A place in the grid: a cell index and a slot of that cell; cell -1 is the end.
    struct Position {
        int32_t cell = -1;
        int32_t slot = 0;
        bool isEnd() const { return cell < 0; }
        bool operator==(const Position& o) const { return isEnd() ? o.isEnd() : cell == o.cell && slot == o.slot; }
    };

    // The entries whose stored box overlaps a rectangle (touching edges count).
    class Query {
    public:
        Query() = default;
        bool isEnd() const { return m_position.isEnd(); }
        Position getPosition() const { return m_position; }
        // The entity at the position; only at positions that are not the end.
        Kesto::Entity* current() const;
        void next();

    private:
        friend class ActorGrid;
        Query(const ActorGrid* grid, const Kesto::AARectangle& rect);
        // From the position on (itself included), the first entry that overlaps, or the end.
        void settle();

        const ActorGrid* m_grid = nullptr;
        Kesto::AARectangle m_rect;
        int32_t m_minCol = 0, m_maxCol = -1, m_minRow = 0, m_maxRow = -1;
        Position m_position;
    };

    // The entries whose entity's world bounding box overlaps a rectangle (isEntityInRect with the
    // inclusive flag); those found by a Query over the same rectangle only.
    class RectIterator {
    public:
        RectIterator() = default;
        bool isEnd() const { return m_query.isEnd(); }
        Position getPosition() const { return m_query.getPosition(); }
        Kesto::Entity* current() const { return m_query.current(); }
        void next();
        bool equals(const RectIterator& o) const { return getPosition() == o.getPosition(); }

    private:
        friend class ActorGrid;
        RectIterator(const Query& query, const Kesto::AARectangle& rect, bool inclusive);
        void skip();

        Query m_query;
        Kesto::AARectangle m_rect;
        bool m_inclusive = false;
    };

    ActorGrid() = default;
    ActorGrid(const ActorGrid&) = delete;
    ActorGrid& operator=(const ActorGrid&) = delete;

    // Empties the grid and sizes it for a world of width x height cells (at least one cell).
    void setBounds(int32_t width, int32_t height);
    int32_t getWidth() const { return m_width; }
    int32_t getHeight() const { return m_height; }

    // Stores the entity with the box (an entity stored already moves to the new box).
    void add(const Kesto::AARectangle& box, Kesto::Entity* entity);
    // Removes the entry at the query's position; the query then rests on the next entry that
    // overlaps its rectangle, or at the end.
    void erase(Query& query);
    // Removes the entity wherever it is stored; false when it is not stored.
    bool remove(Kesto::Entity* entity);
    bool contains(const Kesto::Entity* entity) const { return m_cellOf.count(const_cast<Kesto::Entity*>(entity)) != 0; }
    size_t size() const { return m_cellOf.size(); }
    // Drops every entry.
    void clear();
    // Destroys (through the actor factory, with the notify flag) every stored entity that carries
    // Active, then drops every entry; entities without Active are only dropped.
    void destroyAll(bool notify);

    Query query(const Kesto::AARectangle& rect) const { return Query(this, rect); }
    RectIterator beginRect(const Kesto::AARectangle& rect, bool inclusive) const;
    static RectIterator end() { return RectIterator(); }

private:
    struct Entry {
        float minX, minY, maxX, maxY;
        Kesto::Entity* entity;
    };

    int32_t columnOf(float x) const;
    int32_t rowOf(float y) const;
    void eraseAt(int32_t cell, int32_t slot);

    int32_t m_width = 1;
    int32_t m_height = 1;
    // The widest and the highest box stored since the grid was emptied.
    float m_maxBoxWidth = 0.0f;
    float m_maxBoxHeight = 0.0f;
    std::vector<std::vector<Entry>> m_cells = std::vector<std::vector<Entry>>(1);
    std::unordered_map<Kesto::Entity*, int32_t> m_cellOf;
};
