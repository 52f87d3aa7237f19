/*
 * Turns the palette and level texts into checked tables of entries, cells and paths. Each text is
 * parsed into a reader that the document keeps, then its values are checked from the outside in:
 * sizes and counts before the storage that depends on them, the entity table before the rows that
 * index it. The first failure stops the work with a message saying where it happened. A document
 * whose parse failed may hold partly filled tables and must not be used to build a level.
 */
#include "game/level/LevelDocument.h"

#include "game/level/CellCode.h"
#include "game/level/SnapshotJson.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>

using Kesto::JReader;
using Value = rapidjson::Value;

// Absent and "not an object" look the same to the caller, so code that must tell them apart checks
// the type itself.
const Value* LevelDocument::member(const Value& object, const char* name) {
    if (!object.IsObject()) return nullptr;
    auto it = object.FindMember(name);
    return it == object.MemberEnd() ? nullptr : &it->value;
}

namespace {

std::string describe(const char* where, const char* what) { return std::string(where) + ": " + what; }

// An integer member: missing keeps out; anything but an integer that fits is an error.
bool readInt(const Value& object, const char* name, int32_t& out, std::string& error, const std::string& where) {
    const Value* v = LevelDocument::member(object, name);
    // The caller's value stands when the member is missing, so it must hold the wanted default
    // beforehand.
    if (!v) return true;
    if (!v->IsInt()) {
        error = where + ": \"" + name + "\" is not a 32-bit integer";
        return false;
    }
    out = v->GetInt();
    return true;
}

// Checks without storing; the value itself is read later, when the path is reflected.
bool checkUint(const Value& object, const char* name, std::string& error, const std::string& where) {
    const Value* v = LevelDocument::member(object, name);
    if (v && !v->IsUint()) {
        error = where + ": \"" + name + "\" is not an unsigned 32-bit integer";
        return false;
    }
    return true;
}

std::unique_ptr<JReader> parseText(const char* text, size_t n, std::string& error) {
    // A null text is treated as one of length 0 and so ends as "empty file".
    if (!text) n = 0;
    const size_t skip = byteOrderMarkLength(text, n);
    // A file holding nothing but a byte order mark counts as empty too.
    if (n == skip) {
        error = "empty file";
        return nullptr;
    }
    auto reader = std::make_unique<JReader>(text + skip, n - skip);
    if (!reader->parsed()) {
        error = "not valid JSON";
        return nullptr;
    }
    if (!reader->getCurrent()->IsObject()) {
        error = "the document is not a JSON object";
        return nullptr;
    }
    return reader;
}

// The rows of a grid object into layer, coded with width digits over entityCount entities.
bool readRows(const Value& grid, LevelDocument& doc, LevelDocument::Layer& layer, const std::string& where,
              std::string& error) {
    const int32_t x = doc.cellCountX;
    const int32_t y = doc.cellCountY;
    const uint32_t w = doc.codeWidth;
    // Every cell starts as -1, which is what a missing first row and zero-width codes leave
    // behind. The factors are widened before multiplying so the size is not computed in 32 bits.
    layer.cells.assign(static_cast<size_t>(x) * static_cast<size_t>(y), -1);
    const size_t rowLength = static_cast<size_t>(x) * w;
    for (int32_t row = 0; row < y; ++row) {
        const std::string key = CellCode::rowKey(row);
        int32_t* cells = layer.cells.data() + static_cast<size_t>(row) * static_cast<size_t>(x);
        const Value* text = LevelDocument::member(grid, key.c_str());
        if (!text) {
            // A missing row repeats the row before it (the first row stays empty).
            if (row > 0) std::copy(cells - x, cells, cells);
            continue;
        }
        if (!text->IsString()) {
            error = where + ": row \"" + key + "\" is not a string";
            return false;
        }
        // A row needs one code per column: 20 columns of width 2 need 40 characters. Longer rows
        // pass and their tail is not read. This check keeps the decoding below inside the string.
        if (text->GetStringLength() < rowLength) {
            error = where + ": row \"" + key + "\" holds " + std::to_string(text->GetStringLength()) +
                    " characters, fewer than " + std::to_string(rowLength);
            return false;
        }
        // Codes without digits leave nothing to decode, so the row keeps its -1 cells.
        if (w == 0) continue;
        const char* p = text->GetString();
        for (int32_t col = 0; col < x; ++col) {
            const uint64_t value = CellCode::decode(p + static_cast<size_t>(col) * w, w);
            // Code 0 means empty and code k means entity k - 1, so a table of 5 entities allows 0
            // to 5: 0 is stored as -1, 5 as index 4, and 6 is refused. The check comes before the
            // narrowing to 32 bits, which is then lossless because the table is limited to 16384
            // entries.
            if (value > doc.entityCount) {
                error = where + ": row \"" + key + "\" column " + std::to_string(col) + " names entity " +
                        std::to_string(value - 1) + ", but the table holds " + std::to_string(doc.entityCount);
                return false;
            }
            cells[col] = static_cast<int32_t>(value) - 1;
        }
    }
    return true;
}

// Works in two passes: the raw JSON is checked first, so that errors can name the path and node,
// then the reader fills the path from the same element.
bool readPath(const Value& object, LevelPath& path, JReader& reader, uint32_t index, std::string& error) {
    const std::string where = "path " + std::to_string(index);
    if (!object.IsObject()) {
        error = where + " is not an object";
        return false;
    }
    // Takes the values that are only checked here; the path gets its own when it is reflected.
    int32_t scratch = 0;
    if (!readInt(object, "type", scratch, error, where) || !checkUint(object, "delay", error, where)) return false;
    if (const Value* nodes = LevelDocument::member(object, "nodes")) {
        if (!nodes->IsArray()) {
            error = where + ": \"nodes\" is not an array";
            return false;
        }
        // Refused before the loop, so an oversized list costs no checking of its nodes.
        if (nodes->Size() > LevelPath::kMaxNodes) {
            error = where + " has " + std::to_string(nodes->Size()) + " nodes, more than " +
                    std::to_string(LevelPath::kMaxNodes);
            return false;
        }
        for (rapidjson::SizeType i = 0; i < nodes->Size(); ++i) {
            const Value& node = (*nodes)[i];
            const std::string at = where + " node " + std::to_string(i);
            if (!node.IsObject()) {
                error = at + " is not an object";
                return false;
            }
            if (const Value* position = LevelDocument::member(node, "position")) {
                if (!readInt(*position, "x", scratch, error, at) || !readInt(*position, "y", scratch, error, at)) return false;
            }
            if (!checkUint(node, "stopDuration", error, at) || !readInt(node, "timeToNextNode", scratch, error, at)) {
                return false;
            }
        }
    }
    reader.beginElement(index);
    const bool ok = path.reflect(reader);
    // The element is closed even after a refusal, which keeps the reader's begin and end calls
    // paired for the caller.
    reader.endElement();
    if (!ok) error = where + " is refused";
    return ok;
}

} // namespace

