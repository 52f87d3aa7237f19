/*
 * Regenerates a layer's JSON documents from its prototype and turns the file document into text. A
 * rebuild climbs through the parent layers first, loading absent ones, so that each reference is
 * current before the child is written against it. A shared stack of prototypes stops the climb at
 * a cycle. The text methods use the file document as last rebuilt.
 */
#include "engine/ecs/EntityLD.h"

#include "engine/core/hash/HashedName.h"
#include "engine/core/log/Log.h"
#include "engine/ecs/Entity.h"
#include "engine/ecs/EntityDataManager.h"
#include "engine/ecs/EntityJson.h"
#include "engine/ecs/World.h"

#include <algorithm>
#include <vector>

namespace Kesto {

namespace {

// Prototypes whose documents are being rebuilt, outermost first (main thread only).
std::vector<const Entity*>& rebuilding() {
    static std::vector<const Entity*> list;
    return list;
}

void writeInto(Entity& prototype, EntityLD::Document& document, uint32_t options, const rapidjson::Value* reference) {
    JWriter writer;
    writer.mode = options;
    writeEntity(prototype, writer, reference);
    // Swap exchanges the allocators too, so the values keep the memory they were built in.
    document.Swap(writer.getDocument());
}

} // namespace

void EntityLD::rebuild() { rebuildDocuments(m_prototype, m_fileDoc, &m_fullDoc); }

void EntityLD::rebuildDocuments(Entity* prototype, Document& fileDoc, Document* fullDoc) {
    if (!prototype) return;
    auto& active = rebuilding();
    if (std::find(active.begin(), active.end(), prototype) != active.end()) {
        printText("[ecs] layer documents: a cycle of layers reached prototype %p again; not rebuilt twice\n",
                  static_cast<void*>(prototype));
        return;
    }
    active.push_back(prototype);
    auto* library = prototype->getWorld()->find<EntityDataManager<EntityLD>>();
    bool written = false;
    // The file document carries what the layer file holds: tag names, relative tags and removed
    // tags, so that the saved file reads back as the same layer.
    const LayerList parents = prototype->getLDs();
    for (uint32_t hash : parents) {
        EntityLD* parent = library ? library->findLoaded(hash) : nullptr;
        if (!parent && library && library->load(hash)) parent = library->findLoaded(hash);
        if (!parent) continue;
        // If A and B name only each other, rebuilding A makes B skip A: B is written without a
        // reference, then A relative to B.
        if (std::find(active.begin(), active.end(), parent->m_prototype) != active.end()) {
            printText("[ecs] layer \"%s\" names a layer that derives from it; its reference is skipped\n",
                      lookupHashedName(hash));
            continue;
        }
        parent->rebuild();
        writeInto(*prototype, fileDoc, EntityJson::kLayerFileOptions, &parent->m_fileDoc);
        written = true;
    }
    // Also covers parents that were all unloadable or skipped; without this write the file
    // document would keep its former content.
    if (!written) writeInto(*prototype, fileDoc, EntityJson::kLayerFileOptions, nullptr);
    if (fullDoc) writeInto(*prototype, *fullDoc, EntityJson::kOptionPlain, nullptr);
    // The early returns precede the push, so the last entry is this prototype again here.
    active.pop_back();
}

std::string EntityLD::fileText() const {
    std::string text;
    JReflect::writeValueToString(text, m_fileDoc, true);
    return text;
}

bool EntityLD::saveToFile(const char* path) const { return writeTextFile(path, fileText()); }

} // namespace Kesto
