#pragma once
// Masks of the eight cells around a cell, one bit each (edges 1 up, 2 right, 4 down, 8 left;
// corners 16 up-right, 32 down-right, 64 down-left, 128 up-left; y points up), and the plain
// arrays of entity pointers that back cell grids.

#include <cstdint>

namespace Kesto {
class Entity;
}

struct NeighbourOffset {
    int32_t dx = 0;
    int32_t dy = 0;
    bool operator==(const NeighbourOffset&) const = default;
};

constexpr uint32_t neighbourMaskOr(uint32_t a, uint32_t b) { return a | b; }
constexpr uint32_t neighbourMaskAnd(uint32_t a, uint32_t b) { return a & b; }
// The offset of one neighbour bit; (0, 0) for any value that is not exactly one of the eight bits.
NeighbourOffset neighbourOffset(uint32_t bit);
// Set bits at positions first <= p < end (0 when first >= end; positions 32 and up count nothing).
uint32_t countMatchingNeighbours(uint32_t mask, uint32_t first, uint32_t end);
inline uint32_t countOrthogonalNeighbours(uint32_t mask) { return countMatchingNeighbours(mask, 0, 4); }
inline uint32_t countDiagonalNeighbours(uint32_t mask) { return countMatchingNeighbours(mask, 4, 8); }

// A heap array of n null entity pointers (none for n <= 0).
Kesto::Entity** allocEntityGrid(int64_t n);
// Frees the array (when not null) and nulls the pointer.
void freeEntityGrid(Kesto::Entity**& grid);
// Nulls the pointer without freeing.
inline void clearEntityGridPtr(Kesto::Entity**& grid) { grid = nullptr; }
