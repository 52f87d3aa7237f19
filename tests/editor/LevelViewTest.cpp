// The level view: opening a level (progress, names, layer views, first snapshot and saved hash),
// saving where levels may be written, the undo history of whole-level snapshots and the undo
// document, coordinates, selection, clearing and the layer accessors.

#include "tests/editor/LevelViewTestWorld.h"

#include "editor/LayerView.h"
#include "engine/reflection/JReflect.h"
#include "game/world/EditorSnapshot.h"
#include "game/level/LevelFile.h"
#include "game/level/PaletteElement.h"
#include "game/root/GameWorld.h"
#include "platform/IPFileMgr.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <map>

using namespace Kesto;
using LevelViewTest::EditorWorldTest;

namespace {

// Notes the load progress each time a file is read whole.
class ProgressFileMgr : public IPFileMgr {
public:
    explicit ProgressFileMgr(const std::atomic<uint32_t>& progress) : m_progress(progress) {}
    uint8_t* readWhole(const char* path, uint32_t* size) override {
        const std::string name = std::filesystem::path(path).filename().string();
        // The key is the text after the last dot, so "A.lvl" is noted under "lvl". A later file
        // with the same extension overwrites the value, and a name without a dot is its own key,
        // since npos + 1 wraps to 0.
        progressAt[name.substr(name.rfind('.') + 1)] = m_progress.load();
        return IPFileMgr::readWhole(path, size);
    }
    std::map<std::string, uint32_t> progressAt;

private:
    // A reference, so the counter must outlive this object. The test declares it outside the block
    // that holds the file manager.
    const std::atomic<uint32_t>& m_progress;
};

std::string stateOf(const LevelView& view) {
    std::string text;
    view.writeState(text);
    return text;
}

TEST(LevelViewShipped, ABattleLevelOpensWithItsProgressNamesLayerViewsAndSavedHash) {
    // Without the environment variable the resources are looked for below the working directory.
    const char* source = std::getenv("GULPER_SOURCE_ROOT");
    const std::string root = (std::filesystem::path(source ? source : ".") / "resIOS").string() + "/";
    // The root is static state that other tests use as well, so the old value is kept here and set
    // again once the objects of the block are gone.
    const std::string savedRoot = FileMgr::getRoot();
    FileMgr::setRoot(root.c_str());
    std::atomic<uint32_t> progress{100};
    {
        KestoTest::FakeTimeMgr time;
        ProgressFileMgr files(progress);
        GameWorld world;
        // Captures what initDataManagers prints, to keep it out of the test's output.
        testing::internal::CaptureStdout();
        world.initDataManagers();
        testing::internal::GetCapturedStdout();
        Editor editor;
        editor.init(&world);
        LevelView view(&editor);
        const std::string path = root + "Levels/GameModes/Battle_Royal/2p/A.lvl";
        std::string error;
        ASSERT_TRUE(view.load(path, world, &progress, 0.7f, &error)) << error;

        // 100 + 0.7 × 20 when the files are read, + 0.7 × (100 + 850) when the metadata is, then 800.
        EXPECT_EQ(files.progressAt["pal"], 114u);
        EXPECT_EQ(files.progressAt["lvl"], 114u);
        EXPECT_EQ(files.progressAt["md"], 779u);
        // The last step adds 0.7 × 30 = 21 to 779. The steps 20, 950 and 30 make 1000, so a load
        // moves the counter by 1000 × weight in all.
        EXPECT_EQ(progress.load(), 800u);

        EXPECT_EQ(view.getName(), path);
        // The name keeps the full path that was passed to load, while the relative name has the
        // root cut off.
        EXPECT_EQ(view.getRelativeName(), "Levels/GameModes/Battle_Royal/2p/A.lvl");
        const Level& level = *view.getLevel();
        ASSERT_FALSE(level.grids.empty());
        ASSERT_EQ(view.getLayerViews().size(), level.grids.size());
        for (size_t i = 0; i < level.grids.size(); ++i) {
            // Layer views and grids share their index, and each view points back to the level view
            // that holds it.
            EXPECT_EQ(view.getLayerViews()[i]->getGrid(), level.grids[i]);
            EXPECT_EQ(view.getLayerViews()[i]->getLevelView(), &view);
        }
        // The opened state is itself the first snapshot, which gives the first edit something to
        // be undone to.
        EXPECT_EQ(view.getUndoHistory().count(), 1u);
        EXPECT_EQ(view.getSavedContentHash(), view.computeContentHash());
        EXPECT_FALSE(view.isDirty());
    }
    FileMgr::setRoot(savedRoot.c_str());
}

// A missing or bad palette or level file: the view reports the file and the reason, keeps no level
// model and no layer views, and the progress still ends 1000 × weight above its start.
TEST_F(EditorWorldTest, AFileThatDoesNotLoadLeavesNoLevelModel) {
    // A null palette or level means that the file is not written. In the first two rows the level
    // text "{}" holds no level either, yet the error names the palette, so the palette is judged
    // first.
    const struct {
        const char* name;
        const char* palette;
        const char* level;
        const char* reason;
    } rows[] = {
        {"no palette", nullptr, "{}", "Levels/X.pal: cannot be read"},
        {"bad palette", "{\"contents\": [", "{}", "Levels/X.pal: not valid JSON"},
        {"no level", "{\"contents\": []}", nullptr, "Levels/X.lvl: cannot be read"},
        {"bad level", "{\"contents\": []}", "{\"level\": 3}", "Levels/X.lvl: no \"level\" object"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Removes the files of the row before, which would otherwise stand in for a missing one.
        std::filesystem::remove_all(m_root / "Levels");
        if (row.palette) write("Levels/X.pal", row.palette);
        if (row.level) write("Levels/X.lvl", row.level);
        LevelView opened(&editor);
        std::atomic<uint32_t> progress{40};
        std::string error;
        EXPECT_FALSE(opened.load("Levels/X.lvl", world, &progress, 0.5f, &error));
        // rfind with position 0 can only match at the start, so this is a prefix test: the error
        // may go on with details after the reason.
        EXPECT_EQ(error.rfind(row.reason, 0), 0u) << error;
        EXPECT_EQ(opened.getLevel(), nullptr);
        EXPECT_EQ(opened.getLevelLayers(), nullptr);
        EXPECT_TRUE(opened.getLayerViews().empty());
        EXPECT_EQ(opened.getUndoHistory().count(), 0u);
        // 40 + 0.5 × 1000 = 540, the same end as a load that succeeds, so whatever waits on the
        // progress is not left short.
        EXPECT_EQ(progress.load(), 540u);
        // With no level model there is nothing to write, and save reports failure.
        EXPECT_FALSE(opened.save(&error));
    }
}

TEST_F(EditorWorldTest, SavedCellsPaletteAndPathsReopenEqualWithTheSavedHash) {
    LevelView& edited = open("A", 3, 6, 4, {1, 2});
    paint(edited, 0, 1, 1, 1);
    paint(edited, 0, 5, 3, 3);
    paint(edited, 1, 0, 0, 2);
    // The constructor already makes the first node, so with the one added below the path has the 2
    // nodes counted after reopening.
    LevelPath path(Vector2i{1, 1});
    path.addNode(PathFollowerNode(Vector2i{4, 1}));
    edited.getPathList()->push_back(path);
    edited.pushUndoSnapshot();
    ASSERT_TRUE(edited.isDirty());

    std::string error;
    ASSERT_TRUE(edited.saveAs("Levels/Saved/B.lvl", &error)) << error;
    EXPECT_FALSE(edited.isDirty());
    EXPECT_EQ(edited.getSavedContentHash(), edited.computeContentHash());
    // A successful saveAs also renames the view, so the new path is its name from here on.
    EXPECT_EQ(edited.getName(), "Levels/Saved/B.lvl");
    // No temporary file may be left beside the palette or the level after a successful save.
    EXPECT_FALSE(std::filesystem::exists(m_root / "Levels/Saved/B.pal.tmp"));
    EXPECT_FALSE(std::filesystem::exists(m_root / "Levels/Saved/B.lvl.tmp"));

    LevelView reopened(&editor);
    // The progress counter is optional: null is accepted.
    ASSERT_TRUE(reopened.load("Levels/Saved/B.lvl", world, nullptr, 1.0f, &error)) << error;
    EXPECT_EQ(cellsOf(reopened), cellsOf(edited));
    std::string editedPalette, editedLevel, reopenedPalette, reopenedLevel;
    // Comparing the written texts covers the palette and the paths as well, which the comparison
    // of cells does not show.
    LevelFile::writeTexts(*edited.getLevel(), world, editedPalette, editedLevel);
    LevelFile::writeTexts(*reopened.getLevel(), world, reopenedPalette, reopenedLevel);
    EXPECT_EQ(reopenedPalette, editedPalette);
    EXPECT_EQ(reopenedLevel, editedLevel); // paths included
    ASSERT_EQ(reopened.getPathList()->size(), 1u);
    EXPECT_EQ(reopened.getPathList()->front().nodes.size(), 2u);
    EXPECT_EQ(reopened.getSavedContentHash(), reopened.computeContentHash());
    EXPECT_FALSE(reopened.isDirty());
}

// Levels are written only as ".lvl" files below the folder they were opened from or the editor's
// own folder; a save that is refused or cannot write keeps the view dirty with its old name and hash.
TEST_F(EditorWorldTest, SavesGoOnlyWhereLevelsMayBeWritten) {
    // Two refused rows begin like the allowed folder: "Levels/../Copy.lvl" climbs out of it and
    // "LevelsMore/Copy.lvl" only shares its first letters. A plain comparison of the head of the
    // path would let both through.
    const struct {
        const char* name;
        const char* path;
        bool saved;
    } rows[] = {
        {"the opened folder", "Levels/Copy.lvl", true},
        {"below the opened folder", "Levels/Sub/Copy.lvl", true},
        {"the editor's folder", "EditorLevels/Mine.lvl", true},
        {"resource folder cut", "x/res/Levels/Cut.lvl", true},
        {"absolute", "/tmp/gulper_refused.lvl", false},
        {"parent folder", "Levels/../Copy.lvl", false},
        {"beside the opened folder", "Config/Copy.lvl", false},
        {"folder with the same head", "LevelsMore/Copy.lvl", false},
        {"not a level file", "Levels/Copy.pal", false},
        {"no name", "", false},
        {"write fails", "Levels/Blocked/Copy.lvl", false},
    };
    // The path of the last row is allowed, but no folder can be made where a plain file stands, so
    // that save fails while writing and not on the path rules.
    write("Levels/Blocked", "a file where a folder would be");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Opened again for each row, because a successful save changes the view's name and saved
        // hash.
        LevelView& edited = open("A", 2, 3, 3, {1});
        paint(edited, 0, 1, 1, 1);
        edited.pushUndoSnapshot();
        const uint64_t openedHash = edited.getSavedContentHash();
        std::string error;
        EXPECT_EQ(edited.saveAs(row.path, &error), row.saved) << error;
        if (row.saved) {
            // The name is the path exactly as given, also for the row whose leading "x/res/" is
            // cut.
            EXPECT_EQ(edited.getName(), row.path);
            EXPECT_FALSE(edited.isDirty());
            // The painted cell is part of the saved content, so the hash must move away from the
            // opened one.
            EXPECT_NE(edited.getSavedContentHash(), openedHash);
            continue;
        }
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(edited.getName(), "Levels/A.lvl");
        EXPECT_TRUE(edited.isDirty());
        EXPECT_EQ(edited.getSavedContentHash(), openedHash);
    }
    EXPECT_FALSE(std::filesystem::exists("/tmp/gulper_refused.lvl"));
    // A refused path must not leave a folder behind either.
    EXPECT_FALSE(std::filesystem::exists(m_root / "Config"));
    // This palette was written beside Levels/Copy.lvl by the first row. The later row that names
    // it as its target was refused.
    EXPECT_TRUE(std::filesystem::exists(m_root / "Levels/Copy.pal"));
    EXPECT_TRUE(std::filesystem::exists(m_root / "EditorLevels/Mine.lvl"));
}

// --- Undo ------------------------------------------------------------------------------------------

TEST_F(EditorWorldTest, UndoRestoresRedoReappliesAndAnEditDropsTheRedoBranch) {
    LevelView& edited = open("U", 3, 5, 5, {0, 1});
    const auto opened = cellsOf(edited);
    const uint64_t h0 = edited.computeContentHash();
    paint(edited, 1, 2, 2, 1);
    edited.pushUndoSnapshot();
    const auto first = cellsOf(edited);
    const uint64_t h1 = edited.computeContentHash();
    paint(edited, 0, 4, 0, 2);
    edited.getPathList()->push_back(LevelPath(Vector2i{4, 0}));
    edited.pushUndoSnapshot();
    const auto second = cellsOf(edited);
    const uint64_t h2 = edited.computeContentHash();
    // If the two hashes were equal, the hash checks after undo and redo could not tell the states
    // apart.
    ASSERT_NE(h1, h2);

    ASSERT_TRUE(edited.applyUndoSnapshot(-1));
    EXPECT_EQ(cellsOf(edited), first);
    EXPECT_EQ(edited.computeContentHash(), h1);
    // The path was added after the first snapshot, so undoing one step removes it together with
    // the cell.
    EXPECT_TRUE(edited.getPathList()->empty());
    // The use counts must follow the restored cells: element 1 is still placed once, element 2 no
    // longer.
    EXPECT_EQ(edited.getLevel()->palette[1]->useCount, 1);
    EXPECT_EQ(edited.getLevel()->palette[2]->useCount, 0);

    ASSERT_TRUE(edited.applyUndoSnapshot(+1));
    EXPECT_EQ(cellsOf(edited), second);
    EXPECT_EQ(edited.computeContentHash(), h2);
    EXPECT_EQ(edited.getPathList()->size(), 1u);
    EXPECT_FALSE(edited.applyUndoSnapshot(+1)); // nothing to redo

    // One call may move several steps, here from the third snapshot back to the opened state.
    ASSERT_TRUE(edited.applyUndoSnapshot(-2));
    EXPECT_EQ(cellsOf(edited), opened);
    EXPECT_EQ(edited.computeContentHash(), h0);
    paint(edited, 1, 0, 0, 3);
    edited.pushUndoSnapshot();
    // The history held 3 snapshots and stood at the first. The new edit drops the two after it and
    // adds its own, which makes 2.
    EXPECT_EQ(edited.getUndoHistory().count(), 2u);
    EXPECT_FALSE(edited.applyUndoSnapshot(+1));
    ASSERT_TRUE(edited.applyUndoSnapshot(-1));
    EXPECT_EQ(edited.computeContentHash(), h0);
}

TEST_F(EditorWorldTest, UndoDocumentsThatDoNotFitLeaveTheLevelUntouched) {
    LevelView& edited = open("R", 2, 4, 3, {1, 2});
    paint(edited, 0, 1, 1, 1);
    // A snapshot that was never filled is refused like a bad document.
    EXPECT_FALSE(edited.readSnapshot(EditorSnapshot()));

    std::string good;
    edited.writeState(good);
    // Changes the first match only. The check inside matters: a pattern that no longer occurs
    // would return the good document, and its row would test nothing.
    const auto replaced = [&good](const std::string& from, const std::string& to) {
        std::string text = good;
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? text : text.replace(at, from.size(), to);
    };
    // How a row without content is stored: one empty cell at column 0. The second layer of this
    // level is three such rows.
    const std::string emptyRow = "{\"x0\":0,\"cells\":[{\"key\":0,\"type\":0}]}";
    // Each row breaks one rule of a level of 4 by 3 cells and 2 layers. Columns run from 0 to 3,
    // so a run starting at 4 is outside. 65536 is one more than 16 bits hold. 256 × 256 is 65536
    // cells a layer, 131072 for both, although each side is far below the refused 1025.
    const struct {
        const char* name;
        std::string text;
    } rows[] = {
        {"another description", replaced("Level(v0.0)", "Level(v0.1)")},
        {"no description", replaced("\"description\"", "\"desc\"")},
        {"one layer less", replaced(",{\"lines\":[" + emptyRow + "," + emptyRow + "," + emptyRow + "]}]", "]")},
        {"one layer more", replaced("]}],\"pathTool\"", "]},{\"lines\":[]}],\"pathTool\"")},
        {"a side over the caps", replaced("\"cellCountX\":4", "\"cellCountX\":1025")},
        {"all layers over the caps", replaced("\"cellCountX\":4,\"cellCountY\":3", "\"cellCountX\":256,\"cellCountY\":256")},
        {"no cells", replaced("\"cellCountX\":4", "\"cellCountX\":0")},
        {"a row past the columns", replaced("{\"x0\":1,", "{\"x0\":4,")},
        {"more rows than the level", replaced("]},{\"lines\":[", "," + emptyRow + "]},{\"lines\":[")},
        {"a key past 16 bits", replaced("{\"key\":1,", "{\"key\":65536,")},
        {"a count not an integer", replaced("\"cellCountY\":3", "\"cellCountY\":3.5")},
        {"bad palette", replaced("\"contents\":[", "\"contents\":[3,")},
        {"bad paths", replaced("\"pathTool\"", "\"pathList\":{\"paths\":7},\"pathTool\"")},
        {"not JSON", "{\"description\":\"Level(v0.0)\""},
    };
    const std::string before = stateOf(edited);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EditorSnapshot snapshot;
        snapshot.setCompressed(row.text.data(), row.text.size());
        EXPECT_FALSE(edited.readSnapshot(snapshot));
        // The whole state is compared, so a refusal may not leave half of the document applied,
        // even when the fault sits near its end as with the paths.
        EXPECT_EQ(stateOf(edited), before);
    }
    // The unchanged document is accepted by the same route, so the refusals above come from the
    // changes and not from how the snapshot is built.
    EditorSnapshot snapshot;
    snapshot.setCompressed(good.data(), good.size());
    EXPECT_TRUE(edited.readSnapshot(snapshot));
    EXPECT_EQ(stateOf(edited), before);
}

