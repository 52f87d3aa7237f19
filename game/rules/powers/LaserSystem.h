#pragma once
// Applies, steps and ends the laser, and answers whether a place or an entity lies in a beam.

#include "engine/core/math/AARectangle.h"
#include "engine/core/math/Vector2.h"
#include "game/rules/powers/LaserCpt.h"
#include "game/rules/powers/PowerSystem.h"

#include <string>

class LaserSystem : public PowerUpSystem<LaserCpt, LaserSystem> {
public:
    explicit LaserSystem(Kesto::World* world) : PowerUpSystem(world, "Laser System") {}

    // The "Laser" actor on the holder, aimed along its direction, with its six particle actors;
    // null while the game does not run or when the layout makes no laser.
    LaserCpt* apply(Kesto::Entity* holder);
    // Aim and charge, the beam pass (box, hits, kills), the looks.
    void tick(LaserCpt& laser, int64_t ms) override;
    // The particles, the hit particles, then the laser; the sound loop stops.
    void destroyPowerEntities(LaserCpt& laser) override;

    // The position lies in some beam's box, its edges included.
    bool isInAnyBeam(const Kesto::Vector2& position) const;
    // The entity is found by the area query over some beam's box.
    bool isEntityInAnyBeam(const Kesto::Entity* entity) const;
    // The distance to the nearest beam box (0 inside); the largest float without a laser.
    float distanceToNearestBeam(const Kesto::Vector2& position) const;
    // The distance from the position to that laser's beam box (0 inside); the largest float while
    // it has no beam.
    static float distanceToBeam(const LaserCpt& laser, const Kesto::Vector2& position);
    // Of the first laser: beamLength / width (0 without one) and whether it fires.
    float getBeamLengthInWidths() const;
    bool isFiring() const;
    // The first laser's charge progress (0 without one).
    float getPhaseProgress() const override;

    // The beam box of a laser in world coordinates.
    static Kesto::AARectangle worldBox(const LaserCpt& laser);
    // The drawable of a particle: the definition's base id, the state part, the set part and the
    // holder's colour name joined by its separator ("laser_particles_fire_end_set_green").
    static std::string particleDrawableName(const LaserCptGD& gd, const std::string& statePart, const std::string& setPart,
                                            const char* colourName);
    // Length and box of a beam from the position in the direction with the free distance given.
    static void shapeBeam(LaserCpt& laser, const Kesto::Vector2& position, float length, float halfWidth);

private:
    const LaserCpt* firstLaser() const;
    void aimAndCharge(LaserCpt& laser, int64_t ms);
    void beamPass(LaserCpt& laser);
    void updateHitParticles(LaserCpt& laser, const std::vector<Kesto::Entity*>& hits);
    void updateLooks(LaserCpt& laser);
    // A particle actor of the laser's particle layout at the position, with the view of the drawable
    // named after the state and set parts and the holder's colour (in view, null without one).
    Kesto::Entity* createParticle(const LaserCpt& laser, const std::string& statePart, const std::string& setPart,
                                  const Kesto::Vector2& position, Kesto::GameElement** view);
};
