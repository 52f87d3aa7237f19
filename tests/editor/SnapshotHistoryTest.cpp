/*
 * Checks the undo history's index arithmetic through the text each snapshot holds: texts go in
 * through fill and come back through textOf, so an assertion tells a snapshot by content as well
 * as by position. A push hands back a snapshot still to be filled, and a select moves the current
 * index and returns the snapshot to restore, or null when the index does not move.
 */
#include "editor/SnapshotHistory.h"

#include <gtest/gtest.h>

#include <string>

namespace {

void fill(EditorSnapshot* snapshot, const std::string& text) { snapshot->setCompressed(text.data(), text.size()); }

std::string textOf(const EditorSnapshot* snapshot) {
    std::string out;
    EXPECT_TRUE(snapshot->decompress(out));
    return out;
}

TEST(SnapshotHistoryTest, APushAfterTwoUndosDropsTheRedoBranch) {
    SnapshotHistory history;
    EXPECT_EQ(history.getCurrentIndex(), -1);
    fill(history.push(), "first");
    fill(history.push(), "second");
    fill(history.push(), "third");
    EXPECT_EQ(history.count(), 3u);
    EXPECT_EQ(history.getCurrentIndex(), 2);

    EditorSnapshot* undo1 = history.select(history.getCurrentIndex() - 1);
    ASSERT_NE(undo1, nullptr);
    EXPECT_EQ(textOf(undo1), "second");
    EditorSnapshot* undo2 = history.select(history.getCurrentIndex() - 1);
    ASSERT_NE(undo2, nullptr);
    EXPECT_EQ(textOf(undo2), "first");

    // The current index is 0 after the two undos, so this push drops entries 1 and 2 and takes
    // index 1, leaving a count of 2.
    EditorSnapshot* pushed = history.push();
    fill(pushed, "fourth");
    EXPECT_EQ(history.count(), 2u);
    EXPECT_EQ(history.getCurrentIndex(), 1);
    EXPECT_EQ(history.getCurrent(), pushed);
    EXPECT_EQ(textOf(history.at(0)), "first");
    EXPECT_EQ(textOf(history.at(1)), "fourth");
}

TEST(SnapshotHistoryTest, SelectClampsAndTheCurrentIndexGivesNull) {
    SnapshotHistory history;
    // With no entries there is nothing to clamp to: the index stays -1.
    EXPECT_EQ(history.select(3), nullptr);
    EXPECT_EQ(history.getCurrentIndex(), -1);
    for (const char* text : {"a", "b", "c"}) fill(history.push(), text);

    EXPECT_EQ(history.select(2), nullptr); // already current
    EditorSnapshot* low = history.select(-5);
    ASSERT_NE(low, nullptr);
    EXPECT_EQ(history.getCurrentIndex(), 0);
    EXPECT_EQ(textOf(low), "a");
    EXPECT_EQ(history.select(-1), nullptr); // clamps to 0, the current one
    EditorSnapshot* high = history.select(99);
    ASSERT_NE(high, nullptr);
    EXPECT_EQ(history.getCurrentIndex(), 2);
    EXPECT_EQ(textOf(high), "c");

    history.clear();
    EXPECT_EQ(history.count(), 0u);
    EXPECT_EQ(history.getCurrentIndex(), -1);
    EXPECT_EQ(history.getCurrent(), nullptr);
}

} // namespace
