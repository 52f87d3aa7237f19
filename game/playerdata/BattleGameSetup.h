#pragma once
// The setup a battle is played with: the rules part that travels to the other players, the
// first-to preset chosen, and the sorted sets of power-ups and power-downs that may appear. The
// setup menus change it only through the operations below. Three bags deal the battle-arena
// draws so that successive draws cycle through every value before any repeats.

#include "game/playerdata/NetworkableBattleGameSetupInfo.h"

#include "engine/reflection/Reflective.h"

#include <array>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

class BattleGameSetup : public Kesto::Reflective {
    KESTO_REFLECTIVE_CLASS();

public:
    // Power-up ids: 0 energizer, 1 electric field, 2 laser, 3 air strike. Power-down ids: 0 inverted
    // controls, 1 slow-down, 2 bait, 3 muzzle.
    static constexpr int32_t kPowerCount = 4;
    static constexpr int32_t kFirstToPresetCount = 5;
    static constexpr int32_t kDefaultFirstToIndex = 2;
    // The progression records which durations were played in arrays of this many entries.
    static constexpr int32_t kMaxGameDurations = 12;
    // The match duration preset of a battle-arena match.
    static constexpr int32_t kArenaGameDuration = 2;
    static constexpr std::array<int32_t, kFirstToPresetCount> kFirstToPresets{1, 2, 3, 5, 7};

    BattleGameSetup();

    // The rules as the object "netBattleGameSetupInfo", then "firstToIndex" (firstTo follows the
    // preset it names), then "powerUpsActivated" and "powerDownsActivated" as arrays of at most 4
    // ids. Reading empties each list before refilling it, so a missing list reads as empty.
    // Damaged values are brought into range and logged with the source (a file name or a sender).
    void reflect(Kesto::ReflectiveFunctor& f);
    void reflect(Kesto::ReflectiveFunctor& f, const char* source);

    // The setup as a save file: the XML document whose root object "data" is this record,
    // followed by one zero byte.
    std::string toXml();
    // Reads a save file's bytes (up to a zero byte); an unparsable document or one with another
    // root leaves the setup as it was and answers false. source names the file in the log.
    bool fromXml(const char* bytes, size_t length, const char* source);

    // --- Operations of the setup menus ---
    void cycleFirstTo();
    // presetCount: how many match durations the battle configuration has.
    void cycleGameDuration(int32_t presetCount);
    void toggleGhost() { rules.enableGhost = !rules.enableGhost; }
    void cycleDifficulty();
    void cycleSkinTypeRandomPool();
    void setSkinType(int32_t value) { rules.skinType = value; }
    void togglePowerUp(int32_t id) { toggle(m_powerUps, id); }
    void togglePowerDown(int32_t id) { toggle(m_powerDowns, id); }
    // With the flag set, toggles the id; with it clear, nothing.
    void setPowerUp(int32_t id, bool flag) {
        if (flag) togglePowerUp(id);
    }
    void setPowerDown(int32_t id, bool flag) {
        if (flag) togglePowerDown(id);
    }
    // A non-empty list becomes empty; an empty one becomes 0, 1, 2, 3.
    void toggleAllPowerUps() { toggleAll(m_powerUps); }
    void toggleAllPowerDowns() { toggleAll(m_powerDowns); }
    void clearPowerUps() { m_powerUps.clear(); }
    void clearPowerDowns() { m_powerDowns.clear(); }

    bool hasPowerUpsActivated() const { return !m_powerUps.empty(); }
    bool hasPowerDownsActivated() const { return !m_powerDowns.empty(); }
    bool isPowerUpActivated(int32_t id) const;
    bool isPowerDownActivated(int32_t id) const;
    // The smallest id, or -1 when the list is empty.
    int32_t getFirstPowerUp() const { return m_powerUps.empty() ? -1 : m_powerUps.front(); }
    int32_t getFirstPowerDown() const { return m_powerDowns.empty() ? -1 : m_powerDowns.front(); }
    const std::vector<int32_t>& getPowerUps() const { return m_powerUps; }
    const std::vector<int32_t>& getPowerDowns() const { return m_powerDowns; }

    // Draws the rules of a battle-arena match from the bags with the calling thread's random seed
    // (seeded from the microsecond clock when it is 0): one power-up, one power-down, first to 1,
    // the arena duration, ghosts, medium bots, and one skin kind in both skin fields.
    void randomizeForArena();

    // The match duration preset to use with a configuration of presetCount durations: the stored
    // index when it lies below presetCount and kMaxGameDurations, otherwise the last usable preset
    // (logged once per stored value). 0 when there is no preset.
    int32_t getGameDurationIndex(int32_t presetCount) const;

    // One draw from a bag (refilled with 0 to 3 when empty) with the calling thread's random seed.
    static int32_t drawFromBag(std::vector<int32_t>& bag);

    // Compares the saved part: the rules, the first-to index and both lists.
    bool operator==(const BattleGameSetup& other) const {
        return rules == other.rules && firstToIndex == other.firstToIndex && m_powerUps == other.m_powerUps &&
               m_powerDowns == other.m_powerDowns;
    }

    int32_t firstToIndex = kDefaultFirstToIndex;
    NetworkableBattleGameSetupInfo rules;

private:
    static void toggle(std::vector<int32_t>& list, int32_t id);
    static void toggleAll(std::vector<int32_t>& list);
    // The ids of a stored list: the first 4 entries, without ids outside 0 to 3 or repeats.
    static void readList(std::vector<int32_t>& list, const std::vector<int32_t>& read, const char* key, const char* source);
    void readFirstToIndex(const char* source);

    std::vector<int32_t> m_powerUps{0, 1, 2, 3};
    std::vector<int32_t> m_powerDowns{0, 1, 2, 3};
    std::vector<int32_t> m_powerUpBag;
    std::vector<int32_t> m_powerDownBag;
    std::vector<int32_t> m_skinBag;
    // The last stored duration logged as unusable (none yet: the lowest value).
    mutable int32_t m_loggedDuration = INT32_MIN;
};
