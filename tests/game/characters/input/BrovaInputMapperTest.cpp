/*
 * Checks the mapper between raw device input and game actions: reading the binds, telling which
 * player holds which device, and following devices that come and go. Tests write device state into
 * a fed input manager, let input.update take it over and then let mapper.update turn it into
 * presses, in that order. Rules about players need no frame: a test writes the connected devices
 * and the four players' kinds directly, calls one method and compares the four kinds afterwards.
 * The mapper registers itself as the single instance and finds the input manager by itself, so an
 * input manager has to exist before a mapper is made and must outlive it.
 */
#include "game/characters/input/BrovaInputMapper.h"

#include "engine/core/log/Log.h"
#include "engine/files/FileMgr.h"
#include "engine/input/InputCodes.h"
#include "game/root/GameStartupServices.h"
#include "tests/support/InputFeed.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>
#include "engine/files/ResourceRoot.h"

using namespace Kesto;
using Kind = PlayerDeviceKind;
using Bind = InputMapper::Bind;

namespace {

// Direction indexes in the order the action ids are laid out; they also index the arrays of
// expected binds below.
constexpr int32_t kLeft = 0, kRight = 1, kUp = 2, kDown = 3;
// Indexes of the input sets. The four pads follow each other, so pad n is kPad0 + n.
constexpr int32_t kK1 = 0, kK2 = 1, kPad0 = 2;

// Flattens the binds to (device, code) pairs that compare with a plain ==, order included. An
// unknown id gives the same empty list as an action without binds, so an empty result does not
// prove that the action exists.
std::vector<std::pair<int, int>> bindsOf(const BrovaInputMapper& mapper, int32_t id) {
    std::vector<std::pair<int, int>> out;
    if (const InputMapper::ActionStruct* action = mapper.findAction(id)) {
        for (const Bind& b : action->binds) out.emplace_back(b.device, b.code);
    }
    return out;
}

// The lines printed on standard output while the call runs: warnings are said there, not only
// in the verbose log.
template <class Call>
std::vector<std::string> printed(const Call& call) {
    // Capturing starts before the call and ends in GetCapturedStdout, so the call must not capture
    // standard output itself. No output gives an empty list, not one empty line.
    testing::internal::CaptureStdout();
    call();
    std::istringstream text(testing::internal::GetCapturedStdout());
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    return lines;
}

// A folder of the test's own holding the files it writes.
class TempFolder {
public:
    TempFolder() {
        // The running test's name keeps folders of different tests apart. It also means a
        // TempFolder can only be made while a test runs, since current_test_info() is null
        // otherwise.
        m_path = std::filesystem::temp_directory_path() /
                 ("gulper_input_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        // A run that was aborted never reached the destructor, so its leftovers are removed before
        // the new folder is made.
        std::filesystem::remove_all(m_path);
        // An output stream creates a file but no folders, so write() depends on this one being
        // there.
        std::filesystem::create_directories(m_path / "Config/InputMap");
    }
    ~TempFolder() { std::filesystem::remove_all(m_path); }
    // The stream is a temporary: it is flushed and closed at the end of the statement, so the text
    // is on disk before the mapper opens it.
    void write(const std::string& text) const { std::ofstream(m_path / BrovaInputMapper::kConfigPath) << text; }
    // With the trailing separator the readers expect of a folder.
    std::string path() const { return m_path.string() + "/"; }

private:
    std::filesystem::path m_path;
};

// The order of the members matters: input is built before the mapper and destroyed after it, so
// the mapper has an input manager for its whole life.
class MapperTest : public testing::Test {
protected:
    // Creates the actions without loading a file, so each test starts with unbound actions and
    // picks the input map it wants.
    void SetUp() override {
        input.connected[InputDevice::kKeyboard] = true;
        mapper.initActions();
    }
    // Players 1 to 4 as kinds.
    std::vector<Kind> players() const {
        return {mapper.getPlayerDevice(1), mapper.getPlayerDevice(2), mapper.getPlayerDevice(3), mapper.getPlayerDevice(4)};
    }
    // Assigns the kinds directly, without the checks of requestDevice, so a row can start from a
    // state such as a player on an unplugged pad. The list needs four entries, because the index
    // is not checked.
    void setPlayers(const std::vector<Kind>& kinds) {
        for (int32_t p = 1; p <= 4; ++p) mapper.setPlayerDevice(p, kinds[static_cast<size_t>(p - 1)]);
    }
    // Replaces the whole set of connected devices. No input.update runs here, so the change goes
    // unreported as a disconnect and the players keep their devices.
    void connect(const std::vector<int32_t>& devices) {
        input.connected.clear();
        for (int32_t d : devices) input.connected[d] = true;
    }

