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

#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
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
    const std::string folder = KestoTest::binaryRoot() + "/test-data/road-" + name;
    fs::remove_all(folder);
    KestoTest::PlayedRoad road;
    result = road.play(KestoTest::headlessOptions(folder));
    return folder;
}

// The second run of the same road runs in a process of its own (forked before anything starts), at
// the same time as the first; it hands back its end-of-game lines.
class SecondRun {
public:
    void start() {
        if (pipe(m_pipe) != 0) return;
        m_child = fork();
        if (m_child != 0) {
            close(m_pipe[1]);
            return;
        }
        close(m_pipe[0]);
        KestoTest::PlayedRoad::Result second;
        playToEnd("second", second);
        std::string out = std::to_string(second.status) + "\n";
        for (const std::string& end : second.ends) out += end + "\n";
        if (write(m_pipe[1], out.data(), out.size()) < 0) _exit(1);
        _exit(0);
    }
    // The run's exit status line, then its end lines.
    std::string wait() {
        std::string out;
        char buffer[512];
        ssize_t n = 0;
        while (m_child > 0 && (n = read(m_pipe[0], buffer, sizeof(buffer))) > 0) out.append(buffer, static_cast<size_t>(n));
        if (m_child > 0) waitpid(m_child, nullptr, 0);
        close(m_pipe[0]);
        return out;
    }

private:
    int m_pipe[2] = {-1, -1};
    pid_t m_child = -1;
};

TEST(PlayableRoad, FromStartUpThroughTheLessonAndABattleBackToTheMainMenuTwiceAlike) {
    SecondRun secondRun;
    secondRun.start();
    KestoTest::PlayedRoad::Result first;
    const std::string folder = playToEnd("first", first);
    EXPECT_EQ(first.status, 0);

    // Start-up to the lesson; out of it through its pause menu (Escape, Left to quit, Enter, Left to
    // yes, Enter); the quick-play road into play, the
    // battle's end and the way back.
    EXPECT_TRUE(followsInOrder(first.states, {"TITLE_SCREEN", "SAVESLOTS_SCREEN", "MAIN_MENU_TUTORIAL_SCREEN", "LEVEL_LOADING", "...",
                                              "LEARN_START_POPUP", "PLAYING_SOLO", "LEAVING_GAME", "MAIN_MENU_SCREEN",
                                              "GAME_SETUP_COUCH", "LEVEL_LOADING", "GAME_RESOURCES_LOADING",
                                              "WAITING_ALLPLAYERSREADY", "INITIALIZING_LEVEL", "READING_RULES",
                                              "AFTER_READING_RULES", "PLAYING_SOLO", "LEAVING_GAME", "MAIN_MENU_SCREEN"}))
        << first.log.substr(first.log.size() > 20000 ? first.log.size() - 20000 : 0);
    // The title waited for its press: one Enter led on to the save slots.
    EXPECT_EQ(first.titlePresses, 1);
    // One end of the game, won by a player.
    ASSERT_EQ(first.ends.size(), 1u) << first.log.substr(first.log.size() > 8000 ? first.log.size() - 8000 : 0);
    EXPECT_EQ(first.ends[0].rfind("[game] end of game: kind 0, slot ", 0), 0u) << first.ends[0];
    EXPECT_EQ(first.ends[0].find("slot -1"), std::string::npos) << first.ends[0];

    // Each arrow key turned player 1's character: its controls asked for the key's direction, it
    // moves that way and its tile changed.
    ASSERT_EQ(first.steers.size(), 4u);
    for (const KestoTest::PlayedRoad::Steer& s : first.steers) {
        EXPECT_EQ(s.wished, s.key) << "key " << int(s.key);
        EXPECT_EQ(s.motion, s.key) << "key " << int(s.key);
        EXPECT_NE(s.to, s.from) << "key " << int(s.key);
    }
    // The quick-play setup: Space gave player 1 the keyboard (with touch), Enter on the focused
    // "Go" filled the three other places with bots, and the level's loading followed 1500 ms later
    // from the click (the state changes at the frame after the launch request).
    EXPECT_EQ(first.launchDevices, (std::vector<int32_t>{9, 1, 1, 1}));
    EXPECT_GE(first.goToLoadingMs, 1500);
    EXPECT_LT(first.goToLoadingMs, 1600);
    // Player 1's marker shows its controller icon: touch and keyboard, player 1.
    EXPECT_EQ(first.markerIconKind, 9);
    EXPECT_TRUE(first.markerIconDrawn);
    EXPECT_EQ(first.markerIconPlayer, 1);

    // Focus lost paused the battle on the pause event; Escape resumed it.
    EXPECT_TRUE(first.pausedByFocus);
    EXPECT_TRUE(first.resumedByEscape);
    // Escape paused it through the pause menu, and Escape resumed it.
    EXPECT_TRUE(first.pausedByEscape);
    EXPECT_TRUE(first.resumedAgainByEscape);

    // What the run left in its documents folder.
    const std::string progression = readBytes(fs::path(folder) / "saveData.xml");
    for (const char* flag : {"m_hasTriedOutTutorial=\"true\"", "m_hasRedRules=\"true\"", "m_hasTriedQuickplay=\"true\""})
        EXPECT_NE(progression.find(flag), std::string::npos) << flag;
    EXPECT_NE(readBytes(fs::path(folder) / "saveExtra.xml").find("m_lastSaveSlotUsedBeforeACrash=\"0\""), std::string::npos);

    // The same road on its own fresh folder in another process ends the same way.
    std::string expected = "0\n";
    for (const std::string& end : first.ends) expected += end + "\n";
    EXPECT_EQ(secondRun.wait(), expected);
}

