// The editor's window driven by synthetic Dear ImGui frames (keys and mouse set in ImGuiIO before
// each frame): what is drawn without a level, the shortcuts, the commands with their dialogs and
// save prompt, the camera's panning and zooming, the open-levels list and the level names the
// save and open dialogs accept.

#include "tests/editor/EditorTestWorld.h"

#include "tests/engine/debugui/ImGuiTestContext.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <initializer_list>

using namespace Kesto;
using EditorTest::EditorWorld;

namespace {

// Feeds key and mouse state to the editor and checks what it draws, raises and keeps. Input goes
// through frame(), which resets the keys, lets a callback adjust the rest and calls drawUI between
// the context's beginFrame and endFrame. A dialog or prompt may show up a frame after its command,
// so tests run empty frames before they look; these also release the keys, so that the next use is
// a new press. Closing has two stages: the editor names a view through getLevelViewToClose, and
// closeRequestedLevel then removes it.
class EditorWindow : public EditorWorld {
protected:
    // One frame with these keys held (and Ctrl as a modifier when 68 is among them).
    void frame(std::initializer_list<int> keys = {}, const std::function<void(ImGuiIO&)>& input = nullptr) {
        ImGuiIO& io = ImGui::GetIO();
        // Keys do not carry over from the frame before, so a key is held across frames just by
        // naming it again, and an empty call releases it.
        for (bool& down : io.KeysDown) down = false;
        for (int key : keys) io.KeysDown[key] = true;
        io.KeyCtrl = io.KeysDown[Editor::kKeyLeftCtrl];
        io.KeyShift = io.KeysDown[Editor::kKeyLeftShift];
        io.MouseWheel = 0.0f;
        // Runs after the defaults so that it can override them, for example to hold Space or turn
        // the wheel. The modifier flags are already worked out by then, so a Ctrl key set in here
        // would not set KeyCtrl.
        if (input) input(io);
        context.beginFrame();
        editor->drawUI(16);
        context.endFrame();
    }
    // The command a frame with these keys raises.
    uint8_t commandOf(std::initializer_list<int> keys) {
        frame(keys);
        // Read before the empty frame, which releases the keys so that the same shortcut in the
        // next call is a fresh press.
        const uint8_t command = editor->getPendingCommand();
        frame();
        return command;
    }
    void closePopups() {
        frame({Editor::kKeyEscape});
        frame();
    }
    LevelView& current() { return *editor->getCurrentLevelView(); }
    void SetUp() override {
        EditorWorld::SetUp();
        // The keys the program's debug UI maps for text fields.
        ImGuiIO& io = ImGui::GetIO();
        // KeyMap holds indices into KeysDown, so ImGui's own widgets react to the same key codes
        // that frame() sets. The context is a fixture member, built before SetUp runs, so
        // ImGui::GetIO() is valid here.
        io.KeyMap[ImGuiKey_Enter] = Editor::kKeyEnter;
        io.KeyMap[ImGuiKey_Escape] = Editor::kKeyEscape;
        io.KeyMap[ImGuiKey_Tab] = Editor::kKeyTab;
    }
    // Presses and releases the left button over a button of a shown prompt.
    void clickButton(const char* window, const char* label) {
        // The prompt has to have been drawn before, since its position is read from the window
        // ImGui remembers. A failed ASSERT leaves this helper alone; the calling test goes on.
        ImGuiWindow* shown = ImGui::FindWindowByName(window);
        ASSERT_NE(shown, nullptr);
        const ImVec2 at = buttonCentre(*shown, label);
        // The click takes two frames because an ImGui button acts on release. frame() does not
        // touch the mouse buttons, so the second call has to clear the button itself.
        frame({}, [&](ImGuiIO& io) {
            io.MousePos = at;
            io.MouseDown[0] = true;
        });
        frame({}, [&](ImGuiIO& io) {
            io.MousePos = at;
            io.MouseDown[0] = false;
        });
    }
    // Where the prompt's buttons stand: the title line, then "Save", "No", "Cancel" on one line.
    static ImVec2 buttonCentre(const ImGuiWindow& window, const char* label) {
        const ImGuiStyle& style = ImGui::GetStyle();
        // Starts at the left padding and steps over the buttons before the wanted one, adding the
        // text width, twice the frame padding and the item spacing for each. For "No" that is one
        // step, over "Save". The order in the list has to match the order drawn.
        float x = window.Pos.x + style.WindowPadding.x;
        for (const char* button : {"Save", "No", "Cancel"}) {
            const float width = ImGui::CalcTextSize(button).x + style.FramePadding.x * 2.0f;
            if (std::string(button) == label) break;
            x += width + style.ItemSpacing.x;
        }
        // Window padding, one text line, the spacing, the frame padding and half a text line. With
        // a padding of 8, font size 13, spacing 4 and frame padding 3 that is 34.5 below the
        // window's top.
        const float y = window.Pos.y + style.WindowPadding.y + ImGui::GetFontSize() + style.ItemSpacing.y + style.FramePadding.y +
                        ImGui::GetFontSize() * 0.5f;
        // The point is two pixels into the label's text, not the middle of the button; that is
        // enough to hit it.
        return {x + style.FramePadding.x + 2.0f, y};
    }

