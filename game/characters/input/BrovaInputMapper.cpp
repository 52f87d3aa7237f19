/*
 * Defines the named direction actions, fills their key binds from a Lua file and keeps the table
 * of which device each player holds. initActions must run before loadInputConfig, because the
 * combined binds are built from actions that already exist. Requests, swaps and cycling all go
 * through the same player table, where a missing entry means NONE. Controller events from the
 * input manager reach the same table and take players off lost devices.
 */
#include "game/characters/input/BrovaInputMapper.h"

#include "engine/core/log/Log.h"
#include "engine/input/InputCodes.h"
#include "engine/reflection/ReadLua.h"

#include <algorithm>

#include <string>

using namespace Kesto;

BrovaInputMapper* BrovaInputMapper::s_instance = nullptr;

namespace {

using Kind = PlayerDeviceKind;

constexpr int32_t toInt(Kind kind) { return static_cast<int32_t>(kind); }
constexpr Kind toKind(int32_t value) { return static_cast<Kind>(value); }
// Relies on PAD0 to PAD3 being consecutive in the enum.
bool isPad(Kind kind) { return kind >= Kind::PAD0 && kind <= Kind::PAD3; }

const char* const kSetNames[BrovaInputMapper::kSetCount] = {"K1", "K2", "PAD0", "PAD1", "PAD2", "PAD3"};
const char* const kDirectionNames[4] = {"LEFT", "RIGHT", "UP", "DOWN"};

} // namespace

BrovaInputMapper::BrovaInputMapper() { s_instance = this; }

BrovaInputMapper::~BrovaInputMapper() {
    // Leaves the input manager only if the one it joined is still the current one; otherwise the
    // stored pointer may no longer be valid.
    if (m_listenedInput && m_listenedInput == InputMgr::getSingleton()) m_listenedInput->removeListener(this);
    // A mapper built later has taken over s_instance, and destroying this one must not unpublish
    // it.
    if (s_instance == this) s_instance = nullptr;
}

void BrovaInputMapper::initActions() {
    setThreshold(kActivationThreshold);
    addAction(kDebugProfiler, "DEBUG_PROFILER");
    for (int32_t direction = 0; direction < 4; ++direction) {
        for (int32_t set = 0; set < kSetCount; ++set) {
            // Name and id come from the same pair: set 2 with direction 1 is "PAD0_RIGHT" with id
            // 1 + 6 * 1 + 2 = 9. The ids run from 1 to 24, and the MULTI ones continue at 25.
            const std::string name = std::string(kSetNames[set]) + "_" + kDirectionNames[direction];
            addAction(setActionId(set, direction), name.c_str());
        }
    }
    for (int32_t direction = 0; direction < 4; ++direction)
        addAction(multiActionId(direction), (std::string("MULTI_") + kDirectionNames[direction]).c_str());

    // Rows in the order K1, K2, PAD0 to PAD3, TOUCH_K1, MULTI.
    const std::pair<Kind, int32_t> sets[] = {{Kind::K1, 0}, {Kind::K2, 1}, {Kind::PAD0, 2}, {Kind::PAD1, 3}, {Kind::PAD2, 4}, {Kind::PAD3, 5}};
    for (const auto& [kind, set] : sets) {
        DirectionActionRow& row = m_directionActions[kind];
        for (int32_t direction = 0; direction < 4; ++direction) row[direction] = setActionId(set, direction);
    }
    // Touch has no direction actions, so the pair uses the row of K1 alone. The K1 row must be
    // filled before this copy.
    m_directionActions[Kind::TOUCH_K1] = m_directionActions[Kind::K1];
    DirectionActionRow& multi = m_directionActions[Kind::MULTI];
    for (int32_t direction = 0; direction < 4; ++direction) multi[direction] = multiActionId(direction);

    resetPlayerDevices(0);
    // m_listenedInput also guards against a second registration when initActions is called again.
    if (InputMgr* input = InputMgr::getSingleton(); input && !m_listenedInput) {
        input->addListener(this);
        m_listenedInput = input;
    }
}

bool BrovaInputMapper::loadInputConfig(const char* directory, const char* path) {
    ReadLua reader;
    const bool read = reader.loadFile(path, directory);
    if (read) {
        reflectTop(reader, *this, kConfigTable);
        dropDuplicateBinds();
    } else {
        // The actions keep no binds: said without --verbose.
        printText("Warning: cannot load %s, no key is bound: %s\n", path ? path : "", reader.errorLine().c_str());
    }
    reader.close();
    // Runs after duplicates are dropped, and after a failed read too, so the MULTI binds always
    // mirror what the key sets hold now.
    rebuildMultiBinds();
    return read;
}