// --- The undo document ------------------------------------------------------------------------------

TEST_F(EditorWorldTest, TheUndoDocumentStoresEachRowsRunOfContentInTheMembersOrder) {
    LevelView& edited = open("D", 2, 10, 2, {1});
    paint(edited, 0, 3, 0, 1);
    paint(edited, 0, 7, 0, 2);
    edited.getPathList()->push_back(LevelPath(Vector2i{3, 0}));
    JReader document(stateOf(edited).c_str());
    ASSERT_TRUE(document.parsed());
    const rapidjson::Value& root = *document.getCurrent();

    std::vector<std::string> members;
    // RapidJSON keeps members in the order they were added, so this checks the order of writing as
    // well as the names.
    for (const auto& m : root.GetObject()) members.emplace_back(m.name.GetString());
    EXPECT_EQ(members, (std::vector<std::string>{"description", "contents", "cellCountX", "cellCountY", "grids",
                                                 "pathTool", "pathList"}));
    EXPECT_STREQ(root["description"].GetString(), "Level(v0.0)");

    const rapidjson::Value& lines = root["grids"][0]["lines"];
    ASSERT_EQ(lines.Size(), 2u);
    const rapidjson::Value& content = lines[0];
    // The run goes from the first filled column to the last, 3 to 7, which makes 7 - 3 + 1 = 5
    // cells. The empty cells between are stored, those before and after are not.
    EXPECT_EQ(content["x0"].GetUint(), 3u);
    ASSERT_EQ(content["cells"].Size(), 5u);
    const struct {
        unsigned column;
        unsigned key;
        int type;
    } cells[] = {{3, 1, 1}, {4, 0, 0}, {5, 0, 0}, {6, 0, 0}, {7, 2, 1}};
    for (const auto& cell : cells) {
        SCOPED_TRACE(cell.column);
        // The index in the stored run is the column less x0.
        const rapidjson::Value& stored = content["cells"][cell.column - 3];
        EXPECT_EQ(stored["key"].GetUint(), cell.key);
        EXPECT_EQ(stored["type"].GetInt(), cell.type);
        // An entity's cell carries the entity's own members after "key" and "type".
        EXPECT_EQ(stored.HasMember("LDs"), cell.type == 1);
        EXPECT_EQ(stored.MemberCount() > 2, cell.type == 1);
    }
    const rapidjson::Value& empty = lines[1];
    EXPECT_EQ(empty["x0"].GetUint(), 0u);
    ASSERT_EQ(empty["cells"].Size(), 1u);
    EXPECT_EQ(empty["cells"][0]["type"].GetInt(), 0);

    // The same state through a writer.
    JWriter writer;
    ASSERT_TRUE(edited.reflectState(writer));
    std::string written;
    JReflect::writeDocumentToString(writer, written, false);
    // writeState and reflectState must give the same text, character for character.
    EXPECT_EQ(written, stateOf(edited));
}

