// The program played end to end on a fresh documents folder: start-up, title and save slots, the
// first lesson left through its pause menu, a quick-play battle against three bots steered from
// the keyboard, focus lost and regained in it, its end, the way back to the main menu and a quit.

#include "tests/support/PlayedRoad.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string binaryRoot() {
    const char* root = std::getenv("GULPER_BINARY_ROOT");
    return root ? root : "/tmp";
}

ShellOptions headless(const std::string& folder) {
    ShellOptions o;
    std::string error;
    const char* argv[] = {"gulper", "--headless"};
    parseCommandLine(2, argv, o, error);
    o.data = folder;
    return o;
}

std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The states of the result from the first occurrence of `first` on.
std::vector<std::string> from(const std::vector<std::string>& states, const std::string& first, size_t start = 0) {
    auto it = std::find(states.begin() + static_cast<long>(std::min(start, states.size())), states.end(), first);
    return std::vector<std::string>(it, states.end());
}

// `wanted` appears in `states` from somewhere on, each entry right after the previous one unless a
// "..." stands between them.
bool followsInOrder(const std::vector<std::string>& states, const std::vector<std::string>& wanted) {
    size_t at = 0;
    bool skip = true;
    for (const std::string& w : wanted) {
        if (w == "...") {
            skip = true;
            continue;
        }
        if (skip) {
            while (at < states.size() && states[at] != w) ++at;
        }
        if (at >= states.size() || states[at] != w) return false;
        ++at;
        skip = false;
    }
    return true;
}

std::string playToEnd(const std::string& name, KestoTest::PlayedRoad::Result& result) {
    const std::string folder = binaryRoot() + "/test-data/road-" + name;
    fs::remove_all(folder);
    KestoTest::PlayedRoad road;
    result = road.play(headless(folder));
    return folder;
}

TEST(PlayableRoad, FromStartUpThroughTheLessonAndABattleBackToTheMainMenuTwiceWithTheSameWinner) {
    KestoTest::PlayedRoad::Result first;
    const std::string folder = playToEnd("first", first);
    EXPECT_EQ(first.status, 0);

    // Start-up to the lesson; out of it with Escape and Enter; the quick-play road into play.
    EXPECT_TRUE(followsInOrder(first.states, {"TITLE_SCREEN", "SAVESLOTS_SCREEN", "MAIN_MENU_TUTORIAL_SCREEN", "LEVEL_LOADING", "...",
                                              "LEARN_START_POPUP", "PLAYING_SOLO", "LEAVING_GAME", "MAIN_MENU_SCREEN",
                                              "GAME_SETUP_COUCH", "LEVEL_LOADING", "GAME_RESOURCES_LOADING",
                                              "WAITING_ALLPLAYERSREADY", "INITIALIZING_LEVEL", "READING_RULES",
                                              "AFTER_READING_RULES", "PLAYING_SOLO", "LEAVING_GAME", "MAIN_MENU_SCREEN"}))
        << first.log.substr(first.log.size() > 20000 ? first.log.size() - 20000 : 0);
    // The battle's last states: it ended, was left, and the run quit from the main menu.
    const std::vector<std::string> battle = from(first.states, "READING_RULES");
    EXPECT_EQ(battle, (std::vector<std::string>{"READING_RULES", "AFTER_READING_RULES", "PLAYING_SOLO", "LEAVING_GAME", "MAIN_MENU_SCREEN"}));

    // One end, with a winner.
    ASSERT_EQ(first.ends.size(), 1u) << first.log.substr(first.log.size() > 8000 ? first.log.size() - 8000 : 0);
    EXPECT_EQ(first.ends[0].rfind("[game] end of game: kind 0, slot ", 0), 0u) << first.ends[0];
    EXPECT_EQ(first.ends[0].find("slot -1"), std::string::npos) << first.ends[0];

    // Each arrow key turned player 1's character its way and took it off its tile.
    ASSERT_EQ(first.steers.size(), 4u);
    for (const KestoTest::PlayedRoad::Steer& s : first.steers) {
        EXPECT_EQ(s.motion, s.key) << "key " << int(s.key);
        EXPECT_NE(s.to, s.from) << "key " << int(s.key);
    }
    // Focus lost paused the battle on the pause event; Escape resumed it.
    EXPECT_TRUE(first.pausedByFocus);
    EXPECT_TRUE(first.resumedByEscape);

    // What the run left in its documents folder.
    const std::string progression = readBytes(fs::path(folder) / "saveData.xml");
    for (const char* flag : {"m_hasTriedOutTutorial=\"true\"", "m_hasRedRules=\"true\"", "m_hasTriedQuickplay=\"true\""})
        EXPECT_NE(progression.find(flag), std::string::npos) << flag;
    EXPECT_NE(readBytes(fs::path(folder) / "saveExtra.xml").find("m_lastSaveSlotUsedBeforeACrash=\"0\""), std::string::npos);

    // The same road again on its own fresh folder: the same winner.
    KestoTest::PlayedRoad::Result second;
    playToEnd("second", second);
    EXPECT_EQ(second.status, 0);
    EXPECT_EQ(second.ends, first.ends);
}

// A level of the resource tree is gone: quick play comes back to the main menu with the error in the
// log, and the program goes on to its normal end.
TEST(PlayableRoad, AMissingShippedLevelLeadsBackToTheMainMenu) {
    const std::string root = binaryRoot() + "/test-data/road-res-missing-levels";
    fs::remove_all(root);
    fs::create_directories(fs::path(root).parent_path());
    const char* source = std::getenv("GULPER_SOURCE_ROOT");
    fs::copy(fs::path(source ? source : ".") / "resIOS", root, fs::copy_options::recursive);
    // Every four-player arena is gone: whichever one the couch game draws is missing.
    for (const fs::directory_entry& e : fs::directory_iterator(fs::path(root) / "Levels/GameModes/Battle_Royal/4p"))
        if (e.path().extension() == ".lvl") fs::remove(e.path());
    const std::string folder = binaryRoot() + "/test-data/road-missing-levels";
    fs::remove_all(folder);
    KestoTest::PlayedRoad road;
    road.quitOnMainMenuAfterLoading = true;
    road.frameLimit = 4000;
    ShellOptions options = headless(folder);
    options.root = root + "/";
    const KestoTest::PlayedRoad::Result result = road.play(options);
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(followsInOrder(result.states, {"MAIN_MENU_SCREEN", "GAME_SETUP_COUCH", "LEVEL_LOADING", "MAIN_MENU_SCREEN"}));
    EXPECT_EQ(std::count(result.states.begin(), result.states.end(), "GAME_RESOURCES_LOADING"), 1) << "the lesson's only";
    EXPECT_NE(result.log.find("cannot be played: back to the menus"), std::string::npos);
    EXPECT_TRUE(result.ends.empty());
    fs::remove_all(root);
}

} // namespace
