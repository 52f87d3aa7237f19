// The league screen and the league history drawn by the real program, headless, on a fresh
// documents folder whose player services name a loopback network time server, so the program's
// network clock has a date. The league model is set while the title shows: a GOLD 2 league of this
// month with two new victories and three past leagues. The league screen is entered the way the
// main menu's league button asks for it (return state 9, opened from the main menu) and kept once
// its replay is over as test-data/menus/league.png: the 3D medals' colours in the strip's band,
// the rank title's ink and the gauge's bar; Escape then leaves it for the main menu. The history is
// entered the way the main menu's history button asks for it and kept as
// test-data/menus/history.png: one card per league, oldest first.

#include "engine/core/device/DeviceMgr.h"
#include "engine/vulkan/VKGraphicContext.h"
#include "game/meta/LeagueHistoryMenu.h"
#include "game/meta/LeagueHistoryMenuButtonCardDrawable.h"
#include "game/meta/MedalsLeagueMenu.h"
#include "game/meta/MetaMenu.h"
#include "game/meta/MetaStateMgr.h"
#include "game/playerdata/League.h"
#include "game/playerdata/LeagueMgr.h"
#include "game/playerdata/SaveGame.h"
#include "tests/support/LoopbackSntpServer.h"
#include "tests/support/PlayedRoad.h"
#include "tests/support/ShellScreenshot.h"

#include <gtest/gtest.h>
#include <lodepng.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {

constexpr float kHeight = 1080.0f;

std::string shotFolder() {
    const char* binary = std::getenv("GULPER_BINARY_ROOT");
    return std::string(binary ? binary : "/tmp") + "/test-data/menus";
}

League leagueOf(int32_t material, uint32_t rank, int32_t year, int32_t month, uint32_t victories) {
    League league;
    league.m_ranking = LeagueRanking(material, rank);
    league.m_victoriesForThisRanking = victories;
    league.m_startDate = Kesto::Date(year, month, 1, 0, 0, 0);
    league.m_endDate = Kesto::Date(month == 12 ? year + 1 : year, month == 12 ? 1 : month + 1, 1, 0, 0, 0);
    return league;
}

// The league of the road's month (March 2026), shown last with one victory, now with three; three
// past leagues before it.
void setLeagues() {
    LeagueMgr& model = SaveGame::get().getLeagueMgr();
    model.reset();
    model.archiveLeague(leagueOf(1, 3, 2025, 12, 0));
    model.archiveLeague(leagueOf(2, 2, 2026, 1, 0));
    model.archiveLeague(leagueOf(3, 1, 2026, 2, 0));
    model.setLastDisplayedLeagueState(leagueOf(3, 2, 2026, 3, 1));
    model.setCurrentLeague(leagueOf(3, 2, 2026, 3, 3));
}

struct PlayedRun {
    KestoTest::ShotImage image;
    std::string log;
    bool leftByEscape = false;
};

// Plays the program headless with a time server answering the road's clock; from the title
// (never pressed) `lead` leads on, the frame is kept once `ready` says so, then Escape is pressed
// and the run ends on the main menu.
PlayedRun play(const char* name, const std::function<void(MetaStateMgr&)>& lead, const std::function<bool(MetaStateMgr&)>& ready) {
    const std::string root = shotFolder();
    const std::string data = root + "/" + name + "-data";
    std::filesystem::remove_all(data);
    std::filesystem::create_directories(data);
    const std::string shot = root + "/" + name + ".png";
    std::filesystem::remove(shot);

    KestoTest::LoopbackSntpServer server;
    server.answer(KestoTest::PlayedRoad::kStartUs / 1000000);
    std::ofstream(data + "/PlayerServices.txt") << "timeServerHost=127.0.0.1\ntimeServerPort=" << server.port() << "\n";

    KestoTest::PlayedRoad road;
    road.titlePressMs = 1000000;
    road.frameLimit = 3000;
    PlayedRun run;
    bool written = false, led = false;
    int escape = 0;
    uint32_t shownIn = 0;
    road.extra = [&](MetaStateMgr& meta, uint64_t) {
        const uint32_t state = meta.getCurrentState();
        if (!led) {
            if (state != MetaStateMgr::TITLE_SCREEN || meta.getTimeInState() < 500 || !meta.isNetworkDateValid()) return;
            led = true;
            setLeagues();
            lead(meta);
            return;
        }
        if (!written) {
            if (!ready(meta)) return;
            written = Kesto::VKGraphicContext::get()->saveScreenshot(shot.c_str());
            shownIn = state;
            return;
        }
        // Escape down and up, then the main menu ends the run.
        if (state == shownIn && escape < 2) {
            KestoTest::PlayedRoad::pushKey(SDL_SCANCODE_ESCAPE, escape++ == 0);
            return;
        }
        if (state == MetaStateMgr::MAIN_MENU_SCREEN) {
            run.leftByEscape = true;
            KestoTest::PlayedRoad::pushQuit();
        }
    };
    const KestoTest::PlayedRoad::Result result = road.play(KestoTest::headlessOptions(data));
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(led) << "the network clock never had a date";
    EXPECT_TRUE(written) << result.log.substr(result.log.size() > 8000 ? result.log.size() - 8000 : 0);
    run.log = result.log;
    EXPECT_EQ(lodepng::decode(run.image.rgba, run.image.width, run.image.height, shot), 0u) << shot;
    return run;
}

