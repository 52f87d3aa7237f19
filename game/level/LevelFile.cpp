/*
 * Fills a Level from its palette and level texts and writes it back as the same two JSON
 * documents. Loading parses both texts into a LevelDocument before building anything, then makes
 * the palette, the cells and the paths in that order, because the cells look their layouts up in
 * the palette. Saving goes the other way: cells of equal content share one entry of an entity
 * table, and each layer becomes rows of codes that name those entries. Loading puts
 * kTagNotVisibleInEditor on prototypes and table entities, and writing lifts it for as long as the
 * documents are built. A failed load empties the level, while a failed save only reports its
 * reason.
 */
#include "game/level/LevelFile.h"

#include "engine/files/File.h"
#include "engine/files/FileMgr.h"
#include "engine/files/FileResMgr.h"
#include "engine/core/hash/HashedName.h"
#include "engine/core/log/Log.h"
#include "engine/ecs/Entity.h"
#include "engine/ecs/EntityJson.h"
#include "engine/ecs/EntityLD.h"
#include "engine/ecs/World.h"
#include "engine/reflection/ReflectionFiles.h"
#include "game/level/CellCode.h"
#include "game/level/Level.h"
#include "game/level/LevelCells.h"
#include "game/level/LevelDocument.h"
#include "game/world/EditorComponents.h"
#include "game/world/GameTags.h"

#include <cstdio>
#include <filesystem>
#include <unordered_map>

using namespace Kesto;

