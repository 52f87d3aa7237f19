/*
 * Binds a side's stored numbers and refills its one curve, either from the points' rest positions
 * or from a list of moved ones; each fill overwrites the last.
 */
#include "engine/sprites/PatchSISide.h"

#include "engine/sprites/PatchSIControlPoint.h"

namespace Kesto {

KESTO_DEFINE_CLASS_DESC(Sprites::PatchSISide, "Kesto::Sprites::PatchSISide", nullptr)

namespace Sprites {

void PatchSISide::reflect(ReflectiveFunctor& f) {
    reflectField(f, nbDivisions, "nbDivisions");
    reflectField(f, quadNums, "quads");
    reflectField(f, pointNums, "points");
}

const CubicBezier2D& PatchSISide::fillFromRest() {
    for (int32_t i = 0; i < 4; ++i) {
        const PatchSIControlPoint* point = points[static_cast<size_t>(i)];
        // An unresolved point leaves its place in the curve at the earlier value.
        if (point) m_curve.setControlPoint(i, point->x, point->y);
    }
    return m_curve;
}

const CubicBezier2D& PatchSISide::fillFrom(const std::vector<float>& positions) {
    for (int32_t i = 0; i < 4; ++i) {
        const PatchSIControlPoint* point = points[static_cast<size_t>(i)];
        if (!point) continue;
        // An index of -1 wraps to a huge offset here, so the test for index >= 0 must stay. Point
        // 3 reads floats 6 and 7.
        const size_t at = static_cast<size_t>(point->index) * 2;
        if (point->index >= 0 && at + 1 < positions.size()) m_curve.setControlPoint(i, positions[at], positions[at + 1]);
    }
    return m_curve;
}

} // namespace Sprites
} // namespace Kesto
