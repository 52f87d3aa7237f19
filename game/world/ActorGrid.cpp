/*
 * Files each parked entity under a single cell and answers rectangle queries by walking a range of
 * cells. The map m_cellOf remembers the cell of each entity, so a removal searches one cell only;
 * it has to change together with m_cells. A Query filters by the stored boxes, and a RectIterator
 * narrows its results by the entities' present boxes. Positions are plain indices, so changing the
 * grid during a walk can shift entries under it; erase with the query itself keeps that walk
 * valid.
 */
#include "game/world/ActorGrid.h"

#include "engine/ecs/Entity.h"
#include "game/world/ActorBounds.h"
#include "game/world/ActorFactory.h"
#include "game/world/GameTags.h"

#include <algorithm>

using namespace Kesto;

namespace {

// The cell of a coordinate in [0, count - 1]; values below 0 (and NaN) give 0, values of count or
// more give count - 1.
int32_t clampCell(float v, int32_t count) {
    // Written as a negation so that NaN lands here too; converting NaN to an integer is undefined.
    if (!(v >= 0.0f)) return 0;
    if (v >= static_cast<float>(count)) return count - 1;
    return std::min(static_cast<int32_t>(v), count - 1);
}

} // namespace

// --- Query -----------------------------------------------------------------------------------

ActorGrid::Query::Query(const ActorGrid* grid, const AARectangle& rect) : m_grid(grid), m_rect(rect) {
    // Only the min side is widened, because entries are filed by their min corner. With a widest
    // box of 3, a query from x = 10 starts at column 7, where a box from 7.5 to 10.5 is filed.
    m_minCol = grid->columnOf(rect.minX - grid->m_maxBoxWidth);
    m_maxCol = grid->columnOf(rect.maxX);
    m_minRow = grid->rowOf(rect.minY - grid->m_maxBoxHeight);
    m_maxRow = grid->rowOf(rect.maxY);
    // An empty range leaves the position at its default, which is the end.
    if (m_minCol > m_maxCol || m_minRow > m_maxRow) return;
    m_position.cell = m_minCol + m_minRow * grid->m_width;
    m_position.slot = 0;
    settle();
}

Entity* ActorGrid::Query::current() const {
    return m_grid->m_cells[static_cast<size_t>(m_position.cell)][static_cast<size_t>(m_position.slot)].entity;
}

void ActorGrid::Query::settle() {
    while (!m_position.isEnd()) {
        const std::vector<Entry>& entries = m_grid->m_cells[static_cast<size_t>(m_position.cell)];
        while (static_cast<size_t>(m_position.slot) < entries.size()) {
            const Entry& e = entries[static_cast<size_t>(m_position.slot)];
            if (!(e.minX > m_rect.maxX || e.maxX < m_rect.minX || e.minY > m_rect.maxY || e.maxY < m_rect.minY)) return;
            ++m_position.slot;
        }
        // Next cell of the range, row by row.
        int32_t col = m_position.cell % m_grid->m_width + 1;
        int32_t row = m_position.cell / m_grid->m_width;
        if (col > m_maxCol) {
            col = m_minCol;
            ++row;
        }
        m_position.slot = 0;
        // With columns 2 to 4 in a grid 10 wide, cell 14 (column 4, row 1) is followed by cell 22
        // (column 2, row 2).
        m_position.cell = row > m_maxRow ? -1 : col + row * m_grid->m_width;
    }
}

void ActorGrid::Query::next() {
    if (isEnd()) return;
    ++m_position.slot;
    settle();
}

// --- RectIterator ----------------------------------------------------------------------------

ActorGrid::RectIterator::RectIterator(const Query& query, const AARectangle& rect, bool inclusive)
    : m_query(query), m_rect(rect), m_inclusive(inclusive) {
    skip();
}

