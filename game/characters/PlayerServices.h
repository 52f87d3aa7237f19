#pragma once
// What the creation of the title characters and the player slots ask of the parts of the game
// around them: the input mapper's player devices, the text manager, the meta state's account and
// online state, the online replication of characters and the title-character systems. Each call
// has a small default here (an input mapper with four players and no device, texts from the text
// manager, no account name, no online game state); their own subsystems replace them.

#include "game/playerdata/LeagueRanking.h"
#include "game/playerdata/SkinCostume.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>

namespace Kesto {
class Entity;
}

class PlayerServices {
public:
    // Player numbers 1 to 4; device codes: 0 none, 1 the bot device, any other a real device.
    static constexpr int32_t kPlayerCount = 4;
    static constexpr int32_t kNoDevice = 0;
    static constexpr int32_t kBotDevice = 1;
    // The device the default mapper hands a player that asks for one.
    static constexpr int32_t kFirstRealDevice = 2;

    virtual ~PlayerServices() = default;

    // The installed services (the defaults when none is installed).
    static PlayerServices& get();
    // Installs services (not owned); null restores the defaults.
    static void install(PlayerServices* services);

    // --- Input mapper ---
    // The device of player n (1 to 4); 0 for any other number. The defaults keep the devices in the
    // game's input mapper when one exists (device numbers are its kinds), in a table of their own
    // otherwise.
    virtual int32_t getPlayerDevice(int32_t player);
    // Records the device of player n; device 0 also clears the higher player numbers.
    virtual void setPlayerDevice(int32_t player, int32_t device);
    // Gives player n a real device when it has none or the bot device.
    virtual void assignPlayerDevice(int32_t player);
    // The first player (index 0 to 3) whose assigned game pad is disconnected, or -1.
    virtual int32_t findPlayerWithDisconnectedPad();
    virtual bool areAssignedPadsConnected() { return findPlayerWithDisconnectedPad() == -1; }
    // Players the mapper knows of (those with any device) and those with a real device.
    virtual int32_t getPlayerCount();
    virtual int32_t getPlayerWithDeviceCount();

    // --- Text manager and meta state ---
    // The displayed text of a text key: the text manager's text in the current language; the key
    // itself without a text manager.
    virtual std::string getText(const std::string& key);
    // The signed-in player's display name, used for the local player of an online game.
    virtual std::string getLocalAccountName() { return std::string(); }
    // Whether the meta state is in an online game state.
    virtual bool isOnlineGameState() { return false; }

    // --- Characters' identity ---
    // The text key of a slot's display name: the slot's colour key (a battle arena draws a bot
    // nickname with the random state).
    virtual std::string getCharacterDisplayKey(int32_t slot, uint32_t* randomState);
    // A bot's league ranking, derived from its name.
    virtual LeagueRanking getBotRanking(const std::string& name);
    // A costume drawn for the name with the random state.
    virtual SkinCostume pickRandomSkin(const std::string& name, uint32_t* randomState);

    // --- Online replication ---
    // The character sends its state from this device (its receiver goes).
    virtual void makeCharacterSender(Kesto::Entity* character);
    // The character receives its state from its owner, from the engine's current time on.
    virtual void makeCharacterReceiver(Kesto::Entity* character);
    // Adds the online player component with the index and the online manager's name for it.
    virtual void addOnlinePlayerComponent(Kesto::Entity* character, uint16_t index);

    // --- Title-character systems ---
    // Applies a costume element of part type above 1 (the hat) to the character.
    virtual void applyCostumeElement(Kesto::Entity* character, const SkinElement& element);
    // The title character's collision type from its power state (the title-character system's).
    virtual void refreshCollisionType(Kesto::Entity* character);
    // Attaches the character's named child transforms.
    virtual void attachChildTransforms(Kesto::Entity* character) { (void)character; }

    // The default mapper's table (player n at n - 1).
    std::array<int32_t, kPlayerCount> devices{};
};
