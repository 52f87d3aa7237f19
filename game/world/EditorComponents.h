#pragma once
// The level editor's cell component and the reference to an entity by its cell.

#include "game/world/GameComponent.h"

#include <cstdint>

// Names an entity by the cell it stands on.
struct EntityRef {
    virtual ~EntityRef() = default;
    bool operator==(const EntityRef& other) const { return column == other.column && row == other.row; }
    int32_t column = 0;
    int32_t row = 0;
};

GULPER_COMPONENT(EditorCellCpt)
