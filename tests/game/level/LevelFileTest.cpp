/*
 * Loads levels from palette and level JSON, checks what they become in memory, saves them and
 * compares the written text. Three numberings meet here: a code in a row names an entry of the
 * level's entity table, that entry names a layout, and the loaded cell reports the index of the
 * palette element with that layout. The round trips save a loaded level, load the result and save
 * again, expecting the same bytes. The other tests cover path handling, refused input, failed
 * writes, load progress, and cell edits together with the use counts they have to keep in step.
 */
#include "game/level/CellCode.h"
#include "game/level/LevelCells.h"
#include "game/world/EditorComponents.h"
#include "platform/IPFileMgr.h"
#include "tests/game/level/LevelTestWorld.h"

#include <rapidjson/document.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <vector>

using namespace Kesto;
using LevelTest::LevelWorldTest;

namespace {

// A parse error is reported with EXPECT, since gtest's ASSERT macros can only be used in functions
// that return void. The caller still gets the document back, so a test that indexes into it after
// a parse error has no members to find.
rapidjson::Document parse(const std::string& text) {
    rapidjson::Document doc;
    doc.Parse(text.c_str(), text.size());
    EXPECT_FALSE(doc.HasParseError()) << text;
    return doc;
}

// Builds the codes of `count` consecutive table entries starting at index `first`. Each is written
// as its index plus one, because value 0 is the empty cell. The table size n fixes the width, not
// the index: with n = 95 entry 0 becomes " 0", two characters.
std::string rowOf(int n, int first, int count) {
    std::string row;
    for (int i = first; i < first + count; ++i) CellCode::append(row, static_cast<uint64_t>(i + 1), CellCode::width(static_cast<uint64_t>(n)));
    return row;
}

// Element 0 is the empty element: it has no layout, and empty cells are counted on it. The others
// are found by the name in a level's "LDs", and their position here is the palette index the tests
// expect, so Wall is 1, Dot is 2 and Ghost is 3. Reordering them breaks those numbers.
const char* kFixturePalette = R"({
    "contents": [
        {"type": 0, "ldName": ""},
        {"type": 1, "ldName": "palette.Wall", "Tags": [5], "Components": {"TransformCpt": {}, "CollisionCpt": {}}},
        {"type": 1, "ldName": "palette.Dot", "Components": {"TransformCpt": {}, "PickableCpt": {}}},
        {"type": 1, "ldName": "palette.Ghost", "Components": {"TransformCpt": {}, "GhostCpt": {}}}
    ]
})";

// Two layers of 3 x 2; entity 2 is a Dot with the Decoration tag; entity 3 comes with the old
// "palette_" head.
const char* kFixtureLevel = R"({
    "level": {
        "levelVersion": 1, "cellCountX": 3, "cellCountY": 2,
        "entities": [{"LDs": ["palette.Wall"]}, {"LDs": ["palette.Dot"]}, {"LDs": ["palette.Dot"], "Tags": [16]},
                     {"LDs": ["palette_Ghost"]}],
        "grids": [
            {"layerType": 0, "line000": "0 0", "line001": "   "},
            {"layerType": 1, "line000": "1 2", "line001": "320"}
        ]
    },
    "pathList": {"paths": [{"nodes": [{"position": {"x": 0, "y": 1}, "stopDuration": 100, "timeToNextNode": 500, "speed": 0.004},
                                      {"position": {"x": 2, "y": 1}, "speed": 0.25}],
                            "type": 2, "globalSpeed": true, "globalStopDuration": false, "delay": 40}]}
})";