bool LevelDocument::parsePalette(const char* text, size_t n, std::string& error) {
    entries.clear();
    // On failure this is null and the entries stay empty, so nothing of an earlier palette
    // remains.
    palette = parseText(text, n, error);
    if (!palette) return false;
    return checkPaletteContents(*palette->getCurrent(), entries, error);
}

bool LevelDocument::checkPaletteContents(const Value& root, std::vector<PaletteEntry>& entries, std::string& error) {
    entries.clear();
    const Value* contents = LevelDocument::member(root, "contents");
    if (!contents) return true;
    if (!contents->IsArray()) {
        error = "\"contents\" is not an array";
        return false;
    }
    // The limit is checked before the resize, so the file cannot ask for more entries than
    // allowed.
    if (contents->Size() > kMaxPaletteElements) {
        error = "\"contents\" holds " + std::to_string(contents->Size()) + " elements, more than " +
                std::to_string(kMaxPaletteElements);
        return false;
    }
    entries.resize(contents->Size());
    // Two elements of one layout name would become one layout (and a save would write the merge).
    std::unordered_map<std::string, rapidjson::SizeType> named;
    for (rapidjson::SizeType i = 0; i < contents->Size(); ++i) {
        const Value& object = (*contents)[i];
        const std::string where = "palette element " + std::to_string(i);
        if (!object.IsObject()) {
            error = describe(where.c_str(), "not an object");
            return false;
        }
        PaletteEntry& entry = entries[i];
        // A missing type leaves the entry at 0, an element that may go without a name.
        if (!readInt(object, "type", entry.type, error, where)) return false;
        if (const Value* name = LevelDocument::member(object, "ldName")) {
            if (!name->IsString()) {
                error = where + ": \"ldName\" is not a string";
                return false;
            }
            entry.storedName.assign(name->GetString(), name->GetStringLength());
        }
        // Only the length is compared, not the text: "palette" with 7 characters is refused and
        // any name of 8 or more passes. This guarantees that the head can be cut off without
        // running past the end.
        if (!entry.storedName.empty() && entry.storedName.size() < kStoredNameHead) {
            error = where + ": \"ldName\" \"" + entry.storedName + "\" is shorter than its \"palette.\" head";
            return false;
        }
        if (entry.type == 1 && entry.storedName.empty()) {
            error = where + ": an element with an entity needs an \"ldName\"";
            return false;
        }
        // Unnamed elements are left out of the duplicate check, so there can be several of them.
        if (entry.storedName.empty()) continue;
        // Inserting an existing name changes nothing and returns the earlier entry. If elements 2
        // and 5 share a name, the error is raised at 5 and names element 2.
        const auto [first, added] = named.emplace(entry.storedName, i);
        if (!added) {
            error = where + ": \"ldName\" \"" + entry.storedName + "\" is already the name of palette element " +
                    std::to_string(first->second);
            return false;
        }
    }
    return true;
}

