/*
 * Holds one open level with its layer views, selection and undo history, and moves it between
 * level files, the editor and snapshots. load has LevelFile fill the Level, builds the layer views
 * and pushes a first snapshot whose hash stands for the saved content; saveAs renews that hash.
 * For undo, writeState renders the level as JSON text, writeSnapshot packs it, and
 * applyUndoSnapshot brings an entry back through readState, which checks the document before it
 * empties and rebuilds the level. m_level is null after unload or a failed load. Layer views point
 * to the level's grids, so they have to go first.
 */
#include "editor/LevelView.h"

#include "editor/Editor.h"
#include "editor/LayerView.h"
#include "engine/core/log/Log.h"
#include "engine/ecs/Entity.h"
#include "engine/ecs/EntityJson.h"
#include "engine/ecs/World.h"
#include "engine/reflection/JReflect.h"
#include "engine/reflection/ReflectionFiles.h"
#include "game/world/EditorSnapshot.h"
#include "game/level/Grid.h"
#include "game/level/Level.h"
#include "game/level/LevelCells.h"
#include "game/level/LevelDocument.h"
#include "game/level/LevelFile.h"
#include "game/level/PaletteElement.h"
#include "game/level/SnapshotJson.h"
#include "game/presentation/TilesetSystem.h"
#include "game/world/EditorComponents.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

using namespace Kesto;
using Value = rapidjson::Value;