// Follows the fixture from text to memory: first the palette elements and their layouts, then the
// cells of the second layer, the use counts and the path.
TEST_F(LevelWorldTest, FixtureLoadsIntoLayersPaletteAndPaths) {
    std::string error;
    ASSERT_TRUE(loadTexts(kFixturePalette, kFixtureLevel, &error)) << error;
    EXPECT_EQ(level->cellCountX, 3);
    EXPECT_EQ(level->cellCountY, 2);
    ASSERT_EQ(level->palette.size(), 4u);
    EXPECT_EQ(level->palette[0]->layout, nullptr);
    // A layout is registered under the level's own prefix plus the name from the file, and the
    // hash is taken over that full name. Looking up the bare "palette.Wall" or hashing it gives a
    // different key.
    EXPECT_EQ(level->palette[1]->name, level->getNamePrefix() + "palette.Wall");
    EXPECT_EQ(level->palette[1]->layoutHash, djb2Hash(level->palette[1]->name.c_str()));
    ASSERT_NE(level->palette[1]->getPrototype(), nullptr);
    EXPECT_TRUE(level->palette[1]->getPrototype()->hasTag(kTagTile));
    EXPECT_TRUE(level->palette[1]->getPrototype()->hasTag(kTagNotVisibleInEditor));
    EXPECT_FALSE(level->palette[1]->snapshot.isEmpty());
    // Four elements but three layouts, because element 0 brings none.
    EXPECT_EQ(loadedLayouts(), 3u);

    ASSERT_EQ(level->grids.size(), 2u);
    EXPECT_EQ(level->grids[0]->layerType, 0);
    EXPECT_EQ(level->grids[1]->layerType, 1);
    Grid& ld = *level->grids[1];
    // Row 0 "1 2": a Dot, empty, a decorated Dot; row 1 "320": Ghost, decorated Dot, Wall.
    const int32_t expected[2][3] = {{2, 0, 2}, {3, 2, 1}};
    // Codes are not palette indices. In row 0 the character '2' is digit 3, which is table entry
    // 2, the decorated Dot, and its layout is palette element 2. The character '1' is table entry
    // 1, the plain Dot, and ends at the same palette element.
    for (int32_t row = 0; row < 2; ++row) {
        for (int32_t col = 0; col < 3; ++col) {
            Entity* cell = ld.getEntity(col, row);
            EXPECT_EQ(LevelCells::paletteIndexOf(cell), expected[row][col]) << col << "," << row;
            // Empty cells hold no entity, and paletteIndexOf accepts that and answers 0. The
            // checks below need a real entity, so they are skipped for them.
            if (!cell) continue;
            EXPECT_TRUE(cell->isOutOfContext());
            EXPECT_TRUE(cell->hasTag(kTagNotVisibleInEditor));
            ASSERT_NE(cell->getComponent<EditorCellCpt>(), nullptr);
            EXPECT_NE(LevelCells::contentKey(cell), 0u);
        }
    }
    EXPECT_TRUE(ld.getEntity(2, 0)->hasTag(kTagDecoration));
    EXPECT_FALSE(ld.getEntity(0, 0)->hasTag(kTagDecoration));
    EXPECT_NE(ld.getEntity(0, 0)->getComponent<PickableCpt>(), nullptr);
    EXPECT_NE(ld.getEntity(0, 1)->getComponent<GhostCpt>(), nullptr);
    // The content key depends on what a cell carries and not on where it stands: the decorated
    // Dots at (2, 0) and (1, 1) share one key. The extra tag alone is enough to give the plain Dot
    // at (0, 0) another key, though both come from the same palette element.
    EXPECT_EQ(LevelCells::contentKey(ld.getEntity(2, 0)), LevelCells::contentKey(ld.getEntity(1, 1)));
    EXPECT_NE(LevelCells::contentKey(ld.getEntity(0, 0)), LevelCells::contentKey(ld.getEntity(2, 0)));
    // Use counts: 12 cells, 5 empty; Wall 3 (two on the first layer), Dot 3, Ghost 1.
    EXPECT_EQ(level->palette[0]->useCount, 5);
    // The empty cells are four on the first layer and one on the second. Plain and decorated Dots
    // are separate table entries but count together on element 2, since the count follows the
    // layout.
    EXPECT_EQ(level->palette[1]->useCount, 3);
    EXPECT_EQ(level->palette[2]->useCount, 3);
    EXPECT_EQ(level->palette[3]->useCount, 1);

    ASSERT_EQ(level->paths.size(), 1u);
    const LevelPath& path = level->paths[0];
    EXPECT_EQ(path.count, 2);
    EXPECT_EQ(path.type, kPathLoop);
    EXPECT_TRUE(path.globalSpeed);
    EXPECT_EQ(path.delay, 40u);
    EXPECT_EQ(path.nodes[0].position, (Vector2i{0, 1}));
    EXPECT_EQ(path.nodes[0].stopDuration, 100u);
    EXPECT_EQ(path.nodes[0].timeToNextNode, 500);
    // The second node leaves "timeToNextNode" out, and the missing value is read as -1, which
    // keeps it apart from a written time of 0.
    EXPECT_EQ(path.nodes[1].timeToNextNode, -1);
    EXPECT_FLOAT_EQ(path.nodes[1].speed, 0.25f);
}

// One save must reach a stable form: whatever the first load normalises, such as the old
// "palette_" head, is already settled in the first written text, so a second load and save may not
// change a byte.
TEST_F(LevelWorldTest, SavedFilesLoadBackByteIdentical) {
    ASSERT_TRUE(loadTexts(kFixturePalette, kFixtureLevel));
    std::string pal1, lvl1;
    save(pal1, lvl1);
    // Pretty with four spaces, no byte order mark, no trailing newline.
    EXPECT_EQ(pal1.rfind("{\n    \"contents\": [\n        {\n            \"type\": 0,", 0), 0u) << pal1;
    EXPECT_NE(pal1.back(), '\n');
    EXPECT_NE(lvl1.back(), '\n');
    EXPECT_NE(static_cast<unsigned char>(lvl1[0]), 0xEFu);

    const rapidjson::Document doc = parse(lvl1);
    const auto& object = doc["level"];
    EXPECT_EQ(object["levelVersion"].GetInt(), 1);
    // Identical cells on different layers share one entry: Wall, Dot, decorated Dot, Ghost.
    ASSERT_EQ(object["entities"].Size(), 4u);
    // The file gets the plain "palette." name: the old underscore is gone, and the prefix the
    // level puts before its layout names in memory is not written either.
    EXPECT_STREQ(object["entities"][3]["LDs"][0].GetString(), "palette.Ghost");
    EXPECT_STREQ(object["grids"][0]["line000"].GetString(), "0 0");
    EXPECT_STREQ(object["grids"][1]["line001"].GetString(), "320");
    // EditorCellCpt sits on each filled cell in memory, but it is editor bookkeeping and must stay
    // out of the saved level.
    EXPECT_EQ(std::string(lvl1).find("EditorCellCpt"), std::string::npos);
    EXPECT_TRUE(doc.HasMember("pathList"));

    // Write, read, write again: the same bytes; the reloaded level names its layouts afresh.
    const std::string oldPrefix = level->getNamePrefix();
    ASSERT_TRUE(loadTexts(pal1, lvl1));
    // Each load takes a new prefix, so layouts of the old and the new content cannot collide by
    // name. The count below is still 3 and not 6, which shows that loading over a level drops the
    // layouts it had before.
    EXPECT_NE(level->getNamePrefix(), oldPrefix);
    EXPECT_EQ(loadedLayouts(), 3u);
    std::string pal2, lvl2;
    save(pal2, lvl2);
    EXPECT_EQ(pal2, pal1);
    EXPECT_EQ(lvl2, lvl1);
}

