/*
 * Checks how a device's model code, pixel density and screen scale are derived from a machine
 * identifier, an idiom and the display's measurements. The static lookups are tested alone first;
 * then initFrom gets hand-made display values, so the results don't depend on the machine that
 * runs the tests. The touch functions take no device argument and work from what the last initFrom
 * left behind, so a device must be initialised before they are called.
 */
#include <gtest/gtest.h>

#include "platform/IPDeviceMgr.h"
#include "platform/TouchState.h"

using namespace Kesto;

namespace {

TEST(IPDeviceMgrTest, ModelIdentifiers) {
    struct Case {
        const char* id;
        int32_t code;
    };
    // An identifier has to match in full: "iPhone3,3" gives 8, but "iPhone3,33" is not shortened
    // to it and gets 34, the code an unlisted phone also gets in the initFrom test below. The
    // names "aarch64" and "" match nothing and come back as the fallback passed by the loop.
    const Case cases[] = {
        {"x86_64", 0},
        {"i386", 0},
        {"iPhone1,1", 5},
        {"iPhone3,3", 8},
        {"iPhone7,1", 14},
        {"iPhone7,2", 13},
        {"iPhone9,3", 18},
        {"iPhone9,4", 19},
        {"iPhone11,8", 23},
        {"iPhone13,4", 31},
        {"iPhone14,2", 34},
        {"iPod9,1", 43},
        {"iPad2,4", 51},
        {"iPad2,5", 44},
        {"iPad6,11", 54},
        {"iPad6,1", 58},
        {"iPad13,2", 62},
        {"AppleTV5,3", 69},
        {"AppleTV6,2", 70},
        {"AppleTV14,1", 71},
        {"aarch64", 1},
        {"", 1},
        {"iPhone3,33", 34},
    };
    for (const Case& c : cases) EXPECT_EQ(IPDeviceMgr::modelCodeFromIdentifier(c.id, 1), c.code) << c.id;
    // A null identifier is accepted and gives the fallback. Passing 9 here instead of 1 shows that
    // the argument itself is returned, not a fixed code.
    EXPECT_EQ(IPDeviceMgr::modelCodeFromIdentifier(nullptr, 9), 9);
}

TEST(IPDeviceMgrTest, DensityByModelCode) {
    struct Case {
        int32_t code;
        float density;
    };
    // Densities are pixels per centimetre: 163 per inch / 2.54 = 64.1732. Code 70 is known but has
    // no density, so the call succeeds and stores -1; callers can't take a true result as a usable
    // number.
    const Case cases[] = {{5, 64.1732f}, {44, 64.1732f}, {14, 157.874f}, {28, 180.315f}, {29, 187.402f}, {34, 181.102f}, {50, 51.9685f}, {52, 103.937f}, {68, 103.937f}, {70, -1.0f}, {8, 128.346f}, {45, 128.346f}};
    for (const Case& c : cases) {
        float d = 0.0f;
        ASSERT_TRUE(IPDeviceMgr::densityOfModelCode(c.code, d)) << c.code;
        EXPECT_FLOAT_EQ(d, c.density) << c.code;
    }
    float d = 0.0f;
    // Codes 4 and 72 lie just outside the range 5 to 71 that the named devices above receive, and
    // they are refused through the return value.
    EXPECT_FALSE(IPDeviceMgr::densityOfModelCode(4, d));
    EXPECT_FALSE(IPDeviceMgr::densityOfModelCode(72, d));
}

TEST(IPDeviceMgrTest, InitFromPlatformAnswers) {
    IPDeviceMgr::DisplayInfo phone;
    phone.pixelWidth = 2532;
    phone.pixelHeight = 1170;
    phone.nativeScale = 3.0f;
    {
        IPDeviceMgr device; // an unknown phone model matched by name
        device.initFrom(phone, "iPhone14,5", IPDeviceMgr::Idiom::Phone);
        EXPECT_EQ(device.getModelCode(), 34);
        EXPECT_FLOAT_EQ(device.getDensity(), 181.102f);
        EXPECT_FLOAT_EQ(device.getScale(), 1.0f / 3.0f);
        EXPECT_FALSE(device.isUnmatchedModel());
    }
    {
        IPDeviceMgr device; // the simulator with the phone idiom: density from the diagonal
        // The simulator's own code 0 is replaced by 3 for the phone idiom. The diagonal of 2532 x
        // 1170 is about 2789.25 pixels, and over 14 cm that gives 199.23 per centimetre.
        device.initFrom(phone, "x86_64", IPDeviceMgr::Idiom::Phone);
        EXPECT_EQ(device.getModelCode(), 3);
        EXPECT_NEAR(device.getDensity(), 199.23f, 0.01f);
        const ScreenInfo& s = device.getScreen(0);
        EXPECT_EQ(s.logicalWidth, 1920);
        EXPECT_EQ(s.logicalHeight, 1080);
        EXPECT_EQ(device.getPhysicalWidth(), 2532);
        EXPECT_EQ(s.viewportWidth, 2532);
    }
    {
        IPDeviceMgr device; // a desktop: unknown machine, density from the display's DPI
        IPDeviceMgr::DisplayInfo desktop;
        desktop.dotsPerInch = 254.0f;
        // Only the DPI is set: 254 / 2.54 = 100 pixels per centimetre. The width of 1280 expected
        // below therefore comes from a default.
        device.initFrom(desktop, "riscv64", IPDeviceMgr::Idiom::Desktop);
        EXPECT_EQ(device.getModelCode(), 1);
        EXPECT_TRUE(device.isUnmatchedModel());
        EXPECT_FLOAT_EQ(device.getDensity(), 100.0f);
        EXPECT_TRUE(device.isDensityMeasured());
        EXPECT_EQ(device.getPhysicalWidth(), 1280);
    }
}

// A window of 1280 x 720 points drawn with 2560 x 1440 pixels: the scale is one over the native
// scale, and window points map onto the whole logical screen through it.
TEST(IPDeviceMgrTest, HiDpiScreenScaleAndTouchMapping) {
    IPDeviceMgr::DisplayInfo hidpi;
    hidpi.pixelWidth = 2560;
    hidpi.pixelHeight = 1440;
    hidpi.nativeScale = 2.0f;
    IPDeviceMgr device;
    device.initFrom(hidpi, "x86_64", IPDeviceMgr::Idiom::Desktop);
    EXPECT_FLOAT_EQ(device.getNativeScale(), 2.0f);
    EXPECT_FLOAT_EQ(device.getScale(), 0.5f);
    EXPECT_EQ(device.getPhysicalWidth(), 2560);
    EXPECT_EQ(device.getLogicalWidth(), 1920);
    // In the last case 90.9 * 1.5 would be 136.35, yet 135 is expected: a fraction is dropped
    // before the final scaling, not only at the end.
    const struct {
        float x, y;     // window points
        int32_t lx, ly; // logical units
    } cases[] = {{0.0f, 0.0f, 0, 0}, {640.0f, 360.0f, 960, 540}, {1280.0f, 720.0f, 1920, 1080}, {320.5f, 90.9f, 480, 135}};
    for (const auto& c : cases) {
        // Starting from -1 exposes a call that writes nothing, since 0, 0 is a valid answer for
        // the first case.
        int32_t lx = -1, ly = -1;
        toLogicalTouch(c.x, c.y, lx, ly);
        EXPECT_EQ(lx, c.lx) << c.x;
        EXPECT_EQ(ly, c.ly) << c.y;
    }
    float sx = 0.0f, sy = 0.0f;
    pointsPerLogicalUnit(sx, sy);
    EXPECT_FLOAT_EQ(sx * 1920.0f, 1280.0f); // the logical screen spans the window's points
    EXPECT_FLOAT_EQ(sy * 1080.0f, 720.0f);
    // A display that reports no usable scale counts as scale 1.
    hidpi.nativeScale = 0.0f;
    device.initFrom(hidpi, "x86_64", IPDeviceMgr::Idiom::Desktop);
    EXPECT_FLOAT_EQ(device.getScale(), 1.0f);
}

TEST(IPDeviceMgrTest, HeadlessInitAndFreeMemory) {
    IPDeviceMgr device;
    device.init(); // no video subsystem here
    EXPECT_EQ(device.getPhysicalWidth(), IPDeviceMgr::kHeadlessWidth);
    EXPECT_EQ(device.getPhysicalHeight(), IPDeviceMgr::kHeadlessHeight);
    EXPECT_FLOAT_EQ(device.getDensity(), DeviceMgr::kDefaultDensity);
    EXPECT_FALSE(device.isDensityMeasured()); // no display to report a DPI
    EXPECT_GT(device.getFreeMemory(), 0u);
    // 3 << 20 pages of 4096 bytes exceed what 32 bits can hold, so the product has to be formed in
    // 64 bits. A negative page count, as in the next check, gives 0 instead of wrapping to a huge
    // size.
    EXPECT_EQ(IPDeviceMgr::freeMemoryOf(3 << 20, 4096), 12884901888ull); // 12 GiB stays whole
    EXPECT_EQ(IPDeviceMgr::freeMemoryOf(-1, 4096), 0u);
}

} // namespace
