#pragma once
// The session's battle setup as the setup events carry it: the battle setup record, the game mode
// and player count, and the sorted lists of activated power-up and power-down ids (0 to 3).

#include "game/rules/events/EventPayloads.h"

#include <cstdint>
#include <vector>

class NetworkableBattleGameSetupInfo {
public:
    static constexpr int32_t kPowerCount = 4;

    // The session's one setup.
    static NetworkableBattleGameSetupInfo& get();

    // Adds (flag set) or removes an id; ids outside 0 to 3 change nothing. The lists stay sorted.
    void setPowerUp(int32_t id, bool flag) { set(m_powerUps, id, flag); }
    void setPowerDown(int32_t id, bool flag) { set(m_powerDowns, id, flag); }
    bool isPowerUpActivated(int32_t id) const;
    bool isPowerDownActivated(int32_t id) const;
    bool hasPowerUpsActivated() const { return !m_powerUps.empty(); }
    bool hasPowerDownsActivated() const { return !m_powerDowns.empty(); }
    const std::vector<int32_t>& getPowerUps() const { return m_powerUps; }
    const std::vector<int32_t>& getPowerDowns() const { return m_powerDowns; }

    // The setup a game setup event carries (fields checked by the caller): the battle record, the
    // player count and game mode, then both lists rebuilt from the flags.
    void apply(const GameSetupEvent& event);

    BattleGameSetupRecord battle;
    // 0 battle, 1 tutorial.
    int32_t gameMode = 0;
    int16_t playerCount = 4;

private:
    static void set(std::vector<int32_t>& list, int32_t id, bool flag);

    std::vector<int32_t> m_powerUps{0, 1, 2, 3};
    std::vector<int32_t> m_powerDowns{0, 1, 2, 3};
};
