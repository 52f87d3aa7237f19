#pragma once
// Tracks up to four game controllers as player slots 0 to 3. A controller that connects takes the
// first free slot (a fifth gets none and produces no input); one that disconnects frees its slot.
// The slots keep each controller's raw sticks, triggers and buttons as its events report them;
// the input manager turns them into pad values once per frame.

#include <SDL.h>

#include <cstdint>

namespace Kesto {

class KestoGCControllerManager {
public:
    static constexpr int32_t kSlotCount = 4;

    struct Slot {
        bool filled = false;
        SDL_JoystickID instance = -1;
        SDL_GameController* controller = nullptr; // null for a controller fed without a device
        bool pausePressed = false;
        float axes[SDL_CONTROLLER_AXIS_MAX] = {}; // sticks -1 to 1 (y up), triggers 0 to 1
        bool buttons[SDL_CONTROLLER_BUTTON_MAX] = {};
        // Buttons pressed since the input manager's last poll (cleared by it), so that a press
        // and release between two polls is still seen once.
        bool pressed[SDL_CONTROLLER_BUTTON_MAX] = {};
    };

    static KestoGCControllerManager& sharedInstance();

    // Empties the slots (closing the controllers this manager opened).
    void init();
    // Gives the controller the first free slot; -1 (nothing kept) when every slot is taken or the
    // controller already has one. A given controller handle is owned from then on.
    int32_t addController(SDL_JoystickID instance, SDL_GameController* controller, const char* name);
    // Opens the device of a joystick index and adds it.
    int32_t openDevice(int32_t joystickIndex);
    // Frees the controller's slot; false when it has none.
    bool removeController(SDL_JoystickID instance);
    // Connection, disconnection, buttons and axes of the controllers; other events are ignored.
    void handleEvent(const SDL_Event& event);

    // The slot of a controller, or -1.
    int32_t findSlot(SDL_JoystickID instance) const;
    const Slot& getSlot(int32_t index) const { return m_slots[index]; }
    Slot& getSlot(int32_t index) { return m_slots[index]; }
    bool hasController(int32_t index) const { return index >= 0 && index < kSlotCount && m_slots[index].filled; }

private:
    KestoGCControllerManager() = default;
    ~KestoGCControllerManager();
    void empty(Slot& slot);

    Slot m_slots[kSlotCount];
};

} // namespace Kesto
