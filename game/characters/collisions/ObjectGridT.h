#pragma once
// Hierarchical uniform grid of boxes: small values (T) are filed under the box they occupy and
// found again by the cells a query box touches. Level 0 has the finest cells and every further
// level doubles the cell size; each value is filed once, in the finest level whose single cell
// holds its whole box. Values are reached through 16-bit handles that the grid recycles: a
// removed handle is the next one handed out.
//
// The view system files entities under the same grid (EntityGrid) and uses the second set of
// names: reset, add, locate, query with its Iterator, erase during a query, removeAll.

#include "engine/core/log/Log.h"
#include "engine/core/math/AARectangle.h"
#include "engine/core/math/Vector2.h"
#include "game/characters/collisions/InlineVector.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

template <class T>
class ObjectGridT {
public:
    // Handles are 16 bits: at most this many values are filed at once.
    static constexpr uint32_t kMaxHandles = 65536;
    // What insert answers when nothing was filed (every handle is taken, or no level yet); never
    // a handle, so the valid handle 65535 stays distinct from a refusal.
    static constexpr int32_t kRefused = -1;
    static constexpr uint32_t kInPlaceHandles = 1024;

    struct Location {
        int16_t level = -1; // -1: the handle is not filed
        int32_t x = 0;
        int32_t y = 0;
    };
    struct Dims {
        int32_t x = 0;
        int32_t y = 0;
    };

    ObjectGridT() { clear(); }
    virtual ~ObjectGridT() = default;

    // Empties the grid, then builds the levels for a world from (0, 0) to worldSize with level 0
    // cells of cellSize. A cell size that is not positive counts as 1, a world size that is not
    // positive as 0.
    void init(const Kesto::Vector2& worldSize, const Kesto::Vector2& cellSize) {
        clear();
        m_worldSize = Kesto::Vector2(nonNegative(worldSize.x), nonNegative(worldSize.y));
        m_cellSize = Kesto::Vector2(positive(cellSize.x), positive(cellSize.y));
        const int32_t levels = std::max(levelsFor(m_worldSize.x, m_cellSize.x), levelsFor(m_worldSize.y, m_cellSize.y));
        m_levelCount = levels;
        for (int32_t i = 0; i < levels; ++i) {
            const float scale = std::ldexp(1.0f, i);
            const Kesto::Vector2 size(m_cellSize.x * scale, m_cellSize.y * scale);
            // Both axes are divided by the level's x cell size.
            Dims dims;
            dims.x = std::max(1, static_cast<int32_t>(std::ceil(m_worldSize.x / size.x)));
            dims.y = std::max(1, static_cast<int32_t>(std::ceil(m_worldSize.y / size.x)));
            m_levelCellSize.push_back(size);
            m_levelDims.push_back(dims);
            m_cells.emplace_back(static_cast<size_t>(dims.x) * static_cast<size_t>(dims.y));
        }
    }

    // Every handle free again (N - 1 down to 0 for N payloads), payloads 0, no levels.
    void clear() {
        if (m_payloads.empty()) m_payloads.resize(kInPlaceHandles, T());
        freeAllHandles();
        m_cells.clear();
        m_levelDims.clear();
        m_levelCellSize.clear();
        m_levelCount = 0;
    }

    // Files the value in one cell and answers its handle (0 to 65535); kRefused, with a log
    // line, when the grid has no level or all 65536 handles are taken.
    int32_t insert(const Kesto::AARectangle& box, const T& value) {
        if (m_levelCount == 0) {
            Kesto::printText("ObjectGridT: no level to file a value in\n");
            return kRefused;
        }
        if (m_freeHandles.empty()) {
            const size_t count = m_payloads.size();
            if (count >= kMaxHandles) {
                Kesto::printText("ObjectGridT: all %u handles are taken, value refused\n", kMaxHandles);
                return kRefused;
            }
            m_payloads.resize(2 * count, T());
            m_locations.resize(2 * count, Location());
            for (size_t i = count; i < 2 * count; ++i) m_freeHandles.push_back(static_cast<uint32_t>(i));
        }
        const uint32_t handle = m_freeHandles.back();
        m_freeHandles.pop_back();
        const Location where = findLevel(box);
        m_payloads[handle] = value;
        m_locations[handle] = where;
        cell(where.level, where.x, where.y).push_back(handle);
        return static_cast<int32_t>(handle);
    }
    int32_t add(const Kesto::AARectangle& box, const T& value) { return insert(box, value); }

