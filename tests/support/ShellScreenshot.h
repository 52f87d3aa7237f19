#pragma once
// Runs the program's shell for a few frames with a test application and test start-up services,
// and decodes the screenshot it writes. Shared by the display tests that check pictures by pixel.

#include "app/AppDelegate.h"
#include "app/CommandLine.h"
#include "engine/vulkan/VKGraphicContext.h"
#include "game/root/GAMEApplication.h"
#include "game/root/GameStartupServices.h"
#include "tests/support/ScreenProjection.h"

#include <gtest/gtest.h>
#include <lodepng.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace KestoTest {

struct ShotImage {
    std::vector<unsigned char> rgba;
    unsigned width = 0, height = 0;
    const unsigned char* at(float fx, float fy) const {
        const unsigned x = static_cast<unsigned>(fx * static_cast<float>(width));
        const unsigned y = static_cast<unsigned>(fy * static_cast<float>(height));
        return &rgba[(static_cast<size_t>(y) * width + x) * 4];
    }
};

// An expected colour at a point of the picture, in fractions of its size.
struct PixelSample {
    const char* what;
    float fx, fy;
    int r, g, b;
};

// Whether some pixel within the radius (in pixels) of the point passes the test, which is given
// the pixel's red, green and blue.
template <class Test>
bool anyNear(const ShotImage& image, ScreenPoint p, int radius, Test test) {
    const int cx = int(p.fx * float(image.width)), cy = int(p.fy * float(image.height));
    for (int y = cy - radius; y <= cy + radius; ++y)
        for (int x = cx - radius; x <= cx + radius; ++x) {
            if (x < 0 || y < 0 || x >= int(image.width) || y >= int(image.height)) continue;
            const unsigned char* c = &image.rgba[(size_t(y) * image.width + size_t(x)) * 4];
            if (test(int(c[0]), int(c[1]), int(c[2]))) return true;
        }
    return false;
}

// Places on the 1080-unit-high menu screen, from its centre, as fractions of a picture.
struct ScreenUnits {
    float w, h;
    float fx(float x) const { return 0.5f + x / w; }
    float fy(float y) const { return 0.5f + y / h; }
};

inline ScreenUnits screenUnitsOf(const ShotImage& image) {
    return {1080.0f * float(image.width) / float(image.height), 1080.0f};
}

// How many pixels of the rectangle (fractions of the picture) pass the test.
template <class Test>
int countPixelsIn(const ShotImage& image, float x0, float y0, float x1, float y1, Test test) {
    int count = 0;
    for (unsigned y = unsigned(y0 * float(image.height)); y < unsigned(y1 * float(image.height)); ++y)
        for (unsigned x = unsigned(x0 * float(image.width)); x < unsigned(x1 * float(image.width)); ++x) {
            const unsigned char* c = &image.rgba[(size_t(y) * image.width + x) * 4];
            if (test(int(c[0]), int(c[1]), int(c[2]))) ++count;
        }
    return count;
}

inline void expectPixels(const ShotImage& image, const std::vector<PixelSample>& samples, int tolerance) {
    ASSERT_GT(image.width, 0u);
    for (const PixelSample& s : samples) {
        const unsigned char* p = image.at(s.fx, s.fy);
        EXPECT_NEAR(p[0], s.r, tolerance) << s.what;
        EXPECT_NEAR(p[1], s.g, tolerance) << s.what;
        EXPECT_NEAR(p[2], s.b, tolerance) << s.what;
    }
}

// Runs `frames` frames (headless or in a window) of the application made by makeApplication with
// services installed, writes the screenshot as <binary root>/test-data/<folder>/<name> and returns
// it decoded. The run must end with status 0 and no validation error.
inline ShotImage runShellScreenshot(bool headless, const char* folder, const char* name, const char* frames,
                                    GameStartupServices& services, GAMEApplication* (*makeApplication)()) {
    const char* binary = std::getenv("GULPER_BINARY_ROOT");
    const std::string data = std::string(binary ? binary : "/tmp") + "/test-data/" + folder;
    const std::string shot = data + "/" + name;
    std::remove(shot.c_str());
    std::vector<const char*> argv{"gulper", "--frames", frames, "--screenshot", shot.c_str(), "--data", data.c_str()};
    if (headless) argv.push_back("--headless");
    ShellOptions options;
    std::string error;
    EXPECT_EQ(parseCommandLine(static_cast<int>(argv.size()), argv.data(), options, error), CommandLineResult::Run)
        << error;

    GameStartupServices::install(&services);
    Kesto::VKGraphicContext::resetValidationCounts();
    int status = -1;
    {
        AppDelegate app;
        app.didFinishLaunching(options);
        EXPECT_EQ(app.getViewController()->isHeadless(), headless);
        app.getViewController()->setApplicationFactory(makeApplication);
        status = app.run();
    }
    GameStartupServices::install(nullptr);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(Kesto::VKGraphicContext::getValidationErrorCount(), 0u) << "validation errors were reported";

    ShotImage image;
    EXPECT_EQ(lodepng::decode(image.rgba, image.width, image.height, shot), 0u) << shot;
    return image;
}

} // namespace KestoTest
