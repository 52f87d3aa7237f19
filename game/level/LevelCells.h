#pragma once
// Operations on a level's cells that keep each cell's content key and the palette's use counts
// right. A cell is a slot holding the entity placed there (an out-of-context heap entity that no
// filter of the world sees, tagged "NotVisibleinEditor", with an EditorCellCpt) or null.

#include "engine/ecs/EntityJson.h"

#include <cstdint>
#include <vector>

namespace Kesto {
class Entity;
class World;
} // namespace Kesto
class EditorSnapshot;
class Level;
class PaletteElement;

namespace LevelCells {

using Palette = std::vector<PaletteElement*>;

// The option word cell and palette snapshots are written with.
constexpr uint32_t kSnapshotMode = Kesto::EntityJson::kRelativeToLayers | Kesto::EntityJson::kRecordRemoved;

// The cell's content key: the hash of its entity's snapshot (0 for an empty cell).
uint64_t contentKey(const Kesto::Entity* cell);
// The palette index the cell's content came from (0 for an empty cell).
int32_t paletteIndexOf(const Kesto::Entity* cell);

// Serialises the entity into its EditorCellCpt snapshot.
void saveEntityToEditorSnapshot(Kesto::Entity* entity);
// Destroys the cell's entity; with a source, places a heap copy of it carrying the source's cell
// snapshot and palette index, then refreshes the snapshot (or, when known is given, takes its
// bytes: the caller knows the copy serialises to them).
void setCellEntityCopy(Kesto::Entity*& cell, const Kesto::Entity* source, Kesto::World& world,
                       const EditorSnapshot* known = nullptr);
// Replaces the cell by a copy of source (null: empty) of palette index max(paletteIndex, 0); with
// count, one use moves from the old content's element to the new one (indices outside the palette
// are not counted).
void setCell(Kesto::Entity*& cell, int32_t paletteIndex, const Kesto::Entity* source, Palette& palette,
             Kesto::World& world, bool count, const EditorSnapshot* known = nullptr);
// Empties the cell; with count its use moves to element 0.
void clearCell(Kesto::Entity*& cell, Palette& palette, Kesto::World& world, bool count);
// Places a new entity of the palette element; an element without a layout leaves the cell empty.
void setCellFromPalette(Kesto::Entity*& cell, int32_t paletteIndex, Palette& palette, Kesto::World& world, bool count);
// Makes destination a copy of source; nothing when both hold the same content key.
void copyCell(Kesto::Entity*& destination, const Kesto::Entity* source, Palette& palette, Kesto::World& world,
              bool count);
// Moves the entity out of the cell, leaving it empty.
Kesto::Entity* takeCell(Kesto::Entity*& cell);

// The element of the cell's palette index (0 for an empty cell), or null outside the palette.
PaletteElement* getPaletteElementOfCell(const Palette& palette, const Kesto::Entity* cell);
// The index of the first element whose layout hash is ldHash, or -1.
int32_t findPaletteIndexOfLD(const Palette& palette, uint32_t ldHash);
// Lowers by one the palette index of every cell above index, then releases and removes the
// element (the caller clears the cells that used it first).
void removePaletteElement(Level& level, Kesto::World& world, int32_t index);
// Clears every cell of every layer (use counts moved) and releases and removes every palette
// element, leaving the palette empty.
void clearLevelForPalette(Level& level, Kesto::World& world);
// Every element's use count recounted from the cells (empty cells count for element 0).
void refreshCellUseStats(Level& level);

} // namespace LevelCells
