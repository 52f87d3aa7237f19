// The editor's frame: the full-screen "Editor" window, the menu bar with its menus and the open
// levels, the shortcuts, the commands they raise with their dialogs, the camera's mouse panning and
// zooming, and the tool windows at their places.

#include "editor/Editor.h"
#include "editor/LevelView.h"
#include "engine/core/log/Log.h"
#include "engine/files/FileMgr.h"
#include "game/level/Grid.h"
#include "game/level/Level.h"
#include "game/level/LevelDocument.h"
#include "game/presentation/TileEditorHooks.h"
#include "game/presentation/TilesetSystem.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

using namespace Kesto;

namespace {

// The dialogs have no title bar, so those drawn with these flags print their title as text; the
// title string also serves as the popup's id.
constexpr ImGuiWindowFlags kDialogFlags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_AlwaysAutoResize;
const ImVec4 kRed(1.0f, 0.0f, 0.0f, 1.0f);
constexpr const char* kShippedLevelsFolder = "Levels/";
// Counted in bytes, after a typed ".lvl" has been cut off: 100 bytes pass, 101 are refused.
constexpr size_t kMaxNameLength = 100;

// Repeat is on, so a held key fires again and again: holding CTRL+Z walks back through several
// snapshots.
bool keyPressed(int32_t key) { return ImGui::IsKeyPressed(key, true); }
// The key is used directly as an index into KeysDown, so it must lie within that array.
bool keyDown(int32_t key) { return ImGui::GetIO().KeysDown[key]; }
bool ctrlDown() { return ImGui::GetIO().KeyCtrl || keyDown(Editor::kKeyLeftCtrl) || keyDown(Editor::kKeyRightCtrl); }
bool shiftDown() { return ImGui::GetIO().KeyShift || keyDown(Editor::kKeyLeftShift) || keyDown(Editor::kKeyRightShift); }

const char* displayName(const LevelView& view) { return view.getName().empty() ? Editor::kUnnamed : view.getName().c_str(); }

// Index 0 is the starting state, which createNewLevel pushes, so there is something to go back to
// only from index 1 on. With three snapshots and index 2, undo is possible and redo is not, since
// 2 + 1 is not below 3.
bool canUndo(const LevelView& view) { return view.getUndoHistory().getCurrentIndex() >= 1; }
bool canRedo(const LevelView& view) {
    const SnapshotHistory& history = view.getUndoHistory();
    return history.getCurrentIndex() + 1 < static_cast<int64_t>(history.count());
}

// The size dialogs' two integers side by side; true when confirmed.
template <class Note>
bool drawSizeInputs(const char* title, Vector2i& size, bool spacing, Note note) {
    ImGui::TextUnformatted(title);
    // The width follows the font, so the fields grow with the UI scale: at 18 pixels each is 126
    // pixels wide.
    ImGui::PushItemWidth(ImGui::GetFontSize() * 7.0f);
    ImGui::InputInt("Width", &size.x, 1, 10);
    // note records the rectangle of the last item drawn, so it has to be called straight after its
    // widget, before another one is submitted.
    note("Width");
    ImGui::SameLine(0.0f, 40.0f);
    ImGui::InputInt("Height", &size.y, 1, 10);
    note("Height");
    ImGui::PopItemWidth();
    if (spacing) ImGui::Spacing();
    const bool ok = ImGui::Button("Ok");
    note("Ok");
    // Enter counts as "Ok". Repeat is off here, so holding the key confirms once and not on every
    // repeat.
    return ok || ImGui::IsKeyPressed(Editor::kKeyEnter, false);
}

// Draws "Cancel" on the line of the item before it, so it has to follow the dialog's confirming
// button. It only reports the answer; closing the popup is left to the caller.
template <class Note>
bool cancelled(Note note) {
    ImGui::SameLine();
    const bool pressed = ImGui::Button("Cancel");
    note("Cancel");
    return pressed || ImGui::IsKeyPressed(Editor::kKeyEscape, false);
}

// Every ".lvl" file below folder (relative to the data folders), found in base, as a path below the
// data folders.
void listLevelsIn(const std::string& base, const std::string& folder, std::vector<std::string>& out) {
    // An empty base would turn the folder into a path relative to the working directory and list
    // whatever stands there.
    if (base.empty()) return;
    std::error_code error;
    const std::filesystem::path root = std::filesystem::path(base) / folder;
    if (!std::filesystem::is_directory(root, error)) return;
    std::vector<std::string> found;
    // The error_code forms report failures without throwing. A failed step ends the walk, and the
    // paths found up to then are still listed.
    for (std::filesystem::recursive_directory_iterator it(root, std::filesystem::directory_options::skip_permission_denied, error), end;
         !error && it != end; it.increment(error)) {
        if (!it->is_regular_file(error) || it->path().extension() != ".lvl") continue;
        // generic_string gives forward slashes on every platform, which baseNameOf relies on. A
        // file "caves/deep.lvl" below "Levels/" becomes "Levels/caves/deep.lvl".
        found.push_back(folder + std::filesystem::relative(it->path(), root, error).generic_string());
    }
    // Directory order is unspecified, so this folder's finds are sorted before they are appended.
    // Sorting out itself would lose the order in which the caller visits the folders.
    std::sort(found.begin(), found.end());
    for (std::string& path : found) {
        // A path already listed from an earlier base is dropped, so a level present in both data
        // folders appears once.
        if (std::find(out.begin(), out.end(), path) == out.end()) out.push_back(std::move(path));
    }
}

// "Levels/caves/deep.lvl" gives "deep". A name that is nothing but ".lvl" keeps it, since cutting
// it would leave an empty name.
std::string baseNameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".lvl") == 0) name.resize(name.size() - 4);
    return name;
}

} // namespace

