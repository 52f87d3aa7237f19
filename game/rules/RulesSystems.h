#pragma once
// Systems of the game rules: followers, wormholes, the powers and pellets, damage, the glitch
// hazard, fruit, pick-ups, the level rules and the outro.

#include "game/rules/RulesComponents.h"
#include "game/rules/battle/BattleLevelSystem.h"
#include "game/rules/learn/LearnLevelSystem.h"
#include "game/rules/outro/IngameOutroSystem.h"

#include <cstdint>
#include <vector>

// Common part of the eight power systems.
class PowerSystemBase {
public:
    virtual ~PowerSystemBase() = default;
    // Per frame: the elapsed milliseconds.
    virtual void update(int64_t ms) { (void)ms; }
};
template <class C, class S>
class PowerSystem : public PowerSystemBase, public GameSystem<S> {
public:
    PowerSystem(Kesto::World* world, const char* name) : GameSystem<S>(world, name) {}
};
template <class C, class S>
class PowerUpSystem : public PowerSystem<C, S> {
public:
    using PowerSystem<C, S>::PowerSystem;
};
template <class C, class S>
class PowerDownSystem : public PowerSystem<C, S> {
public:
    using PowerSystem<C, S>::PowerSystem;
};

// Common part of the two pellet systems.
class PowerPelletSystemBase {
public:
    virtual ~PowerPelletSystemBase() = default;
    // Per frame: the elapsed milliseconds.
    virtual void update(int64_t ms) { (void)ms; }
};
template <class C, class S>
class PowerPelletSystem : public PowerPelletSystemBase, public GameSystem<S> {
public:
    PowerPelletSystem(Kesto::World* world, const char* name) : GameSystem<S>(world, name) {}
};

class FollowerSystem : public GameSystem<FollowerSystem> {
public:
    explicit FollowerSystem(Kesto::World* world) : GameSystem<FollowerSystem>(world, "FollowerSystem") {}
    void update(int64_t ms) { (void)ms; }
};

GULPER_SYSTEM(WormholeSystem)
GULPER_SYSTEM_OVER(EnergizedPowerupSystem, PowerUpSystem<EnergizedPowerupCpt, EnergizedPowerupSystem>)
GULPER_SYSTEM_OVER(ElectricFieldSystem, PowerUpSystem<ElectricFieldCpt, ElectricFieldSystem>)
GULPER_SYSTEM_OVER(LaserSystem, PowerUpSystem<LaserCpt, LaserSystem>)
GULPER_SYSTEM_OVER(AirStrikeSystem, PowerUpSystem<AirStrikeCpt, AirStrikeSystem>)
GULPER_SYSTEM_OVER(OppositeControlsSystem, PowerDownSystem<OppositeControlsCpt, OppositeControlsSystem>)
GULPER_SYSTEM_OVER(SlowDownSystem, PowerDownSystem<SlowDownCpt, SlowDownSystem>)
GULPER_SYSTEM_OVER(BaitSystem, PowerDownSystem<BaitCpt, BaitSystem>)
GULPER_SYSTEM_OVER(MuzzleSystem, PowerDownSystem<MuzzleCpt, MuzzleSystem>)
GULPER_SYSTEM(DamageZoneSystem)

class GlitchwaveSystem : public GameSystem<GlitchwaveSystem> {
public:
    explicit GlitchwaveSystem(Kesto::World* world) : GameSystem<GlitchwaveSystem>(world, "GlitchwaveSystem") {}
    void update(int64_t ms) { (void)ms; }
};

class FruitSystem : public GameSystem<FruitSystem> {
public:
    struct Cell {
        int32_t column = 0;
        int32_t row = 0;
        bool operator==(const Cell&) const = default;
    };

    explicit FruitSystem(Kesto::World* world) : GameSystem<FruitSystem>(world, "FruitSystem") {}
    void update(int64_t ms) { (void)ms; }
    // The cells where fruit may appear, in the order the level lists them.
    void addFruitCell(int32_t column, int32_t row) { m_fruitCells.push_back({column, row}); }
    void clearFruitCells() { m_fruitCells.clear(); }
    const std::vector<Cell>& getFruitCells() const { return m_fruitCells; }

private:
    std::vector<Cell> m_fruitCells;
};

GULPER_SYSTEM_OVER(PowerUpPelletSystem, PowerPelletSystem<PowerUpPelletCpt, PowerUpPelletSystem>)
GULPER_SYSTEM_OVER(PowerDownPelletSystem, PowerPelletSystem<PowerDownPelletCpt, PowerDownPelletSystem>)



class PickableSystem : public GameSystem<PickableSystem> {
public:
    explicit PickableSystem(Kesto::World* world) : GameSystem<PickableSystem>(world, "PickableSystem") {}
    void update(int64_t ms) { (void)ms; }
};


