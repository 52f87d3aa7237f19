#pragma once
// Entity layout layer: a prototype entity ("OutOfContext", on the heap) holding the layer's full
// state, with two JSON documents: the layer as written relative to its parent layer (what its file
// holds) and the layer written in full (the reference against which its entities are written).
// The layer library (EntityDataManager<EntityLD>) owns the layers and destroys their prototypes.

#include <rapidjson/document.h>

#include <string>

namespace Kesto {

class Entity;

class EntityLD {
public:
    using Document = rapidjson::Document;

    explicit EntityLD(Entity* prototype = nullptr) : m_prototype(prototype) {}
    EntityLD(const EntityLD&) = delete;
    EntityLD& operator=(const EntityLD&) = delete;

    // rebuildDocuments with this layer's own prototype and documents.
    void rebuild();
    // Rewrites the file document relative to the file document of each parent layer in turn (the
    // parents rebuilt first; so the last parent's writing remains), or in full without parents,
    // and the full document (when given) in full. A parent already being rebuilt (a cycle of
    // layers) is reported and skipped.
    static void rebuildDocuments(Entity* prototype, Document& fileDoc, Document* fullDoc);

    // The file document as indented text; written through the file manager to path (relative to
    // the resource root). False when it cannot be written.
    bool saveToFile(const char* path) const;
    std::string fileText() const;

    // Not owned here: the layer library destroys the prototype through the entity manager.
    Entity* m_prototype;
    // Both documents use rapidjson's pool allocator with 65536-byte chunks.
    Document m_fileDoc{rapidjson::kObjectType};
    Document m_fullDoc{rapidjson::kObjectType};
};

} // namespace Kesto