    InputTest::FeedInputMgr input;
    BrovaInputMapper mapper;
};

TEST_F(MapperTest, ActionsHaveTheirFixedIdsAndNames) {
    EXPECT_EQ(BrovaInputMapper::getInstance(), &mapper);
    EXPECT_FLOAT_EQ(mapper.getThreshold(), 0.9f);
    // Ids follow 1 + 6 * direction + set, after the debug action at 0. PAD3_RIGHT is 1 + 6 * 1 + 5
    // = 12 and K1_DOWN is 1 + 6 * 3 + 0 = 19. The MULTI actions come last, at 25 + direction.
    // Inserting a set or a direction moves the ids behind it.
    const std::vector<std::pair<int32_t, const char*>> names = {
        {0, "DEBUG_PROFILER"}, {1, "K1_LEFT"}, {2, "K2_LEFT"}, {3, "PAD0_LEFT"}, {6, "PAD3_LEFT"}, {7, "K1_RIGHT"}, {12, "PAD3_RIGHT"}, {13, "K1_UP"}, {18, "PAD3_UP"}, {19, "K1_DOWN"}, {24, "PAD3_DOWN"}, {25, "MULTI_LEFT"}, {26, "MULTI_RIGHT"}, {27, "MULTI_UP"}, {28, "MULTI_DOWN"}};
    for (const auto& [id, name] : names) EXPECT_EQ(mapper.findActionIdByName(name), id) << name;
    // 29 is the first id past MULTI_DOWN.
    EXPECT_EQ(mapper.findAction(29), nullptr);

    // Rows: LEFT, RIGHT, UP, DOWN.
    const std::vector<std::pair<Kind, BrovaInputMapper::DirectionActionRow>> rows = {
        {Kind::NONE, {-1, -1, -1, -1}}, {Kind::BOT, {-1, -1, -1, -1}}, {Kind::TOUCH, {-1, -1, -1, -1}}, {Kind::K1, {1, 7, 13, 19}}, {Kind::PAD0, {3, 9, 15, 21}}, {Kind::PAD3, {6, 12, 18, 24}}, {Kind::K2, {2, 8, 14, 20}}, {Kind::TOUCH_K1, {1, 7, 13, 19}}, {Kind::MULTI, {25, 26, 27, 28}}};
    // Kinds that read no key or button get -1 in all four places. TOUCH_K1 shares the row of K1,
    // since its touch half has no action of its own.
    for (const auto& [kind, row] : rows) {
        mapper.setPlayerDevice(2, kind);
        EXPECT_EQ(mapper.getPlayerDirectionActions(2), row) << static_cast<int>(kind);
    }
}

TEST_F(MapperTest, WithoutTheFilePlayerOneIsMultiAndNothingIsEverPressed) {
    TempFolder folder; // no input map inside
    const std::vector<std::string> lines = printed([&] { EXPECT_FALSE(mapper.loadInputConfig(folder.path().c_str())); });
    // Fatal on purpose: lines[0] below must not be read from an empty list.
    ASSERT_EQ(lines.size(), 1u);
    // rfind with start position 0 matches only at the beginning, so this compares the prefix and
    // leaves the reason after the colon open.
    EXPECT_EQ(lines[0].rfind("Warning: cannot load Config/InputMap/InputConfig.lua, no key is bound: ", 0), 0u) << lines[0];
    EXPECT_EQ(players(), (std::vector<Kind>{Kind::MULTI, Kind::NONE, Kind::NONE, Kind::NONE}));
    // Holds down every code on every device, so a bind left over on some action would show up as a
    // press in the frames below.
    for (int32_t code = 0; code <= InputCode::kLastPointer; ++code) {
        for (int32_t device = 0; device < InputDevice::kCount; ++device) input.next[{device, code}] = 1.0f;
    }
    for (int frame = 0; frame < 3; ++frame) {
        input.update(16);
        mapper.update();
        // A press is reported in the frame in which it begins, so the first of the three frames is
        // the one that could reveal it; the later two cover keys that stay down.
        for (int32_t id = 0; id < BrovaInputMapper::kActionCount; ++id) {
            EXPECT_EQ(mapper.getActionBindCount(id), 0) << id;
            EXPECT_FALSE(mapper.isActionJustPressed(id)) << id;
        }
    }
}

TEST_F(MapperTest, FileBindsFillTheSetsAndMultiTakesTheirUnion) {
    TempFolder folder;
    // Mixes good entries with bad ones. A bad bind costs only itself: PAD0_LEFT lists four and
    // keeps the first, and the load as a whole still succeeds.
    folder.write(R"(inputMap = { actionStructVector = {
        { action = "K1_LEFT", binds = { "KEYBOARD-LEFT", "keyboard-left" }, comboBinds = { } },
        { action = "PAD0_LEFT", binds = { "PAD_0-LEFT", "PAD_0-NOSUCHKEY", "NOPAD-LEFT", "KEYBOARDLEFT" }, comboBinds = { } },
        { action = "k1_right", binds = { "KEYBOARD-RIGHT" }, comboBinds = { } },
        { action = "JUMP", binds = { "KEYBOARD-SPACE" }, comboBinds = { } },
        { action = "MULTI_UP", binds = { "KEYBOARD-Z" }, comboBinds = { } },
        { action = "DEBUG_PROFILER", binds = { },
          comboBinds = { { CKeyString = { "PAD_0-L1", "PAD_0-R1", "PAD_0-L2", "PAD_0-R2" } } } },
    } })");
    ASSERT_TRUE(mapper.loadInputConfig(folder.path().c_str()));

