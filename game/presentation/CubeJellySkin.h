#pragma once
// The jelly skin (kind 0): white jelly cubes of random heights that stay low near the corridors
// above them, on the plain ground.

#include "game/presentation/CubeSkin.h"

class CubeJellySkin : public CubeSkin {
public:
    float getWallHeight(const int32_t* codes, int32_t variant, int32_t column, int32_t row, bool small) const override;
    uint32_t getSmallCubeName() const override;
    uint32_t getLargeCubeName() const override;
};
