/*
 * Feeds hand-built SDL events and a shared touch record to an IPInputMgr and checks the buttons,
 * axes, touches and text it reports. Events go in through handleEvent, touches through
 * sharedTouch(), and a call to frame() turns both into the state that the getters return. An
 * EventLog registered with the manager writes transitions down as short text lines, so several
 * tests check their order as well as the state. The touch record and the controller slots are
 * shared by the whole process, so the fixture brings them back to a known state for each test. The
 * last test uses no input manager: it checks how window points become logical units.
 */
#include "engine/core/device/DeviceMgr.h"
#include "engine/core/strings/ShortString.h"
#include "platform/IPInputMgr.h"
#include "platform/KestoGCControllerManager.h"
#include "platform/TouchState.h"
#include "support/FakeManagers.h"
#include "tests/support/InputFeed.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using namespace Kesto;
using InputTest::EventLog;

namespace {

// The value is SDL's raw signed 16-bit reading, so the tests expect it scaled: 9830 reads as about
// 0.3 and -16384 as -0.5.
SDL_Event axisEvent(SDL_JoystickID which, int axis, int16_t value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = which;
    e.caxis.axis = static_cast<uint8_t>(axis);
    e.caxis.value = value;
    return e;
}

// Press and release differ in the event type alone. The separate state field stays 0 in both
// cases, so code under test has to go by the type.
SDL_Event buttonEvent(SDL_JoystickID which, int button, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.which = which;
    e.cbutton.button = static_cast<uint8_t>(button);
    return e;
}

// Just the scancode is filled in. The key symbol stays 0, so these events work for code that maps
// physical keys, not characters.
SDL_Event keyEvent(SDL_Scancode scancode, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = scancode;
    return e;
}

// Fixture members are built before SetUp runs and anew for each test, so each test starts with a
// fresh manager and an empty log.
class IPInput : public ::testing::Test {
protected:
    void SetUp() override {
        sharedTouch() = SharedTouchState();
        // Done before the log is attached, and it keeps "connect 9" out of the logs of tests that
        // don't use the keyboard. Those that check its connection turn it on themselves.
        input.setKeyboardConnected(false);
        input.addListener(&log);
        input.addDelegate(&log);
    }
    // The touch record outlives the fixture, so a finger left down by one test would otherwise
    // show up in the next.
    void TearDown() override { sharedTouch() = SharedTouchState(); }
    // Fed controllers: no device behind them.
    int32_t connect(SDL_JoystickID id) { return controllers().addController(id, nullptr, "test pad"); }
    static KestoGCControllerManager& controllers() { return KestoGCControllerManager::sharedInstance(); }
    // One poll of the manager. Events and touch changes made since the last call become visible
    // here, and wasTouching() and wasButtonDown() then refer to the frame before.
    void frame() { input.update(16); }

