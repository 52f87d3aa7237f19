#pragma once
// The level editor's cell component and the reference to an entity by its cell.

#include "game/level/EditorSnapshot.h"
#include "game/world/GameComponent.h"

#include <cstdint>

// Names an entity by the cell it stands on.
struct EntityRef {
    virtual ~EntityRef() = default;
    bool operator==(const EntityRef& other) const { return column == other.column && row == other.row; }
    int32_t column = 0;
    int32_t row = 0;
};

// Carried by every entity placed in a level cell: the palette element the content came from and
// the entity's serialised JSON, whose hash is the cell's content key. Not serialised with the
// entity and not copied with it: the cell operations copy it themselves.
class EditorCellCpt : public Kesto::Component<EditorCellCpt> {
public:
    EditorCellCpt(Kesto::Entity* entity, const Kesto::ComponentGDBase* gd) : Kesto::Component<EditorCellCpt>(entity, gd) {}
    static const char* GetName() { return "EditorCellCpt"; }

    void reset() override {
        snapshot.clear();
        paletteIndex = 0;
    }
    void copyFrom(const Kesto::ComponentBase& source) override { (void)source; }
    void applyFrom(const Kesto::ComponentBase& source) override { (void)source; }
    bool hasDebugView(uint32_t options) const override {
        (void)options;
        return false;
    }

    EditorSnapshot snapshot;
    uint16_t paletteIndex = 0;
};
GULPER_COMPONENT_GD(EditorCellCpt, ::Kesto::ComponentGD<EditorCellCpt>)
