#pragma once
// Input devices and codes. Devices 0 to 8 are game pads, 9 the keyboard, 10 the pointer (the
// touch); 11 stands for "any pad" in bind strings and marks an empty slot in stored binds.
// Codes 0 to 28 are pad codes, 29 to 132 keyboard codes, 133 to 136 pointer codes; 138 is "no code".

#include <cstddef>
#include <cstdint>

namespace Kesto {

namespace InputDevice {
constexpr int32_t kPadCount = 9;
constexpr int32_t kKeyboard = 9;
constexpr int32_t kMouse = 10;
constexpr int32_t kAnyPad = 11;
// Devices 0 to 10 are real (connection states are kept for them).
constexpr int32_t kCount = 11;
} // namespace InputDevice

namespace InputCode {
// Pads.
constexpr uint8_t kLeft = 0;
constexpr uint8_t kDown = 1;
constexpr uint8_t kRight = 2;
constexpr uint8_t kUp = 3;
constexpr uint8_t kStickLeftX = 4;
constexpr uint8_t kStickLeftXPos = 5;
constexpr uint8_t kStickLeftXNeg = 6;
constexpr uint8_t kStickLeftY = 7;
constexpr uint8_t kStickLeftYPos = 8;
constexpr uint8_t kStickLeftYNeg = 9;
constexpr uint8_t kStickRightX = 10;
constexpr uint8_t kStickRightXPos = 11;
constexpr uint8_t kStickRightXNeg = 12;
constexpr uint8_t kStickRightY = 13;
constexpr uint8_t kStickRightYPos = 14;
constexpr uint8_t kStickRightYNeg = 15;
constexpr uint8_t kTriangle = 16;
constexpr uint8_t kCircle = 17;
constexpr uint8_t kCross = 18;
constexpr uint8_t kSquare = 19;
constexpr uint8_t kL1 = 20;
constexpr uint8_t kR1 = 21;
constexpr uint8_t kL2 = 22;
constexpr uint8_t kR2 = 23;
constexpr uint8_t kL3 = 24;
constexpr uint8_t kR3 = 25;
constexpr uint8_t kStart = 26;
constexpr uint8_t kSelect = 27;
constexpr uint8_t kTouch = 28;
constexpr uint8_t kPadCodeCount = 29;

// Keyboard (a selection; the table in InputCodes.cpp names them all).
constexpr uint8_t kFirstKey = 29;
constexpr uint8_t kKeyA = 29;
constexpr uint8_t kKeyZ = 54;
constexpr uint8_t kKey0 = 55;
constexpr uint8_t kKey9 = 64;
constexpr uint8_t kKeyCapsLock = 65;
constexpr uint8_t kKeyAltLeft = 66;
constexpr uint8_t kKeyAltRight = 67;
constexpr uint8_t kKeyCtrlLeft = 68;
constexpr uint8_t kKeyCtrlRight = 69;
constexpr uint8_t kKeyShiftLeft = 70;
constexpr uint8_t kKeyShiftRight = 71;
constexpr uint8_t kKeyLeft = 72;
constexpr uint8_t kKeyDown = 73;
constexpr uint8_t kKeyRight = 74;
constexpr uint8_t kKeyUp = 75;
constexpr uint8_t kKeyNumpad0 = 76;
constexpr uint8_t kKeyNumpadPeriod = 86;
constexpr uint8_t kKeyF1 = 93;
constexpr uint8_t kKeyF12 = 104;
constexpr uint8_t kKeyBackspace = 105;
constexpr uint8_t kKeyEsc = 106;
constexpr uint8_t kKeyEnter = 107;
constexpr uint8_t kKeySpace = 108;
constexpr uint8_t kKeyTab = 109;
constexpr uint8_t kLastKey = 132;

// Pointer.
constexpr uint8_t kFirstPointer = 133;
constexpr uint8_t kPointerLeft = 133;
constexpr uint8_t kPointerMiddle = 134;
constexpr uint8_t kPointerRight = 135;
constexpr uint8_t kPointerWheel = 136;
constexpr uint8_t kLastPointer = 136;

constexpr uint8_t kNone = 138;
} // namespace InputCode

// One record of the code-name table: {code, name (null for the unnamed record)}.
struct InputCodeRecord {
    uint8_t code;
    const char* name;
};

// The static table of all code records, in code order (138 records: one unnamed record of code
// 133 precedes the "LEFT" record of code 133).
const InputCodeRecord* inputCodeRecords(size_t& count);
// The name of a code ("LEFT" for 133), or null when the code has none.
const char* inputCodeName(uint8_t code);
// "PAD_0" to "PAD_8", "KEYBOARD", "MOUSE", "ANY_PAD" for devices 0 to 11, else null.
const char* inputDeviceName(int32_t device);

// The lower-case path hash of the first length bytes of a name (not registered); the names of
// devices and codes are looked up by it.
uint32_t inputNameHash(const char* text, size_t length);

} // namespace Kesto