// --- Frame ------------------------------------------------------------------------------------------------

bool Editor::isWindowShown(const char* name) {
    // ImGui remembers windows that are no longer drawn, so finding one by name is not enough:
    // Active tells whether it is in use now. Without a context there is nothing to search, and the
    // answer is false.
    ImGuiWindow* window = ImGui::GetCurrentContext() ? ImGui::FindWindowByName(name) : nullptr;
    return window && window->Active;
}

// One frame runs in a fixed order: the mouse moves the camera, the windows are drawn, then menus
// and shortcuts choose at most one command in m_pendingCommand, and processCommand carries it out.
// With no level open the window stays empty and no command is processed.
void Editor::drawUI(int64_t dt) {
    // Stands before the context test, so the backup step runs even when no ImGui frame is under
    // way.
    runBackupStep();
    ImGuiContext* context = ImGui::GetCurrentContext();
    // Beginning a window outside NewFrame and EndFrame is an error in ImGui, so the drawing is
    // skipped there.
    if (!context || !context->WithinFrameScope) return;
    // The position of the frame before is kept before m_mouseScreen is refreshed; the camera drag
    // is the difference between the two.
    m_prevMouseScreen = m_mouseScreen;
    // A command queued by a dialog in the last frame starts this one. Clearing the queue right
    // away makes it run once, and a menu or shortcut of this frame may still replace it.
    m_pendingCommand = m_queuedCommand;
    m_queuedCommand = kNone;

    // Popped at the end of the frame; a return added between the two would leave the style stack
    // unbalanced.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    ImGuiStyle& style = ImGui::GetStyle();
    style.DisplayWindowPadding = ImVec2(0.0f, 0.0f);
    style.DisplaySafeAreaPadding = ImVec2(0.0f, 0.0f);
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(viewport->Pos, ImGuiCond_Always);
    ImGui::SetNextWindowSize(viewport->Size, ImGuiCond_Always);
    const bool levelOpen = getCurrentLevelView() != nullptr;
    ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                             ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoBackground |
                             ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoScrollbar;
    if (levelOpen) flags |= ImGuiWindowFlags_MenuBar;
    const bool drawn = ImGui::Begin("Editor", nullptr, flags);
    if (drawn && levelOpen) {
        // The pop further down tests m_font again, so the pointer must not change between null and
        // set in between. The menus and dialogs come after the pop and use the default font.
        if (m_font) ImGui::PushFont(m_font);
        m_mouseScreen = ImGui::GetIO().MousePos;
        // Uses the scene rectangle stored by the last drawSceneWindow, which is that of the frame
        // before, as the scene is drawn further down.
        m_mouseWorld = screenToWorld(m_mouseScreen);
        updateCameraFromMouse();
        drawToolWindows();
        // The scene stands before the dialogs: a window that appears while a dialog opens in the
        // same frame goes behind it.
        drawSceneWindow();
        update();
        // The tools' clicks, paste, rectangle, link and path steps come with the tools.
        if (m_font) ImGui::PopFont();
        drawMainMenuBar();
        handleShortcuts();
        processCommand(m_pendingCommand);
        m_rebuildLayout = false;
    }
    // Must come after updateCameraFromMouse, which needs the button held in the frame before.
    // Recorded earlier, a drag would begin in the very frame of the press.
    recordInputState();
    // ImGui wants End for every Begin, whatever Begin returned, so this stands outside the
    // condition.
    ImGui::End();
    ImGui::PopStyleVar();
    (void)dt;
}

// The middle of the scene shows the camera's position, and world y grows upwards while screen y
// grows downwards. With the camera at (100, 50), zoom 2 and an 800 x 600 scene at (0, 0), the
// screen point (500, 200) is 100 pixels right of and above the middle, which gives (150, 100).
Vector2 Editor::screenToWorld(const ImVec2& screen) const {
    // A zoom of zero is taken as 1, so the divisions below stay defined.
    const float zoom = m_camera.getZoom() != 0.0f ? m_camera.getZoom() : 1.0f;
    const Vector2& position = m_camera.getPosition();
    const float px = screen.x - m_sceneImagePos.x;
    const float py = screen.y - m_sceneImagePos.y;
    return {position.x + (px - m_sceneSize.x * 0.5f) / zoom, position.y - (py - m_sceneSize.y * 0.5f) / zoom};
}