namespace {

// The compact text of a writer's member, appended as ,"name":value; nothing when the writer pruned it.
void appendMember(std::string& text, const JWriter& writer, const char* name) {
    const Value* root = writer.getCurrent();
    const Value* value = root ? LevelDocument::member(*root, name) : nullptr;
    if (!value) return;
    std::string rendered;
    JReflect::writeValueToString(rendered, *value, false);
    // The leading comma relies on an earlier member in the text, which writeState provides by
    // starting with the description. The name goes in unescaped, so it has to be a plain
    // identifier.
    text += ",\"";
    text += name;
    text += "\":";
    text += rendered;
}

// A cell of the undo document: {"key", "type"} and, with an entity, the entity's members. The cell's
// own snapshot holds the entity's JSON (the cell operations refresh it after every change), so it is
// spliced in as it is; an entity without one is written afresh.
void appendCell(std::string& text, const Entity* cell) {
    if (!cell) {
        // Type 0 marks an empty cell, which readState passes over.
        text += "{\"key\":0,\"type\":0}";
        return;
    }
    const auto* cpt = cell->getComponent<EditorCellCpt>();
    text += "{\"key\":";
    text += std::to_string(cpt ? cpt->paletteIndex : 0);
    text += ",\"type\":1";
    std::string written;
    const char* json = nullptr;
    size_t size = 0;
    // Only uncompressed text can be spliced in, and it takes at least two characters to hold a
    // pair of braces.
    if (cpt && cpt->snapshot.getSize() >= 2 && !cpt->snapshot.isCompressed()) {
        json = cpt->snapshot.getData();
        size = static_cast<size_t>(cpt->snapshot.getSize());
    }
    // Anything that is not enclosed in braces would break the document around it, so the entity is
    // then serialized again.
    if (!json || json[0] != '{' || json[size - 1] != '}') {
        JWriter writer;
        writer.mode = LevelCells::kSnapshotMode;
        serializeEntity(*const_cast<Entity*>(cell), writer, false, nullptr);
        JReflect::writeDocumentToString(writer, written, false);
        // json now points into written, which is why that string is declared outside this block
        // and must not change until the append below.
        json = written.c_str();
        size = written.size();
        // When even the fresh text is no object, the cell is closed with its key and type alone
        // and the document stays valid JSON.
        if (size < 2 || json[0] != '{') {
            text += '}';
            return;
        }
    }
    if (size > 2) {
        text += ',';
        // Drops the opening brace and keeps the closing one: {"a":1} is added as "a":1} and ends
        // the cell as {"key":5,"type":1,"a":1}.
        text.append(json + 1, size - 1);
    } else {
        // The object was {} and has no members; a comma here would leave invalid JSON.
        text += '}';
    }
}

// An integer member that must be a 32-bit integer when present.
bool intMember(const Value& object, const char* name, int32_t& out) {
    const Value* value = LevelDocument::member(object, name);
    // An absent member is accepted and leaves out untouched, so whatever the caller put there
    // beforehand acts as the default.
    if (!value) return true;
    if (!value->IsInt()) return false;
    out = value->GetInt();
    return true;
}

// The checked content of an undo document, read before anything of the level changes.
struct UndoDocument {
    std::vector<LevelDocument::PaletteEntry> entries;
    int32_t cellCountX = 0;
    int32_t cellCountY = 0;
    std::vector<LevelPath> paths;
    LevelView::PathToolState pathTool;
};

// Checks the document against a level of layerCount layers: the palette as the palette file is
// checked, the cell counts within the level file caps, exactly one grid per layer, rows and cells
// within the counts, palette indices that fit a cell, and the paths as the level file's.
bool checkUndoDocument(const Value& root, JReader& reader, size_t layerCount, UndoDocument& doc, std::string& why) {
    if (!LevelDocument::checkPaletteContents(root, doc.entries, why)) return false;
    if (!intMember(root, "cellCountX", doc.cellCountX) || !intMember(root, "cellCountY", doc.cellCountY)) {
        why = "a cell count is not a 32-bit integer";
        return false;
    }
    // Widened to 64 bits so that the products below cannot overflow; the limits per side are
    // tested first and keep the factors small.
    const int64_t x = doc.cellCountX;
    const int64_t y = doc.cellCountY;
    // A level with layers needs at least one cell each way, while one without layers may have
    // counts of 0.
    const int32_t least = layerCount > 0 ? 1 : 0;
    if (x < least || y < least || x > LevelDocument::kMaxCellsPerSide || y > LevelDocument::kMaxCellsPerSide ||
        x * y > LevelDocument::kMaxCellsPerLayer || x * y * static_cast<int64_t>(layerCount) > LevelDocument::kMaxTotalCells) {
        why = std::to_string(x) + " x " + std::to_string(y) + " cells on " + std::to_string(layerCount) +
              " layers are beyond the level file caps";
        return false;
    }
    const Value* grids = LevelDocument::member(root, "grids");
    const size_t gridCount = grids && grids->IsArray() ? grids->Size() : 0;
    // A missing "grids" counts as zero layers and so suits a level without any. A member of
    // another type would count as zero too, which is why it is refused separately.
    if ((grids && !grids->IsArray()) || gridCount != layerCount) {
        why = "the document holds " + std::to_string(gridCount) + " layers, the level " + std::to_string(layerCount);
        return false;
    }
    for (size_t g = 0; g < gridCount; ++g) {
        const Value& grid = (*grids)[static_cast<rapidjson::SizeType>(g)];
        const Value* lines = LevelDocument::member(grid, "lines");
        // Fewer rows than the level has are accepted; readState fills no cells in the rows left
        // out.
        if (!grid.IsObject() || (lines && (!lines->IsArray() || lines->Size() > y))) {
            why = "layer " + std::to_string(g) + " does not hold at most " + std::to_string(y) + " rows";
            return false;
        }
        if (!lines) continue;
        for (rapidjson::SizeType r = 0; r < lines->Size(); ++r) {
            const Value& line = (*lines)[r];
            const Value* x0 = LevelDocument::member(line, "x0");
            const Value* cells = LevelDocument::member(line, "cells");
            // The sum with the cell count is made in 64 bits so that a huge x0 cannot wrap round.
            // With 10 columns, x0 8 and three cells reach 11 and are refused.
            const uint64_t first = x0 && x0->IsUint() ? x0->GetUint() : 0;
            if (!line.IsObject() || (x0 && !x0->IsUint()) || (cells && !cells->IsArray()) ||
                first + (cells ? cells->Size() : 0) > static_cast<uint64_t>(x)) {
                why = "layer " + std::to_string(g) + " row " + std::to_string(r) + " does not fit " + std::to_string(x) +
                      " columns";
                return false;
            }
            if (!cells) continue;
            for (const Value& cell : cells->GetArray()) {
                const Value* key = LevelDocument::member(cell, "key");
                int32_t type = 0;
                // Keys end at 65535, while the type may be any 32-bit integer, since readState
                // builds a cell for type 1 and skips the others.
                if (!cell.IsObject() || (key && (!key->IsUint() || key->GetUint() > 0xFFFFu)) || !intMember(cell, "type", type)) {
                    why = "layer " + std::to_string(g) + " row " + std::to_string(r) + " holds a cell that is not one";
                    return false;
                }
            }
        }
    }
    if (const Value* tool = LevelDocument::member(root, "pathTool")) {
        // The numbers go straight into doc.pathTool, so a refusal can leave it half filled;
        // readState drops the whole doc in that case.
        const Value* position = LevelDocument::member(*tool, "selectionPosition");
        if (!tool->IsObject() || !intMember(*tool, "selectedPath", doc.pathTool.selectedPath) ||
            !intMember(*tool, "selectedNode", doc.pathTool.selectedNode) ||
            (position && (!intMember(*position, "x", doc.pathTool.selectionPosition.x) ||
                          !intMember(*position, "y", doc.pathTool.selectionPosition.y)))) {
            why = "\"pathTool\" is not the path tool's state";
            return false;
        }
    }
    return LevelDocument::readPathList(root, reader, doc.paths, why);
}

// The compact text of a value, the key that tells identical cells apart while reading.
std::string textOf(const Value& value) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

} // namespace

