/*
 * Walks the entities of a rectangle in stages: active actors, then the actor grid, then, for the
 * wider query, the tiles. Each stage is positioned when the query begins, and next advances the
 * first one that is not exhausted. Actors are tested against the rectangle one by one, while tiles
 * come from a cell range computed once. The queries keep list indices and pointers into the
 * engine, so the engine and its tiled world must outlive them.
 */
#include "game/world/EntityAreaQuery.h"

#include "engine/ecs/Entity.h"
#include "game/world/ActorBounds.h"
#include "game/world/WorldEngine.h"
#include "game/world/TiledWorld.h"

#include <algorithm>
#include <cmath>

using namespace Kesto;

// --- EntityArea ------------------------------------------------------------------------------

EntityArea EntityArea::ofCell(const Vector2i& cell) {
    // Cell (3, 5) becomes the rectangle from (3, 5) to (4, 6); as it is not inclusive, actors that
    // merely touch its edges from a neighbouring cell are left out.
    EntityArea area;
    area.engine = WorldEngine::getInstance();
    const float x = static_cast<float>(cell.x), y = static_cast<float>(cell.y);
    area.rect = AARectangle(x, y, x + 1.0f, y + 1.0f);
    area.inclusive = false;
    return area;
}

// --- Actor stage -----------------------------------------------------------------------------

bool ActorStagePosition::isEnd() const { return !engine || position >= engine->getActiveActors().size(); }

// Calling this on a matching actor changes nothing, so whoever wants the next one must increment
// the position first.
void ActorStagePosition::settle() {
    if (!engine) return;
    const std::vector<Entity*>& actors = engine->getActiveActors();
    while (position < actors.size() && !isEntityInRect(actors[position], rect, inclusive)) ++position;
}

bool ActorStagePosition::operator==(const ActorStagePosition& o) const {
    // All exhausted positions are equal, whatever their engine or rectangle, which lets a walk be
    // compared with an end that knows no rectangle.
    if (isEnd() || o.isEnd()) return isEnd() && o.isEnd();
    return engine == o.engine && position == o.position;
}

// --- ActorAreaQuery --------------------------------------------------------------------------

ActorAreaQuery ActorAreaQuery::begin(const AARectangle& rect, bool inclusive) {
    return beginIn(WorldEngine::getInstance(), rect, inclusive);
}

ActorAreaQuery ActorAreaQuery::beginIn(WorldEngine* engine, const AARectangle& rect, bool inclusive) {
    ActorAreaQuery q;
    q.m_engine = engine;
    q.m_actors = EntityAreaQuery::beginActors(engine, rect, inclusive);
    if (engine) q.m_grid = engine->getActorGrid().beginRect(rect, inclusive);
    q.m_rect = rect;
    q.m_inclusive = inclusive;
    return q;
}

ActorAreaQuery ActorAreaQuery::end() { return endIn(WorldEngine::getInstance()); }

ActorAreaQuery ActorAreaQuery::endIn(WorldEngine* engine) {
    ActorAreaQuery q;
    q.m_engine = engine;
    q.m_actors.engine = engine;
    q.m_actors.position = engine ? engine->getActiveActors().size() : 0;
    q.m_grid = ActorGrid::end();
    return q;
}

Entity* ActorAreaQuery::current() const {
    return !m_actors.isEnd() ? m_engine->getActiveActors()[m_actors.position] : m_grid.current();
}

// The grid iterator already rests on its first match from the start, so nothing needs doing when
// the actor list runs out.
void ActorAreaQuery::next() {
    if (!m_actors.isEnd()) {
        ++m_actors.position;
        m_actors.settle();
    } else if (!m_grid.isEnd()) {
        m_grid.next();
    }
}

// --- EntityAreaQuery -------------------------------------------------------------------------

namespace {

// v truncated toward zero, and whether v is a whole number; false for values out of reach of a
// level (NaN, infinities, beyond +-2^30).
bool truncate(float v, int64_t& truncated, bool& whole) {
    constexpr float kLimit = 1073741824.0f;
    // Checked before the cast, because converting NaN or an out-of-range float to an integer is
    // undefined. Large values and infinities are pinned to the limit and still succeed; NaN alone
    // fails.
    if (!(v > -kLimit && v < kLimit)) {
        truncated = v > 0.0f ? static_cast<int64_t>(kLimit) : -static_cast<int64_t>(kLimit);
        whole = false;
        return !std::isnan(v);
    }
    truncated = static_cast<int64_t>(v);
    whole = std::trunc(v) == v;
    return true;
}

} // namespace