// Runs the same round trip through files on disk. The data is found below GULPER_SOURCE_ROOT, or
// below the working directory when that variable is not set.
TEST_F(LevelWorldTest, FixtureFilesSaveBackByteIdentical) {
    const char* source = std::getenv("GULPER_SOURCE_ROOT");
    const std::string data = std::string(source ? source : ".") + "/tests/game/level/data/Fixture.";
    std::string pal, lvl;
    // The metadata file is only copied into the test's folder, so it has no string to compare with
    // later. The streams are binary because the comparison is byte for byte and a newline
    // translation would spoil it.
    for (auto [extension, text] : {std::pair<const char*, std::string*>{"pal", &pal}, {"lvl", &lvl}, {"md", nullptr}}) {
        std::ifstream in(data + extension, std::ios::binary);
        ASSERT_TRUE(in) << data << extension;
        std::stringstream s;
        s << in.rdbuf();
        write(std::string("Levels/Fixture.") + extension, s.str());
        if (text) *text = s.str();
    }

    std::string error;
    ASSERT_TRUE(LevelFile::load(*level, world, "Levels/Fixture.lvl", &error)) << error;
    EXPECT_EQ(level->grids.size(), 2u);
    ASSERT_TRUE(LevelFile::save(*level, world, "Levels/Copy.lvl", &error)) << error;
    EXPECT_EQ(read("Levels/Copy.pal"), pal);
    EXPECT_EQ(read("Levels/Copy.lvl"), lvl);
    // Saving writes the palette and the level but no metadata file, even though the level was
    // loaded with one beside it.
    EXPECT_FALSE(std::filesystem::exists(m_root / "Levels/Copy.md"));
    // The in-memory fixture text writes the same bytes.
    ASSERT_TRUE(loadTexts(kFixturePalette, kFixtureLevel));
    std::string pal2, lvl2;
    save(pal2, lvl2);
    EXPECT_EQ(pal2, pal);
    EXPECT_EQ(lvl2, lvl);
}

TEST_F(LevelWorldTest, TheEditorTagNeverReachesTheFiles) {
    ASSERT_TRUE(loadTexts(kFixturePalette, kFixtureLevel));
    std::string pal, lvl;
    save(pal, lvl);
    const rapidjson::Document palDoc = parse(pal);
    const rapidjson::Document lvlDoc = parse(lvl);
    // Both lists are searched, because a tag could reach a file as an added or as a removed one.
    // The member test comes first since either key may be absent, and rapidjson's operator[]
    // asserts on a missing member.
    auto check = [](const rapidjson::Value& object) {
        for (const char* key : {"Tags", "RemovedTags"}) {
            if (!object.HasMember(key)) continue;
            for (const auto& tag : object[key].GetArray()) EXPECT_NE(tag.GetUint(), uint32_t(kTagNotVisibleInEditor)) << key;
        }
    };
    for (const auto& element : palDoc["contents"].GetArray()) check(element);
    for (const auto& entity : lvlDoc["level"]["entities"].GetArray()) check(entity);
    // Saving leaves the tag on the entities in memory.
    EXPECT_TRUE(level->palette[1]->getPrototype()->hasTag(kTagNotVisibleInEditor));
    EXPECT_TRUE(level->grids[1]->getEntity(0, 0)->hasTag(kTagNotVisibleInEditor));
}

// Goes over the step from one to two characters per cell with a level of one row that names each
// table entry once. Codes start at 1, so 94 entries still fit the 94 digits after the space, while
// entry 95 needs the value 95, written "0 ". The row then has 95 * 2 = 190 characters.
TEST_F(LevelWorldTest, CellCodesOfNinetyFourAndNinetyFiveEntities) {
    const struct {
        int n;
        uint32_t width;
        const char* first;
        const char* last;
    } rows[] = {{94, 1, "0", "~"}, {95, 2, " 0", "0 "}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.n);
        std::string error;
        ASSERT_TRUE(loadTexts(LevelTest::paletteOf(row.n), LevelTest::rowLevelOf(row.n, rowOf(row.n, 0, row.n)), &error)) << error;
        // One more than n, for the empty element in front.
        ASSERT_EQ(level->palette.size(), static_cast<size_t>(row.n + 1));
        EXPECT_EQ(LevelCells::paletteIndexOf(level->grids[0]->getEntity(row.n - 1, 0)), row.n);
        std::string pal, lvl;
        save(pal, lvl);
        const rapidjson::Document doc = parse(lvl);
        ASSERT_EQ(doc["level"]["entities"].Size(), static_cast<rapidjson::SizeType>(row.n));
        const std::string codes = doc["level"]["grids"][0]["line000"].GetString();
        ASSERT_EQ(codes.size(), row.n * row.width);
        EXPECT_EQ(codes.substr(0, row.width), row.first);
        EXPECT_EQ(codes.substr(codes.size() - row.width), row.last);
    }
}