namespace LevelFile {

namespace {

constexpr const char* kPaletteHead = "palette.";

void addProgress(std::atomic<uint32_t>* progress, float amount) {
    // A negative amount is skipped because casting it to unsigned is undefined. Fractions are cut
    // off: 10 at weight 0.25 adds 2, not 2.5, so the steps can sum to less than their share and
    // load stores the exact end value itself.
    if (progress && amount > 0.0f) progress->fetch_add(static_cast<uint32_t>(amount));
}

// Reads through the resource manager when a file manager exists, otherwise straight from disk
// below the root. The text is emptied first, so a failed read never leaves the content of an
// earlier one, and the return value tells an empty file from an unreadable one.
bool readResourceText(const std::string& key, std::string& text) {
    text.clear();
    if (FileMgr::getSingleton()) {
        FileResMgr* files = FileResMgrHandle::getResourceMgr();
        bool read = false;
        if (auto* file = static_cast<File*>(ResourceMgr::useAndLoad(files, key.c_str()))) {
            uint32_t size = 0;
            if (const uint8_t* data = file->getData(&size)) {
                // The bytes are copied before the file is released and unused, so text does not
                // point into the resource afterwards.
                text.assign(reinterpret_cast<const char*>(data), size);
                read = true;
                Resource::release(file);
            }
            Resource::unuse(file);
        }
        return read;
    }
    const std::string full = ReflectionFiles::rootedPath(key);
    return !full.empty() && ReflectionFiles::readWhole(full, text);
}

// The common end of every refused load: the level is emptied even if it held content before the
// call, and the reason goes to the log whether or not the caller asked for it.
void fail(Level& level, std::string* error, const std::string& message) {
    level.clear();
    printText("[level] %s\n", message.c_str());
    if (error) *error = message;
}

// Stored palette name -> the name of the layout in memory, and back.
std::string layoutNameOf(const Level& level, const std::string& stored) {
    // An entry without a name stays without one; otherwise the prefix alone would look like a
    // layout name. Past this point the stored name must have at least kStoredNameHead characters,
    // since substr throws when its start lies beyond the end.
    if (stored.empty()) return std::string();
    return level.getNamePrefix() + kPaletteHead + stored.substr(LevelDocument::kStoredNameHead);
}

// Takes the level's own prefix off again so that the file does not depend on it. With prefix
// "L7.", the name "L7.palette.tree" leaves "tree" and is stored as "palette.tree"; a name with
// neither head, such as "tree", is kept whole and stored the same way.
std::string storedNameOf(const Level& level, const std::string& name) {
    if (name.empty()) return std::string();
    std::string rest = name;
    const std::string head = level.getNamePrefix() + kPaletteHead;
    if (rest.compare(0, head.size(), head) == 0) {
        rest = rest.substr(head.size());
    } else if (rest.compare(0, 7, "palette") == 0) {
        // Reached when the name has the palette word but not this level's prefix. The same number
        // of characters is dropped as in layoutNameOf, and a name with nothing after them gives an
        // empty rest.
        rest = rest.size() > LevelDocument::kStoredNameHead ? rest.substr(LevelDocument::kStoredNameHead) : std::string();
    }
    return kPaletteHead + rest;
}

} // namespace

void buildPalette(Level& level, World& world, JReader& reader, const std::vector<LevelDocument::PaletteEntry>& entries) {
    // The reader belongs to the caller, so its mode is kept here and put back at the end.
    const uint32_t mode = reader.mode;
    reader.mode = LevelCells::kSnapshotMode;
    uint32_t count = 0;
    reader.beginArray("contents", &count);
    for (uint32_t i = 0; i < entries.size(); ++i) {
        const LevelDocument::PaletteEntry& entry = entries[i];
        auto* element = new PaletteElement();
        level.palette.push_back(element);
        // The tag is the position in entries, not in level.palette. The two agree only when the
        // palette was empty before the call, which both loaders ensure by clearing the level
        // first.
        element->tag = static_cast<uint16_t>(i);
        // An entry of another type still gets its element, with no name or layout, so that the
        // elements after it keep the positions the file gave them.
        if (entry.type != 1) {
            element->saveSnapshot();
            continue;
        }
        element->name = layoutNameOf(level, entry.storedName);
        element->layoutHash = djb2Hash(element->name.c_str());
        // The hash is registered with its name before the layout is created under that name.
        registerHashedName(element->layoutHash, element->name.c_str());
        element->layout = world.getEntityMgr().createLD(element->name.c_str());
        if (Entity* prototype = element->getPrototype()) {
            reader.beginElement(i);
            serializeEntity(*prototype, reader, true, nullptr);
            reader.endElement();
            // The order matters: the prototype is read first, the layout is rebuilt from it, and
            // the snapshot is taken before the editor tag goes on, so the snapshot does not record
            // a tag that is not in the file.
            element->layout->rebuild();
            element->saveSnapshot();
            prototype->addTag(kTagNotVisibleInEditor, false);
        } else {
            printText("[level] palette element %u: no layout \"%s\" could be made; the element stays empty\n", i,
                      element->name.c_str());
            // Layout, hash and name are reset together, so no name or hash remains for a layout
            // that has no prototype. The element itself stays to hold its place.
            element->layout = nullptr;
            element->layoutHash = 0;
            element->name.clear();
        }
    }
    reader.endArray("contents");
    reader.mode = mode;
}

namespace {

// Needs level.palette to be complete, because each table entity is matched to a palette element
// through its first layout.
void buildCells(Level& level, World& world, LevelDocument& doc) {
    level.cellCountX = doc.cellCountX;
    level.cellCountY = doc.cellCountY;
    EntityMgr& entities = world.getEntityMgr();
    const std::string prefix = level.getNamePrefix();

    // The entity table, read into temporary heap entities.
    JReader& reader = *doc.level;
    reader.mode = LevelCells::kSnapshotMode;
    // A slot stays null when no entity could be made; the cells that name it are then left empty.
    std::vector<Entity*> table(doc.entityCount, nullptr);
    std::vector<int32_t> paletteIndex(doc.entityCount, 0);
    reader.beginObject("level");
    uint32_t count = 0;
    reader.beginArray("entities", &count);
    for (uint32_t i = 0; i < doc.entityCount; ++i) {
        Entity* entity = entities.createEmptyEntity(true, false);
        table[i] = entity;
        if (!entity) continue;
        reader.beginElement(i);
        serializeEntity(*entity, reader, false, prefix.c_str());
        reader.endElement();
        entity->addTag(kTagNotVisibleInEditor, false);
        // Only the first layout of the entity decides. An entity without layouts, or with one the
        // palette lacks, gives -1 and falls back to palette index 0.
        const int32_t index = entity->getLDs().empty() ? -1 : LevelCells::findPaletteIndexOfLD(level.palette, entity->getLDs()[0]);
        paletteIndex[i] = index < 0 ? 0 : index;
    }
    reader.endArray("entities");
    reader.endObject("level", false);

    // The layers. The first copy of each table entry serialises its snapshot; the other copies
    // of the same entry take its bytes.
    std::vector<const EditorSnapshot*> known(doc.entityCount, nullptr);
    for (const LevelDocument::Layer& layer : doc.layers) {
        auto* grid = new Grid(&level, layer.layerType);
        level.grids.push_back(grid);
        grid->allocate();
        std::vector<Entity*>& cells = grid->cells();
        // Stops at the shorter of the grid and the layer, so extra values in the document are
        // dropped and missing ones leave their cells as allocate made them.
        for (size_t c = 0; c < cells.size() && c < layer.cells.size(); ++c) {
            const int32_t index = layer.cells[c];
            // A negative index marks an empty cell. Any other value indexes the table directly, so
            // the document must hold none at or above entityCount.
            if (index < 0 || !table[static_cast<size_t>(index)]) continue;
            const size_t i = static_cast<size_t>(index);
            // For an entry used by three cells, the first call passes a null snapshot and the next
            // two pass the one found on the first cell. The pointer leads into that cell's
            // component, so the cell must stay in place until the layers are done. If the cell has
            // no EditorCellCpt, known stays null and the next copy starts afresh.
            LevelCells::setCell(cells[c], paletteIndex[i], table[i], level.palette, world, false, known[i]);
            if (!known[i] && cells[c]) {
                if (const auto* cpt = cells[c]->getComponent<EditorCellCpt>()) known[i] = &cpt->snapshot;
            }
        }
    }
    // The table entities are only sources for setCell, so they can go once every layer has been
    // filled, and not sooner, as one entry may serve several layers.
    for (Entity* entity : table) {
        if (entity) entities.destroyEntity(entity, false);
    }
    LevelCells::refreshCellUseStats(level);
}

// Erases the cell component from an entity object just written (it is the editor's, not content).
void dropCellComponent(const JWriter& writer) {
    // Works on the writer's current value, so it has to run after serializeEntity and before
    // endElement.
    auto* object = const_cast<rapidjson::Value*>(writer.getCurrent());
    if (!object || !object->IsObject()) return;
    auto components = object->FindMember("Components");
    if (components == object->MemberEnd() || !components->value.IsObject()) return;
    components->value.EraseMember(EditorCellCpt::GetName());
    // A "Components" object left empty is removed as well; otherwise an entity with nothing but
    // the editor's component would not count as empty in writeDocuments.
    if (components->value.ObjectEmpty()) object->EraseMember(components);
}

// Takes the editor tag off every palette prototype and cell entity for the writing, and puts it
// back afterwards.
class HiddenTagLift {
public:
    // With cells false only the palette prototypes are touched, which is enough for writePalette.
    // The object must live until the last entity is serialised, since its destructor puts the tags
    // back.
    explicit HiddenTagLift(Level& level, bool cells = true) {
        for (PaletteElement* element : level.palette) {
            if (element) lift(element->getPrototype());
        }
        if (!cells) return;
        for (Grid* grid : level.grids) {
            for (Entity* cell : grid->cells()) lift(cell);
        }
    }
    ~HiddenTagLift() {
        for (Entity* entity : m_lifted) entity->addTag(kTagNotVisibleInEditor, false);
    }

private:
    void lift(Entity* entity) {
        // Only entities that carry the tag are recorded, so the destructor never gives it to one
        // that lacked it, and an entity met twice is recorded once.
        if (!entity || !entity->hasTag(kTagNotVisibleInEditor)) return;
        entity->removeTag(kTagNotVisibleInEditor, false);
        m_lifted.push_back(entity);
    }
    // Not owned; the entities listed here must outlive this object.
    std::vector<Entity*> m_lifted;
};

// Writes text to the file of a relative name where the file manager writes (its documents folder;
// below the root without a file manager, the folders on the way made) and gives the platform path
// written. False, with the reason, when nothing or not all of it was written.
bool writeWholeFile(const std::string& name, const std::string& text, std::string& written, std::string& why) {
    // Stays empty unless the whole text was written. The caller relies on that to know which
    // temporary files exist.
    written.clear();
    FileMgr* files = FileMgr::getSingleton();
    std::error_code ignored;
    if (!files) {
        const std::string target = ReflectionFiles::rootedPath(name);
        if (!target.empty()) std::filesystem::create_directories(std::filesystem::path(target).parent_path(), ignored);
        if (ReflectionFiles::writeWhole(target, text)) {
            written = target;
            return true;
        }
        // Removes what a broken write may have left. The check for a regular file keeps a folder
        // of the same name from being deleted.
        if (!target.empty() && std::filesystem::is_regular_file(target, ignored)) std::filesystem::remove(target, ignored);
        why = name + ": cannot be written";
        return false;
    }
    File* file = files->openFile(name.c_str());
    if (!file) {
        why = name + ": the file manager gives no file to write";
        return false;
    }
    const bool opened = file->open(File::kModeWrite);
    bool ok = opened && file->writeFully(text.data(), static_cast<uint32_t>(text.size()));
    // A failed flush counts as a failed write. The flush stands before ok in the expression so
    // that it runs even when writeFully has already failed.
    if (auto* platformFile = dynamic_cast<IPFile*>(file); opened && platformFile) ok = platformFile->flush() && ok;
    // The path must be fetched before the file object is deleted; it is needed below both for the
    // result and for the removal.
    const std::string target = file->getFullPath();
    file->close();
    delete file;
    if (ok) {
        written = target;
        return true;
    }
    // If the file never opened, nothing was written to it, so whatever already lies under that
    // name is left alone.
    if (opened) std::filesystem::remove(target, ignored);
    why = name + ": cannot be written";
    return false;
}

} // namespace

// Replaces the whole list. Travel times are not stored in the file, so they have to be derived
// here before the paths are used.
void setPaths(Level& level, std::vector<LevelPath> paths) {
    level.paths = std::move(paths);
    for (LevelPath& path : level.paths) path.computeSpeedsFromTimes();
}

// The first matching component wins: "data/res/levels/a.lvl" gives "levels/a.lvl" and
// "res/a/res/b" gives "a/res/b". The last component is never compared because no separator follows
// it, so "levels/res" is returned unchanged.
std::string cutBelowResourceFolder(const std::string& path) {
    size_t start = 0;
    while (start < path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) break;
        const std::string component = path.substr(start, end - start);
        if (component == "res" || component == "resIOS") return path.substr(end + 1);
        start = end + 1;
    }
    return path;
}

