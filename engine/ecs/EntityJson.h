#pragma once
// The JSON form of an entity: {"LDs", "Tags", "RemovedTags", "GD", "Components", "removed"}, each
// member only when it has content. Written relative to the entity's layers when asked, so that an
// entity stores only its differences; read back through its layers and template.
//
// The option word is the reader's or writer's JReflect::mode.

#include "engine/reflection/JReflect.h"

#include <cstdint>

namespace Kesto {

class Entity;

namespace EntityJson {
enum : uint32_t {
    kOptionPlain = 1,      // carried by some callers; no effect on entities
    kRelativeToLayers = 2, // tags relative to the layers, the single layer's full document as reference
    kRecordRemoved = 4,    // "removed" lists inherited components the entity does not have
    kTagNames = 8,         // tags as names (else as bit numbers); saved files are indented
};
// The option word of a layer file, used both to read it and to write a layer's file document.
constexpr uint32_t kLayerFileOptions = kRelativeToLayers | kTagNames;
} // namespace EntityJson

// Reads (JReader) or writes (JWriter) the entity with the visitor's option word. notify is passed
// to every component addition and removal made while reading; prefix serves the level editor's
// palette layer names (null: none).
void serializeEntity(Entity& entity, JReflect& visitor, bool notify, const char* prefix = nullptr);

// Writes the entity into the writer's document with an explicit reference document value (null:
// none) instead of the single-layer rule of kRelativeToLayers.
void writeEntity(Entity& entity, JWriter& writer, const rapidjson::Value* reference, const char* prefix = nullptr);

// The entity written with the option word and no explicit reference, as text: indented with four
// spaces per level with kTagNames, else compact.
std::string entityToText(Entity& entity, uint32_t options);
// entityToText written through the file manager to path (relative to the resource root, else the
// documents folder). False when the file cannot be written.
bool saveEntityToFile(Entity& entity, const char* path, uint32_t options);

// Writes bytes to path through the file manager (reflection files when there is none).
bool writeTextFile(const char* path, const std::string& text);

} // namespace Kesto