    KestoTest::ImGuiTestContext context;
};

constexpr int kCtrl = Editor::kKeyLeftCtrl;
constexpr int kShift = Editor::kKeyLeftShift;

TEST_F(EditorWindow, WithoutALevelOnlyTheEditorWindowIsDrawnAndNoShortcutActs) {
    frame({kCtrl, Editor::kKeyN});
    EXPECT_EQ(editor->getPendingCommand(), 0);
    // A second frame is needed because WasActive tells whether the window was drawn in the frame
    // before.
    frame({kCtrl, Editor::kKeyN});
    ImGuiWindow* window = ImGui::FindWindowByName("Editor");
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->WasActive);
    EXPECT_FALSE(window->Flags & ImGuiWindowFlags_MenuBar);
    for (const char* name : {"Tools", "Palette", "LayerWindow", "Scene", Editor::kNewLevelDialog})
        EXPECT_FALSE(Editor::isWindowShown(name)) << name;

    open("A");
    frame();
    EXPECT_TRUE(ImGui::FindWindowByName("Editor")->Flags & ImGuiWindowFlags_MenuBar);
    for (const char* name : {"Tools", "Palette", "LayerWindow", "Scene"}) EXPECT_TRUE(Editor::isWindowShown(name)) << name;
}

TEST_F(EditorWindow, ShortcutsRaiseTheirCommands) {
    LevelView& view = open("A");
    // Opening gave the history its first entry, so this makes two and leaves the index at 1.
    // Without it the two undo rows would raise nothing.
    view.pushUndoSnapshot(); // one step to undo
    const struct {
        const char* name;
        std::initializer_list<int> keys;
        uint8_t command;
    } rows[] = {
        {"Ctrl+N", {kCtrl, Editor::kKeyN}, Editor::kNew},
        {"Ctrl+O", {kCtrl, Editor::kKeyO}, Editor::kOpen},
        {"Ctrl+S", {kCtrl, Editor::kKeyS}, Editor::kSave},
        {"Ctrl+Shift+S", {kCtrl, kShift, Editor::kKeyS}, Editor::kSaveAs},
        {"Ctrl+W", {kCtrl, Editor::kKeyW}, Editor::kUndo},
        {"Ctrl+Z", {kCtrl, Editor::kKeyZ}, Editor::kUndo},
        {"Ctrl+P", {kCtrl, Editor::kKeyP}, Editor::kPaletteSetup},
        {"Ctrl+G", {kCtrl, Editor::kKeyG}, Editor::kTest},
        {"Ctrl+R", {kCtrl, Editor::kKeyR}, Editor::kResize},
        {"C", {Editor::kKeyC}, Editor::kCenter},
        {"G", {Editor::kKeyG}, Editor::kPlay},
        {"S alone", {Editor::kKeyS}, Editor::kNone},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(commandOf(row.keys), row.command);
        // Ctrl+W and Ctrl+Z both undo, so the step is redone after each; otherwise the second of
        // them would find the index at 0. closePopups then removes a dialog that could take the
        // next row's keys.
        if (row.command == Editor::kUndo) frame({kCtrl, Editor::kKeyY}); // back where it was
        closePopups();
    }
    EXPECT_EQ(commandOf({kCtrl, Editor::kKeyY}), Editor::kNone); // nothing to redo
    EXPECT_EQ(commandOf({kCtrl, Editor::kKeyZ}), Editor::kUndo);
    EXPECT_EQ(view.getUndoHistory().getCurrentIndex(), 0);
    EXPECT_EQ(commandOf({kCtrl, Editor::kKeyZ}), Editor::kNone); // nothing left to undo
    EXPECT_EQ(commandOf({kCtrl, Editor::kKeyY}), Editor::kRedo);
    EXPECT_EQ(view.getUndoHistory().getCurrentIndex(), 1);

    // The marker tool keeps the undo keys; the menu items still act.
    editor->setToolMode(Editor::kMarkerTool);
    EXPECT_EQ(commandOf({kCtrl, Editor::kKeyZ}), Editor::kNone);
    EXPECT_EQ(commandOf({kCtrl, Editor::kKeyW}), Editor::kNone);
    EXPECT_EQ(view.getUndoHistory().getCurrentIndex(), 1);
    editor->raiseCommand(Editor::kUndo);
    frame();
    EXPECT_EQ(view.getUndoHistory().getCurrentIndex(), 0);
    editor->raiseCommand(Editor::kRedo);
    frame();
    EXPECT_EQ(view.getUndoHistory().getCurrentIndex(), 1);
}

