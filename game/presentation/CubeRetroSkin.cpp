/*
 * Gives the retro skin one wall height and picks its ground pieces from a neighbour mask. The
 * number of orthogonal neighbours selects the shape, the diagonals tell the two inner corner
 * pieces apart, and getGroundRotation derives the turn from the same mask, so shape and turn must
 * be asked with equal masks. Next to a teleporter, getUnderTeleportGroundName takes over and hands
 * one side back to the plain choice.
 */
#include "game/presentation/CubeRetroSkin.h"

#include "engine/core/hash/HashedName.h"

#include <bitset>

using Kesto::HashedName;

namespace {

// The shift brings the diagonal bits 16 to 128 down to the low four. Mask 175 is 15 + 32 + 128, so
// it counts 2 and selects the double corner.
int32_t countDiagonals(uint32_t mask) { return int32_t(std::bitset<4>((mask >> 4) & 15u).count()); }

template <size_t N>
bool listed(uint32_t value, const uint32_t (&list)[N]) {
    for (uint32_t v : list)
        if (v == value) return true;
    return false;
}

} // namespace

float CubeRetroSkin::getWallHeight(const int32_t* codes, int32_t variant, int32_t column, int32_t row, bool small) const {
    (void)codes, (void)variant, (void)column, (void)row, (void)small;
    return wallHeight;
}

uint32_t CubeRetroSkin::getSmallCubeName() const {
    static const HashedName name("cube_retro");
    return name.value;
}

uint32_t CubeRetroSkin::getLargeCubeName() const { return getSmallCubeName(); }

uint32_t CubeRetroSkin::getGroundName(bool full, uint32_t mask) const {
    static const HashedName fullPiece("InGameBG-Retro-full"), cornerOut("InGameBG-Retro-cornerOut"),
        border("InGameBG-Retro-border"), cornerIn("InGameBG-Retro-cornerIn"), doubleCorner("InGameBG-Retro-doubleCorner");
    if (!full) return fullPiece.value;
    switch (countOrthogonalNeighbours(mask)) {
    case 2: return cornerOut.value;
    case 3: return border.value;
    case 4: return countDiagonals(mask) == 2 ? doubleCorner.value : cornerIn.value;
    default: return fullPiece.value;
    }
}

uint32_t CubeRetroSkin::getUnderTeleportGroundName(bool full, uint32_t mask, bool& keepTeleporterTurn, int32_t cx,
                                                   int32_t cy, int32_t tx, int32_t ty, int32_t dx, int32_t dy) const {
    static const HashedName under("InGameUnderTeleportBG"), center("InGameBG-Retro-tp-center"),
        cornerL("InGameBG-Retro-tp-cornerL"), cornerR("InGameBG-Retro-tp-cornerR"),
        straightL("InGameBG-Retro-tp-straightL"), straightR("InGameBG-Retro-tp-straightR");
    // For a teleporter at (5, 5) facing (1, 0), column 4 matches here and column 6 matches the
    // next test. The checks against zero keep the axis it does not face from matching.
    if ((dx != 0 && cx + dx == tx) || (dy != 0 && cy + dy == ty)) {
        keepTeleporterTurn = false;
        return getGroundName(full, mask);
    }
    if ((dx != 0 && cx - tx == dx) || (dy != 0 && cy - ty == dy)) return under.value;
    if (!full) return center.value;
    // With the same teleporter, (5, 6) is the right-hand cell and (5, 4) takes the left-hand
    // piece.
    const bool right = cx == tx - dy && cy == ty + dx;
    switch (countOrthogonalNeighbours(mask)) {
    case 2: return right ? cornerR.value : cornerL.value;
    case 3: return right ? straightR.value : straightL.value;
    default: return center.value;
    }
}

uint32_t CubeRetroSkin::getTeleporterGroundName() const {
    static const HashedName name("InGameUnderTeleportBG");
    return name.value;
}

int32_t CubeRetroSkin::getGroundRotation(bool full, uint32_t mask) const {
    (void)full;
    static constexpr uint32_t k90[] = {6, 7, 175, 127};
    static constexpr uint32_t k180[] = {3, 11, 191};
    static constexpr uint32_t k270[] = {9, 13, 223};
    // Diagonals matter only when all four orthogonal bits are set. Otherwise they are dropped, so
    // mask 23 (16 + 7) is looked up as 7 and turns 90 degrees, while 127 is looked up whole.
    const uint32_t c = (mask & 15u) == 15u ? mask : mask & 15u;
    if (listed(c, k90)) return 90;
    if (listed(c, k180)) return 180;
    if (listed(c, k270)) return 270;
    return 0;
}
