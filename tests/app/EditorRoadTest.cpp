// The level editor reached and used in the real program, headless, with the developer menu on (a
// copy of the resource tree whose configuration turns it on): the control panel's "Editor" button,
// then the editor's menus and dialogs clicked and typed into through SDL's event queue, a frame of
// the editor written as a picture, and File > Exit.

#include "editor/Editor.h"
#include "editor/LevelView.h"
#include "game/level/Level.h"
#include "game/meta/DevControlPanel.h"
#include "tests/support/PlayedRoad.h"

#include <imgui.h>

#include <gtest/gtest.h>
#include <lodepng.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Drives the editor between frames: each step runs once a frame until it says it is done.
class EditorScript {
public:
    using Step = std::function<bool(MetaStateMgr&)>;

    void add(const char* name, Step step) { m_steps.push_back({name, std::move(step)}); }
    // At most one step passes per frame, even when the next one could pass at once. Actions a step
    // queues therefore start running in a later frame, when a following step calls Hands::act().
    void run(MetaStateMgr& meta) {
        if (m_next >= m_steps.size()) return;
        if (m_steps[m_next].step(meta)) {
            reached.push_back(m_steps[m_next].name);
            ++m_next;
        }
    }
    bool finished() const { return m_next >= m_steps.size(); }

    // Names of the passed steps in order; a failed run prints them, and the step after the last
    // name is the one that got stuck.
    std::vector<std::string> reached;

private:
    struct Named {
        std::string name;
        Step step;
    };
    std::vector<Named> m_steps;
    size_t m_next = 0;
};

// Null when the state manager's editor is of another type. Most steps dereference the result
// directly, relying on the earlier steps having seen the editor open.
Editor* editorOf(MetaStateMgr& meta) { return dynamic_cast<Editor*>(&meta.getEditor()); }

void pushMouse(uint32_t type, float x, float y) {
    SDL_Event event{};
    event.type = type;
    if (type == SDL_MOUSEMOTION) {
        event.motion.x = static_cast<int32_t>(x);
        event.motion.y = static_cast<int32_t>(y);
    } else {
        event.button.button = SDL_BUTTON_LEFT;
        event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.button.x = static_cast<int32_t>(x);
        event.button.y = static_cast<int32_t>(y);
    }
    SDL_PushEvent(&event);
}

void pushText(const char* text) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    // The event starts zeroed and the last byte is left alone, so the text stays terminated even
    // when it is cut.
    std::strncpy(event.text.text, text, sizeof(event.text.text) - 1);
    SDL_PushEvent(&event);
}

// Clicks, keys and text spread over frames: one action a frame.
class Hands {
public:
    // Screen pixels per debug UI unit, measured once.
    float scaleX = 1.0f, scaleY = 1.0f;

