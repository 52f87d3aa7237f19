/*
 * Checks how the device manager keeps its screens and derives logical sizes and viewports from the
 * physical size. A device registers itself as the singleton while it exists, so the tests keep one
 * alive at a time. Most of them set a physical size first, then ask for a fit or a letterbox and
 * read the result from the current screen. Width and height getters also depend on the landscape
 * flag.
 */
#include <gtest/gtest.h>

#include "engine/core/device/DeviceMgr.h"

using namespace Kesto;

namespace {

// A device whose current screen has the given physical size.
struct TestDevice : DeviceMgr {
    TestDevice(int32_t pw, int32_t ph) { setPhysicalSizeCurrent(pw, ph); }
};

TEST(DeviceMgrTest, ConstructionAndSingleton) {
    {
        // The inner scope ends the device's life before the last check, which shows that the
        // destructor clears the singleton.
        DeviceMgr device;
        EXPECT_EQ(DeviceMgr::getSingleton(), &device);
        ASSERT_EQ(device.getScreenCount(), 1);
        const ScreenInfo& s = device.getScreen(0);
        EXPECT_EQ(s.logicalWidth, -1);
        EXPECT_EQ(s.physicalHeight, -1);
        EXPECT_EQ(s.viewportWidth, 320);
        EXPECT_EQ(s.viewportHeight, 480);
        EXPECT_TRUE(device.isLandscape());
        EXPECT_TRUE(device.getSecondaryFlag());
        EXPECT_EQ(device.getFreeMemory(), 0u);
        EXPECT_FALSE(device.isUnmatchedModel());
        EXPECT_FLOAT_EQ(device.getScale(), 1.0f);
    }
    EXPECT_EQ(DeviceMgr::getSingleton(), nullptr);
}

TEST(DeviceMgrTest, FitDesignSize) {
    struct Case {
        int32_t pw, ph, w, h, wantW, wantH;
    };
    // One design extent is kept and the other grows to the screen's shape: 2532 x 1080 / 1170 =
    // 2337.2, cut to 2337, and 1920 x 1536 / 2048 = 1440.
    const Case cases[] = {
        {2532, 1170, 1920, 1080, 2337, 1080}, // wider screen: wider logical screen
        {2048, 1536, 1920, 1080, 1920, 1440}, // taller screen: taller logical screen
        {1920, 1080, 1920, 1080, 1920, 1080},
        {1170, 2532, 1920, 1080, 2337, 1080}, // portrait extents read as landscape
    };
    for (const Case& c : cases) {
        TestDevice device(c.pw, c.ph);
        // The sizes are passed by reference: the design size goes in and the fitted logical size
        // comes out.
        int32_t w = c.w, h = c.h;
        device.fitDesignSize(w, h);
        EXPECT_EQ(w, c.wantW) << c.pw << "x" << c.ph;
        EXPECT_EQ(h, c.wantH) << c.pw << "x" << c.ph;
        EXPECT_EQ(device.getLogicalSize(), Vector2(static_cast<float>(w), static_cast<float>(h)));
        const ScreenInfo& s = device.getCurrentScreen();
        EXPECT_EQ(s.viewportX, 0);
        // This fit leaves no bars, because the viewport covers the whole physical screen.
        EXPECT_EQ(s.viewportWidth, device.getPhysicalWidth());
        EXPECT_EQ(s.viewportHeight, device.getPhysicalHeight());
    }
    TestDevice unknown(-1, -1); // no screen size yet: nothing to fit
    int32_t w = 1920, h = 1080;
    unknown.fitDesignSize(w, h);
    EXPECT_EQ(w, 1920);
    EXPECT_EQ(h, 1080);
}

TEST(DeviceMgrTest, FitAspect) {
    struct Case {
        int32_t pw, ph;
        float aspect;
        Vector2 want;
    };
    // The result is the largest area of the given aspect in physical pixels. 2532 x 1170 is wider
    // than 16:9, so the height limits it: 1170 x 16 / 9 = 2080. 2048 x 1536 is narrower, so the
    // width does: 2048 x 9 / 16 = 1152.
    const Case cases[] = {
        {2532, 1170, 16.0f / 9.0f, {2080.0f, 1170.0f}},
        {2048, 1536, 16.0f / 9.0f, {2048.0f, 1152.0f}},
        {1920, 1080, 16.0f / 9.0f, {1920.0f, 1080.0f}},
    };
    for (const Case& c : cases) {
        TestDevice device(c.pw, c.ph);
        const Vector2 got = device.fitAspect(c.aspect);
        EXPECT_NEAR(got.x, c.want.x, 0.01f);
        EXPECT_NEAR(got.y, c.want.y, 0.01f);
    }
}

TEST(DeviceMgrTest, InitLetterboxesTheDesignSize) {
    struct Case {
        int32_t pw, ph;
        ScreenInfo want;
    };
    // The expected values are logical size, physical size, then viewport position and size. Bars
    // are split evenly: (2532 - 2080) / 2 = 226 at each side. On the square screen the height
    // 562.5 becomes 562, and half of the remaining 438 gives 219.
    const Case cases[] = {
        {2532, 1170, {1280, 720, 2532, 1170, 226, 0, 2080, 1170}},
        {2048, 1536, {1280, 720, 2048, 1536, 0, 192, 2048, 1152}},
        {1280, 720, {1280, 720, 1280, 720, 0, 0, 1280, 720}},
        {1000, 1000, {1280, 720, 1000, 1000, 0, 219, 1000, 562}},
    };
    for (const Case& c : cases) {
        TestDevice device(c.pw, c.ph);
        device.init(); // no application: the default design size 1280 x 720
        const ScreenInfo& s = device.getCurrentScreen();
        EXPECT_EQ(s.logicalWidth, c.want.logicalWidth);
        EXPECT_EQ(s.logicalHeight, c.want.logicalHeight);
        EXPECT_EQ(s.viewportX, c.want.viewportX) << c.pw << "x" << c.ph;
        EXPECT_EQ(s.viewportY, c.want.viewportY) << c.pw << "x" << c.ph;
        EXPECT_EQ(s.viewportWidth, c.want.viewportWidth) << c.pw << "x" << c.ph;
        EXPECT_EQ(s.viewportHeight, c.want.viewportHeight) << c.pw << "x" << c.ph;
    }
}

TEST(DeviceMgrTest, LandscapeFlagOrdersTheExtents) {
    TestDevice device(1920, 1080);
    device.setLogicalSize(1920, 1080);
    EXPECT_EQ(device.getLogicalWidth(), 1920);
    // Only the flag changes and no size is set again: the getters now give the smaller extent as
    // the width, for logical and physical sizes alike.
    device.setLandscape(false);
    EXPECT_EQ(device.getLogicalWidth(), 1080);
    EXPECT_EQ(device.getLogicalHeight(), 1920);
    EXPECT_EQ(device.getPhysicalWidth(), 1080);
    device.setSecondaryFlag(false);
    EXPECT_FALSE(device.getSecondaryFlag());
}

TEST(DeviceMgrTest, ToLogicalScale) {
    TestDevice device(2000, 1000);
    device.setLogicalSize(1000, 500); // two pixels per unit; density 100 pixels per centimetre
    EXPECT_FLOAT_EQ(device.toLogicalScale(0, 0), 0.0f);
    // 50 logical units are 100 pixels, which is one centimetre. The length of the vector counts,
    // so (30, 40) gives the same and the sign of a component does not matter.
    EXPECT_FLOAT_EQ(device.toLogicalScale(50, 0), 1.0f);
    EXPECT_FLOAT_EQ(device.toLogicalScale(30, 40), 1.0f);
    EXPECT_FLOAT_EQ(device.toLogicalScale(0, -100), 2.0f);
}

TEST(DeviceMgrTest, ScreensAndViewport) {
    TestDevice device(800, 600);
    ScreenInfo second;
    second.physicalWidth = 640;
    second.physicalHeight = 480;
    EXPECT_EQ(device.addScreen(second), 1);
    device.setCurrentScreenIndex(1);
    EXPECT_EQ(device.getPhysicalWidth(), 640);
    // The viewport goes to the current screen, which is screen 1 since the switch above.
    device.setViewport(1, 2, 3, 4);
    EXPECT_EQ(device.getScreen(1).viewportHeight, 4);
    // An index out of range leaves the selection as it was.
    device.setCurrentScreenIndex(7); // no such screen
    EXPECT_EQ(device.getCurrentScreenIndex(), 1);
    device.setPhysicalSize(9, 1, 1); // ignored
    EXPECT_EQ(device.getScreen(0).physicalWidth, 800);
}

} // namespace
