#pragma once
// Touch, keyboard and game-controller input and its listeners. One instance per process.
//
// Every input source is a device and every button, stick half or key a code (InputCodes.h). The
// manager keeps the current and the previous value of each (device, code), so that a press or a
// release in this frame is a simple comparison; its update turns the single touch into touch-down,
// touch-move and touch-up events for the touch listeners and raises button and connection events
// for the controller listeners.

#include "engine/input/InputCodes.h"

#include <cstdint>
#include <vector>

namespace Kesto {

class RawTextField;
class ShortString;

class TouchScreenListener {
public:
    virtual ~TouchScreenListener() = default;
    virtual void onTouchDown(int32_t x, int32_t y) = 0;
    virtual void onTouchMove(int32_t previousX, int32_t previousY, int32_t x, int32_t y) = 0;
    virtual void onTouchUp(int32_t x, int32_t y) = 0;
};

class ControllerListener {
public:
    virtual ~ControllerListener() = default;
    virtual void onButtonDown(int32_t device, int32_t code) = 0;
    virtual void onButtonUp(int32_t device, int32_t code) = 0;
    virtual void onControllerConnection(int32_t device, bool connected) = 0;
};

class InputMgr {
public:
    // Two releases at most this far apart make a double tap.
    static constexpr int64_t kDoubleTapMs = 500;

    InputMgr();
    virtual ~InputMgr();
    InputMgr(const InputMgr&) = delete;
    InputMgr& operator=(const InputMgr&) = delete;

    static InputMgr* getSingleton() { return s_singleton; } // process-wide by nature: the input manager

    // Touch events: passed on to every touch listener in list order.
    virtual void onTouchDown(int32_t x, int32_t y);
    virtual void onTouchMove(int32_t previousX, int32_t previousY, int32_t x, int32_t y);
    virtual void onTouchUp(int32_t x, int32_t y);
    // Button events: passed on to every controller listener in list order.
    virtual void onButtonDown(int32_t device, int32_t code);
    virtual void onButtonUp(int32_t device, int32_t code);

    virtual void init() = 0;
    virtual void close() = 0;
    // Advances the clock, polls the connections and raises the touch and button events; -1.
    virtual int32_t update(int64_t dtMs);
    virtual void reset() = 0;

    virtual int64_t getTouchHeldTime() { return m_touchHeldTime; }
    virtual int64_t getLastReleaseTime() { return m_lastReleaseTime; }
    virtual bool isTouching() { return isButtonDown(InputDevice::kMouse, InputCode::kPointerLeft); }
    virtual bool wasTouching() { return wasButtonDown(InputDevice::kMouse, InputCode::kPointerLeft); }
    virtual bool wasTouchUp() { return !wasTouching(); }
    // Writes the current touch position; answers whether the touch is down.
    virtual bool getTouchPosition(int32_t& x, int32_t& y) {
        x = y = 0;
        return false;
    }
    virtual bool checkOption(int32_t option) {
        (void)option;
        return true;
    }
    // Overwrites the current touch position (the debug UI moves the pointer with it).
    virtual void setTouchPosition(int32_t x, int32_t y) { (void)x, (void)y; }
    virtual void reservedOperation() {}
    virtual bool getPreviousTouchPosition(int32_t& x, int32_t& y) {
        x = y = 0;
        return false;
    }
    virtual bool isDoubleTap();
    virtual void getWideText(int32_t index, wchar_t* buffer) { (void)index, (void)buffer; }
    // The text typed on the keyboard before this update (UTF-8), for text entry outside the
    // platform's own text fields (the debug UI); empty where the platform has no keyboard.
    virtual const char* getTypedText() { return ""; }
    virtual bool isButtonDown(int32_t device, int32_t code) { return getValue(device, code) != 0.0f; }
    virtual bool wasButtonDown(int32_t device, int32_t code) { return getPreviousValue(device, code) != 0.0f; }
    // 0 for devices and codes outside the tables.
    virtual float getValue(int32_t device, int32_t code) {
        (void)device, (void)code;
        return 0.0f;
    }
    virtual float getPreviousValue(int32_t device, int32_t code) {
        (void)device, (void)code;
        return 0.0f;
    }
    virtual bool isDeviceConnected(int32_t device) {
        (void)device;
        return false;
    }
    virtual bool checkState() { return false; }
    // Empties the string; no platform here has string values.
    virtual bool getStringValue(int32_t index, ShortString& out);
    // A new text entry field owned by the caller, or null where the platform has none.
    virtual RawTextField* createTextField() { return nullptr; }
    virtual void enableInput() { m_inputEnabled = true; }
    virtual void disableInput() { m_inputEnabled = false; }