    KestoTest::FakeTimeMgr time;
    IPInputMgr input; // empties the controller slots
    EventLog log;
};

// Each frame with the finger down after the first logs a move from the old to the new position,
// even when they are equal. A release logs the last position held, 12,22, and ignores the 99,99
// that came with it. The double tap is decided on release, against the previous release: 1548 -
// 1048 = 500 counts, 2049 - 1548 = 501 doesn't. The flag is gone again by the next frame.
TEST_F(IPInput, TouchFramesBecomeTouchEventsAndADoubleTap) {
    struct Step {
        uint8_t down;
        int32_t x, y;
        int64_t now;
        bool doubleTap;
    } steps[] = {
        {1, 10, 20, 1000, false}, {1, 10, 20, 1016, false}, {1, 12, 22, 1032, false}, {0, 99, 99, 1048, false}, {1, 50, 60, 1300, false}, {0, 50, 60, 1548, true}, // 500 ms after the previous release
        {1, 50, 60, 1700, false},
        {0, 50, 60, 2049, false}, // 501 ms
    };
    for (const Step& s : steps) {
        sharedTouch() = SharedTouchState{s.x, s.y, s.down};
        // Set before the frame, because the tap is timed while the manager updates.
        time.now = s.now;
        frame();
        EXPECT_EQ(input.isDoubleTap(), s.doubleTap) << s.now;
    }
    // Eight steps give eight lines, so a frame reports exactly one touch event here.
    const std::vector<std::string> expected = {"down 10,20", "move 10,20 10,20", "move 10,20 12,22", "up 12,22",
                                               "down 50,60", "up 50,60", "down 50,60", "up 50,60"};
    EXPECT_EQ(log.lines, expected);
}

TEST_F(IPInput, TouchDeltaAndPositions) {
    int32_t dx = 0, dy = 0, x = 0, y = 0;
    sharedTouch() = SharedTouchState{100, 200, 1};
    frame();
    // A delta needs two frames of touch. In the first there is no earlier position to subtract, so
    // the call reports false.
    EXPECT_FALSE(input.getTouchDelta(dx, dy));
    EXPECT_TRUE(input.isTouching());
    EXPECT_FALSE(input.wasTouching());
    // The delta is new minus old: 104 - 100 = 4 and 190 - 200 = -10.
    sharedTouch() = SharedTouchState{104, 190, 1};
    frame();
    ASSERT_TRUE(input.getTouchDelta(dx, dy));
    EXPECT_EQ(dx, 4);
    EXPECT_EQ(dy, -10);
    EXPECT_TRUE(input.getPreviousTouchPosition(x, y));
    EXPECT_EQ(x, 100);
    // Replaces the current position at once; no frame is needed before it can be read back.
    input.setTouchPosition(5, 6);
    EXPECT_TRUE(input.getTouchPosition(x, y));
    EXPECT_EQ(y, 6);
}

// A stick axis fills a signed code and two codes for its halves, which hold positive amounts. At
// -0.5 code 4 reads -0.5 and code 6 reads 0.5. At 0.3 the signed code follows but both halves stay
// 0, so a half starts to count somewhere above 0.3 and no later than 0.5.
TEST_F(IPInput, SticksTriggersAndTheDirectionPadFillThePadCodes) {
    ASSERT_EQ(connect(41), 0);
    struct Case {
        std::vector<SDL_Event> events;
        std::vector<std::pair<int, float>> values; // code, expected value
    } cases[] = {
        {{axisEvent(41, SDL_CONTROLLER_AXIS_LEFTX, 9830)}, {{4, 0.3f}, {5, 0.0f}, {6, 0.0f}}},
        {{axisEvent(41, SDL_CONTROLLER_AXIS_LEFTX, -16384)}, {{4, -0.5f}, {5, 0.0f}, {6, 0.5f}}},
        // The controller's y points down, the pad's up.
        {{axisEvent(41, SDL_CONTROLLER_AXIS_LEFTY, -32768)}, {{7, 1.0f}, {8, 1.0f}, {9, 0.0f}}},
        {{axisEvent(41, SDL_CONTROLLER_AXIS_RIGHTX, 32767)}, {{10, 1.0f}, {11, 1.0f}}},
        {{axisEvent(41, SDL_CONTROLLER_AXIS_RIGHTY, 32767)}, {{13, -1.0f}, {15, 1.0f}}},
        {{axisEvent(41, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767)}, {{23, 1.0f}, {22, 0.0f}}},
        {{buttonEvent(41, SDL_CONTROLLER_BUTTON_DPAD_UP, true), buttonEvent(41, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true)},
         {{3, 1.0f}, {2, 1.0f}, {0, 0.0f}, {1, 0.0f}}},
        {{buttonEvent(41, SDL_CONTROLLER_BUTTON_A, true), buttonEvent(41, SDL_CONTROLLER_BUTTON_B, true),
          buttonEvent(41, SDL_CONTROLLER_BUTTON_X, true), buttonEvent(41, SDL_CONTROLLER_BUTTON_Y, true),
          buttonEvent(41, SDL_CONTROLLER_BUTTON_LEFTSHOULDER, true), buttonEvent(41, SDL_CONTROLLER_BUTTON_LEFTSTICK, true)},
         {{18, 1.0f}, {17, 1.0f}, {19, 1.0f}, {16, 1.0f}, {20, 1.0f}, {21, 0.0f}, {24, 0.0f}, {27, 0.0f}}},
    };
    // Nothing is reset between cases, so sticks and buttons keep their earlier state. A case
    // therefore lists just the codes that its own events settle.
    for (const Case& c : cases) {
        for (const SDL_Event& e : c.events) input.handleEvent(e);
        frame();
        for (const auto& [code, value] : c.values) EXPECT_NEAR(input.getValue(0, code), value, 1e-4f) << code;
    }
    EXPECT_TRUE(input.isDeviceConnected(0));
    // Code 29 belongs to the keyboard (the A key) and device 4 lies past the last pad. Both read
    // as 0 instead of failing.
    EXPECT_EQ(input.getValue(0, 29), 0.0f);
    EXPECT_EQ(input.getValue(4, 0), 0.0f);
}

// The button is pressed and no release is sent, yet the second frame reads 0. Other buttons stay
// down until their release arrives.
TEST_F(IPInput, StartReadsOneForOnePoll) {
    connect(7);
    input.handleEvent(buttonEvent(7, SDL_CONTROLLER_BUTTON_START, true));
    frame();
    EXPECT_EQ(input.getValue(0, InputCode::kStart), 1.0f);
    frame();
    EXPECT_EQ(input.getValue(0, InputCode::kStart), 0.0f);
}

// Ids 10 and 11 are SDL's instance ids; the pad number is the slot that addController returns.
// Removing a pad with a button held has to release that button, or it would stay down for
// whichever controller takes the slot next.
TEST_F(IPInput, DisconnectingAPadReleasesItsButtonsAndFreesTheSlot) {
    connect(10);
    ASSERT_EQ(connect(11), 1);
    frame();
    input.handleEvent(buttonEvent(11, SDL_CONTROLLER_BUTTON_A, true));
    frame();
    EXPECT_TRUE(input.isButtonDown(1, InputCode::kCross));
    SDL_Event removed{};
    removed.type = SDL_CONTROLLERDEVICEREMOVED;
    // For a removal SDL puts the instance id here, while for an added device the same field is a
    // device index.
    removed.cdevice.which = 11;
    input.handleEvent(removed);
    frame();
    EXPECT_FALSE(input.isButtonDown(1, InputCode::kCross));
    // The release shows as a normal transition: up in this frame, down in the one before. In the
    // log it follows the disconnect line.
    EXPECT_TRUE(input.wasButtonDown(1, InputCode::kCross));
    EXPECT_FALSE(input.isDeviceConnected(1));
    EXPECT_EQ(log.lines, (std::vector<std::string>{"connect 0", "connect 1", "press 1,18", "disconnect 1", "release 1,18"}));
    EXPECT_EQ(connect(12), 1); // the next controller takes the free slot
}

// Four ids, 20 to 23, fill slots 0 to 3. After that -1 stands both for "no slot left" and for
// "already has a slot", so a caller can't tell the two apart by the result.
TEST_F(IPInput, AFifthControllerGetsNoSlotAndNoInput) {
    for (SDL_JoystickID id = 20; id < 24; ++id) EXPECT_EQ(connect(id), id - 20);
    EXPECT_EQ(connect(24), -1);
    EXPECT_EQ(connect(20), -1); // already known
    // An event from a controller without a slot must not land on some other pad, which is why the
    // loop looks at all of them.
    input.handleEvent(buttonEvent(24, SDL_CONTROLLER_BUTTON_A, true));
    frame();
    for (int32_t pad = 0; pad < InputDevice::kPadCount; ++pad) EXPECT_FALSE(input.isButtonDown(pad, InputCode::kCross));
    EXPECT_FALSE(input.isDeviceConnected(4));
    SDL_Event added{};
    added.type = SDL_CONTROLLERDEVICEADDED;
    added.cdevice.which = 0; // no such device here: logged and ignored
    input.handleEvent(added);
    EXPECT_EQ(controllers().findSlot(24), -1);
}

// Checks the ends of the key ranges, where a shifted table would show. Digits need care: SDL
// orders its scancodes 1 to 9 and then 0, while the codes here run from 0 (55) to 9 (64), and the
// keypad does the same from 76 to 85.
TEST_F(IPInput, KeysReachTheKeyboardDevice) {
    input.setKeyboardConnected(true);
    struct Case {
        SDL_Scancode scancode;
        int32_t code;
    } cases[] = {{SDL_SCANCODE_A, 29}, {SDL_SCANCODE_Z, 54}, {SDL_SCANCODE_0, 55}, {SDL_SCANCODE_9, 64}, {SDL_SCANCODE_LEFT, 72}, {SDL_SCANCODE_UP, 75}, {SDL_SCANCODE_KP_0, 76}, {SDL_SCANCODE_KP_9, 85}, {SDL_SCANCODE_KP_ENTER, 91}, {SDL_SCANCODE_F1, 93}, {SDL_SCANCODE_F12, 104}, {SDL_SCANCODE_SPACE, 108}, {SDL_SCANCODE_ESCAPE, 106}, {SDL_SCANCODE_SLASH, 132}, {SDL_SCANCODE_F13, -1}, {SDL_SCANCODE_MUTE, -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(IPInputMgr::keyCodeOfScancode(c.scancode), c.code) << SDL_GetScancodeName(c.scancode);
        input.handleEvent(keyEvent(c.scancode, true));
        frame();
        // A code of -1 means the key has no place on the keyboard device. Its events are still
        // sent, to show that the manager accepts them.
        if (c.code >= 0) {
            EXPECT_TRUE(input.isButtonDown(InputDevice::kKeyboard, c.code)) << c.code;
        }
        input.handleEvent(keyEvent(c.scancode, false));
        frame();
        if (c.code >= 0) {
            EXPECT_FALSE(input.isButtonDown(InputDevice::kKeyboard, c.code)) << c.code;
        }
    }
    // The keyboard is device 9. It connects once, and then each mapped key adds a press and a
    // release.
    EXPECT_EQ(log.lines.front(), "connect 9");
    EXPECT_EQ(log.lines[1], "press 9,29");
    EXPECT_EQ(log.lines[2], "release 9,29");
}

// A press and release that both land between two frames still shows as down for one frame.
TEST_F(IPInput, ATapWithinOneFrameIsDownForThatFrame) {
    input.setKeyboardConnected(true);
    connect(5);
    struct Case {
        const char* what;
        std::function<void()> tap;
        // Reads the state through the manager at the time of the call, so the same check serves
        // before, during and after the tap.
        std::function<bool()> down;
    } cases[] = {
        {"key",
         [&] {
             input.handleEvent(keyEvent(SDL_SCANCODE_SPACE, true));
             input.handleEvent(keyEvent(SDL_SCANCODE_SPACE, false));
         },
         [&] { return input.isButtonDown(InputDevice::kKeyboard, InputCode::kKeySpace); }},
        {"button",
         [&] {
             input.handleEvent(buttonEvent(5, SDL_CONTROLLER_BUTTON_A, true));
             input.handleEvent(buttonEvent(5, SDL_CONTROLLER_BUTTON_A, false));
         },
         [&] { return input.isButtonDown(0, InputCode::kCross); }},
        {"touch",
         [&] {
             SharedTouchState& touch = sharedTouch();
             // The fourth field stays 1 after down is cleared, and that is how the frame can still
             // tell that a touch took place.
             touch = SharedTouchState{30, 40, 1, 1}; // began ...
             touch.down = 0;                         // ... and ended before the frame
         },
         [&] { return input.isTouching(); }},
    };
    for (const Case& c : cases) {
        // Starts from an idle frame, so a state left over from the previous case would be caught
        // before the tap.
        frame();
        ASSERT_FALSE(c.down()) << c.what;
        c.tap();
        frame();
        EXPECT_TRUE(c.down()) << c.what << " tapped within the frame";
        frame();
        EXPECT_FALSE(c.down()) << c.what << " released the frame after";
    }
    // The pad's connect line comes first although the keyboard was connected before it, so these
    // lines don't follow the order of the calls.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"connect 0", "connect 9", "press 9,108", "release 9,108",
                                                   "press 0,18", "release 0,18", "down 30,40", "up 30,40"}));
}

