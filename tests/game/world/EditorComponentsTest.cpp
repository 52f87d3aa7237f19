// The editor cell definition read from a template: the two drawable names kept as their hashes.

#include "engine/core/hash/HashedName.h"
#include "engine/reflection/ReadLua.h"
#include "game/world/EditorComponents.h"

#include <gtest/gtest.h>

using namespace Kesto;

namespace {

// A field that the table leaves out reads as 0, as the cursor of "one" shows.
TEST(EditorCellDefinition, DrawableNamesAreReadAsTheirHashes) {
    ReadLua reader;
    ASSERT_TRUE(reader.loadBuffer(
        "both = { drawable = \"wall_editor\", cursorDrawable = \"wall_cursor\" } "
        "one = { drawable = \"dot_editor\" } none = { drawable = \"\" }",
        0));
    const struct {
        const char* table;
        uint32_t drawable;
        uint32_t cursor;
    } rows[] = {
        {"both", djb2Hash("wall_editor"), djb2Hash("wall_cursor")},
        {"one", djb2Hash("dot_editor"), 0},
        {"none", 0, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.table);
        // A new definition for each row: a reused one could carry the cursor hash of "both" into
        // "one", which does not set that field.
        EditorCellCptGD gd;
        reflectTop(reader, gd, row.table);
        EXPECT_EQ(gd.drawable, row.drawable);
        EXPECT_EQ(gd.cursorDrawable, row.cursor);
    }
    // A hash cannot be reversed, so the text must have been recorded by the time the table was
    // read.
    EXPECT_STREQ(lookupHashedName(djb2Hash("wall_cursor")), "wall_cursor");
}

} // namespace