    // Pairs are (device, code); device 0 is pad 0.
    const std::pair<int, int> keyLeft{InputDevice::kKeyboard, InputCode::kKeyLeft}, padLeft{0, InputCode::kLeft};
    struct Case {
        int32_t action;
        std::vector<std::pair<int, int>> binds;
    } cases[] = {
        {BrovaInputMapper::setActionId(kK1, kLeft), {keyLeft}},   // written twice, stored once
        {BrovaInputMapper::setActionId(kPad0, kLeft), {padLeft}}, // unknown key, unknown device, no separator: no pair
        {BrovaInputMapper::multiActionId(kLeft), {keyLeft, padLeft}},
        {BrovaInputMapper::setActionId(kK1, kRight), {}}, // names match with their letter case
        {BrovaInputMapper::multiActionId(kRight), {}},
        {BrovaInputMapper::multiActionId(kUp), {}}, // rebuilt from the sets, the file's own binds dropped
    };
    for (const Case& c : cases) EXPECT_EQ(bindsOf(mapper, c.action), c.binds) << c.action;
    // An action name in the file that the mapper does not know is ignored; reading a file adds no
    // actions.
    EXPECT_EQ(mapper.findActionIdByName("JUMP"), -1);

    // A combo keeps its first three keys.
    const InputMapper::ActionStruct* debug = mapper.findAction(BrovaInputMapper::kDebugProfiler);
    // Fatal, because combos[0] is read next.
    ASSERT_EQ(debug->combos.size(), 1u);
    // The file lists L1, R1, L2, R2. Index 2 holding L2 shows that the order is kept, and R2 is
    // the key that is dropped.
    EXPECT_EQ(debug->combos[0].pairs[2], (Bind{0, InputCode::kL2}));

    // Either bind presses MULTI_LEFT; the pad's also presses PAD0_LEFT, not K1_LEFT.
    input.next[{0, InputCode::kLeft}] = 1.0f;
    // The input manager has to take over the fed state first; the mapper works from what that
    // update left.
    input.update(16);
    mapper.update();
    EXPECT_TRUE(mapper.isActionJustPressed(BrovaInputMapper::multiActionId(kLeft)));
    EXPECT_TRUE(mapper.isActionJustPressed(BrovaInputMapper::setActionId(kPad0, kLeft)));
    EXPECT_FALSE(mapper.isActionJustPressed(BrovaInputMapper::setActionId(kK1, kLeft)));
}