// --- Geometry ------------------------------------------------------------------------------------------

TEST_F(EditorWorldTest, WorldPointsAndCellsConvertWithFloor) {
    LevelView& on = open("G", 1, 3, 3, {1});
    // Negative values show the floor: -0.5 gives column -1, where truncation would give 0. In the
    // last row (0.5 - 1) / 2 = -0.25 and (-2.1 + 2) / 0.5 = -0.2 both give -1. A point on a
    // boundary, such as y = 1.0, belongs to the cell that starts there.
    const struct {
        Vector2 origin, size, point;
        Vector2i cell;
    } rows[] = {
        {{0, 0}, {1, 1}, {-0.5f, 0.2f}, {-1, 0}},
        {{0, 0}, {1, 1}, {2.99f, 1.0f}, {2, 1}},
        {{1, -2}, {2, 0.5f}, {0.5f, -2.1f}, {-1, -1}},
    };
    for (const auto& row : rows) {
        on.setOrigin(row.origin);
        on.setCellSize(row.size);
        EXPECT_EQ(on.worldToCell(row.point), row.cell);
        const Vector2 corner = on.cellToWorld(row.cell.x, row.cell.y);
        // The way back uses the middle of the cell, half a cell from its corner, so rounding at a
        // boundary cannot change the result.
        EXPECT_EQ(on.worldToCell({corner.x + row.size.x * 0.5f, corner.y + row.size.y * 0.5f}), row.cell);
    }
}

