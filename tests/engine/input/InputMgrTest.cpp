/*
 * Checks the names of input codes and devices, the events the input manager derives from frame to
 * frame, and the bounded UTF-8 helpers for text input. The manager tests set the feed's touch,
 * values or connections and call update, which compares them with the frame before and notifies
 * delegates and listeners. EventLog keeps each callback as a line of text, so the comparisons
 * cover the order of events as well as their content.
 */
#include "engine/input/InputCodes.h"
#include "engine/input/InputMgr.h"
#include "engine/input/RawTextField.h"
#include "tests/support/InputFeed.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Kesto;
using InputTest::EventLog;
using InputTest::FeedInputMgr;

namespace {

TEST(InputCodes, TableNamesEveryCodeAndThePointerLeftOnce) {
    size_t count = 0;
    const InputCodeRecord* records = inputCodeRecords(count);
    ASSERT_EQ(count, 138u);
    // The record of code 133 has a null name, although inputCodeName gives LEFT for it below. Code
    // that walks the table itself has to expect null names.
    EXPECT_EQ(records[133].code, 133);
    EXPECT_EQ(records[133].name, nullptr);
    struct Case {
        uint8_t code;
        const char* name;
    } cases[] = {{0, "LEFT"}, {28, "TOUCH"}, {29, "A"}, {55, "0"}, {72, "LEFT"}, {92, "NUMLOCK"}, {93, "F1"}, {104, "F12"}, {105, "BACKSPACE"}, {132, "SLASH"}, {133, "LEFT"}, {136, "WHEEL"}};
    for (const Case& c : cases) EXPECT_STREQ(inputCodeName(c.code), c.name) << int(c.code);
    // Code 137 is the last of the 138 records but has no name, while 138 lies past the end. Both
    // give null.
    EXPECT_EQ(inputCodeName(137), nullptr);
    EXPECT_EQ(inputCodeName(138), nullptr);
    EXPECT_STREQ(inputDeviceName(0), "PAD_0");
    EXPECT_STREQ(inputDeviceName(9), "KEYBOARD");
    EXPECT_STREQ(inputDeviceName(11), "ANY_PAD");
    EXPECT_EQ(inputDeviceName(12), nullptr);
}

TEST(InputMgr, HeldTouchGivesOneDownAMovePerFrameAndOneUpAtTheLastPosition) {
    FeedInputMgr input;
    EventLog log;
    input.addDelegate(&log);
    const FeedInputMgr::Touch frames[] = {{true, 5, 6}, {true, 5, 6}, {true, 7, 8}, {false, 9, 9}, {false, 9, 9}};
    for (const auto& touch : frames) {
        input.nextTouch = touch;
        input.update(16);
    }
    // A held touch reports a move in each frame, even when it stayed in place, with the old
    // position before the new. The release uses 7,8, the last position while down, and not the 9,9
    // fed with the up frame.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"down 5,6", "move 5,6 5,6", "move 5,6 7,8", "up 7,8"}));
    // Five updates of 16 end at 80. The touch goes down at 16, is last held at 48 and is released
    // in the fourth update at 64, so the held time is 48 - 16 = 32.
    EXPECT_EQ(input.getLastReleaseTime(), 64);
    EXPECT_EQ(input.getTouchHeldTime(), 32);
}

TEST(InputMgr, ButtonAndConnectionEventsReachTheListenersInOrder) {
    FeedInputMgr input;
    EventLog log;
    input.addListener(&log);
    input.connected[2] = true;
    input.next[{2, InputCode::kCross}] = 1.0f;
    input.next[{InputDevice::kKeyboard, InputCode::kKeySpace}] = 1.0f;
    input.update(16);
    input.next.clear();
    input.connected.clear();
    input.update(16);
    // Connection changes come before the button events of the same update, and the keyboard's
    // before the pad's, whatever order the feed was filled in. A pad that disconnects still
    // reports the release of its held button.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"connect 2", "press 9,108", "press 2,18", "disconnect 2",
                                                   "release 9,108", "release 2,18"}));
}

