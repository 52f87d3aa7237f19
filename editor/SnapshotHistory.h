#pragma once
// The undo history of an open level: whole-level snapshots in the order they were taken, with the
// current one marked. A push after an undo drops the redo branch.

#include "game/world/EditorSnapshot.h"

#include <cstdint>
#include <memory>
#include <vector>

class SnapshotHistory {
public:
    // Drops every snapshot above the current one, appends an empty snapshot, makes it current and
    // returns it for the caller to fill.
    EditorSnapshot* push();
    // Makes the snapshot at index (clamped to the history) current and returns it; null when the
    // history is empty or the index is already current.
    EditorSnapshot* select(int32_t index);
    void clear();

    uint64_t count() const { return m_items.size(); }
    int32_t getCurrentIndex() const { return m_current; }
    EditorSnapshot* getCurrent() const { return m_current >= 0 ? m_items[static_cast<size_t>(m_current)].get() : nullptr; }
    EditorSnapshot* at(uint64_t index) const { return index < m_items.size() ? m_items[index].get() : nullptr; }

private:
    std::vector<std::unique_ptr<EditorSnapshot>> m_items;
    int32_t m_current = -1;
};