// Whole-number edges decide the difference between the two senses. For x from 2 to 4, the open
// sense gives columns 2 to 3, and the inclusive sense gives 1 to 4, because columns 1 and 4 touch
// the edges. For x from 1.5 to 3.2 both give 1 to 3.
EntityAreaQuery::CellRange EntityAreaQuery::cellRange(const AARectangle& rect, bool inclusive, int32_t width, int32_t height) {
    CellRange range;
    int64_t x0, y0, x1, y1;
    bool wx0, wy0, wx1, wy1;
    if (!truncate(rect.minX, x0, wx0) || !truncate(rect.minY, y0, wy0) || !truncate(rect.maxX, x1, wx1) ||
        !truncate(rect.maxY, y1, wy1) || width <= 0 || height <= 0) {
        // The default range has its maximum below its minimum and so counts as empty.
        return range;
    }
    int64_t minCol = x0, minRow = y0, maxCol = x1, maxRow = y1;
    if (inclusive) {
        if (wx0) --minCol;
        if (wy0) --minRow;
    } else {
        if (wx1) --maxCol;
        if (wy1) --maxRow;
    }
    // A rectangle that covers no cell of the level (wholly outside it, or of no extent in the
    // open sense) yields no tile rather than the tiles of the nearest edge.
    if (minCol > maxCol || minRow > maxRow || maxCol < 0 || maxRow < 0 || minCol >= width || minRow >= height) return range;
    // Clamping follows the rejection above; done earlier, it would pull a range outside the level
    // onto its edge cells.
    range.minCol = static_cast<int32_t>(std::clamp<int64_t>(minCol, 0, width - 1));
    range.maxCol = static_cast<int32_t>(std::clamp<int64_t>(maxCol, 0, width - 1));
    range.minRow = static_cast<int32_t>(std::clamp<int64_t>(minRow, 0, height - 1));
    range.maxRow = static_cast<int32_t>(std::clamp<int64_t>(maxRow, 0, height - 1));
    return range;
}

ActorStagePosition EntityAreaQuery::beginActors(WorldEngine* engine, const AARectangle& rect, bool inclusive) {
    ActorStagePosition stage;
    stage.engine = engine;
    stage.rect = rect;
    stage.inclusive = inclusive;
    stage.settle();
    return stage;
}

EntityAreaQuery EntityAreaQuery::begin(const AARectangle& rect, bool inclusive) {
    return beginIn(WorldEngine::getInstance(), rect, inclusive);
}

EntityAreaQuery EntityAreaQuery::beginIn(WorldEngine* engine, const AARectangle& rect, bool inclusive) {
    EntityAreaQuery q;
    // Assigns the base part alone; the tile fields are filled in below.
    static_cast<ActorAreaQuery&>(q) = ActorAreaQuery::beginIn(engine, rect, inclusive);
    q.m_tiles = engine ? engine->getTiledWorld() : nullptr;
    if (q.m_tiles) q.m_range = cellRange(rect, inclusive, q.m_tiles->getWidth(), q.m_tiles->getHeight());
    if (q.m_tiles && !q.m_range.isEmpty()) {
        q.m_col = q.m_range.minCol;
        q.m_row = q.m_range.minRow;
    }
    // While actors remain, the tile position waits on the first cell of the range, which may hold
    // no tile; next settles it once the actors run out.
    if (q.isEnd()) q.skipEmptyCells();
    return q;
}

EntityAreaQuery EntityAreaQuery::end() { return endIn(WorldEngine::getInstance()); }

EntityAreaQuery EntityAreaQuery::endIn(WorldEngine* engine) {
    EntityAreaQuery q;
    static_cast<ActorAreaQuery&>(q) = ActorAreaQuery::endIn(engine);
    // The tiled world is set here because equals compares it; the cell stays at (-1, -1), as in an
    // exhausted query.
    q.m_tiles = engine ? engine->getTiledWorld() : nullptr;
    return q;
}

Entity* EntityAreaQuery::current() const {
    // isEnd covers the two actor stages, so past it the current entity is a tile; the query must
    // not be done here.
    if (!isEnd()) return ActorAreaQuery::current();
    return m_tiles->getTile(m_col, m_row);
}

// With columns 2 to 3 and rows 5 to 6 the order is (2, 5), (3, 5), (2, 6), (3, 6), then (-1, -1),
// where it stays.
void EntityAreaQuery::stepCell() {
    if (m_col < 0 || m_row < 0) return;
    if (++m_col > m_range.maxCol) {
        m_col = m_range.minCol;
        if (++m_row > m_range.maxRow) m_col = m_row = -1;
    }
}

void EntityAreaQuery::skipEmptyCells() {
    while (m_col >= 0 && m_row >= 0 && !m_tiles->getTile(m_col, m_row)) stepCell();
}

void EntityAreaQuery::next() {
    if (!isEnd()) {
        ActorAreaQuery::next();
        // The step that uses up the last actor must stop on the first tile; falling through to
        // stepCell would skip that tile's cell.
        if (isEnd()) skipEmptyCells();
        return;
    }
    stepCell();
    skipEmptyCells();
}
