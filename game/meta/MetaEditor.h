#pragma once
// What the meta state asks of the level editor when a session ends. The editor lives in a layer
// above the game and implements this; the default has no level open and does nothing.

class MetaEditor {
public:
    virtual ~MetaEditor() = default;
    // Every open level view whose entities were created: its preload set unloaded, its layer
    // entities cleared and its entities-created flag cleared.
    virtual void releaseCreatedLevelEntities() {}
    // Closes the current level view, if any.
    virtual void closeCurrentLevel() {}
};