bool resolvePaths(const std::string& path, LevelFilePaths& out, std::string& error) {
    const std::string cut = cutBelowResourceFolder(path);
    // Checked after the cut, so only the part that is really used has to be contained:
    // "../res/levels/a.lvl" passes as "levels/a.lvl". On refusal out is left untouched.
    if (!ReflectionFiles::isContainedPath(cut)) {
        error = "level path \"" + path + "\" is refused: it must be relative and must not hold \"..\"";
        return false;
    }
    out.level = cut;
    const size_t dot = cut.rfind('.');
    // The base keeps its dot, so "levels/a.lvl" gives "levels/a.pal" and "levels/a.md".
    const std::string base = dot == std::string::npos ? std::string() : cut.substr(0, dot + 1);
    out.palette = base + "pal";
    out.metadata = base + "md";
    return true;
}

// Does the work of load on texts already in memory, without progress and without collecting the
// preload set.
bool loadTexts(Level& level, World& world, const std::string& paletteText, const std::string& levelText,
               const std::string* metadataText, std::string* error) {
    LevelDocument doc;
    std::string reason;
    if (!doc.parsePalette(paletteText.data(), paletteText.size(), reason)) {
        fail(level, error, "palette file: " + reason);
        return false;
    }
    if (!doc.parseLevel(levelText.data(), levelText.size(), reason)) {
        fail(level, error, "level file: " + reason);
        return false;
    }
    // Clearing comes after both parses and before the build, because buildPalette and buildCells
    // append to the level's lists.
    level.clear();
    level.levelId = Level::nextLevelId();
    buildPalette(level, world, *doc.palette, doc.entries);
    buildCells(level, world, doc);
    setPaths(level, std::move(doc.paths));
    if (metadataText) {
        // Read and ignored.
        JReader metadata(metadataText->c_str(), metadataText->size());
        (void)metadata;
    }
    return true;
}

