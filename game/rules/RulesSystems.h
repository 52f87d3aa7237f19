#pragma once
// Systems of the game rules: followers, wormholes, the powers and pellets, damage, the glitch
// hazard, fruit, pick-ups, the level rules and the outro.

#include "game/rules/RulesComponents.h"

// Common part of the eight power systems.
class PowerSystemBase {
public:
    virtual ~PowerSystemBase() = default;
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
};
template <class C, class S>
class PowerPelletSystem : public PowerPelletSystemBase, public GameSystem<S> {
public:
    PowerPelletSystem(Kesto::World* world, const char* name) : GameSystem<S>(world, name) {}
};

GULPER_SYSTEM(FollowerSystem)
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
GULPER_SYSTEM(GlitchwaveSystem)
GULPER_SYSTEM(FruitSystem)
GULPER_SYSTEM_OVER(PowerUpPelletSystem, PowerPelletSystem<PowerUpPelletCpt, PowerUpPelletSystem>)
GULPER_SYSTEM_OVER(PowerDownPelletSystem, PowerPelletSystem<PowerDownPelletCpt, PowerDownPelletSystem>)
GULPER_SYSTEM(LearnLevelSystem)
GULPER_SYSTEM(BattleLevelSystem)
GULPER_SYSTEM(PickableSystem)
GULPER_SYSTEM(IngameOutroSystem)