// Members are initialised in the order of their declaration, so m_world has to be declared before
// m_preloader and m_level, which read it. A new view has an empty Level and no layer views.
LevelView::LevelView(Editor* owner)
    : m_owner(owner), m_world(owner ? owner->getWorld() : nullptr), m_preloader(m_world, &kPreloadMode),
      m_level(new Level(m_world)) {
    // A pointer back to this view, valid as long as the view stays at this address.
    m_selection.owner = this;
}

// A view closed by the editor was unloaded already: it is not unloaded twice.
LevelView::~LevelView() {
    // unload leaves a null level and no layer views, and that state is what tells here that
    // nothing remains to be freed.
    if (m_level || !m_layerViews.empty()) unload();
}

// --- Files ------------------------------------------------------------------------------------------

bool LevelView::load(const std::string& path, World& world, std::atomic<uint32_t>* progress, float weight,
                     std::string* error) {
    // The layer views hold pointers to the old level's grids, so they go before the level is
    // replaced or loaded anew. The history goes with them, as its snapshots describe the old
    // level.
    deleteLayerViews();
    m_undoHistory.clear();
    // Level and preloader are bound to a world at construction, so another world needs new ones.
    // After unload or a failed load m_level is null, and deleting null does nothing.
    if (!m_level || m_world != &world) {
        delete m_level;
        m_world = &world;
        m_preloader = EntityGDPreloader(m_world, &kPreloadMode);
        m_level = new Level(m_world);
    }
    // Collected locally because the log line needs the reason even when the caller passes no error
    // string.
    std::string reason;
    if (!LevelFile::load(*m_level, world, path, &reason, progress, weight)) {
        // No level model is left: the caller sees the failure, never an empty level.
        delete m_level;
        m_level = nullptr;
        m_name.clear();
        m_relativeName.clear();
        printText("[editor] the level %s cannot be opened: %s\n", path.c_str(), reason.c_str());
        if (error) *error = reason;
        return false;
    }
    m_name = path;
    m_relativeName = LevelFile::cutBelowResourceFolder(path);
    createLayerViews();
    // The first snapshot is the state that undo can go back to. pushUndoSnapshot also sets
    // m_dirty, so the flag has to be cleared after it.
    pushUndoSnapshot();
    m_savedContentHash = m_undoHistory.getCurrent()->getHash();
    m_dirty = false;
    return true;
}

