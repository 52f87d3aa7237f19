#pragma once
// The direction arithmetic the player controls need, and the one place that reads and writes a
// character's DirectionCpt for them: whether the component keeps its current motion and wished
// direction as vectors or as direction numbers, these answer in Direction values.

#include "engine/core/math/Vector2.h"
#include "game/characters/CharacterComponents.h"

#include <cmath>

namespace InputDirections {

// Any value other than LEFT, RIGHT, UP and DOWN acts as NONE.
inline Direction normalize(int32_t d) { return d >= LEFT && d <= DOWN ? static_cast<Direction>(d) : NONE; }

// Unit vectors, y pointing up; NONE is (0, 0).
inline Kesto::Vector2 toVector(int32_t d) {
    switch (normalize(d)) {
    case LEFT: return {-1.0f, 0.0f};
    case RIGHT: return {1.0f, 0.0f};
    case UP: return {0.0f, 1.0f};
    case DOWN: return {0.0f, -1.0f};
    default: return {0.0f, 0.0f};
    }
}

// The dominant axis, equal magnitudes choosing the horizontal one; (0, 0) is NONE.
inline Direction fromVector(const Kesto::Vector2& v) {
    if (v.x == 0.0f && v.y == 0.0f) return NONE;
    if (std::fabs(v.x) >= std::fabs(v.y)) return v.x > 0.0f ? RIGHT : LEFT;
    return v.y > 0.0f ? UP : DOWN;
}

inline Direction opposite(int32_t d) {
    constexpr Direction table[] = {RIGHT, LEFT, DOWN, UP};
    const Direction n = normalize(d);
    return n == NONE ? NONE : table[n];
}

// LEFT to UP, RIGHT to DOWN, UP to RIGHT, DOWN to LEFT.
inline Direction rotateClockwise(int32_t d) {
    constexpr Direction table[] = {UP, DOWN, RIGHT, LEFT};
    const Direction n = normalize(d);
    return n == NONE ? NONE : table[n];
}

// LEFT to DOWN, RIGHT to UP, UP to LEFT, DOWN to RIGHT.
inline Direction rotateCounterClockwise(int32_t d) {
    constexpr Direction table[] = {DOWN, UP, LEFT, RIGHT};
    const Direction n = normalize(d);
    return n == NONE ? NONE : table[n];
}

// The character's current motion: its motion vector, or the unit vector of its direction.
template <class D>
Kesto::Vector2 motionOf(const D& c) {
    if constexpr (requires { c.motion.x; c.motion.y; }) return Kesto::Vector2(c.motion.x, c.motion.y);
    else return toVector(c.direction);
}

template <class D>
void setMotion(D& c, const Kesto::Vector2& motion) {
    if constexpr (requires { c.motion.x; c.motion.y; }) {
        c.motion.x = motion.x;
        c.motion.y = motion.y;
    } else {
        c.direction = fromVector(motion);
    }
}

// Stores the unit vector of the direction (or the direction itself) as the wished direction.
template <class D>
void setWishedDirection(D& c, Direction d) {
    if constexpr (requires { c.wishedDirection.x; c.wishedDirection.y; }) {
        const Kesto::Vector2 v = toVector(d);
        c.wishedDirection.x = v.x;
        c.wishedDirection.y = v.y;
    } else {
        c.wishedDirection = d;
    }
}

template <class D>
Direction wishedDirectionOf(const D& c) {
    if constexpr (requires { c.wishedDirection.x; c.wishedDirection.y; })
        return fromVector(Kesto::Vector2(c.wishedDirection.x, c.wishedDirection.y));
    else return normalize(c.wishedDirection);
}

} // namespace InputDirections