// Pans with the middle button, or with space and the left one, and zooms with the wheel. The
// result is true as soon as a panning button is held, even in the first frame, when the camera
// does not move yet; zooming alone gives false.
bool Editor::updateCameraFromMouse() {
    bool moved = false;
    bool drag = false;
    if (ImGui::IsMouseDown(ImGuiMouseButton_Middle)) {
        moved = true;
        // The button must have been down in the last frame too. Otherwise the first frame would
        // add the mouse travel from before the press to the pan.
        drag = m_lastMouseButton == ImGuiMouseButton_Middle;
    }
    if (keyDown(kKeySpace) && ImGui::IsMouseDown(ImGuiMouseButton_Left)) {
        moved = true;
        drag = drag || m_lastMouseButton == ImGuiMouseButton_Left;
    }
    if (drag) {
        // Both mouse points are converted with the same camera, so their difference is the mouse
        // movement alone. Ten pixels to the right at zoom 2 are 5 world units; with a speed factor
        // of 2 the camera moves 10 units to the left. A factor of 1 keeps the grabbed point under
        // the mouse.
        const Vector2 before = screenToWorld(m_prevMouseScreen);
        const float factor = m_preferences.cameraSpeedFactor;
        const Vector2& position = m_camera.getPosition();
        m_camera.setPosition({position.x - (m_mouseWorld.x - before.x) * factor, position.y - (m_mouseWorld.y - before.y) * factor});
    }
    // Set by drawSceneWindow in the frame before, so turning the wheel over another window does
    // not zoom the level.
    if (m_sceneImageHovered) {
        const float wheel = std::clamp(ImGui::GetIO().MouseWheel, -1.0f, 1.0f);
        const float step = m_preferences.cameraZoomFactor;
        // Only the direction of the wheel matters: a fast turn still zooms one step per frame. A
        // step of zero or less is left out, as it would divide by zero or turn the zoom negative.
        if (wheel != 0.0f && step > 0.0f) {
            const float old = m_camera.getZoom();
            const float zoom = std::clamp(wheel > 0.0f ? old * step : old / step, kMinZoom, kMaxZoom);
            const Vector2& position = m_camera.getPosition();
            // Keeps the world point under the mouse in place. With the camera at 0, the mouse at
            // 110 and the zoom going from 1 to 1.1, the camera moves to 110 - 110 / 1.1 = 10; the
            // point lies 110 pixels from the middle before and (110 - 10) * 1.1 = 110 after. At a
            // zoom limit the ratio is 1 and the camera stays.
            const float keep = old / zoom;
            m_camera.setPosition({m_mouseWorld.x + (position.x - m_mouseWorld.x) * keep, m_mouseWorld.y + (position.y - m_mouseWorld.y) * keep});
            m_camera.setZoom(zoom);
        }
    }
    return moved;
}

void Editor::drawToolWindows() {
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    const ImGuiCond condition = m_rebuildLayout ? ImGuiCond_Always : ImGuiCond_Once;
    const float top = kMenuBarHeight;
    // At least one pixel, so a display lower than the menu bar does not give a negative height.
    const float height = std::max(display.y - top, 1.0f);
    // The tools take 3 % of the width and the palette a fifth of the rest. A display 1000 pixels
    // wide gives 30 for the tools and 194 for the palette, which begins at 806.
    const float toolsWidth = display.x * 0.03f;
    const float rest = display.x - toolsWidth;
    const float paletteWidth = rest * 0.2f;
    const float paletteX = display.x - paletteWidth;
    const float paletteHeight = height * 0.75f;
    const auto place = [condition](const char* name, ImVec2 position, ImVec2 size, ImGuiWindowFlags flags) {
        ImGui::SetNextWindowPos(position, condition);
        ImGui::SetNextWindowSize(size, condition);
        // The result of Begin is not needed: the window is empty, and End has to follow in either
        // case.
        ImGui::Begin(name, nullptr, flags | ImGuiWindowFlags_NoCollapse);
        ImGui::End();
    };
    place("Tools", {0.0f, top}, {toolsWidth, height}, ImGuiWindowFlags_NoTitleBar);
    // The palette is left out in tool modes 6 to 8. The layer window keeps its place below, as its
    // position does not depend on the palette being drawn.
    if (m_toolMode < 6 || m_toolMode > 8) place("Palette", {paletteX, top}, {paletteWidth, paletteHeight}, 0);
    place("LayerWindow", {paletteX, top + paletteHeight}, {paletteWidth, height - paletteHeight}, 0);
}

void Editor::drawSceneWindow() {
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    const ImGuiCond condition = m_rebuildLayout ? ImGuiCond_Always : ImGuiCond_Once;
    // The same shares as in drawToolWindows, and they have to change together: at 1000 pixels the
    // scene runs from 30 to 806, exactly up to the palette.
    const float toolsWidth = display.x * 0.03f;
    const float rest = display.x - toolsWidth;
    ImGui::SetNextWindowPos({toolsWidth, kMenuBarHeight}, condition);
    ImGui::SetNextWindowSize({rest - rest * 0.2f, std::max(display.y - kMenuBarHeight, 1.0f)}, condition);
    // The level is painted under the windows: the scene lets it show through. It stands above the
    // "Editor" window (which a window kept from coming to the front would not).
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoCollapse |
                                   ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoMove;
    if (ImGui::Begin("Scene", nullptr, flags)) {
        // The content area, without the window's padding, is what screenToWorld measures against,
        // from the next frame on.
        m_sceneImagePos = ImGui::GetCursorScreenPos();
        m_sceneSize = ImGui::GetContentRegionAvail();
        // False as well when another window or an open popup covers the mouse, so the wheel does
        // not zoom the level behind a dialog.
        m_sceneImageHovered = ImGui::IsWindowHovered();
    } else {
        // Without this the last hover would stay set while the scene is not drawn, and the wheel
        // would go on zooming.
        m_sceneImageHovered = false;
    }
    ImGui::End();
}

void Editor::recordInputState() {
    const ImGuiIO& io = ImGui::GetIO();
    // -1 stands for no key. With several keys down the lowest index is kept, and the same holds
    // for the buttons below.
    m_lastKey = -1;
    for (int32_t key = 0; key < IM_ARRAYSIZE(io.KeysDown); ++key) {
        if (io.KeysDown[key]) {
            m_lastKey = key;
            break;
        }
    }
    m_lastMouseButton = -1;
    // ImGui keeps five mouse buttons.
    for (int32_t button = 0; button < 5; ++button) {
        if (io.MouseDown[button]) {
            m_lastMouseButton = button;
            break;
        }
    }
}

// --- Menus ------------------------------------------------------------------------------------------------

void Editor::drawMainMenuBar() {
    // EndMenuBar may be called only when BeginMenuBar returned true. It returns false for a window
    // without the menu bar flag, which drawUI sets when a level is open.
    if (!ImGui::BeginMenuBar()) return;
    drawFileMenu();
    drawEditMenu();
    drawLevelMenu();
    drawPaletteMenu();
    drawSettingsMenu();
    drawLevelList();
    ImGui::EndMenuBar();
}

