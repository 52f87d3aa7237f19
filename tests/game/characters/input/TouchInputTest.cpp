#include "game/characters/input/TouchInputSystem.h"

#include "engine/core/log/Log.h"
#include "platform/IPDeviceMgr.h"
#include "platform/IPInputMgr.h"
#include "platform/TouchState.h"
#include "tests/game/characters/input/InputWorld.h"
#include "game/root/GameWorld.h"

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

using namespace Kesto;
using InputWorldTest::InputWorld;

namespace {

Vector2 atDegrees(float degrees) {
    const float a = degrees * std::numbers::pi_v<float> / 180.0f;
    return Vector2(std::cos(a), std::sin(a));
}

TEST(SwipeRule, DirectionsRelativeToTheMotion) {
    const Vector2 rest(0.0f, 0.0f), right(3.5f, 0.0f), up(0.0f, 2.0f), left(-1.0f, 0.0f);
    struct Case {
        const char* what;
        Vector2 motion, swipe;
        Direction expected;
    } cases[] = {
        {"at rest: right", rest, Vector2(5, 1), RIGHT},
        {"at rest: left", rest, Vector2(-5, 4), LEFT},
        {"at rest: down", rest, Vector2(1, -3), DOWN},
        {"at rest: 45 degrees chooses up", rest, Vector2(7, 7), UP},
        {"at rest: -45 degrees chooses down", rest, Vector2(7, -7), DOWN},
        {"moving right: up", right, atDegrees(90), UP},
        {"moving right: 20 degrees goes straight on", right, atDegrees(20), RIGHT},
        {"moving right: -20 degrees goes straight on", right, atDegrees(-20), RIGHT},
        {"moving right: 30 degrees turns left", right, atDegrees(30), UP},
        {"moving right: -30 degrees turns right", right, atDegrees(-30), DOWN},
        {"moving right: 180 degrees turns back", right, atDegrees(180), LEFT},
        {"moving right: 150 degrees turns back", right, atDegrees(150), LEFT},
        {"moving right: 140 degrees turns left", right, atDegrees(140), UP},
        {"moving up: right", up, atDegrees(0), RIGHT},
        {"moving up: left", up, atDegrees(180), LEFT},
        {"moving up: down", up, atDegrees(-90), DOWN},
        {"moving left: just below the left goes straight on", left, atDegrees(-170), LEFT},
        {"moving left: just above the left goes straight on", left, atDegrees(170), LEFT},
        {"moving left: right turns back", left, atDegrees(5), RIGHT},
    };
    for (const Case& c : cases) EXPECT_EQ(TouchInputSystem::swipeToDirection(c.swipe, c.motion), c.expected) << c.what;
}

using TouchTest = InputWorld;

// One finger path: where it is each frame (down or not), and what the swipe test answers for a
// character at rest in that frame.
struct Finger {
    bool down;
    int32_t x, y;
};

class TouchPaths : public TouchTest {
protected:
    std::vector<Direction> run(const std::vector<Finger>& path, const Vector2& motion = Vector2(0.0f, 0.0f),
                               bool paint = true) {
        std::vector<Direction> answers;
        for (const Finger& f : path) {
            input.nextTouch = {f.down, f.x, f.y};
            input.update(16);
            answers.push_back(touch()->getDirection(motion));
            // Every query in the frame answers the same.
            EXPECT_EQ(touch()->getDirection(motion), answers.back());
            if (paint) touch()->paint(nullptr);
        }
        return answers;
    }
    // Down at (x0, y0), then one frame per step at the given positions, then lifted.
    static std::vector<Finger> drag(int32_t x0, int32_t y0, const std::vector<std::pair<int32_t, int32_t>>& steps) {
        std::vector<Finger> path = {{true, x0, y0}};
        for (const auto& [x, y] : steps) path.push_back({true, x, y});
        path.push_back({false, steps.empty() ? x0 : steps.back().first, steps.empty() ? y0 : steps.back().second});
        path.push_back({false, 0, 0});
        return path;
    }
    static std::vector<std::pair<int32_t, int32_t>> line(int32_t x0, int32_t y0, int32_t frames, float dx, float dy) {
        std::vector<std::pair<int32_t, int32_t>> steps;
        for (int32_t i = 1; i <= frames; ++i)
            steps.emplace_back(x0 + static_cast<int32_t>(std::lround(dx * static_cast<float>(i))),
                               y0 + static_cast<int32_t>(std::lround(dy * static_cast<float>(i))));
        return steps;
    }
    // The frames (index into the path) with a direction, and that direction.
    static std::vector<std::pair<size_t, Direction>> hits(const std::vector<Direction>& answers) {
        std::vector<std::pair<size_t, Direction>> out;
        for (size_t i = 0; i < answers.size(); ++i)
            if (answers[i] != NONE) out.emplace_back(i, answers[i]);
        return out;
    }
};

TEST_F(TouchPaths, SwipesByDistanceAndTime) {
    using Hits = std::vector<std::pair<size_t, Direction>>;
    struct Case {
        const char* what;
        std::vector<Finger> path;
        Hits expected;
    } cases[] = {
        {"a tap", drag(700, 400, {}), {}},
        {"a finger held still", drag(700, 400, line(700, 400, 40, 0.0f, 0.0f)), {}},
        // 12 units a frame: 108 units (1.08 cm) at the ninth step (path index 9); the 0.12 cm left
        // after it reaches the lift's 0.1 cm (index 11).
        {"1.2 cm over ten frames", drag(500, 500, line(500, 500, 10, 12.0f, 0.0f)), {{9, RIGHT}, {11, RIGHT}}},
        {"1.2 cm over ten frames, held", drag(500, 500, line(500, 500, 10, 12.0f, 0.0f)), {{9, RIGHT}}},
        // The second cm counts from where the first swipe was recognised: 108 more at step 18.
        {"a long drag swipes once per cm", drag(500, 500, line(500, 500, 20, 12.0f, 0.0f)), {{9, RIGHT}, {18, RIGHT}, {21, RIGHT}}},
        {"a 0.3 cm flick swipes at the lift", drag(500, 500, line(500, 500, 3, 0.0f, -10.0f)), {{4, UP}}},
        {"a 0.05 cm flick is too short", drag(500, 500, line(500, 500, 1, 5.0f, 0.0f)), {}},
        // 2.5 units a frame: 30 samples span 72.5 units, below 1 cm, until the lift.
        {"1 cm over 40 frames swipes only at the lift", drag(500, 500, line(500, 500, 40, 2.5f, 0.0f)), {{41, RIGHT}}},
        {"down the screen is down", drag(500, 200, line(500, 200, 4, 0.0f, 30.0f)), {{4, DOWN}}},
        {"a swipe at the last held frame is not counted again at the lift",
         drag(500, 500, line(500, 500, 4, -30.0f, 0.0f)),
         {{4, LEFT}}},
    };
    for (Case& c : cases) {
        if (std::string(c.what).ends_with(", held")) c.path.resize(c.path.size() - 2); // never lifted
        EXPECT_EQ(hits(run(c.path)), c.expected) << c.what;
        run({{false, 0, 0}, {false, 0, 0}});
    }
}

// Where nothing paints the world, the next touch event cuts the track back: a swipe is still
// answered once, and the lift does not answer it again.
TEST_F(TouchPaths, WithoutAPaintTheNextTouchEventCutsTheTrack) {
    EXPECT_EQ(hits(run(drag(500, 500, line(500, 500, 20, 12.0f, 0.0f)), Vector2(0.0f, 0.0f), false)),
              (std::vector<std::pair<size_t, Direction>>{{9, RIGHT}, {18, RIGHT}, {21, RIGHT}}));
    EXPECT_EQ(hits(run(drag(500, 500, line(500, 500, 4, -30.0f, 0.0f)), Vector2(0.0f, 0.0f), false)),
              (std::vector<std::pair<size_t, Direction>>{{4, LEFT}}));
}

TEST_F(TouchPaths, TheSwipeIsReadAgainstTheCharactersMotion) {
    // Straight up the screen, the character moving right: a left quarter turn.
    EXPECT_EQ(hits(run(drag(500, 500, line(500, 500, 4, 0.0f, -30.0f)), Vector2(4.0f, 0.0f))),
              (std::vector<std::pair<size_t, Direction>>{{4, UP}}));
    // 20 degrees off the motion: straight on.
    const Vector2 way = atDegrees(20);
    EXPECT_EQ(hits(run(drag(500, 500, line(500, 500, 4, 30.0f * way.x, -30.0f * way.y)), Vector2(4.0f, 0.0f))),
              (std::vector<std::pair<size_t, Direction>>{{4, RIGHT}}));
}

TEST_F(TouchPaths, TheFrameWindowIsKeptInsideTheRing) {
    struct Case {
        int32_t setting;
        int32_t window;
        size_t hitsOnALongSlowDrag;
    } cases[] = {{0, 1, 0}, {-5, 1, 0}, {1, 1, 0}, {30, 30, 0}, {100, 100, 5}, {1000, 100, 5}};
    for (const Case& c : cases) {
        getBrovaGlobalParams().deadZoneFramesDelay = c.setting;
        // A value outside 1 to 100 is reported once, however often it is read.
        std::FILE* file = std::tmpfile();
        std::FILE* saved = getLogFile();
        setLogFile(file);
        EXPECT_EQ(TouchInputSystem::frameWindow(), c.window) << c.setting;
        EXPECT_EQ(TouchInputSystem::frameWindow(), c.window) << c.setting;
        setLogFile(saved);
        EXPECT_EQ(std::ftell(file) > 0, c.setting != c.window) << c.setting;
        std::fclose(file);
        // 2.5 units a frame for 200 frames (500 units, never lifted): a window of 30 samples spans
        // 72.5 units, too short; one of 100 samples holds every cm of it.
        std::vector<Finger> path = drag(500, 500, line(500, 500, 200, 2.5f, 0.0f));
        path.pop_back();
        path.back().down = true; // no lift
        const auto found = hits(run(path));
        EXPECT_EQ(found.size(), c.hitsOnALongSlowDrag) << c.setting;
        EXPECT_LE(touch()->getTrack().count, c.window);
        EXPECT_LT(touch()->getTrack().newest, c.window);
        run({{false, 0, 0}, {false, 0, 0}});
    }
}

TEST_F(TouchPaths, TouchPositionsOutsideTheScreenDoNotWrap) {
    // From just left of the screen's edge to 0.2 cm inside: no swipe while held.
    EXPECT_TRUE(hits(run({{true, -3, 300}, {true, -1, 300}, {true, 20, 300}})).empty());
    EXPECT_EQ(touch()->getTrack().samples[0].x, 0);
}

// Length on the screen: centimetres through the density and the physical size, or the pixel
// settings where the device knows no density.
TEST(TouchDistance, CentimetresFromTheDensityWithThePixelSettingsAsFallback) {
    class NoDensity : public DeviceMgr {
    public:
        float getDensity() override { return 0.0f; }
    };
    struct Case {
        const char* what;
        bool density;
        int32_t physicalWidth;
        float dx;
        bool released;
        bool reaches;
    } cases[] = {
        {"1 cm on a 100 px/cm screen", true, 1920, 100.0f, false, true},
        {"just under 1 cm", true, 1920, 99.0f, false, false},
        {"half the logical units on a screen twice as fine", true, 3840, 50.0f, false, true},
        {"0.1 cm at the lift", true, 1920, 10.0f, true, true},
        {"under 0.1 cm at the lift", true, 1920, 9.0f, true, false},
        {"no density: 100 pixels", false, 3840, 50.0f, false, true},
        {"no density: 98 pixels", false, 3840, 49.0f, false, false},
        {"no density: 10 pixels at the lift", false, 3840, 5.0f, true, true},
    };
    for (const Case& c : cases) {
        std::unique_ptr<DeviceMgr> device = c.density ? std::make_unique<DeviceMgr>() : std::make_unique<NoDensity>();
        device->setPhysicalSize(0, c.physicalWidth, c.physicalWidth * 9 / 16);
        device->setLogicalSize(1920, 1080);
        EXPECT_EQ(TouchInputSystem::travelReaches(c.dx, 0.0f, c.released), c.reaches) << c.what;
    }
    // Without a device manager, logical units against the pixel settings.
    EXPECT_TRUE(TouchInputSystem::travelReaches(0.0f, 100.0f, false));
    EXPECT_FALSE(TouchInputSystem::travelReaches(0.0f, 99.0f, false));
}

// On the desktop the mouse is the finger: its drag is measured through the display's DPI, or,
// when the display reports none, in pixels against the pixel settings.
TEST(TouchDesktop, TheMouseDragSwipesByTheDisplaysDensityOrThePixelSettings) {
    struct Case {
        const char* what;
        float dotsPerInch;
        float pixelSetting;
        std::vector<Direction> answers;
    } cases[] = {
        // 100 pixels a centimetre on a screen of twice the logical size: 1 cm is 50 logical units;
        // 55 units at the fourth frame, the 15 units (0.3 cm) left at the lift.
        {"254 dpi", 254.0f, 100.0f, {NONE, NONE, NONE, RIGHT, NONE, RIGHT, NONE}},
        // The setting wins over the density the engine assumes: 40 pixels are 20 logical units.
        {"no dpi, 40 pixels", 0.0f, 40.0f, {NONE, RIGHT, RIGHT, NONE, RIGHT, NONE, NONE}},
    };
    const BrovaGlobalParams saved = getBrovaGlobalParams();
    for (const Case& c : cases) {
        getBrovaGlobalParams().deadZoneSizePixels = c.pixelSetting;
        KestoTest::FakeTimeMgr time;
        IPDeviceMgr device;
        IPDeviceMgr::DisplayInfo display;
        display.pixelWidth = 3840;
        display.pixelHeight = 2160;
        display.dotsPerInch = c.dotsPerInch;
        device.initFrom(display, "x86_64", IPDeviceMgr::Idiom::Desktop);
        EXPECT_EQ(device.isDensityMeasured(), c.dotsPerInch > 0.0f) << c.what;
        device.setLogicalSize(1920, 1080);
        sharedTouch() = SharedTouchState();
        IPInputMgr input;
        GameWorld world;
        TouchInputSystem* touch = world.m_touchInputSystem;
        touch->userActivate();

        std::vector<Direction> answers;
        const SharedTouchState path[] = {{600, 300, 1, 1}, {620, 300, 1, 0}, {640, 300, 1, 0}, {655, 300, 1, 0}, {670, 300, 1, 0}, {670, 300, 0, 0}, {670, 300, 0, 0}};
        for (const SharedTouchState& s : path) {
            sharedTouch() = s;
            input.update(16);
            answers.push_back(touch->getDirection(Vector2(0.0f, 0.0f)));
            touch->paint(nullptr);
        }
        EXPECT_EQ(answers, c.answers) << c.what;
        touch->userDeactivate();
        sharedTouch() = SharedTouchState();
    }
    getBrovaGlobalParams() = saved;
}

} // namespace
