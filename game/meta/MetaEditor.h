#pragma once
// The level editor as the meta state sees it: the meta state keeps one, opens the levels the game
// plays through it (on the job thread), reads its current level and closes its levels when it
// leaves a game or the editor. The editor itself lives above the game; the program installs the
// factory that makes it. Without one, the meta state gets this default, which opens nothing.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace Kesto {
class Graphic;
class World;
}
class Level;

class MetaEditor {
public:
    using Factory = std::unique_ptr<MetaEditor> (*)();

    MetaEditor() = default;
    virtual ~MetaEditor() = default;
    MetaEditor(const MetaEditor&) = delete;
    MetaEditor& operator=(const MetaEditor&) = delete;

    // The editor the installed factory makes, or the default.
    static std::unique_ptr<MetaEditor> create();
    // Installs the factory (null: the default). Installed once, before the meta state is made.
    static void setFactory(Factory factory);

    // Takes the world the levels' entities live in.
    virtual void init(Kesto::World* world) { (void)world; }
    // Opens the level file of path and makes it the current level. progress (thousandths of a unit
    // of work, may be null) grows by 1000 × weight, success or not. The default opens nothing:
    // false, the progress moved to its end.
    virtual bool openLevel(const std::string& path, std::atomic<uint32_t>* progress, float weight);
    // The current level, or null when none is open.
    virtual Level* getCurrentEditorLevel() const { return nullptr; }
    virtual bool hasOpenLevels() const { return false; }
    // Every open level whose entities were created: its preload set unloaded, its layer entities
    // cleared and its entities-created flag cleared.
    virtual void releaseCreatedLevelEntities() {}
    // Closes the current level, when there is one.
    virtual void closeCurrentLevel() {}
    // Closes every open level.
    virtual void closeAllLevels() {}
    // The game's per-frame editor input.
    virtual void update() {}

    // --- What the meta state's editing states ask of the editor ---
    // Makes the open view of that level name current: false (nothing changed) when none is open.
    virtual bool selectLevelByName(const std::string& name) {
        (void)name;
        return false;
    }
    // The current view's resources for editing: its preload set loaded, its palette's drawables
    // registered for the cells, its entities-created flag set.
    virtual void loadCurrentLevelResources() {}
    // The editor takes over the screen (state of editing entered).
    virtual void enterEditing() {}
    // The editor's windows, once a frame while editing.
    virtual void drawUI(int64_t dt) { (void)dt; }
    // Paints the current level over the whole logical screen (width x height).
    virtual void renderLevel(Kesto::Graphic* graphic, float width, float height) { (void)graphic, (void)width, (void)height; }
    // The level of the view whose closing was asked, or null when none was asked.
    virtual Level* getLevelToClose() const { return nullptr; }
    // The view whose closing was asked: its preload set unloaded, its layer entities cleared, its
    // entities-created flag cleared, then closed; the request is cleared.
    virtual void closeRequestedLevel() {}

    // Requests of the editor's windows, read and cleared by the meta state: a level to open (empty
    // when none), leaving the editor, reloading its resources, playing the current level and
    // applying the edited level to the running game.
    std::string m_openLevelRequest;
    bool m_quitRequested = false;
    bool m_levelChangeRequested = false;
    bool m_playRequested = false;
    bool m_testRequested = false;

protected:
    // progress := start + 1000 × weight, never lower than it already is.
    static void finishProgress(std::atomic<uint32_t>* progress, uint32_t start, float weight);
};
