/*
 * Keeps an editor's undo snapshots in one vector, with an index marking the current one.
 */
#include "editor/SnapshotHistory.h"

EditorSnapshot* SnapshotHistory::push() {
    // With four snapshots and index 1 current, this keeps 0 and 1, and the new one becomes index
    // 2. An empty history has index -1 and resizes to 0.
    m_items.resize(static_cast<size_t>(m_current + 1));
    if (m_items.capacity() == 0) m_items.reserve(4);
    m_items.push_back(std::make_unique<EditorSnapshot>());
    m_current = static_cast<int32_t>(m_items.size() - 1);
    return m_items.back().get();
}

EditorSnapshot* SnapshotHistory::select(int32_t index) {
    if (m_items.empty()) {
        m_current = -1;
        return nullptr;
    }
    const int32_t last = static_cast<int32_t>(m_items.size() - 1);
    if (index < 0) index = 0;
    if (index > last) index = last;
    if (index == m_current) return nullptr;
    m_current = index;
    return m_items[static_cast<size_t>(index)].get();
}

void SnapshotHistory::clear() {
    m_items.clear();
    m_current = -1;
}
