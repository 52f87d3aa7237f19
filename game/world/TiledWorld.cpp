/*
 * Keeps the level's tile pointers in one row-major array and moves the Culled tag with the camera.
 * updateCulling compares the new cell rectangle with the one in m_visible and touches only tiles
 * in the difference, so the first rectangle needs initCulling followed by addCulledTagInRect.
 * Storing, taking and forgetting a tile only change pointers; the two destroy methods hand the
 * entities to the actor factory.
 */
#include "game/world/TiledWorld.h"

#include "engine/core/profiler/Profiler.h"
#include "engine/ecs/Entity.h"
#include "game/world/ActorFactory.h"
#include "game/world/WorldEngine.h"
#include "game/world/GameTags.h"
#include "game/world/GameViewServices.h"

#include <algorithm>
#include <cmath>

using namespace Kesto;

const int32_t TiledWorld::kCullingMargin = static_cast<int32_t>(1.0f * 10.0f);

namespace {

// v / 1.0 truncated toward zero, then clamped into [0, count - 1]; NaN gives 0.
int32_t cellBound(float v, int32_t count) {
    // Negated so that NaN, which compares false, leaves here too. Large values are caught before
    // the cast, which is undefined beyond int32_t. With 20 cells, -0.5 gives 0, 19.7 gives 19 and
    // 25 gives 19.
    if (!(v > -1.0f)) return 0;
    if (v >= static_cast<float>(count)) return std::max(count - 1, 0);
    return std::clamp(static_cast<int32_t>(v), 0, std::max(count - 1, 0));
}

Vector2 currentScreenSize() { return Game::Camera::currentScreenSize(); }

} // namespace

void TiledWorld::setSize(int32_t width, int32_t height) {
    m_width = std::max(width, 0);
    m_height = std::max(height, 0);
    // Widened before multiplying, so the product does not overflow int32_t. Tiles held before are
    // dropped, not destroyed.
    m_cells.assign(static_cast<size_t>(m_width) * static_cast<size_t>(m_height), nullptr);
}

Entity* TiledWorld::getTile(int32_t column, int32_t row) const {
    // After destroyAllTiles the kept width and height still pass isInside while the array is
    // empty, hence the second test.
    return isInside(column, row) && !m_cells.empty() ? m_cells[indexOf(column, row)] : nullptr;
}

bool TiledWorld::setTile(int32_t column, int32_t row, Entity* tile) {
    if (!isInside(column, row) || m_cells.empty()) return false;
    // An earlier tile here is overwritten, not destroyed, and the new one gets no Culled tag.
    m_cells[indexOf(column, row)] = tile;
    return true;
}

Entity* TiledWorld::takeTile(int32_t column, int32_t row) {
    Entity* tile = getTile(column, row);
    if (tile) m_cells[indexOf(column, row)] = nullptr;
    return tile;
}

bool TiledWorld::forgetTile(const Entity* tile) {
    if (!tile) return false;
    auto it = std::find(m_cells.begin(), m_cells.end(), tile);
    if (it == m_cells.end()) return false;
    *it = nullptr;
    return true;
}

void TiledWorld::destroyTile(int32_t column, int32_t row, bool notify) {
    // The cell is emptied first, so code run by the destruction finds null there, not a dying
    // tile.
    Entity* tile = takeTile(column, row);
    if (tile) ActorFactory::destroyActor(tile, notify);
}

void TiledWorld::destroyAllTiles(bool notify) {
    for (Entity*& tile : m_cells) {
        // Same order as destroyTile. The loop variable refers into m_cells, so the array must not
        // be resized during the loop.
        Entity* doomed = tile;
        tile = nullptr;
        if (doomed) ActorFactory::destroyActor(doomed, notify);
    }
    m_cells.clear();
    m_cells.shrink_to_fit();
}

void TiledWorld::registerTilesForDisplay() {
    for (Entity* tile : m_cells) {
        if (tile) GameViewServices::get().createEntityView(tile);
    }
}

TiledWorld::CellRect TiledWorld::visibleCellsFor(WorldEngine* engine, const Vector2& screenSize) const {
    const float m = static_cast<float>(kCullingMargin);
    Game::Camera fallback(static_cast<float>(m_width) * 0.5f, static_cast<float>(m_height) * 0.5f);
    const Game::Camera& camera = engine ? engine->getCamera() : fallback;
    const Vector2 a = camera.screenToWorld({-m, -m});
    const Vector2 b = camera.screenToWorld({screenSize.x + m, screenSize.y + m});
    CellRect r;
    r.minCol = cellBound(a.x / 1.0f, m_width);
    r.maxCol = cellBound(b.x / 1.0f, m_width);
    r.minRow = cellBound(a.y / 1.0f, m_height);
    r.maxRow = cellBound(b.y / 1.0f, m_height);
    return r;
}

void TiledWorld::computeVisibleCells(WorldEngine* engine) { m_visible = visibleCellsFor(engine, currentScreenSize()); }

void TiledWorld::initCulling(WorldEngine* engine) { computeVisibleCells(engine); }

void TiledWorld::updateCulling(WorldEngine* engine) {
    // Copied before computeVisibleCells overwrites it. Moving from columns 0..9 to 2..11 on the
    // same rows, 0 and 1 lose the tag and 10 and 11 gain it.
    const CellRect old = m_visible;
    computeVisibleCells(engine);
    if (m_cells.empty() || old == m_visible) return;
    {
        KESTO_PROFILE_SCOPE("TiledWorld::RemoveCulledTag");
        if (old.minCol <= old.maxCol && old.minRow <= old.maxRow) {
            for (int32_t r = std::max(old.minRow, 0); r <= old.maxRow; ++r) {
                for (int32_t c = std::max(old.minCol, 0); c <= old.maxCol; ++c) {
                    // The old rectangle can reach past the level if setSize shrank it since;
                    // isInside keeps the index in range.
                    if (m_visible.contains(c, r) || !isInside(c, r)) continue;
                    if (Entity* tile = m_cells[indexOf(c, r)]) tile->removeTag(kTagCulled, true);
                }
            }
        }
    }
    {
        KESTO_PROFILE_SCOPE("TiledWorld::AddCulledTag");
        for (int32_t r = std::max(m_visible.minRow, 0); r <= m_visible.maxRow; ++r) {
            for (int32_t c = std::max(m_visible.minCol, 0); c <= m_visible.maxCol; ++c) {
                if (old.contains(c, r) || !isInside(c, r)) continue;
                if (Entity* tile = m_cells[indexOf(c, r)]) tile->addTag(kTagCulled, true);
            }
        }
    }
}

void TiledWorld::addCulledTagInRect(bool notify) {
    if (m_cells.empty()) return;
    for (int32_t r = std::max(m_visible.minRow, 0); r <= m_visible.maxRow; ++r) {
        for (int32_t c = std::max(m_visible.minCol, 0); c <= m_visible.maxCol; ++c) {
            if (!isInside(c, r)) continue;
            if (Entity* tile = m_cells[indexOf(c, r)]) tile->addTag(kTagCulled, notify);
        }
    }
}

AARectangle TiledWorld::getVisibleArea() const {
    // The bounds are inclusive, so the far edge is one more: columns 2 to 5 span x from 2 to 6.
    return AARectangle(static_cast<float>(m_visible.minCol), static_cast<float>(m_visible.minRow),
                       static_cast<float>(m_visible.maxCol + 1), static_cast<float>(m_visible.maxRow + 1));
}
