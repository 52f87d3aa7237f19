/*
 * Supplies the totem skin's wall heights and the hashed names of its cubes and grounds, with one
 * ground name for all masks.
 */
#include "game/presentation/CubeTotemSkin.h"

#include "engine/core/hash/HashedName.h"

float CubeTotemSkin::getWallHeight(const int32_t* codes, int32_t variant, int32_t column, int32_t row, bool small) const {
    (void)variant;
    return neighbourWallHeight(codes, column, row, small);
}

uint32_t CubeTotemSkin::getSmallCubeName() const {
    // Hashed once, on the first call; later calls return the stored value.
    static const Kesto::HashedName name("cube_totem_small");
    return name.value;
}

uint32_t CubeTotemSkin::getLargeCubeName() const {
    static const Kesto::HashedName name("cube_totem_large");
    return name.value;
}

uint32_t CubeTotemSkin::getGroundName(bool full, uint32_t mask) const {
    (void)full, (void)mask;
    // Neither fullness nor mask changes the result.
    static const Kesto::HashedName name("InGameBG-Totem");
    return name.value;
}

uint32_t CubeTotemSkin::getTeleporterGroundName() const {
    static const Kesto::HashedName name("teleportertotemground");
    return name.value;
}