    // Takes debug UI units and converts them to screen pixels when the click is queued, so the
    // scales must be measured first. The pointer moves, presses and releases in separate frames,
    // so the UI sees each state, and an empty fourth frame lets it react.
    void click(float x, float y) {
        const float px = x * scaleX, py = y * scaleY;
        m_actions.push_back([px, py] { pushMouse(SDL_MOUSEMOTION, px, py); });
        m_actions.push_back([px, py] { pushMouse(SDL_MOUSEBUTTONDOWN, px, py); });
        m_actions.push_back([px, py] { pushMouse(SDL_MOUSEBUTTONUP, px, py); });
        m_actions.push_back([] {});
    }
    // The rectangle is read now, not when the click runs. The item must already be drawn and must
    // stay in place until the queued actions before it are through.
    void clickItem(Editor& editor, const char* key) {
        const Editor::ItemRect r = editor.getItemRect(key);
        click((r.min.x + r.max.x) * 0.5f, (r.min.y + r.max.y) * 0.5f);
    }
    void chord(std::initializer_list<SDL_Scancode> keys) {
        std::vector<SDL_Scancode> held(keys);
        // All keys go down in one frame in the order given, so a modifier listed first is held
        // before the key it modifies. The next frame releases them in reverse.
        m_actions.push_back([held] {
            for (SDL_Scancode key : held) KestoTest::PlayedRoad::pushKey(key, true);
        });
        m_actions.push_back([held] {
            for (auto it = held.rbegin(); it != held.rend(); ++it) KestoTest::PlayedRoad::pushKey(*it, false);
        });
        m_actions.push_back([] {});
    }
    // In pieces a text event holds (31 bytes), one a frame.
    void type(const char* text) {
        const std::string whole = text;
        // A text of 40 bytes goes out as pieces of 16, 16 and 8 bytes over three frames, followed
        // by an empty frame.
        for (size_t at = 0; at < whole.size(); at += 16) {
            const std::string piece = whole.substr(at, 16);
            m_actions.push_back([piece] { pushText(piece.c_str()); });
        }
        m_actions.push_back([] {});
    }
    // Replaces the text of the field at the item with text (the field is the item's left part: its
    // step buttons and label follow it).
    void retype(Editor& editor, const char* key, const char* text) {
        const Editor::ItemRect r = editor.getItemRect(key);
        // Clicks 8 units inside the left edge, because the middle of the item could fall on a step
        // button. Ctrl+A then selects the old text, so the typed text replaces it.
        click(r.min.x + 8.0f, (r.min.y + r.max.y) * 0.5f);
        chord({SDL_SCANCODE_LCTRL, SDL_SCANCODE_A});
        type(text);
    }
    // Runs the next action; true once every action has run.
    bool act() {
        // The frame that runs the last action still returns false; true comes one call later.
        // Steps that begin with a check of act() thus look at the UI only after everything queued
        // has been handled.
        if (m_actions.empty()) return true;
        std::function<void()> next = std::move(m_actions.front());
        // The action is taken out of the queue before it runs, so an action that queued more would
        // not disturb the one being executed.
        m_actions.erase(m_actions.begin());
        next();
        return false;
    }
    bool idle() const { return m_actions.empty(); }

private:
    std::vector<std::function<void()>> m_actions;
};

// An item counts as drawn once its rectangle has a positive right edge; steps wait for this before
// they read the rectangle for a click.
bool drawn(Editor& editor, const char* key) { return editor.getItemRect(key).max.x > 0.0f; }