TEST_F(EditorWindow, CtrlNOpensTheNewLevelDialogAt21By21AndCIsCentreAtZoom25) {
    open("A", 12, 8);
    editor->getCamera().setPosition({-3.0f, 40.0f});
    editor->getCamera().setZoom(4.0f);
    frame({Editor::kKeyC});
    EXPECT_FLOAT_EQ(editor->getCamera().getPosition().x, 6.0f);
    EXPECT_FLOAT_EQ(editor->getCamera().getPosition().y, 4.0f);
    EXPECT_FLOAT_EQ(editor->getCamera().getZoom(), 25.0f);

    // A size left over from earlier use. Ctrl+N has to overwrite it with 21 by 21 rather than
    // offer 5 by 5 again.
    editor->getDialogSize() = {5, 5};
    frame({kCtrl, Editor::kKeyN});
    frame();
    EXPECT_TRUE(Editor::isWindowShown(Editor::kNewLevelDialog));
    EXPECT_EQ(editor->getDialogSize(), (Vector2i{21, 21}));
}

TEST_F(EditorWindow, AHeldCtrlSSavesOncePerPressPlusKeyRepeat) {
    open("A");
    int saves = 0;
    // At about 60 frames a second ten frames last some 0.17 s, less than ImGui's usual repeat
    // delay of about a quarter of a second, so the press counts once. The sixty frames further
    // down last a full second and take in several repeats.
    for (int i = 0; i < 10; ++i) {
        frame({kCtrl, Editor::kKeyS});
        saves += editor->getPendingCommand() == Editor::kSave;
    }
    EXPECT_EQ(saves, 1);
    frame();
    saves = 0;
    for (int i = 0; i < 60; ++i) {
        frame({kCtrl, Editor::kKeyS});
        saves += editor->getPendingCommand() == Editor::kSave;
    }
    EXPECT_GT(saves, 1);  // the key repeats
    EXPECT_LT(saves, 30); // but not every frame
}

