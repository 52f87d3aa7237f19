#pragma once
// The laser power-up: a beam straight ahead of its holder to the first wall, which charges while a
// character stands in it, then fires for a while and kills what is in it.

#include "engine/core/math/Vector2.h"
#include "engine/reflection/Reflective.h"
#include "game/rules/powers/PowerCpt.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Kesto {
class Entity;
class GameElement;
} // namespace Kesto

// The particles shown on a character in the beam.
struct LaserHitParticle {
    int32_t networkId = 0;
    Kesto::Entity* actor = nullptr;
    bool stale = false;
};

struct LaserState {
    // The beam fires (kills).
    bool firing = false;
    // A title character or ghost stood in the beam at the last beam pass.
    bool targetSeen = false;
    // Ms since the charge began; 0 when idle.
    float chargeTime = 0.0f;
    // Tiles from the holder to the beam's end.
    float beamLength = 0.0f;
    // chargeTime / chargeUpDuration within [0, 1].
    float chargeProgress = 0.0f;
    Kesto::Vector2 beamEnd;
    // The beam's direction (NONE 4 after a reset).
    int32_t direction = 4;
    // The beam box relative to the laser (min x, min y, max x, max y).
    float box[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // Pointer-start, pointer-end, charge-start, charge-end, fire-start, fire-end.
    std::array<Kesto::Entity*, 6> particleActors{};
    // Their views, in the same order (null where no drawable of the name exists).
    std::array<Kesto::GameElement*, 6> particleViews{};
    // The particle state shown: 0 pointer, 1 charge, 2 fire.
    int32_t shownParticles = 0;
    std::vector<LaserHitParticle> hitParticles;
    // A copy owns no particles.
    void dropEntityLinks() {
        particleActors.fill(nullptr);
        particleViews.fill(nullptr);
        hitParticles.clear();
    }
};

class LaserCpt;
class LaserCptGD : public PowerUpCptGD<LaserCpt> {
    KESTO_VIRTUAL_REFLECTIVE_CLASS();

public:
    // Its own keys ("width" ... "endParticlesId"), then the kill bonuses and the timing record.
    void reflect(::Kesto::ReflectiveFunctor& functor) override;
    // The beam's half-width: width / 2, at most 1 tile (0 for a width that is not a positive number).
    float halfWidth() const;

    float width = 0.5f;
    float chargeUpDuration = 250.0f;
    float laserBeamDuration = 250.0f;
    float glowStartOffset = 0.5f;
    float endParticlesOffsetOnWalls = 0.0f;
    float endParticlesOffsetOnCharacters = -0.4f;
    std::string laserParticlesBaseId = "laser_particles";
    std::string separatorId = "_";
    std::string pointerId = "idle";
    std::string beamChargeId = "charge";
    std::string beamFireId = "fire";
    std::string startParticlesId = "start_set";
    std::string endParticlesId = "end_set";
    // The layout of every particle actor (not a key).
    std::string particleLayout = "laser_particles_generic";
};

class LaserCpt : public PowerUpCpt<LaserCpt, LaserState> {
public:
    static constexpr int32_t kPowerType = 2;
    using PowerUpCpt::PowerUpCpt;
    static const char* GetName() { return "LaserCpt"; }

    // The laser's definition, or the defaults without one.
    const LaserCptGD& laserGD() const;
    // The sound loop stops when the power leaves its active phase.
    void onOutPhase() override;
};
