// The title and the terms screens drawn by the real program, headless, on a fresh documents folder:
// the title as the keyboard (a controller) finds it, its press-to-play button in its focus look and
// the copyright line's ink in its box, kept as test-data/menus/title.png; and the terms screen,
// entered from the title, with its three buttons and no ink where the two hidden link lines stand,
// kept as test-data/menus/privacy.png.

#include "game/meta/MetaMenu.h"
#include "game/meta/MetaStateMgr.h"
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

Units unitsOf(const KestoTest::ShotImage& image) {
    return {1080.0f * float(image.width) / float(image.height), 1080.0f};
}

bool bright(int r, int g, int b) { return r > 200 && g > 200 && b > 200; }
bool focusCyan(int r, int g, int b) { return r < 80 && g > 190 && b > 210; }

// Pixels of the box (fractions) that pass the test.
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

// Plays the program headless until the state has been shown for a while, keeps that frame and
// returns it decoded.
KestoTest::ShotImage shotOf(const char* name, int32_t state, bool fromTitleToTerms) {
    const char* binary = std::getenv("GULPER_BINARY_ROOT");
    const std::string root = std::string(binary ? binary : "/tmp") + "/test-data/menus";
    const std::string data = root + "/" + name + "-data";
    std::filesystem::remove_all(data);
    std::filesystem::create_directories(root);
    const std::string shot = root + "/" + name + ".png";
    std::filesystem::remove(shot);

    ShellOptions options;
    std::string error;
    const char* argv[] = {"gulper", "--headless"};
    parseCommandLine(2, argv, options, error);
    options.data = data;
    KestoTest::PlayedRoad road;
    road.shotPath = shot;
    road.shotState = state;
    road.shotAtMs = 1500; // the slide in is over
    road.frameLimit = 2000;
    if (fromTitleToTerms) {
        road.titlePressMs = 1000000; // the title is not pressed: the terms screen is asked for from it
        road.extra = [](MetaStateMgr& meta, uint64_t) {
            if (meta.getCurrentState() == MetaStateMgr::TITLE_SCREEN && meta.getTimeInState() >= 500) {
                if (MetaMenu* privacy = meta.getMenu(MetaStateMgr::kPrivacyMenu)) privacy->m_nextOnlineMode = 0;
                meta.setNextState(MetaStateMgr::TERMS);
            }
        };
    }
    const KestoTest::PlayedRoad::Result result = road.play(options);
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(result.shotWritten) << result.log.substr(result.log.size() > 8000 ? result.log.size() - 8000 : 0);
    EXPECT_EQ(result.titlePresses, 0);
    KestoTest::ShotImage image;
    EXPECT_EQ(lodepng::decode(image.rgba, image.width, image.height, shot), 0u) << shot;
    return image;
}

TEST(TitlePrivacyScreenshot, TheTitleShowsItsFocusedButtonAndTheCopyrightLine) {
    const KestoTest::ShotImage image = shotOf("title", MetaStateMgr::TITLE_SCREEN, false);
    ASSERT_GT(image.width, 0u);
    const Units u = unitsOf(image);
    // The button (576 x 192 units) 173 units below the middle; its focus frame (806 x 434 units,
    // a ring 65 units thick at the sides and 35 at the top and bottom) around it.
    const float buttonY = 0.16f * 1080.0f;
    KestoTest::expectPixels(image, {{"the button's green, left of the caption", u.fx(-200.0f), u.fy(buttonY), 40, 200, 60}}, 16);
    EXPECT_TRUE(KestoTest::anyNear(image, {u.fx(-403.0f + 32.0f), u.fy(buttonY)}, 3, focusCyan)) << "frame, left side";
    EXPECT_TRUE(KestoTest::anyNear(image, {u.fx(403.0f - 32.0f), u.fy(buttonY)}, 3, focusCyan)) << "frame, right side";
    EXPECT_TRUE(KestoTest::anyNear(image, {u.fx(0.0f), u.fy(buttonY - 217.0f + 17.0f)}, 3, focusCyan)) << "frame, top";
    // The copyright line: white ink in its box (1800 x 300 units around 464 units below the middle,
    // the line itself about 32 units high), none left and right of the text.
    const float lineY = 0.43f * 1080.0f;
    EXPECT_GT(countIn(image, u.fx(-900.0f), u.fy(lineY - 40.0f), u.fx(900.0f), u.fy(lineY + 40.0f), bright), 200);
    EXPECT_EQ(countIn(image, 0.0f, u.fy(lineY - 40.0f), u.fx(-900.0f), u.fy(lineY + 40.0f), bright), 0);
}

TEST(TitlePrivacyScreenshot, TheTermsScreenShowsItsThreeButtonsAndNoLinkLines) {
    const KestoTest::ShotImage image = shotOf("privacy", MetaStateMgr::TERMS, true);
    ASSERT_GT(image.width, 0u);
    const Units u = unitsOf(image);
    // The link buttons (480 x 120 units, blue) side by side, the accept button (288 x 120 units,
    // green) below; each sampled near its left end, clear of its text.
    const float linkY = -0.02f * 1080.0f, acceptY = 0.27f * 1080.0f, linkX = 0.17f * u.w;
    KestoTest::expectPixels(image,
                            {
                                {"terms button", u.fx(-linkX - 225.0f), u.fy(linkY), 40, 80, 230},
                                {"privacy button", u.fx(linkX - 225.0f), u.fy(linkY), 40, 80, 230},
                                {"accept button", u.fx(-135.0f), u.fy(acceptY), 40, 200, 60},
                            },
                            16);
    // The focus frame is on the accept button (the keyboard is connected).
    EXPECT_TRUE(KestoTest::anyNear(image, {u.fx(0.0f), u.fy(acceptY - 217.0f + 17.0f)}, 3, focusCyan));
    // The two link lines are hidden: no ink in their band at the bottom of the screen.
    EXPECT_EQ(countIn(image, 0.0f, u.fy(0.41f * 1080.0f - 35.0f), 1.0f, 1.0f, bright), 0);
    // The title and the description have their ink above the buttons.
    EXPECT_GT(countIn(image, 0.0f, 0.0f, 1.0f, u.fy(-0.42f * 1080.0f + 60.0f), bright), 200);
    EXPECT_GT(countIn(image, 0.0f, u.fy(-0.42f * 1080.0f + 60.0f), 1.0f, u.fy(linkY - 70.0f), bright), 200);
}

} // namespace
