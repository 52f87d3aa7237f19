#pragma once
// Component types of the game rules: pick-ups, pellets, the eight powers, strikes, damage zones,
// the glitch hazard, fruit and the level rules.

#include "engine/core/math/Vector2.h"
#include "engine/reflection/JReflect.h"
#include "game/world/EditorComponents.h"
#include "game/world/GameComponent.h"
#include "game/rules/battle/BattleLevelCpt.h"
#include "game/rules/learn/LearnLevelCpt.h"
#include "game/rules/powers/PowerCptBase.h"

#include <vector>

template <class T, class S = NoCptState>
class PowerCpt : public PowerCptBase, public GameComponent<T, S> {
public:
    PowerCpt(Kesto::Entity* entity, const Kesto::ComponentGDBase* gd) : GameComponent<T, S>(entity, gd) {}
    const PowerCptGDBase* getPowerGD() const override { return dynamic_cast<const PowerCptGDBase*>(this->getGD()); }
};
template <class T, class S = NoCptState>
class PowerUpCpt : public PowerCpt<T, S> {
public:
    using PowerCpt<T, S>::PowerCpt;
};
template <class T, class S = NoCptState>
class PowerDownCpt : public PowerCpt<T, S> {
public:
    using PowerCpt<T, S>::PowerCpt;
};
template <class T>
class PowerUpCptGD : public PowerUpGD, public Kesto::ComponentGD<T> {};
template <class T>
class PowerDownCptGD : public PowerDownGD, public Kesto::ComponentGD<T> {};

// Whether the entity has a DeadCpt.
bool isEntityDead(const Kesto::Entity* entity);

// The two pellets: state whose first flag says the pellet is taken.
template <class T, class S>
class PowerPelletCpt : public GameComponent<T, S> {
public:
    PowerPelletCpt(Kesto::Entity* entity, const Kesto::ComponentGDBase* gd) : GameComponent<T, S>(entity, gd) {}
    // False once taken; otherwise true unless the entity is dead.
    virtual bool isAvailable() const { return !S::taken && !isEntityDead(this->getEntity()); }
};

struct PowerUpPelletState {
    bool taken = false;
    bool spawned = false;
    // Set while the pellet panics (it runs faster).
    bool isInPanic = false;
};
struct PowerDownPelletState {
    bool taken = false;
};

struct FollowerState {
    Kesto::Entity* target = nullptr; // set by reset
    int64_t followStart = 0;
    int64_t followDelay = 0;
    std::vector<Kesto::Vector2> trail;
    // A copy follows nothing until it is given a target.
    void dropEntityLinks() { target = nullptr; }
};

struct WormholeState {
    EntityRef destinationRef;
    int32_t direction = 0; // set by reset
};

struct LaserState {
    int16_t phase = 0;
    int32_t values[5] = {};
    std::vector<Kesto::Vector2> beamCells;
};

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

struct SlowDownState {
    int32_t factorIndex = 4;
    int64_t startTime = 0;
    int64_t duration = 0;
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

struct GlitchwaveState {
    bool started = false;
};

GULPER_COMPONENT(PickableCpt)
GULPER_COMPONENT_OVER(PowerUpPelletCpt, ::Kesto::ComponentGD<PowerUpPelletCpt>,
                      PowerPelletCpt<PowerUpPelletCpt, PowerUpPelletState>)
GULPER_COMPONENT_OVER(PowerDownPelletCpt, ::Kesto::ComponentGD<PowerDownPelletCpt>,
                      PowerPelletCpt<PowerDownPelletCpt, PowerDownPelletState>)
GULPER_COMPONENT_WITH(FollowerCpt, FollowerState)
// A wormhole's cell data, kept in the level: the destination cell and the entry direction.
class WormholeCpt : public GameComponent<WormholeCpt, WormholeState> {
public:
    using GameComponent::GameComponent;
    static const char* GetName() { return "WormholeCpt"; }

    // "destinationRef" ({"x", "y"}) then "direction".
    void reflect(Kesto::JReflect& visitor) override {
        int32_t xy[2] = {destinationRef.column, destinationRef.row};
        visitor.reflectInt2(xy, "destinationRef");
        destinationRef.column = xy[0];
        destinationRef.row = xy[1];
        visitor.reflect(&direction, "direction");
    }
};
GULPER_COMPONENT_GD(WormholeCpt, ::Kesto::ComponentGD<WormholeCpt>)
GULPER_COMPONENT(MissileCpt)
#define GULPER_POWER_UP(X, S) GULPER_COMPONENT_OVER(X, PowerUpCptGD<X>, PowerUpCpt<X, S>)
#define GULPER_POWER_DOWN(X, S) GULPER_COMPONENT_OVER(X, PowerDownCptGD<X>, PowerDownCpt<X, S>)
GULPER_POWER_UP(EnergizedPowerupCpt, NoCptState)
GULPER_POWER_UP(ElectricFieldCpt, NoCptState)
GULPER_POWER_UP(LaserCpt, LaserState)
GULPER_POWER_UP(AirStrikeCpt, AirStrikeState)
GULPER_POWER_DOWN(OppositeControlsCpt, NoCptState)
GULPER_POWER_DOWN(SlowDownCpt, SlowDownState)
GULPER_POWER_DOWN(BaitCpt, NoCptState)
GULPER_POWER_DOWN(MuzzleCpt, NoCptState)
GULPER_COMPONENT_WITH(StrikeTargetCpt, StrikeTargetState)
GULPER_COMPONENT_WITH(StrikeExplosionCpt, StrikeExplosionState)
GULPER_COMPONENT(DamageZoneCpt)
GULPER_COMPONENT_WITH(GlitchwaveCpt, GlitchwaveState)
GULPER_COMPONENT(DamageDropperCpt)
GULPER_COMPONENT(FruitCpt)
