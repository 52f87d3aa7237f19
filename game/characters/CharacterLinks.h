#pragma once
// The game's systems the character code reaches beyond the system it runs in. The game world (the
// composition root, the one place that knows every system) creates these links as a service of its
// own and wires them when it creates its systems; the character code declares what it needs here
// and never looks the game world up itself.

#include "engine/core/math/Vector2.h"
#include "engine/ecs/Dependency.h"

#include <cstdint>
#include <functional>

namespace Kesto {
class Entity;
class World;
} // namespace Kesto
class CharacterSystem;
class CharParticlesSystem;
class ChildTransformSystem;
class FollowerCpt;
class GhostSystem;
class GulperSystem;
class LocalPlayerControllerSystem;
class MovementSystem;
class PowerCptBase;
class TouchInputSystem;

struct CharacterLinks : Kesto::Dependency {
    explicit CharacterLinks(Kesto::Dependency* parent = nullptr)
        : Kesto::Dependency(Kesto::Private::DependencyTypeIdGenerator<CharacterLinks>::GetId(), parent) {}

    CharacterSystem* characters = nullptr;
    GulperSystem* gulpers = nullptr;
    GhostSystem* ghosts = nullptr;
    CharParticlesSystem* charParticles = nullptr;
    LocalPlayerControllerSystem* localPlayers = nullptr;
    TouchInputSystem* touchInput = nullptr;
    MovementSystem* movement = nullptr;
    ChildTransformSystem* childTransforms = nullptr;
    // Questions and notices for the rules above, answered by whatever the root wires; unwired, the
    // radius is 0 and the notice goes nowhere.
    // The electric field's current radius around its holder (0 while none is up).
    std::function<float()> electricFieldRadius;
    // A killed character may be a power-down pellet (the cause is its DeathCause).
    std::function<void(Kesto::Entity* victim, int32_t cause)> powerDownPelletKilled;
    // The game mode's dot range: a character carrying maxDots dots gets the full speed factor;
    // unwired, the range is 0 and no dot gives a bonus.
    std::function<int32_t()> maxDots;
    std::function<float()> maxDotSpeedFactor;
    // The match setup fills a leaver's slot with a bot; unwired, never.
    std::function<bool()> completeWithBots;
    // A bot takes the leaver's slot: the slot record takes the slot's name, ranking and costume
    // names, a bot, connected; unwired, the record stays as it is.
    std::function<void(int32_t slot)> fillPlayerSlot;
    // The glitch zone is live; unwired, never.
    std::function<bool()> glitchActive;
    // The hazards the ghosts keep away from; unwired, nothing is in danger. The position lies
    // outside the glitch zone's safe circle shrunk by margin tiles, inside a laser beam's box,
    // within an active electric field's radius plus both margins, or where an exploding air
    // strike reaches (margin in straight sight).
    std::function<bool(const Kesto::Vector2& position, float margin)> insideGlitch;
    std::function<bool(const Kesto::Vector2& position)> inLaserBeam;
    std::function<bool(const Kesto::Vector2& position, float margin, float extraMargin)> inElectricField;
    std::function<bool(const Kesto::Vector2& position, float margin)> inAirStrikeDanger;
    // A missile exploded at the position (cause 0 a wall, 1 another entity): the rules post the
    // explosion while the game runs; unwired, nothing happens.
    std::function<void(Kesto::Entity* missile, const Kesto::Vector2& position, int32_t cause)> missileExploded;
    // The air strike's holder lost its power-up: the strikes launch no further strike; unwired,
    // nothing.
    std::function<void(Kesto::Entity* holder)> airStrikePowerUpEnded;
    // What the bots read of a power-up's entity; unwired, or for an entity without that power:
    // no holder, the largest float for a laser beam's distance to the point, 0 for an electric
    // field's radius and for an air strike's danger score at the point within the radius.
    std::function<Kesto::Entity*(const Kesto::Entity* power)> powerHolder;
    std::function<float(const Kesto::Entity* laser, const Kesto::Vector2& point)> laserBeamDistance;
    std::function<float(const Kesto::Entity* field)> electricFieldRadiusOf;
    std::function<float(const Kesto::Entity* strike, const Kesto::Vector2& point, float radius)> airStrikeDanger;
    // The component types of the power actors the bots keep away from; unwired (kNoComponentType),
    // the bots see none of that kind.
    static constexpr uint32_t kNoComponentType = 0xFFFFFFFFu;
    uint32_t laserComponent = kNoComponentType;
    uint32_t electricFieldComponent = kNoComponentType;
    uint32_t airStrikeComponent = kNoComponentType;
    // A title character's power of the type starts on it (power-downs when powerDown): the power's
    // component, or null when none starts; unwired, none starts.
    std::function<PowerCptBase*(int32_t type, Kesto::Entity* holder, bool powerDown)> applyPower;
    // The followers a title character shows while its power runs, made from the layout of that
    // name hash and destroyed by it; unwired, none is made.
    std::function<FollowerCpt*(uint32_t layoutHash, Kesto::Entity* owner)> spawnFollower;
    std::function<void(FollowerCpt* follower)> destroyFollower;
};

// The links of the world (those of the world a system runs in); links to nothing (all null) for
// null or a world without them.
const CharacterLinks& characterLinksOf(const Kesto::World* world);
// The running game's links; links to nothing without a running game.
const CharacterLinks& runningCharacterLinks();