TEST_F(EditorWindow, NewGivesACurrentLevelCentredOnItsLayoutLayer) {
    open("A");
    editor->getCamera().setPosition({1.0f, 2.0f});
    frame({kCtrl, Editor::kKeyN});
    // Set after the Ctrl+N frame, because that frame puts the default size in. Enter then confirms
    // the dialog with 30 by 20, which puts the camera at (15, 10).
    editor->getDialogSize() = {30, 20};
    frame({Editor::kKeyEnter});
    frame();
    ASSERT_EQ(editor->getLevelViewCount(), 2u);
    LevelView& made = current();
    EXPECT_EQ(editor->getCurrentIndex(), 1);
    EXPECT_TRUE(made.isNewLevel());
    EXPECT_EQ(made.getLevel()->cellCountX, 30);
    EXPECT_EQ(made.getLevel()->cellCountY, 20);
    EXPECT_EQ(made.getLevelLayers()->size(), 3u);
    EXPECT_EQ(made.getCurrentLayer()->layerType, kLayerLD);
    EXPECT_EQ(made.getUndoHistory().count(), 1u);
    EXPECT_FLOAT_EQ(editor->getCamera().getPosition().x, 15.0f);
    EXPECT_FLOAT_EQ(editor->getCamera().getPosition().y, 10.0f);
    EXPECT_FLOAT_EQ(editor->getCamera().getZoom(), 25.0f);
    EXPECT_FLOAT_EQ(editor->getLevelView(0)->getCamera().x, 1.0f); // the first one kept its camera
    EXPECT_FALSE(Editor::isWindowShown(Editor::kNewLevelDialog));

    // Zero and negative sides are refused, and so are sizes that are too large: 2000 by 2 is just
    // 4000 cells but has a very long side, while 1000 by 1000 makes a million cells.
    for (Vector2i size : {Vector2i{0, 5}, Vector2i{5, -1}, Vector2i{2000, 2}, Vector2i{1000, 1000}}) {
        SCOPED_TRACE(testing::Message() << size.x << " x " << size.y);
        EXPECT_FALSE(editor->createNewLevel(size.x, size.y));
        EXPECT_FALSE(editor->getWarning().empty());
        EXPECT_EQ(editor->getLevelViewCount(), 2u);
    }
}

TEST_F(EditorWindow, ResizeDropsWhatIsLeftOutsideAndPushesOneUndoStep) {
    LevelView& view = open("A", 10, 10);
    // Column 8 for the selection and column 9 for the marker both lie outside the new width of 6,
    // so the selection has to be dropped and the marker cell reset to (-1, -1).
    view.setSelection({8.5f, 8.5f}, {8.5f, 8.5f});
    editor->getMarkerCell() = {9, 2};
    frame({kCtrl, Editor::kKeyR});
    editor->getDialogSize() = {6, 12};
    frame({Editor::kKeyEnter});
    frame();
    EXPECT_EQ(view.getLevel()->cellCountX, 6);
    EXPECT_EQ(view.getLevel()->cellCountY, 12);
    for (Grid* grid : *view.getLevelLayers()) EXPECT_EQ(grid->getWidth(), 6);
    EXPECT_FALSE(view.getSelection().active);
    EXPECT_EQ(editor->getMarkerCell(), (Vector2i{-1, -1}));
    EXPECT_EQ(view.getUndoHistory().count(), 2u);

    // A refused size changes nothing and keeps the dialog open.
    frame({kCtrl, Editor::kKeyR});
    // The width of 0 is refused on Enter. The level stays at 6 by 12, and the history stays at the
    // entry from opening plus the one from the first resize.
    editor->getDialogSize() = {0, 12};
    frame({Editor::kKeyEnter});
    frame();
    EXPECT_TRUE(Editor::isWindowShown(Editor::kResizeDialog));
    EXPECT_EQ(view.getLevel()->cellCountX, 6);
    EXPECT_EQ(view.getUndoHistory().count(), 2u);
}

TEST_F(EditorWindow, CloseAsksOnlyWhenTheLevelChanged) {
    LevelView& kept = open("A");
    editor->raiseCommand(Editor::kClose);
    frame();
    // The close command just names the view here; it stays open until closeRequestedLevel is
    // called. The pointer comparison relies on that.
    EXPECT_EQ(editor->getLevelViewToClose(), &kept);
    EXPECT_FALSE(Editor::isWindowShown(Editor::kSavePrompt));
    editor->closeRequestedLevel();

    // Changed: "Save before closing?" until an answer. Escape and Cancel keep the level, No closes
    // it, Save saves it to its files and closes it.
    for (const char* answer : {"Escape", "Cancel", "No", "Save"}) {
        SCOPED_TRACE(answer);
        LevelView& changed = open(std::string("B") + answer);
        // Puts an entity straight into the grid without an undo entry. The prompt therefore has to
        // come from the content hash no longer matching the saved one.
        place(changed, 1, 2, 2, EditorTest::Content("wall"));
        editor->raiseCommand(Editor::kClose);
        frame();
        frame();
        EXPECT_TRUE(Editor::isWindowShown(Editor::kSavePrompt));
        EXPECT_EQ(editor->getLevelViewToClose(), nullptr);
        if (std::string(answer) == "Escape") frame({Editor::kKeyEscape});
        else clickButton(Editor::kSavePrompt, answer);
        frame();
        frame();
        EXPECT_FALSE(Editor::isWindowShown(Editor::kSavePrompt));
        const bool closes = std::string(answer) == "No" || std::string(answer) == "Save";
        EXPECT_EQ(editor->getLevelViewToClose(), closes ? &changed : nullptr);
        // Saving is the one answer that brings the two hashes together. This has to be checked
        // before the view is closed below, as `changed` refers to that view.
        EXPECT_EQ(changed.computeContentHash() == changed.getSavedContentHash(), std::string(answer) == "Save");
        // Both branches remove the level, so the next answer starts with no level open and its own
        // new file name.
        if (closes) editor->closeRequestedLevel();
        else editor->closeCurrentLevel();
    }
}

