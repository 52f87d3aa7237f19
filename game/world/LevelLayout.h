#pragma once
// What the game engine reads of a level model to lay it onto the tile grid: its size in cells,
// its layers in order (each with its type and a prototype entity or nothing per cell), its
// palette and the reset of its runtime paths. The level model implements it.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Kesto {
class Entity;
}
class LevelPath;

class LevelLayout {
public:
    // Layer types.
    static constexpr int32_t kLayerFG = 0;
    static constexpr int32_t kLayerLD = 1;
    static constexpr int32_t kLayerBG = 2;

    virtual ~LevelLayout() = default;

    // Cells along x and along y.
    virtual int32_t getWidth() const = 0;
    virtual int32_t getHeight() const = 0;
    virtual size_t getLayerCount() const = 0;
    virtual int32_t getLayerType(size_t layer) const = 0;
    // The prototype of a cell, or null (also outside the layer).
    virtual Kesto::Entity* getCell(size_t layer, int32_t column, int32_t row) const = 0;
    // The palette: the kinds of cell content, each described by its first prototype entity (null
    // for an entry without one). None by default.
    virtual size_t getPaletteCount() const { return 0; }
    virtual Kesto::Entity* getPalettePrototype(size_t index) const {
        (void)index;
        return nullptr;
    }
    // Rebuilds the runtime paths from the paths placed in the level.
    virtual void resetRuntimePaths() {}
    // The runtime paths that path followers bind to (they must outlive the level's entities), or
    // null for a level without paths.
    virtual std::vector<LevelPath>* getRuntimePaths() { return nullptr; }
};
