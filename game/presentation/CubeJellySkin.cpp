/*
 * Supplies the jelly skin's cube template names and leaves the wall height to the base class's
 * neighbour rule, which reads the grid size stored in the skin.
 */
#include "game/presentation/CubeJellySkin.h"

#include "engine/core/hash/HashedName.h"

float CubeJellySkin::getWallHeight(const int32_t* codes, int32_t variant, int32_t column, int32_t row, bool small) const {
    (void)variant;
    return neighbourWallHeight(codes, column, row, small);
}

uint32_t CubeJellySkin::getSmallCubeName() const {
    static const Kesto::HashedName name("CubeJelly");
    return name.value;
}

uint32_t CubeJellySkin::getLargeCubeName() const {
    static const Kesto::HashedName name("cubejelly_large");
    return name.value;
}
