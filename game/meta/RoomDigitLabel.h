#pragma once
// One place of the room-code entry field: a keypad key without a listener, showing no digit at
// first; the code screen sets its digit. It reports no clicks.

#include "game/meta/RoomDigitButton.h"

class RoomDigitLabel : public RoomDigitButton {
public:
    explicit RoomDigitLabel(uint32_t drawableNameHash);
    ~RoomDigitLabel() override;
};
