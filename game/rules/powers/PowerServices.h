#pragma once
// What the title characters ask of the powers: start a power of a type on a holder, the followers
// shown while it runs, and the air strike's own end step. While a game engine exists these go to
// its world's power and follower systems (which start nothing while the game does not run);
// without one, the defaults start a plain power with the default timing record (one per kind and
// type: at most one power of a type is in play at a time) and show no followers.

#include "engine/sprites/Easing.h"
#include "game/world/PowerCptBase.h"

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace Kesto {
class Entity;
}
class FollowerCpt;

// The power sounds (the audio rules play them; nothing by default).
enum class PowerSound : int32_t { ElectricFieldLoop,
                                  ElectricFieldLoopStop,
                                  LaserLoop,
                                  LaserLoopStop,
                                  LaserAttack,
                                  AirStrikeExplosion };

class PowerServices {
public:
    virtual ~PowerServices() = default;

    // The installed services (the defaults when none is installed).
    static PowerServices& get();
    // Installs services (not owned); null restores the defaults.
    static void install(PowerServices* services);

    // Starts the power-up / power-down of the type on its holder: the power's component, or null
    // when none starts (no holder, or a type outside 0..3).
    virtual PowerCptBase* applyPowerUp(int32_t type, Kesto::Entity* holder);
    virtual PowerCptBase* applyPowerDown(int32_t type, Kesto::Entity* holder);
    // A follower of the owner made from the layout of that name hash; null when none is made.
    virtual FollowerCpt* spawnFollower(uint32_t layoutHash, Kesto::Entity* owner);
    virtual void destroyFollower(FollowerCpt* follower);
    // A power's sound starts or stops.
    virtual void onPowerSound(PowerSound sound) { (void)sound; }
    // The air strike's holder lost its power-up. Default: the running game's air strikes launch
    // no further strike.
    virtual void onAirStrikePowerUpEnded(Kesto::Entity* holder);

    // --- What the air strike's looks ask of the presentation (the defaults count the calls) ---
    // Adds a screen shake to every camera modifier (through the game's view services), counted.
    virtual void addCameraShake(float amount);
    // The maze's cube entities (positions in their TransformCpt): the list below when it is not
    // empty, else the running game's wall cubes (through the game's view services).
    virtual const std::vector<Kesto::Entity*>& getMazeCubes();
    // Starts the named jelly bounce on a cube (recorded, then played through the game's view services).
    virtual void playJellyBounce(Kesto::Entity* cube, uint32_t nameHash);
    // The normalised easing curve of the type at t (t itself for every unknown type).
    virtual float ease(int32_t type, float t) { return Kesto::getEasingFunction(type)(t); }

    int32_t cameraShakes = 0;
    float cameraShakeTotal = 0.0f;
    std::vector<Kesto::Entity*> mazeCubes;
    std::vector<std::pair<Kesto::Entity*, uint32_t>> jellyBounces;

    // The default power: the default timing record, not tied to any entity.
    class DefaultPower : public PowerCptBase {
    public:
        const PowerCptGDBase* getPowerGD() const override { return &timing; }
        int32_t getPowerType() const override { return type; }
        PowerUpGD timing;
        int32_t type = -1;
    };
    // The defaults' powers, power-ups then power-downs (tests adjust their timing).
    std::array<DefaultPower, 8> defaultPowers;

protected:
    // The default power of the kind (0 power-ups, 4 power-downs) and type, given to the holder;
    // what the defaults start when no game runs.
    PowerCptBase* applyDefault(size_t slot, int32_t type, Kesto::Entity* holder);
};
