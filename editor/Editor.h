#pragma once
// The level editor's root: the world the entities of its levels live in, the open level views in
// opening order with the current one, the editor camera (each view keeps the camera it had while
// another one is current), the preferences, the periodic backup of the open levels and the drawable
// views of the cell contents it shows. The game opens the levels it plays through it as well, on
// the meta state's job thread: the progress counter is the only value shared with the main thread
// while a level opens.

#include "editor/CellDrawableCache.h"
#include "editor/EditorPreferences.h"
#include "game/level/LevelPath.h"
#include "game/meta/MetaEditor.h"
#include "game/world/Camera.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Kesto {
class World;
}
struct ImFont;
class Grid;
class LayerView;
class Level;
class LevelView;

class Editor : public MetaEditor {
public:
    // Where the editor writes levels of its own, below the documents folder (the file manager writes
    // there).
    static constexpr const char* kLevelsFolder = "EditorLevels/";
    // The icon font merged into the editor's UI font when it is shipped, and its glyphs.
    static constexpr const char* kIconFontPath = "fonts/EditorIcons.ttf";
    static constexpr uint32_t kIconFirstGlyph = 0xF000;
    static constexpr uint32_t kIconLastGlyph = 0xF6AD;
    // The backups of the open levels go round this many slots.
    static constexpr int32_t kBackupSlots = 50;
    static constexpr int64_t kStatusDurationMs = 3000;
    // The camera of a newly opened level.
    static constexpr float kOpenZoom = 25.0f;
    static constexpr int32_t kDefaultLevelSide = 100;
    static constexpr int32_t kInitialToolMode = 3;

    Editor();
    // Closes every open level.
    ~Editor() override;

    // Stores the world the levels are opened in; the next backup is one period from now; with a
    // debug UI context, the editor's font (see addIconFont).
    void init(Kesto::World* world) override;
    Kesto::World* getWorld() const { return m_world; }

    // --- Open levels --------------------------------------------------------------------------------
    // Opens the level file of path in a new view, made current, with the progress (thousandths,
    // may be null) growing from its start to start + 1000 × weight: the files take 0.7 of the
    // weight, the view's set-up the rest. The view's current layer is its first layout layer (type
    // 1; 0 without one), it holds one undo snapshot and is saved and clean; the view that was
    // current keeps the camera, which moves to the new level's centre at zoom kOpenZoom; new levels
    // default to its size. A level that does not open leaves the open views, the current one and the
    // camera as they were: false, the progress at its end.
    bool openLevel(const std::string& path, std::atomic<uint32_t>* progress, float weight) override;
    // Closes the view (the current one when null): its selection is dropped, it is unloaded once and
    // deleted. When it was the current view, the next one (or, when it was the last, the previous
    // one) becomes current and the camera takes what that view kept; -1 when none is left.
    void closeLevel(LevelView* view);
    void closeCurrentLevel() override;
    void closeAllLevels() override;
    LevelView* getCurrentLevelView() const;
    Level* getCurrentEditorLevel() const override;
    bool hasOpenLevels() const override { return !m_levelViews.empty(); }
    size_t getLevelViewCount() const { return m_levelViews.size(); }
    LevelView* getLevelView(size_t index) const;
    int32_t getCurrentIndex() const { return m_currentIndex; }
    // The size the "new level" dialog offers: the last opened level's, 100 × 100 before any.
    const Vector2i& getDefaultLevelSize() const { return m_defaultLevelSize; }

    // --- Frame ------------------------------------------------------------------------------------------
    // The game's own per-frame editor input; nothing here.
    void update() override {}
    // --- The meta state's editing states -----------------------------------------------------------
    // The open view whose level was opened from that path or has that name.
    LevelView* findLevelView(const std::string& name) const;
    bool selectLevelByName(const std::string& name) override;
    // The current view's preload set loaded, its palette's drawables registered, its
    // entities-created flag set; nothing without a current view.
    void loadCurrentLevelResources() override;
    // Every open view whose entities were created: preload set unloaded, flag cleared.
    void releaseCreatedLevelEntities() override;
    // The backup step (the windows come with their own issue).
    void drawUI(int64_t dt) override;
    // The current view's layers through LayerView::paintView.
    void renderLevel(Kesto::Graphic* graphic, float width, float height) override;
    // The view to close (asked by its window's close button), or null.
    void requestClose(LevelView* view) { m_levelViewToClose = view; }
    LevelView* getLevelViewToClose() const { return m_levelViewToClose; }
    Level* getLevelToClose() const override;
    void closeRequestedLevel() override;

    // A new view of one layer of an open level (the caller owns it).
    virtual LayerView* createLayerView(LevelView& levelView, Grid* grid);
    // Once a frame, before the editor draws: when the next backup time has passed, every open view
    // is backed up into the current slot, the slot moves on (modulo kBackupSlots) and the next
    // backup is one period (at least a minute) from now. The status tells of a backup only when
    // one was written.
    void runBackupStep();
    int32_t getBackupSlot() const { return m_backupSlot; }
    int64_t getNextBackupTime() const { return m_nextBackupTime; }
    // The backup period in milliseconds: the preference's minutes, at least one, in 64 bits.
    int64_t getBackupPeriodMs() const;

    // --- State --------------------------------------------------------------------------------------------
    Game::Camera& getCamera() { return m_camera; }
    const Game::Camera& getCamera() const { return m_camera; }
    EditorPreferences& getPreferences() { return m_preferences; }
    const EditorPreferences& getPreferences() const { return m_preferences; }
    CellDrawableCache& getCellDrawableCache() { return m_cellDrawableCache; }
    // The main window's status line and the time it was set.
    void setStatus(const std::string& message);
    const std::string& getStatusMessage() const { return m_statusMessage; }
    int64_t getStatusTime() const { return m_statusTime; }
    int32_t getToolMode() const { return m_toolMode; }
    void setToolMode(int32_t mode) { m_toolMode = mode; }
    // The UI font with the icons merged, or null while none was made.
    ImFont* getFont() const { return m_font; }

    // The time manager's clock in ms (0 without one).
    static int64_t now();

private:
    // With a debug UI context and the icon font shipped: a default font at the preferences' size with
    // the icon glyphs merged, and (the debug UI's renderer up) the font atlas texture built again.
    // Otherwise the debug UI's font stays, with one line saying so.
    void addIconFont();

    Kesto::World* m_world = nullptr;
    std::vector<std::unique_ptr<LevelView>> m_levelViews;
    int32_t m_currentIndex = -1;
    std::string m_statusMessage;
    int64_t m_statusTime = 0;
    int32_t m_toolMode = kInitialToolMode;
    EditorPreferences m_preferences;
    Game::Camera m_camera{0.0f, 0.0f};
    int64_t m_nextBackupTime = 0;
    int32_t m_backupSlot = 0;
    Vector2i m_defaultLevelSize{kDefaultLevelSide, kDefaultLevelSide};
    ImFont* m_font = nullptr;
    CellDrawableCache m_cellDrawableCache;
    LevelView* m_levelViewToClose = nullptr;
};