TEST_F(MapperTest, AnUnparsableFileLeavesEveryActionUnbound) {
    TempFolder folder;
    // The text breaks off inside the binds of K1_LEFT. Although that bind is readable, nothing of
    // it may be kept: a failed load must not leave half an input map.
    folder.write("inputMap = { actionStructVector = { { action = \"K1_LEFT\", binds = { \"KEYBOARD-LEFT\" ");
    // The file exists this time, so parsing is what fails, yet the warning begins in the same way
    // as for an absent file.
    const std::vector<std::string> lines = printed([&] { EXPECT_FALSE(mapper.loadInputConfig(folder.path().c_str())); });
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("cannot load Config/InputMap/InputConfig.lua"), std::string::npos) << lines[0];
    for (int32_t id = 0; id < BrovaInputMapper::kActionCount; ++id) EXPECT_EQ(mapper.getActionBindCount(id), 0) << id;
}

TEST_F(MapperTest, TheShippedFileBindsArrowsWasdAndEachPad) {
    // Reads the real input map from the resource root, so editing that file can break the
    // expectations here.
    ASSERT_TRUE(mapper.loadInputConfig(Kesto::builtResourceRoot()));
    const int32_t key = InputDevice::kKeyboard;
    // Listed as left, right, up, down, hence A, D, W, S. The codes are counted from kKeyA, for
    // example D as kKeyA + 3, which relies on the letters having consecutive codes.
    const std::pair<int, int> letter[] = {{key, InputCode::kKeyA}, {key, InputCode::kKeyA + ('D' - 'A')}, {key, InputCode::kKeyA + ('W' - 'A')}, {key, InputCode::kKeyA + ('S' - 'A')}};
    const std::pair<int, int> arrow[] = {{key, InputCode::kKeyLeft}, {key, InputCode::kKeyRight}, {key, InputCode::kKeyUp}, {key, InputCode::kKeyDown}};
    const int padButton[] = {InputCode::kLeft, InputCode::kRight, InputCode::kUp, InputCode::kDown};
    // Each half of a stick axis has a code of its own, and up is the positive half of Y.
    const int padStick[] = {InputCode::kStickLeftXNeg, InputCode::kStickLeftXPos, InputCode::kStickLeftYPos,
                            InputCode::kStickLeftYNeg};
    for (int32_t d = 0; d < 4; ++d) {
        // Collects what MULTI should hold for this direction: the first key set, the second, then
        // pads 0 to 3 with the button before the stick. That makes 1 + 1 + 4 * 2 = 10 binds.
        // Vectors compare in order, so the mapper must build its union in this order too.
        std::vector<std::pair<int, int>> all = {arrow[d], letter[d]};
        EXPECT_EQ(bindsOf(mapper, BrovaInputMapper::setActionId(kK1, d)), (std::vector<std::pair<int, int>>{arrow[d]}));
        EXPECT_EQ(bindsOf(mapper, BrovaInputMapper::setActionId(kK2, d)), (std::vector<std::pair<int, int>>{letter[d]}));
        for (int32_t pad = 0; pad < 4; ++pad) {
            const std::vector<std::pair<int, int>> expected = {{pad, padButton[d]}, {pad, padStick[d]}};
            EXPECT_EQ(bindsOf(mapper, BrovaInputMapper::setActionId(kPad0 + pad, d)), expected) << pad << " " << d;
            all.insert(all.end(), expected.begin(), expected.end());
        }
        EXPECT_EQ(bindsOf(mapper, BrovaInputMapper::multiActionId(d)), all) << d;
    }
}

