// The editor's open levels: opening (current layer, first undo snapshot, saved hash, camera, default
// size, progress), a level that does not open, closing (the current view, the camera the views
// keep, every view unloaded once), the backup step and the rotation keys.

#include "tests/editor/EditorTestWorld.h"

#include "engine/input/InputCodes.h"
#include "game/level/LevelCells.h"
#include "game/meta/MetaEditor.h"
#include "platform/IPFileMgr.h"
#include "support/InputFeed.h"
#include "tests/engine/debugui/ImGuiTestContext.h"

#include <imgui.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

using namespace Kesto;
using EditorTest::EditorWorld;

namespace {

// Checks the editor's list of open levels and the state that follows the current one. Apart from
// the factory test, the cases build on EditorWorld, which writes palette and level files, opens
// them through openLevel and counts the layer views made and deleted per file. The editor has a
// single camera: opening or closing a level exchanges it with the position and zoom kept in the
// views. The backup cases set the clock by hand around the due time, and the rotation cases feed
// two input frames so that a press differs from a held key.
struct OpenCase {
    const char* name;
    int x, y;
    std::vector<int> layerTypes;
    // Index the editor should pick: the first layer of type 1, or 0 when there is none. Types {2,
    // 2, 1, 1} give 2, not 3, and {0, 2} falls back to 0.
    int32_t currentLayer;
};

class OpenedLevel : public EditorWorld, public testing::WithParamInterface<OpenCase> {};

TEST_P(OpenedLevel, IsCurrentOnItsLayoutLayerSavedWithTheCameraAtItsCentre) {
    const OpenCase& c = GetParam();
    EXPECT_EQ(editor->getDefaultLevelSize(), (Vector2i{100, 100}));
    const std::string path = writeLevel("Opened", 2, c.x, c.y, c.layerTypes);
    std::atomic<uint32_t> progress{100};
    // The last argument is this level's share of a bar of 1000, added to what the counter held:
    // 100 + 0.5 * 1000 = 600.
    ASSERT_TRUE(editor->openLevel(path, &progress, 0.5f));
    EXPECT_EQ(progress.load(), 600u);

    ASSERT_EQ(editor->getLevelViewCount(), 1u);
    EXPECT_EQ(editor->getCurrentIndex(), 0);
    LevelView& view = *editor->getCurrentLevelView();
    EXPECT_EQ(editor->getCurrentEditorLevel(), view.getLevel());
    EXPECT_TRUE(editor->hasOpenLevels());
    EXPECT_EQ(view.getName(), path);
    EXPECT_EQ(view.getCurrentLayerIndex(), c.currentLayer);
    EXPECT_EQ(view.getLayerViews().size(), c.layerTypes.size());
    EXPECT_EQ(view.getUndoHistory().count(), 1u);
    EXPECT_EQ(view.getSavedContentHash(), view.computeContentHash());
    EXPECT_FALSE(view.isDirty());
    // Half the cell counts, keeping the fraction of an odd side: 7 by 3 gives (3.5, 1.5).
    EXPECT_FLOAT_EQ(editor->getCamera().getPosition().x, c.x * 0.5f);
    EXPECT_FLOAT_EQ(editor->getCamera().getPosition().y, c.y * 0.5f);
    EXPECT_FLOAT_EQ(editor->getCamera().getZoom(), 25.0f);
    EXPECT_EQ(editor->getDefaultLevelSize(), (Vector2i{c.x, c.y}));
}

INSTANTIATE_TEST_SUITE_P(Layers, OpenedLevel,
                         testing::Values(OpenCase{"ThreeDefaultLayers", 10, 10, {0, 1, 2}, 1},
                                         OpenCase{"LayoutLayerLast", 12, 8, {2, 2, 1, 1}, 2},
                                         OpenCase{"NoLayoutLayer", 7, 3, {0, 2}, 0},
                                         OpenCase{"OneLayoutLayer", 1, 40, {1}, 0}),
                         [](const testing::TestParamInfo<OpenCase>& info) { return info.param.name; });

// A level that does not open: false, the progress at its end, the views, the current one and the
// camera as they were.
TEST_F(EditorWorld, ALevelThatDoesNotOpenLeavesTheCurrentViewAndCamera) {
    // The camera values set after this open differ from what another open would give (zoom 25 at a
    // level's centre), so a failed open that touched the camera would show.
    LevelView& first = open("First", 6, 4);
    editor->getCamera().setPosition({1.5f, 2.5f});
    editor->getCamera().setZoom(7.0f);
    // A null entry means that file is not written. The rows stop at different points: no palette,
    // a palette cut off inside its JSON, a palette without its level, and a level whose "level" is
    // a number.
    const struct {
        const char* name;
        const char* palette;
        const char* level;
    } rows[] = {
        {"no files", nullptr, nullptr},
        {"bad palette", "{\"contents\": [", "{}"},
        {"no level file", "{\"contents\": []}", nullptr},
        {"bad level", "{\"contents\": []}", "{\"level\": 3}"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Files left by the row before would change what this row tests. std::filesystem::remove
        // returns false for a missing file, so the first row passes here too.
        std::filesystem::remove(m_root / "Levels/Bad.pal");
        std::filesystem::remove(m_root / "Levels/Bad.lvl");
        if (row.palette) write("Levels/Bad.pal", row.palette);
        if (row.level) write("Levels/Bad.lvl", row.level);
        std::atomic<uint32_t> progress{40};
        EXPECT_FALSE(editor->openLevel("Levels/Bad.lvl", &progress, 0.25f));
        // A failed open still adds its whole share, 40 + 0.25 * 1000 = 290, so a caller summing
        // several levels reaches the end of the bar.
        EXPECT_EQ(progress.load(), 290u);
        EXPECT_EQ(editor->getLevelViewCount(), 1u);
        EXPECT_EQ(editor->getCurrentLevelView(), &first);
        ASSERT_NE(first.getLevel(), nullptr);
        EXPECT_EQ(first.getLevel()->cellCountX, 6);
        EXPECT_FLOAT_EQ(editor->getCamera().getPosition().x, 1.5f);
        EXPECT_FLOAT_EQ(editor->getCamera().getZoom(), 7.0f);
        EXPECT_EQ(editor->getDefaultLevelSize(), (Vector2i{6, 4}));
    }

    // An editor without a world opens nothing.
    BrovaEditor bare;
    std::atomic<uint32_t> progress{0};
    EXPECT_FALSE(bare.openLevel("Levels/First.lvl", &progress, 1.0f));
    EXPECT_EQ(progress.load(), 1000u);
    EXPECT_FALSE(bare.hasOpenLevels());
    EXPECT_EQ(bare.getCurrentEditorLevel(), nullptr);
}

// The levels have one, two and three layers so that the counts tell them apart: a layer view
// deleted twice or booked under the wrong level would change the maps.
TEST_F(EditorWorld, ThreeOpenedLevelsMakeTheThirdCurrentAndClosingAllUnloadsEachOnce) {
    open("A", 4, 4, {1});
    open("B", 5, 5, {0, 1});
    LevelView& third = open("C", 6, 6, {0, 1, 2});
    EXPECT_EQ(editor->getLevelViewCount(), 3u);
    EXPECT_EQ(editor->getCurrentIndex(), 2);
    EXPECT_EQ(editor->getCurrentLevelView(), &third);

    editor->closeAllLevels();
    EXPECT_EQ(editor->getLevelViewCount(), 0u);
    EXPECT_EQ(editor->getCurrentIndex(), -1);
    EXPECT_EQ(editor->getCurrentLevelView(), nullptr);
    EXPECT_EQ(editor->getCurrentEditorLevel(), nullptr);
    EXPECT_FALSE(editor->hasOpenLevels());
    // CountedLayerView asks its level view for the name in its destructor, so the layer views have
    // to be deleted while that level view still exists.
    const std::map<std::string, int> layerViews{{"Levels/A.lvl", 1}, {"Levels/B.lvl", 2}, {"Levels/C.lvl", 3}};
    EXPECT_EQ(editor->made, layerViews);
    EXPECT_EQ(editor->deleted, layerViews);

    // Nothing is left to close.
    editor->closeCurrentLevel();
    editor->closeAllLevels();
    EXPECT_EQ(editor->deleted, layerViews);
}

TEST_F(EditorWorld, ClosingTheLastEntryMakesThePreviousCurrentWithItsCamera) {
    LevelView& first = open("A", 8, 6);
    editor->getCamera().setPosition({1.0f, 2.0f});
    editor->getCamera().setZoom(9.0f);
    LevelView& second = open("B", 4, 4);
    EXPECT_FLOAT_EQ(first.getCamera().x, 1.0f);
    EXPECT_FLOAT_EQ(first.getCamera().y, 2.0f);
    EXPECT_FLOAT_EQ(first.getCamera().zoom, 9.0f);
    // The zoom is left at the 25 that opening B set, which is why 25 comes back with B's position
    // below.
    editor->getCamera().setPosition({3.0f, 3.5f});
    open("C", 2, 2);

    // The current view is the last entry: the previous one becomes current with its kept camera.
    editor->closeCurrentLevel();
    EXPECT_EQ(editor->getCurrentIndex(), 1);
    EXPECT_EQ(editor->getCurrentLevelView(), &second);
    EXPECT_FLOAT_EQ(editor->getCamera().getPosition().x, 3.0f);
    EXPECT_FLOAT_EQ(editor->getCamera().getPosition().y, 3.5f);
    EXPECT_FLOAT_EQ(editor->getCamera().getZoom(), 25.0f);

    editor->closeLevel(&second);
    EXPECT_EQ(editor->getCurrentLevelView(), &first);
    EXPECT_FLOAT_EQ(editor->getCamera().getPosition().x, 1.0f);
    EXPECT_FLOAT_EQ(editor->getCamera().getPosition().y, 2.0f);
    EXPECT_FLOAT_EQ(editor->getCamera().getZoom(), 9.0f);
    EXPECT_EQ(editor->deleted["Levels/B.lvl"], 3);
    EXPECT_EQ(editor->deleted["Levels/C.lvl"], 3);
    // count() is used because operator[] would insert a zero entry for A, which is still open.
    EXPECT_EQ(editor->deleted.count("Levels/A.lvl"), 0u);
}

TEST_F(EditorWorld, ClosingAViewThatIsNotCurrentKeepsTheCurrentOne) {
    LevelView& first = open("A", 3, 3);
    open("B", 4, 4);
    LevelView& third = open("C", 5, 5);
    editor->getCamera().setPosition({0.25f, 0.75f});
    // Removing index 0 moves the later entries down by one. C stays current, but its index has to
    // go from 2 to 1, or it would point past the two views left.
    editor->closeLevel(&first);
    EXPECT_EQ(editor->getLevelViewCount(), 2u);
    EXPECT_EQ(editor->getCurrentLevelView(), &third);
    EXPECT_EQ(editor->getCurrentIndex(), 1);
    EXPECT_FLOAT_EQ(editor->getCamera().getPosition().x, 0.25f);
    // This view lives on the stack and is not in the editor's list. closeLevel has to notice that
    // and leave it alone, since deleting it would be undefined behaviour.
    LevelView stranger(editor.get());
    editor->closeLevel(&stranger);
    EXPECT_EQ(editor->getLevelViewCount(), 2u);
}

// --- Backup -----------------------------------------------------------------------------------------

struct PeriodCase {
    const char* name;
    int32_t minutes;
    int64_t periodMs;
};

class BackupPeriod : public EditorWorld, public testing::WithParamInterface<PeriodCase> {};

TEST_P(BackupPeriod, IsTheMinutesInSixtyFourBitsAndAtLeastOneMinute) {
    // SetUp has already run init once. The period and the due time are worked out again by the
    // init below, so the minutes and the clock have to be set before it.
    editor->getPreferences().backupPeriodMinutes = GetParam().minutes;
    time.now = 5000;
    editor->init(&world);
    EXPECT_EQ(editor->getBackupPeriodMs(), GetParam().periodMs);
    EXPECT_EQ(editor->getNextBackupTime(), 5000 + GetParam().periodMs);
}

// Anything under one minute is raised to 60000 ms. 40000 minutes make 2400000000 ms, more than the
// 2147483647 a signed 32-bit product can hold, so the multiplication has to be done in 64 bits.
INSTANTIATE_TEST_SUITE_P(Minutes, BackupPeriod,
                         testing::Values(PeriodCase{"Five", 5, 300000}, PeriodCase{"One", 1, 60000},
                                         PeriodCase{"Zero", 0, 60000}, PeriodCase{"Negative", -3, 60000},
                                         PeriodCase{"PastThe32BitProduct", 40000, 2400000000LL},
                                         PeriodCase{"Largest", 2147483647, 2147483647LL * 60000}),
                         [](const testing::TestParamInfo<PeriodCase>& info) { return info.param.name; });

TEST_F(EditorWorld, TheBackupStepRunsOncePerPeriodAndGoesRoundFiftySlots) {
    open("A");
    open("B");
    time.now = 10000;
    editor->init(&world);
    ASSERT_EQ(editor->getNextBackupTime(), 310000);
    for (int step = 0; step < 50; ++step) {
        SCOPED_TRACE(step);
        // Read afresh in each round, because the next due time counts from when the step ran and
        // not from the old due time: due at 310000, run at 310001, due again at 610001.
        const int64_t due = editor->getNextBackupTime();
        // Not yet at the due time itself, nor twice in one frame.
        time.now = due;
        editor->runBackupStep();
        EXPECT_EQ(editor->getBackupSlot(), step);
        // One millisecond past the due time is the first moment that counts. The first call moves
        // the slot and the due time on, so the second call at the same clock reading finds nothing
        // due.
        time.now = due + 1;
        editor->runBackupStep();
        editor->runBackupStep();
        EXPECT_EQ(editor->getBackupSlot(), (step + 1) % 50);
        EXPECT_EQ(editor->getNextBackupTime(), due + 1 + 300000);
    }
    EXPECT_EQ(editor->getBackupSlot(), 0);
    // Nothing was written, so nothing tells of a backup.
    EXPECT_EQ(editor->getStatusMessage(), "");
}

// --- Rotation keys ------------------------------------------------------------------------------------

struct KeysCase {
    const char* name;
    // State of keyboard codes 89 and 90 in the tested frame (down) and in the frame before it
    // (was). Down without was is a fresh press.
    bool down89, was89, down90, was90;
    float turn;
};

class RotationKeys : public EditorWorld, public testing::WithParamInterface<KeysCase> {};

TEST_P(RotationKeys, TurnTheSelectedContentsWithATransformOncePerPress) {
    const KeysCase& c = GetParam();
    InputTest::FeedInputMgr input;
    LevelView& view = open("Turn", 6, 6);
    std::vector<PaletteElement*>& palette = *view.getLevelPalette();
    Grid& layout = *view.getCurrentLayer();
    // Contents of element 1 (with a transform) in (1, 1), (2, 1) and (1, 2), outside the selection in
    // (4, 4) and on another layer in (1, 1).
    for (Vector2i at : {Vector2i{1, 1}, Vector2i{2, 1}, Vector2i{1, 2}, Vector2i{4, 4}}) {
        LevelCells::setCellFromPalette(*layout.getCell(at.x, at.y), 1, palette, world, true);
    }
    LevelCells::setCellFromPalette(*view.getLayer(0)->getCell(1, 1), 1, palette, world, true);
    // Without this entry the history would hold just the empty level from opening, and undoing the
    // turn would remove the contents instead of turning them back.
    view.pushUndoSnapshot(); // as the painting does
    // The corners lie inside cells, which are selected whole: 1.2 to 2.9 covers columns 1 and 2,
    // and 1.5 to 2.1 covers rows 1 and 2. Cell (2, 2) is selected but empty, so the turn has to
    // cope with a cell that has no entity.
    view.setSelection({1.2f, 1.5f}, {2.9f, 2.1f});
    const uint64_t keyBefore = LevelCells::contentKey(layout.getEntity(1, 1));
    const uint64_t snapshots = view.getUndoHistory().count();

    // Frame 0 feeds the earlier key state and frame 1 the tested one. The editor is updated in
    // frame 1 alone, when the input manager has seen both.
    for (int frame = 0; frame < 2; ++frame) {
        input.next.clear();
        if (frame == 0 ? c.was89 : c.down89) input.next[{InputDevice::kKeyboard, 89}] = 1.0f;
        if (frame == 0 ? c.was90 : c.down90) input.next[{InputDevice::kKeyboard, 90}] = 1.0f;
        input.update(16);
        if (frame == 1) editor->update();
    }

    const auto orientation = [](const Entity* e) { return e->getComponent<TransformCpt>()->orientation; };
    for (Vector2i at : {Vector2i{1, 1}, Vector2i{2, 1}, Vector2i{1, 2}}) {
        EXPECT_FLOAT_EQ(orientation(layout.getEntity(at.x, at.y)), c.turn) << at.x << "," << at.y;
    }
    EXPECT_FLOAT_EQ(orientation(layout.getEntity(4, 4)), 0.0f);
    EXPECT_FLOAT_EQ(orientation(view.getLayer(0)->getEntity(1, 1)), 0.0f);
    const bool turned = c.turn != 0.0f;
    // Three contents turn but the history grows by one entry, so a single undo takes the whole
    // turn back. Without a turn nothing is pushed.
    EXPECT_EQ(view.getUndoHistory().count(), snapshots + (turned ? 1u : 0u));
    EXPECT_EQ(LevelCells::contentKey(layout.getEntity(1, 1)) != keyBefore, turned);
    if (turned) {
        // The refreshed snapshot is what the content serialises to now, and the undo snapshot holds it.
        Entity* probe = layout.getEntity(2, 1);
        const uint64_t refreshed = LevelCells::contentKey(probe);
        LevelCells::saveEntityToEditorSnapshot(probe);
        EXPECT_EQ(LevelCells::contentKey(probe), refreshed);
        EXPECT_TRUE(view.isDirty());
        // The argument is a step relative to the present entry: 0 goes nowhere and returns false,
        // -1 returns to the painted state and 1 to the turned one. The entity is fetched through
        // the view again after each step, because `layout` and `probe` were looked up before it.
        EXPECT_FALSE(view.applyUndoSnapshot(0));
        ASSERT_TRUE(view.applyUndoSnapshot(-1));
        EXPECT_FLOAT_EQ(orientation(view.getCurrentLayer()->getEntity(2, 1)), 0.0f);
        ASSERT_TRUE(view.applyUndoSnapshot(1));
        EXPECT_FLOAT_EQ(orientation(view.getCurrentLayer()->getEntity(2, 1)), c.turn);
    }
}

// With both keys pressed in one frame, code 89 wins with -90; the turns are not summed to 0. A
// held key does not block the other: with 90 held, a fresh press of 89 still turns.
INSTANTIATE_TEST_SUITE_P(Presses, RotationKeys,
                         testing::Values(KeysCase{"LeftPressed", true, false, false, false, -90.0f},
                                         KeysCase{"RightPressed", false, false, true, false, 90.0f},
                                         KeysCase{"BothPressedTurnLeft", true, false, true, false, -90.0f},
                                         KeysCase{"LeftHeld", true, true, false, false, 0.0f},
                                         KeysCase{"RightHeldLeftPressed", true, false, true, true, -90.0f},
                                         KeysCase{"BothHeld", true, true, true, true, 0.0f},
                                         KeysCase{"Released", false, true, false, true, 0.0f},
                                         KeysCase{"Nothing", false, false, false, false, 0.0f}),
                         [](const testing::TestParamInfo<KeysCase>& info) { return info.param.name; });

TEST_F(EditorWorld, RotationNeedsACurrentViewWithAnActiveSelection) {
    EXPECT_FALSE(editor->rotateSelection(90.0f));
    LevelView& view = open("Idle");
    // A level is open but nothing is selected, so the call returns false and the history keeps its
    // single entry from opening.
    EXPECT_FALSE(editor->rotateSelection(90.0f));
    EXPECT_EQ(view.getUndoHistory().count(), 1u);
    // A selection reaching past the level is clipped to it.
    LevelCells::setCellFromPalette(*view.getCurrentLayer()->getCell(9, 9), 2, *view.getLevelPalette(), world, true);
    // The level is 10 by 10, so cells 0 to 9 remain in both directions and the content in the far
    // corner is still reached.
    view.setSelection({-5.0f, -5.0f}, {40.0f, 40.0f});
    EXPECT_TRUE(editor->rotateSelection(90.0f));
    EXPECT_FLOAT_EQ(view.getCurrentLayer()->getEntity(9, 9)->getComponent<TransformCpt>()->orientation, 90.0f);
    // The turn is added to the orientation already there: 90 + 90 = 180.
    EXPECT_TRUE(editor->rotateSelection(90.0f));
    EXPECT_FLOAT_EQ(view.getCurrentLayer()->getEntity(9, 9)->getComponent<TransformCpt>()->orientation, 180.0f);
}

// --- The meta state's editor ----------------------------------------------------------------------------

TEST(MetaStateEditor, TheProgramsFactoryMakesTheGamesEditor) {
    MetaEditor::setFactory(&BrovaEditor::create);
    std::unique_ptr<MetaEditor> made = MetaEditor::create();
    EXPECT_NE(dynamic_cast<BrovaEditor*>(made.get()), nullptr);
    MetaEditor::setFactory(nullptr);
    made = MetaEditor::create();
    // The cast gives null for another kind of MetaEditor and for a null result alike, so either
    // one passes.
    EXPECT_EQ(dynamic_cast<Editor*>(made.get()), nullptr);
}

} // namespace

namespace {

// The icon font: merged into a font of the preferences' size when it is shipped; otherwise the
// debug UI's font stays, with one line saying so.
TEST_F(EditorWorld, TheIconFontIsMergedWhenShippedAndOtherwiseTheDefaultFontStays) {
    Kesto::IPFileMgr files;
    KestoTest::ImGuiTestContext context;
    const int fonts = ImGui::GetIO().Fonts->Fonts.Size;
    testing::internal::CaptureStdout();
    BrovaEditor without;
    without.init(&world);
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_EQ(without.getFont(), nullptr);
    EXPECT_EQ(ImGui::GetIO().Fonts->Fonts.Size, fonts);
    EXPECT_NE(said.find("[editor] no icon font can be added from fonts/EditorIcons.ttf"), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1);

    std::filesystem::create_directories(m_root / "fonts");
    std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", m_root / "fonts/EditorIcons.ttf");
    BrovaEditor with;
    // The size has to be set before init, which makes the font from it.
    with.getPreferences().fontScale = 24;
    with.init(&world);
    ASSERT_NE(with.getFont(), nullptr);
    // Merging puts two sources into one ImFont, so the atlas grows by one font while
    // ConfigDataCount below is 2.
    EXPECT_EQ(ImGui::GetIO().Fonts->Fonts.Size, fonts + 1);
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    // Asking for the pixels makes ImGui build the atlas. That build fills in the font's size and
    // its ConfigData, so they are read after it.
    ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    EXPECT_NE(pixels, nullptr);
    EXPECT_FLOAT_EQ(with.getFont()->FontSize, 24.0f);
    ASSERT_EQ(with.getFont()->ConfigDataCount, 2);
    // Entry 1 is the merged source, added second. ImGui keeps a pointer to the glyph ranges and
    // does not copy them, so the array has to outlive the atlas.
    EXPECT_EQ(with.getFont()->ConfigData[1].GlyphRanges[0], 0xF000);
    EXPECT_EQ(with.getFont()->ConfigData[1].GlyphRanges[1], 0xF6AD);
}

} // namespace