bool LevelDocument::parseLevel(const char* text, size_t n, std::string& error) {
    layers.clear();
    paths.clear();
    level = parseText(text, n, error);
    if (!level) return false;
    const Value& root = *level->getCurrent();
    const Value* object = LevelDocument::member(root, "level");
    if (!object || !object->IsObject()) {
        error = "no \"level\" object";
        return false;
    }
    // Reset because a missing member leaves its variable alone, and values of an earlier parse
    // would otherwise survive. A file without a version thus keeps -1 and is read as the old
    // layout, while missing cell counts stay 0 and are refused below.
    levelVersion = -1;
    cellCountX = 0;
    cellCountY = 0;
    if (!readInt(*object, "levelVersion", levelVersion, error, "level") ||
        !readInt(*object, "cellCountX", cellCountX, error, "level") ||
        !readInt(*object, "cellCountY", cellCountY, error, "level")) {
        return false;
    }
    // Both limits matter: 1024 x 256 gives exactly 262144 cells and passes, while 1024 x 1024
    // respects each side but is refused for its product. That product is computed in 64 bits.
    if (cellCountX <= 0 || cellCountY <= 0 || cellCountX > kMaxCellsPerSide || cellCountY > kMaxCellsPerSide ||
        static_cast<int64_t>(cellCountX) * cellCountY > kMaxCellsPerLayer) {
        error = "level: " + std::to_string(cellCountX) + " x " + std::to_string(cellCountY) +
                " cells; each count must be 1 to " + std::to_string(kMaxCellsPerSide) + " and the product at most " +
                std::to_string(kMaxCellsPerLayer);
        return false;
    }

    // Without a table the count stays 0, so any cell code other than 0 is refused.
    entityCount = 0;
    if (const Value* entities = LevelDocument::member(*object, "entities")) {
        if (!entities->IsArray()) {
            error = "level: \"entities\" is not an array";
            return false;
        }
        if (entities->Size() > kMaxEntities) {
            error = "level: \"entities\" holds " + std::to_string(entities->Size()) + " entries, more than " +
                    std::to_string(kMaxEntities);
            return false;
        }
        // Only the kind of each entry is checked here; what the objects contain is not looked at.
        for (const Value& entity : entities->GetArray()) {
            if (!entity.IsObject()) {
                error = "level: an element of \"entities\" is not an object";
                return false;
            }
        }
        entityCount = entities->Size();
    }
    // Must follow the entity count and precede the rows, since it sets how many characters each
    // cell takes.
    codeWidth = CellCode::width(entityCount);

    if (isOldLayout()) {
        // Three layers, the file's single grid on the layout layer.
        layers.resize(3);
        for (int32_t i = 0; i < 3; ++i) {
            layers[static_cast<size_t>(i)].layerType = i;
            layers[static_cast<size_t>(i)].cells.assign(static_cast<size_t>(cellCountX) * static_cast<size_t>(cellCountY), -1);
        }
        if (const Value* grid = LevelDocument::member(*object, "grid")) {
            if (!grid->IsObject()) {
                error = "level: \"grid\" is not an object";
                return false;
            }
            if (!readRows(*grid, *this, layers[1], "grid", error)) return false;
        }
    } else if (const Value* grids = LevelDocument::member(*object, "grids")) {
        if (!grids->IsArray()) {
            error = "level: \"grids\" is not an array";
            return false;
        }
        if (grids->Size() > kMaxLayers) {
            error = "level: \"grids\" holds " + std::to_string(grids->Size()) + " layers, more than " +
                    std::to_string(kMaxLayers);
            return false;
        }
        // The total is checked before the layers are allocated. Layers of 128 x 64 cells may
        // number 8, exactly 65536 cells; a ninth makes 73728 and is refused.
        const int64_t totalCells = static_cast<int64_t>(cellCountX) * cellCountY * static_cast<int64_t>(grids->Size());
        if (totalCells > kMaxTotalCells) {
            error = "level: " + std::to_string(grids->Size()) + " layers of " + std::to_string(cellCountX) + " x " +
                    std::to_string(cellCountY) + " cells hold " + std::to_string(totalCells) + " cells, more than " +
                    std::to_string(kMaxTotalCells);
            return false;
        }
        layers.resize(grids->Size());
        for (rapidjson::SizeType i = 0; i < grids->Size(); ++i) {
            const Value& grid = (*grids)[i];
            const std::string where = "grid " + std::to_string(i);
            if (!grid.IsObject()) {
                error = where + ": not an object";
                return false;
            }
            // A grid without a layer type keeps the default of 1.
            if (!readInt(grid, "layerType", layers[i].layerType, error, where)) return false;
            if (!readRows(grid, *this, layers[i], where, error)) return false;
        }
    }

    // The paths sit beside the "level" object at the root, where the reader still stands because
    // the checks above never moved it.
    return readPathList(root, *level, paths, error);
}

