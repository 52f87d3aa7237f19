#pragma once
// Component types of the game rules: pick-ups, pellets, the eight powers, strikes, damage zones,
// the glitch hazard, fruit and the level rules.

#include "engine/core/math/Vector2.h"
#include "engine/reflection/JReflect.h"
#include "game/world/EditorComponents.h"
#include "game/world/GameComponent.h"
#include "game/rules/maze/DamageZoneCpt.h"
#include "game/rules/maze/FollowerCpt.h"
#include "game/rules/maze/WormholeCpt.h"
#include "game/rules/powers/BaitCpt.h"
#include "game/rules/powers/ElectricFieldCpt.h"
#include "game/rules/powers/EnergizedPowerupCpt.h"
#include "game/rules/powers/LaserCpt.h"
#include "game/rules/powers/MuzzleCpt.h"
#include "game/rules/powers/OppositeControlsCpt.h"
#include "game/rules/powers/PowerCpt.h"
#include "game/rules/powers/SlowDownCpt.h"
#include "game/rules/glitch/GlitchwaveCpt.h"
#include "game/rules/pickups/FruitCpt.h"
#include "game/rules/pickups/PickableCpt.h"
#include "game/rules/pellets/PowerDownPelletCpt.h"
#include "game/rules/pellets/PowerUpPelletCpt.h"
#include "game/rules/battle/BattleLevelCpt.h"
#include "game/rules/learn/LearnLevelCpt.h"

#include <vector>

struct AirStrikeState {
    std::vector<Kesto::Entity*> targets;
    std::vector<Kesto::Entity*> explosions;
    std::vector<int64_t> strikeTimes;
    std::vector<Kesto::Vector2> strikeCells;
    int32_t nextStrike = -1;
    // A copy aims at nothing and owns no explosion yet.
    void dropEntityLinks() {
        targets.clear();
        explosions.clear();
    }
};

struct StrikeTargetState {
    Kesto::Entity* owner = nullptr; // set by reset
    int32_t column = 0;
    int32_t row = 0;
    std::vector<Kesto::Entity*> markers;
    std::vector<Kesto::Vector2> cells;
    int64_t startTime = 0;
    int32_t stage = 0;
    bool exploded = false;
    bool visible = true;
    std::vector<Kesto::Entity*> hits;
    float blinkPeriod = 2.0f;
    int32_t blinkCount = 0;
    // A copy belongs to no air strike and has spawned and hit nothing.
    void dropEntityLinks() {
        owner = nullptr;
        markers.clear();
        hits.clear();
    }
};

struct StrikeExplosionState {
    float phaseDurations[3] = {0.5f, 1.25f, 1.25f};
    float elapsed = 0.0f; // set by the code that starts the explosion
};

GULPER_COMPONENT(MissileCpt)
// A power-up whose definition has no keys of its own yet: the kill bonuses and the timing record.
#define GULPER_POWER_UP(X, TYPE, S)                                                          \
    GULPER_POWER_COMPONENT(X, TYPE, PowerUpCpt, S)                                           \
    class X##GD : public PowerUpCptGD<X> {                                                   \
        KESTO_VIRTUAL_REFLECTIVE_CLASS();                                                    \
                                                                                             \
    public:                                                                                  \
        void reflect(::Kesto::ReflectiveFunctor& functor) override { reflectPowerUpKeys(functor); } \
    };
GULPER_POWER_UP(AirStrikeCpt, 3, AirStrikeState)
GULPER_COMPONENT_WITH(StrikeTargetCpt, StrikeTargetState)
GULPER_COMPONENT_WITH(StrikeExplosionCpt, StrikeExplosionState)