// Besides the touch (the left button), the mouse's middle and right buttons and its wheel are pointer
// codes of the mouse device, and typed text is kept for one frame.
TEST_F(IPInput, MouseButtonsTheWheelAndTypedTextArriveForOneFrame) {
    // The left button isn't sent this way: it comes from the shared touch record, as the checks of
    // kPointerLeft below show.
    auto mouseButton = [](uint8_t button, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = button;
        return e;
    };
    auto wheel = [](float notches, bool flipped) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        // Fractions of a notch travel in preciseY. The whole-number y stays 0, so a reader of that
        // field would see no movement.
        e.wheel.preciseY = notches;
        e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
        return e;
    };
    auto text = [](const char* typed) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        // Cuts the text to SDL's fixed buffer and always ends it with a zero.
        std::snprintf(e.text.text, sizeof e.text.text, "%s", typed);
        return e;
    };
    const int32_t mouse = InputDevice::kMouse;
    input.handleEvent(mouseButton(SDL_BUTTON_RIGHT, true));
    input.handleEvent(mouseButton(SDL_BUTTON_MIDDLE, true)); // a click within the frame
    input.handleEvent(mouseButton(SDL_BUTTON_MIDDLE, false));
    input.handleEvent(wheel(1.0f, false));
    // Turns within one frame add up: 1.0 + 0.5 = 1.5. Typed pieces are joined in the same way, as
    // UTF-8 bytes in order of arrival.
    input.handleEvent(wheel(0.5f, false));
    input.handleEvent(text("h\xc3\xa9"));
    input.handleEvent(text("!"));
    sharedTouch() = SharedTouchState{5, 6, 1, 1};
    frame();
    EXPECT_TRUE(input.isButtonDown(mouse, InputCode::kPointerLeft));
    EXPECT_TRUE(input.isButtonDown(mouse, InputCode::kPointerRight));
    EXPECT_TRUE(input.isButtonDown(mouse, InputCode::kPointerMiddle));
    EXPECT_EQ(input.getValue(mouse, InputCode::kPointerWheel), 1.5f);
    EXPECT_STREQ(input.getTypedText(), "h\xc3\xa9!");

    input.handleEvent(wheel(2.0f, true)); // natural scrolling turns the sign
    sharedTouch().down = 0;
    frame();
    EXPECT_FALSE(input.isButtonDown(mouse, InputCode::kPointerLeft));
    EXPECT_TRUE(input.isButtonDown(mouse, InputCode::kPointerRight)); // still held
    EXPECT_FALSE(input.isButtonDown(mouse, InputCode::kPointerMiddle));
    EXPECT_TRUE(input.wasButtonDown(mouse, InputCode::kPointerMiddle));
    // The result is -2.0 and not -0.5, so the 1.5 of the frame before isn't carried over.
    EXPECT_EQ(input.getValue(mouse, InputCode::kPointerWheel), -2.0f);
    EXPECT_STREQ(input.getTypedText(), "");

    // Text typed while no frame runs is kept up to a bound.
    for (int i = 0; i < 100; ++i) input.handleEvent(text("abcd"));
    input.handleEvent(mouseButton(SDL_BUTTON_RIGHT, false));
    frame();
    std::string kept;
    // Of the 400 bytes typed, the first 256 are kept (64 pieces of 4) and the later ones are
    // dropped.
    for (int i = 0; i < 64; ++i) kept += "abcd";
    EXPECT_EQ(input.getTypedText(), kept);
    EXPECT_FALSE(input.isButtonDown(mouse, InputCode::kPointerRight));
    EXPECT_EQ(input.getValue(mouse, InputCode::kPointerWheel), 0.0f);
}