    // Sizes the grid as init does (the view system's name).
    void reset(const Kesto::Vector2& worldSize, const Kesto::Vector2& cellSize) { init(worldSize, cellSize); }

    // Drops every value but keeps the levels: every handle free again as after clear, every cell
    // emptied.
    void removeAll() {
        freeAllHandles();
        for (auto& level : m_cells) {
            for (auto& handles : level) handles.clear();
        }
    }

    // Takes the handle out of its cell and frees it; a handle that is not filed is left alone.
    void remove(uint16_t handle) {
        if (handle >= m_locations.size() || m_locations[handle].level < 0) return;
        Location& where = m_locations[handle];
        auto& handles = cell(where.level, where.x, where.y);
        for (size_t i = 0; i < handles.size(); ++i) {
            if (handles[i] == handle) {
                handles.erase(i);
                break;
            }
        }
        release(handle);
    }

    // Visits the values filed in the cells that a box touches: coarsest level first, cells row by
    // row with x ascending, the handles of a cell in filing order. The grid must not change while
    // a query runs, except through erase at the query's own place.
    class Query {
    public:
        explicit Query(const ObjectGridT& grid) : m_grid(&grid) {}
        void begin(const Kesto::AARectangle& box) {
            m_box = box;
            m_level = m_grid->m_levelCount - 1;
            m_index = 0;
            if (m_level < 0) return;
            startLevel();
            settle();
        }
        bool isEnd() const { return m_level < 0; }
        const T& value() const { return m_grid->m_payloads[handle()]; }
        uint32_t handle() const { return currentCell()[m_index]; }
        void next() {
            ++m_index;
            settle();
        }

    private:
        friend class ObjectGridT;
        const InlineVector<uint32_t, 8>& currentCell() const { return m_grid->cellAt(m_level, m_x, m_y); }
        void startLevel() {
            Kesto::Vector2 low = m_box.getMin();
            // The coarsest level starts from just below the box's minimum corner.
            if (m_level == m_grid->m_levelCount - 1) low = low - Kesto::Vector2(0.001f, 0.001f);
            const auto first = m_grid->cellOf(m_level, low);
            const auto last = m_grid->cellOf(m_level, m_box.getMax());
            m_x0 = first.x;
            m_y0 = first.y;
            m_x1 = last.x;
            m_y1 = last.y;
            m_x = m_x0;
            m_y = m_y0;
            m_index = 0;
        }
        // Moves to the next filed handle at or after the current place, or to the end.
        void settle() {
            while (m_level >= 0) {
                if (m_y <= m_y1 && m_index < currentCell().size()) return;
                m_index = 0;
                if (m_y > m_y1) {
                    if (--m_level < 0) return;
                    startLevel();
                    continue;
                }
                if (++m_x > m_x1) {
                    m_x = m_x0;
                    ++m_y;
                }
            }
        }

        const ObjectGridT* m_grid;
        Kesto::AARectangle m_box;
        int32_t m_level = -1;
        int32_t m_x0 = 0, m_y0 = 0, m_x1 = 0, m_y1 = 0;
        int32_t m_x = 0, m_y = 0;
        size_t m_index = 0;
    };

    using Iterator = Query;
    // A query over the box, at its first value.
    Query query(const Kesto::AARectangle& box) const {
        Query q(*this);
        q.begin(box);
        return q;
    }
    // Removes the value at the query's place as remove does and answers the query at the same
    // place, which now holds the value that followed (or further on, as next moves).
    Query erase(Query at) {
        if (at.isEnd() || at.m_grid != this) return at;
        auto& handles = cell(at.m_level, at.m_x, at.m_y);
        const uint32_t handle = handles[at.m_index];
        handles.erase(at.m_index);
        release(handle);
        at.settle();
        return at;
    }

    // The element table: the value of each handle, empty (T()) where the handle is free.
    size_t getElementCount() const { return m_payloads.size(); }
    const T& getElement(size_t handle) const { return m_payloads[handle]; }