bool LevelDocument::readPathList(const Value& root, JReader& reader, std::vector<LevelPath>& paths, std::string& error) {
    // Emptied first, so a file without paths does not keep those of an earlier read.
    paths.clear();
    if (const Value* pathList = LevelDocument::member(root, "pathList")) {
        if (!pathList->IsObject()) {
            error = "\"pathList\" is not an object";
            return false;
        }
        if (const Value* array = LevelDocument::member(*pathList, "paths")) {
            if (!array->IsArray()) {
                error = "pathList: \"paths\" is not an array";
                return false;
            }
            if (array->Size() > kMaxPaths) {
                error = "pathList: \"paths\" holds " + std::to_string(array->Size()) + " paths, more than " +
                        std::to_string(kMaxPaths);
                return false;
            }
            paths.resize(array->Size());
            // The reader has to be walked down to the array step by step, since each path is
            // reflected from its current position.
            reader.beginObject("pathList");
            uint32_t count = 0;
            reader.beginArray("paths", &count);
            bool ok = true;
            // Stops at the first bad path, so the error text is the one that path wrote.
            for (uint32_t i = 0; ok && i < array->Size(); ++i) ok = readPath((*array)[i], paths[i], reader, i, error);
            // Closed in reverse order before the result is looked at, so the reader is back at the
            // root whether or not a path failed.
            reader.endArray("paths");
            reader.endObject("pathList", false);
            if (!ok) {
                // Drops the paths read before the bad one, so a failure never leaves a partial
                // list.
                paths.clear();
                return false;
            }
        }
    }
    return true;
}
