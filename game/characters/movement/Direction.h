#pragma once
// The four axis directions of the maze and their fixed tables. The y axis points up: UP adds 1 to
// y. Every function treats a value outside 0 to 3 exactly like NONE.

#include "engine/core/math/Vector2.h"

#include <cstdint>

enum Direction : int32_t { LEFT = 0,
                           RIGHT = 1,
                           UP = 2,
                           DOWN = 3,
                           NONE = 4 };

// True for LEFT, RIGHT, UP and DOWN.
inline bool isAxisDirection(int32_t d) { return d >= LEFT && d <= DOWN; }

// (-1, 0), (1, 0), (0, 1), (0, -1); (0, 0) for NONE.
Kesto::Vector2 directionToVector(Direction d);
// Degrees: 180, 0, 90, 270; 0 for NONE.
float directionToAngle(Direction d);
// "left", "right", "up", "down"; "none" for NONE.
const char* directionToString(Direction d);
Direction oppositeDirection(Direction d);
Direction rotateDirectionClockwise(Direction d);
Direction rotateDirectionCounterClockwise(Direction d);
// The direction a vector mostly points to: NONE for (0, 0) (negative zeros included); vertical
// only when |y| > |x|, so diagonals resolve horizontally.
Direction vectorToDirection(const Kesto::Vector2& v);
