#pragma once
// The level editor's root: the world the entities of its levels live in, the views it gives the
// layers of an open level and the drawable views of the cell contents it shows.

#include "editor/CellDrawableCache.h"

namespace Kesto {
class World;
}
class Grid;
class LayerView;
class LevelView;

class Editor {
public:
    // Where the editor writes levels of its own, below the documents folder (the file manager writes
    // there).
    static constexpr const char* kLevelsFolder = "EditorLevels/";

    Editor() = default;
    virtual ~Editor() = default;
    Editor(const Editor&) = delete;
    Editor& operator=(const Editor&) = delete;

    // Stores the world the levels are opened in.
    void init(Kesto::World* world) { m_world = world; }
    Kesto::World* getWorld() const { return m_world; }

    // The game's own per-frame editor input; nothing here.
    virtual void update() {}
    // A new view of one layer of an open level (the caller owns it).
    virtual LayerView* createLayerView(LevelView& levelView, Grid* grid);

    CellDrawableCache& getCellDrawableCache() { return m_cellDrawableCache; }

private:
    Kesto::World* m_world = nullptr;
    CellDrawableCache m_cellDrawableCache;
};
