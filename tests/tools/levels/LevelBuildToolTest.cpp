/*
 * Feeds small maze sources to the level build tool as a separate process and judges it by its exit
 * status, its messages and the files it leaves. The fixture gives each test its own folder with a
 * resource root and a maze folder; a test writes a source with maze(), then calls run(). Refused
 * sources must leave no levels behind, while the output of a good one is loaded again through
 * ContentCheck and its counts are compared with the maze drawn in the test.
 */
#include "tests/tools/levels/ContentChecks.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace fs = std::filesystem;

namespace {

// Runs the level build tool on maze sources written into a fresh folder, over a resource root that
// holds a copy of the shipped templates and layouts.
class LevelBuildTool : public testing::Test {
protected:
    void SetUp() override {
        const char* source = std::getenv("GULPER_SOURCE_ROOT");
        const char* binary = std::getenv("GULPER_BINARY_ROOT");
        ASSERT_NE(binary, nullptr) << "GULPER_BINARY_ROOT is not set";
        tool = fs::path(binary) / "tools/levels/level_build";
        // Below the build's own folder: builds of other checkouts run this test at the same time.
        base = fs::path(binary) / "test-data" /
               ("level_build_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Files from an earlier run would otherwise count as output of this one.
        fs::remove_all(base);
        root = base / "res";
        mazes = base / "mazes";
        fs::create_directories(mazes);
        fs::create_directories(root);
        const fs::path shipped = fs::path(source ? source : ".") / "resIOS";
        fs::copy(shipped / "GD", root / "GD", fs::copy_options::recursive);
        fs::copy(shipped / "LD", root / "LD", fs::copy_options::recursive);
    }
    void TearDown() override { fs::remove_all(base); }

    void maze(const std::string& name, const std::string& text) { std::ofstream(mazes / name, std::ios::binary) << text; }
    // The tool's exit status; its messages in output.
    int run(std::string& output) {
        // The message text is added to output, so a caller passes an empty string for each run.
        // The quotes keep paths with spaces whole.
        const std::string command = "ASAN_OPTIONS=detect_leaks=0 '" + tool.string() + "' '" + root.string() + "' '" +
                                    mazes.string() + "' '" + (base / "stamp").string() + "' 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) return -1;
        char buffer[512];
        while (fgets(buffer, sizeof buffer, pipe)) output += buffer;
        const int status = pclose(pipe);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path tool, base, root, mazes;
};

const char* const kHeader = "name: Small\nmode: battle\nsize: 7 5\nmirror: both\nplayers: 2 4\ngrid:\n";

TEST_F(LevelBuildTool, BadSourcesAreRefusedWithTheirFileAndReason) {
    const struct {
        const char* grid;
        const char* message;
    } cases[] = {
        {"####\nW1..\n#.#Z\n", "Small.maze:9: unknown cell character 'Z'"},
        {"####\n#1..\n#.#\n", "grid row 2 has 3 cells, 4 expected"},
        {"####\n#11.\n#.#.\n", "a mirrored quarter holds one '1' off the centre lines"},
        {"W###\n#1..\n#.#.\n", "wormhole at (0, 0) is not on one border"},
        {"####\n#...\n#.#.\n", "0 spawn points for 2 players"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.grid);
        // Each case overwrites the same file, so the tool sees one source at a time.
        maze("Small.maze", std::string(kHeader) + c.grid);
        std::string output;
        EXPECT_EQ(run(output), 1);
        EXPECT_NE(output.find(c.message), std::string::npos) << output;
        // SetUp copies only GD and LD, so a Levels folder could come only from the tool.
        EXPECT_FALSE(fs::exists(root / "Levels")) << "nothing is written for a refused source";
    }
}

TEST_F(LevelBuildTool, AGoodSourceBuildsOneLevelPerPlayerCountThatTheGameLoads) {
    // Mirrored, the middle rows are "W1...1W", "#.#.#.#" and "W1...1W": four wormholes and 5 + 3 +
    // 5 = 13 other floor cells, four of them spawn points.
    maze("Small.maze", std::string(kHeader) + "####\nW1..\n#.#.\n");
    std::string output;
    ASSERT_EQ(run(output), 0) << output;
    EXPECT_NE(output.find("2 levels from 1 maze sources"), std::string::npos) << output;
    // Declared before content, so it still exists while content loads its libraries and when
    // content is destroyed.
    Kesto::IPFileMgr files;
    ContentCheck::ContentWorld content(root);
    for (int players : {2, 4}) {
        const std::string path = "Levels/GameModes/Battle_Royal/" + std::to_string(players) + "p/Small.lvl";
        SCOPED_TRACE(path);
        ContentCheck::LevelFacts facts;
        const std::vector<std::string> problems = ContentCheck::levelProblems(*content.world, path, facts);
        // The message is evaluated only on failure, so front() is not called on an empty list.
        EXPECT_TRUE(problems.empty()) << problems.front();
        EXPECT_EQ(facts.width, 7);
        EXPECT_EQ(facts.height, 5);
        EXPECT_EQ(facts.spawns, players);
        EXPECT_EQ(facts.wormholes, 4);
        // Thirteen floor cells besides the wormholes; spawn points left out for two players hold dots.
        EXPECT_EQ(facts.dots, 13 - players);
        EXPECT_TRUE(fs::exists(root / ("Levels/GameModes/Battle_Royal/" + std::to_string(players) + "p/Small.md")));
    }
}

} // namespace