TEST_F(EditorWorldTest, SelectionTruncatesBothPointsAndExtendMovesTheEnd) {
    LevelView& on = open("S", 1, 3, 3, {1});
    on.setCellSize({2.0f, 1.0f});
    // Unlike worldToCell this truncates towards zero: 3.9 / 2 = 1.95 gives 1, and -1.5 / 2 = -0.75
    // gives 0, not -1.
    on.setSelection({3.9f, 2.7f}, {-1.5f, 0.2f});
    // A reference, so the checks further down see the selection as extendSelection and
    // clearSelection leave it.
    const CellSelection& selection = on.getSelection();
    EXPECT_TRUE(selection.active);
    EXPECT_EQ(selection.owner, &on);
    EXPECT_EQ(selection.anchor, (Vector2i{1, 2}));
    EXPECT_EQ(selection.start, (Vector2i{1, 2}));
    EXPECT_EQ(selection.end, (Vector2i{0, 0}));
    on.extendSelection({8.5f, 1.5f});
    EXPECT_EQ(selection.start, (Vector2i{1, 2}));
    // 8.5 / 2 = 4.25 gives column 4, although the level has only 3 columns: the end is not clamped
    // to the level.
    EXPECT_EQ(selection.end, (Vector2i{4, 1}));
    // The end row 1 lies above the start row 2, so contains has to accept the corners in either
    // order.
    EXPECT_TRUE(selection.contains(3, 1));
    on.clearSelection();
    EXPECT_FALSE(selection.active);
    EXPECT_FALSE(selection.contains(3, 1));
}