// Device requests. Keyboard connected unless the row says otherwise; pads as listed.
TEST_F(MapperTest, RequestSwapAndSplitRules) {
    const Kind N = Kind::NONE, B = Kind::BOT, T = Kind::TOUCH, K1 = Kind::K1, K2 = Kind::K2, P0 = Kind::PAD0,
               P1 = Kind::PAD1, TK = Kind::TOUCH_K1, M = Kind::MULTI;
    constexpr int32_t kb = InputDevice::kKeyboard;
    // Each row gives the state before, one request and the state after, for players 1 to 4. In the
    // swap row player 3 holds PAD0 and asks for K1, which player 1 holds: the two trade, giving
    // {P0, N, K1, N}. A player on NONE has nothing to trade, so that request fails even with
    // swapping allowed.
    struct Case {
        const char* what;
        std::vector<int32_t> connected;
        std::vector<Kind> before;
        int32_t player;
        Kind kind;
        // Splitting TOUCH_K1 needs neither flag: the asker gets its half and the holder keeps the
        // other half, or becomes a bot when that half is taken or has no keyboard. The extended
        // flag opens MULTI and K2, but K2 still depends on the keyboard.
        bool allowSwap, extended;
        // Where the result is false, before and after are equal: a refused request changes no
        // player.
        bool result;
        std::vector<Kind> after;
    } cases[] = {
        {"none and bot are always given", {}, {K1, P0, N, N}, 1, B, false, false, true, {B, P0, N, N}},
        {"none clears only that player", {kb}, {K1, T, P0, B}, 2, N, false, false, true, {K1, N, P0, B}},
        {"an unplugged pad is refused", {kb, 0}, {K1, N, N, N}, 2, P1, true, false, false, {K1, N, N, N}},
        {"a plugged pad is given", {kb, 1}, {K1, N, N, N}, 2, P1, false, false, true, {K1, P1, N, N}},
        {"a held kind is swapped", {kb, 0}, {K1, N, P0, N}, 3, K1, true, false, true, {P0, N, K1, N}},
        {"no swap for a player without a device", {kb, 0}, {K1, N, N, N}, 3, K1, true, false, false, {K1, N, N, N}},
        {"no swap unless allowed", {kb, 0}, {K1, N, P0, N}, 3, K1, false, false, false, {K1, N, P0, N}},
        {"touch splits touch and keys: keys to the holder", {kb}, {N, TK, N, N}, 1, T, false, false, true, {T, K1, N, N}},
        {"touch split without a keyboard: the holder is a bot", {}, {N, TK, N, N}, 1, T, false, false, true, {T, B, N, N}},
        {"touch split with the keys taken: bot", {kb}, {N, TK, K1, N}, 1, T, false, false, true, {T, B, K1, N}},
        {"keys split touch and keys: touch to the holder", {kb}, {N, TK, N, N}, 1, K1, false, false, true, {K1, T, N, N}},
        {"keys split with touch taken: bot", {kb}, {N, TK, T, N}, 1, K1, false, false, true, {K1, B, T, N}},
        {"the holder asks for a part itself", {kb}, {TK, N, N, N}, 1, K1, false, false, true, {K1, N, N, N}},
        {"multi needs the extended check", {kb}, {N, N, N, N}, 1, M, false, false, false, {N, N, N, N}},
        {"multi with the extended check", {kb}, {N, N, N, N}, 1, M, false, true, true, {M, N, N, N}},
        {"second key set needs the extended check", {kb}, {N, N, N, N}, 2, K2, false, false, false, {N, N, N, N}},
        {"second key set with the extended check", {kb}, {N, N, N, N}, 2, K2, false, true, true, {N, K2, N, N}},
        {"second key set needs the keyboard", {}, {N, N, N, N}, 2, K2, false, true, false, {N, N, N, N}},
        {"keys need the keyboard", {}, {N, N, N, N}, 2, K1, false, false, false, {N, N, N, N}},
    };
    for (const Case& c : cases) {
        // Both calls overwrite their whole state, so no row depends on the one before it.
        connect(c.connected);
        setPlayers(c.before);
        EXPECT_EQ(mapper.requestDevice(c.player, c.kind, c.allowSwap, c.extended), c.result) << c.what;
        EXPECT_EQ(players(), c.after) << c.what;
    }
}

