#pragma once
// The rectangle of cells selected in a level view: the cell a drag began on (anchor), the start and
// end cells of the rectangle (either may be the larger), and whether the selection is shown.

#include "game/level/LevelPath.h"

#include <algorithm>

class LevelView;

struct CellSelection {
    // Inside the inclusive rectangle between start and end, while active.
    bool contains(int32_t column, int32_t row) const {
        return active && column >= std::min(start.x, end.x) && column <= std::max(start.x, end.x) &&
               row >= std::min(start.y, end.y) && row <= std::max(start.y, end.y);
    }

    LevelView* owner = nullptr;
    bool active = false;
    Vector2i anchor;
    Vector2i start;
    Vector2i end;
};