void BrovaInputMapper::dropDuplicateBinds() {
    for (auto& [id, action] : m_actions) {
        // Order is kept: binds A, B, A become A, B.
        std::vector<Bind> unique;
        for (const Bind& bind : action.binds) {
            bool seen = false;
            for (const Bind& kept : unique) seen = seen || kept == bind;
            if (!seen) unique.push_back(bind);
        }
        action.binds = std::move(unique);
    }
}

void BrovaInputMapper::rebuildMultiBinds() {
    // Cleared first so that a second load does not leave binds that no key set has any more.
    for (int32_t direction = 0; direction < 4; ++direction) {
        if (ActionStruct* multi = find(multiActionId(direction))) multi->binds.clear();
    }
    for (int32_t direction = 0; direction < 4; ++direction) {
        const int32_t target = multiActionId(direction);
        if (!find(target)) continue;
        // For LEFT the sources are actions 1 to 6 and the target is 25. A source is never a
        // target, so bindKey does not change the list being walked.
        for (int32_t set = 0; set < kSetCount; ++set) {
            const ActionStruct* source = find(setActionId(set, direction));
            if (!source) continue;
            // bindKey adds a pair only once.
            for (const Bind& bind : source->binds) bindKey(target, bind.code, bind.device);
        }
    }
}

PlayerDeviceKind BrovaInputMapper::getPlayerDevice(int32_t player) const {
    // Uses find rather than operator[], so asking about a player never creates an entry.
    auto it = m_playerDevices.find(player);
    return it == m_playerDevices.end() ? Kind::NONE : it->second;
}

void BrovaInputMapper::setPlayerDevice(int32_t player, PlayerDeviceKind kind) {
    if (player < 1 || player > kPlayerCount) return;
    if (kind == Kind::NONE) m_playerDevices.erase(player);
    else m_playerDevices[player] = kind;
}

int32_t BrovaInputMapper::findPlayerOfDevice(PlayerDeviceKind kind) const {
    for (int32_t player = 1; player <= kPlayerCount; ++player) {
        if (getPlayerDevice(player) == kind) return player;
    }
    return -1;
}

bool BrovaInputMapper::isDeviceConnected(int32_t device) {
    InputMgr* input = InputMgr::getSingleton();
    // The test for negative numbers catches the -1 that inputDeviceOf gives for kinds without a
    // device.
    return input && device >= 0 && input->isDeviceConnected(device);
}

// Tells whether the hardware allows the kind, not whether somebody holds it. K2 and MULTI need
// extended, so cycling and canUseDevice never offer them.
bool BrovaInputMapper::isSelectable(PlayerDeviceKind kind, bool extended) const {
    const bool keyboard = isDeviceConnected(InputDevice::kKeyboard);
    switch (kind) {
    case Kind::NONE:
    case Kind::BOT:
    case Kind::TOUCH: return true;
    case Kind::K1:
    case Kind::TOUCH_K1: return keyboard;
    case Kind::PAD0:
    case Kind::PAD1:
    case Kind::PAD2:
    case Kind::PAD3: return isDeviceConnected(inputDeviceOf(kind));
    case Kind::K2: return extended && keyboard;
    case Kind::MULTI: return extended;
    }
    return false;
}

bool BrovaInputMapper::canUseDevice(PlayerDeviceKind kind) const {
    if (!isSelectable(kind, false)) return false;
    // Any number of players may be NONE or BOT, so only kinds above BOT need to be free. The
    // comparison depends on the enum order.
    return kind <= Kind::BOT || findPlayerOfDevice(kind) == -1;
}

bool BrovaInputMapper::requestDevice(int32_t player, PlayerDeviceKind kind, bool allowSwap, bool extended) {
    if (kind == Kind::NONE || kind == Kind::BOT) {
        setPlayerDevice(player, kind);
        return true;
    }
    if (!isSelectable(kind, extended)) return false;

    // The touch screen and the first key set are split off a player holding both.
    if (kind == Kind::TOUCH || kind == Kind::K1) {
        const int32_t holder = findPlayerOfDevice(Kind::TOUCH_K1);
        if (holder != -1) {
            // The holder keeps the other half if nobody else has it, or becomes a bot. If player 1
            // has TOUCH_K1 and player 2 asks for K1 while TOUCH is free, player 1 gets TOUCH and
            // player 2 gets K1.
            Kind rest = Kind::BOT;
            if (kind == Kind::K1 && findPlayerOfDevice(Kind::TOUCH) == -1) rest = Kind::TOUCH;
            // Without a keyboard K1 would be a dead device, so the holder becomes a bot instead.
            if (kind == Kind::TOUCH && isDeviceConnected(InputDevice::kKeyboard) && findPlayerOfDevice(Kind::K1) == -1)
                rest = Kind::K1;
            setPlayerDevice(holder, rest);
        }
    }

    if (findPlayerOfDevice(kind) != -1) {
        // A player on NONE has nothing to give in return, and a swap would empty the holder's
        // slot.
        if (!allowSwap || getPlayerDevice(player) == Kind::NONE) return false;
        swapDevices(player, kind);
        return true;
    }
    setPlayerDevice(player, kind);
    return true;
}