bool load(Level& level, World& world, const std::string& path, std::string* error, std::atomic<uint32_t>* progress,
          float weight) {
    // The end value is computed from this start and stored over the counter, so anything other
    // work adds to the same counter during the load is lost.
    const uint32_t start = progress ? progress->load() : 0;
    addProgress(progress, 20.0f * weight);
    LevelFilePaths files;
    std::string reason;
    if (!resolvePaths(path, files, reason)) {
        fail(level, error, reason);
        // A refused path also moves the progress to its end, so that a caller waiting for the full
        // share is not left short.
        if (progress) progress->store(start + static_cast<uint32_t>(1000.0f * weight));
        return false;
    }
    std::string paletteText, levelText, metadataText;
    bool ok = true;
    // The palette is read first and the level only if that worked, so the first failure is the one
    // reported.
    if (!readResourceText(files.palette, paletteText)) {
        fail(level, error, files.palette + ": cannot be read");
        ok = false;
    } else if (!readResourceText(files.level, levelText)) {
        fail(level, error, files.level + ": cannot be read");
        ok = false;
    }
    if (ok) {
        LevelDocument doc;
        if (!doc.parsePalette(paletteText.data(), paletteText.size(), reason)) {
            fail(level, error, files.palette + ": " + reason);
            ok = false;
        } else if (!doc.parseLevel(levelText.data(), levelText.size(), reason)) {
            fail(level, error, files.level + ": " + reason);
            ok = false;
        } else {
            // Nothing from here on reports failure: both documents are parsed, and the metadata
            // cannot change the result.
            level.clear();
            level.levelId = Level::nextLevelId();
            buildPalette(level, world, *doc.palette, doc.entries);
            addProgress(progress, 100.0f * weight);
            buildCells(level, world, doc);
            setPaths(level, std::move(doc.paths));
            addProgress(progress, 850.0f * weight);
            // The metadata is read and ignored; a missing or bad file has no effect.
            if (readResourceText(files.metadata, metadataText)) {
                JReader metadata(metadataText.c_str(), metadataText.size());
                (void)metadata;
            }
            addProgress(progress, 10.0f * weight);
            // The set is emptied before collecting, once palette, cells and paths are in place.
            level.clearPreloadSet();
            level.collectPreloadHashes();
        }
    }
    // At weight 0.5 the steps add 10, 50, 425 and 5, which is 490; this store brings the total to
    // exactly 500 above the start, after success and failure alike.
    if (progress) progress->store(start + static_cast<uint32_t>(1000.0f * weight));
    return ok;
}

