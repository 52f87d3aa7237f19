#pragma once
// The battle's per-frame rules on the one battle level entity: the match clock that brings the
// glitch zone when it passes the engine's glitch start time, and the end of the game when one
// player or none is left. Both decide only offline or on the host; the other devices learn the
// outcome from the relayed events.

#include "game/rules/battle/BattleLevelCpt.h"
#include "game/world/GameComponent.h"

#include <cstdint>

namespace Kesto {
class EntityFilter;
}

class BattleLevelSystem : public GameSystem<BattleLevelSystem> {
public:
    explicit BattleLevelSystem(Kesto::World* world) : GameSystem<BattleLevelSystem>(world, "BattleLevelSystem") {}

    bool userActivate() override;
    bool userDeactivate() override;

    // For every battle level entity: the glitch start step, then the end-of-game step (dt in ms).
    void update(int64_t dt);
    void updateGlitchStart(BattleLevelCpt& level, int64_t dt);
    void checkLastStanding(BattleLevelCpt& level, int64_t dt);

    // Some battle level entity has posted its glitch start.
    bool isHurryUp() const;

    Kesto::EntityFilter* getFilter() const { return m_levels; }

private:
    Kesto::EntityFilter* m_levels = nullptr;
};

// The glitch zone is active in the running game.
bool isGlitchActiveInWorld();