TEST_F(MapperTest, CyclingSkipsWhatCannotBeSelectedOrIsHeld) {
    const Kind N = Kind::NONE, B = Kind::BOT, T = Kind::TOUCH, K1 = Kind::K1, P0 = Kind::PAD0, P1 = Kind::PAD1,
               P3 = Kind::PAD3, TK = Kind::TOUCH_K1;
    constexpr int32_t kb = InputDevice::kKeyboard;
    // The search starts behind the given kind and wraps around. From K1 with only the keyboard
    // connected it passes the unplugged pads and lands on TOUCH_K1. Strict mode also passes NONE
    // and BOT: from TOUCH_K1 it wraps to TOUCH. NONE is still the answer when no device is free,
    // so a strict caller has to handle it.
    struct Case {
        const char* what;
        std::vector<int32_t> connected;
        std::vector<Kind> held;
        Kind current;
        bool strict;
        Kind next;
    } cases[] = {
        {"after none comes bot", {kb}, {N, N, N, N}, N, false, B},
        {"after bot comes a free touch screen", {kb}, {N, N, N, N}, B, false, T},
        {"a held touch screen is passed", {kb}, {T, N, N, N}, B, false, K1},
        {"unplugged pads and never-selectable kinds are passed", {kb}, {N, N, N, N}, K1, false, TK},
        {"the loop comes back to none", {}, {T, N, N, N}, P3, false, N},
        {"a plugged pad follows", {kb, 1}, {N, N, N, N}, P0, false, P1},
        {"strict passes none and bot", {kb}, {N, N, N, N}, TK, true, T},
        {"strict with everything held or absent gives none", {}, {T, N, N, N}, P3, true, N},
        {"strict takes the first free device", {kb, 0}, {T, K1, N, N}, T, true, P0},
        {"an unknown kind counts from none", {kb}, {N, N, N, N}, static_cast<Kind>(42), false, B},
    };
    for (const Case& c : cases) {
        connect(c.connected);
        setPlayers(c.held);
        // The starting kind is an argument and need not belong to a player; the players only
        // decide what counts as held.
        EXPECT_EQ(mapper.nextDevice(c.current, c.strict), c.next) << c.what;
    }

    // cycleDevice walks NONE, BOT, TOUCH, K1, TOUCH_K1 and back for a lone player with the keyboard.
    connect({kb});
    setPlayers({N, N, N, N});
    std::vector<Kind> walk;
    // The cycle has five stops here, so the sixth step shows that it begins again at BOT. Player 2
    // gets from K1 to TOUCH_K1 although it holds K1 itself.
    for (int i = 0; i < 6; ++i) {
        mapper.cycleDevice(2);
        walk.push_back(mapper.getPlayerDevice(2));
    }
    EXPECT_EQ(walk, (std::vector<Kind>{B, T, K1, TK, N, B}));
}

TEST_F(MapperTest, DisconnectsMoveReassignedPlayersOnlyOutsideAGame) {
    const Kind N = Kind::NONE, B = Kind::BOT, T = Kind::TOUCH, K1 = Kind::K1, K2 = Kind::K2, P0 = Kind::PAD0,
               P1 = Kind::PAD1, TK = Kind::TOUCH_K1, M = Kind::MULTI;
    constexpr int32_t kb = InputDevice::kKeyboard;
    // Only the device that vanishes is acted on. In the first row pad 1 is not connected either,
    // yet its player keeps it. With the keyboard gone, TOUCH_K1 turns into TOUCH only while the
    // touch screen is free; if another player holds it, the kind stays as it is.
    struct Case {
        const char* what;
        bool inGame;
        int32_t device;
        std::vector<Kind> before, after;
    } cases[] = {
        {"pad 0 unplugged: its player is a bot", false, 0, {P0, P1, K1, N}, {B, P1, K1, N}},
        {"keyboard unplugged: key players are bots, touch and keys falls back to touch", false, kb, {K1, K2, TK, P0}, {B, B, T, P0}},
        {"keyboard unplugged with touch held: touch and keys stays", false, kb, {T, TK, N, N}, {T, TK, N, N}},
        {"the pointer and pads above 3 affect nobody", false, InputDevice::kMouse, {T, M, N, N}, {T, M, N, N}},
        {"pad 5 affects nobody", false, 5, {P0, P1, N, N}, {P0, P1, N, N}},
        {"in a game pad 0 keeps its player", true, 0, {P0, P1, K1, N}, {P0, P1, K1, N}},
        {"in a game the keyboard keeps its players", true, kb, {K1, K2, TK, N}, {K1, K2, TK, N}},
    };
    for (const Case& c : cases) {
        // This switch is what the tests use for being in a game: with it off, a disconnect leaves
        // the players as they are.
        mapper.setReassignOnDisconnect(!c.inGame);
        setPlayers(c.before);
        // Through the input manager's connection poll: connected last frame, gone now.
        input.connected.clear();
        // Two updates are needed: the first records the device as present, the second finds it
        // gone. It is the only device in the set, so no other disconnect is reported along with
        // it.
        input.connected[c.device] = true;
        input.update(16);
        input.connected.erase(c.device);
        input.update(16);
        EXPECT_EQ(players(), c.after) << c.what;
    }
}

