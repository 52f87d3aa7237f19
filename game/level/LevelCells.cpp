/*
 * Places, copies and removes the entities in grid cells. What a cell knows about its content, the
 * snapshot behind its key and its palette index, lives in a component on the entity, so both are
 * gone once the entity is destroyed. The replacing functions therefore read the old index first,
 * then destroy, move the use count, build the new entity and store its index. Palette-wide
 * operations at the end renumber, empty or recount the cells to match the palette.
 */
#include "game/level/LevelCells.h"

#include "engine/ecs/Entity.h"
#include "engine/ecs/World.h"
#include "game/level/Level.h"
#include "game/level/SnapshotJson.h"
#include "game/world/EditorComponents.h"
#include "game/world/GameTags.h"

#include <algorithm>

using namespace Kesto;

namespace LevelCells {

namespace {

// An entity without the component gives null as well, so it reads as key 0 and palette index 0,
// just like an empty cell.
EditorCellCpt* cellCpt(const Entity* entity) { return entity ? entity->getComponent<EditorCellCpt>() : nullptr; }

void destroyCell(Entity*& cell, World& world) {
    if (cell) world.getEntityMgr().destroyEntity(cell, false);
    cell = nullptr;
}

void countUse(Palette& palette, int32_t index, int32_t delta) {
    // Indices beyond the palette and null elements are skipped, so callers can pass an index
    // unchecked.
    if (index >= 0 && static_cast<size_t>(index) < palette.size() && palette[static_cast<size_t>(index)]) {
        palette[static_cast<size_t>(index)]->useCount += delta;
    }
}

// The cell component of a freshly placed entity, and the tag that hides it from the game.
EditorCellCpt* prepareCellEntity(Entity* entity) {
    entity->addTag(kTagNotVisibleInEditor, false);
    return entity->addComponent<EditorCellCpt>(nullptr, false);
}

} // namespace

uint64_t contentKey(const Entity* cell) {
    const EditorCellCpt* cpt = cellCpt(cell);
    return cpt ? cpt->snapshot.getHash() : 0;
}

int32_t paletteIndexOf(const Entity* cell) {
    const EditorCellCpt* cpt = cellCpt(cell);
    return cpt ? cpt->paletteIndex : 0;
}

void saveEntityToEditorSnapshot(Entity* entity) {
    EditorCellCpt* cpt = cellCpt(entity);
    if (!cpt) return;
    JWriter writer;
    writer.mode = kSnapshotMode;
    serializeEntity(*entity, writer, false, nullptr);
    writeToSnapshot(writer, cpt->snapshot, false);
}

// The source must not be the entity in this same cell, because that entity is destroyed before the
// copy is made.
void setCellEntityCopy(Entity*& cell, const Entity* source, World& world, const EditorSnapshot* known) {
    destroyCell(cell, world);
    if (!source) return;
    Entity* copy = world.getEntityMgr().createEntityFrom(*source, true, false);
    if (!copy) return;
    EditorCellCpt* cpt = prepareCellEntity(copy);
    // The slot is filled only once the component exists; until then the new entity belongs to this
    // function, which has to destroy it on failure.
    if (!cpt) {
        world.getEntityMgr().destroyEntity(copy, false);
        return;
    }
    if (const EditorCellCpt* from = cellCpt(source)) {
        cpt->snapshot.set(from->snapshot.getData(), static_cast<size_t>(from->snapshot.getSize()));
        cpt->paletteIndex = from->paletteIndex;
    }
    cell = copy;
    if (known) {
        cpt->snapshot.set(known->getData(), static_cast<size_t>(known->getSize()));
    } else {
        saveEntityToEditorSnapshot(copy);
    }
}

void setCell(Entity*& cell, int32_t paletteIndex, const Entity* source, Palette& palette, World& world, bool count,
             const EditorSnapshot* known) {
    // Read before the destruction, since the index goes away with the entity. Replacing content of
    // index 3 by index 5 takes one use from element 3 and adds one to element 5; filling an empty
    // cell takes it from element 0.
    const int32_t oldIndex = paletteIndexOf(cell);
    destroyCell(cell, world);
    const int32_t newIndex = std::max(paletteIndex, 0);
    if (count) {
        countUse(palette, oldIndex, -1);
        countUse(palette, newIndex, +1);
    }
    setCellEntityCopy(cell, source, world, known);
    // Set last because the copy has just taken over the source's index, and the requested one must
    // win. It is stored in 16 bits, which the 4096-element limit on palette files fits.
    if (EditorCellCpt* cpt = cellCpt(cell)) cpt->paletteIndex = static_cast<uint16_t>(newIndex);
}

void clearCell(Entity*& cell, Palette& palette, World& world, bool count) {
    // The index -1 is raised to 0 in setCell, which is how the use ends up on element 0.
    setCell(cell, -1, nullptr, palette, world, count);
}

void setCellFromPalette(Entity*& cell, int32_t paletteIndex, Palette& palette, World& world, bool count) {
    const int32_t oldIndex = paletteIndexOf(cell);
    destroyCell(cell, world);
    const int32_t newIndex = std::max(paletteIndex, 0);
    if (count) {
        countUse(palette, oldIndex, -1);
        countUse(palette, newIndex, +1);
    }
    if (static_cast<size_t>(newIndex) >= palette.size()) return;
    PaletteElement* element = palette[static_cast<size_t>(newIndex)];
    if (!element || !element->layout) return;
    const uint32_t hash = element->layoutHash;
    Entity* entity = world.getEntityMgr().createEntityFromLD(&hash, true, false);
    if (!entity) return;
    EditorCellCpt* cpt = prepareCellEntity(entity);
    if (!cpt) {
        world.getEntityMgr().destroyEntity(entity, false);
        return;
    }
    cell = entity;
    saveEntityToEditorSnapshot(entity);
    cpt->paletteIndex = static_cast<uint16_t>(newIndex);
}

void copyCell(Entity*& destination, const Entity* source, Palette& palette, World& world, bool count) {
    // Comparing emptiness as well tells an empty cell from an entity without a component, as both
    // have key 0. Copying a cell onto itself also stops here, before its source could be
    // destroyed. On a match the destination keeps its own palette index.
    if (contentKey(destination) == contentKey(source) && (destination == nullptr) == (source == nullptr)) return;
    if (!source) {
        clearCell(destination, palette, world, count);
        return;
    }
    const EditorCellCpt* from = cellCpt(source);
    // Handing over the source's snapshot saves serialising the copy again.
    setCell(destination, paletteIndexOf(source), source, palette, world, count, from ? &from->snapshot : nullptr);
}

// The caller takes over the entity and must place or destroy it; use counts are not touched.
Entity* takeCell(Entity*& cell) {
    Entity* entity = cell;
    cell = nullptr;
    return entity;
}

PaletteElement* getPaletteElementOfCell(const Palette& palette, const Entity* cell) {
    const int32_t index = paletteIndexOf(cell);
    return index >= 0 && static_cast<size_t>(index) < palette.size() ? palette[static_cast<size_t>(index)] : nullptr;
}

int32_t findPaletteIndexOfLD(const Palette& palette, uint32_t ldHash) {
    for (size_t i = 0; i < palette.size(); ++i) {
        if (palette[i] && palette[i]->layout && palette[i]->layoutHash == ldHash) return static_cast<int32_t>(i);
    }
    return -1;
}

void removePaletteElement(Level& level, World& world, int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= level.palette.size()) return;
    for (Grid* grid : level.grids) {
        for (Entity* cell : grid->cells()) {
            EditorCellCpt* cpt = cellCpt(cell);
            // Follows the shift that the erase below causes: when element 2 is removed, a cell of
            // index 5 must say 4, where its element then sits. Cells of the removed index itself
            // are left alone.
            if (cpt && cpt->paletteIndex > index) --cpt->paletteIndex;
        }
    }
    PaletteElement* element = level.palette[static_cast<size_t>(index)];
    if (element) element->releaseLD(world);
    delete element;
    level.palette.erase(level.palette.begin() + index);
}

void clearLevelForPalette(Level& level, World& world) {
    for (Grid* grid : level.grids) {
        for (Entity*& cell : grid->cells()) {
            // The cells go first, while the elements still exist, because clearing moves use
            // counts between them.
            if (cell) clearCell(cell, level.palette, world, true);
        }
    }
    for (PaletteElement* element : level.palette) {
        if (element) element->releaseLD(world);
        delete element;
    }
    level.palette.clear();
}

void refreshCellUseStats(Level& level) {
    // Counts start from zero, so the result does not depend on earlier values. In a grid of 10
    // cells with 4 of index 2, element 2 ends at 4 and element 0 at 6.
    for (PaletteElement* element : level.palette) {
        if (element) element->useCount = 0;
    }
    for (Grid* grid : level.grids) {
        for (const Entity* cell : grid->cells()) countUse(level.palette, paletteIndexOf(cell), +1);
    }
}

} // namespace LevelCells
