/*
 * Turns polled device values into events for two lists of listeners. Each update advances the
 * clock, reports connection changes, then compares the touch, the keyboard and the pads with their
 * previous values and calls the matching event method, which passes the event on. A subclass
 * supplies the values through the virtual getters, so current and previous values must be in place
 * before this update runs. Listeners may be added or removed while being called.
 */
#include "engine/input/InputMgr.h"

#include "engine/core/strings/ShortString.h"

#include <algorithm>

namespace Kesto {

InputMgr* InputMgr::s_singleton = nullptr;

InputMgr::InputMgr() { s_singleton = this; }

InputMgr::~InputMgr() {
    m_touchListeners.clear();
    m_controllerListeners.clear();
    if (s_singleton == this) s_singleton = nullptr;
}

template <class Listener, class Call>
void InputMgr::notify(std::vector<Listener*>& list, const Call& call) {
    ++m_notifyDepth;
    // Listeners added during the notification hear from the next one.
    const size_t count = list.size();
    // Indexed rather than iterated, because a listener that adds another may make the vector
    // reallocate.
    for (size_t i = 0; i < count && i < list.size(); ++i) {
        if (Listener* listener = list[i]) call(*listener);
    }
    // Both lists are compacted, since a listener of one may have removed entries from the other
    // while the depth was above zero.
    if (--m_notifyDepth == 0) {
        std::erase(m_touchListeners, nullptr);
        std::erase(m_controllerListeners, nullptr);
    }
}

template <class Listener>
void InputMgr::removeFrom(std::vector<Listener*>& list, Listener* listener) {
    if (!listener) return;
    // Erasing during a notification would shift later entries and make its loop skip one; a null
    // keeps the indices and is passed over.
    if (m_notifyDepth > 0) std::replace(list.begin(), list.end(), listener, static_cast<Listener*>(nullptr));
    else std::erase(list, listener);
}

void InputMgr::onTouchDown(int32_t x, int32_t y) {
    notify(m_touchListeners, [&](TouchScreenListener& l) { l.onTouchDown(x, y); });
}

void InputMgr::onTouchMove(int32_t previousX, int32_t previousY, int32_t x, int32_t y) {
    notify(m_touchListeners, [&](TouchScreenListener& l) { l.onTouchMove(previousX, previousY, x, y); });
}

void InputMgr::onTouchUp(int32_t x, int32_t y) {
    notify(m_touchListeners, [&](TouchScreenListener& l) { l.onTouchUp(x, y); });
}

void InputMgr::onButtonDown(int32_t device, int32_t code) {
    notify(m_controllerListeners, [&](ControllerListener& l) { l.onButtonDown(device, code); });
}

void InputMgr::onButtonUp(int32_t device, int32_t code) {
    notify(m_controllerListeners, [&](ControllerListener& l) { l.onButtonUp(device, code); });
}

void InputMgr::addListener(ControllerListener* listener) {
    if (listener) m_controllerListeners.push_back(listener);
}

void InputMgr::removeListener(ControllerListener* listener) { removeFrom(m_controllerListeners, listener); }

void InputMgr::addDelegate(TouchScreenListener* listener) {
    if (listener) m_touchListeners.push_back(listener);
}

void InputMgr::removeDelegate(TouchScreenListener* listener) { removeFrom(m_touchListeners, listener); }

void InputMgr::pollDevices() {
    for (int32_t device = 0; device < InputDevice::kCount; ++device) {
        const bool connected = isDeviceConnected(device);
        if (connected == m_connected[device]) continue;
        // Stored before the listeners run, so a nested poll does not report the same change again.
        // The entries start as false, so the first poll reports each device that is already
        // connected.
        m_connected[device] = connected;
        notify(m_controllerListeners, [&](ControllerListener& l) { l.onControllerConnection(device, connected); });
    }
}

bool InputMgr::raiseButtonEvents(int32_t device, int32_t firstCode, int32_t lastCode) {
    bool any = false;
    for (int32_t code = firstCode; code <= lastCode; ++code) {
        const bool down = isButtonDown(device, code);
        const bool before = wasButtonDown(device, code);
        if (down == before) continue;
        any = true;
        if (down) onButtonDown(device, code);
        else onButtonUp(device, code);
    }
    return any;
}

int32_t InputMgr::update(int64_t dtMs) {
    m_clock += dtMs;
    m_anyInput = false;
    pollDevices();
    // Cleared before the touch events, so that a listener's claim on the touch lasts until the
    // next update.
    touchConsumed = false;

    const bool touching = isTouching();
    const bool touchingBefore = wasTouching();
    int32_t x = 0, y = 0, previousX = 0, previousY = 0;
    getTouchPosition(x, y);
    getPreviousTouchPosition(previousX, previousY);
    // A release passes the previous position, the last one at which the touch was down. A held
    // touch sends a move in each update, even when it stays still.
    if (touching && !touchingBefore) onTouchDown(x, y);
    else if (!touching && touchingBefore) onTouchUp(previousX, previousY);
    else if (touching) onTouchMove(previousX, previousY, x, y);

    m_anyInput = touching != touchingBefore;
    if (raiseButtonEvents(InputDevice::kKeyboard, InputCode::kFirstKey, InputCode::kLastKey)) m_anyInput = true;
    for (int32_t pad = 0; pad < InputDevice::kPadCount; ++pad) {
        if (raiseButtonEvents(pad, 0, InputCode::kPadCodeCount - 1)) m_anyInput = true;
    }

    // The times change after the events, so listeners called above still read those of the
    // preceding touch.
    if (touching && !touchingBefore) {
        m_touchDownTime = m_clock;
    } else if (!touching && touchingBefore) {
        m_releaseBeforeLastTime = m_lastReleaseTime;
        m_lastReleaseTime = m_clock;
    }
    if (touching) m_touchHeldTime = m_clock - m_touchDownTime;
    return -1;
}

// A zero m_releaseBeforeLastTime means there have not been two releases yet. Releases at 1000 and
// 1300 are 300 apart and pass the limit of 500; at 1000 and 1600 they do not.
bool InputMgr::isDoubleTap() {
    if (debugCapturesTouch) return false;
    // A touch that starts after two releases close together.
    return isTouching() && !wasTouching() && m_releaseBeforeLastTime > 0 &&
           m_lastReleaseTime - m_releaseBeforeLastTime <= kDoubleTapMs;
}

bool InputMgr::getStringValue(int32_t, ShortString& out) {
    out.clear();
    return false;
}

bool InputMgr::getTouchDelta(int32_t& dx, int32_t& dy) {
    int32_t x = 0, y = 0, previousX = 0, previousY = 0;
    if (!getTouchPosition(x, y) || !getPreviousTouchPosition(previousX, previousY)) return false;
    dx = static_cast<int16_t>(x - previousX);
    dy = static_cast<int16_t>(y - previousY);
    return true;
}

bool isButtonJustPressedOnAnyDevice(InputMgr& mgr, int32_t code) {
    for (int32_t pad = 0; pad < InputDevice::kPadCount; ++pad) {
        if (mgr.isDeviceConnected(pad) && !mgr.wasButtonDown(pad, code) && mgr.isButtonDown(pad, code)) return true;
    }
    return false;
}

// Unlike the press test this does not ask for a connection, so a pad that drops out with the
// button down can still report the release.
bool isButtonJustReleasedOnAnyDevice(InputMgr& mgr, int32_t code) {
    for (int32_t pad = 0; pad < InputDevice::kPadCount; ++pad) {
        if (mgr.wasButtonDown(pad, code) && !mgr.isButtonDown(pad, code)) return true;
    }
    return false;
}

bool isButtonJustReleasedOnAnyDevice(int32_t code) {
    InputMgr* mgr = InputMgr::getSingleton();
    return mgr && isButtonJustReleasedOnAnyDevice(*mgr, code);
}

bool isAnyDeviceConnected(InputMgr& mgr) {
    for (int32_t device = 0; device < InputDevice::kCount; ++device) {
        // The loop also reaches the pointer, device 10, which isControllerDevice filters out.
        if (isControllerDevice(device) && mgr.isDeviceConnected(device)) return true;
    }
    return false;
}

bool isAnyDeviceConnected() {
    InputMgr* mgr = InputMgr::getSingleton();
    return mgr && isAnyDeviceConnected(*mgr);
}

} // namespace Kesto
