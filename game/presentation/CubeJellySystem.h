#pragma once
// The maze's wall cubes: when a level is set up, the wall tiles of the tiled world lose their 2D
// views and 3D cube actors rise on the grid vertices between wall cells, chosen, sized and coloured
// by the current cube skin (large cubes on some 3 x 3 wall blocks, patterned cubes under the retro
// skin). Its filter lists the live cubes; it has no per-frame step.

#include "game/world/GameComponent.h"

#include <cstdint>
#include <unordered_set>
#include <vector>

namespace Kesto {
class Entity;
class EntityFilter;
} // namespace Kesto

class CubeCodeGrid;
class CubeSkin;

class CubeJellySystem : public GameSystem<CubeJellySystem> {
public:
    // The template key of the cubes' starting colour.
    static constexpr int32_t kStartColourKey = 1000;

    // What the builder hands to each cube it creates.
    struct Placement {
        CubeSkin* skin = nullptr;
        const CubeCodeGrid* grid = nullptr;
        bool notify = true;
        int32_t colourKey = kStartColourKey;
        int32_t colourVariant = 0;
        // Turn added to the cube's body, degrees (retro cubes only).
        int32_t rotation = 0;
    };

    explicit CubeJellySystem(Kesto::World* world) : GameSystem<CubeJellySystem>(world, "CubeJellySystem") {}

    // "Cube Jelly Filter": CubeJellyCpt, tag Active.
    bool userActivate() override;
    bool userDeactivate() override;

    // Builds every cube of the running game's level; returns how many were created. No game
    // engine or tiled world: nothing. A setting whose kind is no skin builds with the jelly skin.
    int32_t buildWalls(bool notify);
    // Creates the cube of the template at the vertex (column, row): a small cube at (column + 1,
    // row + 1), a large one at (column + 1.5, row + 1.5). Null (with one log line per template
    // and build) when no layout has that name.
    Kesto::Entity* createCube(const Placement& placement, uint32_t templateHash, int32_t column, int32_t row, bool small);

    // The live cubes (an empty list while the system is not active).
    const std::vector<Kesto::Entity*>& getCubes() const;
    Kesto::EntityFilter* getFilter() const { return m_filter; }

private:
    // Clears the 2D views of the wall tiles, removes the editor-only decorations and fills the grid.
    void readTiles(CubeCodeGrid& grid, bool notify);
    // The start-of-level jelly wave's actor, when its layout is loaded.
    void startLevelWave(bool notify);

    Kesto::EntityFilter* m_filter = nullptr;
    // Templates found missing during the current build (logged once each).
    std::unordered_set<uint32_t> m_missing;
};
