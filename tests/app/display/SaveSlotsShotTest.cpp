// The save slots and the what's-new pages in the real program, headless. A documents folder with
// one saved game in slot 1 (GOLD 2 in its league) and two empty slots: a second and a half into
// the save slots the frame is kept as test-data/menus/saveslots.png, and card 1 shows its saved
// look, the gold badge and the ink of its date, cards 2 and 3 the new-game look. A folder whose crash record
// names slot 1, saved by an older version: the slots are passed and a second and a half into the
// what's-new screen (whose slide waits for the one into the slots) the frame
// (test-data/menus/whatsnew.png) shows the first page's red picture and the green next button.

#include "tests/support/PlayedRoad.h"
#include "tests/support/ShellScreenshot.h"

#include <gtest/gtest.h>
#include <lodepng.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string root() {
    const char* binary = std::getenv("GULPER_BINARY_ROOT");
    return std::string(binary ? binary : "/tmp") + "/test-data/menus";
}

// A save file as the game writes it: the XML document and one zero byte.
void writeSave(const fs::path& path, const std::string& xml) {
    std::ofstream out(path, std::ios::binary);
    out << xml;
    out.put('\0');
}

void writeSlotOne(const fs::path& folder, int version) {
    fs::create_directories(folder);
    writeSave(folder / "saveData.xml",
              "<data m_version=\"" + std::to_string(version) +
                  "\" m_timePlayedInMilliSeconds__low__=\"3723000\" m_timePlayedInMilliSeconds__high__=\"0\" "
                  "m_hasSeenLogosOnce=\"true\" m_hasTriedOutTutorial=\"true\">\n"
                  "    <m_timeStamp year=\"2026\" month=\"2\" day=\"14\" hour=\"18\" minutes=\"30\" seconds=\"5\" />\n"
                  "</data>\n");
    writeSave(folder / "LeagueMgr.xml",
              "<data>\n    <m_currentLeague m_totalVictories=\"20\">\n"
              "        <m_ranking m_material=\"3\" m_rank=\"2\" />\n"
              "    </m_currentLeague>\n</data>\n");
}

// Runs the program headless on the folder until it has been shotAtMs in the state, and decodes
// the frame.
KestoTest::ShotImage shoot(const fs::path& folder, uint32_t state, const std::string& name) {
    const std::string shot = root() + "/" + name;
    fs::remove(shot);
    ShellOptions options;
    std::string error;
    const char* argv[] = {"gulper", "--headless"};
    parseCommandLine(2, argv, options, error);
    options.data = folder.string();
    KestoTest::PlayedRoad road;
    road.shotPath = shot;
    road.shotState = state;
    road.shotAtMs = 1500;
    road.frameLimit = 2000;
    const KestoTest::PlayedRoad::Result result = road.play(options);
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(result.shotWritten) << result.log.substr(result.log.size() > 6000 ? result.log.size() - 6000 : 0);
    KestoTest::ShotImage image;
    EXPECT_EQ(lodepng::decode(image.rgba, image.width, image.height, shot), 0u) << shot;
    return image;
}

// A point of the 1080-unit-high logical screen given from its middle, in fractions of the picture.
struct Screen {
    float w, h = 1080.0f;
    explicit Screen(const KestoTest::ShotImage& image) : w(1080.0f * float(image.width) / float(image.height)) {}
    KestoTest::ScreenPoint at(float dx, float dy) const { return KestoTest::ScreenPoint{(w * 0.5f + dx) / w, (h * 0.5f + dy) / h}; }
};

} // namespace

TEST(SaveSlotsShot, CardOneShowsItsGameAndBadgeTheOthersANewGame) {
    const fs::path folder = root() + "/saveslots-data";
    fs::remove_all(folder);
    writeSlotOne(folder, 9);
    const KestoTest::ShotImage image = shoot(folder, MetaStateMgr::SAVESLOTS_SCREEN, "saveslots.png");
    ASSERT_GT(image.width, 0u);
    const Screen screen(image);
    // The cards stand 620 units apart around the middle, 30 units above it: the badge 70 units
    // below a card's centre, the date 140 units above it; the looks are sampled 180 units right of
    // and 100 units below the centre, clear of the texts and the badge.
    const KestoTest::ScreenPoint badge = screen.at(-620.0f, 40.0f), saved = screen.at(-440.0f, 70.0f);
    const KestoTest::ScreenPoint card2 = screen.at(180.0f, 70.0f), card3 = screen.at(800.0f, 70.0f);
    KestoTest::expectPixels(image,
                            {
                                {"card 1, the gold badge", badge.fx, badge.fy, 250, 220, 30},
                                {"card 1, the saved look", saved.fx, saved.fy, 24, 32, 120},
                                {"card 2, the new-game look", card2.fx, card2.fy, 52, 24, 80},
                                {"card 3, the new-game look", card3.fx, card3.fy, 52, 24, 80},
                            },
                            12);
    // The date's ink: light pixels in the middle of its line on card 1.
    EXPECT_TRUE(KestoTest::anyNear(image, screen.at(-620.0f, -170.0f), 40,
                                   [](int r, int g, int b) { return r > 200 && g > 200 && b > 200; }));
    // Card 2's date line holds the new-game text instead, over its own look.
    EXPECT_TRUE(KestoTest::anyNear(image, screen.at(0.0f, -170.0f), 40,
                                   [](int r, int g, int b) { return r > 200 && g > 200 && b > 200; }));
}

TEST(SaveSlotsShot, AnOlderSlotTakenAfterACrashShowsTheFirstWhatsNewPage) {
    const fs::path folder = root() + "/whatsnew-data";
    fs::remove_all(folder);
    writeSlotOne(folder, 8);
    writeSave(folder / "saveExtra.xml", "<data m_version=\"9\" m_lastSaveSlotUsedBeforeACrash=\"1\" />\n");
    const KestoTest::ShotImage image = shoot(folder, MetaStateMgr::WHATS_NEW, "whatsnew.png");
    ASSERT_GT(image.width, 0u);
    const Screen screen(image);
    // The picture: 900 x 420 units, 120 units above the middle; sampled off its centre, away from
    // any text.
    const KestoTest::ScreenPoint picture = screen.at(-300.0f, -90.0f), next = screen.at(420.0f, 440.0f);
    KestoTest::expectPixels(image,
                            {
                                {"page 1's picture, red", picture.fx, picture.fy, 230, 40, 40},
                                {"the next button, green", next.fx, next.fy, 40, 200, 60},
                            },
                            12);
}
