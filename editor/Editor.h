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

#include <imgui.h>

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
    // The size the "New level" dialog starts from.
    static constexpr int32_t kNewLevelSide = 21;
    // The marker tool and the tool during which the undo keys are left to it.
    static constexpr int32_t kMarkerTool = 7;
    // The camera's zoom (pixels per world unit) never leaves these bounds.
    static constexpr float kMinZoom = 1.0f;
    static constexpr float kMaxZoom = 400.0f;
    // Height of the menu bar the windows stand under.
    static constexpr float kMenuBarHeight = 20.0f;

    // What a menu item or a shortcut asks for in a frame.
    enum Command : uint8_t {
        kNone = 0,
        kNew = 1,
        kOpen = 2,
        kSave = 3,
        kSaveAs = 4,
        kClose = 5,
        kResize = 6,
        kCenter = 7,
        kPaletteLoad = 8,
        kPaletteSave = 9,
        kPaletteSetup = 10,
        kUndo = 11,
        kRedo = 12,
        kTest = 13,
        kPlay = 14,
        kSettingsChanged = 15,
        kExit = 16,
    };
    // The keyboard codes the editor's shortcuts read (Dear ImGui gets them as key indices).
    enum Key : int32_t {
        kKeyC = 31,
        kKeyG = 35,
        kKeyN = 42,
        kKeyO = 43,
        kKeyP = 44,
        kKeyR = 46,
        kKeyS = 47,
        kKeyW = 51,
        kKeyY = 53,
        kKeyZ = 54,
        kKeyLeftCtrl = 68,
        kKeyRightCtrl = 69,
        kKeyLeftShift = 70,
        kKeyRightShift = 71,
        kKeyEscape = 106,
        kKeyEnter = 107,
        kKeySpace = 108,
        kKeyTab = 109,
    };
    // The names of the dialogs and windows.
    static constexpr const char* kNewLevelDialog = "New level";
    static constexpr const char* kResizeDialog = "Resize Level";
    static constexpr const char* kSavePrompt = "Save before closing?";
    static constexpr const char* kSaveAsDialog = "Save level as";
    static constexpr const char* kOpenDialog = "Open level";
    // The name shown for a level that has none yet.
    static constexpr const char* kUnnamed = "<NEW>";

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
    // The size the "Resize Level" dialog offers: the last opened level's, 100 × 100 before any
    // ("New" starts from kNewLevelSide).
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
    // The editor's frame (see EditorWindow.cpp): the backup step, the full-screen "Editor" window,
    // and with a level open the menu bar, the shortcuts, the commands and their dialogs, the camera's
    // mouse panning and zooming and the tool windows at their places.
    void drawUI(int64_t dt) override;
    // The current view's layers through LayerView::paintView.
    void renderLevel(Kesto::Graphic* graphic, float width, float height) override;
    // The view to close (asked by "Close" or the save prompt), or null.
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

    // --- Main window ------------------------------------------------------------------------------
    // Raises a command for the next frame, as its menu item would.
    void raiseCommand(uint8_t command) { m_queuedCommand = command; }
    // The command raised in the current frame (0: none).
    uint8_t getPendingCommand() const { return m_pendingCommand; }
    // The width and height the "New level" and "Resize Level" dialogs edit.
    Vector2i& getDialogSize() { return m_defaultLevelSize; }
    EditorLayout& getLayout() { return m_layout; }
    // Whether the dialog or window of that name was drawn in the last frame (asked between frames).
    static bool isWindowShown(const char* name);
    // Makes the open view of that index current: the view that was current keeps the camera, the
    // camera takes what the new one kept, and a view whose resources are not loaded asks the meta
    // state for them.
    void makeCurrent(int32_t index);
    // A new empty level of width × height with three layers, current, its camera at its centre at
    // kOpenZoom on its layout layer. Sizes the level files refuse are refused with a warning.
    bool createNewLevel(int32_t width, int32_t height);
    // Every layer of the current level resized; a selection or marker left outside is dropped.
    bool resizeCurrentLevel(int32_t width, int32_t height);
    // Saves the current level to its own files; a level made by "New" has none yet and asks for a
    // name instead (false).
    bool saveCurrentLevel();
    // Saves the current level as name (no folder, no ".lvl") in the editor's levels folder.
    // Refused with a warning for a name that is empty, holds '/', '\\', "..", a control character
    // or is absolute.
    bool saveCurrentLevelAs(const std::string& name);
    // Whether a level name typed in a dialog is acceptable; the reason otherwise.
    static bool isAcceptableLevelName(const std::string& name, std::string* why = nullptr);
    // The level files the "Open" dialog offers: the editor's levels folder, then the shipped levels,
    // each as a path below the data folders.
    static std::vector<std::string> listOpenableLevels();
    // Asks the meta state to open the offered level named name (its path, or its file name without
    // ".lvl"); an open level of that path is made current instead. Refused with a warning when no
    // offered level has that name.
    bool requestOpenLevel(const std::string& name);
    // The warning shown at the foot of the window, and its time.
    void setWarning(const std::string& message);
    const std::string& getWarning() const { return m_warningText; }
    // The layout's position to (0, 0); the windows are placed again on the next frame.
    void resetLayout();
    // Where the last drawn menus, menu items and dialog controls were (screen coordinates), by
    // "menu", "menu/item" or "dialog/control", for input tests; a zero rectangle when never drawn.
    struct ItemRect {
        ImVec2 min{0.0f, 0.0f};
        ImVec2 max{0.0f, 0.0f};
    };
    ItemRect getItemRect(const std::string& key) const;
    // The marker of tool 7 (-1, -1 when none).
    Vector2i& getMarkerCell() { return m_markerCell; }
    bool isLayoutRebuildPending() const { return m_rebuildLayout; }
    bool isPaletteSetupOpen() const { return m_paletteSetupOpen; }
    // The scene's place on screen, from the Scene window.
    const ImVec2& getSceneImagePos() const { return m_sceneImagePos; }
    const ImVec2& getSceneSize() const { return m_sceneSize; }
    // World point under a screen point through the camera and the scene's place.
    Kesto::Vector2 screenToWorld(const ImVec2& screen) const;

