#pragma once
// The unit cube of the model build: side 1, centred on the origin, four vertices (position, then
// normal) and two triangles per face, counter-clockwise seen from outside.

#include <cstdint>
#include <vector>

namespace ModelTools {

inline void buildUnitCube(std::vector<float>& vertices, std::vector<uint16_t>& indices) {
    for (int axis = 0; axis < 3; ++axis)
        for (int side = -1; side <= 1; side += 2) {
            float normal[3] = {0, 0, 0};
            normal[axis] = float(side);
            // Two axes spanning the face, ordered so that u x v points along the normal.
            const int a = (axis + 1) % 3, b = (axis + 2) % 3;
            const uint16_t first = uint16_t(vertices.size() / 6);
            const float corners[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
            for (const auto& corner : corners) {
                float p[3];
                p[axis] = 0.5f * float(side);
                p[a] = corner[0];
                p[b] = side > 0 ? corner[1] : -corner[1];
                vertices.insert(vertices.end(), {p[0], p[1], p[2], normal[0], normal[1], normal[2]});
            }
            for (uint16_t k : {0, 1, 2, 0, 2, 3}) indices.push_back(uint16_t(first + k));
        }
}

} // namespace ModelTools