// The reset takes effect inside disableInput(): the checks follow with no frame in between.
TEST_F(IPInput, DisablingInputResetsEverything) {
    connect(3);
    input.handleEvent(keyEvent(SDL_SCANCODE_SPACE, true));
    input.handleEvent(buttonEvent(3, SDL_CONTROLLER_BUTTON_A, true));
    sharedTouch() = SharedTouchState{1, 2, 1};
    frame();
    input.disableInput();
    EXPECT_FALSE(input.isInputEnabled());
    EXPECT_FALSE(input.isTouching());
    EXPECT_FALSE(input.isButtonDown(InputDevice::kKeyboard, InputCode::kKeySpace));
    EXPECT_FALSE(input.isButtonDown(0, InputCode::kCross));
    // Both buffers start with content, so the checks prove that the calls overwrite it and don't
    // just leave an empty buffer alone.
    wchar_t text[4] = {L'x', 0};
    input.getWideText(0, text);
    EXPECT_EQ(text[0], 0);
    ShortStringN<64> value;
    value.assign("old");
    EXPECT_FALSE(input.getStringValue(0, value));
    EXPECT_STREQ(value.c_str(), "");
}

// SDL's event queue needs the events subsystem, and the quit at the end balances this start.
TEST_F(IPInput, EventsPushedOnTheQueueArriveThroughHandleEvent) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    connect(30);
    SDL_Event events[] = {keyEvent(SDL_SCANCODE_F5, true), axisEvent(30, SDL_CONTROLLER_AXIS_LEFTX, 32767)};
    // SDL_PushEvent returns 1 when the event was queued, 0 when a filter dropped it and a negative
    // number on failure.
    for (SDL_Event& e : events) ASSERT_EQ(SDL_PushEvent(&e), 1);
    SDL_Event e;
    while (SDL_PollEvent(&e)) input.handleEvent(e);
    frame();
    // Function key codes are consecutive, so F5 is F1 + 4, or 93 + 4 = 97. It reads as down even
    // though SetUp marked the keyboard as not connected.
    EXPECT_TRUE(input.isButtonDown(InputDevice::kKeyboard, InputCode::kKeyF1 + 4));
    EXPECT_EQ(input.getValue(0, InputCode::kStickLeftXPos), 1.0f);
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

