/*
 * Turns neighbour bits into cell offsets, counts the bits of a mask range, and makes and frees
 * entity pointer grids.
 */
#include "game/world/NeighbourMask.h"

#include <cstddef>

NeighbourOffset neighbourOffset(uint32_t bit) {
    switch (bit) {
    case 1: return {0, 1};
    case 2: return {1, 0};
    case 4: return {0, -1};
    case 8: return {-1, 0};
    case 16: return {1, 1};
    case 32: return {1, -1};
    case 64: return {-1, -1};
    case 128: return {-1, 1};
    default: return {0, 0};
    }
}

uint32_t countMatchingNeighbours(uint32_t mask, uint32_t first, uint32_t end) {
    uint32_t count = 0;
    // Shifting a 32-bit value by 32 or more is undefined, hence the second bound. Mask 19 over
    // positions 0 to 4 counts 2.
    for (uint32_t p = first; p < end && p < 32; ++p) count += (mask >> p) & 1u;
    return count;
}

Kesto::Entity** allocEntityGrid(int64_t n) {
    if (n <= 0) return nullptr;
    return new Kesto::Entity*[static_cast<size_t>(n)]();
}

void freeEntityGrid(Kesto::Entity**& grid) {
    delete[] grid;
    grid = nullptr;
}
