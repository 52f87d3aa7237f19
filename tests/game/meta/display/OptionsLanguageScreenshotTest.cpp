// The options and the language screens drawn by the real program, headless, on a fresh documents
// folder, played from the keyboard: the options (test-data/menus/options.png) after the sound-effect
// switch was turned off with the arrows and Enter (the music switch's ticked look beside the
// sound-effect switch's empty look), and the language screen reached from the options' language
// button (test-data/menus/language.png), with text ink inside each of its fifteen buttons.

#include "game/meta/MetaMenu.h"
#include "game/meta/MetaStateMgr.h"
#include "game/playerdata/SaveGame.h"
#include "tests/support/PlayedRoad.h"
#include "tests/support/ShellScreenshot.h"

#include <gtest/gtest.h>
#include <lodepng.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

using KestoTest::countPixelsIn;
using KestoTest::ScreenUnits;

bool bright(int r, int g, int b) { return r > 200 && g > 200 && b > 200; }

// A key pressed at a time into the state (ms), released on the next frame.
struct TimedKey {
    int64_t atMs;
    SDL_Scancode key;
};

// The road to the options: the title is left alone and, once it shows, the first save slot is
// chosen and the options opened as the main menu's options button does; then the keys, each once.
KestoTest::PlayedRoad::Result playToOptions(const std::string& shot, int32_t shotState, std::vector<TimedKey> keys) {
    const char* binary = std::getenv("GULPER_BINARY_ROOT");
    const std::string root = std::string(binary ? binary : "/tmp") + "/test-data/menus";
    const std::string data = shot.substr(0, shot.size() - 4) + "-data";
    std::filesystem::remove_all(data);
    std::filesystem::create_directories(root);
    std::filesystem::remove(shot);

    KestoTest::PlayedRoad road;
    road.shotPath = shot;
    road.shotState = shotState;
    road.shotAtMs = 1200;
    road.frameLimit = 3000;
    road.titlePressMs = 1000000; // the title is not pressed
    size_t next = 0;
    int64_t releaseAfter = -1;
    bool chosen = false;
    road.extra = [keys = std::move(keys), next, releaseAfter, chosen](MetaStateMgr& meta, uint64_t frame) mutable {
        const uint32_t state = meta.getCurrentState();
        if (state == MetaStateMgr::TITLE_SCREEN && meta.getTimeInState() >= 500) {
            if (!chosen) SaveGame::get().selectSlot(1, true);
            chosen = true;
            if (MetaMenu* options = meta.getMenu(MetaStateMgr::kOptionsMenu)) options->m_returnState = MetaStateMgr::MAIN_MENU_SCREEN;
            meta.setNextState(MetaStateMgr::OPTIONS);
            return;
        }
        if (state != MetaStateMgr::OPTIONS) return;
        if (releaseAfter >= 0) {
            KestoTest::PlayedRoad::pushKey(keys[next - 1].key, false);
            releaseAfter = -1;
            return;
        }
        if (next < keys.size() && meta.getTimeInState() >= keys[next].atMs) {
            KestoTest::PlayedRoad::pushKey(keys[next].key, true);
            releaseAfter = static_cast<int64_t>(frame);
            ++next;
        }
    };
    ShellOptions options = KestoTest::headlessOptions(data);
    return road.play(options);
}

std::string shotPath(const char* name) {
    const char* binary = std::getenv("GULPER_BINARY_ROOT");
    return std::string(binary ? binary : "/tmp") + "/test-data/menus/" + name;
}

// The check box's looks: the ticked one holds a light tick the empty one lacks.
int tickInk(const KestoTest::ShotImage& image, const ScreenUnits& u, float x, float y) {
    return countPixelsIn(image, u.fx(x - 40.0f), u.fy(y - 40.0f), u.fx(x + 40.0f), u.fy(y + 40.0f), bright);
}

TEST(OptionsLanguageScreenshot, TheOptionsShowTheMusicOnAndTheSoundEffectsTurnedOff) {
    const std::string shot = shotPath("options.png");
    // From the back button: right to the language, down to the music switch, right to the sound
    // effects, Enter.
    const KestoTest::PlayedRoad::Result result =
        playToOptions(shot, MetaStateMgr::OPTIONS,
                      {{500, SDL_SCANCODE_RIGHT}, {600, SDL_SCANCODE_DOWN}, {700, SDL_SCANCODE_RIGHT}, {800, SDL_SCANCODE_RETURN}});
    EXPECT_EQ(result.status, 0);
    ASSERT_TRUE(result.shotWritten) << result.log.substr(result.log.size() > 8000 ? result.log.size() - 8000 : 0);
    EXPECT_TRUE(SaveGame::get().getSettings().m_isSFXDisabled) << "Enter turned the sound effects off";
    EXPECT_FALSE(SaveGame::get().getSettings().m_isMusicDisabled);
    KestoTest::ShotImage image;
    ASSERT_EQ(lodepng::decode(image.rgba, image.width, image.height, shot), 0u) << shot;
    const ScreenUnits u = KestoTest::screenUnitsOf(image);
    // The list's middle is 64.8 units below the screen's; the switches' row 220 units above it.
    const float row = 64.8f - 220.0f;
    const int music = tickInk(image, u, -200.0f, row);
    const int sounds = tickInk(image, u, 560.0f, row);
    EXPECT_GT(music, 100) << "the music switch's ticked look";
    EXPECT_LT(sounds, music / 4) << "the sound-effect switch's empty look";
    // The title's ink at the top.
    EXPECT_GT(countPixelsIn(image, u.fx(-600.0f), u.fy(-525.0f), u.fx(600.0f), u.fy(-425.0f), bright), 200);
}

TEST(OptionsLanguageScreenshot, TheLanguageButtonOfTheOptionsLeadsToTheFifteenLanguages) {
    const std::string shot = shotPath("language.png");
    const KestoTest::PlayedRoad::Result result =
        playToOptions(shot, MetaStateMgr::LANGUAGE_SCREEN, {{500, SDL_SCANCODE_RIGHT}, {700, SDL_SCANCODE_RETURN}});
    EXPECT_EQ(result.status, 0);
    ASSERT_TRUE(result.shotWritten) << result.log.substr(result.log.size() > 8000 ? result.log.size() - 8000 : 0);
    ASSERT_NE(std::find(result.states.begin(), result.states.end(), "LANGUAGE_SCREEN"), result.states.end());
    KestoTest::ShotImage image;
    ASSERT_EQ(lodepng::decode(image.rgba, image.width, image.height, shot), 0u) << shot;
    const ScreenUnits u = KestoTest::screenUnitsOf(image);
    // The list's middle is 54 units below the screen's; rows 106 units apart; buttons 552 x 96.
    const float rows[] = {-371.0f, -265.0f, -159.0f, -53.0f, 53.0f, 159.0f, 265.0f, 371.0f};
    for (int n = 1; n <= 15; ++n) {
        const float x = n % 2 == 1 ? -300.0f : 300.0f;
        const float y = 54.0f + rows[(n - 1) / 2];
        EXPECT_GT(countPixelsIn(image, u.fx(x - 270.0f), u.fy(y - 44.0f), u.fx(x + 270.0f), u.fy(y + 44.0f), bright), 80)
            << "text ink in BT Lang" << n;
    }
}

} // namespace