// The fraction is dropped before scaling: 640.9 becomes 640, and 640 * 1920 / 1280 = 960, where
// scaling first would give 961. With a scale and a viewport, 320 / 0.5 = 640 pixels, less the left
// edge 100 is 540, and 540 * 1920 / 1080 = 960.
TEST(TouchState, ConversionGoesThroughTheCurrentScreen) {
    int32_t x = 0, y = 0;
    toLogicalTouch(10.7f, 20.2f, x, y); // no device manager: unchanged
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 20);

    // From here on the conversion finds this object as the current device, though it isn't passed
    // in. The override lets a case choose the scale freely.
    struct Device : DeviceMgr {
        float getScale() override { return scale; }
        float scale = 1.0f;
    } device;
    device.setPhysicalSize(0, 1280, 720);
    device.setLogicalSize(1920, 1080);
    struct Case {
        float scale;
        int32_t vx, vy, vw, vh;
        float x, y;
        int32_t lx, ly;
    } cases[] = {
        {1.0f, 0, 0, 1280, 720, 640.9f, 360.0f, 960, 540},
        {1.0f, 100, 50, 1080, 620, 100.0f, 50.0f, 0, 0},
        {1.0f, 100, 50, 1080, 620, 640.0f, 360.0f, 960, 540},
        {0.5f, 100, 50, 1080, 620, 50.0f, 25.0f, 0, 0}, // two pixels per window point
        {0.5f, 100, 50, 1080, 620, 320.0f, 180.0f, 960, 540},
    };
    for (const Case& c : cases) {
        // Scale and viewport belong to the device, so both have to be set before the point is
        // converted.
        device.scale = c.scale;
        device.setViewport(c.vx, c.vy, c.vw, c.vh);
        toLogicalTouch(c.x, c.y, x, y);
        EXPECT_EQ(x, c.lx) << c.x;
        EXPECT_EQ(y, c.ly) << c.y;
    }
    float sx = 0, sy = 0;
    device.scale = 0.5f;
    // Goes by the physical size, not the viewport: the last case left it 1080 wide, which would
    // give 0.28 instead of 0.33.
    pointsPerLogicalUnit(sx, sy);
    EXPECT_FLOAT_EQ(sx, 1280.0f / 1920.0f / 2.0f);
    EXPECT_FLOAT_EQ(sy, 720.0f / 1080.0f / 2.0f);
}

} // namespace
