#pragma once
// Angle conversions: every angle at the engine's interfaces is in degrees.

namespace Kesto {

inline constexpr float kDegToRad = 0.017453292f;
inline constexpr float kRadToDeg = 57.295776f;
inline constexpr float kPi = 3.1415927f;

} // namespace Kesto
