/*
 * Compares vectors and matrices component by component. The expectations are non-fatal, so one
 * call can report several differing components.
 */
#pragma once
// Comparison helpers shared by the math tests.

#include <gtest/gtest.h>

#include "engine/core/math/Matrix44.h"
#include "engine/core/math/Vector2.h"

namespace KestoTest {

// An absolute tolerance, not relative to size; tests with large values or trigonometry may pass a
// wider one.
inline constexpr float kEps = 1e-4f;

inline void expectNear(const Kesto::Vector3& a, const Kesto::Vector3& b, float eps = kEps) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

inline void expectNear(const Kesto::Vector2& a, const Kesto::Vector2& b, float eps = kEps) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
}

inline void expectNear(const Kesto::Matrix44& a, const Kesto::Matrix44& b, float eps = kEps) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(a[i], b[i], eps) << "element " << i;
}

} // namespace KestoTest
