#pragma once
// The retro skin (kind 2): flat cubes of one height, and ground pieces chosen and turned by the
// walls around each cell (corners, borders, double corners), with their own pieces around
// teleporters.

#include "game/presentation/CubeSkin.h"

class CubeRetroSkin : public CubeSkin {
public:
    float getWallHeight(const int32_t* codes, int32_t variant, int32_t column, int32_t row, bool small) const override;
    uint32_t getSmallCubeName() const override;
    uint32_t getLargeCubeName() const override;
    // Not full: the full piece. Full, by the orthogonal neighbours: 2 the outer corner, 3 the
    // border, 4 the inner corner (the double corner with exactly two diagonals); otherwise full.
    uint32_t getGroundName(bool full, uint32_t mask) const override;
    // The cell beyond the teleporter's mouth takes the plain piece and the ground rotation; the
    // cell behind it the under-teleporter piece; the others the teleporter pieces, of a pair the
    // right-hand one on the cell (tx - dy, ty + dx).
    uint32_t getUnderTeleportGroundName(bool full, uint32_t mask, bool& keepTeleporterTurn, int32_t cx, int32_t cy,
                                        int32_t tx, int32_t ty, int32_t dx, int32_t dy) const override;
    uint32_t getTeleporterGroundName() const override;
    int32_t getGroundRotation(bool full, uint32_t mask) const override;

    float wallHeight = 1.0f;
};
