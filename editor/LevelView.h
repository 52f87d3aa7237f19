#pragma once
// One open level: the level model with its layers and palette, and what the editor keeps about it:
// its names, one view per layer, its undo history of whole-level snapshots, its selection, the
// content hash of its last save or open, the drawable views of its cell contents and the templates
// to preload. The game opens the levels it plays through it as well.
//
// Cells are world units of the cell size wide and high, cell (0, 0) at the origin; rows grow
// downwards on screen while world y grows upwards.
//
// The undo document, compact JSON with its members in this order: "description" ("Level(v0.0)"),
// "contents" (the palette as the palette file holds it), "cellCountX", "cellCountY", "grids" (one
// {"lines": [row, ...]} per layer), "pathTool" (the path tool's selection) and "pathList" (the paths
// as the level file holds them). A row is {"x0": first stored column, "cells": [...]}, the run from
// its first to its last non-empty cell, or x0 0 and one empty cell for a row without content. A cell
// is {"key": palette index, "type": 1 with an entity (0 without)} followed, with an entity, by the
// entity's own JSON members. The layer list itself is not part of it.

#include "editor/CellDrawableCache.h"
#include "editor/CellSelection.h"
#include "editor/SnapshotHistory.h"
#include "engine/core/math/Vector2.h"
#include "engine/ecs/EntityGDPreloader.h"
#include "game/level/LevelPath.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace Kesto {
class JReader;
class JReflect;
class World;
} // namespace Kesto
class Editor;
class EditorSnapshot;
class Grid;
class LayerView;
class Level;
class PaletteElement;

class LevelView {
public:
    // The "description" of an undo document, and the buffer it is read into.
    static constexpr const char* kUndoDescription = "Level(v0.0)";
    static constexpr uint32_t kDescriptionBytes = 12;
    // Resource flags of the templates the view preloads (the editor's drawables).
    static constexpr int32_t kPreloadMode = 4;

    // The editor camera while this view is not the current one.
    struct ViewCamera {
        float x = 0.0f;
        float y = 0.0f;
        float zoom = 1.0f;
    };
    // What the path tool keeps of its selection; part of the undo document.
    struct PathToolState {
        Vector2i selectionPosition{-1, -1};
        int32_t selectedPath = -1;
        int32_t selectedNode = -1;
    };

    // A view owned by the editor (which may be null: plain layer views, no world), with a new empty
    // level over the editor's world.
    explicit LevelView(Editor* owner);
    ~LevelView();
    LevelView(const LevelView&) = delete;
    LevelView& operator=(const LevelView&) = delete;

    // --- Files ----------------------------------------------------------------------------------
    // Loads the level's files (see LevelFile::load for the progress, in thousandths scaled by
    // weight, which ends 1000 × weight above its start). On success the view takes the path as its
    // name and the path below the resource folder as its relative name, makes one view per layer,
    // takes its first undo snapshot, records that state as saved and is clean. A missing or bad
    // palette or level file is reported (the file and the reason) and leaves the view without a
    // level model: the caller refuses the level.
    bool load(const std::string& path, Kesto::World& world, std::atomic<uint32_t>* progress = nullptr,
              float weight = 1.0f, std::string* error = nullptr);
    // Writes the palette and level files of the view's own path (saveAs with its name).
    bool save(std::string* error = nullptr);
    // Writes the palette and level files of path (both or neither replaced, see LevelFile::save);
    // then the view takes the path as its name, records the saved content hash, recounts the
    // palette's use and is clean. Refused (canSaveTo) or failed, nothing of the view changes.
    bool saveAs(const std::string& path, std::string* error = nullptr);
    // Levels are written only as ".lvl" files below the folder the view was opened from, or below
    // the editor's levels folder; an absolute path or ".." is refused. False with the reason.
    bool canSaveTo(const std::string& path, std::string* why = nullptr) const;
    // Deletes the layer views and the level, clears the undo history, the current layer index
    // (0), the selection and the name.
    void unload();
    // The periodic backup of the level into one of the editor's backup slots. Nothing is kept
    // yet: false, nothing written.
    bool backupTo(int32_t slot) const {
        (void)slot;
        return false;
    }

    // --- Layers -----------------------------------------------------------------------------------
    // One layer view per layer, in layer order, from the owner (the old ones deleted).
    void createLayerViews();
    // Appends three layers of types 0, 1 and 2 with x × y empty cells each (a new level); the level
    // takes that size. Refused with a message (false) for sizes the level files refuse, or when the
    // level already has layers of another size.
    bool createDefaultLayers(int32_t x, int32_t y);

    Level* getLevel() const { return m_level; }
    // Null without a level model.
    std::vector<Grid*>* getLevelLayers() const;
    std::vector<PaletteElement*>* getLevelPalette() const;
    std::vector<LevelPath>* getPathList() const;
    // The layer of that index, or null.
    Grid* getLayer(int32_t index) const;
    // Null when the current layer index is negative or past the layers.
    Grid* getCurrentLayer() const;
    LayerView* getCurrentLayerView() const;
    // The first layer of type 1 (the layout layer), or null.
    Grid* getLDLayer() const;
    const std::vector<LayerView*>& getLayerViews() const { return m_layerViews; }
    int32_t getCurrentLayerIndex() const { return m_currentLayerIndex; }
    void setCurrentLayerIndex(int32_t index) { m_currentLayerIndex = index; }
    // A current layer exists and the palette holds fewer than two elements.
    bool hasOnlyEmptyPalette() const;

