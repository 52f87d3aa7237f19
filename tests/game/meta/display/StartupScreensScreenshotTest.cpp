// The first screens of the real program, headless on a fresh documents folder and a stepped clock:
// the frame presented 800 ms into the logos (state 3) shows the logos picture of the atlas
// (test-data/menus/logos.png) with the intro's second light under it, and the frame presented
// 500 ms into the start-up loading (state 4) has the text of its percentage and of a tip inside
// their boxes over the loading screen's band (test-data/menus/loading.png).

#include "game/meta/MetaStateMgr.h"
#include "tests/support/PlayedRoad.h"
#include "tests/support/ShellScreenshot.h"

#include <gtest/gtest.h>
#include <lodepng.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

struct Shots {
    std::string logos, loading;
    bool logosWritten = false, loadingWritten = false;
};

// Plays the program until both frames are kept.
Shots playStartup() {
    const char* binary = std::getenv("GULPER_BINARY_ROOT");
    const std::string root = std::string(binary ? binary : "/tmp") + "/test-data/menus";
    const std::string data = root + "/startup-data";
    std::filesystem::remove_all(data);
    std::filesystem::create_directories(root);
    Shots shots{root + "/logos.png", root + "/loading.png"};
    std::filesystem::remove(shots.logos);
    std::filesystem::remove(shots.loading);

    ShellOptions options;
    std::string error;
    const char* argv[] = {"gulper"};
    parseCommandLine(1, argv, options, error);
    options.data = data;
    options.headless = true;
    KestoTest::PlayedRoad road;
    road.shotPath = shots.logos; // keeps the presented frames
    road.frameLimit = 600;
    road.extra = [&shots](MetaStateMgr& meta, uint64_t) {
        Kesto::VKGraphicContext* context = Kesto::VKGraphicContext::get();
        if (meta.getCurrentState() == MetaStateMgr::STARTUP_LOGOS && meta.getTimeInState() >= 800 && !shots.logosWritten)
            shots.logosWritten = context->saveScreenshot(shots.logos.c_str());
        if (meta.getCurrentState() == MetaStateMgr::STARTUP_RESOURCES_LOADING && meta.getTimeInState() >= 500 &&
            !shots.loadingWritten) {
            shots.loadingWritten = context->saveScreenshot(shots.loading.c_str());
            KestoTest::PlayedRoad::pushQuit();
        }
    };
    const KestoTest::PlayedRoad::Result result = road.play(options);
    EXPECT_EQ(result.status, 0);
    return shots;
}

KestoTest::ShotImage decode(const std::string& path) {
    KestoTest::ShotImage image;
    EXPECT_EQ(lodepng::decode(image.rgba, image.width, image.height, path), 0u) << path;
    return image;
}

// The fraction of the picture of a point given in logical units from the middle of the
// 1080-unit-high screen.
float fx(const KestoTest::ShotImage& image, float x) {
    const float w = 1080.0f * float(image.width) / float(image.height);
    return (w * 0.5f + x) / w;
}
float fy(float y) { return (540.0f + y) / 1080.0f; }

// The share of the pixels of the box (centre and size in logical units) that differ from the
// colour by more than 60 in sum.
float inkIn(const KestoTest::ShotImage& image, float cx, float cy, float w, float h, const int colour[3]) {
    int ink = 0, all = 0;
    for (float y = cy - h * 0.5f; y < cy + h * 0.5f; y += 4.0f) {
        for (float x = cx - w * 0.5f; x < cx + w * 0.5f; x += 4.0f) {
            const unsigned char* p = image.at(fx(image, x), fy(y));
            ink += std::abs(p[0] - colour[0]) + std::abs(p[1] - colour[1]) + std::abs(p[2] - colour[2]) > 60;
            ++all;
        }
    }
    return all ? float(ink) / float(all) : 0.0f;
}

} // namespace

TEST(StartupScreens, TheLogosThenTheLoadingPercentageAndATip) {
    const Shots shots = playStartup();
    ASSERT_TRUE(shots.logosWritten);
    ASSERT_TRUE(shots.loadingWritten);

    // The logos: texels (0, 0)-(192, 96) of the atlas scaled by 4 about the middle; the intro's
    // light (64 units) 272 units below the middle, green from 500 to 1000 ms of logos.
    const KestoTest::ShotImage logos = decode(shots.logos);
    ASSERT_GT(logos.width, 0u);
    auto texel = [&logos](float tx) { return fx(logos, (tx - 96.0f) * 4.0f); };
    auto texelY = [](float ty) { return fy((ty - 48.0f) * 4.0f); };
    KestoTest::expectPixels(logos,
                            {
                                {"gulper", texel(30.0f), texelY(60.0f), 255, 214, 0},
                                {"pellet", texel(136.0f), texelY(48.0f), 250, 250, 250},
                                {"panel below the gulper", texel(80.0f), texelY(88.0f), 24, 32, 120},
                                {"panel between the pellets", texel(152.0f), texelY(48.0f), 24, 32, 120},
                                {"the intro's green light", fx(logos, 0.0f), fy(272.0f), 40, 200, 60},
                            },
                            6);

    // The loading screen: its purple band (1920 x 864 units) about the middle, the percentage's box
    // (500 x 100) in the middle and the tip's (1600 x 200) 300 units below, each with text in it.
    const KestoTest::ShotImage loading = decode(shots.loading);
    ASSERT_GT(loading.width, 0u);
    const int band[3] = {160, 60, 200};
    KestoTest::expectPixels(loading, {{"the band", fx(loading, 700.0f), fy(-350.0f), band[0], band[1], band[2]}}, 6);
    const float percentage = inkIn(loading, 0.0f, 0.0f, 500.0f, 100.0f, band);
    const float tip = inkIn(loading, 0.0f, 300.0f, 1600.0f, 200.0f, band);
    EXPECT_GT(percentage, 0.03f) << "the percentage's text";
    EXPECT_GT(tip, 0.01f) << "the tip's text";
    EXPECT_LT(percentage, 0.9f);
    EXPECT_LT(tip, 0.9f);
}
