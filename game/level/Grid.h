#pragma once
// One layer of a level: a row-major array of cell slots, each holding the entity placed in the
// cell or null, and the layer's type. The layer keeps the size its cells were made with, so that
// it never indexes past them whatever the level's counts say while a resize is under way.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Kesto {
class Entity;
class World;
} // namespace Kesto
class Level;

enum LayerType : int32_t { kLayerFG = 0,
                           kLayerLD = 1,
                           kLayerBG = 2 };

// col + width × row for a cell inside width × height, else -1.
int32_t cellIndex(int32_t col, int32_t row, int32_t width, int32_t height);

class Grid {
public:
    Grid(Level* level, int32_t layerType) : m_level(level), layerType(layerType) {}
    Grid(const Grid&) = delete;
    Grid& operator=(const Grid&) = delete;

    // Sizes the cells to the level's cell counts, every slot null. The entities the old slots held
    // are the caller's to destroy first.
    void allocate();
    // Resizes the layer to x × y cells: a cell that still fits keeps its column and row, the cells
    // that fall outside are cleared (their palette uses go to element 0). The level's cell counts
    // are the caller's to set once every layer is resized. Sizes of 0 or less, or beyond the level
    // file caps (for one side, one layer, or this size on all the level's layers), are refused with
    // a message and change nothing.
    bool resize(int32_t x, int32_t y, Kesto::World& world);
    size_t getSlotCount() const { return m_cells.size(); }
    int32_t getWidth() const { return m_width; }
    int32_t getHeight() const { return m_height; }

    // Inside the layer's cells.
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
    Level* m_level;
    std::vector<Kesto::Entity*> m_cells;
    int32_t m_width = 0;
    int32_t m_height = 0;

public:
    int32_t layerType;
};
