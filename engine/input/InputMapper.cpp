/*
 * Binds texts such as "PAD_0-CROSS" to numbered actions and tells each frame which of them are
 * pressed, held or released. Name tables, built once and shared, translate between texts and
 * (device, code) pairs in both directions. Actions live in one map: addAction names an entry,
 * bindKey and the configuration reader fill its pairs and combinations, and update polls the input
 * manager and stores value and state there. The query methods only read what the last update
 * stored. Actions must be registered before a configuration is read, because reading finds them by
 * name and skips unknown ones.
 */
#include "engine/input/InputMapper.h"

#include "engine/input/InputMgr.h"
#include "engine/core/log/Log.h"
#include "engine/reflection/ReadLua.h"

#include <cmath>
#include <cstring>
#include <unordered_map>

namespace Kesto {

KESTO_DEFINE_CLASS_DESC(InputMapper::ComboKeyStrings, "Kesto::InputMapper::ComboKeyStrings", nullptr)
KESTO_DEFINE_CLASS_DESC(InputMapper::ActionStruct, "Kesto::InputMapper::ActionStruct", nullptr)
KESTO_DEFINE_CLASS_DESC(InputMapper, "Kesto::InputMapper", nullptr)

namespace {

[[maybe_unused]] const bool s_mapperClassesRegistered = [] {
    ClassesSet& set = ClassesSet::staticDefault();
    set.registerClass(&InputMapper::ComboKeyStrings::classDesc());
    set.registerClass(&InputMapper::ActionStruct::classDesc());
    set.registerClass(&InputMapper::classDesc());
    return true;
}();

// Names of one range of codes (or of the devices): a lookup by code and one by name hash.
struct NameTable {
    const char* byCode[256] = {};
    std::unordered_map<uint32_t, uint8_t> byHash;

    void add(uint8_t code, const char* name) {
        // A later record of the same code wins the code lookup; unnamed records enter only it.
        byCode[code] = name;
        if (name) byHash[inputNameHash(name, std::strlen(name))] = code;
    }
    // The code of a name, or -1.
    int32_t find(const char* name, size_t length) const {
        auto it = byHash.find(inputNameHash(name, length));
        return it == byHash.end() ? -1 : it->second;
    }
};

// A name used in two ranges would keep only the later code in all.byHash. Name lookups therefore
// go through the table of one device kind, while all serves lookups by code.
struct NameTables {
    NameTable all, keyboard, pointer, pad, devices;

    NameTables() {
        size_t count = 0;
        const InputCodeRecord* records = inputCodeRecords(count);
        for (size_t i = 0; i < count; ++i) {
            const InputCodeRecord& r = records[i];
            all.add(r.code, r.name);
            if (r.code < InputCode::kPadCodeCount) pad.add(r.code, r.name);
            else if (r.code <= InputCode::kLastKey) keyboard.add(r.code, r.name);
            else if (r.code <= InputCode::kLastPointer) pointer.add(r.code, r.name);
        }
        for (int32_t device = 0; device <= InputDevice::kAnyPad; ++device)
            devices.add(static_cast<uint8_t>(device), inputDeviceName(device));
    }