void Editor::drawFileMenu() {
    const bool shown = ImGui::BeginMenu("File");
    // Noted before the early return, so the rectangle of a closed menu is known as well.
    noteItem("File");
    if (!shown) return;
    const bool open = getCurrentLevelView() != nullptr;
    const auto item = [this](const char* label, const char* shortcut, bool enabled, uint8_t command) {
        // The item only names its command. A popup's id depends on the window that opens it, so
        // the dialogs are opened later by processCommand, in the "Editor" window where they are
        // also drawn.
        if (ImGui::MenuItem(label, shortcut, false, enabled)) m_pendingCommand = command;
        noteItem(std::string("File/") + label);
    };
    item("New", "CTRL+N", true, kNew);
    item("Open", "CTRL+O", true, kOpen);
    item("Save", "CTRL+S", open, kSave);
    item("Save as", "CTRL+MAJ+S", open, kSaveAs);
    item("Close", nullptr, open, kClose);
    ImGui::Separator();
    item("Exit", nullptr, true, kExit);
    ImGui::EndMenu();
}

void Editor::drawEditMenu() {
    LevelView* view = getCurrentLevelView();
    if (!view) return;
    const bool shown = ImGui::BeginMenu("Edit");
    noteItem("Edit");
    if (!shown) return;
    // The item is disabled at the start of the history, so the command is not raised with nothing
    // to undo.
    if (ImGui::MenuItem("Undo", "CTRL+Z", false, canUndo(*view))) m_pendingCommand = kUndo;
    if (ImGui::MenuItem("Redo", "CTRL+Y", false, canRedo(*view))) m_pendingCommand = kRedo;
    ImGui::EndMenu();
}

void Editor::drawLevelMenu() {
    LevelView* view = getCurrentLevelView();
    if (!view) return;
    const bool shown = ImGui::BeginMenu("Level");
    noteItem("Level");
    if (!shown) return;
    if (ImGui::MenuItem("Resize", "CTRL+R")) m_pendingCommand = kResize;
    noteItem("Level/Resize");
    if (ImGui::MenuItem("Center", "C")) m_pendingCommand = kCenter;
    noteItem("Level/Center");
    // The item stands first in the condition, so it is drawn even when the view has no level. The
    // work needs no dialog and is done at once; the snapshot comes after it, so that undo can take
    // it back.
    if (ImGui::MenuItem("Apply tileset rules") && view->getLevel()) {
        TileEditorHooks hooks;
        TilesetSystem::refreshLayer(*view->getLevel(), &hooks);
        view->pushUndoSnapshot();
    }
    ImGui::MenuItem("Test", "CTRL+G", &m_testRequested);
    ImGui::EndMenu();
}

void Editor::drawPaletteMenu() {
    LevelView* view = getCurrentLevelView();
    if (!view) return;
    const bool shown = ImGui::BeginMenu("Palette");
    noteItem("Palette");
    if (!shown) return;
    if (ImGui::MenuItem("Setup", "CTRL+P")) m_paletteSetupOpen = true;
    if (view->hasOnlyEmptyPalette()) {
        if (ImGui::MenuItem("Load")) m_pendingCommand = kPaletteLoad;
    } else if (ImGui::MenuItem("Save")) {
        m_pendingCommand = kPaletteSave;
    }
    ImGui::EndMenu();
}

void Editor::drawSettingsMenu() {
    const bool shown = ImGui::BeginMenu("Settings");
    noteItem("Settings");
    if (!shown) return;
    if (ImGui::BeginMenu("Colors")) {
        m_preferences.drawColorSettings();
        ImGui::EndMenu();
    }
    if (ImGui::BeginMenu("Camera")) {
        m_preferences.drawCameraSettings();
        ImGui::EndMenu();
    }
    if (ImGui::BeginMenu("UI Scale")) {
        if (m_preferences.drawUiScaleSetting()) m_pendingCommand = kSettingsChanged;
        ImGui::EndMenu();
    }
    if (ImGui::BeginMenu("Backup")) {
        m_preferences.drawBackupSetting();
        ImGui::EndMenu();
    }
    if (ImGui::Button("Reset")) {
        m_preferences.resetToDefaults();
        m_pendingCommand = kSettingsChanged;
        // Unlike a menu item, a button does not close the menu it stands in.
        ImGui::CloseCurrentPopup();
    }
    ImGui::SameLine();
    if (ImGui::Button("Reload")) {
        // The result is not looked at: without a readable file the values stay as they are.
        m_preferences.load();
        m_pendingCommand = kSettingsChanged;
        ImGui::CloseCurrentPopup();
    }
    ImGui::SameLine();
    if (ImGui::Button("Save")) {
        if (m_preferences.save()) setStatus("Preferences saved");
        else setWarning(std::string("The preferences could not be written to ") + EditorPreferences::kFileName);
        ImGui::CloseCurrentPopup();
    }
    if (ImGui::Button("Reset Layout")) resetLayout();
    ImGui::EndMenu();
}

void Editor::resetLayout() {
    m_layout.resetPosition();
    m_rebuildLayout = true;
}

