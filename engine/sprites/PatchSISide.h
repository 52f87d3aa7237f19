#pragma once
// A side of a patch image's quads: a cubic Bézier through four control points, shared by up to two
// quads, with the number of tessellation steps along it.

#include "engine/core/math/Vector2.h"
#include "engine/reflection/Reflective.h"
#include "engine/sprites/CubicBezier2D.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Kesto {

class PatchSI;

namespace Sprites {

class PatchSIControlPoint;
class PatchSIQuad;

class PatchSISide : public Reflective {
    KESTO_REFLECTIVE_CLASS();

public:
    // Keys "nbDivisions", "quads", "points".
    void reflect(ReflectiveFunctor& functor);

    // Fills the curve from the rest positions of the four points (texture pixels).
    const CubicBezier2D& fillFromRest();
    // Fills the curve from positions indexed by control-point index (two floats per point).
    const CubicBezier2D& fillFrom(const std::vector<float>& positions);
    const CubicBezier2D& getCurve() const { return m_curve; }

    int32_t nbDivisions = 0;
    // 1-based quad indices (0 for none): the first two are resolved.
    std::vector<int32_t> quadNums;
    // 1-based indices of the control points P0 to P3.
    std::vector<int32_t> pointNums;

    PatchSI* owner = nullptr;
    std::array<PatchSIControlPoint*, 4> points{};
    std::array<PatchSIQuad*, 2> quads{};
    // Position in the image's side list.
    int32_t index = -1;

private:
    CubicBezier2D m_curve;
};

} // namespace Sprites
} // namespace Kesto
