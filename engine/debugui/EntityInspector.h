#pragma once
// The inspector of one entity in the debug windows: its template, layers, tags and components,
// read-only or editable depending on option bits. The edits are plain functions too, each
// answering whether it counts as a change of the entity (what the layer editor saves and undoes).

#include <cstdint>
#include <string>

namespace Kesto {

class Entity;

namespace EntityInspector {

enum Option : uint32_t {
    kShowInherited = 0x2,    // components from the layers or the template cannot be deleted
    kShowHeader = 0x4,       // the "GD : " and "LDs : " lines
    kAddComponent = 0x8,     // "+" with the "Add component" popup
    kDeleteComponent = 0x10, // red "x" before each component
    kEditLayers = 0x40,      // layer buttons ("Delete" / "Apply") and "+" of "SelectLD"
    kEditTemplate = 0x80,    // the template name opens "SelectGD"
    kAlwaysAddLayer = 0x100, // "+" of "SelectLD" also when the entity has layers
    kEditTags = 0x200,       // "Delete" per tag and "+" of "SelectTag"
    kCompact = 0x400,        // "Tags : " and the components only, read-only
};

// Option words of the debug windows.
constexpr uint32_t kFiltersWindowOptions = 0;
constexpr uint32_t kEntityListOptions = 0x24;
constexpr uint32_t kLayerPrototypeOptions = 0x2FA;

// Draws the inspector inside the current debug window; true when the entity was changed.
bool drawInspector(Entity* entity, uint32_t options);

// Removes the layer from the entity's layer list. True when it was there.
bool deleteLayer(Entity* entity, uint32_t layerHash);
// Copies the layer's prototype into the entity (filters told). True when the layer is loaded.
bool applyLayer(Entity* entity, uint32_t layerHash);
// Appends the layer unless it is the entity's own layer or already listed. True when appended.
bool addLayer(Entity* entity, uint32_t layerHash);
// Names another template (0: none); the components are left alone. True when it differs.
bool setTemplate(Entity* entity, uint32_t templateHash);
// Sets a tag (filters told). Not a change of the entity's content: always false.
bool addTag(Entity* entity, uint32_t bit);
// Clears a tag (filters told). True when it was set.
bool deleteTag(Entity* entity, uint32_t bit);
// Adds a component of the type without a definition (filters told). True when added.
bool addComponent(Entity* entity, uint32_t typeId);
// Removes a component that is not inherited, without filter notices. True when removed.
bool removeComponent(Entity* entity, uint32_t typeId);
// The names of the layers (each followed by a space), then the template's name, that give the
// entity its component of this type; empty when it is the entity's own.
std::string inheritedFrom(Entity* entity, uint32_t typeId);

} // namespace EntityInspector
} // namespace Kesto