// With no entities a code is zero characters wide, so an empty string is a complete row of four
// empty cells. All 4 * 2 = 8 cells count on element 0. On the way out the entity table and the
// path list are left out altogether, while the row keys are still written.
TEST_F(LevelWorldTest, ALevelWithoutEntitiesWritesEmptyRowsAndNoTable) {
    const std::string lvl = R"({"level": {"levelVersion": 1, "cellCountX": 4, "cellCountY": 2,
                                "grids": [{"layerType": 1, "line000": "", "line001": ""}]}})";
    ASSERT_TRUE(loadTexts(LevelTest::paletteOf(1), lvl));
    for (int32_t c = 0; c < 4; ++c) EXPECT_TRUE(level->grids[0]->isEmpty(c, 1));
    EXPECT_EQ(level->palette[0]->useCount, 8);
    std::string pal, out;
    save(pal, out);
    const rapidjson::Document doc = parse(out);
    EXPECT_FALSE(doc["level"].HasMember("entities"));
    EXPECT_FALSE(doc.HasMember("pathList"));
    EXPECT_STREQ(doc["level"]["grids"][0]["line000"].GetString(), "");
    EXPECT_STREQ(doc["level"]["grids"][0]["line001"].GetString(), "");
}

// A table entry that carries nothing (no layout, tag or component, or only keys the reader does
// not know) writes an empty object, which the writer prunes: its cells are written empty and the
// later entries keep the codes that name them, so the written level loads again.
TEST_F(LevelWorldTest, AnEntityThatCarriesNothingIsWrittenAsEmptyCells) {
    // The second form has a misspelt key, so the entry looks filled but loads as if it were empty.
    for (const char* nothing : {"{}", "{\"LDz\": [\"palette.E0\"]}"}) {
        SCOPED_TRACE(nothing);
        const std::string lvl = std::string(R"({"level": {"levelVersion": 1, "cellCountX": 4, "cellCountY": 1, "entities": [)") +
                                nothing + R"(, {"LDs": ["palette.E0"]}, {"LDs": ["palette.E1"]}],
                                "grids": [{"layerType": 0, "line000": "0   "}, {"layerType": 1, "line000": "1201"}]}})";
        std::string error;
        ASSERT_TRUE(loadTexts(LevelTest::paletteOf(2), lvl, &error)) << error;
        std::string pal, out;
        save(pal, out);
        const rapidjson::Document doc = parse(out);
        ASSERT_EQ(doc["level"]["entities"].Size(), 2u) << out;
        EXPECT_STREQ(doc["level"]["grids"][0]["line000"].GetString(), "    ");
        // Table entry 0 is dropped, so the entries behind it move down by one and their codes with
        // them. The loaded row "1201" meant E0, E1, nothing, E0; with E0 now entry 0 and E1 entry
        // 1 it becomes "01 0". Keeping the old codes would make '2' name an entry past the end of
        // the table.
        EXPECT_STREQ(doc["level"]["grids"][1]["line000"].GetString(), "01 0");

        ASSERT_TRUE(loadTexts(pal, out, &error)) << error << "\n"
                                                 << out;
        const Grid& grid = *level->grids[1];
        EXPECT_EQ(LevelCells::paletteIndexOf(grid.getEntity(0, 0)), 1);
        EXPECT_EQ(LevelCells::paletteIndexOf(grid.getEntity(1, 0)), 2);
        EXPECT_TRUE(grid.isEmpty(2, 0));
        EXPECT_EQ(LevelCells::paletteIndexOf(grid.getEntity(3, 0)), 1);
        EXPECT_TRUE(level->grids[0]->isEmpty(0, 0));
        std::string pal2, out2;
        save(pal2, out2);
        EXPECT_EQ(out2, out);
    }
}

// Only "line001" is given. Row 0 has no row before it to repeat and stays empty, row 2 takes over
// row 1. The grid also has no "layerType" and gets 1.
TEST_F(LevelWorldTest, MissingRowsRepeatThePreviousRow) {
    const std::string lvl = R"({"level": {"levelVersion": 1, "cellCountX": 2, "cellCountY": 3,
                                "entities": [{"LDs": ["palette.E0"]}],
                                "grids": [{"line001": "0 "}]}})";
    ASSERT_TRUE(loadTexts(LevelTest::paletteOf(1), lvl));
    const Grid& grid = *level->grids[0];
    EXPECT_EQ(grid.layerType, 1);
    EXPECT_TRUE(grid.isEmpty(0, 0));
    EXPECT_FALSE(grid.isEmpty(0, 1));
    EXPECT_FALSE(grid.isEmpty(0, 2));
    EXPECT_TRUE(grid.isEmpty(1, 2));
}

