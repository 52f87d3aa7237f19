#pragma once
// Updates the title characters' trails once a frame and draws them when the frame is painted.
//
// Each frame a trail takes its character's player colour, turns when the character's direction
// changes (the current segment plays its turn picture for kTurnMs of game clock while a new one
// starts at the turning point), keeps one of three particle emitters running as a child of the
// character (normal, Energizer, power-down smoke), runs its segment views at the character's pace
// and drops the expired segments; the current segment follows the character. While the match is
// over no segment is laid and the last one expires.

#include "game/world/GameComponent.h"

#include <cstdint>

namespace Kesto {
class Entity;
class EntityFilter;
class Graphic;
} // namespace Kesto
class Display;
class GulperTrailCpt;
class GulperCpt;

class GulperTrailSystem : public GameSystem<GulperTrailSystem> {
public:
    // How long a segment plays its turn picture before it goes (game clock ms).
    static constexpr int64_t kTurnMs = 1000;
    // The segment pictures: running straight, after a quarter turn, after turning back.
    static constexpr int32_t kStateRunning = 0;
    static constexpr int32_t kStateTurn = 1;
    static constexpr int32_t kStateReverse = 2;
    // Speeds (tiles per second) from which the normal particles show their faster pictures.
    static constexpr float kParticlesMediumSpeed = 4.5f;
    static constexpr float kParticlesFastSpeed = 6.0f;
    // The speed at which the segment views run in real time.
    static constexpr float kRealTimeSpeed = 3.0f;
    // Lifted above the character's layer so that the trail is not hidden by the ground.
    static constexpr float kDepthLift = 0.01f;
    // Child names of the normal and the Energizer emitters.
    static const char* const kParticlesChild;
    static const char* const kEnergizedParticlesChild;

    explicit GulperTrailSystem(Kesto::World* world);

    // "Gulper Trail Filter": GulperTrailCpt, TransformCpt and DirectionCpt on active entities.
    bool userActivate() override;
    bool userDeactivate() override;

    // Every trail of the filter, at the game engine's clock and match-over flag.
    void update(int64_t dt);
    // One trail: dt the frame time, now the game clock, matchOver the end-of-match flag.
    void updateTrail(Kesto::Entity* entity, int64_t dt, int64_t now, bool matchOver);
    // Draws every trail of a living character, oldest segment first, inside a display pass of the
    // display on the graphic (the scene camera's space, sprite units).
    void render(Display& display, Kesto::Graphic* graphic);

    // The direction angle of a vector: -1 for (0, 0); 0 or 180 when mostly horizontal, else (also
    // for a diagonal) 90 or 270.
    static float angleOf(float x, float y);
    // The normal particles' picture at a speed: 0 below 4.5, 1 below 6, else 2.
    static int32_t particleStateFor(float speed);
    // The power-down type of the last smoke emitter made (-1 before any).
    int32_t getLastSmokeType() const { return m_lastSmokeType; }
    Kesto::EntityFilter* getFilter() const { return m_filter; }

private:
    // Sets the trail's angle: drops all but the newest segment, lets that one expire with its
    // turn picture, and lays a new one when the angle is a direction.
    void changeDirection(Kesto::Entity* entity, GulperTrailCpt& trail, float angle, int64_t now);
    // At most one emitter change per frame (see the source).
    void updateEmitters(Kesto::Entity* entity, const GulperTrailCpt& trail, const GulperCpt& gulper);
    // Starts the stopped view of the child named name, or asks for the child made from the actor
    // when there is none (unless it is already asked for or the actor is unnamed).
    void startEmitter(Kesto::Entity* entity, uint32_t name, uint32_t actor);
    // The smoke of the power-down type under the child name.
    void startSmoke(Kesto::Entity* entity, uint32_t name, int32_t type);
    // The speed-dependent picture of the normal emitter.
    void updateParticleState(Kesto::Entity* entity);
    // The character's current speed (0 without the movement system).
    float speedOf(const Kesto::Entity* entity) const;

    Kesto::EntityFilter* m_filter = nullptr;
    int32_t m_lastSmokeType = -1;
    uint32_t m_particlesName;
    uint32_t m_energizedName;
};
