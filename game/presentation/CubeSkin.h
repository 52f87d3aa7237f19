#pragma once
// A maze skin: which templates build the wall cubes and the ground under the maze, how high the
// cubes stand and in which colour, how the ground pieces turn, and which background a level uses.
// Four skins exist, one static instance each (jelly, totem, retro, christmas), found by kind.
// Each kind also has a table of template replacements (filled once at start-up): the level's
// background "bg" becomes the skin's own, every other template is kept.

#include "game/world/CubeSkinSetting.h"

#include <cstdint>

namespace Kesto {
class Entity;
class EntityMgr;
} // namespace Kesto

class CubeSkin {
public:
    // Bits of a neighbour mask: the cells above (row + 1), right, below, left, then the diagonals.
    enum NeighbourBit : uint32_t {
        kUp = 1,
        kRight = 2,
        kDown = 4,
        kLeft = 8,
        kUpRight = 16,
        kDownRight = 32,
        kDownLeft = 64,
        kUpLeft = 128,
    };
    // Wall builder code of a floor cell.
    static constexpr int32_t kFloorCode = 1;
    static constexpr float kInitialHeight = 0.2f;
    static constexpr float kLargeCubeProbability = 0.1f;

    virtual ~CubeSkin() = default;

    // Colour of a cube for a colour key (a colour variant, or the wall builder's key 1000).
    virtual void getCubeColor(int32_t key, float rgba[4]) const;
    // Resting height of the cube at the grid vertex (column, row), read from the wall builder's code
    // grid (gridWidth x gridHeight codes, [row * width + column]).
    virtual float getWallHeight(const int32_t* codes, int32_t variant, int32_t column, int32_t row, bool small) const;
    virtual float getInitialHeight() const { return kInitialHeight; }
    virtual uint32_t getSmallCubeName() const = 0;
    virtual uint32_t getLargeCubeName() const = 0;
    // The ground piece of a cell: full is the ground builder's flag, mask its neighbour mask.
    virtual uint32_t getGroundName(bool full, uint32_t mask) const;
    // The ground piece of a cell next to a teleporter at (tx, ty) facing (dx, dy); may clear
    // keepTeleporterTurn, the builder then turns the piece by the ground rotation.
    virtual uint32_t getUnderTeleportGroundName(bool full, uint32_t mask, bool& keepTeleporterTurn, int32_t cx,
                                                int32_t cy, int32_t tx, int32_t ty, int32_t dx, int32_t dy) const;
    virtual uint32_t getTeleporterGroundName() const;
    // Turn of a ground piece in degrees.
    virtual int32_t getGroundRotation(bool full, uint32_t mask) const {
        (void)full, (void)mask;
        return 0;
    }
    virtual float getLargeCubeProbability() const { return kLargeCubeProbability; }

    // Written by the wall builder before it queries the skin.
    int32_t gridWidth = 0;
    int32_t gridHeight = 0;

    // The template replacements of every kind; filled once (later calls keep the tables).
    static void initRemapTables();
    // The replacement of the template hash in the setting's kind's table, or the hash itself.
    static uint32_t remapName(const CubeSkinSetting& setting, uint32_t hash);

protected:
    // The jelly and totem rule: 0.2 + u * m, u = rand() / 2^31, m by the floor cells two, three or
    // (large cubes) four rows above the cube.
    float neighbourWallHeight(const int32_t* codes, int32_t column, int32_t row, bool small) const;
    bool isFloor(const int32_t* codes, int32_t column, int32_t row) const;
};

// The skin of a kind 0..3; null for any other kind.
CubeSkin* getCubeSkin(int32_t kind);
// The skin of the current setting (null when its kind is not a skin).
inline CubeSkin* getCurrentCubeSkin() { return getCubeSkin(currentCubeSkinSetting().kind); }
bool isRetroSkin(const CubeSkinSetting& setting);
// "bg_totem", "bg_retro", "bg_christmas" for kinds 1 to 3, "bg_jelly" for any other kind.
uint32_t getSkinBackgroundName(int32_t kind);
// The number of orthogonal bits (up, right, down, left) of a neighbour mask.
int32_t countOrthogonalNeighbours(uint32_t mask);

// The entity of the remapped template, made from its layout; null (with a log line naming the
// template) when no layout has that name.
Kesto::Entity* createSkinEntity(const CubeSkinSetting& setting, uint32_t templateHash, Kesto::EntityMgr& entities,
                                bool outOfContext, bool notify);
// A copy of the template entity when its template is not remapped; otherwise the replacement
// template's entity with the values of every component both have copied from the template entity.
Kesto::Entity* createSkinEntityFromTemplate(const CubeSkinSetting& setting, const Kesto::Entity& source,
                                            Kesto::EntityMgr& entities, bool outOfContext, bool notify);

// When a match starts: the current game mode chooses the next setting (a battle draws one, the
// tutorial takes (0, 0)), then the running game's display takes the setting's variant as its
// background variant.
void applySkinToDisplay(CubeSkinSetting& setting);