TEST_F(EditorWorldTest, ClearingARectangleEmptiesItOnEveryLayer) {
    LevelView& on = open("C", 2, 5, 5, {0, 1});
    for (int layer : {0, 1}) {
        for (int r = 0; r < 5; ++r) {
            for (int c = 0; c < 5; ++c) paint(on, layer, c, r, 1);
        }
    }
    // The corners may come in any order and both belong to the rectangle: columns 1 to 3 and rows
    // 1 to 3, 9 of the 25 cells, which leaves 16 on each layer.
    on.clearCellsInRect({3, 1}, {1, 3});
    for (int layer : {0, 1}) {
        for (int r = 0; r < 5; ++r) {
            for (int c = 0; c < 5; ++c) {
                const bool inside = c >= 1 && c <= 3 && r >= 1 && r <= 3;
                EXPECT_EQ(on.getLayer(layer)->isEmpty(c, r), inside) << layer << " " << c << "," << r;
            }
        }
    }
    EXPECT_EQ(on.getLevel()->palette[1]->useCount, 2 * 16);
    // A rectangle reaching past the level on all sides is accepted. clearAllCells then meets a
    // level that is already empty, and the use count must stay at 0 rather than drop below it.
    on.clearCellsInRect({-5, -5}, {50, 50});
    on.clearAllCells();
    EXPECT_TRUE(cellsOf(on).empty());
    EXPECT_EQ(on.getLevel()->palette[1]->useCount, 0);
}

