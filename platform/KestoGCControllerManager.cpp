/*
 * Keeps the player slots in step with SDL's controller events. handleEvent is the way in: an added
 * device runs through openDevice into addController, while the other events find their slot by
 * instance id with findSlot and update or empty it. A filled slot owns its SDL handle until empty
 * releases it, so code that drops a controller must go through empty. State gathers in the slots
 * between polls, and the input manager reads it there.
 */
#include "platform/KestoGCControllerManager.h"

#include "engine/core/log/Log.h"

#include <algorithm>

namespace Kesto {

KestoGCControllerManager& KestoGCControllerManager::sharedInstance() {
    static KestoGCControllerManager instance;
    return instance;
}

KestoGCControllerManager::~KestoGCControllerManager() {
    for (Slot& slot : m_slots) empty(slot);
}

void KestoGCControllerManager::empty(Slot& slot) {
    // After the subsystem has shut down its controllers are gone already.
    if (slot.controller && SDL_WasInit(SDL_INIT_GAMECONTROLLER)) SDL_GameControllerClose(slot.controller);
    // The whole slot goes back to its defaults, so held buttons, axis values and a waiting pause
    // request don't pass to the next controller that takes it.
    slot = Slot();
}

void KestoGCControllerManager::init() {
    for (Slot& slot : m_slots) empty(slot);
}

int32_t KestoGCControllerManager::findSlot(SDL_JoystickID instance) const {
    for (int32_t i = 0; i < kSlotCount; ++i) {
        if (m_slots[i].filled && m_slots[i].instance == instance) return i;
    }
    return -1;
}

int32_t KestoGCControllerManager::addController(SDL_JoystickID instance, SDL_GameController* controller,
                                                const char* name) {
    // Starting at kSlotCount for a controller that already has a slot skips the search and lands
    // in the same refusal as a full table. With slots 0 and 2 filled, a new controller gets 1.
    int32_t index = findSlot(instance) >= 0 ? kSlotCount : 0;
    while (index < kSlotCount && m_slots[index].filled) ++index;
    if (index >= kSlotCount) {
        // The handle belongs to this manager from the call on, so a refused one has to be closed
        // here or it would stay open.
        if (controller) SDL_GameControllerClose(controller);
        return -1;
    }
    logMessage("Controller connected for player : %d.\n%s\n", index, name ? name : "");
    Slot& slot = m_slots[index];
    slot = Slot();
    slot.filled = true;
    slot.instance = instance;
    slot.controller = controller;
    if (controller) SDL_GameControllerSetPlayerIndex(controller, index);
    return index;
}

int32_t KestoGCControllerManager::openDevice(int32_t joystickIndex) {
    const SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(joystickIndex);
    // Checked before opening, so that a tracked device isn't opened a second time. A negative id
    // means SDL knows no device at this index, and the open below then reports the failure.
    if (instance >= 0 && findSlot(instance) >= 0) return -1; // already tracked
    SDL_GameController* controller = SDL_GameControllerOpen(joystickIndex);
    if (!controller) {
        logMessage("Controller %d could not be opened: %s\n", joystickIndex, SDL_GetError());
        return -1;
    }
    // Slots are keyed by instance id because it stays the same while the controller is connected,
    // whereas joystick indices shift as devices come and go.
    return addController(SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller)), controller,
                         SDL_GameControllerName(controller));
}

bool KestoGCControllerManager::removeController(SDL_JoystickID instance) {
    const int32_t index = findSlot(instance);
    if (index < 0) return false;
    Slot& slot = m_slots[index];
    // The name is read from the open handle, so this has to come before the slot is emptied.
    logMessage("Controller disconnected for player : %d.\n%s\n", index,
               slot.controller ? SDL_GameControllerName(slot.controller) : "");
    empty(slot);
    return true;
}

void KestoGCControllerManager::handleEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:
        // In this event "which" is a joystick index; in the removal, axis and button events it is
        // an instance id.
        openDevice(event.cdevice.which);
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        removeController(event.cdevice.which);
        break;
    case SDL_CONTROLLERAXISMOTION: {
        const int32_t index = findSlot(event.caxis.which);
        const int32_t axis = event.caxis.axis;
        if (index < 0 || axis < 0 || axis >= SDL_CONTROLLER_AXIS_MAX) break;
        // SDL reports -32768 to 32767, so the lowest value gives about -1.00003 and is clamped to
        // -1.
        float value = std::clamp(static_cast<float>(event.caxis.value) / 32767.0f, -1.0f, 1.0f);
        // The pad values have y pointing up; the controllers report it pointing down.
        if (axis == SDL_CONTROLLER_AXIS_LEFTY || axis == SDL_CONTROLLER_AXIS_RIGHTY) value = -value;
        if (axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT)
            value = std::max(value, 0.0f);
        m_slots[index].axes[axis] = value;
        break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        const int32_t index = findSlot(event.cbutton.which);
        const int32_t button = event.cbutton.button;
        if (index < 0 || button < 0 || button >= SDL_CONTROLLER_BUTTON_MAX) break;
        const bool down = event.type == SDL_CONTROLLERBUTTONDOWN;
        m_slots[index].buttons[button] = down;
        // A release clears only the held state above; the press stays latched here.
        if (down) m_slots[index].pressed[button] = true;
        // The menu button is a pause request, read once by the next poll.
        if (down && button == SDL_CONTROLLER_BUTTON_START) m_slots[index].pausePressed = true;
        break;
    }
    default:
        break;
    }
}

} // namespace Kesto
