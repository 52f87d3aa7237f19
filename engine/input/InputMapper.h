#pragma once
// Turns raw device values into named game actions. An action is an integer id with a name; it is
// bound to (device, code) pairs and to key combinations of up to three pairs. Every frame the
// mapper reads the bound values from the input manager, decides whether each action is active and
// advances a four-state machine that reports a press and a release for exactly one frame.
//
// The bindings are reflective data: each bind is written as a text such as "PAD_0-CROSS" or
// "KEYBOARD-SPACE"; reading fills only actions that are already registered.

#include "engine/input/InputCodes.h"
#include "engine/reflection/Reflective.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Kesto {

class InputMapper : public Reflective {
    KESTO_REFLECTIVE_CLASS();

    enum ActionState : int32_t { kHeld = 0,
                                 kJustPressed = 1,
                                 kIdle = 2,
                                 kJustReleased = 3 };

    struct Bind {
        uint8_t device = InputDevice::kAnyPad;
        uint8_t code = InputCode::kNone;
        // An empty pair fills an unused combo slot.
        bool isEmpty() const { return device == InputDevice::kAnyPad || code == InputCode::kNone; }
        // As a 16-bit word: code * 256 + device.
        uint16_t word() const { return static_cast<uint16_t>(code * 256 + device); }
        bool operator==(const Bind&) const = default;
    };

    struct Combo {
        Bind pairs[3];
    };

    // The reflected form of one combo: up to three bind strings under "CKeyString".
    struct ComboKeyStrings : Reflective {
        KESTO_REFLECTIVE_CLASS();
        ComboKeyStrings() : keys(3) {}
        void reflect(ReflectiveFunctor& f);
        std::vector<std::string> keys;
    };

    // One action; also the reflected element of "actionStructVector".
    struct ActionStruct : Reflective {
        KESTO_REFLECTIVE_CLASS();
        void reflect(ReflectiveFunctor& f);
        std::string action;
        int32_t state = kIdle;
        float value = 0.0f;
        float previousValue = 0.0f;
        std::vector<Bind> binds;
        std::vector<Combo> combos;
    };

    InputMapper();
    virtual ~InputMapper() = default;

    // Finds or creates the action (new: idle, value 0, no binds) and sets its name.
    void addAction(int32_t id, const char* name);
    // Appends the pair unless it is already bound; codes of 137 and above are ignored.
    void bindKey(int32_t id, int32_t code, int32_t device);
    // Removes the first equal pair of an existing action.
    void unbindKey(int32_t id, int32_t code, int32_t device);
    int32_t getActionBindCount(int32_t id) const;
    // Copies up to max pairs as words (code * 256 + device) in bind order.
    void getActionBinds(int32_t id, uint16_t* out, int32_t max) const;
    bool isActionJustPressed(int32_t id) const;
    bool isActionJustReleased(int32_t id) const;
    float getActionValue(int32_t id) const;
    float getActionPreviousValue(int32_t id) const;
    // The id of the first action whose name equals the text exactly, or -1.
    int32_t findActionIdByName(const char* name) const;
    // The action, or null.
    const ActionStruct* findAction(int32_t id) const;

    // Reads every bound value from the input manager and advances the actions; -1.
    int32_t update();

    // Reads or writes the bindings under "actionStructVector".
    void reflect(ReflectiveFunctor& f);
    // Reads the table topKey of a Lua configuration file under directory (the resource root when
    // null) into the registered actions; false when the file cannot be loaded.
    bool readConfig(const char* path, const char* topKey, const char* directory = nullptr);

    // The pairs of a bind string: "DEVICE-KEY", where "ANY_PAD" gives the key on pads 0 to 8.
    // An unknown device or key name gives no pair and is logged.
    static std::vector<Bind> bindsFromString(const char* text);
    // "PAD_0-CROSS": the device's name, the separator and the code's name, each empty when unnamed.
    static void bindToString(int32_t device, char separator, int32_t code, std::string& out);

    void setThreshold(float threshold) { m_threshold = threshold; }
    float getThreshold() const { return m_threshold; }

protected:
    ActionStruct* find(int32_t id);
    const ActionStruct* find(int32_t id) const;

    // A raw value reaches the threshold when it is greater than or equal to it.
    float m_threshold = 0.0f;
    std::map<int32_t, ActionStruct> m_actions;
};

} // namespace Kesto
