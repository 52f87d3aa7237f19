#pragma once
// The christmas skin (kind 3): cubes of one height coloured from a table by colour variant, now
// and then in the variant's alternative colour, on the plain ground.

#include "game/presentation/CubeSkin.h"

class CubeChristmasSkin : public CubeSkin {
public:
    // Keys 0..5: the variant's main colour, or its alternative when round(u^5) = 1 (u = rand() /
    // 2^31, about one draw in eight); any other key (64, 141, 8). Alpha 1.
    void getCubeColor(int32_t key, float rgba[4]) const override;
    uint32_t getSmallCubeName() const override;
    uint32_t getLargeCubeName() const override;
};