TEST_F(MapperTest, CountsAndPadQueries) {
    const Kind N = Kind::NONE, B = Kind::BOT, T = Kind::TOUCH, K1 = Kind::K1, P0 = Kind::PAD0, P2 = Kind::PAD2,
               TK = Kind::TOUCH_K1, M = Kind::MULTI;
    constexpr int32_t kb = InputDevice::kKeyboard;
    // Humans are players on something other than NONE and BOT, while assigned players include the
    // bots: {T, B, N, N} has one human and two assigned. In the fourth row players 3 and 4 both
    // hold unplugged pads and player 3 is found first. The expected 2 is not the number 3 by which
    // setPlayerDevice knows that player.
    struct Case {
        std::vector<int32_t> connected;
        std::vector<Kind> players;
        int32_t humans, assigned, disconnectedPadPlayer;
        // A pad is unassigned when it is plugged in and nobody holds it, like pad 2 in the third
        // row. The device query also looks at the keyboard and the touch screen: only in the last
        // row, with no keyboard and touch held, is nothing left.
        bool unassignedPad, unassignedDevice;
    } cases[] = {
        {{kb}, {T, B, N, N}, 1, 2, -1, false, true},
        {{kb, 0}, {K1, P0, TK, M}, 4, 4, -1, false, true}, // nobody on the touch screen
        {{kb, 0, 2}, {K1, P0, T, B}, 3, 4, -1, true, true},
        {{kb}, {B, B, P2, P0}, 2, 4, 2, false, true},
        {{}, {T, N, N, N}, 1, 1, -1, false, false},
    };
    for (const Case& c : cases) {
        connect(c.connected);
        setPlayers(c.players);
        EXPECT_EQ(mapper.countHumanPlayers(), c.humans);
        EXPECT_EQ(mapper.countAssignedPlayers(), c.assigned);
        EXPECT_EQ(mapper.findPlayerWithDisconnectedPad(), c.disconnectedPadPlayer);
        // The two queries must agree: -1 means that no assigned pad is unplugged.
        EXPECT_EQ(mapper.areAssignedPadsConnected(), c.disconnectedPadPlayer == -1);
        EXPECT_EQ(mapper.hasUnassignedPad(), c.unassignedPad);
        EXPECT_EQ(mapper.hasUnassignedDevice(), c.unassignedDevice);
    }

    connect({kb, 1});
    setPlayers({B, T, N, N});
    EXPECT_FALSE(mapper.isPlayerHuman(1));
    EXPECT_TRUE(mapper.isPlayerHuman(2));
    EXPECT_FALSE(mapper.isPlayerHuman(3));
    EXPECT_EQ(mapper.getConnectedDevices(), (std::array<uint8_t, 11>{0, 0, 1, 1, 0, 1, 0, 0, 0, 1, 0}));
    EXPECT_FALSE(mapper.canUseDevice(T)); // held
    // Player 1 is a bot already; unlike a device, BOT can be given to several players at once.
    EXPECT_TRUE(mapper.canUseDevice(B));
    EXPECT_TRUE(mapper.canUseDevice(Kind::PAD1));
    // MULTI is refused here for the same reason as in a request without the extended check.
    EXPECT_FALSE(mapper.canUseDevice(M));
    EXPECT_EQ(mapper.findPlayerOfDevice(T), 2);
    EXPECT_EQ(BrovaInputMapper::playerIndexToControllerNum(0), 1);

    // Only players on NONE become bots, so player 2 keeps the touch screen.
    mapper.fillEmptyPlayersWithBots();
    EXPECT_EQ(players(), (std::vector<Kind>{B, T, B, B}));
    // With true a bot's place counts as free, so player 1 gives way to the pad.
    EXPECT_TRUE(mapper.assignFirstFreePlayer(Kind::PAD1, true));
    EXPECT_EQ(players(), (std::vector<Kind>{Kind::PAD1, T, B, B}));
    // K1 is connected and not held; the request fails because, without taking a bot's place, only
    // a player on NONE would do.
    EXPECT_FALSE(mapper.assignFirstFreePlayer(K1, false)); // nobody without a device
    mapper.resetPlayerDevices(7);                          // unknown mode: no change
    EXPECT_EQ(players(), (std::vector<Kind>{Kind::PAD1, T, B, B}));
    // Mode 2 clears the four players; mode 0 below gives player 1 MULTI, the same state as after
    // loading.
    mapper.resetPlayerDevices(2);
    EXPECT_EQ(players(), (std::vector<Kind>{N, N, N, N}));
    mapper.resetPlayerDevices(0);
    EXPECT_EQ(players(), (std::vector<Kind>{M, N, N, N}));
    mapper.setPlayerDevice(5, T); // no such player
    // Reading a player number out of range gives NONE.
    EXPECT_EQ(mapper.getPlayerDevice(5), N);
}