// Save on a level made by "New" asks for its name, and the prompt's Save closes it once saved.
TEST_F(EditorWindow, SavingANewLevelAsksForItsNameInTheEditorsFolder) {
    open("A");
    ASSERT_TRUE(editor->createNewLevel(21, 21));
    editor->raiseCommand(Editor::kSave);
    frame();
    frame();
    frame();
    EXPECT_TRUE(Editor::isWindowShown(Editor::kSaveAsDialog));
    closePopups();

    // Refused are the empty name, separators of either kind, two dots anywhere, an absolute path
    // and a control character. "again.lvl" shows that an extension already typed is not added
    // twice.
    const struct {
        const char* name;
        bool saved;
    } names[] = {{"", false}, {"a/b", false}, {"..", false}, {"x..y", false}, {"/tmp/abs", false}, {"tab\there", false}, {"back\\slash", false}, {"e2e", true}, {"again.lvl", true}};
    for (const auto& row : names) {
        SCOPED_TRACE(row.name);
        // A refused name leaves a warning and a successful save clears it, which the two true rows
        // at the end show after seven refusals.
        EXPECT_EQ(editor->saveCurrentLevelAs(row.name), row.saved);
        EXPECT_EQ(editor->getWarning().empty(), row.saved);
    }
    EXPECT_TRUE(std::filesystem::exists(m_root / "EditorLevels/e2e.lvl"));
    EXPECT_TRUE(std::filesystem::exists(m_root / "EditorLevels/again.lvl"));
    EXPECT_FALSE(std::filesystem::exists("/tmp/abs.lvl"));
    EXPECT_FALSE(current().isNewLevel());
    EXPECT_EQ(current().getName(), "EditorLevels/again.lvl");

    // The saved level is offered by "Open" beside the shipped ones, and reopens at its size.
    const std::vector<std::string> levels = Editor::listOpenableLevels();
    ASSERT_GE(levels.size(), 3u);
    EXPECT_EQ(levels[0], "EditorLevels/again.lvl");
    EXPECT_EQ(levels[1], "EditorLevels/e2e.lvl");
    EXPECT_NE(std::find(levels.begin(), levels.end(), "Levels/A.lvl"), levels.end());
    // The second save renamed the open level to "again.lvl", so "e2e" is on disk but not open. The
    // bare name is completed with folder and extension and kept as a request; the level is not
    // opened here.
    EXPECT_TRUE(editor->requestOpenLevel("e2e"));
    EXPECT_EQ(editor->m_openLevelRequest, "EditorLevels/e2e.lvl");
    for (const char* refused : {"../Config/x", "/etc/passwd", "Missing"}) {
        // Cleared first, since the request from the accepted name would otherwise still be there
        // and hide whether a refused one was stored.
        editor->m_openLevelRequest.clear();
        EXPECT_FALSE(editor->requestOpenLevel(refused)) << refused;
        EXPECT_TRUE(editor->m_openLevelRequest.empty());
    }
    ASSERT_TRUE(editor->openLevel("EditorLevels/e2e.lvl", nullptr, 1.0f));
    EXPECT_EQ(current().getLevel()->cellCountX, 21);
    // A level open already is made current, not read again.
    editor->m_openLevelRequest.clear();
    const size_t openCount = editor->getLevelViewCount();
    // An open level is switched to at once, so no request is stored and the number of views stays
    // the same. Asking for "e2e" again now takes this path too, because openLevel has opened it in
    // between.
    EXPECT_TRUE(editor->requestOpenLevel("Levels/A.lvl"));
    EXPECT_TRUE(editor->m_openLevelRequest.empty());
    EXPECT_EQ(current().getName(), "Levels/A.lvl");
    EXPECT_EQ(editor->getLevelViewCount(), openCount);
    EXPECT_TRUE(editor->requestOpenLevel("e2e"));
    EXPECT_EQ(current().getName(), "EditorLevels/e2e.lvl");

    // A new level closed with the prompt's Save: named, saved, then closed.
    ASSERT_TRUE(editor->createNewLevel(4, 4));
    LevelView* made = editor->getCurrentLevelView();
    // Nothing was placed in this level, but it has no file yet, so closing it still brings up the
    // prompt.
    editor->raiseCommand(Editor::kClose);
    frame();
    frame();
    ASSERT_TRUE(Editor::isWindowShown(Editor::kSavePrompt));
    EXPECT_EQ(editor->getLevelViewToClose(), nullptr);
    clickButton(Editor::kSavePrompt, "Save");
    // Save cannot finish without a name, so the prompt gives way to the name dialog. The extra
    // frames let it appear before text is typed, and the view is not named for closing until the
    // file has been written.
    for (int i = 0; i < 3; ++i) frame();
    ASSERT_TRUE(Editor::isWindowShown(Editor::kSaveAsDialog));
    EXPECT_EQ(editor->getLevelViewToClose(), nullptr);
    frame({}, [](ImGuiIO& io) { io.AddInputCharactersUTF8("small"); });
    frame({Editor::kKeyEnter});
    frame();
    EXPECT_TRUE(std::filesystem::exists(m_root / "EditorLevels/small.lvl"));
    EXPECT_EQ(editor->getLevelViewToClose(), made);
}

