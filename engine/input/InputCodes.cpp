/*
 * Translates input codes and device numbers into names, and hashes pieces of text for name
 * lookups. Two constant tables hold the names: the code table is scanned in order, the device
 * table is indexed directly. Both name functions return null when there is no name, so callers
 * must test the result.
 */
#include "engine/input/InputCodes.h"

#include "engine/core/hash/HashedName.h"

#include <string>

namespace Kesto {

namespace {

// Rows must stay in ascending code order, because inputCodeName stops early. Names are not unique:
// "LEFT" stands for 0 on a pad, 72 on the keyboard and 133 on the mouse, so a name needs its
// device to identify one code.
const InputCodeRecord kRecords[] = {
    {0, "LEFT"},
    {1, "DOWN"},
    {2, "RIGHT"},
    {3, "UP"},
    {4, "STICK_LEFT_X"},
    {5, "STICK_LEFT_X_POS"},
    {6, "STICK_LEFT_X_NEG"},
    {7, "STICK_LEFT_Y"},
    {8, "STICK_LEFT_Y_POS"},
    {9, "STICK_LEFT_Y_NEG"},
    {10, "STICK_RIGHT_X"},
    {11, "STICK_RIGHT_X_POS"},
    {12, "STICK_RIGHT_X_NEG"},
    {13, "STICK_RIGHT_Y"},
    {14, "STICK_RIGHT_Y_POS"},
    {15, "STICK_RIGHT_Y_NEG"},
    {16, "TRIANGLE"},
    {17, "CIRCLE"},
    {18, "CROSS"},
    {19, "SQUARE"},
    {20, "L1"},
    {21, "R1"},
    {22, "L2"},
    {23, "R2"},
    {24, "L3"},
    {25, "R3"},
    {26, "START"},
    {27, "SELECT"},
    {28, "TOUCH"},
    {29, "A"},
    {30, "B"},
    {31, "C"},
    {32, "D"},
    {33, "E"},
    {34, "F"},
    {35, "G"},
    {36, "H"},
    {37, "I"},
    {38, "J"},
    {39, "K"},
    {40, "L"},
    {41, "M"},
    {42, "N"},
    {43, "O"},
    {44, "P"},
    {45, "Q"},
    {46, "R"},
    {47, "S"},
    {48, "T"},
    {49, "U"},
    {50, "V"},
    {51, "W"},
    {52, "X"},
    {53, "Y"},
    {54, "Z"},
    {55, "0"},
    {56, "1"},
    {57, "2"},
    {58, "3"},
    {59, "4"},
    {60, "5"},
    {61, "6"},
    {62, "7"},
    {63, "8"},
    {64, "9"},
    {65, "CAPSLOCK"},
    {66, "ALT_LEFT"},
    {67, "ALT_RIGHT"},
    {68, "CTRL_LEFT"},
    {69, "CTRL_RIGHT"},
    {70, "SHIFT_LEFT"},
    {71, "SHIFT_RIGHT"},
    {72, "LEFT"},
    {73, "DOWN"},
    {74, "RIGHT"},
    {75, "UP"},
    {76, "NUMPAD_0"},
    {77, "NUMPAD_1"},
    {78, "NUMPAD_2"},
    {79, "NUMPAD_3"},
    {80, "NUMPAD_4"},
    {81, "NUMPAD_5"},
    {82, "NUMPAD_6"},
    {83, "NUMPAD_7"},
    {84, "NUMPAD_8"},
    {85, "NUMPAD_9"},
    {86, "NUMPAD_PERIOD"},
    {87, "NUMPAD_DIVIDE"},
    {88, "NUMPAD_MULTIPLY"},
    {89, "NUMPAD_MINUS"},
    {90, "NUMPAD_PLUS"},
    {91, "NUMPAD_ENTER"},
    {92, "NUMLOCK"},
    {93, "F1"},
    {94, "F2"},
    {95, "F3"},
    {96, "F4"},
    {97, "F5"},
    {98, "F6"},
    {99, "F7"},
    {100, "F8"},
    {101, "F9"},
    {102, "F10"},
    {103, "F11"},
    {104, "F12"},
    {105, "BACKSPACE"},
    {106, "ESC"},
    {107, "ENTER"},
    {108, "SPACE"},
    {109, "TAB"},
    {110, "LEFT_WIN"},
    {111, "RIGHT_WIN"},
    {112, "GRAVE"},
    {113, "ANGLE_BRACKET"},
    {114, "SCROLL_LOCK"},
    {115, "PAUSE"},
    {116, "PRINT_SCREEN"},
    {117, "DEL"},
    {118, "INSERT"},
    {119, "END"},
    {120, "HOME"},
    {121, "PAGEUP"},
    {122, "PAGEDOWN"},
    {123, "MINUS"},
    {124, "EQUALS"},
    {125, "LBRACKET"},
    {126, "RBRACKET"},
    {127, "BACKSLASH"},
    {128, "SEMICOLON"},
    {129, "APOSTROPHE"},
    {130, "COMMA"},
    {131, "PERIOD"},
    {132, "SLASH"},
    {133, nullptr},
    {133, "LEFT"},
    {134, "MIDDLE"},
    {135, "RIGHT"},
    {136, "WHEEL"},
};
// Codes 0 to 136 make 137 rows, and the second row for 133 makes 138. A dropped or extra row fails
// here; a misplaced one does not.
static_assert(sizeof(kRecords) / sizeof(kRecords[0]) == 138, "one record per code, plus the unnamed pointer record");

// Indexed by device number: 0-8 are pads, 9 the keyboard, 10 the mouse and 11 any pad.
const char* const kDeviceNames[] = {"PAD_0", "PAD_1", "PAD_2", "PAD_3", "PAD_4", "PAD_5",
                                    "PAD_6", "PAD_7", "PAD_8", "KEYBOARD", "MOUSE", "ANY_PAD"};

} // namespace

// The count includes the nameless row, so callers that walk the table must accept a null name and
// a repeated code.
const InputCodeRecord* inputCodeRecords(size_t& count) {
    count = sizeof(kRecords) / sizeof(kRecords[0]);
    return kRecords;
}

const char* inputCodeName(uint8_t code) {
    // The records are in code order; the later record of a shared code names it.
    const char* name = nullptr;
    for (const InputCodeRecord& record : kRecords) {
        // For 133 the first row is skipped for its null name and the second gives "LEFT".
        if (record.code == code && record.name) name = record.name;
        // Only a greater code ends the scan, so rows that share the wanted code are all seen:
        // looking up 5 stops at the row for 6.
        if (record.code > code) break;
    }
    return name;
}

const char* inputDeviceName(int32_t device) {
    // Negative numbers and those above kAnyPad give null instead of reading outside the table,
    // which needs kAnyPad to be at most 11.
    if (device < 0 || device > InputDevice::kAnyPad) return nullptr;
    return kDeviceNames[device];
}

uint32_t inputNameHash(const char* text, size_t length) {
    // The copy adds the terminating zero that the hash function needs, so text may be part of a
    // longer string: "PAD_0.CROSS" with length 5 hashes "PAD_0".
    const std::string part(text, length);
    return hashPathNoRegister(part.c_str());
}

} // namespace Kesto
