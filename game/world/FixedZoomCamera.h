#pragma once
// The in-game camera as tile culling sees it until the presentation's camera arrives: a fixed
// zoom of `unitsPerCell` screen units per cell, centred on its position, with x to the right and
// y up on the screen as in the world.

#include "engine/core/math/Vector2.h"

class FixedZoomCamera {
public:
    static constexpr float kDefaultUnitsPerCell = 24.0f;

    // The world point under a screen point of a screen of the given logical size.
    Kesto::Vector2 screenToWorld(const Kesto::Vector2& screen, const Kesto::Vector2& screenSize) const {
        const float scale = unitsPerCell > 0.0f ? unitsPerCell : kDefaultUnitsPerCell;
        return {position.x + (screen.x - screenSize.x * 0.5f) / scale, position.y + (screen.y - screenSize.y * 0.5f) / scale};
    }

    // The world point at the centre of the screen.
    Kesto::Vector2 position;
    // Screen units per world unit (a cell); a value that is not positive counts as the default.
    float unitsPerCell = kDefaultUnitsPerCell;
};
