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
#include "game/rules/glitch/GlitchwaveSystem.h"
#include "game/rules/pickups/FruitSystem.h"
#include "game/rules/pickups/PickableSystem.h"
#include "game/rules/pellets/PowerDownPelletSystem.h"
#include "game/rules/pellets/PowerUpPelletSystem.h"
#include "game/rules/battle/BattleLevelSystem.h"
#include "game/rules/learn/LearnLevelSystem.h"
#include "game/rules/outro/IngameOutroSystem.h"

#include <cstdint>
#include <vector>

// A power-up with the framework's steps only: its actor on apply, the framework's end.
#define GULPER_POWER_UP_SYSTEM(X, C, NAME, LAYOUT)                                      \
    class X : public PowerUpSystem<C, X> {                                              \
    public:                                                                             \
        explicit X(::Kesto::World* world) : PowerUpSystem(world, NAME) {}               \
        C* apply(::Kesto::Entity* holder) { return spawnPower(holder, LAYOUT); }         \
    };
GULPER_POWER_UP_SYSTEM(AirStrikeSystem, AirStrikeCpt, "AirStrike System", "AirStrike")





