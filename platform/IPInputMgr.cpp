/*
 * Gathers window-system events and the shared touch into per-frame input values. handleEvent
 * records live state and pressed marks; update then moves the current values to the previous set,
 * folds live and pressed into the new one and polls the controllers, whose slots hold live state
 * of their own. Readers compare the two sets to see a press or a release, so update belongs once
 * in a frame, after that frame's events. Presses, wheel turns and typed text are consumed by the
 * update that reports them.
 */
#include "platform/IPInputMgr.h"

#include "engine/time/TimeMgr.h"
#include "platform/IOSRawTextField.h"
#include "platform/KestoGCControllerManager.h"
#include "platform/TouchState.h"

#include <SDL.h>

#include <cstring>

namespace Kesto {

namespace {

// Stick halves: the value beyond the dead zone on one side, made positive.
constexpr float kStickHalfThreshold = 0.4f;
// The value is not rescaled past the threshold, and the threshold itself still gives 0: 0.4 gives
// 0 and 0.5 gives 0.5. For an axis at -0.7 this half is 0 and negativeHalf is 0.7, so at most one
// half is nonzero.
float positiveHalf(float v) { return v > kStickHalfThreshold ? v : 0.0f; }
float negativeHalf(float v) { return v < -kStickHalfThreshold ? -v : 0.0f; }

} // namespace

IPInputMgr::IPInputMgr() { KestoGCControllerManager::sharedInstance().init(); }

IPInputMgr::~IPInputMgr() { KestoGCControllerManager::sharedInstance().init(); }

// Only the touch state is cleared here; the key, pointer and pad tables are left to reset.
void IPInputMgr::init() {
    m_x = m_y = m_previousX = m_previousY = 0;
    m_down = m_previousDown = false;
    m_doubleTap = false;
}

// Clears the live state and both frame sets together. If the previous set kept its values, readers
// would see a release that never happened. The touch position stays, and so does the shared touch,
// so a finger still down counts as a new touch at the next update. A held key reads as up until
// another key-down event arrives for it.
void IPInputMgr::reset() {
    m_down = m_previousDown = false;
    std::memset(m_pointerLive, 0, sizeof(m_pointerLive));
    std::memset(m_pointerPressed, 0, sizeof(m_pointerPressed));
    std::memset(m_pointer, 0, sizeof(m_pointer));
    std::memset(m_previousPointer, 0, sizeof(m_previousPointer));
    m_typedLive.clear();
    m_typed.clear();
    std::memset(m_values, 0, sizeof(m_values));
    std::memset(m_previousValues, 0, sizeof(m_previousValues));
    std::memset(m_keysLive, 0, sizeof(m_keysLive));
    std::memset(m_keysPressed, 0, sizeof(m_keysPressed));
    std::memset(m_keys, 0, sizeof(m_keys));
    std::memset(m_previousKeys, 0, sizeof(m_previousKeys));
}

void IPInputMgr::disableInput() {
    InputMgr::disableInput();
    reset();
}

bool IPInputMgr::getTouchPosition(int32_t& x, int32_t& y) {
    x = m_x;
    y = m_y;
    return m_down;
}

// Holds only until the next update, which overwrites it from the shared touch. Values are narrowed
// to 16 bits.
void IPInputMgr::setTouchPosition(int32_t x, int32_t y) {
    m_x = static_cast<int16_t>(x);
    m_y = static_cast<int16_t>(y);
}

bool IPInputMgr::getPreviousTouchPosition(int32_t& x, int32_t& y) {
    x = m_previousX;
    y = m_previousY;
    return m_previousDown;
}

void IPInputMgr::getWideText(int32_t, wchar_t* buffer) {
    if (buffer) buffer[0] = 0;
}

// Takes the tables as parameters so that current and previous values share one set of range
// checks. Key and pointer codes do not start at 0, so their first code is subtracted to get the
// index.
float IPInputMgr::readValue(const PadTable& pads, const KeyTable& keys, const PointerTable& pointer, int32_t device,
                            int32_t code) {
    if (device >= 0 && device < InputDevice::kPadCount && code >= 0 && code < InputCode::kPadCodeCount)
        return pads[device][code];
    if (device == InputDevice::kKeyboard && code >= InputCode::kFirstKey && code <= InputCode::kLastKey)
        return keys[code - InputCode::kFirstKey] ? 1.0f : 0.0f;
    if (device == InputDevice::kMouse && code >= InputCode::kFirstPointer && code <= InputCode::kLastPointer)
        return pointer[code - InputCode::kFirstPointer];
    return 0.0f;
}

float IPInputMgr::getValue(int32_t device, int32_t code) { return readValue(m_values, m_keys, m_pointer, device, code); }

float IPInputMgr::getPreviousValue(int32_t device, int32_t code) {
    return readValue(m_previousValues, m_previousKeys, m_previousPointer, device, code);
}

// The keyboard answers from its flag. Any other device must be a pad slot, so the mouse, device
// 10, reads as not connected although its codes can carry values.
bool IPInputMgr::isDeviceConnected(int32_t device) {
    if (device == InputDevice::kKeyboard) return m_keyboardConnected;
    return device >= 0 && device < kPadSlots && KestoGCControllerManager::sharedInstance().hasController(device);
}

RawTextField* IPInputMgr::createTextField() { return new IOSRawTextField(); }

// Each previous value is saved before its current one is overwritten; swapping any such pair would
// make both frames equal and hide the change.
int32_t IPInputMgr::update(int64_t dtMs) {
    SharedTouchState& touch = sharedTouch();
    m_previousX = m_x;
    m_previousY = m_y;
    m_previousDown = m_down;
    m_x = static_cast<int16_t>(touch.x);
    m_y = static_cast<int16_t>(touch.y);
    // A touch that began and ended since the last update is down for this frame.
    m_down = touch.down != 0 || touch.tapped != 0;
    // Consumed here, so a tap that is already over reads as down for this update and as released
    // at the next.
    touch.tapped = 0;
    m_doubleTap = false;

    // Runs on the update where the touch ends. The gap is measured from release to release, not
    // from press to press. Without a time manager t is 0, and the t >= 1 test then rules out a
    // double tap. The release time is stored after a double tap too, so a third quick tap counts
    // as double again.
    if (m_previousDown && !m_down) {
        const int64_t t = TimeMgr::getSingleton() ? TimeMgr::getSingleton()->getTimeMs() : 0;
        if (t >= 1 && t - m_lastRelease <= kDoubleTapMs) m_doubleTap = true;
        m_lastRelease = t;
    }

    std::memcpy(m_previousValues, m_values, sizeof(m_values));
    std::memcpy(m_previousKeys, m_keys, sizeof(m_keys));
    // A key pressed and released between two updates has live false and pressed true: it reads 1
    // in this frame and 0 in the next.
    for (int32_t i = 0; i < kKeyCount; ++i) m_keys[i] = m_keysLive[i] || m_keysPressed[i];
    std::memset(m_keysPressed, 0, sizeof(m_keysPressed));

    std::memcpy(m_previousPointer, m_pointer, sizeof(m_pointer));
    m_pointer[0] = m_down ? 1.0f : 0.0f;
    // Skips index 0, which is the touch set above, and the last index, which is the wheel and
    // holds a count rather than 0 or 1.
    for (int32_t button = 1; button < kPointerCount - 1; ++button)
        m_pointer[button] = (m_pointerLive[button] != 0.0f || m_pointerPressed[button]) ? 1.0f : 0.0f;
    std::memset(m_pointerPressed, 0, sizeof(m_pointerPressed));
    constexpr int32_t kWheel = InputCode::kPointerWheel - InputCode::kFirstPointer;
    // The wheel is moved, not copied: turns of 2 and 1 notches since the last update read as 3 in
    // this frame, then 0 unless it turns again.
    m_pointer[kWheel] = m_pointerLive[kWheel];
    m_pointerLive[kWheel] = 0.0f;
    // The swap hands this frame the collected text and the clear empties the old buffer for new
    // events. A pointer from getTypedText must therefore not be kept across an update.
    m_typed.swap(m_typedLive);
    m_typedLive.clear();
    // A debug-UI text field being edited needs the window system's text input, which a game text
    // field turns off when it ends.
    if (debugWantsText && SDL_WasInit(SDL_INIT_VIDEO) && !SDL_IsTextInputActive()) SDL_StartTextInput();
    // Must follow the copy into m_previousValues, since polling writes m_values in place. The base
    // class update comes last, when this frame's values are complete.
    pollControllers();
    return InputMgr::update(dtMs);
}

void IPInputMgr::pollControllers() {
    KestoGCControllerManager& controllers = KestoGCControllerManager::sharedInstance();
    bool present[kPadSlots] = {};
    for (int32_t pad = 0; pad < kPadSlots; ++pad) {
        if (!controllers.hasController(pad)) continue;
        present[pad] = true;
        KestoGCControllerManager::Slot& slot = controllers.getSlot(pad);
        float* v = m_values[pad];
        const float* axes = slot.axes;
        // Held now, or pressed and released since the last poll.
        bool buttons[SDL_CONTROLLER_BUTTON_MAX];
        for (int32_t b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b) buttons[b] = slot.buttons[b] || slot.pressed[b];
        // The marks are consumed by this poll; left set, one short press would read as held
        // forever.
        std::memset(slot.pressed, 0, sizeof(slot.pressed));

        v[InputCode::kL2] = axes[SDL_CONTROLLER_AXIS_TRIGGERLEFT];
        v[InputCode::kR2] = axes[SDL_CONTROLLER_AXIS_TRIGGERRIGHT];
        v[InputCode::kL3] = 0.0f;
        v[InputCode::kR3] = 0.0f;
        const int32_t stickAxes[4] = {SDL_CONTROLLER_AXIS_LEFTX, SDL_CONTROLLER_AXIS_LEFTY, SDL_CONTROLLER_AXIS_RIGHTX,
                                      SDL_CONTROLLER_AXIS_RIGHTY};
        for (int32_t i = 0; i < 4; ++i) {
            // Each stick axis fills three codes: the value, its positive half and its negative half.
            const float a = axes[stickAxes[i]];
            // Relies on the stick codes lying three apart in the order of stickAxes. For i = 1,
            // the left stick's Y axis, an axis value of -0.7 writes -0.7, 0 and 0.7 to kStickLeftX
            // + 3, + 4 and + 5. The first of the three has no dead zone applied here.
            const int32_t code = InputCode::kStickLeftX + 3 * i;
            v[code] = a;
            v[code + 1] = positiveHalf(a);
            v[code + 2] = negativeHalf(a);
        }

        v[InputCode::kSquare] = buttons[SDL_CONTROLLER_BUTTON_X] ? 1.0f : 0.0f;
        v[InputCode::kTriangle] = buttons[SDL_CONTROLLER_BUTTON_Y] ? 1.0f : 0.0f;
        v[InputCode::kL1] = buttons[SDL_CONTROLLER_BUTTON_LEFTSHOULDER] ? 1.0f : 0.0f;
        v[InputCode::kR1] = buttons[SDL_CONTROLLER_BUTTON_RIGHTSHOULDER] ? 1.0f : 0.0f;

        // The direction pad: a direction counts when it dominates its two neighbours.
        const float l = buttons[SDL_CONTROLLER_BUTTON_DPAD_LEFT] ? 1.0f : 0.0f;
        const float r = buttons[SDL_CONTROLLER_BUTTON_DPAD_RIGHT] ? 1.0f : 0.0f;
        const float u = buttons[SDL_CONTROLLER_BUTTON_DPAD_UP] ? 1.0f : 0.0f;
        const float d = buttons[SDL_CONTROLLER_BUTTON_DPAD_DOWN] ? 1.0f : 0.0f;
        const float t = kStickHalfThreshold;
        // The inputs are 0 or 1 and ties pass, so up and right held together set both kUp and
        // kRight, which gives a diagonal. Opposite directions are not compared with each other.
        v[InputCode::kUp] = (u > t && u >= l && u >= r) ? 1.0f : 0.0f;
        v[InputCode::kRight] = (r > t && r >= u && r >= d) ? 1.0f : 0.0f;
        v[InputCode::kDown] = (d > t && d >= r && d >= l) ? 1.0f : 0.0f;
        v[InputCode::kLeft] = (l > t && l >= d && l >= u) ? 1.0f : 0.0f;
        v[InputCode::kCross] = buttons[SDL_CONTROLLER_BUTTON_A] ? 1.0f : 0.0f;
        v[InputCode::kCircle] = buttons[SDL_CONTROLLER_BUTTON_B] ? 1.0f : 0.0f;

        v[InputCode::kSelect] = 0.0f;
        // The pause mark is cleared once read, so kStart is 1 for a single poll per mark, however
        // long the button is held.
        v[InputCode::kStart] = slot.pausePressed ? 1.0f : 0.0f;
        slot.pausePressed = false;
    }
    // A pad that went away reads as released.
    for (int32_t pad = 0; pad < kPadSlots; ++pad) {
        // Cleared only on the poll where the pad disappears; absent pads are not written above, so
        // the zeros stay. m_previousValues still has the last state, which lets readers see the
        // buttons go up.
        if (m_padPresent[pad] && !present[pad]) std::memset(m_values[pad], 0, sizeof(m_values[pad]));
        m_padPresent[pad] = present[pad];
    }
}

// Changes only what update will fold in later, so getValue does not move between updates. Key and
// text events also go to the raw text fields, and types without a case of their own go to the
// controller manager.
void IPInputMgr::handleEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const int32_t code = keyCodeOfScancode(event.key.keysym.scancode);
        // A key outside the table leaves the key state alone but still reaches the text fields
        // below.
        if (code >= 0) {
            m_keysLive[code - InputCode::kFirstKey] = event.type == SDL_KEYDOWN;
            // Key-up does not clear this mark; update needs it to report a tap that ended before
            // it ran.
            if (event.type == SDL_KEYDOWN) m_keysPressed[code - InputCode::kFirstKey] = true;
        }
        IOSRawTextField::dispatchEvent(event);
        break;
    }
    case SDL_TEXTINPUT: {
        const size_t length = std::strlen(event.text.text);
        // Text that would pass the limit is dropped as a whole event, so no multi-byte character
        // is split: with 250 bytes held, 8 more are refused while 6 still fit. The text fields
        // receive the event either way.
        if (m_typedLive.size() + length <= kTypedTextLimit) m_typedLive.append(event.text.text, length);
        IOSRawTextField::dispatchEvent(event);
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        // The left button is the touch (the shell's touch handlers); the others are pointer codes.
        int32_t code = -1;
        if (event.button.button == SDL_BUTTON_MIDDLE) code = InputCode::kPointerMiddle;
        else if (event.button.button == SDL_BUTTON_RIGHT) code = InputCode::kPointerRight;
        // The left button keeps code at -1 and is ignored here.
        if (code >= 0) {
            const bool down = event.type == SDL_MOUSEBUTTONDOWN;
            m_pointerLive[code - InputCode::kFirstPointer] = down ? 1.0f : 0.0f;
            if (down) m_pointerPressed[code - InputCode::kFirstPointer] = true;
        }
        break;
    }
    case SDL_MOUSEWHEEL: {
        float notches = event.wheel.preciseY;
        // SDL reports a flipped wheel with the opposite sign, so negating keeps one meaning for
        // positive. preciseY can be a fraction, and the parts add up until update takes them.
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
        m_pointerLive[InputCode::kPointerWheel - InputCode::kFirstPointer] += notches;
        break;
    }
    default:
        KestoGCControllerManager::sharedInstance().handleEvent(event);
        break;
    }
}

