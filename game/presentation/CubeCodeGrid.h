#pragma once
// The wall builder's grid of cell codes, one per level cell ([row * width + column]), and the retro
// skin's choice of a cube pattern at a grid vertex. A cube vertex (c, r) lies between the cells
// (c, r), (c + 1, r), (c, r + 1) and (c + 1, r + 1), all inside the grid and all walls.

#include <cstdint>
#include <vector>

class CubeCodeGrid {
public:
    // A non-wall tile with no ground under it.
    static constexpr int32_t kNoGround = 0;
    // Floor: no tile, or a non-wall tile with ground under it.
    static constexpr int32_t kFloor = 1;
    static constexpr int32_t kWall = 2;
    // The centre cell of a placed large cube: no longer a wall for later vertices.
    static constexpr int32_t kLargeCubeCentre = 3;

    // width x height floor cells; a negative size counts as 0.
    CubeCodeGrid(int32_t width, int32_t height);

    int32_t getWidth() const { return m_width; }
    int32_t getHeight() const { return m_height; }
    bool isInside(int32_t column, int32_t row) const { return column >= 0 && row >= 0 && column < m_width && row < m_height; }
    // The code of a cell; -1 outside the grid.
    int32_t get(int32_t column, int32_t row) const;
    // Nothing outside the grid.
    void set(int32_t column, int32_t row, int32_t code);
    const int32_t* data() const { return m_codes.data(); }

    bool isWall(int32_t column, int32_t row) const { return get(column, row) == kWall; }
    bool isCubeVertex(int32_t column, int32_t row) const;
    // The 3 x 3 cells from (column, row) up to (column + 2, row + 2) are all inside and all walls.
    bool isWallBlock3x3(int32_t column, int32_t row) const;

private:
    int32_t m_width;
    int32_t m_height;
    std::vector<int32_t> m_codes;
};

// The template of a retro cube: "cuberetro" followed by the 8-character pattern.
uint32_t getRetroCubeName(const char* pattern);
// Bits 1 (the vertex above, row + 1), 2 (right), 4 (below), 8 (left) set for the orthogonal
// neighbours of the vertex that are cube vertices.
uint32_t retroNeighbourMask(const CubeCodeGrid& grid, int32_t column, int32_t row);
// The turn in degrees of a retro cube for a neighbour or diagonal mask.
int32_t retroCubeRotation(uint32_t mask);
// The pattern of the retro cube at the vertex with the neighbour mask; rotation gets its turn.
// Diagonal bits: 16 above right, 32 below right, 64 below left, 128 above left.
const char* retroCubePattern(const CubeCodeGrid& grid, uint32_t mask, int32_t column, int32_t row, int32_t& rotation);