protected:
    // The steps of the frame.
    void drawMainMenuBar();
    void drawFileMenu();
    void drawEditMenu();
    void drawLevelMenu();
    void drawPaletteMenu();
    void drawSettingsMenu();
    void drawLevelList();
    void handleShortcuts();
    void processCommand(uint8_t command);
    // True when the user answered Save (and it saved) or No.
    bool drawSavePrompt(const char* title);
    void drawSaveAsDialog();
    void drawOpenDialog();
    // Panning and zooming; true when the camera moved.
    bool updateCameraFromMouse();
    void drawToolWindows();
    void drawSceneWindow();
    void recordInputState();
    void storeCamera(LevelView& view) const;
    // Records the last item's rectangle under key.
    void noteItem(const std::string& key);
    void takeCamera(LevelView& view);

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

    EditorLayout m_layout;
    uint8_t m_pendingCommand = 0;
    // Place the windows again on the next frame (at construction and after "Reset Layout").
    bool m_rebuildLayout = true;
    Vector2i m_markerCell{-1, -1};
    ImVec2 m_mouseScreen{0.0f, 0.0f};
    ImVec2 m_prevMouseScreen{0.0f, 0.0f};
    Kesto::Vector2 m_mouseWorld{0.0f, 0.0f};
    ImVec2 m_sceneSize{0.0f, 0.0f};
    ImVec2 m_sceneImagePos{0.0f, 0.0f};
    bool m_sceneImageHovered = false;
    bool m_dragging = false;
    int32_t m_lastMouseButton = -1;
    int32_t m_lastKey = -1;
    bool m_paletteSetupOpen = false;
    // The save prompt asked for a name: the level closes once it is saved under it.
    bool m_closeAfterSaveAs = false;
    // A command raised for the next frame (the save prompt's and Save's way to "Save as").
    uint8_t m_queuedCommand = 0;
    std::vector<std::string> m_openList;
    std::vector<std::pair<std::string, ItemRect>> m_itemRects;
    char m_nameBuffer[128] = {};
    std::string m_warningText;
    int64_t m_warningTime = 0;
};