bool LevelView::canSaveTo(const std::string& path, std::string* why) const {
    LevelFilePaths files;
    std::string reason;
    if (!LevelFile::resolvePaths(path, files, reason)) {
        if (why) *why = reason;
        return false;
    }
    // The checks below use the resolved level path, not the path as it was passed in.
    const std::string& target = files.level;
    // A plain prefix test, so the folder has to end in a slash to match whole names; "a/b/"
    // accepts "a/b/c.lvl" but not "a/b/" itself.
    const auto isBelow = [&target](const std::string& folder) {
        return !folder.empty() && target.size() > folder.size() && target.compare(0, folder.size(), folder) == 0;
    };
    const size_t slash = m_relativeName.rfind('/');
    // Keeps the trailing slash: "x/y/z.lvl" gives "x/y/". A name without a slash gives an empty
    // folder, which isBelow turns down, leaving the levels folder as the one choice.
    const std::string openedFolder = slash == std::string::npos ? std::string() : m_relativeName.substr(0, slash + 1);
    // The length must exceed 4, so a path that is nothing but the suffix fails.
    const bool lvl = target.size() > 4 && target.compare(target.size() - 4, 4, ".lvl") == 0;
    if (!lvl || !(isBelow(openedFolder) || isBelow(Editor::kLevelsFolder))) {
        if (why) {
            *why = "a level is saved only as a \".lvl\" file below " +
                   (openedFolder.empty() ? std::string() : "\"" + openedFolder + "\" or ") + "\"" +
                   Editor::kLevelsFolder + "\": \"" + path + "\" is refused";
        }
        return false;
    }
    return true;
}

// Writes back to the name set by the last successful load or saveAs, under the same checks as any
// other path.
bool LevelView::save(std::string* error) { return saveAs(m_name, error); }

bool LevelView::saveAs(const std::string& path, std::string* error) {
    std::string reason;
    bool ok = m_level && m_world;
    if (!ok) reason = "there is no level to save";
    // The chain stops at the first failure, so no file is written to a refused path and reason
    // keeps the message of the step that failed.
    ok = ok && canSaveTo(path, &reason) && LevelFile::save(*m_level, *m_world, path, &reason);
    if (!ok) {
        printText("[editor] the level is not saved: %s\n", reason.c_str());
        if (error) *error = reason;
        return false;
    }
    // The names change only after the file is written. As canSaveTo takes the opened folder from
    // m_relativeName, a save elsewhere also moves the folder that later saves may use.
    m_name = path;
    m_relativeName = LevelFile::cutBelowResourceFolder(path);
    m_savedContentHash = computeContentHash();
    m_dirty = false;
    m_newLevel = false;
    return true;
}

// Puts the view into its closed state: the pointers into the level go first, then the level, then
// what described it. It can be called again without harm, since the lists are empty and the level
// is null by then.
void LevelView::unload() {
    deleteLayerViews();
    delete m_level;
    m_level = nullptr;
    m_undoHistory.clear();
    m_currentLayerIndex = 0;
    m_selection.active = false;
    m_name.clear();
}

// --- Layers -------------------------------------------------------------------------------------------

void LevelView::deleteLayerViews() {
    for (LayerView* view : m_layerViews) delete view;
    m_layerViews.clear();
}

void LevelView::createLayerViews() {
    deleteLayerViews();
    if (!m_level) return;
    for (Grid* grid : m_level->grids) {
        // One view per grid in the same order, so that one index serves both lists in paintView
        // and getCurrentLayerView. The view belongs to this object and is freed with delete, so
        // the editor's createLayerView has to hand over one allocated with new.
        m_layerViews.push_back(m_owner ? m_owner->createLayerView(*this, grid) : new LayerView(this, grid));
    }
}