    const NameTable& forDevice(int32_t device) const {
        if (device == InputDevice::kKeyboard) return keyboard;
        if (device == InputDevice::kMouse) return pointer;
        return pad;
    }
};

// Built on first need, emptied at process exit.
const NameTables& nameTables() {
    static const NameTables tables;
    return tables;
}

// An unused slot becomes an empty string, which ends the key list when it is read back;
// bindToString alone would still write the separator.
void formatBind(const InputMapper::Bind& bind, std::string& out) {
    out.clear();
    if (!bind.isEmpty()) InputMapper::bindToString(bind.device, '-', bind.code, out);
}

// The pair a combo string stands for: the last pair it yields; false when it yields none.
bool comboPair(const std::string& text, InputMapper::Bind& pair) {
    // A combination slot holds a single pair: of the nine that "ANY_PAD-CROSS" yields, the one for
    // pad 8 stays.
    const std::vector<InputMapper::Bind> pairs = InputMapper::bindsFromString(text.c_str());
    if (pairs.empty()) return false;
    pair = pairs.back();
    return true;
}

} // namespace

void InputMapper::ComboKeyStrings::reflect(ReflectiveFunctor& f) { reflectField(f, keys, "CKeyString"); }

// Serves both directions through local strings: writing formats the pairs before the fields are
// visited, reading parses them afterwards. State and values are not reflected, so they are not
// saved.
void InputMapper::ActionStruct::reflect(ReflectiveFunctor& f) {
    std::vector<std::string> bindStrings;
    std::vector<ComboKeyStrings> comboStrings;
    if (!f.isReading()) {
        bindStrings.resize(binds.size());
        for (size_t i = 0; i < binds.size(); ++i) bindToString(binds[i].device, '-', binds[i].code, bindStrings[i]);
        comboStrings.resize(combos.size());
        for (size_t i = 0; i < combos.size(); ++i) {
            for (size_t k = 0; k < 3; ++k) formatBind(combos[i].pairs[k], comboStrings[i].keys[k]);
        }
    }
    reflectField(f, action, "action");
    reflectField(f, bindStrings, "binds");
    reflectField(f, comboStrings, "comboBinds");
    if (!f.isReading()) return;

    binds.clear();
    for (const std::string& text : bindStrings) {
        for (const Bind& bind : bindsFromString(text.c_str())) binds.push_back(bind);
    }
    combos.clear();
    for (const ComboKeyStrings& strings : comboStrings) {
        // Each string is taken only while the ones before it are given; more than three are ignored.
        Combo combo;
        bool known = true;
        for (size_t k = 0; k < 3 && k < strings.keys.size() && !strings.keys[k].empty(); ++k) {
            if (!comboPair(strings.keys[k], combo.pairs[k])) known = false;
        }
        // A combo with an unknown name would match on its remaining pairs alone: it binds nothing.
        if (known) combos.push_back(combo);
        else logMessage("InputMapper: combo of \"%s\" dropped\n", action.c_str());
    }
}

InputMapper::InputMapper() { nameTables(); }

InputMapper::ActionStruct* InputMapper::find(int32_t id) {
    auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : &it->second;
}

const InputMapper::ActionStruct* InputMapper::find(int32_t id) const {
    auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : &it->second;
}

const InputMapper::ActionStruct* InputMapper::findAction(int32_t id) const { return find(id); }

// An existing id is only renamed and keeps its binds and state. A null name is stored as empty,
// which keeps the action out of reflect in both directions.
void InputMapper::addAction(int32_t id, const char* name) { m_actions[id].action = name ? name : ""; }

void InputMapper::bindKey(int32_t id, int32_t code, int32_t device) {
    // Checked before the narrowing casts, where a code of 256 would turn into 0, and before the
    // map access, so that a rejected pair creates no action.
    if (code < 0 || code > InputCode::kLastPointer || device < 0 || device > InputDevice::kAnyPad) return;
    ActionStruct& action = m_actions[id];
    const Bind bind{static_cast<uint8_t>(device), static_cast<uint8_t>(code)};
    for (const Bind& existing : action.binds) {
        if (existing == bind) return;
    }
    action.binds.push_back(bind);
}

void InputMapper::unbindKey(int32_t id, int32_t code, int32_t device) {
    ActionStruct* action = find(id);
    if (!action) return;
    for (auto it = action->binds.begin(); it != action->binds.end(); ++it) {
        if (it->device == device && it->code == code) {
            action->binds.erase(it);
            return;
        }
    }
}

int32_t InputMapper::getActionBindCount(int32_t id) const {
    const ActionStruct* action = find(id);
    return action ? static_cast<int32_t>(action->binds.size()) : 0;
}

// Pad 0 with code 18 comes out as 18 * 256 + 0 = 4608. Slots of out beyond the bind count are left
// unwritten, so callers need getActionBindCount to know how many are valid.
void InputMapper::getActionBinds(int32_t id, uint16_t* out, int32_t max) const {
    const ActionStruct* action = find(id);
    if (!action || !out) return;
    for (int32_t i = 0; i < max && i < static_cast<int32_t>(action->binds.size()); ++i)
        out[i] = action->binds[static_cast<size_t>(i)].word();
}

bool InputMapper::isActionJustPressed(int32_t id) const {
    const ActionStruct* action = find(id);
    return action && action->state == kJustPressed;
}

bool InputMapper::isActionJustReleased(int32_t id) const {
    const ActionStruct* action = find(id);
    return action && action->state == kJustReleased;
}

float InputMapper::getActionValue(int32_t id) const {
    const ActionStruct* action = find(id);
    return action ? action->value : 0.0f;
}

float InputMapper::getActionPreviousValue(int32_t id) const {
    const ActionStruct* action = find(id);
    return action ? action->previousValue : 0.0f;
}

int32_t InputMapper::findActionIdByName(const char* name) const {
    if (!name) return -1;
    // The map is ordered by id, so of two actions with the same name the lower id is found.
    for (const auto& [id, action] : m_actions) {
        if (action.action == name) return id;
    }
    return -1;
}

// Meant to run once a frame: each call advances the states by one step, so a second call in the
// same frame could turn kJustPressed into kHeld and hide the press from later queries.
int32_t InputMapper::update() {
    InputMgr* input = InputMgr::getSingleton();
    auto valueOf = [input](const Bind& bind) { return input ? input->getValue(bind.device, bind.code) : 0.0f; };
    for (auto& [id, action] : m_actions) {
        float value = 0.0f;
        bool bound = false;
        for (const Bind& bind : action.binds) {
            const float v = valueOf(bind);
            // Activity and value are decided separately. With a threshold of 0.5 and binds at -0.9
            // and 0.6, the second makes the action active, yet the value is -0.9, the larger
            // magnitude.
            if (v >= m_threshold) bound = true;
            if (std::fabs(v) > std::fabs(value)) value = v;
        }
        bool comboMatched = false;
        for (const Combo& combo : action.combos) {
            bool match = true;
            for (const Bind& pair : combo.pairs) {
                // Slots are filled from the front, so the first empty one ends the combination.
                if (pair.isEmpty()) break;
                if (!(valueOf(pair) >= m_threshold)) {
                    match = false;
                    break;
                }
            }
            if (match) {
                comboMatched = true;
                // A held combination counts as fully pressed and overrides whatever the single
                // binds gave.
                value = 1.0f;
                break;
            }
        }
        const bool active = bound || comboMatched;
        action.previousValue = action.value;
        action.value = value;
        // Input that is active for three updates and then stops gives kJustPressed, kHeld, kHeld,
        // kJustReleased, kIdle. Activity right after kJustReleased starts a new press without
        // passing through kIdle.
        if (active) action.state = (action.state == kHeld || action.state == kJustPressed) ? kHeld : kJustPressed;
        else action.state = (action.state == kIdle || action.state == kJustReleased) ? kIdle : kJustReleased;
    }
    return -1;
}

// Ids are not part of the data: an entry finds its action by name, so saved bindings survive a
// change of ids but not of names.
void InputMapper::reflect(ReflectiveFunctor& f) {
    std::vector<ActionStruct> elements;
    if (!f.isReading()) {
        for (const auto& [id, action] : m_actions) {
            if (!action.action.empty()) elements.push_back(action);
        }
    }
    reflectField(f, elements, "actionStructVector");
    if (!f.isReading()) return;
    for (ActionStruct& element : elements) {
        if (element.action.empty()) continue;
        const int32_t id = findActionIdByName(element.action.c_str());
        ActionStruct* action = id == -1 ? nullptr : find(id);
        if (!action) continue;
        // Replaces both lists as a whole instead of merging them; name, state and values stay, and
        // an action absent from the data keeps its bindings.
        action->binds = std::move(element.binds);
        action->combos = std::move(element.combos);
    }
}

bool InputMapper::readConfig(const char* path, const char* topKey, const char* directory) {
    ReadLua reader;
    if (!reader.loadFile(path, directory)) {
        logMessage("InputMapper: cannot load %s: %s\n", path ? path : "", reader.errorText.c_str());
        return false;
    }
    reflectTop(reader, *this, topKey);
    reader.close();
    return true;
}

std::vector<InputMapper::Bind> InputMapper::bindsFromString(const char* text) {
    std::vector<Bind> result;
    if (!text) return result;
    const NameTables& tables = nameTables();
    const size_t length = std::strlen(text);
    // For "KEYBOARD-SPACE" the dash is at offset 8, so the device part has 8 characters, the key
    // starts at 9 and has 14 - 9 = 5. Only the first dash splits; a later one belongs to the key.
    const char* dash = std::strchr(text, '-');
    // Without a separator the whole text is both the device and the key part.
    const size_t deviceLength = dash ? static_cast<size_t>(dash - text) : length;
    const char* key = dash ? dash + 1 : text;
    const size_t keyLength = length - static_cast<size_t>(key - text);

    const int32_t device = tables.devices.find(text, deviceLength);
    if (device < 0) {
        logMessage("InputMapper: unknown device in bind \"%s\"\n", text);
        return result;
    }
    const int32_t code = tables.forDevice(device).find(key, keyLength);
    if (code < 0) {
        logMessage("InputMapper: unknown key in bind \"%s\"\n", text);
        return result;
    }
    if (device == InputDevice::kAnyPad) {
        // Written out as one pair per pad, so that update can poll each pair without knowing about
        // "any pad".
        for (int32_t pad = 0; pad < InputDevice::kPadCount; ++pad)
            result.push_back(Bind{static_cast<uint8_t>(pad), static_cast<uint8_t>(code)});
    } else {
        result.push_back(Bind{static_cast<uint8_t>(device), static_cast<uint8_t>(code)});
    }
    return result;
}

// The inverse of bindsFromString only with '-' as separator, the one that parser splits at.
// Numbers outside the tables add no name, but the separator is always written.
void InputMapper::bindToString(int32_t device, char separator, int32_t code, std::string& out) {
    const NameTables& tables = nameTables();
    out.clear();
    if (device >= 0 && device <= InputDevice::kAnyPad && tables.devices.byCode[device]) out += tables.devices.byCode[device];
    out += separator;
    if (code >= 0 && code <= 255 && tables.all.byCode[code]) out += tables.all.byCode[code];
}

} // namespace Kesto