TEST_F(EditorWorldTest, LayerAccessorsFindTheLayoutLayerAndRefuseOtherIndices) {
    LevelView& on = open("L", 1, 2, 2, {0, 2, 1, 1});
    // Layers 2 and 3 both have type 1, and the first of them is returned.
    EXPECT_EQ(on.getLDLayer(), on.getLayer(2));
    on.setCurrentLayerIndex(3);
    EXPECT_EQ(on.getCurrentLayer(), on.getLayer(3));
    EXPECT_EQ(on.getCurrentLayerView(), on.getLayerViews()[3]);
    EXPECT_FALSE(on.hasOnlyEmptyPalette());
    // The indices just outside the valid 0 to 3. Setting one is allowed and leaves no current
    // layer, while the palette check does not depend on the layer.
    for (int32_t index : {-1, 4}) {
        on.setCurrentLayerIndex(index);
        EXPECT_EQ(on.getCurrentLayer(), nullptr);
        EXPECT_EQ(on.getCurrentLayerView(), nullptr);
        EXPECT_EQ(on.getLayer(index), nullptr);
        EXPECT_FALSE(on.hasOnlyEmptyPalette());
    }
    // No layer of type 1 here, hence the null, and no palette elements beyond the empty one.
    LevelView& noLayout = open("M", 0, 2, 2, {0, 2});
    EXPECT_EQ(noLayout.getLDLayer(), nullptr);
    EXPECT_TRUE(noLayout.hasOnlyEmptyPalette());
}