TEST_F(EditorWindow, PanningKeepsThePointUnderTheMouseAndAWheelStepInAndOutRestoresTheZoom) {
    open("A");
    frame();
    frame(); // the scene's place is known
    const ImVec2 scene = editor->getSceneImagePos();
    const ImVec2 size = editor->getSceneSize();
    ASSERT_GT(size.x, 100.0f);
    // At a factor of 1 the camera moves exactly as far as the mouse does, which the check on the
    // point under the mouse depends on.
    editor->getPreferences().cameraSpeedFactor = 1.0f;
    const ImVec2 from(scene.x + size.x * 0.5f, scene.y + size.y * 0.5f);
    const ImVec2 to(from.x + 40.0f, from.y - 25.0f);
    for (bool space : {false, true}) {
        SCOPED_TRACE(space ? "space and left button" : "middle button");
        frame({}, [&](ImGuiIO& io) { io.MousePos = from; });
        const Vector2 under = editor->screenToWorld(from);
        const auto press = [&](ImGuiIO& io, ImVec2 at) {
            io.MousePos = at;
            io.MouseDown[space ? 0 : 2] = true;
            if (space) io.KeysDown[Editor::kKeySpace] = true;
        };
        // The button goes down at the starting point first, so that the next frame, with the mouse
        // 40 pixels right and 25 up, is a drag. The world point first seen under `from` should
        // then be under `to`.
        frame({}, [&](ImGuiIO& io) { press(io, from); });
        frame({}, [&](ImGuiIO& io) { press(io, to); });
        const Vector2 now = editor->screenToWorld(to);
        EXPECT_NEAR(now.x, under.x, 1e-3f);
        EXPECT_NEAR(now.y, under.y, 1e-3f);
        frame({}, [&](ImGuiIO& io) { io.MousePos = to; });
    }

    const ImVec2 mouse(scene.x + size.x * 0.3f, scene.y + size.y * 0.7f);
    frame({}, [&](ImGuiIO& io) { io.MousePos = mouse; });
    const Vector2 under = editor->screenToWorld(mouse);
    const float zoom = editor->getCamera().getZoom();
    frame({}, [&](ImGuiIO& io) {
        io.MousePos = mouse;
        io.MouseWheel = 1.0f;
    });
    // A wheel step multiplies the zoom by 1.1 and a step back divides by it: 25 becomes 27.5 and
    // then 25 again. Multiplying by 0.9 on the way back would give 24.75.
    EXPECT_NEAR(editor->getCamera().getZoom(), zoom * 1.1f, 1e-3f);
    EXPECT_NEAR(editor->screenToWorld(mouse).x, under.x, 1e-3f);
    frame({}, [&](ImGuiIO& io) {
        io.MousePos = mouse;
        io.MouseWheel = -1.0f;
    });
    EXPECT_NEAR(editor->getCamera().getZoom(), zoom, 1e-3f);
    EXPECT_NEAR(editor->screenToWorld(mouse).x, under.x, 1e-3f);
    EXPECT_NEAR(editor->screenToWorld(mouse).y, under.y, 1e-3f);

    // However many steps, the zoom stays within its bounds.
    for (float wheel : {1.0f, -1.0f}) {
        // Far more steps than needed to reach the limit. The second pass starts from the upper
        // bound and has to cross the whole range down to the lower one.
        for (int i = 0; i < 400; ++i) {
            frame({}, [&](ImGuiIO& io) {
                io.MousePos = mouse;
                io.MouseWheel = wheel * 5.0f;
            });
        }
        EXPECT_FLOAT_EQ(editor->getCamera().getZoom(), wheel > 0.0f ? Editor::kMaxZoom : Editor::kMinZoom);
    }
}