    int32_t getLevelCount() const { return m_levelCount; }
    Dims getLevelDims(int32_t level) const { return m_levelDims[static_cast<size_t>(level)]; }
    Kesto::Vector2 getLevelCellSize(int32_t level) const { return m_levelCellSize[static_cast<size_t>(level)]; }
    // Handles that exist (taken or free).
    size_t getCapacity() const { return m_payloads.size(); }
    size_t getFreeCount() const { return m_freeHandles.size(); }
    Location getLocation(uint16_t handle) const { return handle < m_locations.size() ? m_locations[handle] : Location(); }
    // The handles filed in one cell, in filing order.
    const InlineVector<uint32_t, 8>& cellAt(int32_t level, int32_t x, int32_t y) const {
        const Dims dims = m_levelDims[static_cast<size_t>(level)];
        return m_cells[static_cast<size_t>(level)][static_cast<size_t>(y) * static_cast<size_t>(dims.x) + static_cast<size_t>(x)];
    }

    // The level and cell a box is filed in: the finest level whose one cell holds both clamped
    // corners; cell (0, 0) of the coarsest level when no level does.
    Location findLevel(const Kesto::AARectangle& box) const {
        Location found;
        found.level = static_cast<int16_t>(m_levelCount - 1);
        for (int32_t level = m_levelCount - 1; level >= 0; --level) {
            const Location low = cellOf(level, box.getMin());
            const Location high = cellOf(level, box.getMax());
            if (low.x != high.x || low.y != high.y) break;
            found = low;
        }
        return found;
    }
    Location locate(const Kesto::AARectangle& box) const { return findLevel(box); }

private:
    // Every payload back to T() and every handle free (N - 1 down to 0) and unfiled.
    void freeAllHandles() {
        const size_t count = m_payloads.size();
        for (size_t i = 0; i < count; ++i) m_payloads[i] = T();
        m_freeHandles.clear();
        for (size_t i = count; i > 0; --i) m_freeHandles.push_back(static_cast<uint32_t>(i - 1));
        m_locations.clear();
        m_locations.resize(count, Location());
    }
    void release(uint32_t handle) {
        m_locations[handle] = Location();
        m_payloads[handle] = T();
        m_freeHandles.push_back(handle);
    }
    static float positive(float size) { return size > 0.0f && std::isfinite(size) ? size : 1.0f; }
    static float nonNegative(float size) { return size > 0.0f && std::isfinite(size) ? size : 0.0f; }
    // n = max(1, floor(world / cell)) cells need ceil(ln n / 0.6931472) + 1 levels.
    static int32_t levelsFor(float world, float cell) {
        const double ratio = std::floor(static_cast<double>(world) / static_cast<double>(cell));
        const double n = ratio >= 1.0 ? std::min(ratio, 1e9) : 1.0;
        return static_cast<int32_t>(std::ceil(std::log(n) / 0.6931472)) + 1;
    }
    // The cell of a point at a level: coordinates clamped to [0, world size - 1], then truncated
    // by the level's cell size (and kept inside the level's cells).
    Location cellOf(int32_t level, const Kesto::Vector2& point) const {
        const Kesto::Vector2 size = m_levelCellSize[static_cast<size_t>(level)];
        const Dims dims = m_levelDims[static_cast<size_t>(level)];
        const float px = std::clamp(point.x, 0.0f, std::max(0.0f, m_worldSize.x - 1.0f));
        const float py = std::clamp(point.y, 0.0f, std::max(0.0f, m_worldSize.y - 1.0f));
        Location at;
        at.level = static_cast<int16_t>(level);
        at.x = std::clamp(static_cast<int32_t>(px / size.x), 0, dims.x - 1);
        at.y = std::clamp(static_cast<int32_t>(py / size.y), 0, dims.y - 1);
        return at;
    }
    InlineVector<uint32_t, 8>& cell(int32_t level, int32_t x, int32_t y) {
        return const_cast<InlineVector<uint32_t, 8>&>(static_cast<const ObjectGridT&>(*this).cellAt(level, x, y));
    }

    Kesto::Vector2 m_worldSize;
    Kesto::Vector2 m_cellSize;
    int32_t m_levelCount = 0;
    std::vector<Dims> m_levelDims;
    std::vector<Kesto::Vector2> m_levelCellSize;
    InlineVector<T, kInPlaceHandles> m_payloads;
    InlineVector<uint32_t, kInPlaceHandles> m_freeHandles;
    InlineVector<Location, kInPlaceHandles> m_locations;
    std::vector<std::vector<InlineVector<uint32_t, 8>>> m_cells;
};
