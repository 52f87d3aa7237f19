#pragma once
// The in-memory model of a level: its size in cells, its layer grids of placed entities, its
// palette of entity kinds and its paths. The level owns its grids and palette elements; the
// entities placed in the cells and the palette layouts belong to the world, so a level is
// emptied (clear) while its world is alive. The game engine lays it out through LevelLayout.

#include "engine/ecs/EntityGDPreloader.h"
#include "game/level/Grid.h"
#include "game/level/LevelPath.h"
#include "game/level/PaletteElement.h"
#include "game/world/LevelLayout.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Kesto {
class World;
}

class Level : public LevelLayout {
public:
    explicit Level(Kesto::World* world);
    ~Level() override;
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;

    // Empties the level: cell entities destroyed, palette layouts released, grids and palette
    // elements freed, paths dropped, 0 × 0 cells. The palette then holds nothing, not even the
    // empty element (the palette reader rebuilds it from its file).
    void clear();

    // Rebuilds runtimePaths from paths: back-and-forth paths of two nodes or more are unrolled
    // into a closed loop N0 .. N(n-1), N(n-2) .. N1 whose return legs take as long as the same legs
    // forward; the node count keeps n. Negative travel times are taken as 0, and a path whose
    // cycle would last 0 ms or less gets at least 1 ms per leg, each with a warning.
    void buildRuntimePaths();
    // Adds to the preload set the template hash of the prototype of every palette element that
    // holds a layout and is used by at least one cell, remapped through the cube skin's remapping
    // (none: as is).
    using TemplateRemap = std::function<uint32_t(uint32_t)>;
    void collectPreloadHashes(const TemplateRemap& remap = {});
    void clearPreloadSet() { preloadSet.clear(); }

    // The name prefix that keeps the palette layouts of this load apart from other loads: the
    // level id followed by ".".
    std::string getNamePrefix() const;
    // A fresh level id, distinct from every id given before in this process.
    static int64_t nextLevelId();

    Kesto::World* getWorld() const { return m_world; }

    // The layout the game engine reads: the cell counts, the grids in order (their layer types
    // and placed entities, null outside a grid) and the runtime paths rebuilt.
    int32_t getWidth() const override { return cellCountX; }
    int32_t getHeight() const override { return cellCountY; }
    size_t getLayerCount() const override { return grids.size(); }
    int32_t getLayerType(size_t layer) const override;
    Kesto::Entity* getCell(size_t layer, int32_t column, int32_t row) const override;
    size_t getPaletteCount() const override { return palette.size(); }
    Kesto::Entity* getPalettePrototype(size_t index) const override;
    void resetRuntimePaths() override { buildRuntimePaths(); }
    std::vector<LevelPath>* getRuntimePaths() override { return &runtimePaths; }

    int32_t cellCountX = 0;
    int32_t cellCountY = 0;
    std::vector<Grid*> grids;
    std::vector<PaletteElement*> palette;
    std::vector<LevelPath> paths;
    std::vector<LevelPath> runtimePaths;
    Kesto::EntityGDPreloader preloadSet;
    Vector2i markedCell{-1, -1};
    int64_t levelId = 0;
    int64_t editorValue = 0;
    bool editorFlag = false;

private:
    Kesto::World* m_world;
};