TEST_F(EditorWindow, CtrlTabCyclesTheLevelsEachWithItsCamera) {
    open("A");
    editor->getCamera().setPosition({1.0f, 1.0f});
    open("B");
    editor->getCamera().setPosition({2.0f, 2.0f});
    ASSERT_TRUE(editor->createNewLevel(5, 5));
    editor->getCamera().setPosition({3.0f, 3.0f});
    EXPECT_STREQ(Editor::kUnnamed, "<NEW>");
    EXPECT_TRUE(current().getName().empty());
    const float expected[] = {1.0f, 2.0f, 3.0f, 1.0f};
    // The new level at index 2 is current at first, so the first Ctrl+Tab wraps round to 0 and the
    // steps visit 0, 1, 2, 0. Index 2 shows its camera at 3 again because it was kept when that
    // level was left.
    for (int step = 0; step < 4; ++step) {
        frame({kCtrl, Editor::kKeyTab});
        EXPECT_EQ(editor->getCurrentIndex(), (step + 0) % 3);
        EXPECT_FLOAT_EQ(editor->getCamera().getPosition().x, expected[step]);
        // Lets go of Tab while Ctrl stays down, so the next round is a new press and not a key
        // repeat.
        frame({kCtrl});
    }
    EXPECT_TRUE(editor->m_levelChangeRequested); // a level whose resources are not loaded
}

TEST_F(EditorWindow, ResetLayoutPlacesTheWindowsAgain) {
    open("A");
    frame();
    // Setting a position by name has no effect on a window ImGui does not know yet, hence the
    // frame before. The check after the next frame shows that the editor does not put its windows
    // back by itself.
    ImGui::SetWindowPos("Tools", ImVec2(300.0f, 300.0f));
    frame();
    EXPECT_FLOAT_EQ(ImGui::FindWindowByName("Tools")->Pos.x, 300.0f);
    editor->getLayout().windowPositionX = 50;
    editor->resetLayout();
    frame();
    EXPECT_EQ(editor->getLayout().windowPositionX, 0);
    EXPECT_EQ(editor->getLayout().windowSizeW, 1280);
    EXPECT_FLOAT_EQ(ImGui::FindWindowByName("Tools")->Pos.x, 0.0f);
    EXPECT_FLOAT_EQ(ImGui::FindWindowByName("Tools")->Pos.y, Editor::kMenuBarHeight);
    // The scene starts at 3 % of the 1280 wide window, 38.4 pixels; the tolerance of 1 allows for
    // rounding to whole pixels.
    EXPECT_NEAR(ImGui::FindWindowByName("Scene")->Pos.x, 1280.0f * 0.03f, 1.0f);
}

} // namespace
