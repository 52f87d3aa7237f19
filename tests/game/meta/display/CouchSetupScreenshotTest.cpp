// The quick-play setup drawn by the real program, headless, on a fresh documents folder, kept as
// test-data/menus/couch.png: player 1 on the keyboard and three bots. Place 1 shows the human's
// yellow panel, places 2 to 4 the bots' grey one; "BT Go" is the green rectangle at the bottom
// right; the device strip shows the touch icon (a white disc) and the keyboard's icon on player 1's
// yellow plate; player 1's name is written under its figure.

#include "game/characters/input/BrovaInputMapper.h"
#include "game/meta/MetaStateMgr.h"
#include "game/playerdata/UserData.h"
#include "game/root/GameEngine.h"
#include "tests/support/PlayedRoad.h"
#include "tests/support/ShellScreenshot.h"

#include <gtest/gtest.h>
#include <lodepng.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Places on the 1080-unit-high screen, from its centre, as fractions of the picture.
struct Units {
    float w, h;
    float fx(float x) const { return 0.5f + x / w; }
    float fy(float y) const { return 0.5f + y / h; }
};

bool yellow(int r, int g, int b) { return r > 200 && g > 160 && b < 110; }
bool grey(int r, int g, int b) { return r > 70 && r < 170 && g > 70 && g < 170 && b > 80 && b < 190 && std::abs(r - g) < 25; }
bool green(int r, int g, int b) { return g > 150 && r < 120 && b < 120; }
bool white(int r, int g, int b) { return r > 220 && g > 220 && b > 220; }

template <class Test>
int countIn(const KestoTest::ShotImage& image, const Units& u, float x0, float y0, float x1, float y1, Test test) {
    int count = 0;
    for (unsigned y = unsigned(u.fy(y0) * float(image.height)); y < unsigned(u.fy(y1) * float(image.height)); ++y)
        for (unsigned x = unsigned(u.fx(x0) * float(image.width)); x < unsigned(u.fx(x1) * float(image.width)); ++x) {
            const unsigned char* c = &image.rgba[(size_t(y) * image.width + x) * 4];
            if (test(int(c[0]), int(c[1]), int(c[2]))) ++count;
        }
    return count;
}

TEST(CouchSetupScreenshot, Player1OnTheKeyboardAndThreeBots) {
    const char* binary = std::getenv("GULPER_BINARY_ROOT");
    const std::string root = std::string(binary ? binary : "/tmp") + "/test-data/menus";
    const std::string data = root + "/couch-data";
    std::filesystem::remove_all(data);
    std::filesystem::create_directories(root);
    const std::string shot = root + "/couch.png";
    std::filesystem::remove(shot);

    ShellOptions options;
    std::string error;
    const char* argv[] = {"gulper", "--headless"};
    parseCommandLine(2, argv, options, error);
    options.data = data;
    KestoTest::PlayedRoad road;
    road.shotPath = shot;
    road.shotState = MetaStateMgr::GAME_SETUP_COUCH;
    road.shotAtMs = 1500; // the slide in and the icons' arrival are over
    road.frameLimit = 2000;
    road.titlePressMs = 1000000; // the title is not pressed: the setup is asked for from it
    road.extra = [](MetaStateMgr& meta, uint64_t) {
        if (meta.getCurrentState() != MetaStateMgr::TITLE_SCREEN || meta.getTimeInState() < 500) return;
        // As the main menu's quick play with player 1 on the keyboard and bots in the other places.
        UserData& user = UserData::get();
        user.m_online.online = 0;
        user.gameKind = UserData::kKindCouch;
        if (BrovaInputMapper* mapper = BrovaInputMapper::getInstance()) {
            mapper->setPlayerDevice(1, PlayerDeviceKind::K1);
            for (int32_t p = 2; p <= 4; ++p) mapper->setPlayerDevice(p, PlayerDeviceKind::BOT);
        }
        KestoTest::gameEngineOf(meta.getGameViewMgr()).initPlayersNames();
        meta.setNextState(MetaStateMgr::GAME_SETUP_COUCH);
    };
    const KestoTest::PlayedRoad::Result result = road.play(options);
    EXPECT_EQ(result.status, 0);
    ASSERT_TRUE(result.shotWritten) << result.log.substr(result.log.size() > 8000 ? result.log.size() - 8000 : 0);
    KestoTest::ShotImage image;
    ASSERT_EQ(lodepng::decode(image.rgba, image.width, image.height, shot), 0u) << shot;
    const Units u{1080.0f * float(image.width) / float(image.height), 1080.0f};

    // The places (400 x 540 units, 460 units apart, 30 units above the middle), sampled in their top
    // band, above the figures: place 1 the human's yellow (state 1), places 2 to 4 the bots' grey
    // (state 2).
    const float placeX[4] = {-690.0f, -230.0f, 230.0f, 690.0f};
    const float top = -30.0f - 260.0f, band = -30.0f - 160.0f;
    EXPECT_GT(countIn(image, u, placeX[0] - 180.0f, top, placeX[0] + 180.0f, band, yellow), 2000) << "place 1";
    for (int i = 1; i < 4; ++i) {
        EXPECT_GT(countIn(image, u, placeX[i] - 180.0f, top, placeX[i] + 180.0f, band, grey), 2000) << "place " << i + 1;
        EXPECT_EQ(countIn(image, u, placeX[i] - 180.0f, top, placeX[i] + 180.0f, band, yellow), 0) << "place " << i + 1;
    }
    // "BT Go": a green rectangle of 420 x 120 units at (600, 450).
    EXPECT_GT(countIn(image, u, 400.0f, 400.0f, 800.0f, 500.0f, green), 5000);
    EXPECT_EQ(countIn(image, u, -800.0f, 400.0f, -400.0f, 500.0f, green), 0) << "the settings button is not green";
    // The device strip, 320 units below the middle: the touch icon's white disc (first icon) and
    // the keyboard's icon on player 1's yellow plate (second icon).
    EXPECT_GT(countIn(image, u, -330.0f, 290.0f, -270.0f, 350.0f, white), 50) << "touch icon";
    EXPECT_GT(countIn(image, u, -225.0f, 285.0f, -155.0f, 355.0f, yellow), 100) << "keyboard icon of player 1";
    // Player 1's name: ink in its box under the figure.
    EXPECT_GT(countIn(image, u, placeX[0] - 180.0f, 160.0f, placeX[0] + 180.0f, 230.0f, white), 30) << "name";
}

} // namespace
