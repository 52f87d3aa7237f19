// The editor's settings files: the preferences' file form with its defaults, what reading keeps
// and brings into range, Reset and the layout's Reset Layout.

#include "editor/EditorPreferences.h"
#include "engine/files/FileMgr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Checks the settings objects by writing and reading real files in a temporary folder that stands
// in for the file manager's root. A test either saves and inspects the raw text, or writes text by
// hand, loads it into a fresh object and compares the outcome with a default-built one. The file
// manager's root is shared state, so the fixture redirects it before each test and puts it back
// afterwards. The helpers here compare colours and whole preference sets.
void expectColour(const EditorColour& c, float r, float g, float b) {
    EXPECT_FLOAT_EQ(c.r, r);
    EXPECT_FLOAT_EQ(c.g, g);
    EXPECT_FLOAT_EQ(c.b, b);
    EXPECT_FLOAT_EQ(c.a, 1.0f);
}

// Compares exactly, with no tolerance, so a component that is not a number makes two colours
// differ even when both hold it.
bool sameColour(const EditorColour& a, const EditorColour& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// Covers the nine colours and the four numbers. A preference added later has to be added here too,
// or the tests below will not notice when it is lost or changed. The floats must match exactly, so
// a value such as 1.1 has to come back from its text as the same float.
bool samePreferences(const EditorPreferences& a, const EditorPreferences& b) {
    return sameColour(a.bgColor, b.bgColor) && sameColour(a.cellColor, b.cellColor) && sameColour(a.gridColor, b.gridColor) &&
           sameColour(a.highlightColor, b.highlightColor) && sameColour(a.selectionBorderColor, b.selectionBorderColor) &&
           sameColour(a.highlightTriggersColor, b.highlightTriggersColor) &&
           sameColour(a.highlightReceiversColor, b.highlightReceiversColor) &&
           sameColour(a.highlightManagerColor, b.highlightManagerColor) &&
           sameColour(a.highlightProviderColor, b.highlightProviderColor) && a.backupPeriodMinutes == b.backupPeriodMinutes &&
           a.cameraSpeedFactor == b.cameraSpeedFactor && a.cameraZoomFactor == b.cameraZoomFactor && a.fontScale == b.fontScale;
}

class SettingsFiles : public testing::Test {
protected:
    void SetUp() override {
        m_savedRoot = Kesto::FileMgr::getRoot();
        // The test's name is part of the folder's name, so different tests of this fixture can run
        // at the same time without sharing files.
        m_root = std::filesystem::temp_directory_path() /
                 ("gulper_prefs_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what an interrupted earlier run may have left, so a stale file cannot be read as
        // this test's own.
        std::filesystem::remove_all(m_root);
        std::filesystem::create_directories(m_root);
        Kesto::FileMgr::setRoot((m_root.string() + "/").c_str());
    }
    void TearDown() override {
        // The root is put back before the folder is deleted, so the file manager is not left
        // pointing at a folder that is gone.
        Kesto::FileMgr::setRoot(m_savedRoot.c_str());
        std::filesystem::remove_all(m_root);
    }
    std::filesystem::path m_root;
    // A copy of the root in use before the test, kept for TearDown.
    std::string m_savedRoot;
};

} // namespace

TEST_F(SettingsFiles, TheDefaultsAreWrittenAsPrefsWithTheirColoursAndReadBackEqual) {
    EditorPreferences defaults;
    ASSERT_TRUE(defaults.save());
    std::ifstream in(m_root / "EditorPreferences.xml", std::ios::binary);
    // Reads the whole file as bytes, including the zero byte at its end.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\0');
    EXPECT_EQ(std::strlen(text.c_str()), text.size() - 1); // one zero byte, at the end
    // Position 0 means that nothing, not even an XML declaration, comes before the root element;
    // the attributes must also stand in this order.
    EXPECT_EQ(text.find("<prefs CameraSpeedFactor=\"2\" CameraZoomFactor=\"1.1\" FontScale=\"18\" backupPeriodMinutes=\"5\">"), 0u)
        << text;
    const size_t bg = text.find("<bgColor>");
    ASSERT_NE(bg, std::string::npos);
    const size_t values = text.find("<ELEMENT value=\"0.1\" />", bg);
    EXPECT_NE(values, std::string::npos);
    // The 0.2 has to come before the next colour opens, so it belongs to bgColor. If it were
    // missing, find would give npos, the largest value, and the comparison would fail.
    EXPECT_LT(text.find("<ELEMENT value=\"0.2\" />", bg), text.find("<cellColor>"));
    size_t at = bg;
    // These are the keys as the file spells them, including the capital L in the last two. Each
    // search starts at the previous key's position, so a key written too early is not found.
    for (const char* key : {"cellColor", "gridColor", "HighlightColor", "SelectionBorderColor", "HighlightTriggersColor",
                            "HighlightReceiversColor", "HighLightMerciManagerColor", "HighLightRemerciableProviderColor"}) {
        const size_t next = text.find(std::string("<") + key + ">", at);
        EXPECT_NE(next, std::string::npos) << key;
        EXPECT_GT(next, at) << key << " in order";
        at = next;
    }

    EditorPreferences read;
    // Two values are moved off their defaults first, so the equality below shows that reading
    // really set them.
    read.bgColor = {0.5f, 0.5f, 0.5f, 1.0f};
    read.fontScale = 30;
    ASSERT_TRUE(read.load());
    EXPECT_TRUE(samePreferences(read, defaults));
    expectColour(read.selectionBorderColor, 1.0f, 0.85f, 0.0f);
}

// What a file changes in preferences that hold their defaults.
TEST_F(SettingsFiles, ReadingKeepsWhatIsMissingAndBringsValuesIntoTheirRanges) {
    // Each row gives a file's text, the result load must return and a check of the values
    // afterwards. The second row's root element is named x and is still read, so the root's name
    // does not matter.
    const struct {
        const char* name;
        const char* text;
        bool read;
        // A plain function pointer, so the rows' lambdas cannot capture anything; each builds what
        // it compares with.
        void (*expect)(const EditorPreferences&);
    } rows[] = {
        {"font size alone", "<prefs FontScale=\"24\"/>", true,
         [](const EditorPreferences& p) {
             EditorPreferences expected;
             expected.fontScale = 24;
             EXPECT_TRUE(samePreferences(p, expected));
         }},
        {"four components give the first three",
         "<x><bgColor><ELEMENT value=\"0.3\"/><ELEMENT value=\"0.4\"/><ELEMENT value=\"0.5\"/><ELEMENT value=\"0.9\"/></bgColor></x>", true,
         [](const EditorPreferences& p) { expectColour(p.bgColor, 0.3f, 0.4f, 0.5f); }},
        {"a shorter colour sets fewer", "<prefs><gridColor><ELEMENT value=\"0.5\"/></gridColor></prefs>", true,
         [](const EditorPreferences& p) { expectColour(p.gridColor, 0.5f, 0.0f, 0.0f); }},
        {"beyond the controls", "<prefs CameraSpeedFactor=\"9\" CameraZoomFactor=\"0.5\" FontScale=\"500\" backupPeriodMinutes=\"0\"/>", true,
         [](const EditorPreferences& p) {
             // Values outside a range go to its nearest end: speed 9 becomes 3, zoom 0.5 becomes
             // 1.1 and a backup period of 0 becomes 1 minute.
             EXPECT_FLOAT_EQ(p.cameraSpeedFactor, 3.0f);
             EXPECT_FLOAT_EQ(p.cameraZoomFactor, 1.1f);
             EXPECT_EQ(p.fontScale, EditorPreferences::kMaxFontScale);
             EXPECT_EQ(p.backupPeriodMinutes, 1);
         }},
        {"below the controls", "<prefs CameraSpeedFactor=\"-4\" CameraZoomFactor=\"7\" FontScale=\"-3\" backupPeriodMinutes=\"-60\"/>", true,
         [](const EditorPreferences& p) {
             // The opposite ends: speed -4 becomes 1 and zoom 7 becomes 1.5, so with the row above
             // the ranges are 1 to 3 and 1.1 to 1.5.
             EXPECT_FLOAT_EQ(p.cameraSpeedFactor, 1.0f);
             EXPECT_FLOAT_EQ(p.cameraZoomFactor, 1.5f);
             EXPECT_EQ(p.fontScale, EditorPreferences::kMinFontScale);
             EXPECT_EQ(p.backupPeriodMinutes, 1);
         }},
        {"not a number", "<prefs CameraSpeedFactor=\"nan\" CameraZoomFactor=\"nan\"><cellColor><ELEMENT value=\"nan\"/></cellColor></prefs>", true,
         [](const EditorPreferences& p) {
             // A nan has no nearest end, so the default stays, for attributes and for a colour's
             // component alike.
             EXPECT_FLOAT_EQ(p.cameraSpeedFactor, 2.0f);
             EXPECT_FLOAT_EQ(p.cameraZoomFactor, 1.1f);
             expectColour(p.cellColor, 0.1f, 0.1f, 0.2f);
         }},
        {"malformed", "<prefs FontScale=\"24\"", false, [](const EditorPreferences& p) { EXPECT_TRUE(samePreferences(p, EditorPreferences())); }},
        {"empty", "", false, [](const EditorPreferences& p) { EXPECT_TRUE(samePreferences(p, EditorPreferences())); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // load opens the file; truncating removes the previous row's text.
        std::ofstream(m_root / "EditorPreferences.xml", std::ios::binary | std::ios::trunc) << row.text;
        EditorPreferences preferences;
        EXPECT_EQ(preferences.load(), row.read);
        row.expect(preferences);
    }
}

TEST_F(SettingsFiles, AMissingOrUnwritableFileLeavesTheValuesAndIsReported) {
    EditorPreferences preferences;
    // 20 is not the default of 18, so a failed load that reset the values would show.
    preferences.fontScale = 20;
    EXPECT_FALSE(preferences.load("Missing.xml"));
    EXPECT_EQ(preferences.fontScale, 20);
    // A folder that already has the file's name makes the save fail.
    std::filesystem::create_directories(m_root / "Blocked.xml");
    EXPECT_FALSE(preferences.save("Blocked.xml"));
    // A path that climbs out of the root is refused, and the next check confirms that nothing was
    // written beside the test's folder.
    EXPECT_FALSE(preferences.save("../Outside.xml"));
    EXPECT_FALSE(std::filesystem::exists(m_root.parent_path() / "Outside.xml"));
}

TEST_F(SettingsFiles, ResetKeepsTheBackupPeriodAndResetLayoutKeepsTheSize) {
    EditorPreferences preferences;
    preferences.backupPeriodMinutes = 10;
    preferences.cameraSpeedFactor = 3.0f;
    preferences.fontScale = 30;
    preferences.gridColor = {1.0f, 1.0f, 1.0f, 1.0f};
    preferences.resetToDefaults();
    EditorPreferences expected;
    // Only the backup period survives the reset: speed, font size and grid colour, all changed
    // above, must be back at their defaults.
    expected.backupPeriodMinutes = 10;
    EXPECT_TRUE(samePreferences(preferences, expected));

    std::ofstream(m_root / "EditorLayout.xml", std::ios::binary)
        << "<layout WindowSizeW=\"800\" WindowSizeH=\"600\" WindowPositionX=\"40\" WindowPositionY=\"30\"/>";
    EditorLayout layout;
    ASSERT_TRUE(layout.load());
    // Shows that the position was read from the file, so the zeros below come from resetPosition
    // and not from a load that set nothing.
    EXPECT_EQ(layout.windowPositionX, 40);
    layout.resetPosition();
    EXPECT_EQ(layout.windowPositionX, 0);
    EXPECT_EQ(layout.windowPositionY, 0);
    EXPECT_EQ(layout.windowSizeW, 800);
    EXPECT_EQ(layout.windowSizeH, 600);
}