void BrovaInputMapper::swapDevices(int32_t player, PlayerDeviceKind kind) {
    const int32_t holder = findPlayerOfDevice(kind);
    // Read before either write. With player 1 on K1 and player 2 on PAD0, swapDevices(1, PAD0)
    // gives PAD0 to player 1 and K1 to player 2. If the player already holds the kind, nothing
    // changes.
    const Kind old = getPlayerDevice(player);
    if (holder != -1) setPlayerDevice(holder, old);
    setPlayerDevice(player, kind);
}

bool BrovaInputMapper::assignFirstFreePlayer(PlayerDeviceKind kind, bool botsAreFree) {
    for (int32_t player = 1; player <= kPlayerCount; ++player) {
        const Kind current = getPlayerDevice(player);
        // Only the first matching slot is tried; if that request is refused, later slots are not.
        if (current == Kind::NONE || (botsAreFree && current == Kind::BOT))
            return requestDevice(player, kind, false, false);
    }
    return false;
}

// Candidates follow current in cyclic order, skipping kinds that cannot be selected now. Strict:
// the first one that is neither NONE nor BOT and that nobody holds. Not strict: NONE and BOT are
// taken when reached, any other kind when nobody holds it. NONE when nothing fits.
PlayerDeviceKind BrovaInputMapper::nextDevice(PlayerDeviceKind current, bool strict) const {
    int32_t start = toInt(current);
    // A value outside the enum starts from NONE, which keeps the modulo below from going negative.
    if (start < 0 || start >= kDeviceKindCount) start = toInt(Kind::NONE);
    // Steps 1 to 10 visit every other kind once and never current itself. From PAD3 (7), not
    // strict and with no keyboard, 8, 9 and 10 are skipped and (7 + 4) % 11 = 0 gives NONE.
    for (int32_t i = 1; i < kDeviceKindCount; ++i) {
        const Kind candidate = toKind((start + i) % kDeviceKindCount);
        if (!isSelectable(candidate, false)) continue;
        const bool free = candidate <= Kind::BOT || findPlayerOfDevice(candidate) == -1;
        if (strict) {
            if (candidate <= Kind::BOT || !free) continue;
            return candidate;
        }
        if (free) return candidate;
    }
    return Kind::NONE;
}

// Not strict, so the cycle passes through NONE and BOT: a player on NONE becomes a bot first, and
// reaching NONE empties the slot.
void BrovaInputMapper::cycleDevice(int32_t player) { setPlayerDevice(player, nextDevice(getPlayerDevice(player), false)); }

void BrovaInputMapper::resetPlayerDevices(int32_t mode) {
    // An unknown mode returns before the table is cleared.
    if (mode < 0 || mode > 3) return;
    for (int32_t player = 1; player <= kPlayerCount; ++player) setPlayerDevice(player, Kind::NONE);
    if (mode == 0) setPlayerDevice(1, Kind::MULTI);
}

void BrovaInputMapper::fillEmptyPlayersWithBots() {
    for (int32_t player = 1; player <= kPlayerCount; ++player) {
        if (getPlayerDevice(player) == Kind::NONE) setPlayerDevice(player, Kind::BOT);
    }
}

std::array<uint8_t, BrovaInputMapper::kDeviceKindCount> BrovaInputMapper::getConnectedDevices() const {
    std::array<uint8_t, kDeviceKindCount> flags{};
    const uint8_t keyboard = isDeviceConnected(InputDevice::kKeyboard) ? 1 : 0;
    flags[toInt(Kind::TOUCH)] = 1;
    flags[toInt(Kind::K1)] = keyboard;
    // Touch counts as present at all times, so the pair depends on the keyboard alone.
    flags[toInt(Kind::TOUCH_K1)] = keyboard;
    for (Kind pad : {Kind::PAD0, Kind::PAD1, Kind::PAD2, Kind::PAD3})
        flags[toInt(pad)] = isDeviceConnected(inputDeviceOf(pad)) ? 1 : 0;
    return flags;
}

