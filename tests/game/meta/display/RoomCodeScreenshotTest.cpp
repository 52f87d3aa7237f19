// The room-code screen and the room banner drawn by the real program, headless, on a fresh
// documents folder. The program makes no transport yet: the test gives its meta state one of the
// loopback kind when the title shows, then leads on from there. The code screen is entered as the
// lobby's join does and gets 1 2 3 4 5 6 from the keyboard's digit row (test-data/menus/roomcode.png:
// six digits in the field over the keypad); the host creates a party from the lobby and reaches the
// online setup, where the banner shows its code (test-data/menus/banner.png: three digits, the dash
// and three digits).

#include "game/meta/MenuFG.h"
#include "game/meta/MetaMenu.h"
#include "game/meta/MetaStateMgr.h"
#include "game/meta/RoomCode.h"
#include "game/meta/RoomInfoCartridge.h"
#include "game/meta/SecretCodeMenu.h"
#include "game/online/LoopbackComMgr.h"
#include "game/playerdata/UserData.h"
#include "tests/support/PlayedRoad.h"
#include "tests/support/ShellScreenshot.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <lodepng.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr float kHeight = 1080.0f; // the logical screen's height

std::string shotFolder() {
    const char* binary = std::getenv("GULPER_BINARY_ROOT");
    return std::string(binary ? binary : "/tmp") + "/test-data/menus";
}

// A point of the layout (units from the screen's centre) as fractions of the picture.
struct Place {
    float fx, fy;
};

Place placeOf(const KestoTest::ShotImage& image, float x, float y) {
    const float width = kHeight * float(image.width) / float(image.height);
    return {(width / 2 + x) / width, (kHeight / 2 + y) / kHeight};
}

// Pixels of the box (units from the centre, half size) near the colour.
int countNear(const KestoTest::ShotImage& image, float x, float y, float half, int r, int g, int b) {
    const Place a = placeOf(image, x - half, y - half), c = placeOf(image, x + half, y + half);
    int count = 0;
    for (unsigned py = unsigned(a.fy * float(image.height)); py < unsigned(c.fy * float(image.height)); ++py)
        for (unsigned px = unsigned(a.fx * float(image.width)); px < unsigned(c.fx * float(image.width)); ++px) {
            const unsigned char* p = &image.rgba[(size_t(py) * image.width + px) * 4];
            if (std::abs(p[0] - r) < 40 && std::abs(p[1] - g) < 40 && std::abs(p[2] - b) < 40) ++count;
        }
    return count;
}

// The runs of columns holding white pixels along a band (units from the centre).
int whiteRuns(const KestoTest::ShotImage& image, float x0, float x1, float y0, float y1) {
    const Place a = placeOf(image, x0, y0), c = placeOf(image, x1, y1);
    int runs = 0;
    bool inRun = false;
    for (unsigned px = unsigned(a.fx * float(image.width)); px < unsigned(c.fx * float(image.width)); ++px) {
        bool white = false;
        for (unsigned py = unsigned(a.fy * float(image.height)); py < unsigned(c.fy * float(image.height)) && !white; ++py) {
            const unsigned char* p = &image.rgba[(size_t(py) * image.width + px) * 4];
            white = p[0] > 200 && p[1] > 200 && p[2] > 200;
        }
        if (white && !inRun) ++runs;
        inRun = white;
    }
    return runs;
}

struct PlayedRun {
    KestoTest::ShotImage image;
    KestoTest::PlayedRoad::Result result;
};

// The program on a fresh folder until `state` has been shown for `shownMs`: when the title shows,
// the meta state gets a loopback transport as the only device of its hub (the host when asked),
// the session becomes an online party and `lead` goes on; `during` runs between the later frames.
PlayedRun play(const char* name, bool host, int32_t state, int64_t shownMs, std::function<void(MetaStateMgr&)> lead,
               std::function<void(MetaStateMgr&, uint64_t)> during) {
    const std::string root = shotFolder();
    const std::string data = root + "/" + name + "-data";
    std::filesystem::remove_all(data);
    std::filesystem::create_directories(root);
    const std::string shot = root + "/" + name + ".png";
    std::filesystem::remove(shot);

    static LoopbackHub hub;
    KestoTest::PlayedRoad road;
    road.shotPath = shot;
    road.shotState = state;
    road.shotAtMs = shownMs;
    road.titlePressMs = 1000000;
    road.frameLimit = 3000;
    bool led = false;
    road.extra = [&](MetaStateMgr& meta, uint64_t frame) {
        if (!led && meta.getCurrentState() == MetaStateMgr::TITLE_SCREEN && meta.getTimeInState() >= 500) {
            led = true;
            auto transport = std::make_unique<LoopbackComMgr>(hub, 0);
            hub.setHostSlot(host ? 0 : -1);
            transport->setHostClient(host);
            meta.setComMgr(std::move(transport));
            UserData::get().m_online.online = 1;
            UserData::get().gameKind = UserData::kKindOnlineParty;
            lead(meta);
            return;
        }
        if (led) during(meta, frame);
    };
    PlayedRun run;
    run.result = road.play(KestoTest::headlessOptions(data));
    EXPECT_EQ(run.result.status, 0);
    EXPECT_TRUE(run.result.shotWritten) << run.result.log.substr(run.result.log.size() > 8000 ? run.result.log.size() - 8000 : 0);
    EXPECT_EQ(lodepng::decode(run.image.rgba, run.image.width, run.image.height, shot), 0u) << shot;
    UserData::get().m_online.online = 0;
    return run;
}

