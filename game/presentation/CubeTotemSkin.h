#pragma once
// The totem skin (kind 1): totem cubes of random heights (the jelly rule), on the totem ground with
// its own teleporter ground.

#include "game/presentation/CubeSkin.h"

class CubeTotemSkin : public CubeSkin {
public:
    float getWallHeight(const int32_t* codes, int32_t variant, int32_t column, int32_t row, bool small) const override;
    uint32_t getSmallCubeName() const override;
    uint32_t getLargeCubeName() const override;
    uint32_t getGroundName(bool full, uint32_t mask) const override;
    uint32_t getTeleporterGroundName() const override;
};