void writePalette(Level& level, JWriter& palette) {
    HiddenTagLift lift(level, false);
    const uint32_t mode = palette.mode;
    palette.mode = LevelCells::kSnapshotMode;
    uint32_t count = static_cast<uint32_t>(level.palette.size());
    palette.beginArray("contents", &count);
    // Every element is written, even a null one, so that positions in the file match positions in
    // level.palette.
    for (uint32_t i = 0; i < level.palette.size(); ++i) {
        PaletteElement* element = level.palette[i];
        Entity* prototype = element ? element->getPrototype() : nullptr;
        palette.beginElement(i);
        // Type 1 is the value buildPalette tests for. An element without a prototype gets type 0
        // and an empty name, and no entity is written for it.
        int32_t type = prototype ? 1 : 0;
        std::string stored = prototype ? storedNameOf(level, element->name) : std::string();
        palette.reflect(&type, "type");
        palette.reflect(&stored, "ldName");
        if (prototype) serializeEntity(*prototype, palette, false, nullptr);
        palette.endElement();
    }
    palette.endArray("contents");
    palette.mode = mode;
}

void writePathList(Level& level, JWriter& writer) {
    // A level without paths gets no "pathList" key at all, not an empty list.
    if (level.paths.empty()) return;
    writer.beginObject("pathList");
    uint32_t count = static_cast<uint32_t>(level.paths.size());
    writer.beginArray("paths", &count);
    for (uint32_t i = 0; i < level.paths.size(); ++i) {
        writer.beginElement(i);
        // The result is not checked because reflect returns false only while reading.
        level.paths[i].reflect(writer);
        writer.endElement();
    }
    writer.endArray("paths");
    writer.endObject("pathList", true);
}

