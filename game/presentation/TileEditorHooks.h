#pragma once
// What the tile refresh asks of the level editor: every re-chosen cell entity is stored in the
// editor's undo snapshot of that cell. The default stores it in the cell's own snapshot.

#include "game/level/LevelCells.h"

namespace Kesto {
class Entity;
}

class TileEditorHooks {
public:
    virtual ~TileEditorHooks() = default;
    virtual void saveEntityToEditorSnapshot(Kesto::Entity* entity) { LevelCells::saveEntityToEditorSnapshot(entity); }
};