bool LevelView::createDefaultLayers(int32_t x, int32_t y) {
    if (!m_level) return false;
    // The caps are tested against the layers already there plus the three new ones.
    const int64_t layers = static_cast<int64_t>(m_level->grids.size()) + 3;
    const int64_t cells = static_cast<int64_t>(x) * y;
    // All grids share the level's cell counts, so once there are layers the new ones must have the
    // same size.
    const bool sameSize = m_level->grids.empty() || (x == m_level->cellCountX && y == m_level->cellCountY);
    if (x <= 0 || y <= 0 || x > LevelDocument::kMaxCellsPerSide || y > LevelDocument::kMaxCellsPerSide ||
        cells > LevelDocument::kMaxCellsPerLayer || cells * layers > LevelDocument::kMaxTotalCells || !sameSize) {
        printText("[editor] %d x %d cells cannot be given three new layers\n", x, y);
        return false;
    }
    // The counts are set before the grids are allocated, and nothing has changed up to here if the
    // request was refused.
    m_level->cellCountX = x;
    m_level->cellCountY = y;
    // Layers are painted from the last to the first, so among these three the foreground type ends
    // up on top. No layer views are made here; createLayerViews has to follow.
    for (int32_t type : {kLayerFG, kLayerLD, kLayerBG}) {
        auto* grid = new Grid(m_level, type);
        grid->allocate();
        m_level->grids.push_back(grid);
    }
    return true;
}

// The pointer leads into the current Level, as do those of the next two getters, and it is stale
// once load or unload deletes that level.
std::vector<Grid*>* LevelView::getLevelLayers() const { return m_level ? &m_level->grids : nullptr; }

std::vector<PaletteElement*>* LevelView::getLevelPalette() const { return m_level ? &m_level->palette : nullptr; }

std::vector<LevelPath>* LevelView::getPathList() const { return m_level ? &m_level->paths : nullptr; }

Grid* LevelView::getLayer(int32_t index) const {
    // The sign is tested before the cast, since -1 as a size_t would be a huge index.
    if (!m_level || index < 0 || static_cast<size_t>(index) >= m_level->grids.size()) return nullptr;
    return m_level->grids[static_cast<size_t>(index)];
}

Grid* LevelView::getCurrentLayer() const { return getLayer(m_currentLayerIndex); }

LayerView* LevelView::getCurrentLayerView() const {
    // Checked against the views and not the grids, because the two lists differ in length until
    // createLayerViews has run.
    if (m_currentLayerIndex < 0 || static_cast<size_t>(m_currentLayerIndex) >= m_layerViews.size()) return nullptr;
    return m_layerViews[static_cast<size_t>(m_currentLayerIndex)];
}

Grid* LevelView::getLDLayer() const {
    if (!m_level) return nullptr;
    for (Grid* grid : m_level->grids) {
        // The first grid of this type wins when there are several.
        if (grid && grid->layerType == kLayerLD) return grid;
    }
    return nullptr;
}

// A current layer implies a level, so the test on the left also guards the use of m_level on the
// right.
bool LevelView::hasOnlyEmptyPalette() const { return getCurrentLayer() && m_level->palette.size() < 2; }

// --- Coordinates and selection -------------------------------------------------------------------------

Vector2 LevelView::cellToWorld(int32_t column, int32_t row) const {
    // World y grows with the row here; the sign is turned when painting.
    return {m_origin.x + m_cellSize.x * static_cast<float>(column), m_origin.y + m_cellSize.y * static_cast<float>(row)};
}

Vector2i LevelView::worldToCell(const Vector2& point) const {
    // Rounds down instead of cutting toward zero, so a point 0.2 cells before the origin falls in
    // cell -1 and not in cell 0.
    return {static_cast<int32_t>(std::floor((point.x - m_origin.x) / m_cellSize.x)),
            static_cast<int32_t>(std::floor((point.y - m_origin.y) / m_cellSize.y))};
}

namespace {
Vector2i truncatedCell(const Vector2& point, const Vector2& size) {
    // The cast cuts toward zero: with a cell size of 2, a coordinate of 5.9 gives cell 2.
    return {static_cast<int32_t>(point.x / size.x), static_cast<int32_t>(point.y / size.y)};
}
} // namespace

void LevelView::setSelection(const Vector2& p0, const Vector2& p1) {
    // The end may lie before the start on either axis; drawCellRect and clearCellsInRect sort the
    // corners themselves.
    m_selection.anchor = m_selection.start = truncatedCell(p0, m_cellSize);
    m_selection.end = truncatedCell(p1, m_cellSize);
    m_selection.active = true;
}

// Moves the end alone, keeping anchor and start from setSelection, and does not make an inactive
// selection active.
void LevelView::extendSelection(const Vector2& point) { m_selection.end = truncatedCell(point, m_cellSize); }

