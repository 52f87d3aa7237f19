/*
 * Refits an axis-aligned box around its transformed self without visiting the eight corners.
 */
#include "engine/core/math/BoundingBox.h"

#include <algorithm>

namespace Kesto {

void BoundingBox::transform(const Matrix44& m) {
    const float lo[3] = {min.x, min.y, min.z};
    const float hi[3] = {max.x, max.y, max.z};
    float newLo[3], newHi[3];
    for (int i = 0; i < 3; ++i) {
        // Starts from the translation, then adds each axis's smaller and larger product. A
        // coefficient of -2 over the range 1 to 3 adds -6 to the low bound and -2 to the high one.
        newLo[i] = newHi[i] = m.at(i, 3);
        for (int j = 0; j < 3; ++j) {
            const float a = m.at(i, j) * lo[j];
            const float b = m.at(i, j) * hi[j];
            newLo[i] += std::min(a, b);
            newHi[i] += std::max(a, b);
        }
    }
    min = {newLo[0], newLo[1], newLo[2]};
    max = {newHi[0], newHi[1], newHi[2]};
}

} // namespace Kesto
