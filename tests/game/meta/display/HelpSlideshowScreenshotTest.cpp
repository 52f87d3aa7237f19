// The ghosts help drawn by the real program, headless, on a fresh documents folder, kept as
// test-data/menus/help_ghosts.png: the first card fills the slideshow's view (its red picture on
// its navy panel, none of the next card's green picture or dark green panel), six
// dots with the first one yellow (the current page) and five grey, and the page title's ink.

#include "game/meta/MetaStateMgr.h"
#include "game/meta/MetaMenu.h"
#include "game/playerdata/SaveGame.h"
#include "game/playerdata/UserData.h"
#include "tests/support/PlayedRoad.h"
#include "tests/support/ShellScreenshot.h"

#include <gtest/gtest.h>
#include <lodepng.h>

#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <filesystem>
#include <string>

namespace {

// Places on the 1080-unit-high screen, from its centre, as fractions of the picture.
struct Units {
    float w, h;
    float fx(float x) const { return 0.5f + x / w; }
    float fy(float y) const { return 0.5f + y / h; }
};

Units unitsOf(const KestoTest::ShotImage& image) {
    return {1080.0f * float(image.width) / float(image.height), 1080.0f};
}

// The picture colours of the shared atlas the help pages are drawn from.
bool red(int r, int g, int b) { return r > 180 && g < 90 && b < 90; }
bool green(int r, int g, int b) { return g > 150 && r < 120 && b < 120; }
bool orange(int r, int g, int b) { return r > 220 && g > 120 && g < 180 && b < 60; }
bool yellow(int r, int g, int b) { return r > 200 && g > 160 && b < 110; }
bool grey(int r, int g, int b) { return r > 70 && r < 140 && g > 70 && g < 140 && b > 80 && b < 160 && std::abs(r - g) < 25; }
bool near(int r, int g, int b, int R, int G, int B) { return std::abs(r - R) < 8 && std::abs(g - G) < 8 && std::abs(b - B) < 8; }
bool navy(int r, int g, int b) { return near(r, g, b, 16, 22, 72); }
bool darkGreen(int r, int g, int b) { return near(r, g, b, 18, 62, 34); }
bool bright(int r, int g, int b) { return r > 200 && g > 200 && b > 200; }

template <class Test>
int countIn(const KestoTest::ShotImage& image, float x0, float y0, float x1, float y1, Test test) {
    int count = 0;
    for (unsigned y = unsigned(y0 * float(image.height)); y < unsigned(y1 * float(image.height)); ++y)
        for (unsigned x = unsigned(x0 * float(image.width)); x < unsigned(x1 * float(image.width)); ++x) {
            const unsigned char* c = &image.rgba[(size_t(y) * image.width + x) * 4];
            if (test(int(c[0]), int(c[1]), int(c[2]))) ++count;
        }
    return count;
}

TEST(HelpSlideshowScreenshot, TheGhostsHelpShowsItsFirstCardSixDotsAndItsTitle) {
    const char* binary = std::getenv("GULPER_BINARY_ROOT");
    const std::string root = std::string(binary ? binary : "/tmp") + "/test-data/menus";
    const std::string data = root + "/help_ghosts-data";
    std::filesystem::remove_all(data);
    std::filesystem::create_directories(root);
    const std::string shot = root + "/help_ghosts.png";
    std::filesystem::remove(shot);

    ShellOptions options;
    std::string error;
    const char* argv[] = {"gulper", "--headless"};
    parseCommandLine(2, argv, options, error);
    options.data = data;
    KestoTest::PlayedRoad road;
    road.shotPath = shot;
    road.shotState = MetaStateMgr::POWERDOWN_DESCRIPTION;
    road.shotAtMs = 1500; // the slide in is over
    road.frameLimit = 2000;
    road.titlePressMs = 1000000; // the title is not pressed: the help is asked for from it
    road.extra = [](MetaStateMgr& meta, uint64_t) {
        // As from the couch setup's settings: an offline game.
        if (meta.getCurrentState() == MetaStateMgr::TITLE_SCREEN && meta.getTimeInState() >= 500) {
            UserData::get().m_online.online = 0;
            meta.setNextState(MetaStateMgr::POWERDOWN_DESCRIPTION);
        }
    };
    const KestoTest::PlayedRoad::Result result = road.play(options);
    EXPECT_EQ(result.status, 0);
    ASSERT_TRUE(result.shotWritten) << result.log.substr(result.log.size() > 8000 ? result.log.size() - 8000 : 0);
    KestoTest::ShotImage image;
    ASSERT_EQ(lodepng::decode(image.rgba, image.width, image.height, shot), 0u) << shot;
    const Units u = unitsOf(image);

    // The view: 800 x 400 units, 20 units above the middle. The first card's red picture (200 x
    // 200 units, 270 units left of the card's middle) on its navy panel; none of the next card's
    // green picture or dark green panel.
    const float x0 = u.fx(-400.0f), y0 = u.fy(-220.0f), x1 = u.fx(400.0f), y1 = u.fy(180.0f);
    EXPECT_GT(countIn(image, u.fx(-350.0f), u.fy(-100.0f), u.fx(-190.0f), u.fy(60.0f), red), 1000);
    EXPECT_GT(countIn(image, x0, y0, x1, y1, navy), 5000);
    EXPECT_EQ(countIn(image, x0, y0, x1, y1, green), 0) << "the next card's picture";
    EXPECT_EQ(countIn(image, x0, y0, x1, y1, darkGreen), 0) << "the next card's panel";

    // Six dots 80 units apart, 260 units below the middle: the first yellow, the others grey.
    const float dotsY = 260.0f;
    EXPECT_TRUE(KestoTest::anyNear(image, {u.fx(-240.0f), u.fy(dotsY)}, 2, yellow)) << "first dot";
    for (int i = 1; i < 6; ++i) {
        EXPECT_TRUE(KestoTest::anyNear(image, {u.fx(-240.0f + 80.0f * i), u.fy(dotsY)}, 2, grey)) << "dot " << i;
        EXPECT_FALSE(KestoTest::anyNear(image, {u.fx(-240.0f + 80.0f * i), u.fy(dotsY)}, 2, yellow)) << "dot " << i;
    }
    // The page title: ink in its box above the slideshow.
    EXPECT_GT(countIn(image, u.fx(-700.0f), u.fy(-460.0f), u.fx(700.0f), u.fy(-340.0f), bright), 200);
}

// The league help as a fresh profile meets it: the road from start-up (the title, the save slots and
// the first lesson, by keyboard) reaches the main menu, whose battle arena leads to the league help
// before the first arena game, kept as test-data/menus/help_league.png: the continue button (green,
// focused) and no back button, the first card's picture and the three dots.
TEST(HelpSlideshowScreenshot, TheArenaOnAFreshProfileShowsTheLeagueHelpWithItsContinueButton) {
    const char* binary = std::getenv("GULPER_BINARY_ROOT");
    const std::string root = std::string(binary ? binary : "/tmp") + "/test-data/menus";
    const std::string data = root + "/help_league-data";
    std::filesystem::remove_all(data);
    std::filesystem::create_directories(root);
    const std::string shot = root + "/help_league.png";
    std::filesystem::remove(shot);

    ShellOptions options;
    std::string error;
    const char* argv[] = {"gulper", "--headless"};
    parseCommandLine(2, argv, options, error);
    options.data = data;
    KestoTest::PlayedRoad road;
    road.shotPath = shot;
    road.shotState = MetaStateMgr::LEAGUE_HELP_MENU;
    road.shotAtMs = 1500;
    road.frameLimit = 12000;
    // The main menu's stand-in asks for a quick play as soon as it shows: its battle-arena card's
    // way (the league help, opened from the main menu, before the first arena game) is taken instead.
    road.extra = [](MetaStateMgr& meta, uint64_t) {
        if (meta.getCurrentState() != MetaStateMgr::MAIN_MENU_SCREEN) return;
        if (SaveGame::get().getProgression().m_hasTriedLeague) return;
        if (MetaMenu* help = meta.getMenu(MetaStateMgr::kLeagueHelpMenu)) help->m_openedFrom = false;
        meta.setNextState(MetaStateMgr::LEAGUE_HELP_MENU);
    };
    const KestoTest::PlayedRoad::Result result = road.play(options);
    EXPECT_EQ(result.status, 0);
    ASSERT_TRUE(result.shotWritten) << result.log.substr(result.log.size() > 8000 ? result.log.size() - 8000 : 0);
    EXPECT_NE(std::find(result.states.begin(), result.states.end(), "LEAGUE_HELP_MENU"), result.states.end());
    KestoTest::ShotImage image;
    ASSERT_EQ(lodepng::decode(image.rgba, image.width, image.height, shot), 0u) << shot;
    const Units u = unitsOf(image);
    // "BT_Next" (green, 240 x 100 units, 760 right of the middle and 420 below), no "BT Back".
    EXPECT_GT(countIn(image, u.fx(640.0f), u.fy(370.0f), u.fx(880.0f), u.fy(470.0f), green), 2000);
    EXPECT_EQ(countIn(image, u.fx(-880.0f), u.fy(370.0f), u.fx(-640.0f), u.fy(470.0f), orange), 0);
    // The first card's red picture inside the view, and three dots (the first yellow).
    EXPECT_GT(countIn(image, u.fx(-400.0f), u.fy(-220.0f), u.fx(400.0f), u.fy(180.0f), red), 500);
    EXPECT_TRUE(KestoTest::anyNear(image, {u.fx(-120.0f), u.fy(260.0f)}, 2, yellow));
    EXPECT_TRUE(KestoTest::anyNear(image, {u.fx(-40.0f), u.fy(260.0f)}, 2, grey));
    EXPECT_TRUE(KestoTest::anyNear(image, {u.fx(40.0f), u.fy(260.0f)}, 2, grey));
}

} // namespace
