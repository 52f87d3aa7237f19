#pragma once
// 3D axis-aligned box and bounding sphere. Both stream themselves through the engine's two-way
// stream (any type with serializeBytes (buffer, byte count) -> bool, reading or writing).

#include <cstdint>

#include "engine/core/math/Matrix44.h"

namespace Kesto {

struct BoundingBox {
    Vector3 min;
    Vector3 max;

    constexpr bool operator==(const BoundingBox&) const = default;

    // Replaces the box by the axis-aligned box around the transformed box.
    void transform(const Matrix44& m);

    // Min then max, each as three 32-bit floats; false as soon as a step fails.
    template <class Stream>
    bool serialize(Stream& stream) {
        return stream.serializeBytes(&min, sizeof(float) * 3) && stream.serializeBytes(&max, sizeof(float) * 3);
    }
};

struct BoundingSphere {
    Vector3 centre;
    float radius = 0.0f;

    constexpr bool operator==(const BoundingSphere&) const = default;

    // The centre as three floats, then the radius.
    template <class Stream>
    bool serialize(Stream& stream) {
        return stream.serializeBytes(&centre, sizeof(float) * 3) && stream.serializeBytes(&radius, sizeof(float));
    }
};

static_assert(sizeof(Vector3) == sizeof(float) * 3, "Vector3 streams as three packed floats");

} // namespace Kesto