// A level without "levelVersion" holds a single "grid" object instead of the "grids" array. Its
// cells go to the middle one of three layers, and the outer two are created empty. Saving always
// writes the new form, so the old one is read but never produced.
TEST_F(LevelWorldTest, OldLayoutLoadsIntoThreeLayersAndSavesAsVersionOne) {
    const std::string lvl = R"({"level": {"cellCountX": 3, "cellCountY": 1,
                                "entities": [{"LDs": ["palette_E0"]}, {"LDs": ["palette.E1"]}],
                                "grid": {"line000": "0 1"}}})";
    std::string error;
    ASSERT_TRUE(loadTexts(LevelTest::paletteOf(2), lvl, &error)) << error;
    ASSERT_EQ(level->grids.size(), 3u);
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(level->grids[static_cast<size_t>(i)]->layerType, i);
    EXPECT_EQ(LevelCells::paletteIndexOf(level->grids[1]->getEntity(0, 0)), 1); // "palette_" read as "palette."
    EXPECT_EQ(LevelCells::paletteIndexOf(level->grids[1]->getEntity(2, 0)), 2);
    EXPECT_TRUE(level->grids[0]->isEmpty(0, 0));
    EXPECT_TRUE(level->grids[2]->isEmpty(2, 0));

    std::string pal, out;
    save(pal, out);
    const rapidjson::Document doc = parse(out);
    EXPECT_EQ(doc["level"]["levelVersion"].GetInt(), 1);
    ASSERT_EQ(doc["level"]["grids"].Size(), 3u);
    EXPECT_FALSE(doc["level"].HasMember("grid"));
    EXPECT_STREQ(doc["level"]["grids"][1]["line000"].GetString(), "0 1");
    EXPECT_STREQ(doc["level"]["entities"][0]["LDs"][0].GetString(), "palette.E0");
}

// A path is cut behind a resource folder, "res" or "resIOS" in these rows, so that a full path and
// a path inside the resources name the same file. The folder "resistance" must not be taken for
// one. The palette and metadata paths come from the level's path by exchanging the extension.
TEST_F(LevelWorldTest, LevelPathsAndTheResourceCut) {
    const struct {
        const char* path;
        const char* level;
        const char* palette;
        const char* metadata;
    } rows[] = {
        {"a/res/Levels/B.lvl", "Levels/B.lvl", "Levels/B.pal", "Levels/B.md"},
        {"/home/me/gulper/resIOS/Levels/GameModes/A.lvl", "Levels/GameModes/A.lvl", "Levels/GameModes/A.pal",
         "Levels/GameModes/A.md"},
        {"Levels/Fortress.lvl", "Levels/Fortress.lvl", "Levels/Fortress.pal", "Levels/Fortress.md"},
        {"Levels/resistance/B.lvl", "Levels/resistance/B.lvl", "Levels/resistance/B.pal", "Levels/resistance/B.md"},
        {"Levels/B", "Levels/B", "pal", "md"},
    };
    for (const auto& row : rows) {
        LevelFilePaths files;
        std::string error;
        ASSERT_TRUE(LevelFile::resolvePaths(row.path, files, error)) << row.path;
        EXPECT_EQ(files.level, row.level);
        EXPECT_EQ(files.palette, row.palette);
        EXPECT_EQ(files.metadata, row.metadata);
    }
    // Refused are absolute paths without a resource folder to cut at, the empty path, and ".." in
    // any of these places, even behind a "res" folder where the cut would otherwise make the path
    // relative.
    for (const char* refused : {"/etc/levels/B.lvl", "Levels/../../B.lvl", "../B.lvl", "a/res/../B.lvl", ""}) {
        LevelFilePaths files;
        std::string error;
        EXPECT_FALSE(LevelFile::resolvePaths(refused, files, error)) << refused;
        EXPECT_FALSE(error.empty());
    }

    write("Levels/B.pal", LevelTest::paletteOf(1));
    write("Levels/B.lvl", LevelTest::rowLevelOf(1, "0"));
    std::string error;
    // Loading applies the same cut: the files were written under "Levels/" and are opened through
    // the longer path.
    ASSERT_TRUE(LevelFile::load(*level, world, "a/res/Levels/B.lvl", &error)) << error;
    EXPECT_FALSE(level->grids[0]->isEmpty(0, 0));
    EXPECT_FALSE(LevelFile::load(*level, world, "/etc/passwd", &error));
    EXPECT_NE(error.find("refused"), std::string::npos);
}

