// The program's road with a network time server answering: the title is pressed once the network
// clock has its date, so the battle ends on the league screen (through the leaving state) before the main menu; Escape leaves
// the league screen and the road ends on the main menu as usual.

#include "game/meta/MetaStateMgr.h"
#include "tests/support/LoopbackSntpServer.h"
#include "tests/support/PlayedRoad.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

TEST(LeagueRoad, WithANetworkDateTheBattleEndsOnTheLeagueScreenLeftByEscape) {
    const std::string folder = KestoTest::binaryRoot() + "/test-data/road-league";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    KestoTest::LoopbackSntpServer server;
    server.answer(KestoTest::PlayedRoad::kStartUs / 1000000);
    std::ofstream(folder + "/PlayerServices.txt") << "timeServerHost=127.0.0.1\ntimeServerPort=" << server.port() << "\n";

    KestoTest::PlayedRoad road;
    // The title is pressed here once the clock has its date.
    road.titlePressMs = 1000000;
    // The focus is kept: coming back to the program asks the time server again, and the clock has
    // no date until it answers.
    road.loseFocusInBattle = false;
    int escapes = 0, keyFrames = 0, titleKeys = 0;
    bool dated = false;
    road.extra = [&](MetaStateMgr& meta, uint64_t) {
        dated = dated || meta.isNetworkDateValid();
        if (meta.getCurrentState() == MetaStateMgr::TITLE_SCREEN) {
            if (!dated || meta.getTimeInState() < 600 || titleKeys >= 2) return;
            KestoTest::PlayedRoad::pushKey(SDL_SCANCODE_RETURN, titleKeys++ == 0);
            return;
        }
        if (meta.getCurrentState() != MetaStateMgr::MEDALS_LEAGUE_MENU) {
            keyFrames = 0;
            return;
        }
        // Two seconds on the screen, then Escape down and up.
        if (meta.getTimeInState() < 2000 || keyFrames >= 2) return;
        KestoTest::PlayedRoad::pushKey(SDL_SCANCODE_ESCAPE, keyFrames++ == 0);
        if (keyFrames == 2) ++escapes;
    };
    const KestoTest::PlayedRoad::Result result = road.play(KestoTest::headlessOptions(folder));
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(dated) << "the network clock never had a date";
    const std::string log = result.log;
    const size_t battle = log.rfind("\nPLAYING_SOLO\n");
    ASSERT_NE(battle, std::string::npos);
    const size_t league = log.find("\nMEDALS_LEAGUE_MENU\n", battle);
    ASSERT_NE(league, std::string::npos) << log.substr(battle);
    EXPECT_NE(log.find("\nMAIN_MENU_SCREEN\n", league), std::string::npos) << log.substr(league);
    EXPECT_GE(escapes, 1);
    EXPECT_EQ(result.ends.size(), 1u);
}

} // namespace
