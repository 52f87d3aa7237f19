/*
 * Checks how device inputs become actions: bind strings, thresholds, state changes, combos and the
 * Lua configuration. Where input is needed, a test fills the feed's next values, updates the input
 * manager and then the mapper, in that order, because the mapper works on the values of the frame
 * the manager has just taken in. The mapper is never handed the manager. Configuration text goes
 * through the Lua reader, which matches entries to actions by name, so actions are registered
 * before the text is read.
 */
#include "engine/input/InputMapper.h"
#include "engine/reflection/ReadLua.h"
#include "engine/reflection/WriteLua.h"
#include "tests/support/InputFeed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>
#include "engine/files/ResourceRoot.h"

using namespace Kesto;
using InputTest::FeedInputMgr;
using Bind = InputMapper::Bind;

namespace {

constexpr int32_t kJump = 1;
constexpr int32_t kFire = 2;

// Reduces binds to device and code pairs, which gtest can compare and print. The order is kept, so
// a comparison also checks the order of the binds.
std::vector<std::pair<int, int>> pairsOf(const std::vector<Bind>& binds) {
    std::vector<std::pair<int, int>> out;
    for (const Bind& b : binds) out.emplace_back(b.device, b.code);
    return out;
}

// Reads Lua text holding the table "inputMap" into the mapper.
void readText(InputMapper& mapper, const std::string& text) {
    ReadLua reader;
    // A failed ASSERT leaves this helper but not the test that called it, which then goes on with
    // a mapper that has read nothing.
    ASSERT_TRUE(reader.loadBuffer(text.c_str(), text.size())) << reader.errorText;
    reflectTop(reader, mapper, "inputMap");
}

// The device decides which range of codes a key name is looked up in: LEFT is 0 on a pad, 72 on
// the keyboard and 133 on the mouse. Case doesn't matter, and any_pad expands to nine binds, one
// for each of the pads 0 to 8.
TEST(InputMapper, BindStringsParseByDeviceRange) {
    struct Case {
        const char* text;
        std::vector<std::pair<int, int>> pairs;
    } cases[] = {
        {"KEYBOARD-LEFT", {{9, 72}}},
        {"PAD_3-LEFT", {{3, 0}}},
        {"MOUSE-LEFT", {{10, 133}}},
        {"keyboard-f12", {{9, 104}}},
        {"Pad_0-Cross", {{0, 18}}},
        {"any_pad-cross", {{0, 18}, {1, 18}, {2, 18}, {3, 18}, {4, 18}, {5, 18}, {6, 18}, {7, 18}, {8, 18}}},
        // Unknown devices and keys, and keys outside the device's range, bind nothing.
        {"JOYSTICK-A", {}},
        {"KEYBOARD-NOPE", {}},
        {"PAD_0-A", {}},
        {"MOUSE-SPACE", {}},
        {"KEYBOARD", {}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(pairsOf(InputMapper::bindsFromString(c.text)), c.pairs) << c.text;

    std::string text;
    struct Format {
        int device, code;
        const char* text;
    } formats[] = {{0, 18, "PAD_0-CROSS"}, {9, 29, "KEYBOARD-A"}, {10, 133, "MOUSE-LEFT"}, {9, 72, "KEYBOARD-LEFT"}, {12, 137, "-"}};
    // Device 12 and code 137 have no names, so the last case leaves just the separator.
    for (const Format& f : formats) {
        // The same string is passed in for each case, so the function has to replace the old
        // content and not append to it.
        InputMapper::bindToString(f.device, '-', f.code, text);
        EXPECT_EQ(text, f.text);
    }
}

TEST(InputMapper, BindKeyKeepsOnePairAndIgnoresCodesOutsideTheTables) {
    InputMapper mapper;
    // An id that was never registered gets an action on its first bind, idle and with an empty
    // name. Of the five calls two binds remain: the repeated cross adds nothing, and neither do
    // codes 137 and 138.
    mapper.bindKey(kJump, InputCode::kCross, 0);
    mapper.bindKey(kJump, InputCode::kCross, 0);
    mapper.bindKey(kJump, 137, 0);
    mapper.bindKey(kJump, 138, 0);
    mapper.bindKey(kJump, InputCode::kKeySpace, InputDevice::kKeyboard);
    ASSERT_EQ(mapper.getActionBindCount(kJump), 2);
    uint16_t words[4] = {};
    mapper.getActionBinds(kJump, words, 4);
    // A bind is packed with the code in the high byte and the device in the low byte: cross on pad
    // 0 is 18 * 256 + 0 = 4608, space on the keyboard 108 * 256 + 9 = 27657.
    EXPECT_EQ(words[0], 18 * 256 + 0);
    EXPECT_EQ(words[1], 108 * 256 + 9);
    EXPECT_EQ(mapper.findAction(kJump)->state, InputMapper::kIdle);
    EXPECT_EQ(mapper.findAction(kJump)->action, "");
    mapper.unbindKey(kJump, InputCode::kCross, 0);
    // Removing a bind that is already gone, or one of an unknown id, changes nothing. The queries
    // for id 99 answer with zero or false, so callers needn't check that an action exists.
    mapper.unbindKey(kJump, InputCode::kCross, 0);
    mapper.unbindKey(99, InputCode::kCross, 0);
    EXPECT_EQ(mapper.getActionBindCount(kJump), 1);
    EXPECT_EQ(mapper.getActionBindCount(99), 0);
    EXPECT_FALSE(mapper.isActionJustPressed(99));
    EXPECT_EQ(mapper.getActionValue(99), 0.0f);
}

TEST(InputMapper, ThresholdIsInclusiveAndTheValueHasTheLargestMagnitude) {
    struct Case {
        std::vector<float> values;
        bool active;
        float value;
    } cases[] = {
        {{0.9f}, true, 0.9f},
        {{0.89f}, false, 0.89f},
        {{-1.0f, 0.5f}, false, -1.0f},
        {{0.5f, -0.5f}, false, 0.5f}, // the earlier bind on ties
        {{0.2f, 0.95f}, true, 0.95f},
    };
    // The threshold is compared with the signed value, while the reported value is picked by
    // magnitude. With -1.0 and 0.5 the value is therefore -1.0, although the action stays
    // inactive.
    for (const Case& c : cases) {
        // A fresh manager and mapper for each case leave no earlier frame behind, so an active
        // action is always a just pressed one here.
        FeedInputMgr input;
        InputMapper mapper;
        mapper.setThreshold(0.9f);
        for (size_t i = 0; i < c.values.size(); ++i) {
            mapper.bindKey(kJump, static_cast<int32_t>(i), 0);
            input.next[{0, static_cast<int32_t>(i)}] = c.values[i];
        }
        input.update(16);
        mapper.update();
        EXPECT_EQ(mapper.isActionJustPressed(kJump), c.active) << c.values[0];
        EXPECT_EQ(mapper.getActionValue(kJump), c.value);
    }
}

TEST(InputMapper, HeldThenReleasedActionGoesThroughTheStates) {
    FeedInputMgr input;
    InputMapper mapper;
    mapper.setThreshold(0.9f);
    mapper.addAction(kJump, "JUMP");
    mapper.bindKey(kJump, InputCode::kKeySpace, InputDevice::kKeyboard);
    const bool held[] = {true, true, true, false, false};
    std::vector<int32_t> states;
    std::vector<float> previous;
    for (bool down : held) {
        // A release is fed by leaving the key out of the map, not by an event.
        input.next.clear();
        if (down) input.next[{InputDevice::kKeyboard, InputCode::kKeySpace}] = 1.0f;
        input.update(16);
        mapper.update();
        states.push_back(mapper.findAction(kJump)->state);
        previous.push_back(mapper.getActionPreviousValue(kJump));
    }
    // The state is 1 in the first frame down, 0 while held, 3 in the first frame up and 2 (idle)
    // after that. The previous value trails the current one by an update, so it is still 1 in the
    // frame of the release.
    EXPECT_EQ(states, (std::vector<int32_t>{1, 0, 0, 3, 2}));
    EXPECT_EQ(previous, (std::vector<float>{0, 1, 1, 1, 0}));
    EXPECT_FALSE(mapper.isActionJustReleased(kJump));
}

TEST(InputMapper, CombosNeedEveryPairAndAnEmptyComboAlwaysMatches) {
    FeedInputMgr input;
    InputMapper mapper;
    mapper.setThreshold(0.9f);
    mapper.addAction(kJump, "JUMP");
    mapper.addAction(kFire, "FIRE");
    // JUMP's trailing empty string ends its combo after two pairs. FIRE's leading one ends it
    // before the first pair, so its PAD_0-L1 is never looked at.
    readText(mapper,
             "inputMap = { actionStructVector = {"
             "{ action = 'JUMP', binds = {}, comboBinds = { { CKeyString = { 'PAD_0-L1', 'PAD_0-R1', '' } } } },"
             "{ action = 'FIRE', binds = {}, comboBinds = { { CKeyString = { '', 'PAD_0-L1' } } } } } }");
    struct Frame {
        float l1, r1;
        bool jump;
    } frames[] = {{1, 0, false}, {1, 1, true}, {0, 1, false}};
    for (const Frame& f : frames) {
        input.next = {{{0, InputCode::kL1}, f.l1}, {{0, InputCode::kR1}, f.r1}};
        input.update(16);
        mapper.update();
        // Both buttons are down in the second frame only, so kJustPressed is the one pressed state
        // to expect. A matching combo gives the action the value 1, and letting go of L1 alone
        // takes it back to 0.
        EXPECT_EQ(mapper.findAction(kJump)->state == InputMapper::kJustPressed, f.jump);
        EXPECT_EQ(mapper.getActionValue(kJump), f.jump ? 1.0f : 0.0f);
        // The first string is empty, so the combo holds no pair and matches at every update.
        EXPECT_NE(mapper.findAction(kFire)->state, InputMapper::kIdle);
    }
}

TEST(InputMapper, ComboStringsTakeTheLastPairAndUnknownNamesDropTheCombo) {
    InputMapper mapper;
    mapper.addAction(kJump, "JUMP");
    readText(mapper,
             "inputMap = { actionStructVector = { { action = 'JUMP', binds = { 'any_pad-cross', 'PAD_0-NOPE' },"
             "comboBinds = { { CKeyString = { 'any_pad-cross' } }, { CKeyString = { 'PAD_0-L1', 'PAD_0-NOPE' } },"
             "{ CKeyString = { 'PAD_1-L1', 'PAD_1-R1', 'PAD_1-L2', 'PAD_1-R2' } } } } } }");
    const InputMapper::ActionStruct* jump = mapper.findAction(kJump);
    // Nine binds come from any_pad-cross, one for each pad, and none from the unknown PAD_0-NOPE.
    // For plain binds a bad name costs just that entry.
    EXPECT_EQ(jump->binds.size(), 9u);
    // Three combos are read and two are kept: the one with PAD_0-NOPE is dropped whole, since
    // matching on L1 alone would make it easier to trigger.
    ASSERT_EQ(jump->combos.size(), 2u);
    // A combo slot holds a single pair, so of the nine pads any_pad stands for, the last one, pad
    // 8, stays.
    EXPECT_EQ(jump->combos[0].pairs[0], (Bind{8, 18}));
    EXPECT_TRUE(jump->combos[0].pairs[1].isEmpty());
    // A combo has three slots, so the fourth string, PAD_1-R2, is left out and L2 is the last
    // pair.
    EXPECT_EQ(jump->combos[1].pairs[2], (Bind{1, InputCode::kL2}));
}

TEST(InputMapper, ConfigurationRoundTripsThroughTheLuaWriterAndReader) {
    InputMapper out;
    out.addAction(kJump, "JUMP");
    out.addAction(kFire, "FIRE");
    out.addAction(7, ""); // unnamed actions are not written
    out.bindKey(kJump, InputCode::kKeySpace, InputDevice::kKeyboard);
    out.bindKey(kJump, InputCode::kCross, 2);
    out.bindKey(kFire, InputCode::kPointerLeft, InputDevice::kMouse);
    out.bindKey(7, InputCode::kKeyA, InputDevice::kKeyboard);
    // Gives FIRE a combo through the reader, since bindKey adds plain binds only. JUMP isn't
    // mentioned in this text and keeps its two binds.
    readText(out,
             "inputMap = { actionStructVector = { { action = 'FIRE', binds = { 'MOUSE-LEFT' },"
             "comboBinds = { { CKeyString = { 'PAD_0-L1', 'PAD_0-R1' } } } } } }");
    WriteLua writer;
    reflectTop(writer, out, "inputMap");
    const std::string text = writer.getText();
    EXPECT_NE(text.find("\"KEYBOARD-SPACE\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"PAD_2-CROSS\""), std::string::npos) << text;
    // This key is bound to action 7 alone, so finding it would mean that an unnamed action was
    // written.
    EXPECT_EQ(text.find("KEYBOARD-A"), std::string::npos) << text;

    InputMapper in;
    in.addAction(kJump, "JUMP");
    in.addAction(kFire, "FIRE");
    in.bindKey(kJump, InputCode::kKeyEsc, InputDevice::kKeyboard); // replaced by the file's binds
    readText(in, text);
    for (int32_t id : {kJump, kFire}) {
        const InputMapper::ActionStruct* a = in.findAction(id);
        const InputMapper::ActionStruct* b = out.findAction(id);
        EXPECT_EQ(pairsOf(a->binds), pairsOf(b->binds)) << id;
        // Must be fatal, because the loop below indexes both lists by the size of the first.
        ASSERT_EQ(a->combos.size(), b->combos.size());
        for (size_t i = 0; i < a->combos.size(); ++i)
            for (int k = 0; k < 3; ++k) EXPECT_EQ(a->combos[i].pairs[k], b->combos[i].pairs[k]);
    }
    // Without this the comparison above would also pass if the combo had been lost on both sides.
    EXPECT_EQ(in.findAction(kFire)->combos.size(), 1u);

    // Names that no registered action has change nothing.
    InputMapper other;
    // The id 3 and the name OTHER don't occur in the text, so reading it must neither touch this
    // bind nor create JUMP.
    other.addAction(3, "OTHER");
    other.bindKey(3, InputCode::kKeyA, InputDevice::kKeyboard);
    readText(other, text);
    EXPECT_EQ(other.getActionBindCount(3), 1);
    EXPECT_EQ(other.findAction(kJump), nullptr);
}

TEST(InputMapper, TheGameConfigurationBindsKeysAndPads) {
    InputMapper mapper;
    const char* sets[] = {"K1", "K2", "PAD0", "PAD1", "PAD2", "PAD3"};
    const char* directions[] = {"LEFT", "RIGHT", "UP", "DOWN"};
    mapper.addAction(0, "DEBUG_PROFILER");
    // Id 0 is taken, so the others are 1 + 6 * d + s: K1_LEFT is 1, K1_RIGHT is 7 and PAD3_DOWN is
    // 1 + 18 + 5 = 24, the last id checked below.
    for (int d = 0; d < 4; ++d)
        for (int s = 0; s < 6; ++s) mapper.addAction(1 + 6 * d + s, (std::string(sets[s]) + "_" + directions[d]).c_str());
    const std::string resources = Kesto::builtResourceRoot(); // the source tree's resource folder
    ASSERT_TRUE(mapper.readConfig("Config/InputMap/InputConfig.lua", "inputMap", resources.c_str()));
    for (int id = 0; id <= 24; ++id) EXPECT_GT(mapper.getActionBindCount(id), 0) << id;
    // The letter cases count on from kKeyA, so they need the letters' codes to be in alphabetical
    // order: W is 22 after A.
    struct Case {
        const char* action;
        Bind bind;
    } cases[] = {{"K1_LEFT", {9, InputCode::kKeyLeft}}, {"K1_UP", {9, InputCode::kKeyUp}}, {"K2_UP", {9, InputCode::kKeyA + ('W' - 'A')}}, {"K2_RIGHT", {9, InputCode::kKeyA + ('D' - 'A')}}, {"PAD2_DOWN", {2, InputCode::kDown}}, {"PAD3_RIGHT", {3, InputCode::kStickLeftXPos}}, {"DEBUG_PROFILER", {9, InputCode::kKeyF1}}};
    for (const Case& c : cases) {
        // An action may have further binds, so the expected one is searched for and its position
        // is left open.
        const std::vector<Bind>& binds = mapper.findAction(mapper.findActionIdByName(c.action))->binds;
        EXPECT_NE(std::find(binds.begin(), binds.end(), c.bind), binds.end()) << c.action;
    }
    EXPECT_FALSE(mapper.readConfig("Config/InputMap/Missing.lua", "inputMap", resources.c_str()));
}

TEST(InputMapper, ClassDescriptionsCreateIdleObjects) {
    const ClassesSet& set = ClassesSet::staticDefault();
    // Classes are found by the hash of their qualified name, so renaming a class or its namespace
    // breaks this lookup.
    const Reflective::ClassDesc* desc = set.findClass(djb2Hash("Kesto::InputMapper::ActionStruct"));
    ASSERT_NE(desc, nullptr);
    Reflective* object = desc->create();
    // create returns the base type. The cast is valid because the description was looked up under
    // this very class; the object then goes back to the same description to be destroyed.
    EXPECT_EQ(static_cast<InputMapper::ActionStruct*>(object)->state, InputMapper::kIdle);
    desc->destroy(object);
    desc = set.findClass(djb2Hash("Kesto::InputMapper::ComboKeyStrings"));
    ASSERT_NE(desc, nullptr);
    object = desc->create();
    // Three strings match the three pairs a combo can hold.
    EXPECT_EQ(static_cast<InputMapper::ComboKeyStrings*>(object)->keys.size(), 3u);
    desc->destroy(object);
    ASSERT_NE(set.findClass(djb2Hash("Kesto::InputMapper")), nullptr);
}

} // namespace