bool BrovaInputMapper::hasUnassignedPad() const {
    for (Kind pad : {Kind::PAD0, Kind::PAD1, Kind::PAD2, Kind::PAD3}) {
        if (isDeviceConnected(inputDeviceOf(pad)) && findPlayerOfDevice(pad) == -1) return true;
    }
    return false;
}

// Kinds are compared exactly: a player on TOUCH_K1 or MULTI does not count as holding K1 or TOUCH.
// Right after initActions, with player 1 on MULTI, this is therefore true.
bool BrovaInputMapper::hasUnassignedDevice() const {
    if (hasUnassignedPad()) return true;
    if (isDeviceConnected(InputDevice::kKeyboard) && findPlayerOfDevice(Kind::K1) == -1) return true;
    return findPlayerOfDevice(Kind::TOUCH) == -1;
}

// Every kind above BOT in the enum is a person, so a new kind must be placed with that in mind.
bool BrovaInputMapper::isPlayerHuman(int32_t player) const { return getPlayerDevice(player) > Kind::BOT; }

int32_t BrovaInputMapper::countHumanPlayers() const {
    int32_t count = 0;
    for (int32_t player = 1; player <= kPlayerCount; ++player) count += isPlayerHuman(player) ? 1 : 0;
    return count;
}

int32_t BrovaInputMapper::countAssignedPlayers() const {
    int32_t count = 0;
    for (int32_t player = 1; player <= kPlayerCount; ++player) count += getPlayerDevice(player) != Kind::NONE ? 1 : 0;
    return count;
}

int32_t BrovaInputMapper::findPlayerWithDisconnectedPad() const {
    for (int32_t player = 1; player <= kPlayerCount; ++player) {
        const Kind kind = getPlayerDevice(player);
        // Returns an index, not a player number: player 3 on a lost pad gives 2.
        // playerIndexToControllerNum turns it back into 3.
        if (isPad(kind) && !isDeviceConnected(inputDeviceOf(kind))) return player - 1;
    }
    return -1;
}

BrovaInputMapper::DirectionActionRow BrovaInputMapper::getPlayerDirectionActions(int32_t player) const {
    auto it = m_directionActions.find(getPlayerDevice(player));
    // Kinds without a row, and all kinds before initActions, give four -1 values, which callers
    // must not use as action ids.
    return it == m_directionActions.end() ? DirectionActionRow{-1, -1, -1, -1} : it->second;
}

bool BrovaInputMapper::usesTouch(PlayerDeviceKind kind) {
    return kind == Kind::TOUCH || kind == Kind::TOUCH_K1 || kind == Kind::MULTI;
}

// The pad kinds map to engine devices 0 to 3. TOUCH is read through the mouse device, and TOUCH_K1
// reports only its keyboard half.
int32_t BrovaInputMapper::inputDeviceOf(PlayerDeviceKind kind) {
    switch (kind) {
    case Kind::TOUCH: return InputDevice::kMouse;
    case Kind::K1:
    case Kind::K2:
    case Kind::TOUCH_K1: return InputDevice::kKeyboard;
    case Kind::PAD0: return 0;
    case Kind::PAD1: return 1;
    case Kind::PAD2: return 2;
    case Kind::PAD3: return 3;
    default: return -1;
    }
}

void BrovaInputMapper::onControllerConnection(int32_t device, bool connected) {
    // A connection changes nothing, so a pad that comes back is not handed to its former player.
    if (!connected) onDeviceDisconnected(device);
}

void BrovaInputMapper::onDeviceDisconnected(int32_t device) {
    if (!m_reassignOnDisconnect) return;
    auto affected = [device](Kind kind) {
        // Device 2 gives 4 + 2 = 6, which is PAD2. MULTI matches no device, so its player keeps it
        // whatever is unplugged.
        if (device >= 0 && device <= 3) return kind == toKind(toInt(Kind::PAD0) + device);
        if (device == InputDevice::kKeyboard) return kind == Kind::K1 || kind == Kind::K2 || kind == Kind::TOUCH_K1;
        return false;
    };
    for (int32_t player = 1; player <= kPlayerCount; ++player) {
        const Kind kind = getPlayerDevice(player);
        if (!affected(kind)) continue;
        if (kind == Kind::TOUCH_K1) {
            if (findPlayerOfDevice(Kind::TOUCH) == -1) setPlayerDevice(player, Kind::TOUCH);
        } else {
            setPlayerDevice(player, Kind::BOT);
        }
    }
}