void Editor::drawLevelList() {
    LevelView* current = getCurrentLevelView();
    if (!current) return;
    const int32_t count = static_cast<int32_t>(m_levelViews.size());
    // Goes round: with three levels, index 2 is followed by (2 + 1) % 3 = 0. The current view is
    // read again afterwards, since it may have changed.
    if (ctrlDown() && ImGui::IsKeyPressed(kKeyTab, false) && count > 1) makeCurrent((m_currentIndex + 1) % count);
    current = getCurrentLevelView();
    // Aligns the 300 pixel list to the right, but not further left than the end of the menus,
    // which it would cover in a narrow window.
    ImGui::SetCursorPosX(std::max(ImGui::GetWindowContentRegionMax().x - 300.0f, ImGui::GetCursorPosX()));
    ImGui::SetNextItemWidth(300.0f);
    if (!ImGui::BeginCombo("##Levels", displayName(*current))) return;
    for (int32_t i = 0; i < count; ++i) {
        LevelView& view = *m_levelViews[static_cast<size_t>(i)];
        // Several levels may show the same name, such as the unnamed ones, so the view's address
        // tells their entries apart.
        ImGui::PushID(&view);
        const bool selected = i == m_currentIndex;
        if (ImGui::Selectable(displayName(view), selected)) makeCurrent(i);
        if (selected) ImGui::SetItemDefaultFocus();
        ImGui::PopID();
    }
    ImGui::EndCombo();
}

// --- Shortcuts and commands -------------------------------------------------------------------------------

void Editor::handleShortcuts() {
    LevelView* view = getCurrentLevelView();
    // While a control is active or focused, keys belong to it; otherwise typing a "c" into a name
    // field would centre the level.
    if (!view || ImGui::IsAnyItemActive() || ImGui::IsAnyItemFocused()) return;
    // Starts from what a menu or the queue has chosen, so that stays when no shortcut is pressed.
    // Of several matching shortcuts the last one tested wins.
    uint8_t command = m_pendingCommand;
    if (ctrlDown()) {
        if (keyPressed(kKeyN)) command = kNew;
        if (keyPressed(kKeyO)) command = kOpen;
        if (keyPressed(kKeyS)) command = kSave;
        // Has to follow the plain CTRL+S test, which is true as well with shift held and is
        // overridden here.
        if (shiftDown() && keyPressed(kKeyS)) command = kSaveAs;
        if (m_toolMode != kMarkerTool) {
            // Undo answers to W and to Z, the key its menu item shows.
            if ((keyPressed(kKeyW) || keyPressed(kKeyZ)) && canUndo(*view)) command = kUndo;
            if (keyPressed(kKeyY) && canRedo(*view)) command = kRedo;
        }
        if (keyPressed(kKeyP)) command = kPaletteSetup;
        if (keyPressed(kKeyG)) command = kTest;
        if (keyPressed(kKeyR)) command = kResize;
    } else {
        // Tested without CTRL only, so CTRL+C does not centre and CTRL+G stays the test command.
        if (keyPressed(kKeyC)) command = kCenter;
        if (keyPressed(kKeyG)) command = kPlay;
    }
    m_pendingCommand = command;
}

// Called in each frame with a level open, even without a command: OpenPopup is called once, when
// the command arrives, but an open dialog has to be submitted again every frame.
void Editor::processCommand(uint8_t command) {
    switch (command) {
    case kNew:
        m_defaultLevelSize = {kNewLevelSide, kNewLevelSide};
        // The dialogs share one warning text, so an old message is cleared before a dialog opens.
        m_warningText.clear();
        ImGui::OpenPopup(kNewLevelDialog);
        break;
    case kOpen:
        // The folders are read once, on opening; the dialog then shows this list each frame
        // without going to the disk.
        m_openList = listOpenableLevels();
        m_nameBuffer[0] = '\0';
        m_warningText.clear();
        ImGui::OpenPopup(kOpenDialog);
        break;
    case kPaletteSetup: m_paletteSetupOpen = true; break;
    case kTest:
        // A level made by "New" has no files to save to, so it goes to the test without saving.
        if (LevelView* view = getCurrentLevelView(); view && !view->isNewLevel()) view->save();
        m_testRequested = true;
        // Test and play exclude each other: raising one request takes the other back.
        m_playRequested = false;
        break;
    case kPlay:
        m_testRequested = false;
        m_playRequested = true;
        break;
    default: break;
    }

    // Applies to the next window begun. ImGui drops it when the popup is closed, so each dialog
    // has to set it again.
    ImGui::SetNextWindowPos({0.0f, 18.0f});
    if (ImGui::BeginPopupModal(kNewLevelDialog, nullptr, kDialogFlags)) {
        const auto note = [this](const char* control) { noteItem(std::string(kNewLevelDialog) + "/" + control); };
        if (drawSizeInputs(kNewLevelDialog, m_defaultLevelSize, true, note)) {
            // When the level is refused the dialog stays open, shows the reason below and lets the
            // size be corrected.
            if (createNewLevel(m_defaultLevelSize.x, m_defaultLevelSize.y)) ImGui::CloseCurrentPopup();
        }
        if (cancelled(note)) ImGui::CloseCurrentPopup();
        if (!m_warningText.empty()) ImGui::TextColored(kRed, "%s", m_warningText.c_str());
        ImGui::EndPopup();
    }
    drawOpenDialog();

    // Fetched after the "New" and "Open" dialogs, since both can change the current level; the
    // commands below then act on the new one.
    if (LevelView* view = getCurrentLevelView()) {
        if (command == kClose) {
            // Compares the content with what was saved, so a change undone again closes without a
            // question. The view is only marked for closing here, as the code below still uses it.
            if (view->computeContentHash() == view->getSavedContentHash()) m_levelViewToClose = view;
            else ImGui::OpenPopup(kSavePrompt);
        } else if (command == kSave) {
            // A level made by "New" has no files yet: it is saved under a name asked first.
            if (view->isNewLevel()) m_queuedCommand = kSaveAs;
            else saveCurrentLevel();
        } else if (command == kSaveAs) {
            // Offers the bare name, "cave" for "Levels/cave.lvl", because saveCurrentLevelAs adds
            // the folder and the ending itself.
            const std::string name = view->isNewLevel() ? std::string() : baseNameOf(view->getName());
            std::snprintf(m_nameBuffer, sizeof m_nameBuffer, "%s", name.c_str());
            m_warningText.clear();
            ImGui::OpenPopup(kSaveAsDialog);
        }
        if (drawSavePrompt(kSavePrompt)) m_levelViewToClose = view;
        drawSaveAsDialog();
        if (command == kResize) {
            m_warningText.clear();
            ImGui::OpenPopup(kResizeDialog);
        }
        ImGui::SetNextWindowPos({0.0f, 18.0f});
        if (ImGui::BeginPopupModal(kResizeDialog, nullptr, kDialogFlags)) {
            const auto note = [this](const char* control) { noteItem(std::string(kResizeDialog) + "/" + control); };
            if (drawSizeInputs(kResizeDialog, m_defaultLevelSize, false, note)) {
                if (resizeCurrentLevel(m_defaultLevelSize.x, m_defaultLevelSize.y)) {
                    // Pushed after the resize and only when it succeeded; resizeCurrentLevel
                    // leaves the snapshot to its caller.
                    view->pushUndoSnapshot();
                    ImGui::CloseCurrentPopup();
                }
            }
            if (cancelled(note)) ImGui::CloseCurrentPopup();
            if (!m_warningText.empty()) ImGui::TextColored(kRed, "%s", m_warningText.c_str());
            ImGui::EndPopup();
        }
        if (command == kRedo) view->applyUndoSnapshot(+1);
        if (command == kUndo) view->applyUndoSnapshot(-1);
        if (command == kCenter) {
            const Level& level = *view->getLevel();
            const Vector2& cell = view->getCellSize();
            // Half the level's extent in world units: 20 x 10 cells of 32 x 32 put the camera at
            // (320, 160).
            m_camera.setPosition({cell.x * static_cast<float>(level.cellCountX) * 0.5f, cell.y * static_cast<float>(level.cellCountY) * 0.5f});
            m_camera.setZoom(kOpenZoom);
        }
        if (m_paletteSetupOpen) {
            // The palette's setup comes with the palette window.
            ImGui::Begin("Palette setup", &m_paletteSetupOpen);
            ImGui::End();
        }
    }
    // Only raises a flag, so the frame still reaches its End and its style pop.
    if (command == kExit) m_quitRequested = true;
}

