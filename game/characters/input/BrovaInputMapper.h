#pragma once
// The game's input mapper: the engine's keys, pad buttons and sticks become 29 named actions (the
// four directions of each of six key sets, four combined directions and one debug action), read
// from "Config/InputMap/InputConfig.lua". It also keeps which input device each of the four
// players uses and the rules for giving, swapping and cycling devices, and it takes players off a
// device that disappears while no game runs.
//
// One instance per process, created at application start-up; getInstance reaches it.

#include "engine/input/InputMapper.h"
#include "engine/input/InputMgr.h"

#include <array>
#include <cstdint>
#include <map>

// The input device a player uses.
enum class PlayerDeviceKind : int32_t {
    NONE = 0,  // no player in this slot
    BOT = 1,   // the computer plays this slot
    TOUCH = 2, // the touch screen
    K1 = 3,    // keyboard, first key set
    PAD0 = 4,  // game pads 0 to 3
    PAD1 = 5,
    PAD2 = 6,
    PAD3 = 7,
    K2 = 8,       // keyboard, second key set
    TOUCH_K1 = 9, // touch screen and first key set together
    MULTI = 10,   // every device at once
};

class BrovaInputMapper : public Kesto::ControllerListener, public Kesto::InputMapper {
public:
    static constexpr int32_t kPlayerCount = 4;
    static constexpr int32_t kDeviceKindCount = 11;
    static constexpr float kActivationThreshold = 0.9f;
    static constexpr const char* kConfigPath = "Config/InputMap/InputConfig.lua";
    static constexpr const char* kConfigTable = "inputMap";

    // Action ids. A key set's direction action is 1 + 6 * direction + set (directions LEFT 0,
    // RIGHT 1, UP 2, DOWN 3; sets K1 0, K2 1, PAD0 2 to PAD3 5); the MULTI ones follow.
    static constexpr int32_t kDebugProfiler = 0;
    static constexpr int32_t kSetCount = 6;
    static constexpr int32_t kMultiFirst = 25;
    static constexpr int32_t kActionCount = 29;
    static constexpr int32_t setActionId(int32_t set, int32_t direction) { return 1 + kSetCount * direction + set; }
    static constexpr int32_t multiActionId(int32_t direction) { return kMultiFirst + direction; }

    // A kind's direction actions, indexed by direction (LEFT, RIGHT, UP, DOWN); -1 where the kind
    // has none (NONE, BOT and TOUCH have none at all).
    using DirectionActionRow = std::array<int32_t, 4>;

    // Builds the mapper with no actions and no players, and publishes it.
    BrovaInputMapper();
    ~BrovaInputMapper() override;
    BrovaInputMapper(const BrovaInputMapper&) = delete;
    BrovaInputMapper& operator=(const BrovaInputMapper&) = delete;

    // The published mapper, or null; process-wide by nature, like the input manager: the machine's controllers.
    static BrovaInputMapper* getInstance() { return s_instance; }

    // Threshold 0.9, the 29 actions without binds, the direction rows, player 1 on MULTI, and the
    // mapper listening to the input manager's controller events.
    void initActions();
    // Reads the bindings of the input map file (under directory; the resource root when null),
    // then gives each MULTI action the union of its direction's six key-set binds. A missing or
    // unreadable file is logged once and leaves the key sets without binds. True when read.
    bool loadInputConfig(const char* directory = nullptr, const char* path = kConfigPath);

    // Player devices; players are numbered 1 to 4, and one without an entry has NONE.
    PlayerDeviceKind getPlayerDevice(int32_t player) const;
    // Storing NONE clears the player's entry; numbers outside 1 to 4 are ignored.
    void setPlayerDevice(int32_t player, PlayerDeviceKind kind);
    // The first of players 1 to 4 holding the kind, or -1.
    int32_t findPlayerOfDevice(PlayerDeviceKind kind) const;
    // Selectable now and, above BOT, held by nobody.
    bool canUseDevice(PlayerDeviceKind kind) const;
    // Gives the player the kind when the rules allow it; extended also allows K2 (keyboard
    // connected) and MULTI.
    bool requestDevice(int32_t player, PlayerDeviceKind kind, bool allowSwap, bool extended);
    // The holder of the kind (if any) takes the player's old kind; the player takes the kind.
    void swapDevices(int32_t player, PlayerDeviceKind kind);
    // Requests the kind for the first player with no device (or a bot, when botsAreFree).
    bool assignFirstFreePlayer(PlayerDeviceKind kind, bool botsAreFree);
    // The next selectable kind after current in cyclic order (see the source for the rules).
    PlayerDeviceKind nextDevice(PlayerDeviceKind current, bool strict) const;
    void cycleDevice(int32_t player);
    // Mode 0: player 1 MULTI, the others NONE; modes 1 to 3: everyone NONE; others: no change.
    void resetPlayerDevices(int32_t mode);
    void fillEmptyPlayersWithBots();
    // One flag per kind: whether its device is present now (TOUCH always; NONE, BOT, K2, MULTI never).
    std::array<uint8_t, kDeviceKindCount> getConnectedDevices() const;
    bool hasUnassignedPad() const;
    bool hasUnassignedDevice() const;
    bool isPlayerHuman(int32_t player) const;
    int32_t countHumanPlayers() const;
    int32_t countAssignedPlayers() const;
    // The zero-based index of the first player on a pad that is not connected, or -1.
    int32_t findPlayerWithDisconnectedPad() const;
    bool areAssignedPadsConnected() const { return findPlayerWithDisconnectedPad() == -1; }
    static int32_t playerIndexToControllerNum(int32_t index) { return index + 1; }

    // Direction queries.
    DirectionActionRow getPlayerDirectionActions(int32_t player) const;
    static bool usesTouch(PlayerDeviceKind kind);
    // The engine input device a kind stands for, or -1.
    static int32_t inputDeviceOf(PlayerDeviceKind kind);

    // While false, a device that disappears leaves the player table alone (a game is running).
    void setReassignOnDisconnect(bool reassign) { m_reassignOnDisconnect = reassign; }
    bool getReassignOnDisconnect() const { return m_reassignOnDisconnect; }
    // Players on the lost device become bots; a TOUCH_K1 player falls back to TOUCH when free.
    void onDeviceDisconnected(int32_t device);

    // Controller listener.
    void onButtonDown(int32_t device, int32_t code) override { (void)device, (void)code; }
    void onButtonUp(int32_t device, int32_t code) override { (void)device, (void)code; }
    void onControllerConnection(int32_t device, bool connected) override;

private:
    bool isSelectable(PlayerDeviceKind kind, bool extended) const;
    static bool isDeviceConnected(int32_t device);
    void rebuildMultiBinds();
    // Keeps the first of equal binds of every action.
    void dropDuplicateBinds();

    std::map<int32_t, PlayerDeviceKind> m_playerDevices;
    std::map<PlayerDeviceKind, DirectionActionRow> m_directionActions;
    bool m_reassignOnDisconnect = true;
    // The input manager the mapper listens to, to leave it on destruction.
    Kesto::InputMgr* m_listenedInput = nullptr;

    static BrovaInputMapper* s_instance;
};
