/*
 * Stores a grid of cell codes and picks, from the walls around a vertex, the retro cube's pattern
 * and its turn in degrees. The grid answers whether a vertex is a cube, retroNeighbourMask
 * collects the four side neighbours into the bits 1, 2, 4 and 8, and retroCubePattern looks up the
 * diagonals it needs. The pattern can then go to getRetroCubeName for the hash of the cube's name.
 */
#include "game/presentation/CubeCodeGrid.h"

#include "engine/core/hash/HashedName.h"

#include <algorithm>
#include <bitset>
#include <string>

// A negative size becomes 0 and gives an empty grid. m_codes is sized from the clamped members, so
// the class must declare them before it.
CubeCodeGrid::CubeCodeGrid(int32_t width, int32_t height)
    : m_width(std::max(width, 0)), m_height(std::max(height, 0)),
      m_codes(static_cast<size_t>(m_width) * static_cast<size_t>(m_height), kFloor) {}

int32_t CubeCodeGrid::get(int32_t column, int32_t row) const {
    if (!isInside(column, row)) return -1;
    // Stored row by row: in a grid 10 wide, column 3 of row 2 is at index 23.
    return m_codes[static_cast<size_t>(row) * static_cast<size_t>(m_width) + static_cast<size_t>(column)];
}

void CubeCodeGrid::set(int32_t column, int32_t row, int32_t code) {
    if (!isInside(column, row)) return;
    m_codes[static_cast<size_t>(row) * static_cast<size_t>(m_width) + static_cast<size_t>(column)] = code;
}

bool CubeCodeGrid::isCubeVertex(int32_t column, int32_t row) const {
    return isWall(column, row) && isWall(column + 1, row) && isWall(column, row + 1) && isWall(column + 1, row + 1);
}

bool CubeCodeGrid::isWallBlock3x3(int32_t column, int32_t row) const {
    for (int32_t r = row; r < row + 3; ++r)
        for (int32_t c = column; c < column + 3; ++c)
            if (!isWall(c, r)) return false;
    return true;
}

uint32_t getRetroCubeName(const char* pattern) {
    const std::string name = std::string("cuberetro") + (pattern ? pattern : "");
    return Kesto::HashedName(name.c_str()).value;
}

uint32_t retroNeighbourMask(const CubeCodeGrid& grid, int32_t column, int32_t row) {
    uint32_t mask = 0;
    if (grid.isCubeVertex(column, row + 1)) mask |= 1u;
    if (grid.isCubeVertex(column + 1, row)) mask |= 2u;
    if (grid.isCubeVertex(column, row - 1)) mask |= 4u;
    if (grid.isCubeVertex(column - 1, row)) mask |= 8u;
    return mask;
}

// One lookup serves side masks (1 to 15) and diagonal masks (16 to 240), whose values don't
// overlap. Masks are matched whole, so a mix of both, such as 17, is unlisted and gives 0.
int32_t retroCubeRotation(uint32_t mask) {
    static constexpr uint32_t k90[] = {8, 9, 10, 11, 32, 80, 96, 112};
    static constexpr uint32_t k180[] = {4, 12, 13, 64, 176, 192};
    static constexpr uint32_t k270[] = {2, 6, 14, 128, 144, 208};
    auto listed = [mask](const auto& list) { return std::find(std::begin(list), std::end(list), mask) != std::end(list); };
    if (listed(k90)) return 90;
    if (listed(k180)) return 180;
    if (listed(k270)) return 270;
    return 0;
}

namespace {

// Whether the vertex moved by the diagonal bit's offset is a cube vertex.
bool diagonalIsCube(const CubeCodeGrid& grid, uint32_t bit, int32_t column, int32_t row) {
    switch (bit) {
    case 16: return grid.isCubeVertex(column + 1, row + 1);
    case 32: return grid.isCubeVertex(column + 1, row - 1);
    case 64: return grid.isCubeVertex(column - 1, row - 1);
    case 128: return grid.isCubeVertex(column - 1, row + 1);
    default: return false;
    }
}

} // namespace

const char* retroCubePattern(const CubeCodeGrid& grid, uint32_t mask, int32_t column, int32_t row, int32_t& rotation) {
    // Drops any diagonal bits, so the rotation lookup below sees the sides alone.
    mask &= 15u;
    const size_t sides = std::bitset<4>(mask).count();
    rotation = retroCubeRotation(mask);
    auto cube = [&](uint32_t bit) { return diagonalIsCube(grid, bit, column, row); };
    switch (sides) {
    case 0: rotation = 0; return "00000000";
    case 1: return "01000000";
    case 2: {
        if (mask == 5 || mask == 10) return "01000010";
        // The diagonal lies between the two sides: mask 6 is column + 1 and row - 1, so bit 32
        // looks at (column + 1, row - 1), and the rotation is 270.
        const uint32_t diagonal = mask == 3 ? 16 : mask == 6 ? 32
                                               : mask == 12  ? 64
                                                             : 128;
        return cube(diagonal) ? "01101000" : "01001000";
    }
    case 3: {
        // The two diagonals on the closed side, h then l.
        const uint32_t h = mask == 11 ? 16 : mask == 13 ? 128
                                         : mask == 14   ? 64
                                                        : 32;
        const uint32_t l = mask == 11 ? 128 : mask == 13 ? 64
                                          : mask == 14   ? 32
                                                         : 16;
        // h and l follow the rotation, so swapping them would pick the wrong one of the two
        // patterns with a single filled diagonal.
        const bool high = cube(h), low = cube(l);
        if (high && low) return "01101011";
        if (high) return "01001011";
        if (low) return "01101010";
        return "01001010";
    }
    default: {
        uint32_t d = 0;
        for (uint32_t bit : {16u, 32u, 64u, 128u})
            if (cube(bit)) d |= bit;
        // With four sides the mask is 15, which gives no turn, so the diagonals decide instead: 96
        // (32 and 64) gives 90.
        rotation = retroCubeRotation(d);
        switch (std::bitset<8>(d).count()) {
        case 0: return "01011010";
        case 1: return "01011110";
        // 160 and 80 are opposite corners; the other pairs are neighbours and use the second
        // pattern.
        case 2: return d == 160 || d == 80 ? "11011011" : "11011110";
        case 3: return "11011111";
        default: return "11111111";
        }
    }
    }
}