    void addListener(ControllerListener* listener);
    // Removes every entry equal to the listener.
    void removeListener(ControllerListener* listener);
    void addDelegate(TouchScreenListener* listener);
    void removeDelegate(TouchScreenListener* listener);
    // Asks every device 0 to 10 whether it is connected and reports each change to the controller
    // listeners.
    void pollDevices();
    // Current minus previous position; false (outputs untouched) unless both touches are down.
    bool getTouchDelta(int32_t& dx, int32_t& dy);
    bool isInputEnabled() const { return m_inputEnabled; }
    int64_t getClock() const { return m_clock; }
    // Whether the last update raised any touch down or up, or any key or pad button event.
    bool hadInputThisFrame() const { return m_anyInput; }

    // Set by a consumer of the touch (a button, a scrolling menu) so that later consumers in the
    // same frame leave it alone; every update clears it.
    bool touchConsumed = false;
    // Cleared and set by the debug UI's frame start when its windows want the pointer or the keys.
    bool debugCapturesTouch = false;
    bool debugCapturesKeyboard = false;
    // Set the same way while a debug-UI text field is being edited: the platform keeps its text
    // input on, so that typed characters arrive.
    bool debugWantsText = false;

protected:
    bool m_inputEnabled = true;

private:
    template <class Listener, class Call>
    void notify(std::vector<Listener*>& list, const Call& call);
    template <class Listener>
    void removeFrom(std::vector<Listener*>& list, Listener* listener);
    // Raises the events of the device's codes; whether there was any.
    bool raiseButtonEvents(int32_t device, int32_t firstCode, int32_t lastCode);

    std::vector<TouchScreenListener*> m_touchListeners;
    std::vector<ControllerListener*> m_controllerListeners;
    // Listener lists may change while they are notified (a menu stops on a button): removed
    // entries are nulled and compacted when the outermost notification ends.
    int32_t m_notifyDepth = 0;
    int64_t m_clock = 0;
    int64_t m_touchDownTime = 0;
    int64_t m_lastReleaseTime = 0;
    int64_t m_releaseBeforeLastTime = 0;
    int64_t m_touchHeldTime = 0;
    bool m_connected[InputDevice::kCount] = {};
    bool m_anyInput = false;

    static InputMgr* s_singleton;
};

// True when a connected pad 0 to 8 was not down and is down for the code (first hit in pad order).
bool isButtonJustPressedOnAnyDevice(InputMgr& mgr, int32_t code);
// True when some pad 0 to 8 was down and is not down for the code.
bool isButtonJustReleasedOnAnyDevice(InputMgr& mgr, int32_t code);
// The same on the process's input manager (false without one).
bool isButtonJustReleasedOnAnyDevice(int32_t code);
// Whether the device is a game controller: one of the pads 0 to 8, or the keyboard (a desktop
// player steers the menus and the game from it as from a pad). The pointer is none.
constexpr bool isControllerDevice(int32_t device) { return device >= 0 && device <= InputDevice::kKeyboard; }
// Whether any controller (a pad 0 to 8 or the keyboard) is connected on the manager. Every screen
// that gives a button the focus only while a controller is connected asks this.
bool isAnyDeviceConnected(InputMgr& mgr);
// The same on the process's input manager (false without one).
bool isAnyDeviceConnected();

} // namespace Kesto
