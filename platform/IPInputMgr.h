#pragma once
// The platform input manager: the shared touch state becomes the touch, the keyboard is device 9,
// the mouse's other buttons and its wheel are pointer codes of device 10, and up to four game
// controllers fill pads 0 to 3. Every window-system event passes through handleEvent first; update
// turns what the events left into this frame's values.

#include "engine/input/InputMgr.h"

#include <string>

union SDL_Event;

namespace Kesto {

class IPInputMgr : public InputMgr {
public:
    static constexpr int32_t kKeyCount = InputCode::kLastKey - InputCode::kFirstKey + 1;

    IPInputMgr();
    // Closes the controllers while the window system still runs.
    ~IPInputMgr() override;

    void init() override;
    void close() override {}
    int32_t update(int64_t dtMs) override;
    void reset() override;
    bool isTouching() override { return m_down; }
    bool wasTouching() override { return m_previousDown; }
    bool getTouchPosition(int32_t& x, int32_t& y) override;
    void setTouchPosition(int32_t x, int32_t y) override;
    bool getPreviousTouchPosition(int32_t& x, int32_t& y) override;
    bool isDoubleTap() override { return m_doubleTap; }
    void getWideText(int32_t index, wchar_t* buffer) override;
    float getValue(int32_t device, int32_t code) override;
    float getPreviousValue(int32_t device, int32_t code) override;
    const char* getTypedText() override { return m_typed.c_str(); }
    bool isDeviceConnected(int32_t device) override;
    RawTextField* createTextField() override;
    void disableInput() override;

    // Keys, mouse buttons and wheel, controller connections, buttons and axes, and typed text.
    virtual void handleEvent(const SDL_Event& event);

    // The keyboard counts as connected unless told otherwise.
    void setKeyboardConnected(bool connected) { m_keyboardConnected = connected; }
    // The keyboard code (29 to 132) of a window-system scancode, or -1 for keys outside the table.
    static int32_t keyCodeOfScancode(int32_t scancode);

private:
    static constexpr int32_t kPadSlots = 4;
    using PadTable = float[InputDevice::kPadCount][InputCode::kPadCodeCount];
    using KeyTable = bool[kKeyCount];
    static constexpr int32_t kPointerCount = InputCode::kLastPointer - InputCode::kFirstPointer + 1;
    using PointerTable = float[kPointerCount];
    // Typed text kept between two updates at most (a stalled frame does not grow it without end).
    static constexpr size_t kTypedTextLimit = 256;

    void pollControllers();
    // A pad value or a key (1 or 0); 0 outside the tables.
    static float readValue(const PadTable& pads, const KeyTable& keys, const PointerTable& pointer, int32_t device,
                           int32_t code);

    PadTable m_values = {};
    PadTable m_previousValues = {};
    // Keys as the events leave them, keys pressed since the last update (a tap shorter than a
    // frame), and this frame's and the previous frame's copies.
    KeyTable m_keysLive = {};
    KeyTable m_keysPressed = {};
    KeyTable m_keys = {};
    KeyTable m_previousKeys = {};
    // Pointer codes (left, middle, right button, wheel) as the events leave them, buttons pressed
    // since the last update, and this frame's and the previous frame's values. The left button is
    // the touch; the wheel counts the notches turned since the last update (positive away from the
    // user).
    PointerTable m_pointerLive = {};
    bool m_pointerPressed[kPointerCount] = {};
    PointerTable m_pointer = {};
    PointerTable m_previousPointer = {};
    // Text typed since the last update, and the text typed before it (this frame's).
    std::string m_typedLive;
    std::string m_typed;
    bool m_padPresent[kPadSlots] = {};
    bool m_keyboardConnected = true;

    int16_t m_x = 0, m_y = 0;
    int16_t m_previousX = 0, m_previousY = 0;
    bool m_down = false;
    bool m_previousDown = false;
    int64_t m_lastRelease = 0;
    bool m_doubleTap = false;
};

} // namespace Kesto