// The application's start-up step makes the game's mapper and reads the input map of the resource root.
TEST(MapperStartUp, TheStartUpServiceMakesTheGamesMapperFromTheResourceRoot) {
    // Has to exist before the service makes the mapper.
    InputTest::FeedInputMgr input;
    // The root is shared by the whole process, so it is saved for the tests that run later.
    const std::string savedRoot = FileMgr::getRoot();
    FileMgr::setRoot(Kesto::builtResourceRoot());
    std::unique_ptr<InputMapper> made = GameStartupServices::get().createInputMapper();
    // Put back before the checks: a failing ASSERT returns from the test at once and would
    // otherwise leave the root changed.
    FileMgr::setRoot(savedRoot.c_str());
    // The cast only looks at the mapper; ownership stays with made, which frees it before the
    // input manager goes.
    auto* mapper = dynamic_cast<BrovaInputMapper*>(made.get());
    ASSERT_NE(mapper, nullptr);
    EXPECT_EQ(BrovaInputMapper::getInstance(), mapper);
    EXPECT_EQ(mapper->getPlayerDevice(1), Kind::MULTI);
    // Arrows, WASD and each pad's button and stick.
    EXPECT_EQ(mapper->getActionBindCount(BrovaInputMapper::multiActionId(kLeft)), 10);

    // No initActions or loadInputConfig is called here: the mapper comes from the service ready to
    // report presses.
    input.next[{InputDevice::kKeyboard, InputCode::kKeyLeft}] = 1.0f;
    input.update(16);
    mapper->update();
    EXPECT_TRUE(mapper->isActionJustPressed(BrovaInputMapper::multiActionId(kLeft)));
}

TEST(MapperLifetime, LeavesTheInputManagerWhenDestroyed) {
    InputTest::FeedInputMgr input;
    {
        BrovaInputMapper mapper;
        mapper.initActions();
        // Gives the mapper a player on pad 0, so the disconnect below is one it would have had to
        // handle.
        mapper.setPlayerDevice(1, PlayerDeviceKind::PAD0);
    }
    EXPECT_EQ(BrovaInputMapper::getInstance(), nullptr);
    // Pad 0 appears in one update and is gone in the next, which is what makes the input manager
    // report a disconnect.
    input.connected[0] = true;
    input.update(16);
    input.connected.clear();
    input.update(16); // a disconnect reaches no destroyed mapper
}

} // namespace