TEST(EditorRoad, TheControlPanelsEditorResizesSavesMakesOpensAndLeavesLevels) {
    const std::string root = KestoTest::binaryRoot() + "/test-data/editor-res";
    // Leftovers of an earlier run go first. The parent folder must exist because the recursive
    // copy creates only the target directory itself.
    fs::remove_all(root);
    fs::create_directories(fs::path(root).parent_path());
    const char* source = std::getenv("GULPER_SOURCE_ROOT");
    fs::copy(fs::path(source ? source : ".") / "resIOS", root, fs::copy_options::recursive);
    {
        std::ifstream in(fs::path(root) / "Config/base.lua");
        std::stringstream text;
        text << in.rdbuf();
        std::string config = text.str();
        // The exact text must be present, otherwise the developer menu would stay off and the
        // script would wait at its first step until the run ended.
        const size_t at = config.find("useDevMenu = false");
        ASSERT_NE(at, std::string::npos);
        config.replace(at, std::strlen("useDevMenu = false"), "useDevMenu = true");
        // The whole file is already in memory, so truncating it is harmless. The temporary stream
        // closes at the end of the statement, which puts the change on disk before the program
        // starts.
        std::ofstream(fs::path(root) / "Config/base.lua", std::ios::trunc) << config;
    }
    const std::string folder = KestoTest::binaryRoot() + "/test-data/editor";
    // An empty data folder means that a level file found there at the end was written by this run.
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string shot = folder + "/window.png";

    Hands hands;
    EditorScript script;
    std::string firstName;
    int32_t firstWidth = 0, firstHeight = 0;
    bool shotWritten = false;
    const auto current = [](MetaStateMgr& meta) -> LevelView* {
        Editor* editor = editorOf(meta);
        return editor ? editor->getCurrentLevelView() : nullptr;
    };
    // False while no level view is current, so steps can use it to wait as well as to compare.
    const auto sizeIs = [&](MetaStateMgr& meta, int32_t x, int32_t y) {
        LevelView* view = current(meta);
        return view && view->getLevel()->cellCountX == x && view->getLevel()->cellCountY == y;
    };
    const auto editing = [](MetaStateMgr& meta) { return meta.getCurrentState() == MetaStateMgr::EDITING; };

    script.add("measure the pointer", [&](MetaStateMgr& meta) {
        static int frames = 0;
        if (meta.getCurrentState() != MetaStateMgr::DEV_CONTROL_PANEL) return false;
        if (frames++ == 0) {
            pushMouse(SDL_MOUSEMOTION, 200.0f, 100.0f);
            return false;
        }
        // The pointer was placed at pixel (200, 100) in the first frame, and the position ImGui
        // reports shows the ratio. A report of (100, 50) gives a scale of 2 on both axes. Until
        // the motion event arrives the position is not positive and the step waits.
        const ImVec2 at = ImGui::GetIO().MousePos;
        if (at.x <= 0.0f || at.y <= 0.0f) return false;
        hands.scaleX = 200.0f / at.x;
        hands.scaleY = 100.0f / at.y;
        return true;
    });
    script.add("control panel: Editor", [&](MetaStateMgr& meta) {
        const DevControlPanel::Rect& r = meta.getControlPanel().getButtonRect(DevControlPanel::kEditor);
        // The button has no usable rectangle until the panel has been laid out.
        if (r.x1 <= 0.0f) return false;
        hands.click((r.x0 + r.x1) * 0.5f, (r.y0 + r.y1) * 0.5f);
        return true;
    });
    script.add("editing", [&](MetaStateMgr& meta) {
        // The result is ignored because the click itself opens the editor, possibly before its
        // last actions have run. Anything queued below lands behind those leftovers, so the order
        // holds.
        hands.act();
        if (!editing(meta) || !current(meta) || !drawn(*editorOf(meta), "Level")) return false;
        // Name and size are kept from before the resize: the name is typed later to reopen this
        // level, and the size is checked after the run.
        firstName = current(meta)->getRelativeName();
        firstWidth = current(meta)->getLevel()->cellCountX;
        firstHeight = current(meta)->getLevel()->cellCountY;
        hands.clickItem(*editorOf(meta), "Level");
        return true;
    });
    script.add("Level > Resize", [&](MetaStateMgr& meta) {
        if (!hands.act()) return false;
        // A menu entry takes two steps: one clicks the menu's title, the next waits until the
        // entry is drawn and clicks it.
        if (!drawn(*editorOf(meta), "Level/Resize")) return false;
        hands.clickItem(*editorOf(meta), "Level/Resize");
        return true;
    });
    script.add("Resize Level: 25 x 23", [&](MetaStateMgr& meta) {
        if (!hands.act() || !Editor::isWindowShown(Editor::kResizeDialog) || !drawn(*editorOf(meta), "Resize Level/Ok")) return false;
        Editor& editor = *editorOf(meta);
        // Each retype of two digits takes 9 frames (click 4, chord 3, text 2), so with the final
        // click 22 frames pass before the next step gets beyond act(). All three rectangles are
        // read now, while the dialog is open.
        hands.retype(editor, "Resize Level/Width", "25");
        hands.retype(editor, "Resize Level/Height", "23");
        hands.clickItem(editor, "Resize Level/Ok");
        return true;
    });
    script.add("resized, Ctrl+S", [&](MetaStateMgr& meta) {
        if (!hands.act() || !sizeIs(meta, 25, 23)) return false;
        hands.chord({SDL_SCANCODE_LCTRL, SDL_SCANCODE_S});
        return true;
    });
    script.add("saved, File > New", [&](MetaStateMgr& meta) {
        // The status message is the signal that the save went through; opening the menu earlier
        // could hide a failed save.
        if (!hands.act() || editorOf(meta)->getStatusMessage() != "Saved") return false;
        hands.clickItem(*editorOf(meta), "File");
        return true;
    });
    script.add("File > New", [&](MetaStateMgr& meta) {
        if (!hands.act() || !drawn(*editorOf(meta), "File/New")) return false;
        hands.clickItem(*editorOf(meta), "File/New");
        return true;
    });
    script.add("New level: 21 x 21", [&](MetaStateMgr& meta) {
        if (!hands.act() || !Editor::isWindowShown(Editor::kNewLevelDialog) || !drawn(*editorOf(meta), "New level/Ok")) return false;
        // Nothing is typed here: the dialog's own default size is accepted, and the next step
        // checks that it is 21 x 21.
        hands.clickItem(*editorOf(meta), "New level/Ok");
        return true;
    });
    script.add("a new level, File > Save as", [&](MetaStateMgr& meta) {
        if (!hands.act() || !sizeIs(meta, 21, 21) || !current(meta)->isNewLevel()) return false;
        hands.clickItem(*editorOf(meta), "File");
        return true;
    });
    script.add("File > Save as", [&](MetaStateMgr& meta) {
        if (!hands.act() || !drawn(*editorOf(meta), "File/Save as")) return false;
        hands.clickItem(*editorOf(meta), "File/Save as");
        return true;
    });
    script.add("Save as: e2e", [&](MetaStateMgr& meta) {
        if (!hands.act() || !Editor::isWindowShown(Editor::kSaveAsDialog) || !drawn(*editorOf(meta), "Save level as/Save")) return false;
        // No field is clicked first, so the text arrives only if the dialog gives its name field
        // the keyboard focus on opening.
        hands.type("e2e");
        hands.clickItem(*editorOf(meta), "Save level as/Save");
        return true;
    });
    script.add("saved as, File > Close", [&](MetaStateMgr& meta) {
        // The typed "e2e" must have gained its folder and its extension.
        if (!hands.act() || current(meta)->getName() != "EditorLevels/e2e.lvl") return false;
        hands.clickItem(*editorOf(meta), "File");
        return true;
    });
    script.add("File > Close", [&](MetaStateMgr& meta) {
        if (!hands.act() || !drawn(*editorOf(meta), "File/Close")) return false;
        hands.clickItem(*editorOf(meta), "File/Close");
        return true;
    });
    script.add("closed, File > Open", [&](MetaStateMgr& meta) {
        // One view left means that the saved level was closed and the first one is still open.
        if (!hands.act() || editorOf(meta)->getLevelViewCount() != 1) return false;
        hands.clickItem(*editorOf(meta), "File");
        return true;
    });
    script.add("File > Open", [&](MetaStateMgr& meta) {
        if (!hands.act() || !drawn(*editorOf(meta), "File/Open")) return false;
        hands.clickItem(*editorOf(meta), "File/Open");
        return true;
    });
    script.add("Open: e2e", [&](MetaStateMgr& meta) {
        if (!hands.act() || !Editor::isWindowShown(Editor::kOpenDialog) || !drawn(*editorOf(meta), "Open level/Open")) return false;
        hands.type("e2e");
        hands.clickItem(*editorOf(meta), "Open level/Open");
        return true;
    });
    script.add("e2e opened at 21 x 21, File > Open", [&](MetaStateMgr& meta) {
        // The size is checked again after reopening, so the file must have kept the 21 x 21 cells
        // of the new level.
        if (!hands.act() || !editing(meta) || !current(meta) || current(meta)->getName() != "EditorLevels/e2e.lvl" || !sizeIs(meta, 21, 21))
            return false;
        hands.clickItem(*editorOf(meta), "File");
        return true;
    });
    script.add("File > Open again", [&](MetaStateMgr& meta) {
        if (!hands.act() || !drawn(*editorOf(meta), "File/Open")) return false;
        hands.clickItem(*editorOf(meta), "File/Open");
        return true;
    });
    script.add("Open: the first level", [&](MetaStateMgr& meta) {
        if (!hands.act() || !Editor::isWindowShown(Editor::kOpenDialog)) return false;
        hands.type(firstName.c_str());
        hands.clickItem(*editorOf(meta), "Open level/Open");
        return true;
    });
    script.add("the first level at 25 x 23, a picture", [&](MetaStateMgr& meta) {
        if (!hands.act() || !editing(meta) || !current(meta) || current(meta)->getRelativeName() != firstName || !sizeIs(meta, 25, 23))
            return false;
        static int frames = 0;
        // Counts only frames in which the conditions above hold: nine are let pass and the picture
        // is taken on the tenth.
        if (++frames < 10) return false; // the dialog gone, the level painted
        shotWritten = Kesto::VKGraphicContext::get()->saveScreenshot(shot.c_str());
        hands.clickItem(*editorOf(meta), "File");
        return true;
    });
    script.add("File > Exit", [&](MetaStateMgr& meta) {
        if (!hands.act() || !drawn(*editorOf(meta), "File/Exit")) return false;
        hands.clickItem(*editorOf(meta), "File/Exit");
        return true;
    });
    script.add("left the editor", [&](MetaStateMgr& meta) {
        hands.act();
        if (editing(meta)) return false;
        // Ends the run once the editor is left; without it the program would go on after the last
        // step.
        KestoTest::PlayedRoad::pushQuit();
        return true;
    });

    KestoTest::PlayedRoad road;
    // A step that never passes would never reach the quit event, so the run needs a bound of its
    // own.
    road.frameLimit = 6000;
    bool captureOn = false;
    road.extra = [&](MetaStateMgr& meta, uint64_t) {
        // Capture is switched on in the first call of the hook, well before the step that saves
        // the picture.
        if (!captureOn) {
            Kesto::VKGraphicContext::get()->setFrameCapture(true);
            captureOn = true;
        }
        script.run(meta);
    };
    ShellOptions options;
    std::string error;
    const char* argv[] = {"gulper", "--headless"};
    parseCommandLine(2, argv, options, error);
    // Set after parsing, so these folders replace whatever the parser put there.
    options.data = folder;
    options.root = root + "/";
    const KestoTest::PlayedRoad::Result result = road.play(options);
    EXPECT_EQ(result.status, 0);
    std::string reached;
    for (const std::string& step : script.reached) reached += step + "; ";
    EXPECT_TRUE(script.finished()) << "reached: " << reached;
    // Still zero if the script never got as far as the editor.
    EXPECT_GT(firstWidth * firstHeight, 0);
    // 25 * 100 + 23 = 2523. A first level that already had this size would let the resize step
    // pass without any resize.
    EXPECT_NE(firstWidth * 100 + firstHeight, 2523); // the resize changed it
    EXPECT_TRUE(fs::exists(fs::path(folder) / "EditorLevels/e2e.lvl"));

    // The picture: the menu bar's ink along the top over the painted level.
    ASSERT_TRUE(shotWritten);
    std::vector<unsigned char> rgba;
    unsigned width = 0, height = 0;
    // Zero is lodepng's success code. The run stops here on failure because the pixel reads below
    // index the buffer without a bounds check.
    ASSERT_EQ(lodepng::decode(rgba, width, height, shot), 0u);
    const auto pixel = [&](unsigned x, unsigned y) { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; };
    int bright = 0, level = 0;
    // Scales with the picture: 20 rows at a height of 720, 30 at 1080, and at least 2.
    const unsigned bar = std::max(height * 20u / 720u, 2u);
    for (unsigned y = 0; y < bar; ++y)
        for (unsigned x = 0; x < width / 4; ++x) bright += pixel(x, y)[0] > 150 && pixel(x, y)[1] > 150 && pixel(x, y)[2] > 150;
    // Samples every second pixel of the middle half in both directions, away from the menu bar. A
    // 1280 x 720 picture gives 320 x 180 samples, of which more than 100 must match.
    for (unsigned y = height / 4; y < height * 3 / 4; y += 2)
        for (unsigned x = width / 4; x < width * 3 / 4; x += 2) {
            const unsigned char* p = pixel(x, y);
            // Each channel may be off by up to 7 from (26, 26, 51), which leaves room for small
            // rendering differences.
            level += std::abs(p[0] - 26) < 8 && std::abs(p[1] - 26) < 8 && std::abs(p[2] - 51) < 8;
        }
    EXPECT_GT(bright, 20) << "menu bar text";
    EXPECT_GT(level, 100) << "the level's background colour";
    // Only the large resource copy goes; the picture and the saved level stay for inspection until
    // the next run.
    fs::remove_all(root);
}

} // namespace