// --- Clearing -------------------------------------------------------------------------------------------

void LevelView::clearAllCells() {
    if (!m_level || !m_world) return;
    for (Grid* grid : m_level->grids) {
        // Taken by reference so that clearCell is given the grid's own slot. Neighbouring tiles
        // are not refreshed as in clearCellsInRect, since every cell is being emptied.
        for (Entity*& cell : grid->cells()) {
            if (cell) LevelCells::clearCell(cell, m_level->palette, *m_world, true);
        }
    }
}

void LevelView::clearCellsInRect(const Vector2i& from, const Vector2i& to) {
    if (!m_level || !m_world) return;
    // Sorts the corners and clips them to the level: (5, -2) to (3, 1) on 4 columns leaves column
    // 3 and rows from 0 on. A rectangle wholly outside ends with its low bound above its high one,
    // and the loops do not run.
    const int32_t x0 = std::max(std::min(from.x, to.x), 0);
    const int32_t y0 = std::max(std::min(from.y, to.y), 0);
    const int32_t x1 = std::min(std::max(from.x, to.x), m_level->cellCountX - 1);
    const int32_t y1 = std::min(std::max(from.y, to.y), m_level->cellCountY - 1);
    // The rectangle is cleared on all layers, not just on the current one.
    for (Grid* grid : m_level->grids) {
        for (int32_t row = y0; row <= y1; ++row) {
            for (int32_t column = x0; column <= x1; ++column) {
                Entity** cell = grid->getCell(column, row);
                if (!cell || !*cell) continue;
                LevelCells::clearCell(*cell, m_level->palette, *m_world, true);
                // Comes after the clearing, so that the tile and its neighbours are worked out
                // with the cell already empty.
                TilesetSystem::refreshTileAndNeighbours(column, row, *grid, *m_level, nullptr);
            }
        }
    }
}

void LevelView::clearLevel() {
    // The views point to the grids, so they are dropped before the level is cleared. Unlike
    // unload, this keeps the Level object and the undo history.
    deleteLayerViews();
    if (m_level) m_level->clear();
}

void LevelView::preloadPaletteEntities() {
    if (!m_level) return;
    for (const PaletteElement* element : m_level->palette) {
        // Palette entries that are null or have no prototype are passed over.
        if (const Entity* prototype = element ? element->getPrototype() : nullptr) m_preloader.add(prototype->getGDHash());
    }
}

// --- Undo history -----------------------------------------------------------------------------------------

void LevelView::writeState(std::string& text) const {
    text.clear();
    text += "{\"description\":\"";
    text += kUndoDescription;
    text += '"';
    // Without a level the text is the description alone, still a complete JSON object.
    if (!m_level) {
        text += '}';
        return;
    }
    Level& level = *m_level;
    {
        JWriter palette;
        LevelFile::writePalette(level, palette);
        appendMember(text, palette, "contents");
    }
    // The loops run on counts raised to 0, while the members below hold the counts as they are.
    const int32_t x = std::max(level.cellCountX, 0);
    const int32_t y = std::max(level.cellCountY, 0);
    text += ",\"cellCountX\":" + std::to_string(level.cellCountX) + ",\"cellCountY\":" + std::to_string(level.cellCountY);
    if (!level.grids.empty()) {
        text += ",\"grids\":[";
        for (size_t g = 0; g < level.grids.size(); ++g) {
            const Grid& grid = *level.grids[g];
            text += g ? ",{\"lines\":[" : "{\"lines\":[";
            for (int32_t row = 0; row < y; ++row) {
                // Empty cells at both ends of a row are left out: contents in columns 2 and 4 of 6
                // give x0 2 and three cells, the middle one empty.
                int32_t first = 0;
                while (first < x && grid.isEmpty(first, row)) ++first;
                int32_t last = x - 1;
                while (last > first && grid.isEmpty(last, row)) --last;
                if (row) text += ',';
                // A row without contents still gets an entry, a single empty cell, because
                // readState takes the row number from the position in "lines".
                if (first >= x) {
                    text += "{\"x0\":0,\"cells\":[{\"key\":0,\"type\":0}]}";
                    continue;
                }
                text += "{\"x0\":" + std::to_string(first) + ",\"cells\":[";
                for (int32_t column = first; column <= last; ++column) {
                    if (column > first) text += ',';
                    appendCell(text, grid.getEntity(column, row));
                }
                text += "]}";
            }
            text += "]}";
        }
        text += ']';
    }
    // The path tool's state is part of the text, so undo brings it back and it also counts in the
    // content hash.
    text += ",\"pathTool\":{\"selectionPosition\":{\"x\":" + std::to_string(m_pathTool.selectionPosition.x) +
            ",\"y\":" + std::to_string(m_pathTool.selectionPosition.y) +
            "},\"selectedPath\":" + std::to_string(m_pathTool.selectedPath) +
            ",\"selectedNode\":" + std::to_string(m_pathTool.selectedNode) + "}";
    {
        JWriter paths;
        LevelFile::writePathList(level, paths);
        appendMember(text, paths, "pathList");
    }
    text += '}';
}

