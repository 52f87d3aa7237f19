#pragma once
// One entry of a level's palette: a kind of cell content kept as a temporary layout layer whose
// prototype entity describes it, with a snapshot of its JSON and the number of cells using it.

#include "game/world/EditorSnapshot.h"

#include <cstdint>
#include <string>

namespace Kesto {
class Entity;
class EntityLD;
class World;
} // namespace Kesto

class PaletteElement {
public:
    PaletteElement() = default;
    PaletteElement(const PaletteElement&) = delete;
    PaletteElement& operator=(const PaletteElement&) = delete;
    // Does not unload the layout: owners call releaseLD first.
    ~PaletteElement() = default;

    // The layout's prototype entity, or null for the empty element.
    Kesto::Entity* getPrototype() const;
    // Writes the prototype's JSON into the snapshot (emptied without a layout).
    void saveSnapshot();
    // Unloads the layout by its hash, then clears layout, hash and name.
    void releaseLD(Kesto::World& world);
    // Stores as name the base name, followed by as many "_" as it takes for no loaded layout to
    // have its hash, and that hash.
    void makeUniqueName(Kesto::World& world, const std::string& baseName);
    // Replaces the element's entity by a copy of the loaded layout ldName under a unique name made
    // from baseName; a position is reset to (0, 0). False when the layout is not loaded (the
    // element is then empty).
    bool setFromLD(const std::string& ldName, Kesto::World& world, const std::string& baseName);
    // Replaces the element's entity by a copy of entity (null: the element becomes empty) held in a
    // new layout under a unique name made from baseName; the entity's own position is reset to (0, 0).
    void setFromEntity(Kesto::Entity* entity, Kesto::World& world, const std::string& baseName);

    uint16_t tag = 0xFFFF;
    EditorSnapshot snapshot;
    Kesto::EntityLD* layout = nullptr;
    uint32_t layoutHash = 0;
    std::string name;
    int32_t useCount = 0;
};