// The entity may have moved or changed since it was parked, so its present box is tested as well
// as the stored one.
void ActorGrid::RectIterator::skip() {
    while (!m_query.isEnd() && !isEntityInRect(m_query.current(), m_rect, m_inclusive)) m_query.next();
}

void ActorGrid::RectIterator::next() {
    m_query.next();
    skip();
}

// --- ActorGrid ------------------------------------------------------------------------------

void ActorGrid::setBounds(int32_t width, int32_t height) {
    // Cell indices depend on the width, so old entries cannot be carried over to the new size.
    clear();
    m_width = std::max(width, 1);
    m_height = std::max(height, 1);
    m_cells.assign(static_cast<size_t>(m_width) * static_cast<size_t>(m_height), {});
}

int32_t ActorGrid::columnOf(float x) const { return clampCell(x, m_width); }
int32_t ActorGrid::rowOf(float y) const { return clampCell(y, m_height); }

void ActorGrid::add(const AARectangle& box, Entity* entity) {
    if (!entity) return;
    // Keeps an entity to one entry. Without this, emplace would leave the old cell in the map and
    // the new entry could not be found for removal.
    remove(entity);
    const int32_t cell = columnOf(box.minX) + rowOf(box.minY) * m_width;
    m_cells[static_cast<size_t>(cell)].push_back({box.minX, box.minY, box.maxX, box.maxY, entity});
    m_cellOf.emplace(entity, cell);
    // Boxes of no finite size widen nothing (a NaN box overlaps no rectangle).
    const float w = box.maxX - box.minX, h = box.maxY - box.minY;
    // Removals do not shrink these maxima; a query may then visit more cells than needed but
    // misses none.
    if (w > m_maxBoxWidth) m_maxBoxWidth = w;
    if (h > m_maxBoxHeight) m_maxBoxHeight = h;
}

void ActorGrid::eraseAt(int32_t cell, int32_t slot) {
    std::vector<Entry>& entries = m_cells[static_cast<size_t>(cell)];
    // Must come before the overwrite, since the entity is read from the slot. The last entry then
    // fills the gap, so order within a cell is not kept; its map entry stays right because the map
    // holds the cell and not the slot.
    m_cellOf.erase(entries[static_cast<size_t>(slot)].entity);
    entries[static_cast<size_t>(slot)] = entries.back();
    entries.pop_back();
}

void ActorGrid::erase(Query& query) {
    if (query.isEnd()) return;
    eraseAt(query.m_position.cell, query.m_position.slot);
    // The slot now holds the cell's former last entry (or lies past the end).
    query.settle();
}

bool ActorGrid::remove(Entity* entity) {
    auto it = m_cellOf.find(entity);
    if (it == m_cellOf.end()) return false;
    const std::vector<Entry>& entries = m_cells[static_cast<size_t>(it->second)];
    for (size_t slot = 0; slot < entries.size(); ++slot) {
        if (entries[slot].entity == entity) {
            // The cell is passed by value, as eraseAt removes the map entry that the iterator
            // points to.
            eraseAt(it->second, static_cast<int32_t>(slot));
            return true;
        }
    }
    m_cellOf.erase(it);
    return false;
}

void ActorGrid::clear() {
    for (std::vector<Entry>& entries : m_cells) entries.clear();
    m_cellOf.clear();
    m_maxBoxWidth = m_maxBoxHeight = 0.0f;
}

void ActorGrid::destroyAll(bool notify) {
    // The entries leave the grid first: a destruction may ask the grid to forget its entity.
    std::vector<Entity*> active;
    for (const std::vector<Entry>& entries : m_cells) {
        for (const Entry& e : entries) {
            if (e.entity->hasTag(kTagActive)) active.push_back(e.entity);
        }
    }
    clear();
    for (Entity* entity : active) ActorFactory::destroyActor(entity, notify);
}

ActorGrid::RectIterator ActorGrid::beginRect(const AARectangle& rect, bool inclusive) const {
    return RectIterator(query(rect), rect, inclusive);
}
