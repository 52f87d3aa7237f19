#pragma once
// Turning a box about the origin by a right angle.

#include "engine/core/math/AARectangle.h"

#include <cmath>

// Mirrors the box in x when flipped, then turns it counter-clockwise by 0, 90, 180 or 270 degrees
// ((x, y) -> (-y, x) for 90, (-x, -y) for 180, (y, -x) for 270). Any other angle gives the empty
// box at the origin.
inline Kesto::AARectangle rotateRectRightAngle(const Kesto::AARectangle& box, float degrees, bool flipped) {
    Kesto::AARectangle r = box;
    if (flipped) r = Kesto::AARectangle(-box.maxX, box.minY, -box.minX, box.maxY);
    const float turn = std::fmod(degrees, 360.0f);
    const int quarter = turn == 0.0f ? 0 : turn == 90.0f || turn == -270.0f ? 1
                                       : turn == 180.0f || turn == -180.0f  ? 2
                                       : turn == 270.0f || turn == -90.0f   ? 3
                                                                            : -1;
    switch (quarter) {
    case 0: return r;
    case 1: return {-r.maxY, r.minX, -r.minY, r.maxX};
    case 2: return {-r.maxX, -r.maxY, -r.minX, -r.minY};
    case 3: return {r.minY, -r.maxX, r.maxY, -r.minX};
    default: return {0.0f, 0.0f, 0.0f, 0.0f};
    }
}