void writeDocuments(Level& level, World& world, JWriter& palette, JWriter& writer) {
    (void)world;
    // Runs before the lift below, so its own lift has already put the prototypes' tags back when
    // the second one takes them off.
    writePalette(level, palette);
    HiddenTagLift lift(level);
    const std::string prefix = level.getNamePrefix();
    uint32_t count = 0;

    // The entity table: one entry per distinct content, in layer, row, column order.
    std::vector<Entity*> table;
    std::unordered_map<uint64_t, int32_t> indexOfKey;
    std::vector<std::vector<int32_t>> layerCells;
    for (Grid* grid : level.grids) {
        // One index per cell, with -1 for an empty one. The reference is valid only until the next
        // emplace_back, so it is not kept beyond this layer.
        std::vector<int32_t>& cells = layerCells.emplace_back(grid->cells().size(), -1);
        for (size_t c = 0; c < grid->cells().size(); ++c) {
            Entity* entity = grid->cells()[c];
            if (!entity) continue;
            const uint64_t key = LevelCells::contentKey(entity);
            // emplace keeps the existing index when the key is known. Cells A, B, A give the table
            // A, B and the indices 0, 1, 0, and the first entity met stands for all with its key.
            auto [it, inserted] = indexOfKey.emplace(key, static_cast<int32_t>(table.size()));
            if (inserted) table.push_back(entity);
            cells[c] = it->second;
        }
    }

    writer.mode = LevelCells::kSnapshotMode;
    writer.beginObject("level");
    int32_t version = 1;
    writer.reflect(&version, "levelVersion");
    writer.reflect(&level.cellCountX, "cellCountX");
    writer.reflect(&level.cellCountY, "cellCountY");
    // An entity that writes nothing (no layout, tag or component) would leave an empty object,
    // which the writer prunes from the array, moving every later entry: its cells are written
    // empty instead, and the entries keep the indices the rows name.
    count = static_cast<uint32_t>(table.size());
    // Maps a table index to its place in the file. If the second of three entries writes nothing,
    // this becomes 0, -1, 1 and written ends at 2.
    std::vector<int32_t> writtenIndex(table.size(), -1);
    int32_t written = 0;
    writer.beginArray("entities", &count);
    for (uint32_t i = 0; i < table.size(); ++i) {
        // The element index is the count written so far, not i, so the entry after a pruned one
        // takes over its slot.
        writer.beginElement(static_cast<uint32_t>(written));
        serializeEntity(*table[i], writer, false, prefix.c_str());
        // Has to precede the test for emptiness, which should see only what stays in the file.
        dropCellComponent(writer);
        auto* element = const_cast<rapidjson::Value*>(writer.getCurrent());
        const bool empty = !element || element->IsNull() || (element->IsObject() && element->ObjectEmpty());
        // An empty object is what the writer prunes.
        if (element && empty) element->SetObject();
        writer.endElement();
        if (!empty) writtenIndex[i] = written++;
    }
    writer.endArray("entities");
    for (std::vector<int32_t>& cells : layerCells) {
        for (int32_t& index : cells) {
            // Cells of an entry that wrote nothing become -1 here, the same as cells that were
            // empty from the start.
            if (index >= 0) index = writtenIndex[static_cast<size_t>(index)];
        }
    }
    // Codes run from 0 for an empty cell to written for the last entry, so the width must fit
    // written itself and can be computed only after the table is finished.
    const uint32_t width = CellCode::width(static_cast<uint64_t>(written));
    count = static_cast<uint32_t>(level.grids.size());
    writer.beginArray("grids", &count);
    // A negative count is treated as zero, which gives grids without rows.
    const int32_t x = level.cellCountX > 0 ? level.cellCountX : 0;
    const int32_t y = level.cellCountY > 0 ? level.cellCountY : 0;
    for (uint32_t g = 0; g < level.grids.size(); ++g) {
        writer.beginElement(g);
        writer.reflect(&level.grids[g]->layerType, "layerType");
        const std::vector<int32_t>& cells = layerCells[g];
        std::string row;
        for (int32_t r = 0; r < y; ++r) {
            row.clear();
            for (int32_t c = 0; c < x; ++c) {
                // Row by row: with 10 columns, row 2 and column 3 give 23. A position past the
                // layer's cells is written as empty.
                const size_t at = static_cast<size_t>(r) * static_cast<size_t>(x) + static_cast<size_t>(c);
                const int32_t index = at < cells.size() ? cells[at] : -1;
                CellCode::append(row, static_cast<uint64_t>(index + 1), width);
            }
            writer.reflect(&row, CellCode::rowKey(r).c_str());
        }
        writer.endElement();
    }
    writer.endArray("grids");
    writer.endObject("level", true);
    // "level" is closed by now, so "pathList" becomes its sibling in the document and not a member
    // of it.
    writePathList(level, writer);
}