bool LevelView::reflectState(JReflect& visitor) {
    // Reading works on the visitor directly. Writing goes through the text of writeState, which is
    // parsed again, so that both ways share one format.
    if (visitor.isReading()) return readState(static_cast<JReader&>(visitor));
    std::string text;
    writeState(text);
    JReader parsed(text.c_str(), text.size());
    auto* current = const_cast<Value*>(visitor.getCurrent());
    if (!parsed.parsed() || !current) return false;
    // Copied with the allocator of the visitor's document, because parsed and its memory are gone
    // when this method returns.
    current->CopyFrom(*parsed.getCurrent(), visitor.getDocument().GetAllocator());
    return true;
}

bool LevelView::readState(JReader& reader) {
    if (!m_level || !m_world || !reader.parsed()) return false;
    char description[kDescriptionBytes] = {};
    reader.reflectChars(description, kDescriptionBytes, "description");
    // The description identifies a document made by writeState; anything else is refused before
    // the level is touched.
    if (std::strcmp(description, kUndoDescription) != 0) return false;
    const Value& root = *reader.getCurrent();
    Level& level = *m_level;
    World& world = *m_world;

    UndoDocument doc;
    // Starts from the present values, so a document that lacks a count or the path tool's state
    // keeps what the level has.
    doc.cellCountX = level.cellCountX;
    doc.cellCountY = level.cellCountY;
    doc.pathTool = m_pathTool;
    std::string why;
    // Everything is checked before the clearing below, so a refused document leaves the level as
    // it was. The loops further down rely on these checks for types and ranges.
    if (!checkUndoDocument(root, reader, level.grids.size(), doc, why)) {
        printText("[editor] an undo snapshot is not read: %s\n", why.c_str());
        return false;
    }

    // The level is emptied, then rebuilt from the document: palette, cells, paths.
    LevelCells::clearLevelForPalette(level, world);
    // The counts come before allocate, the same order as in createDefaultLayers.
    level.cellCountX = doc.cellCountX;
    level.cellCountY = doc.cellCountY;
    for (Grid* grid : level.grids) grid->allocate();
    const uint32_t mode = reader.mode;
    // The palette comes before the cells, since setCell is given level.palette along with each
    // cell's index.
    LevelFile::buildPalette(level, world, reader, doc.entries);

    // Identical cells are read once: the first becomes the source of the others' copies.
    reader.mode = LevelCells::kSnapshotMode;
    std::unordered_map<std::string, const Entity*> firstOfContent;
    EntityMgr& entities = world.getEntityMgr();
    const Value* grids = LevelDocument::member(root, "grids");
    uint32_t count = 0;
    // The begin and end calls move the reader alongside the raw values, so that serializeEntity
    // below reads from the current cell. Each begin needs its end, even when a list is missing.
    reader.beginArray("grids", &count);
    for (size_t g = 0; grids && g < level.grids.size(); ++g) {
        Grid& grid = *level.grids[g];
        const Value* lines = LevelDocument::member((*grids)[static_cast<rapidjson::SizeType>(g)], "lines");
        reader.beginElement(static_cast<uint32_t>(g));
        reader.beginArray("lines", &count);
        for (rapidjson::SizeType row = 0; lines && row < lines->Size(); ++row) {
            const Value& line = (*lines)[row];
            const Value* x0 = LevelDocument::member(line, "x0");
            const Value* cells = LevelDocument::member(line, "cells");
            const int32_t first = x0 ? static_cast<int32_t>(x0->GetUint()) : 0;
            reader.beginElement(row);
            reader.beginArray("cells", &count);
            for (rapidjson::SizeType i = 0; cells && i < cells->Size(); ++i) {
                const Value& cell = (*cells)[i];
                int32_t type = 0;
                intMember(cell, "type", type);
                Entity** slot = grid.getCell(first + static_cast<int32_t>(i), static_cast<int32_t>(row));
                if (type != 1 || !slot) continue;
                const Value* key = LevelDocument::member(cell, "key");
                const int32_t index = key ? static_cast<int32_t>(key->GetUint()) : 0;
                // The text includes the key, so cells count as identical only when their palette
                // index is the same too.
                const std::string content = textOf(cell);
                auto known = firstOfContent.find(content);
                if (known != firstOfContent.end()) {
                    const auto* cpt = known->second->getComponent<EditorCellCpt>();
                    // The copy is also given the source cell's snapshot if it has one.
                    LevelCells::setCell(*slot, index, known->second, level.palette, world, false, cpt ? &cpt->snapshot : nullptr);
                    continue;
                }
                // A temporary entity that takes in the JSON; setCell fills the slot from it, and
                // it is destroyed straight afterwards.
                Entity* read = entities.createEmptyEntity(true, false);
                if (!read) continue;
                reader.beginElement(i);
                serializeEntity(*read, reader, false, nullptr);
                reader.endElement();
                LevelCells::setCell(*slot, index, read, level.palette, world, false);
                entities.destroyEntity(read, false);
                // Remembers the entity in the slot and not the temporary one, which no longer
                // exists, and does so only when setCell left something there.
                if (*slot) firstOfContent.emplace(content, *slot);
            }
            reader.endArray("cells");
            reader.endElement();
        }
        reader.endArray("lines");
        reader.endElement();
    }
    reader.endArray("grids");
    // The reader belongs to the caller, so the mode it came with is put back.
    reader.mode = mode;
    // Runs after the last cell is placed, so the figures cover the whole rebuilt level.
    LevelCells::refreshCellUseStats(level);
    LevelFile::setPaths(level, std::move(doc.paths));
    m_pathTool = doc.pathTool;
    return true;
}

