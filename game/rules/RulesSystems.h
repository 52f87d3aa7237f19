#pragma once
// Systems of the game rules: followers, wormholes, the powers and pellets, damage, the glitch
// hazard, fruit, pick-ups, the level rules and the outro.

#include "game/rules/RulesComponents.h"
#include "game/rules/maze/DamageZoneSystem.h"
#include "game/rules/maze/FollowerSystem.h"
#include "game/rules/maze/WormholeSystem.h"
#include "game/rules/powers/BaitSystem.h"
#include "game/rules/powers/ElectricFieldSystem.h"
#include "game/rules/powers/EnergizedPowerupSystem.h"
#include "game/rules/powers/LaserSystem.h"
#include "game/rules/powers/MuzzleSystem.h"
#include "game/rules/powers/OppositeControlsSystem.h"
#include "game/rules/powers/PowerSystem.h"
#include "game/rules/powers/SlowDownSystem.h"

#include <cstdint>
#include <vector>

// Common part of the two pellet systems.
class PowerPelletSystemBase {
public:
    virtual ~PowerPelletSystemBase() = default;
    // Per frame: the elapsed milliseconds.
    virtual void update(int64_t ms) { (void)ms; }
    // A power of the pellets' kind ended: the system counts down to its next pellet. The default
    // only counts the releases.
    virtual void release() { ++m_releases; }
    int32_t getReleaseCount() const { return m_releases; }

private:
    int32_t m_releases = 0;
};
template <class C, class S>
class PowerPelletSystem : public PowerPelletSystemBase, public GameSystem<S> {
public:
    PowerPelletSystem(Kesto::World* world, const char* name) : GameSystem<S>(world, name) {}
};

// A power-up with the framework's steps only: its actor on apply, the framework's end.
#define GULPER_POWER_UP_SYSTEM(X, C, NAME, LAYOUT)                                      \
    class X : public PowerUpSystem<C, X> {                                              \
    public:                                                                             \
        explicit X(::Kesto::World* world) : PowerUpSystem(world, NAME) {}               \
        C* apply(::Kesto::Entity* holder) { return spawnPower(holder, LAYOUT); }         \
    };
GULPER_POWER_UP_SYSTEM(AirStrikeSystem, AirStrikeCpt, "AirStrike System", "AirStrike")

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

class LearnLevelSystem : public GameSystem<LearnLevelSystem> {
public:
    explicit LearnLevelSystem(Kesto::World* world) : GameSystem<LearnLevelSystem>(world, "LearnLevelSystem") {}
    void update(int64_t ms) { (void)ms; }
};

class BattleLevelSystem : public GameSystem<BattleLevelSystem> {
public:
    explicit BattleLevelSystem(Kesto::World* world) : GameSystem<BattleLevelSystem>(world, "BattleLevelSystem") {}
    void update(int64_t ms) { (void)ms; }
};

class PickableSystem : public GameSystem<PickableSystem> {
public:
    explicit PickableSystem(Kesto::World* world) : GameSystem<PickableSystem>(world, "PickableSystem") {}
    void update(int64_t ms) { (void)ms; }
};

class IngameOutroSystem : public GameSystem<IngameOutroSystem> {
public:
    explicit IngameOutroSystem(Kesto::World* world) : GameSystem<IngameOutroSystem>(world, "IngameOutroSystem") {}
    void update(int64_t ms) { (void)ms; }
};