void writeTexts(Level& level, World& world, std::string& paletteText, std::string& levelText) {
    JWriter palette, writer;
    writeDocuments(level, world, palette, writer);
    JReflect::writeDocumentToString(palette, paletteText, true);
    JReflect::writeDocumentToString(writer, levelText, true);
}

bool save(Level& level, World& world, const std::string& path, std::string* error) {
    LevelFilePaths files;
    std::string reason;
    bool ok = resolvePaths(path, files, reason);
    if (ok) {
        // Both files go to temporary names first and replace the old ones only once both are
        // written whole: a failed write leaves the old palette and level together.
        std::string paletteText, levelText;
        writeTexts(level, world, paletteText, levelText);
        const std::string kTemporary = ".tmp";
        std::string paletteWritten, levelWritten;
        // The level file is not attempted when the palette fails; levelWritten then stays empty.
        ok = writeWholeFile(files.palette + kTemporary, paletteText, paletteWritten, reason) &&
             writeWholeFile(files.level + kTemporary, levelText, levelWritten, reason);
        if (ok) {
            // The final name is cut from the path really written, not from the relative one, so
            // each rename stays within one folder: "a.pal.tmp" becomes "a.pal".
            const std::string paletteFinal = paletteWritten.substr(0, paletteWritten.size() - kTemporary.size());
            const std::string levelFinal = levelWritten.substr(0, levelWritten.size() - kTemporary.size());
            if (std::rename(paletteWritten.c_str(), paletteFinal.c_str()) != 0) {
                reason = files.palette + ": the written file could not take its name";
                ok = false;
            } else if (std::rename(levelWritten.c_str(), levelFinal.c_str()) != 0) {
                reason = files.level + ": the written file could not take its name";
                ok = false;
            }
        }
        std::error_code ignored;
        // After a successful rename nothing lies under the temporary name and the removal does
        // nothing; after a failure it clears away what was left.
        if (!paletteWritten.empty()) std::filesystem::remove(paletteWritten, ignored);
        if (!levelWritten.empty()) std::filesystem::remove(levelWritten, ignored);
    }
    // Runs whether or not the files were written, since it concerns the level in memory.
    LevelCells::refreshCellUseStats(level);
    if (!ok) {
        printText("[level] %s\n", reason.c_str());
        if (error) *error = reason;
    }
    return ok;
}

} // namespace LevelFile