TEST_F(EditorWorldTest, DefaultLayersMakeANewLevelAndBadSizesAreRefused) {
    LevelView fresh(&editor);
    EXPECT_FALSE(fresh.createDefaultLayers(0, 5));
    // 200 × 200 cells on three layers would be 120000 slots.
    EXPECT_FALSE(fresh.createDefaultLayers(200, 200));
    ASSERT_TRUE(fresh.createDefaultLayers(7, 4));
    // The layer views are made by a call of their own, once the grids exist.
    fresh.createLayerViews();
    ASSERT_EQ(fresh.getLevel()->grids.size(), 3u);
    for (int type : {0, 1, 2}) {
        EXPECT_EQ(fresh.getLayer(type)->layerType, type);
        EXPECT_EQ(fresh.getLayer(type)->getSlotCount(), 28u);
    }
    EXPECT_EQ(fresh.getLayerViews().size(), 3u);
    // The size is a valid one, but the level already has its layers, and they are not replaced.
    EXPECT_FALSE(fresh.createDefaultLayers(8, 4));
    fresh.clearLevel();
    EXPECT_TRUE(fresh.getLayerViews().empty());
    // clearLevel empties the model but keeps it, so getLevel can still be used here; only unload
    // drops it.
    EXPECT_TRUE(fresh.getLevel()->grids.empty());
    EXPECT_TRUE(fresh.getLevel()->palette.empty());
    fresh.unload();
    EXPECT_EQ(fresh.getLevel(), nullptr);
}

} // namespace
