#pragma once
// A cell of the level's grid: its column and row.

#include <cstdint>

struct Vector2i {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const Vector2i&) const = default;
};
