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

protected:
    // progress := start + 1000 × weight, never lower than it already is.
    static void finishProgress(std::atomic<uint32_t>* progress, uint32_t start, float weight);
};