// Escape in the quick-play setup goes back to the main menu, with the setup saved.
TEST(PlayableRoad, EscapeInTheQuickPlaySetupLeadsBackToTheMainMenu) {
    const std::string folder = KestoTest::binaryRoot() + "/test-data/road-couch-escape";
    fs::remove_all(folder);
    KestoTest::PlayedRoad road;
    road.leaveCouchSetup = true;
    road.frameLimit = 4000;
    const KestoTest::PlayedRoad::Result result = road.play(KestoTest::headlessOptions(folder));
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(followsInOrder(result.states, {"MAIN_MENU_SCREEN", "GAME_SETUP_COUCH", "MAIN_MENU_SCREEN"}))
        << result.log.substr(result.log.size() > 8000 ? result.log.size() - 8000 : 0);
    EXPECT_TRUE(result.launchDevices.empty());
    EXPECT_TRUE(fs::exists(fs::path(folder) / "QuickPlayBattleSetup.xml"));
}

// A level of the resource tree is gone: quick play comes back to the main menu with the error in the
// log, and the program goes on to its normal end.
TEST(PlayableRoad, AMissingShippedLevelLeadsBackToTheMainMenu) {
    const std::string root = KestoTest::binaryRoot() + "/test-data/road-res-missing-levels";
    fs::remove_all(root);
    fs::create_directories(fs::path(root).parent_path());
    const char* source = std::getenv("GULPER_SOURCE_ROOT");
    fs::copy(fs::path(source ? source : ".") / "resIOS", root, fs::copy_options::recursive);
    // Every four-player arena is gone: whichever one the couch game draws is missing.
    for (const fs::directory_entry& e : fs::directory_iterator(fs::path(root) / "Levels/GameModes/Battle_Royal/4p"))
        if (e.path().extension() == ".lvl") fs::remove(e.path());
    const std::string folder = KestoTest::binaryRoot() + "/test-data/road-missing-levels";
    fs::remove_all(folder);
    KestoTest::PlayedRoad road;
    road.quitOnMainMenuAfterLoading = true;
    road.frameLimit = 4000;
    ShellOptions options = KestoTest::headlessOptions(folder);
    options.root = root + "/";
    const KestoTest::PlayedRoad::Result result = road.play(options);
    EXPECT_EQ(result.status, 0);
    // Straight back from the level's loading: no instantiation, no match.
    EXPECT_TRUE(followsInOrder(result.states, {"MAIN_MENU_SCREEN", "GAME_SETUP_COUCH", "LEVEL_LOADING", "MAIN_MENU_SCREEN"}));
    EXPECT_NE(result.log.find("cannot be played: back to the menus"), std::string::npos);
    EXPECT_TRUE(result.ends.empty());
    fs::remove_all(root);
}

} // namespace