// Both files go to temporary names first: when the level cannot be written, the old palette and
// level stay together and no temporary file is left; the file manager's saves go to its documents
// folder the same way.
TEST_F(LevelWorldTest, AFailedLevelWriteKeepsTheOldPaletteAndLevelTogether) {
    write("Levels/K.pal", "old palette");
    write("Levels/K.lvl", "old level");
    ASSERT_TRUE(loadTexts(LevelTest::paletteOf(1), LevelTest::rowLevelOf(1, "0")));
    // A directory that sits on the temporary name makes opening that file fail. It is given a
    // child so that it is not empty and a plain remove cannot clear it out of the way.
    std::filesystem::create_directories(m_root / "Levels/K.lvl.tmp/taken");
    std::string error;
    EXPECT_FALSE(LevelFile::save(*level, world, "Levels/K.lvl", &error));
    EXPECT_EQ(error, "Levels/K.lvl.tmp: cannot be written");
    EXPECT_EQ(read("Levels/K.pal"), "old palette");
    EXPECT_EQ(read("Levels/K.lvl"), "old level");
    // The palette's temporary file could be written before the level's failed, so the failing save
    // has to take it away again.
    EXPECT_FALSE(std::filesystem::exists(m_root / "Levels/K.pal.tmp"));

    std::filesystem::remove_all(m_root / "Levels/K.lvl.tmp");
    ASSERT_TRUE(LevelFile::save(*level, world, "Levels/K.lvl", &error)) << error;
    std::string pal, lvl;
    save(pal, lvl);
    EXPECT_EQ(read("Levels/K.pal"), pal);
    EXPECT_EQ(read("Levels/K.lvl"), lvl);
    EXPECT_FALSE(std::filesystem::exists(m_root / "Levels/K.pal.tmp"));
    EXPECT_FALSE(std::filesystem::exists(m_root / "Levels/K.lvl.tmp"));

    // The documents path is static state shared by the whole test program, so it is kept here and
    // put back at the end. The checks in between are all EXPECT: a failing ASSERT would return at
    // once and leave later tests with this test's folder.
    const std::string savedDocuments = Kesto::FileMgr::getDocumentsPath();
    Kesto::FileMgr::setDocumentsPath((m_root / "docs").string().append("/").c_str());
    {
        // While this file manager exists, saves land in the documents folder instead of the test's
        // root. The block ends its life before the path is restored.
        Kesto::IPFileMgr files;
        std::filesystem::create_directories(m_root / "docs/Levels/K.lvl.tmp");
        EXPECT_FALSE(LevelFile::save(*level, world, "Levels/K.lvl", &error));
        EXPECT_FALSE(std::filesystem::exists(m_root / "docs/Levels/K.pal"));
        EXPECT_FALSE(std::filesystem::exists(m_root / "docs/Levels/K.pal.tmp"));
        std::filesystem::remove(m_root / "docs/Levels/K.lvl.tmp");
        EXPECT_TRUE(LevelFile::save(*level, world, "Levels/K.lvl", &error)) << error;
        EXPECT_EQ(read("docs/Levels/K.lvl"), lvl);
        EXPECT_EQ(read("docs/Levels/K.pal"), pal);
    }
    Kesto::FileMgr::setDocumentsPath(savedDocuments.c_str());
}

// Progress is a running sum, not a value that is set: 300 plus 0.5 * 1000 gives 800. The failed
// load after it still adds its full 1000 and ends at 1800, so a caller that adds up the weights of
// several loads reaches its total even when one of them fails. The error pointer may be null.
TEST_F(LevelWorldTest, LoadProgressAdvancesByThousandthsOfTheWeight) {
    write("Levels/P.pal", LevelTest::paletteOf(1));
    write("Levels/P.lvl", LevelTest::rowLevelOf(1, "0"));
    std::atomic<uint32_t> progress{300};
    ASSERT_TRUE(LevelFile::load(*level, world, "Levels/P.lvl", nullptr, &progress, 0.5f));
    EXPECT_EQ(progress.load(), 800u);
    EXPECT_FALSE(LevelFile::load(*level, world, "Levels/None.lvl", nullptr, &progress, 1.0f));
    EXPECT_EQ(progress.load(), 1800u);
}

// A broken palette or level fails the load, but a broken metadata file does not.
TEST_F(LevelWorldTest, AByteOrderMarkIsAcceptedAndABadMetadataFileIgnored) {
    write("Levels/M.pal", "\xEF\xBB\xBF" + LevelTest::paletteOf(1));
    write("Levels/M.lvl", "\xEF\xBB\xBF" + LevelTest::rowLevelOf(1, "0"));
    write("Levels/M.md", "not json {");
    std::string error;
    EXPECT_TRUE(LevelFile::load(*level, world, "Levels/M.lvl", &error)) << error;
    EXPECT_FALSE(level->grids[0]->isEmpty(0, 0));
}

