#pragma once
// A key of the room-code keypad: a menu button on its own picture, without text, with the blue
// digit of its value drawn over it (nothing for a value below 0). It clicks with "buttonPushed".

#include "game/widgets/MyButton.h"

#include <cstdint>
#include <memory>

class RoomDigit;

class RoomDigitButton : public MenuUtils::MyButton {
public:
    RoomDigitButton(Kesto::ButtonListener* listener, uint32_t drawableNameHash, int32_t value);
    ~RoomDigitButton() override;

    void load() override;
    void unload() override;
    int32_t execute(int64_t dt) override;
    // The button, then its digit under the button's transform.
    void paint(Kesto::Graphic* graphic) override;

    RoomDigit* getDigit() const { return m_digit.get(); }

private:
    std::unique_ptr<RoomDigit> m_digit;
};
