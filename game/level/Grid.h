#pragma once
// One layer of a level: a row-major array of cell slots, each holding the entity placed in the
// cell or null, and the layer's type.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Kesto {
class Entity;
}
class Level;

enum LayerType : int32_t { kLayerFG = 0, kLayerLD = 1, kLayerBG = 2 };

// col + width × row for a cell inside width × height, else -1.
int32_t cellIndex(int32_t col, int32_t row, int32_t width, int32_t height);

class Grid {
public:
    Grid(const Level* level, int32_t layerType) : m_level(level), layerType(layerType) {}
    Grid(const Grid&) = delete;
    Grid& operator=(const Grid&) = delete;

    // Sizes the cells to the level's cell counts, every slot null. The entities the old slots held
    // are the caller's to destroy first.
    void allocate();
    size_t getSlotCount() const { return m_cells.size(); }

    // Inside the level's cell counts (and the allocated cells).
    bool isInside(int32_t col, int32_t row) const;
    // The cell's slot, null outside.
    Kesto::Entity** getCell(int32_t col, int32_t row);
    Kesto::Entity** getCellSlot(int32_t col, int32_t row) { return getCell(col, row); }
    Kesto::Entity* getEntity(int32_t col, int32_t row) const;
    // True outside the level or when the cell holds nothing.
    bool isEmpty(int32_t col, int32_t row) const { return getEntity(col, row) == nullptr; }
    bool isLDLayer() const { return layerType == kLayerLD; }

    std::vector<Kesto::Entity*>& cells() { return m_cells; }
    const std::vector<Kesto::Entity*>& cells() const { return m_cells; }
    const Level* getLevel() const { return m_level; }

private:
    const Level* m_level;
    std::vector<Kesto::Entity*> m_cells;

public:
    int32_t layerType;
};
