// The played road in a window: start-up, the first lesson left with Escape and Enter, and the
// quick-play battle, whose frame 5 s into play is kept as test-data/app/quickplay.png. The picture is
// more than the clear colour: the four HUD cartridges' colours are where the battle layout puts them,
// and the maze fills the middle of the screen.

#include "tests/support/PlayedRoad.h"
#include "tests/support/ShellScreenshot.h"

#include <gtest/gtest.h>
#include <lodepng.h>

#include <cstdlib>
#include <filesystem>
#include <string>

TEST(QuickplayWindow, FiveSecondsIntoTheBattleTheHudCartridgesAndTheMazeShow) {
    const char* binary = std::getenv("GULPER_BINARY_ROOT");
    const std::string root = std::string(binary ? binary : "/tmp") + "/test-data/app";
    const std::string data = root + "/quickplay-data";
    std::filesystem::remove_all(data);
    std::filesystem::create_directories(root);
    const std::string shot = root + "/quickplay.png";
    std::filesystem::remove(shot);

    ShellOptions options;
    std::string error;
    const char* argv[] = {"gulper"};
    parseCommandLine(1, argv, options, error);
    options.data = data;
    KestoTest::PlayedRoad road;
    road.shotPath = shot;
    road.loseFocusInBattle = false;
    road.frameLimit = 6000;
    const KestoTest::PlayedRoad::Result result = road.play(options);
    EXPECT_EQ(result.status, 0);
    ASSERT_TRUE(result.shotWritten) << result.log.substr(result.log.size() > 8000 ? result.log.size() - 8000 : 0);
    EXPECT_NE(result.log.find("launched in a window"), std::string::npos);

    KestoTest::ShotImage image;
    ASSERT_EQ(lodepng::decode(image.rgba, image.width, image.height, shot), 0u) << shot;
    // The battle layout's cartridges (360 x 120 units) are centred 80 units above the bottom, 615
    // and 175 units left and 265 and 705 units right of the middle of the 1080-unit-high screen;
    // each is sampled 150 units right of and 30 units below its centre, clear of its icon, name and
    // gauges.
    const float h = 1080.0f, w = h * float(image.width) / float(image.height);
    auto at = [w](float dx) { return (w * 0.5f + dx + 150.0f) / w; };
    const float y = (h - 80.0f + 30.0f) / h;
    KestoTest::expectPixels(image,
                            {
                                {"cartridge 1, red", at(-615.0f), y, 220, 50, 50},
                                {"cartridge 2, green", at(-175.0f), y, 50, 190, 70},
                                {"cartridge 3, blue", at(265.0f), y, 50, 90, 220},
                                {"cartridge 4, yellow", at(705.0f), y, 235, 200, 40},
                            },
                            12);

    // The maze: its corridors' ground stands out from the background seen at the left edge, and its
    // walls let the background through, over the middle of the screen.
    const unsigned char* background = image.at(0.02f, 0.3f);
    int differing = 0, sampled = 0;
    for (float fy = 0.2f; fy < 0.8f; fy += 0.01f) {
        for (float fx = 0.3f; fx < 0.7f; fx += 0.01f) {
            const unsigned char* p = image.at(fx, fy);
            differing += std::abs(p[0] - background[0]) + std::abs(p[1] - background[1]) + std::abs(p[2] - background[2]) > 60;
            ++sampled;
        }
    }
    EXPECT_GT(differing, sampled / 4) << "the maze's ground in the middle of the screen";
    EXPECT_LT(differing, sampled * 9 / 10) << "the background between the maze's corridors";
}