TEST_F(LevelWorldTest, BadInputIsRefusedWithTheFileAndReasonAndLeavesTheLevelEmpty) {
    const std::string pal = LevelTest::paletteOf(2);
    const std::string good = LevelTest::rowLevelOf(2, "01");
    auto levelWith = [](const std::string& body) { return "{\"level\": {\"levelVersion\": 1, " + body + "}}"; };
    // Each row breaks one thing and names a piece of the message it must produce. Numbers have to
    // be integers in the JSON, so 2.0 is refused although its value is whole. 65536 * 65536 is
    // 2^32, which would wrap to 0 in 32 bits and slip below the cap. In the row "03" the character
    // '3' is digit 4 and so table entry 3, while the table has only entries 0 and 1.
    const struct {
        const char* name;
        std::string palette;
        std::string level;
        const char* reason;
    } rows[] = {
        {"palette not JSON", "{\"contents\": [", good, "palette file: not valid JSON"},
        {"palette empty", "", good, "palette file: empty file"},
        {"palette contents not array", "{\"contents\": 3}", good, "not an array"},
        {"short ldName", "{\"contents\": [{\"type\": 1, \"ldName\": \"pal.A\"}]}", good, "shorter than"},
        {"entity element without name", "{\"contents\": [{\"type\": 1}]}", good, "needs an \"ldName\""},
        {"fractional type", "{\"contents\": [{\"type\": 1.5, \"ldName\": \"palette.A\"}]}", good, "\"type\" is not"},
        {"one ldName twice", "{\"contents\": [{\"type\": 0, \"ldName\": \"\"}, {\"type\": 1, \"ldName\": \"palette.A\"}, {\"type\": 1, \"ldName\": \"palette.A\"}]}",
         good, "palette element 2: \"ldName\" \"palette.A\" is already the name of palette element 1"},
        {"level not JSON", pal, "{\"level\": ", "level file: not valid JSON"},
        {"no level object", pal, "{\"levels\": {}}", "no \"level\" object"},
        {"fractional count", pal, levelWith("\"cellCountX\": 2.0, \"cellCountY\": 1"), "\"cellCountX\" is not"},
        {"negative count", pal, levelWith("\"cellCountX\": -2, \"cellCountY\": 1"), "-2 x 1 cells"},
        {"zero count", pal, levelWith("\"cellCountX\": 0, \"cellCountY\": 1"), "0 x 1 cells"},
        {"count over cap", pal, levelWith("\"cellCountX\": 1025, \"cellCountY\": 1"), "1025 x 1 cells"},
        {"product over cap", pal, levelWith("\"cellCountX\": 1024, \"cellCountY\": 1024"), "1024 x 1024 cells"},
        {"product overflowing 32 bits", pal, levelWith("\"cellCountX\": 65536, \"cellCountY\": 65536"), "65536 x 65536"},
        {"count beyond 32 bits", pal, levelWith("\"cellCountX\": 4294967296, \"cellCountY\": 1"), "\"cellCountX\" is not"},
        {"code not below N", pal, LevelTest::rowLevelOf(2, "03"), "names entity 3, but the table holds 2"},
        {"short row", pal, LevelTest::rowLevelOf(2, "0"), "fewer than 2"},
        {"row not a string", pal, levelWith("\"cellCountX\": 1, \"cellCountY\": 1, \"grids\": [{\"line000\": 1}]"), "not a string"},
        {"grids not array", pal, levelWith("\"cellCountX\": 1, \"cellCountY\": 1, \"grids\": {}"), "\"grids\" is not an array"},
        {"entity not object", pal, levelWith("\"cellCountX\": 1, \"cellCountY\": 1, \"entities\": [3]"), "not an object"},
        {"fractional layer type", pal, levelWith("\"cellCountX\": 1, \"cellCountY\": 1, \"grids\": [{\"layerType\": 0.5}]"), "\"layerType\" is not"},
        {"cells of all layers over cap", pal, levelWith("\"cellCountX\": 512, \"cellCountY\": 512, \"grids\": [{},{},{},{},{}]"), "5 layers of 512 x 512 cells hold 1310720 cells"},
        {"too many layers", pal, levelWith("\"cellCountX\": 1, \"cellCountY\": 1, \"grids\": [{},{},{},{},{},{},{},{},{},{},{},{},{},{},{},{},{}]"), "17 layers"},
        {"paths not array", pal, "{\"level\": {\"levelVersion\": 1, \"cellCountX\": 1, \"cellCountY\": 1}, \"pathList\": {\"paths\": 4}}", "\"paths\" is not an array"},
        {"nodes not array", pal, "{\"level\": {\"levelVersion\": 1, \"cellCountX\": 1, \"cellCountY\": 1}, \"pathList\": {\"paths\": [{\"nodes\": {}}]}}", "\"nodes\" is not an array"},
        {"fractional node position", pal, "{\"level\": {\"levelVersion\": 1, \"cellCountX\": 1, \"cellCountY\": 1}, \"pathList\": {\"paths\": [{\"nodes\": [{\"position\": {\"x\": 0.5, \"y\": 0}}]}]}}", "\"x\" is not"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A good level is loaded before each bad one. Otherwise the emptiness checked below would
        // also hold for a load that gave up without touching the level, and leftover layouts could
        // not show.
        ASSERT_TRUE(loadTexts(kFixturePalette, kFixtureLevel));
        std::string error;
        EXPECT_FALSE(loadTexts(row.palette, row.level, &error));
        EXPECT_NE(error.find(row.reason), std::string::npos) << error;
        EXPECT_EQ(level->cellCountX, 0);
        EXPECT_TRUE(level->grids.empty());
        EXPECT_TRUE(level->palette.empty());
        EXPECT_TRUE(level->paths.empty());
        EXPECT_EQ(loadedLayouts(), 0u);
    }

    // Missing files name the file.
    write("Levels/OnlyLevel.lvl", good);
    std::string error;
    EXPECT_FALSE(LevelFile::load(*level, world, "Levels/OnlyLevel.lvl", &error));
    // With the level present and the palette absent, the message names the palette's path, which
    // the caller never passed in.
    EXPECT_EQ(error, "Levels/OnlyLevel.pal: cannot be read");
    write("Levels/OnlyPalette.pal", pal);
    EXPECT_FALSE(LevelFile::load(*level, world, "Levels/OnlyPalette.lvl", &error));
    EXPECT_EQ(error, "Levels/OnlyPalette.lvl: cannot be read");
    write("Levels/Bad.pal", pal);
    write("Levels/Bad.lvl", LevelTest::rowLevelOf(2, "0"));
    EXPECT_FALSE(LevelFile::load(*level, world, "Levels/Bad.lvl", &error));
    // rfind with position 0 only matches at the start, so this asks for the message to begin with
    // the file, then the grid's index, then the row's key.
    EXPECT_EQ(error.rfind("Levels/Bad.lvl: grid 0: row \"line000\"", 0), 0u) << error;
}

// The row "0123" puts palette elements 1 to 4 into four cells. Each edit then has to take one from
// the count of the element that leaves the cell and give one to the element that enters it, so the
// counts keep adding up to 4.
TEST_F(LevelWorldTest, PaintingAndClearingMoveUseCounts) {
    ASSERT_TRUE(loadTexts(LevelTest::paletteOf(4), LevelTest::rowLevelOf(4, "0123")));
    auto& palette = level->palette;
    Grid& grid = *level->grids[0];
    auto counts = [&] {
        std::vector<int32_t> out;
        for (PaletteElement* element : palette) out.push_back(element->useCount);
        return out;
    };
    EXPECT_EQ(counts(), (std::vector<int32_t>{0, 1, 1, 1, 1}));
    // Paint element 3 over the cell of element 2.
    LevelCells::setCellFromPalette(*grid.getCell(1, 0), 3, palette, world, true);
    EXPECT_EQ(counts(), (std::vector<int32_t>{0, 1, 0, 2, 1}));
    EXPECT_EQ(LevelCells::paletteIndexOf(grid.getEntity(1, 0)), 3);
    // A painted cell carries the same content as one loaded from the file, so both would share a
    // table entry when saved.
    EXPECT_EQ(LevelCells::contentKey(grid.getEntity(1, 0)), LevelCells::contentKey(grid.getEntity(2, 0)));
    // Clearing is a move as well: the cell's count goes from element 3 to element 0.
    LevelCells::clearCell(*grid.getCell(1, 0), palette, world, true);
    EXPECT_EQ(counts(), (std::vector<int32_t>{1, 1, 0, 1, 1}));
    EXPECT_TRUE(grid.isEmpty(1, 0));
    // Copying onto an identical cell changes nothing.
    Entity* before = grid.getEntity(2, 0);
    LevelCells::setCellFromPalette(*grid.getCell(1, 0), 3, palette, world, true);
    LevelCells::copyCell(*grid.getCell(2, 0), grid.getEntity(1, 0), palette, world, true);
    // Cells 1 and 2 both hold element 3 now. The copy leaves the entity itself in place and does
    // not replace it by an equal one, so a pointer to it stays good.
    EXPECT_EQ(grid.getEntity(2, 0), before);
    EXPECT_EQ(counts(), (std::vector<int32_t>{0, 1, 0, 2, 1}));
    // Cell 0 changes from element 1 to element 4, so element 1 drops to 0 and element 4 rises to
    // 2.
    LevelCells::copyCell(*grid.getCell(0, 0), grid.getEntity(3, 0), palette, world, true);
    EXPECT_EQ(counts(), (std::vector<int32_t>{0, 0, 0, 2, 2}));
    EXPECT_EQ(LevelCells::paletteIndexOf(grid.getEntity(0, 0)), 4);

    // Removing element 2 of 5: the cells of elements 3 and 4 now name 2 and 3.
    LevelCells::removePaletteElement(*level, world, 2);
    // Cells refer to palette elements by index, so a removal has to renumber the cells behind the
    // gap. Element 2 has a use count of 0 at this point, so no cell loses its content.
    ASSERT_EQ(palette.size(), 4u);
    EXPECT_EQ(LevelCells::paletteIndexOf(grid.getEntity(0, 0)), 3);
    EXPECT_EQ(LevelCells::paletteIndexOf(grid.getEntity(1, 0)), 2);
    EXPECT_EQ(LevelCells::paletteIndexOf(grid.getEntity(2, 0)), 2);
    EXPECT_EQ(LevelCells::paletteIndexOf(grid.getEntity(3, 0)), 3);
    // The removed element takes its layout with it, which leaves three of the four.
    EXPECT_EQ(loadedLayouts(), 3u);
}

// Builds 10 x 10 cells, one character each, with entity 0 in three cells of row 4 and spaces
// elsewhere.
TEST_F(LevelWorldTest, RefreshedUseStatsCountEmptyCellsForElementZero) {
    std::string rows;
    for (int r = 0; r < 10; ++r) {
        std::string line(10, ' ');
        if (r == 4) line[1] = line[5] = line[9] = '0';
        rows += ", \"" + CellCode::rowKey(r) + "\": \"" + line + "\"";
    }
    const std::string lvl =
        "{\"level\": {\"levelVersion\": 1, \"cellCountX\": 10, \"cellCountY\": 10, "
        "\"entities\": [{\"LDs\": [\"palette.E0\"]}], \"grids\": [{\"layerType\": 1" +
        rows + "}]}}";
    ASSERT_TRUE(loadTexts(LevelTest::paletteOf(1), lvl));
    // The counts are set to wrong values, one of them negative, so the result can only be right if
    // the refresh counts afresh from the cells and does not adjust what it finds: 100 - 3 = 97
    // empty cells and 3 filled ones.
    level->palette[0]->useCount = 12;
    level->palette[1]->useCount = -4;
    LevelCells::refreshCellUseStats(*level);
    EXPECT_EQ(level->palette[0]->useCount, 97);
    EXPECT_EQ(level->palette[1]->useCount, 3);
}

} // namespace