// True only when the level may close: it was saved, or "No" was chosen. Cancelling, a failed save
// and the detour through "Save as" all give false.
bool Editor::drawSavePrompt(const char* title) {
    bool answered = false;
    if (!ImGui::BeginPopupModal(title, nullptr, kDialogFlags)) return false;
    ImGui::TextColored(kRed, "%s", title);
    const auto note = [this, title](const char* control) { noteItem(std::string(title) + "/" + control); };
    const bool save = ImGui::Button("Save");
    note("Save");
    if (save) {
        LevelView* view = getCurrentLevelView();
        if (view && view->isNewLevel()) {
            // Saved under a name asked first; the level closes once it is.
            m_closeAfterSaveAs = true;
            m_queuedCommand = kSaveAs;
            ImGui::CloseCurrentPopup();
        } else if (saveCurrentLevel()) {
            // Reached only after a successful save; a failed one leaves the prompt open and the
            // level loaded.
            ImGui::CloseCurrentPopup();
            answered = true;
        }
    }
    ImGui::SameLine();
    const bool no = ImGui::Button("No");
    note("No");
    if (no) {
        ImGui::CloseCurrentPopup();
        answered = true;
    }
    if (cancelled(note)) ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
    return answered;
}

void Editor::drawSaveAsDialog() {
    ImGui::SetNextWindowPos({0.0f, 18.0f});
    if (!ImGui::BeginPopupModal(kSaveAsDialog, nullptr, kDialogFlags)) return;
    ImGui::TextUnformatted(kSaveAsDialog);
    // Only in the first frame: repeated, it would keep pulling the focus back into the name field.
    if (ImGui::IsWindowAppearing()) ImGui::SetKeyboardFocusHere();
    const auto note = [this](const char* control) { noteItem(std::string(kSaveAsDialog) + "/" + control); };
    // With this flag the field returns true on Enter and not on every edit, so typing does not
    // save.
    const bool entered = ImGui::InputText("Name", m_nameBuffer, sizeof m_nameBuffer, ImGuiInputTextFlags_EnterReturnsTrue);
    note("Name");
    ImGui::Text("in %s", kLevelsFolder);
    const bool save = ImGui::Button("Save");
    note("Save");
    if (save || entered) {
        if (saveCurrentLevelAs(m_nameBuffer)) {
            // The level was being closed when the name was asked for. After a refused name the
            // flag stays set, so a later successful try still closes it.
            if (m_closeAfterSaveAs) m_levelViewToClose = getCurrentLevelView();
            m_closeAfterSaveAs = false;
            ImGui::CloseCurrentPopup();
        }
    }
    if (cancelled(note)) {
        // Forgets the pending close; otherwise the next ordinary "Save as" would close its level.
        m_closeAfterSaveAs = false;
        ImGui::CloseCurrentPopup();
    }
    if (!m_warningText.empty()) ImGui::TextColored(kRed, "%s", m_warningText.c_str());
    ImGui::EndPopup();
}

