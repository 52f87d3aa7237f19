#pragma once
// The glitch zone: the battle's closing hazard, a safe circle centred on the maze whose outside is
// the glitch. It appears once per level, shrinks fast from its apparition radius down to its
// initial radius, then slowly to nothing; every frame it kills the characters left outside, takes
// away the dots outside and closes the wormholes more than a tile outside, and beats a heart-beat
// effect on the music's beats. Other rules ask it whether a position lies in the glitch.

#include "engine/core/math/Vector2.h"
#include "game/world/GlitchwaveCpt.h"
#include "game/world/GameComponent.h"

#include <cstdint>

namespace Kesto {
class Entity;
class EntityFilter;
} // namespace Kesto
struct SpawnGlitchEvent;

class GlitchwaveSystem : public GameSystem<GlitchwaveSystem> {
public:
    // The template of the zone's actor.
    static constexpr const char* kActorName = "Glitchwave";

    explicit GlitchwaveSystem(Kesto::World* world) : GameSystem<GlitchwaveSystem>(world, "GlitchwaveSystem") {}

    bool userActivate() override;
    bool userDeactivate() override;

    // Per frame while the game runs and is not over: the clock, then for each zone its radius
    // and speed, the kill, dot and wormhole passes; then the heart beat. dt in ms.
    void update(int64_t dt);
    // Handling of a SpawnGlitchEvent on every device: the ghosts, characters and music learn of
    // the glitch and the zone appears at the maze's centre with the event's network id. A level
    // has one zone: while one exists, a further event changes nothing. False when nothing appeared.
    bool onSpawnGlitch(const SpawnGlitchEvent& event);

    // A zone exists and is live.
    bool isGlitchActive() const;
    // The same for the running game's glitch system (false without one).
    static bool isGlitchActiveInWorld();
    // The position lies outside the safe circle of some zone.
    bool isInsideGlitch(const Kesto::Vector2& position) const { return isInsideGlitchWithMargin(position, 0.0f); }
    // The same with every circle shrunk by margin tiles (a negative margin widens it).
    bool isInsideGlitchWithMargin(const Kesto::Vector2& position, float margin) const;
    // Outside test of one zone: squared distance to the centre strictly above (radius - margin)^2.
    static bool isOutside(const Kesto::Entity& zone, const Kesto::Vector2& position, float margin);
    // Radius of the first zone; 0 without one.
    float getRadius() const;

    // Milliseconds since the glitch start (negative before it); the level rules set it each frame.
    void setClock(int64_t ms) { m_clock = ms; }
    int64_t getClock() const { return m_clock; }

    // The first zone, or null.
    Kesto::Entity* getZone() const;
    Kesto::EntityFilter* getZoneFilter() const { return m_zones; }

private:
    void killPass(Kesto::Entity& zone, bool simulate);
    void dotPass(Kesto::Entity& zone);
    void wormholePass(Kesto::Entity& zone);

    Kesto::EntityFilter* m_zones = nullptr;
    Kesto::EntityFilter* m_vulnerable = nullptr;
    int64_t m_clock = 0;
};