// The frame's any-input flag: a touch going down or up, a key or a pad button going down or up; a
// held touch or key, or nothing, is none.
TEST(InputMgr, AnyInputMarksTheFramesWithAnEvent) {
    FeedInputMgr input;
    struct Frame {
        bool touch;
        std::vector<std::pair<int32_t, int32_t>> down;
        bool any;
    };
    const Frame frames[] = {
        {false, {}, false},
        {true, {}, true},  // touch down
        {true, {}, false}, // held
        {false, {}, true}, // touch up
        {false, {{InputDevice::kKeyboard, InputCode::kKeySpace}}, true},
        {false, {{InputDevice::kKeyboard, InputCode::kKeySpace}}, false},
        {false, {}, true}, // key up
        {false, {{4, InputCode::kCross}}, true},
        {false, {}, true},
        {false, {}, false},
    };
    int index = 0;
    for (const Frame& f : frames) {
        input.nextTouch = {f.touch, 1, 1};
        input.next.clear();
        // Keys absent from the map count as up, so clearing it above is what releases the keys of
        // the frame before.
        for (const auto& key : f.down) input.next[key] = 1.0f;
        input.update(16);
        EXPECT_EQ(input.hadInputThisFrame(), f.any) << "frame " << index++;
    }
}

TEST(InputMgr, ListenersMayLeaveWhileTheyAreNotified) {
    FeedInputMgr input;
    struct Leaver : EventLog {
        InputMgr* input = nullptr;
        void onButtonDown(int32_t device, int32_t code) override {
            EventLog::onButtonDown(device, code);
            // Removes the listener from within its own callback, while the manager is still
            // notifying. The listeners registered after it must nevertheless get this event.
            input->removeListener(this);
        }
    } leaver;
    leaver.input = &input;
    EventLog twice;
    input.addListener(&leaver);
    input.addListener(&twice);
    // Registering twice makes two entries, so one button press is logged twice. A single
    // removeListener call later has to take out both.
    input.addListener(&twice);
    input.next[{0, 0}] = 1.0f;
    input.update(16);
    EXPECT_EQ(leaver.lines.size(), 1u);
    EXPECT_EQ(twice.lines.size(), 2u);
    input.removeListener(&twice); // both entries
    input.next.clear();
    input.update(16);
    EXPECT_EQ(leaver.lines.size(), 1u);
    EXPECT_EQ(twice.lines.size(), 2u);
}

TEST(InputMgr, TouchDeltaNeedsTwoDownFrames) {
    FeedInputMgr input;
    // The value 99 shows whether the outputs were written: they must stay untouched when there is
    // no delta.
    int32_t dx = 99, dy = 99;
    input.nextTouch = {true, 10, 10};
    input.update(16);
    EXPECT_FALSE(input.getTouchDelta(dx, dy));
    EXPECT_EQ(dx, 99);
    // The delta is new minus old: 13 - 10 = 3 and 8 - 10 = -2.
    input.nextTouch = {true, 13, 8};
    input.update(16);
    ASSERT_TRUE(input.getTouchDelta(dx, dy));
    EXPECT_EQ(dx, 3);
    EXPECT_EQ(dy, -2);
}

TEST(InputMgr, AnyDeviceHelpers) {
    FeedInputMgr input;
    input.next[{4, InputCode::kCross}] = 1.0f;
    input.update(16);
    EXPECT_FALSE(isButtonJustPressedOnAnyDevice(input, InputCode::kCross)); // pad 4 is not connected
    EXPECT_FALSE(isAnyDeviceConnected());
    // No update follows this line, so the connection is asked for at the time of the call, while
    // the press still comes from the last update.
    input.connected[4] = true;
    EXPECT_TRUE(isButtonJustPressedOnAnyDevice(input, InputCode::kCross));
    EXPECT_TRUE(isAnyDeviceConnected());
    input.next.clear();
    input.update(16);
    // The forms without a manager argument find this one through the singleton.
    EXPECT_TRUE(isButtonJustReleasedOnAnyDevice(InputCode::kCross));
    EXPECT_FALSE(isButtonJustReleasedOnAnyDevice(InputCode::kSquare));
}

// The keyboard is a controller as the pads are (a desktop player has no other); the pointer is none.
TEST(InputMgr, AnyDeviceConnectedCountsThePadsAndTheKeyboard) {
    const struct {
        const char* name;
        std::vector<int32_t> connected;
        bool any;
    } cases[] = {
        {"Nothing", {}, false},
        {"Pad0", {0}, true},
        {"Pad8", {8}, true},
        {"Keyboard", {InputDevice::kKeyboard}, true},
        {"PointerOnly", {InputDevice::kMouse}, false},
        {"KeyboardAndPointer", {InputDevice::kKeyboard, InputDevice::kMouse}, true},
    };
    for (const auto& c : cases) {
        // The manager lives for one pass of the loop, so each case starts with nothing connected,
        // and none exists any more at the check after the loop.
        FeedInputMgr input;
        for (int32_t device : c.connected) input.connected[device] = true;
        EXPECT_EQ(isAnyDeviceConnected(input), c.any) << c.name;
        EXPECT_EQ(isAnyDeviceConnected(), c.any) << c.name;
    }
    EXPECT_FALSE(isAnyDeviceConnected()) << "no input manager";
}