void Editor::drawOpenDialog() {
    ImGui::SetNextWindowPos({0.0f, 18.0f});
    if (!ImGui::BeginPopupModal(kOpenDialog, nullptr, kDialogFlags)) return;
    ImGui::TextUnformatted(kOpenDialog);
    if (ImGui::IsWindowAppearing()) ImGui::SetKeyboardFocusHere();
    const auto note = [this](const char* control) { noteItem(std::string(kOpenDialog) + "/" + control); };
    bool open = ImGui::InputText("Name", m_nameBuffer, sizeof m_nameBuffer, ImGuiInputTextFlags_EnterReturnsTrue);
    note("Name");
    if (ImGui::BeginListBox("##levels", ImVec2(ImGui::GetFontSize() * 30.0f, ImGui::GetFontSize() * 15.0f))) {
        for (const std::string& path : m_openList) {
            // Double clicks have to be allowed explicitly for the entry to report them. A single
            // click copies the path into the name field, a double click opens it as well.
            if (ImGui::Selectable(path.c_str(), path == m_nameBuffer, ImGuiSelectableFlags_AllowDoubleClick)) {
                std::snprintf(m_nameBuffer, sizeof m_nameBuffer, "%s", path.c_str());
                open = open || ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left);
            }
        }
        ImGui::EndListBox();
    }
    const bool pressed = ImGui::Button("Open");
    note("Open");
    if (pressed || open) {
        // Done after the list has been drawn, once for whichever of Enter, double click and button
        // confirmed. A name that is not found keeps the dialog open with its warning.
        if (requestOpenLevel(m_nameBuffer)) ImGui::CloseCurrentPopup();
    }
    if (cancelled(note)) ImGui::CloseCurrentPopup();
    if (!m_warningText.empty()) ImGui::TextColored(kRed, "%s", m_warningText.c_str());
    ImGui::EndPopup();
}

// --- Levels -----------------------------------------------------------------------------------------------

void Editor::noteItem(const std::string& key) {
    const ItemRect rect{ImGui::GetItemRectMin(), ImGui::GetItemRectMax()};
    for (auto& [name, kept] : m_itemRects) {
        if (name == key) {
            kept = rect;
            return;
        }
    }
    m_itemRects.emplace_back(key, rect);
}

// An unknown key gives a default ItemRect and no error.
Editor::ItemRect Editor::getItemRect(const std::string& key) const {
    for (const auto& [name, kept] : m_itemRects) {
        if (name == key) return kept;
    }
    return {};
}

// All levels share the editor's one camera. Leaving a level stores it in the view, and takeCamera
// brings it back on return.
void Editor::storeCamera(LevelView& view) const {
    LevelView::ViewCamera& kept = view.getCamera();
    kept.x = m_camera.getPosition().x;
    kept.y = m_camera.getPosition().y;
    kept.zoom = m_camera.getZoom();
}

void Editor::takeCamera(LevelView& view) {
    const LevelView::ViewCamera& kept = view.getCamera();
    m_camera.setPosition({kept.x, kept.y});
    m_camera.setZoom(kept.zoom);
}

void Editor::makeCurrent(int32_t index) {
    // The clamp keeps a negative index from becoming a huge unsigned one; the next line refuses
    // it.
    LevelView* chosen = getLevelView(static_cast<size_t>(std::max(index, 0)));
    if (index < 0 || !chosen || index == m_currentIndex) return;
    // Has to come before m_currentIndex changes, or the old level's camera would be stored in the
    // new one.
    if (LevelView* current = getCurrentLevelView()) storeCamera(*current);
    m_currentIndex = index;
    if (!chosen->areResourcesLoaded()) m_levelChangeRequested = true;
    takeCamera(*chosen);
}

bool Editor::createNewLevel(int32_t width, int32_t height) {
    if (!m_world) {
        setWarning("No level can be made: the editor has no world");
        return false;
    }
    // Nothing in the editor has changed yet, so when the layers are refused the view is simply
    // freed on return.
    auto view = std::make_unique<LevelView>(this);
    if (!view->createDefaultLayers(width, height)) {
        setWarning("A level of " + std::to_string(width) + " x " + std::to_string(height) + " cells cannot be made: each side is 1 to " +
                   std::to_string(LevelDocument::kMaxCellsPerSide) + " and the three layers hold at most " +
                   std::to_string(LevelDocument::kMaxTotalCells) + " cells");
        return false;
    }
    // The first snapshot, index 0: the state undo cannot go behind.
    view->pushUndoSnapshot();
    view->createLayerViews();
    view->setNewLevel(true);
    view->setDirty(false);
    if (LevelView* current = getCurrentLevelView()) storeCamera(*current);
    const std::vector<Grid*>& layers = *view->getLevelLayers();
    for (size_t i = 0; i < layers.size(); ++i) {
        // The first layer of this type becomes the current one; without any, the view keeps the
        // index it came with.
        if (layers[i] && layers[i]->layerType == kLayerLD) {
            view->setCurrentLayerIndex(static_cast<int32_t>(i));
            break;
        }
    }
    const Vector2& cell = view->getCellSize();
    m_camera.setPosition({cell.x * static_cast<float>(width) * 0.5f, cell.y * static_cast<float>(height) * 0.5f});
    m_camera.setZoom(kOpenZoom);
    // The local pointer is empty after the move, so all the work on the view has to stand above
    // this line.
    m_levelViews.push_back(std::move(view));
    m_currentIndex = static_cast<int32_t>(m_levelViews.size()) - 1;
    m_warningText.clear();
    return true;
}