void LevelView::writeSnapshot(EditorSnapshot& snapshot) const {
    // m_stateText is a buffer kept between calls and overwritten by each one, so two snapshots of
    // one view must not be written at the same time.
    writeState(m_stateText);
    snapshot.setCompressed(m_stateText.data(), m_stateText.size());
}

bool LevelView::readSnapshot(const EditorSnapshot& snapshot) {
    // Refused before any reader is made, so the level stays untouched.
    if (snapshot.isEmpty()) return false;
    std::unique_ptr<JReader> reader = readFromSnapshot(snapshot);
    return readState(*reader);
}

uint64_t LevelView::computeContentHash() const {
    // Hashes a throwaway snapshot made just like the undo entries, so the result can be compared
    // with the hash load takes from its first entry.
    EditorSnapshot snapshot;
    writeSnapshot(snapshot);
    return snapshot.getHash();
}

void LevelView::pushUndoSnapshot() {
    // Stores the present state, so it has to be called after an edit and not before it.
    writeSnapshot(*m_undoHistory.push());
    m_dirty = true;
}

bool LevelView::applyUndoSnapshot(int32_t offset) {
    // The offset counts from the current entry: at index 4, -1 asks for index 3 and 1 for index 5.
    // A null result means there is no such entry, and the level stays as it is.
    const EditorSnapshot* snapshot = m_undoHistory.select(m_undoHistory.getCurrentIndex() + offset);
    if (!snapshot || !readSnapshot(*snapshot)) return false;
    // The link tool takes the current layer again once it exists; nothing refers to cells here.
    m_dirty = true;
    return true;
}