TEST(RoomCodeScreenshot, SixDigitsTypedOnTheKeyboardStandInTheFieldOverTheKeypad) {
    std::vector<int32_t> places;
    int32_t mode = -1;
    int typed = 0;
    bool down = false;
    const PlayedRun run = play(
        "roomcode", false, MetaStateMgr::SECRET_CODE_MENU, 1500,
        [](MetaStateMgr& meta) {
            // What the lobby's join does: the code last typed (none yet), then the code screen.
            if (auto* code = dynamic_cast<SecretCodeMenu*>(meta.getMenu(MetaStateMgr::kSecretCodeMenu))) code->showCode(code->m_enteredCode);
            meta.setNextState(MetaStateMgr::SECRET_CODE_MENU);
        },
        [&](MetaStateMgr& meta, uint64_t) {
            auto* code = dynamic_cast<SecretCodeMenu*>(meta.getMenu(MetaStateMgr::kSecretCodeMenu));
            if (!code || meta.getCurrentState() != MetaStateMgr::SECRET_CODE_MENU || meta.getTimeInState() < 300) return;
            // The digit row's 1 to 6, each down for one frame.
            if (down) {
                KestoTest::PlayedRoad::pushKey(static_cast<SDL_Scancode>(SDL_SCANCODE_1 + typed - 1), false);
                down = false;
            } else if (typed < 6) {
                KestoTest::PlayedRoad::pushKey(static_cast<SDL_Scancode>(SDL_SCANCODE_1 + typed), true);
                ++typed;
                down = true;
            }
            places.assign(code->getPlaces().begin(), code->getPlaces().end());
            mode = code->getMode();
        });
    ASSERT_GT(run.image.width, 0u);
    EXPECT_NE(run.result.log.find("\nSECRET CODE MENU\n"), std::string::npos);
    EXPECT_EQ(run.result.log.find("\nGENERIC ERROR\n"), std::string::npos);
    EXPECT_EQ(places, std::vector<int32_t>({0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(mode, SecretCodeMenu::kModeFull);
    // The six places of the field each hold a blue digit; the nine keys show their pale faces
    // (sampled left of their digits) and their blue digits.
    const float placeX[6] = {-345.0f, -230.0f, -115.0f, 115.0f, 230.0f, 345.0f};
    for (float x : placeX) EXPECT_GT(countNear(run.image, x, -200.0f, 30.0f, 20, 110, 230), 20) << "the place at " << x;
    for (int k = 0; k < 9; ++k) {
        const float x = (k % 3 == 0 ? -150.0f : k % 3 == 1 ? -20.0f
                                                           : 110.0f),
                    y = (k / 3 == 0 ? -30.0f : k / 3 == 1 ? 100.0f
                                                          : 230.0f);
        EXPECT_GT(countNear(run.image, x - 40.0f, y, 8.0f, 232, 238, 250), 20) << "the face of key " << k + 1;
        EXPECT_GT(countNear(run.image, x, y, 30.0f, 20, 110, 230), 20) << "the digit of key " << k + 1;
    }
    // The start button is green once six digits are in.
    EXPECT_GT(countNear(run.image, 260.0f - 40.0f, 230.0f, 8.0f, 40, 190, 70), 20);
}

TEST(RoomCodeScreenshot, TheHostsBannerShowsThreeDigitsTheDashAndThreeDigits) {
    bool asked = false;
    std::vector<int32_t> banner;
    bool dash = false;
    const PlayedRun run = play(
        "banner", true, MetaStateMgr::GAME_SETUP_ONLINE, 800,
        [](MetaStateMgr& meta) { meta.setNextState(MetaStateMgr::LOBBY_SELECTION); },
        [&](MetaStateMgr& meta, uint64_t) {
            if (!asked && meta.getCurrentState() == MetaStateMgr::LOBBY_SELECTION && meta.getTimeInState() >= 300) {
                // The lobby's create button.
                if (MetaMenu* lobby = meta.getMenu(MetaStateMgr::kLobbyMenu)) lobby->m_roomRequested = asked = true;
            }
            auto* foreground = dynamic_cast<MenuFG*>(meta.getMenuFG());
            RoomInfoCartridge* room = foreground ? foreground->getRoomBanner() : nullptr;
            if (!room || meta.getCurrentState() != MetaStateMgr::GAME_SETUP_ONLINE) return;
            banner.clear();
            for (int32_t p = 0; p < RoomCode::kPlaces; ++p) banner.push_back(room->getRoomCode()->getDigitValue(p));
            dash = room->getRoomCode()->showsDash();
        });
    ASSERT_GT(run.image.width, 0u);
    EXPECT_NE(run.result.log.find("\nINITIALIZING_ROOM\n"), std::string::npos);
    ASSERT_EQ(banner.size(), 6u);
    for (int32_t digit : banner) {
        EXPECT_GE(digit, 0);
        EXPECT_LE(digit, 8);
    }
    EXPECT_TRUE(dash);
    // Along the code's line: seven white marks, the six digits and the dash between them.
    EXPECT_EQ(whiteRuns(run.image, -785.0f, -470.0f, -520.0f, -445.0f), 7);
}

} // namespace