// Checks everything before the first grid is touched, so a refused size leaves the level as it
// was. Without a level, layer or world it returns false with no warning.
bool Editor::resizeCurrentLevel(int32_t width, int32_t height) {
    LevelView* view = getCurrentLevelView();
    Level* level = view ? view->getLevel() : nullptr;
    if (!level || !view->getCurrentLayer() || !m_world) return false;
    // Multiplied in 64 bits: 100000 x 100000 cells would overflow a 32-bit product before the
    // limits could refuse it.
    const int64_t cells = static_cast<int64_t>(width) * height;
    const int64_t layers = std::max<int64_t>(static_cast<int64_t>(level->grids.size()), 1);
    // The sides are tested first, so the products are compared only for sides already within their
    // limit.
    if (width <= 0 || height <= 0 || width > LevelDocument::kMaxCellsPerSide || height > LevelDocument::kMaxCellsPerSide ||
        cells > LevelDocument::kMaxCellsPerLayer || cells * layers > LevelDocument::kMaxTotalCells) {
        setWarning("The level cannot be resized to " + std::to_string(width) + " x " + std::to_string(height) +
                   " cells: each side is 1 to " + std::to_string(LevelDocument::kMaxCellsPerSide) + " and its " +
                   std::to_string(layers) + " layers hold at most " + std::to_string(LevelDocument::kMaxTotalCells) + " cells");
        return false;
    }
    for (Grid* grid : level->grids) {
        if (grid) grid->resize(width, height, *m_world);
    }
    const CellSelection& selection = view->getSelection();
    // The corners may come in either order, hence the maximum. At a new width of 10 the last
    // column is 9, so a selection reaching 10 is dropped whole and not trimmed.
    if (selection.active && (std::max(selection.start.x, selection.end.x) >= width || std::max(selection.start.y, selection.end.y) >= height))
        view->clearSelection();
    // (-1, -1) stands for no marker; a cell equal to the new width already lies outside.
    if (width <= m_markerCell.x || height <= m_markerCell.y) m_markerCell = {-1, -1};
    level->cellCountX = width;
    level->cellCountY = height;
    // The link and path tools drop what lies outside once they exist.
    m_warningText.clear();
    return true;
}

// A level without files gives false and no warning, so callers send it to "Save as" first. A
// failed save sets the warning with the view's reason.
bool Editor::saveCurrentLevel() {
    LevelView* view = getCurrentLevelView();
    if (!view || view->isNewLevel()) return false;
    std::string error;
    if (!view->save(&error)) {
        setWarning("The level is not saved: " + error);
        return false;
    }
    setStatus("Saved");
    return true;
}

// Judges a bare name, without folder or ending. The reason is written only for a refused name, and
// why may be null.
bool Editor::isAcceptableLevelName(const std::string& name, std::string* why) {
    const auto refuse = [why](const char* reason) {
        if (why) *why = reason;
        return false;
    };
    if (name.empty()) return refuse("the name is empty");
    if (name.size() > kMaxNameLength) return refuse("the name is too long");
    if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos) return refuse("a name holds no folder");
    if (name.find("..") != std::string::npos) return refuse("a name holds no \"..\"");
    // Read as unsigned, so the bytes of accented UTF-8 letters, 0x80 and above, pass. As signed
    // characters they would be negative and count as control characters.
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7f) return refuse("a name holds no control character");
    }
    return true;
}

bool Editor::saveCurrentLevelAs(const std::string& typed) {
    LevelView* view = getCurrentLevelView();
    if (!view) return false;
    std::string name = typed;
    // "cave" and "cave.lvl" both end up as "cave.lvl": a typed ending is cut here and added once
    // below, after the name has been checked.
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".lvl") == 0) name.resize(name.size() - 4);
    std::string why;
    if (!isAcceptableLevelName(name, &why)) {
        setWarning("\"" + typed + "\" is refused: " + why);
        return false;
    }
    if (!view->saveAs(std::string(kLevelsFolder) + name + ".lvl", &why)) {
        setWarning("The level is not saved: " + why);
        return false;
    }
    m_warningText.clear();
    setStatus("Saved");
    return true;
}

std::vector<std::string> Editor::listOpenableLevels() {
    std::vector<std::string> levels;
    const std::string& documents = FileMgr::getDocumentsPath();
    // The documents folder counts only when a file manager exists and its path is set.
    const bool writesToDocuments = FileMgr::getSingleton() && !documents.empty();
    // The order gives precedence: requestOpenLevel takes the first match, so kLevelsFolder comes
    // before the shipped levels, and within a folder the documents come before the root.
    for (const char* folder : {kLevelsFolder, kShippedLevelsFolder}) {
        if (writesToDocuments) listLevelsIn(documents, folder, levels);
        listLevelsIn(FileMgr::getRoot(), folder, levels);
    }
    return levels;
}

bool Editor::requestOpenLevel(const std::string& name) {
    for (const std::string& path : listOpenableLevels()) {
        // Takes a full listed path or just its base name, so "cave" finds "Levels/cave.lvl". The
        // list is read anew here, so a file added while the dialog was open is found.
        if (path == name || baseNameOf(path) == name) {
            m_warningText.clear();
            // A level open already is made current as it stands rather than read again.
            for (size_t i = 0; i < m_levelViews.size(); ++i) {
                if (m_levelViews[i]->getName() == path || m_levelViews[i]->getRelativeName() == path) {
                    makeCurrent(static_cast<int32_t>(i));
                    return true;
                }
            }
            // Only the request is noted: true means the level was found, not that it has been
            // read.
            m_openLevelRequest = path;
            return true;
        }
    }
    std::string why;
    // A name with a slash may be a listed path, so it is reported as not found and not as a
    // refused name.
    if (!isAcceptableLevelName(name, &why) && name.find('/') == std::string::npos) setWarning("\"" + name + "\" is refused: " + why);
    else setWarning("There is no level \"" + name + "\" in " + kLevelsFolder + " or " + kShippedLevelsFolder);
    return false;
}

// The text stays until a later step clears it, and the open dialogs show it in red. The message is
// passed as an argument, so a percent sign in a level name is not taken for a format.
void Editor::setWarning(const std::string& message) {
    m_warningText = message;
    m_warningTime = now();
    printText("[editor] %s\n", message.c_str());
}
