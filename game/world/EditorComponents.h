#pragma once
// The level editor's cell component and the reference to an entity by its cell.

#include "game/world/EditorSnapshot.h"
#include "game/world/GameComponent.h"

#include <cstdint>
#include <string>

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
// The drawables that show a cell's content in the level editor: "drawable" (one picture per tile
// variation, chosen by state) and "cursorDrawable" (shown under the cursor), each kept as the hash of
// its name (0 when empty). Loading the resources with the editor flag (4) holds a use of each
// drawable found; unloading gives them back.
class EditorCellCptGD : public Kesto::ComponentGD<EditorCellCpt> {
    KESTO_VIRTUAL_REFLECTIVE_CLASS();

public:
    static constexpr int32_t kEditorResources = 4;

    void reflect(Kesto::ReflectiveFunctor& functor) override;
    void loadResources(const int32_t* options) override;
    void unloadResources(const int32_t* options) override;
    // Set the names and their hashes.
    void setDrawable(const char* name);
    void setCursorDrawable(const char* name);

    uint32_t drawable = 0;
    uint32_t cursorDrawable = 0;

private:
    std::string m_drawableName;
    std::string m_cursorName;
    // Uses taken by loadResources and not given back yet.
    int32_t m_heldDrawable = 0;
    int32_t m_heldCursor = 0;
};