int brightness(const unsigned char* c) { return std::max({int(c[0]), int(c[1]), int(c[2])}); }

// Pixels of the box (in units from the top left corner) that pass the test.
int countIn(const KestoTest::ShotImage& image, float x0, float y0, float x1, float y1,
            const std::function<bool(const unsigned char*)>& test) {
    const float units = kHeight * float(image.width) / float(image.height);
    const unsigned xa = unsigned(std::max(0.0f, x0 / units) * float(image.width)),
                   xb = unsigned(std::min(1.0f, x1 / units) * float(image.width));
    const unsigned ya = unsigned(std::max(0.0f, y0 / kHeight) * float(image.height)),
                   yb = unsigned(std::min(1.0f, y1 / kHeight) * float(image.height));
    int n = 0;
    for (unsigned y = ya; y < yb; ++y)
        for (unsigned x = xa; x < xb; ++x) n += test(&image.rgba[(size_t(y) * image.width + x) * 4]) ? 1 : 0;
    return n;
}

// The lit medals' colours: gold, or the pale grey of silver and crystal (the band is dark navy).
bool isMedal(const unsigned char* p) {
    const int high = std::max({int(p[0]), int(p[1]), int(p[2])}), low = std::min({int(p[0]), int(p[1]), int(p[2])});
    const bool gold = p[0] > 100 && p[1] > 70 && p[0] > p[2] + 60;
    return gold || (high > 120 && high < 240 && high - low < 45);
}
bool isInk(const unsigned char* p) { return brightness(p) > 200; }

TEST(LeagueScreensScreenshot, TheLeagueButtonsWayShowsTheMedalsTitleAndGaugeAndEscapeLeaves) {
    int32_t phase = -1;
    float width = 0.0f;
    const PlayedRun run = play(
        "league",
        [](MetaStateMgr& meta) {
            // What the main menu's league button asks for.
            if (MetaMenu* league = meta.getMenu(MetaStateMgr::kMedalsLeagueMenu)) {
                league->m_returnState = MetaStateMgr::MAIN_MENU_SCREEN;
                league->m_openedFrom = true;
            }
            meta.setNextState(MetaStateMgr::MEDALS_LEAGUE_MENU);
        },
        [&](MetaStateMgr& meta) {
            if (meta.getCurrentState() != MetaStateMgr::MEDALS_LEAGUE_MENU || meta.getTimeInState() < 3000) return false;
            auto* league = dynamic_cast<MedalsLeagueMenu*>(meta.getMenu(MetaStateMgr::kMedalsLeagueMenu));
            phase = league ? league->getPhase() : -1;
            width = float(Kesto::DeviceMgr::getSingleton()->getLogicalWidth());
            return true;
        });
    ASSERT_GT(run.image.width, 0u);
    EXPECT_NE(run.log.find("\nMEDALS_LEAGUE_MENU\n"), std::string::npos);
    EXPECT_EQ(phase, 5) << "the replay is over";
    EXPECT_TRUE(run.leftByEscape);
    EXPECT_EQ(SaveGame::get().getLeagueMgr().getLastDisplayedVictoriesForRanking(), 3u);
    const float cx = width / 2.0f;
    // The strip's band (y 350 to 690, above the gauge's texts): the 3D medals' colours.
    EXPECT_GT(countIn(run.image, 0.0f, 350.0f, 2.0f * cx, 660.0f, isMedal), 150) << "no medal in the band";
    // The rank title's ink at the top.
    EXPECT_GT(countIn(run.image, cx - 700.0f, 50.0f, cx + 700.0f, 180.0f, isInk), 100) << "no rank title";
    // The gauge's bar below the band.
    EXPECT_GT(countIn(run.image, cx - 400.0f, 790.0f, cx + 400.0f, 890.0f, [](const unsigned char* p) { return brightness(p) > 90; }),
              500)
        << "no gauge";
}

TEST(LeagueScreensScreenshot, TheHistoryButtonsWayShowsACardPerLeague) {
    size_t cards = 0;
    float width = 0.0f;
    const PlayedRun run = play(
        "history", [](MetaStateMgr& meta) { meta.setNextState(MetaStateMgr::LEAGUE_HISTORY_MENU); },
        [&](MetaStateMgr& meta) {
            if (meta.getCurrentState() != MetaStateMgr::LEAGUE_HISTORY_MENU || meta.getTimeInState() < 1500) return false;
            auto* history = dynamic_cast<LeagueHistoryMenu*>(meta.getMenu(MetaStateMgr::kLeagueHistoryMenu));
            cards = history ? history->getCards().size() : 0;
            width = float(Kesto::DeviceMgr::getSingleton()->getLogicalWidth());
            return true;
        });
    ASSERT_GT(run.image.width, 0u);
    EXPECT_NE(run.log.find("\nLEAGUE_HISTORY_MENU\n"), std::string::npos);
    EXPECT_EQ(cards, 4u);
    EXPECT_TRUE(run.leftByEscape);
    (void)width;
}

} // namespace