    // --- Coordinates and selection ----------------------------------------------------------------
    Kesto::Vector2 cellToWorld(int32_t column, int32_t row) const;
    // The cell holding the world point (floor, so left of the origin is a negative column).
    Vector2i worldToCell(const Kesto::Vector2& point) const;
    // Anchor and start at p0's cell, end at p1's, active; each point divided by the cell size and
    // truncated.
    void setSelection(const Kesto::Vector2& p0, const Kesto::Vector2& p1);
    // The end follows the point.
    void extendSelection(const Kesto::Vector2& point);
    void clearSelection() { m_selection.active = false; }
    const CellSelection& getSelection() const { return m_selection; }

    // --- Clearing ---------------------------------------------------------------------------------
    // Every cell of every layer emptied (palette uses move to element 0).
    void clearAllCells();
    // The inclusive rectangle (clipped to the level) emptied on every layer; the tiles of the
    // cleared cells and their neighbours are chosen again.
    void clearCellsInRect(const Vector2i& from, const Vector2i& to);
    // Frees every layer with its cells and the whole palette (the layer views go with the layers).
    void clearLevel();
    // The template of every palette element's prototype joins the preload set.
    void preloadPaletteEntities();

    // --- Undo history and content hash -----------------------------------------------------------
    // The undo document of the current state, compact.
    void writeState(std::string& text) const;
    // Reads an undo document; false, the level untouched, when its "description" is not
    // kUndoDescription or it does not fit the level (see the .cpp). With a writer, writes the
    // state into its current value.
    bool reflectState(Kesto::JReflect& visitor);
    // The undo document, compressed.
    void writeSnapshot(EditorSnapshot& snapshot) const;
    // False for an empty snapshot (not read) or a document reflectState refuses.
    bool readSnapshot(const EditorSnapshot& snapshot);
    // The hash of the state's compressed undo document.
    uint64_t computeContentHash() const;
    // A new undo snapshot of the state (the redo branch dropped); the view is dirty.
    void pushUndoSnapshot();
    // Moves by offset in the undo history (-1 undo, +1 redo) and reads the snapshot reached; false
    // when the history does not move or the snapshot is not read.
    bool applyUndoSnapshot(int32_t offset);
    const SnapshotHistory& getUndoHistory() const { return m_undoHistory; }

    // --- State --------------------------------------------------------------------------------------
    const std::string& getName() const { return m_name; }
    const std::string& getRelativeName() const { return m_relativeName; }
    uint64_t getSavedContentHash() const { return m_savedContentHash; }
    bool isDirty() const { return m_dirty; }
    // Made by "New" and not saved yet: it has no files of its own.
    bool isNewLevel() const { return m_newLevel; }
    void setNewLevel(bool created) { m_newLevel = created; }
    void setDirty(bool dirty) { m_dirty = dirty; }
    bool areResourcesLoaded() const { return m_resourcesLoaded; }
    void setResourcesLoaded(bool loaded) { m_resourcesLoaded = loaded; }
    const Kesto::Vector2& getOrigin() const { return m_origin; }
    void setOrigin(const Kesto::Vector2& origin) { m_origin = origin; }
    const Kesto::Vector2& getCellSize() const { return m_cellSize; }
    void setCellSize(const Kesto::Vector2& size) { m_cellSize = size; }
    ViewCamera& getCamera() { return m_camera; }
    PathToolState& getPathToolState() { return m_pathTool; }
    CellDrawableCache& getCellDrawableCache() { return m_cellDrawableCache; }
    Kesto::EntityGDPreloader& getPreloader() { return m_preloader; }
    Editor* getOwner() const { return m_owner; }
    Kesto::World* getWorld() const { return m_world; }

private:
    bool readState(Kesto::JReader& reader);
    void deleteLayerViews();

    Editor* m_owner;
    CellDrawableCache m_cellDrawableCache;
    std::vector<LayerView*> m_layerViews;
    CellSelection m_selection;
    uint64_t m_savedContentHash = 0;
    int32_t m_currentLayerIndex = 0;
    bool m_resourcesLoaded = false;
    Kesto::Vector2 m_origin{0.0f, 0.0f};
    Kesto::Vector2 m_cellSize{1.0f, 1.0f};
    std::string m_name;
    std::string m_relativeName;
    bool m_dirty = false;
    bool m_newLevel = false;
    SnapshotHistory m_undoHistory;
    ViewCamera m_camera;
    PathToolState m_pathTool;
    Kesto::World* m_world;
    Kesto::EntityGDPreloader m_preloader;
    Level* m_level;
    // The undo document being compressed, kept between snapshots so that its megabytes are not
    // allocated again after every edit.
    mutable std::string m_stateText;
};
