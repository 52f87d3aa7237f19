/*
 * Answers direction queries from one constant table that holds the vector, angle, name, opposite
 * and quarter turns of each direction. Only vectorToDirection computes its answer, from the signs
 * and sizes of the components.
 */
#include "game/characters/movement/Direction.h"

#include <cmath>

using Kesto::Vector2;

namespace {

struct DirectionRow {
    Vector2 vector;
    float angle;
    const char* name;
    Direction opposite;
    Direction clockwise;
    Direction counterClockwise;
};

// Indexed by direction; the last row serves NONE and every value outside 0 to 3.
constexpr DirectionRow kRows[5] = {
    {{-1.0f, 0.0f}, 180.0f, "left", RIGHT, UP, DOWN},
    {{1.0f, 0.0f}, 0.0f, "right", LEFT, DOWN, UP},
    {{0.0f, 1.0f}, 90.0f, "up", DOWN, RIGHT, LEFT},
    {{0.0f, -1.0f}, 270.0f, "down", UP, LEFT, RIGHT},
    {{0.0f, 0.0f}, 0.0f, "none", NONE, NONE, NONE},
};

// Enum values serve as row indices, so the order of Direction and kRows must change together. A
// value of 7 falls to row 4.
const DirectionRow& row(Direction d) { return kRows[isAxisDirection(d) ? d : NONE]; }

} // namespace

Vector2 directionToVector(Direction d) { return row(d).vector; }
float directionToAngle(Direction d) { return row(d).angle; }
const char* directionToString(Direction d) { return row(d).name; }
Direction oppositeDirection(Direction d) { return row(d).opposite; }
Direction rotateDirectionClockwise(Direction d) { return row(d).clockwise; }
Direction rotateDirectionCounterClockwise(Direction d) { return row(d).counterClockwise; }

Direction vectorToDirection(const Vector2& v) {
    // Without this test (0, 0) would come out as LEFT, since neither later comparison singles it
    // out.
    if (v.x == 0.0f && v.y == 0.0f) return NONE;
    if (std::fabs(v.x) < std::fabs(v.y)) return v.y > 0.0f ? UP : DOWN;
    return v.x > 0.0f ? RIGHT : LEFT;
}