// SDL numbers letters, 1 to 9, keypad 1 to 9 and F1 to F12 in unbroken runs, so an offset is
// enough: SDL_SCANCODE_3 gives kKey0 + 1 + 2. SDL places 0 after 9, on the main row and the keypad
// alike, so each zero is matched separately.
int32_t IPInputMgr::keyCodeOfScancode(int32_t scancode) {
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) return InputCode::kKeyA + (scancode - SDL_SCANCODE_A);
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) return InputCode::kKey0 + 1 + (scancode - SDL_SCANCODE_1);
    if (scancode == SDL_SCANCODE_0) return InputCode::kKey0;
    if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9)
        return InputCode::kKeyNumpad0 + 1 + (scancode - SDL_SCANCODE_KP_1);
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12) return InputCode::kKeyF1 + (scancode - SDL_SCANCODE_F1);
    // A code added here must lie between kFirstKey and kLastKey, because handleEvent subtracts
    // kFirstKey and indexes the key tables without another check.
    static const struct {
        int32_t scancode;
        uint8_t code;
    } kOthers[] = {
        {SDL_SCANCODE_CAPSLOCK, 65},
        {SDL_SCANCODE_LALT, 66},
        {SDL_SCANCODE_RALT, 67},
        {SDL_SCANCODE_LCTRL, 68},
        {SDL_SCANCODE_RCTRL, 69},
        {SDL_SCANCODE_LSHIFT, 70},
        {SDL_SCANCODE_RSHIFT, 71},
        {SDL_SCANCODE_LEFT, 72},
        {SDL_SCANCODE_DOWN, 73},
        {SDL_SCANCODE_RIGHT, 74},
        {SDL_SCANCODE_UP, 75},
        {SDL_SCANCODE_KP_0, 76},
        {SDL_SCANCODE_KP_PERIOD, 86},
        {SDL_SCANCODE_KP_DIVIDE, 87},
        {SDL_SCANCODE_KP_MULTIPLY, 88},
        {SDL_SCANCODE_KP_MINUS, 89},
        {SDL_SCANCODE_KP_PLUS, 90},
        {SDL_SCANCODE_KP_ENTER, 91},
        {SDL_SCANCODE_NUMLOCKCLEAR, 92},
        {SDL_SCANCODE_BACKSPACE, 105},
        {SDL_SCANCODE_ESCAPE, 106},
        {SDL_SCANCODE_RETURN, 107},
        {SDL_SCANCODE_SPACE, 108},
        {SDL_SCANCODE_TAB, 109},
        {SDL_SCANCODE_LGUI, 110},
        {SDL_SCANCODE_RGUI, 111},
        {SDL_SCANCODE_GRAVE, 112},
        {SDL_SCANCODE_NONUSBACKSLASH, 113},
        {SDL_SCANCODE_SCROLLLOCK, 114},
        {SDL_SCANCODE_PAUSE, 115},
        {SDL_SCANCODE_PRINTSCREEN, 116},
        {SDL_SCANCODE_DELETE, 117},
        {SDL_SCANCODE_INSERT, 118},
        {SDL_SCANCODE_END, 119},
        {SDL_SCANCODE_HOME, 120},
        {SDL_SCANCODE_PAGEUP, 121},
        {SDL_SCANCODE_PAGEDOWN, 122},
        {SDL_SCANCODE_MINUS, 123},
        {SDL_SCANCODE_EQUALS, 124},
        {SDL_SCANCODE_LEFTBRACKET, 125},
        {SDL_SCANCODE_RIGHTBRACKET, 126},
        {SDL_SCANCODE_BACKSLASH, 127},
        {SDL_SCANCODE_SEMICOLON, 128},
        {SDL_SCANCODE_APOSTROPHE, 129},
        {SDL_SCANCODE_COMMA, 130},
        {SDL_SCANCODE_PERIOD, 131},
        {SDL_SCANCODE_SLASH, 132},
    };
    for (const auto& entry : kOthers) {
        if (entry.scancode == scancode) return entry.code;
    }
    return -1;
}

} // namespace Kesto