TEST(InputMgr, DisablingAndTheFixedAnswers) {
    FeedInputMgr input;
    EXPECT_EQ(InputMgr::getSingleton(), &input);
    EXPECT_TRUE(input.isInputEnabled());
    input.disableInput();
    EXPECT_FALSE(input.isInputEnabled());
    input.enableInput();
    EXPECT_TRUE(input.isInputEnabled());
    EXPECT_TRUE(input.checkOption(3));
    EXPECT_FALSE(input.checkState());
    EXPECT_EQ(input.createTextField(), nullptr);
    // Device 20 is beyond the named devices and reads as 0.
    EXPECT_EQ(input.getValue(20, 0), 0.0f);
}

TEST(Utf8, DecodesAndEncodesWithinTheBuffer) {
    uint32_t points[RawTextField::kBufferSize];
    // The literal is split because a hex escape takes in all hex digits that follow, and b is one.
    // The bytes c3 b1 give 3 * 64 + 49 = 241, so four bytes become three code points and a
    // terminating 0.
    EXPECT_EQ(utf8DecodeBounded("a\xc3\xb1"
                                "b",
                                4, points, RawTextField::kBufferSize),
              3u);
    EXPECT_EQ(points[0], 97u);
    EXPECT_EQ(points[1], 241u);
    EXPECT_EQ(points[2], 98u);
    EXPECT_EQ(points[3], 0u);
    // A four-byte character, then a lone continuation byte and a truncated sequence are skipped.
    EXPECT_EQ(utf8DecodeBounded("\xf0\x9f\x98\x80\x80x\xe2\x82", 8, points, 10), 2u);
    EXPECT_EQ(points[0], 0x1f600u);
    EXPECT_EQ(points[1], uint32_t('x'));

    // 1200 two-byte characters: 999 code points fit the decode buffer.
    std::string longText;
    for (int i = 0; i < 1200; ++i) longText += "\xc3\xb1";
    // The buffer has 1000 entries and the last is kept for the terminating 0, so 999 characters
    // are decoded and the other 201 are dropped.
    EXPECT_EQ(utf8DecodeBounded(longText.data(), longText.size(), points, RawTextField::kBufferSize), 999u);
    EXPECT_EQ(points[999], 0u);

    // Encoding stops before the character that would pass 999 bytes.
    std::vector<uint32_t> wide(1200, 0x20ac); // three bytes each
    wide.push_back(0);
    // The eight extra bytes hold 'z', so a write past the given size would show at bytes[1000].
    char bytes[RawTextField::kBufferSize + 8];
    std::memset(bytes, 'z', sizeof(bytes));
    // 333 characters of three bytes fill exactly 999 bytes, and the terminator takes the last of
    // the 1000.
    EXPECT_EQ(utf8EncodeBounded(wide.data(), bytes, RawTextField::kBufferSize), 999u);
    EXPECT_EQ(bytes[999], 0);
    EXPECT_EQ(bytes[1000], 'z');
    // 0x110000 is one past the highest Unicode code point and is skipped, which leaves one byte
    // for A and two for 0xe9.
    const uint32_t mixed[] = {0x41, 0x110000, 0xe9, 0};
    EXPECT_EQ(utf8EncodeBounded(mixed, bytes, sizeof(bytes)), 3u);
    EXPECT_STREQ(bytes, "A\xc3\xa9");
    EXPECT_EQ(utf8EncodeBounded(mixed, bytes, 3), 1u); // "é" needs two more bytes and the terminator

    // A cut at 3 would split the two-byte character, so it moves back to 2. With a limit of 4 the
    // whole text fits.
    EXPECT_EQ(utf8CutLength("ab\xc3\xb1", 4, 3), 2u);
    EXPECT_EQ(utf8CutLength("ab\xc3\xb1", 4, 4), 4u);
}

} // namespace
